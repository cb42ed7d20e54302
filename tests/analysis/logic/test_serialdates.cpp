// A handset's history runs forward: a bill that takes it out of a warehouse
// is dated on or after the day it came there (by a receipt, a transfer in or
// a sales return). One dated before is refused before its first write,
// naming the serial and that day; one on that day goes through.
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
// that warehouse.
struct Arrival {
    const char* name;
    std::function<QString(ShopDriver&)> run;
};

const Arrival Arrivals[] = {
    {"received",
     [](ShopDriver& d) {
         d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20);
         return Store;
     }},
    {"transferred in",
     [](ShopDriver& d) {
         d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20.addDays(-5));
         d.transfer({{u"P1"_s, "0", 1, Serial}}, Aug20, Store, Branch);
         return Branch;
     }},
    {"taken back",
     [](ShopDriver& d) {
         d.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial}}, {}, Aug20.addDays(-9));
         const QString sale = d.sell({{u"P1"_s, "999", 1, Serial}}, {}, Aug20.addDays(-7));
         d.takeBack(sale, {{u"P1"_s, "999", 1, Serial}}, {}, Aug20);
         return Store;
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
            const QString warehouse = arrival.run(d);
            const auto shop = [&] {
                return TablesSnapshot(db, {"sprkinfo", "spch", "spzhd", "xsd", "thd", "dbd", "pdd", "djxh"});
            };
            const QString before = shop();
            try {
                out.save(d, db, warehouse, Aug20.addDays(-1));
                ADD_FAILURE() << "saved before the handset came in";
            } catch (const SaveRefused& e) {
                EXPECT_EQ(
                    e.text(),
                    u"串号“AUD-1”（商品编号：P1）于2024-08-20进入仓库“%1”，本单日期2024-08-19早于该日期，"_s
                            .arg(warehouse) +
                        (QByteArray(out.name) == "count" ? u"不能执行盘点！"_s : u"不能保存！"_s));
            }
            EXPECT_EQ(shop(), before);
            EXPECT_FALSE(db.inTransaction());

            out.save(d, db, warehouse, Aug20);
            EXPECT_EQ(CheckShopInvariants(db), QStringList());
        }
}

} // namespace
