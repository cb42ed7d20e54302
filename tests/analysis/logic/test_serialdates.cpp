// A handset's history runs forward: a bill that takes it out of a warehouse
// is dated on or after the day it came there (by a receipt, a transfer in or
// a sales return), and one that brings it in on or after the day it last
// left. One dated before is refused before its first write, naming the
// serial and that day; one on that day goes through.
#include "analysis/logic/invariants.h"
#include "kit/db/saverefused.h"
#include "sales/logic/pos.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QString Serial = u"AUD-1"_s;
const QDate Aug20(2024, 8, 20);

// How handset AUD-1 of P1 (from 甲) came to where it is on Aug 20; returns
// that warehouse and the bill that brought it, as a refusal names it.
struct Arrival {
    const char* name;
    std::function<std::pair<QString, QString>(ShopDriver&)> run;
};

const Arrival Arrivals[] = {
    {"received",
     [](ShopDriver& d) {
         const QString in = d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20);
         return std::pair{Store, u"采购入库单“%1”"_s.arg(in)};
     }},
    {"transferred in",
     [](ShopDriver& d) {
         d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20.addDays(-5));
         const QString in = d.transfer({{u"P1"_s, "0", 1, Serial}}, Aug20, Store, Branch);
         return std::pair{Branch, u"库存调拨单“%1”"_s.arg(in)};
     }},
    {"taken back",
     [](ShopDriver& d) {
         d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20.addDays(-9));
         const QString sale = d.sell({{u"P1"_s, "999", 1, Serial}}, {}, Aug20.addDays(-7));
         const QString in = d.takeBack(sale, {{u"P1"_s, "999", 1, Serial}}, {}, Aug20);
         return std::pair{Store, u"销售退货单“%1”"_s.arg(in)};
     }},
    // Transferred out and back on the day it came: the transfer back, saved
    // last, brought it.
    {"received, transferred out and back on one day",
     [](ShopDriver& d) {
         d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20);
         d.transfer({{u"P1"_s, "0", 1, Serial}}, Aug20, Store, Branch);
         const QString in = d.transfer({{u"P1"_s, "0", 1, Serial}}, Aug20, Branch, Store);
         return std::pair{Store, u"库存调拨单“%1”"_s.arg(in)};
     }},
};

// A bill that takes the handset out of `warehouse` on `date`.
struct Out {
    const char* name;
    std::function<void(ShopDriver&, Db&, const QString& warehouse, const QDate& date)> save;
};

const Out Outs[] = {
    {"transfer",
     [](ShopDriver& d, Db&, const QString& w, const QDate& date) {
         d.transfer({{u"P1"_s, "0", 1, Serial}}, date, w, w == Store ? Branch : Store);
     }},
    {"sale",
     [](ShopDriver& d, Db&, const QString& w, const QDate& date) {
         d.sell({{u"P1"_s, "999", 1, Serial}}, {}, date, Customer, w);
     }},
    {"till sale",
     [](ShopDriver& d, Db& db, const QString& w, const QDate& date) {
         // The screen cleared of a sale refused before.
         db.exec(u"delete from temp_xsinfo"_s);
         const QString no = NextPosSaleNo(db, date, u"PC-A"_s);
         ASSERT_EQ(d.enter(no, Serial, w), QString());
         d.checkout(no, date, w);
     }},
    {"purchase return",
     [](ShopDriver& d, Db&, const QString& w, const QDate& date) {
         d.returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, date, w);
     }},
    {"count", [](ShopDriver& d, Db&, const QString& w,
                 const QDate& date) { d.stocktake(u"P1"_s, u"甲"_s, 1, date, w); }},
};

TEST(SerialDatesTest, ABillTakingAHandsetOutBeforeItCameInIsRefused) {
    for (const Arrival& arrival : Arrivals)
        for (const Out& out : Outs) {
            SCOPED_TRACE(std::string(arrival.name) + ", " + out.name);
            TempProgram program;
            Db& db = program.db();
            ShopDriver d(db);
            d.seedShop();
            const auto [warehouse, bill] = arrival.run(d);
            const auto shop = [&] {
                return TablesSnapshot(db, {"sprkinfo", "spch", "spzhd", "xsd", "thd", "dbd", "pdd", "djxh"});
            };
            const QString before = shop();
            try {
                out.save(d, db, warehouse, Aug20.addDays(-1));
                ADD_FAILURE() << "saved before the handset came in";
            } catch (const SaveRefused& e) {
                EXPECT_EQ(e.text(),
                          u"串号“AUD-1”（商品编号：P1）于2024-08-20由%1进入仓库“%2”，本单日期2024-08-19早于该日期，"_s
                                  .arg(bill, warehouse) +
                              (QByteArray(out.name) == "count" ? u"不能执行盘点！"_s : u"不能保存！"_s));
            }
            EXPECT_EQ(shop(), before);
            EXPECT_FALSE(db.inTransaction());

            out.save(d, db, warehouse, Aug20);
            EXPECT_EQ(CheckShopInvariants(db), QStringList());
        }
}

// Nothing comes back before it left: a bill that brings a handset in (a
// receipt of it again, a sales return, a transfer back) is dated on or after
// the day it last left a warehouse, and a sales return, of goods too, on or
// after its sale. One dated the day before is refused before its first
// write, naming the serial or the goods, the bill it left by and that day;
// one on that day goes through.
struct Comeback {
    const char* name;
    // Takes the goods out on Aug 20 (they came in on Aug 10); returns the bill.
    std::function<QString(ShopDriver&, Db&)> leave;
    // Brings them back on `date`, the bill that took them out given.
    std::function<void(ShopDriver&, const QString& left, const QDate& date)> bringBack;
    const char* refusal; // %1 the bill that took them out
};

Goods handset(const char* price, const QString& supplier = u"甲"_s) {
    return {u"P1"_s, price, 1, Serial, supplier};
}

QString tillSale(ShopDriver& d, Db& db, const QString& entry) {
    const QString no = NextPosSaleNo(db, Aug20, u"PC-A"_s);
    EXPECT_EQ(d.enter(no, entry), QString());
    return d.checkout(no, Aug20);
}

const Comeback Comebacks[] = {
    {"ReceivedAgainAfterItsReturnToTheSupplier",
     [](ShopDriver& d, Db&) { return d.returnToSupplier(u"甲"_s, {handset("800")}, {}, Aug20); },
     [](ShopDriver& d, const QString&, const QDate& date) { d.receive(u"乙"_s, {handset("780", u"乙"_s)}, {}, date); },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由采购退货单“%1”离开仓库“总仓”，本单日期2024-08-19早于该日期，不能保存！"},
    {"ReceivedAgainAfterItWentToTheBranchAndBackToTheSupplier",
     [](ShopDriver& d, Db&) {
         d.transfer({{u"P1"_s, "0", 1, Serial}}, Aug20.addDays(-5), Store, Branch);
         return d.returnToSupplier(u"甲"_s, {handset("800")}, {}, Aug20, Branch);
     },
     [](ShopDriver& d, const QString&, const QDate& date) { d.receive(u"甲"_s, {handset("800")}, {}, date, Branch); },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由采购退货单“%1”离开仓库“分店”，本单日期2024-08-19早于该日期，不能保存！"},
    {"ReceivedAgainAfterItsSale",
     [](ShopDriver& d, Db&) { return d.sell({handset("999")}, {}, Aug20); },
     [](ShopDriver& d, const QString&, const QDate& date) { d.receive(u"乙"_s, {handset("500", u"乙"_s)}, {}, date); },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由销售出库单“%1”离开仓库“总仓”，本单日期2024-08-19早于该日期，不能保存！"},
    // Sold, taken back and returned to the supplier on one day: the return,
    // saved last, was its last departure.
    {"ReceivedAgainAfterItsSaleReturnAndReturnToTheSupplierOnOneDay",
     [](ShopDriver& d, Db&) {
         const QString sale = d.sell({handset("999")}, {}, Aug20);
         d.takeBack(sale, {handset("999")}, {}, Aug20);
         return d.returnToSupplier(u"甲"_s, {handset("800")}, {}, Aug20);
     },
     [](ShopDriver& d, const QString&, const QDate& date) { d.receive(u"乙"_s, {handset("780", u"乙"_s)}, {}, date); },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由采购退货单“%1”离开仓库“总仓”，本单日期2024-08-19早于该日期，不能保存！"},
    {"TakenBackAfterItsSale",
     [](ShopDriver& d, Db&) { return d.sell({handset("999")}, {}, Aug20); },
     [](ShopDriver& d, const QString& sale, const QDate& date) { d.takeBack(sale, {handset("999")}, {}, date); },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由销售出库单“%1”离开仓库“总仓”，本单日期2024-08-19早于该日期，不能保存！"},
    {"TakenBackAfterItsTillSale", [](ShopDriver& d, Db& db) { return tillSale(d, db, Serial); },
     [](ShopDriver& d, const QString& sale, const QDate& date) { d.takeBack(sale, {handset("999")}, {}, date); },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由销售出库单“%1”离开仓库“总仓”，本单日期2024-08-19早于该日期，不能保存！"},
    // Out of the branch before it came there, which is what the transfer
    // back is refused for first.
    {"TransferredBack",
     [](ShopDriver& d, Db&) { return d.transfer({{u"P1"_s, "0", 1, Serial}}, Aug20, Store, Branch); },
     [](ShopDriver& d, const QString&, const QDate& date) {
         d.transfer({{u"P1"_s, "0", 1, Serial}}, date, Branch, Store);
     },
     "串号“AUD-1”（商品编号：P1）于2024-08-20由库存调拨单“%1”进入仓库“分店”，本单日期2024-08-19早于该日期，不能保存！"},
    {"GoodsTakenBackAfterTheirSale", [](ShopDriver& d, Db&) { return d.sell({{u"G1"_s, "20", 2}}, {}, Aug20); },
     [](ShopDriver& d, const QString& sale, const QDate& date) { d.takeBack(sale, {{u"G1"_s, "20", 1}}, {}, date); },
     "商品“G1”（编号：G1）于2024-08-20由销售出库单“%1”售出，本单日期2024-08-19早于该日期，不能保存！"},
    {"GoodsTakenBackAfterTheirTillSale", [](ShopDriver& d, Db& db) { return tillSale(d, db, u"G1"_s); },
     [](ShopDriver& d, const QString& sale, const QDate& date) { d.takeBack(sale, {{u"G1"_s, "20", 1}}, {}, date); },
     "商品“G1”（编号：G1）于2024-08-20由销售出库单“%1”售出，本单日期2024-08-19早于该日期，不能保存！"},
};

class ComebackTest : public ::testing::TestWithParam<Comeback> {};

TEST_P(ComebackTest, IsRefusedTheDayBeforeItLeftAndGoesThroughThatDay) {
    const Comeback& c = GetParam();
    TempProgram program;
    Db& db = program.db();
    ShopDriver d(db);
    d.seedShop();
    d.receive(u"甲"_s, {handset("800"), {u"G1"_s, "10", 5}}, {}, Aug20.addDays(-10));
    const QString left = c.leave(d, db);
    const auto shop = [&] {
        // Drafts of a bill refused stay, as they do in its window.
        return TablesSnapshot(db, {"sprkinfo", "spch", "spzhd", "rkd", "xsthd", "xsjl", "dbd", "ygz_tc_info",
                                   "djxh"});
    };
    const QString before = shop();
    try {
        c.bringBack(d, left, Aug20.addDays(-1));
        ADD_FAILURE() << "saved before it left";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.refusal).replace(u"%1"_s, left));
    }
    EXPECT_EQ(shop(), before);
    EXPECT_FALSE(db.inTransaction());

    c.bringBack(d, left, Aug20);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, ComebackTest, ::testing::ValuesIn(Comebacks),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
