// A handset the shop sold and then bought back (received again from a
// supplier, not taken back on a sales return) is no longer its customer's:
// handset XSP9 received from 甲 on 03-01, sold to 王五 on 03-02, received
// from 乙 on 03-03 and sold to 赵六 on 03-04. Its sold records follow the
// sale it last left on, a removal of the receipt puts 王五's back as they
// were, and a file saved by an earlier version is mended when it opens.
#include "analysis/logic/invariants.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/receipt_save.h"
#include "sales/logic/sales_remove.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_return_save.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Mar1(2025, 3, 1), Mar2(2025, 3, 2), Mar3(2025, 3, 3), Mar4(2025, 3, 4), Mar5(2025, 3, 5);
const QString Serial = u"XSP9"_s;

class BoughtBackTest : public ::testing::Test {
protected:
    void SetUp() override { shop.seedShop(); }
    Db& db() { return program.db(); }

    // The customers whose records of the handset stand, with the sale's day.
    QStringList holders(const char* table) {
        QStringList out;
        for (const Row& r : db().query(u"select khmc, xsrq from %1 where ch_id=? order by id"_s.arg(
                                           QLatin1String(table)),
                                       {Serial})
                                .rows)
            out << r.text(u"khmc") + u' ' + r.text(u"xsrq");
        return out;
    }
    // Every row of the sold records and of what receipts keep of them, ids included.
    QString records() { return TablesSnapshot(db(), {"xsspinfo", "xsjl", "hgjl", "spch"}); }

    QString sellToWangwu() {
        shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, Serial, u"甲"_s}}, {}, Mar1);
        return shop.sell({{u"P1"_s, "999", 1, Serial, u"甲"_s}}, {}, Mar2, u"王五"_s);
    }
    QString buyBack() { return shop.receive(u"乙"_s, {{u"P1"_s, "700", 1, Serial, u"乙"_s}}, {}, Mar3); }

    TempProgram program;
    ShopDriver shop{program.db()};
};

TEST_F(BoughtBackTest, OnlyTheCustomerWhoHasItHoldsIt) {
    const QString first = sellToWangwu();
    for (const char* table : {"xsspinfo", "xsjl"})
        EXPECT_EQ(holders(table), QStringList{u"王五 2025-03-02"_s}) << table;

    buyBack();
    // Back in stock, it is nobody's.
    for (const char* table : {"xsspinfo", "xsjl"})
        EXPECT_EQ(holders(table), QStringList()) << table;
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());

    shop.sell({{u"P1"_s, "1099", 1, Serial, u"乙"_s}}, {}, Mar4, u"赵六"_s);
    for (const char* table : {"xsspinfo", "xsjl"})
        EXPECT_EQ(holders(table), QStringList{u"赵六 2025-03-04"_s}) << table;
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    // 王五 has nothing left to return on the older sale.
    try {
        shop.takeBack(first, {{u"P1"_s, "999", 1, Serial}}, {}, Mar5, u"王五"_s);
        ADD_FAILURE() << "taken back from 王五";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"串号“XSP9”（商品编号：P1）在客户“王五”的销售单“%1”中已没有可退记录，不能保存！"_s.arg(first))
            << e.text().toStdString();
    }
}

// The receipt that bought the handset back, removed once what came after it
// is gone: 王五's records stand again as they were, ids included.
struct Undone {
    const char* name;
    // What follows the buy-back, and its removal, newest first.
    std::function<void(ShopDriver&, Db&)> after;
    std::function<void(Db&)> removeAfter;
};

void PrintTo(const Undone& c, std::ostream* os) {
    *os << c.name;
}

const Undone UndoneCases[] = {
    {"AtOnce", [](ShopDriver&, Db&) {}, [](Db&) {}},
    {"AfterItsResale",
     [](ShopDriver& s, Db&) { s.sell({{u"P1"_s, "1099", 1, Serial, u"乙"_s}}, {}, Mar4, u"赵六"_s); },
     [](Db& db) {
         RemoveSalesOut(db, db.scalar(u"select xsid from xsd where khmc='赵六'"_s).toString());
     }},
    {"AfterItsResaleWasTakenBack",
     [](ShopDriver& s, Db&) {
         const QString sale = s.sell({{u"P1"_s, "1099", 1, Serial, u"乙"_s}}, {}, Mar4, u"赵六"_s);
         s.takeBack(sale, {{u"P1"_s, "1099", 1, Serial}}, {}, Mar5, u"赵六"_s);
     },
     [](Db& db) {
         RemoveSalesReturn(db, db.scalar(u"select tsid from xsthd"_s).toString());
         RemoveSalesOut(db, db.scalar(u"select xsid from xsd where khmc='赵六'"_s).toString());
     }},
    {"AfterItWasTransferredAndSoldAtTheTill",
     [](ShopDriver& s, Db& db) {
         s.transfer({{u"P1"_s, "700", 1, Serial, u"乙"_s}}, Mar4, Store, Branch);
         s.transfer({{u"P1"_s, "700", 1, Serial, u"乙"_s}}, Mar4, Branch, Store);
         const QString sale = NextPosSaleNo(db, Mar5, u"PC-A"_s);
         ASSERT_EQ(s.enter(sale, Serial), QString());
         s.checkout(sale, Mar5);
     },
     [](Db& db) {
         RemoveSalesOut(db, db.scalar(u"select xsid from xsd where jzid is not null"_s).toString());
         for (const Row& r : db.query(u"select dbid from dbd order by id desc"_s).rows)
             removeTransfer(db, r.text(u"dbid"));
     }},
    {"AfterItWentBackToTheSupplier",
     [](ShopDriver& s, Db&) { s.returnToSupplier(u"乙"_s, {{u"P1"_s, "700", 1, Serial, u"乙"_s}}, {}, Mar4); },
     [](Db& db) { RemovePurchaseReturn(db, db.scalar(u"select thid from thd"_s).toString()); }},
};

class BoughtBackUndoneTest : public BoughtBackTest, public ::testing::WithParamInterface<Undone> {};

TEST_P(BoughtBackUndoneTest, PutsTheRecordsBackAsTheyWere) {
    sellToWangwu();
    const QString before = records();
    const QString receipt = buyBack();
    GetParam().after(shop, db());
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());

    GetParam().removeAfter(db());
    RemoveReceipt(db(), receipt);

    EXPECT_EQ(records(), before);
    EXPECT_EQ(holders("xsspinfo"), QStringList{u"王五 2025-03-02"_s});
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoughtBackUndoneTest, ::testing::ValuesIn(UndoneCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Bought back and resold three times, each time from the other supplier at
// another price; the buy-backs and resales removed newest first, then the
// handset brought back by 王五 on his sale: sound at every step, each sold
// record and what each receipt keeps being its own sale's line.
TEST_F(BoughtBackTest, ResoldThreeTimesUndoneAndTakenBackStaysSound) {
    const QString first = sellToWangwu();
    const QString customers[] = {u"赵六"_s, u"孙七"_s, u"赵六"_s};
    QStringList bills; // receipt and sale of each round, in the order saved
    for (int round = 0; round < 3; ++round) {
        const QString supplier = round % 2 == 0 ? u"乙"_s : u"甲"_s;
        const QDate in = Mar3.addDays(2 * round);
        const Currency cost(700 + 10 * round), price(1099 + 100 * round);
        bills << shop.receive(supplier, {{u"P1"_s, cost, 1, Serial, supplier}}, {}, in);
        EXPECT_EQ(CheckShopInvariants(db()), QStringList()) << round;
        bills << shop.sell({{u"P1"_s, price, 1, Serial, supplier}}, {}, in.addDays(1), customers[round]);
        EXPECT_EQ(CheckShopInvariants(db()), QStringList()) << round;
    }
    EXPECT_EQ(db().count(u"select count(*) from hgjl"_s), 6);
    for (qsizetype i = bills.size() - 1; i >= 0; --i) {
        if (i % 2 == 1)
            RemoveSalesOut(db(), bills[i]);
        else
            RemoveReceipt(db(), bills[i]);
        EXPECT_EQ(CheckShopInvariants(db()), QStringList()) << bills[i].toStdString();
    }
    EXPECT_EQ(holders("xsjl"), QStringList{u"王五 2025-03-02"_s});
    shop.takeBack(first, {{u"P1"_s, "999", 1, Serial}}, {}, Mar3.addDays(7), u"王五"_s);
    EXPECT_EQ(holders("xsspinfo"), QStringList());
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// Sold for cash at 500,000,000,000 twice, bought back between, its sales
// together past what a double keeps to the ten-thousandth: every sold and
// kept record is its own sale's line to the last figure, also once the
// resale and the buy-back are removed and 王五 brings it back.
TEST_F(BoughtBackTest, SoldForCashAtFiveHundredBillionTwiceStaysSound) {
    const char* const price = "500000000000";
    shop.receive(u"甲"_s, {{u"P1"_s, "400000000000", 1, Serial, u"甲"_s}}, {}, Mar1);
    const QString first = shop.sell({{u"P1"_s, price, 1, Serial, u"甲"_s}}, {}, Mar2, u"王五"_s);
    const QString back =
        shop.receive(u"乙"_s, {{u"P1"_s, "450000000000.0001", 1, Serial, u"乙"_s}}, {}, Mar3);
    const QString resale = shop.sell({{u"P1"_s, price, 1, Serial, u"乙"_s}}, {}, Mar4, u"赵六"_s);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    RemoveSalesOut(db(), resale);
    RemoveReceipt(db(), back);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    shop.takeBack(first, {{u"P1"_s, price, 1, Serial}}, {}, Mar5, u"王五"_s);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// 王五's row was the newest sold-serial row, and another sale took its id
// while the handset was back in stock: the row comes back as it was under
// an id of its own.
TEST_F(BoughtBackTest, ARecordWhoseIdWasTakenComesBackUnderANewOne) {
    sellToWangwu();
    const QString wangwu = u"select xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, ch_id, dj from xsspinfo where ch_id=?"_s;
    const Row was = *db().first(wangwu, {Serial});
    const QString receipt = buyBack();
    shop.receive(u"甲"_s, {{u"P2"_s, "1200", 1, u"OTHER"_s, u"甲"_s}}, {}, Mar3);
    shop.sell({{u"P2"_s, "1499", 1, u"OTHER"_s, u"甲"_s}}, {}, Mar3, u"孙七"_s);

    RemoveReceipt(db(), receipt);

    const auto back = db().first(wangwu, {Serial});
    ASSERT_TRUE(back) << "王五's record not put back";
    for (int i = 0; i < was.columns().size(); ++i)
        EXPECT_EQ(back->value(i), was.value(i)) << was.columns().names()[i].toStdString();
    EXPECT_EQ(db().count(u"select count(*) from xsspinfo"_s), 2);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// Two computers: 王五 brings XSP9 back to the counter of one while the other
// buys it back from 乙 (the same handset, passed on). Both bills are
// entered before either is saved; whichever saves first stands, the other
// is refused before it writes, and the handset is in stock once.
struct AtOnce {
    const char* name;
    bool receiptFirst;
    QString refusal; // of the one saved second
};

void PrintTo(const AtOnce& c, std::ostream* os) {
    *os << c.name;
}

const AtOnce AtOnceCases[] = {
    {"ReceiptSavedFirst", true, u"串号“XSP9”（商品编号：P1）已在库存中，可能已经退货，不能保存！"_s},
    {"ReturnSavedFirst", false, u"串号“XSP9”已在库存中，不能保存！"_s},
};

class BoughtBackAtOnceTest : public BoughtBackTest, public ::testing::WithParamInterface<AtOnce> {};

TEST_P(BoughtBackAtOnceTest, OneStandsAndTheOtherIsRefused) {
    const QString sale = sellToWangwu();
    const std::unique_ptr<Db> otherOwn = db().another();
    Db& other = *otherOwn;

    ReceiptHeader receipt{NextBillNo(db(), ReceiptNo, Mar3), NextMoneyRecordNo(db(), SupplierPaymentNo, Mar3),
                          Mar3, u"乙"_s, Store, u"张三"_s, PayCash.toString(), {}, u"0"_s, u"PC-A"_s, Admin};
    const QList<qint64> receiptLines =
        InsertDrafts(db(), u"PC-A"_s, u"rkinfo", u"jhj", receipt.billNo, {{u"P1"_s, "700", 1, Serial, u"乙"_s}});
    SalesReturnHeader back{NextBillNo(other, SalesReturnNo, Mar3), NextMoneyRecordNo(other, CustomerPaymentNo, Mar3),
                           Mar3, u"王五"_s, Store, u"赵六"_s, PayCash.toString(), {}, u"0"_s, u"PC-B"_s, Admin};
    const QList<qint64> backLines = InsertDrafts(other, u"PC-B"_s, u"xsthinfo", u"dj", back.billNo,
                                                 {{u"P1"_s, "999", 1, Serial}}, u", gmjsr, chck, xsid"_s,
                                                 {u"李四"_s, Store, sale});
    const std::function<void()> saveReceiptOnA = [&] { saveReceipt(db(), receipt, receiptLines); };
    const std::function<void()> saveReturnOnB = [&] { saveSalesReturn(other, back, backLines); };
    const std::function<void()>& first = GetParam().receiptFirst ? saveReceiptOnA : saveReturnOnB;
    const std::function<void()>& second = GetParam().receiptFirst ? saveReturnOnB : saveReceiptOnA;

    first();
    const QString saved = records();
    try {
        second();
        ADD_FAILURE() << "both saved";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text().toStdString(), GetParam().refusal.toStdString());
    }
    EXPECT_EQ(records(), saved);
    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id=?"_s, {Serial}), 1);
    EXPECT_EQ(holders("xsspinfo"), QStringList());
    EXPECT_EQ(db().count(u"select count(*) from hgjl"_s), GetParam().receiptFirst ? 2 : 0);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoughtBackAtOnceTest, ::testing::ValuesIn(AtOnceCases),
                         [](const auto& c) { return std::string(c.param.name); });

// A file saved by an earlier version, which left the sold records with the
// customer a receipt bought the handset back from, and whose sales return
// took every sold-serial row of the handset away. Opened by this version,
// it holds what this version would have saved.
struct Older {
    const char* name;
    // The shop after the buy-back, as this version saves it.
    std::function<void(ShopDriver&)> after;
    // The tables whose rows the earlier version left beside the newer ones.
    QStringList leftBehind;
};

void PrintTo(const Older& c, std::ostream* os) {
    *os << c.name;
}

const Older OlderCases[] = {
    {"TwoSoldRowsAfterTheResale",
     [](ShopDriver& s) { s.sell({{u"P1"_s, "1099", 1, Serial, u"乙"_s}}, {}, Mar4, u"赵六"_s); },
     {u"xsspinfo"_s, u"xsjl"_s}},
    {"ResaleTakenBack",
     [](ShopDriver& s) {
         const QString sale = s.sell({{u"P1"_s, "1099", 1, Serial, u"乙"_s}}, {}, Mar4, u"赵六"_s);
         s.takeBack(sale, {{u"P1"_s, "1099", 1, Serial}}, {}, Mar5, u"赵六"_s);
     },
     {u"xsjl"_s}},
};

class OlderFileTest : public BoughtBackTest, public ::testing::WithParamInterface<Older> {};

TEST_P(OlderFileTest, IsMendedOnOpening) {
    if (OnTestServer())
        GTEST_SKIP() << "a shop on a server is made by this version; an older file is upgraded as a file before it moves";
    sellToWangwu();
    const QString receipt = buyBack();
    GetParam().after(shop);
    const QString now = TablesSnapshot(db(), {"xsspinfo", "xsjl"});
    const QString kept = u"select rkid, bm, xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, "
                         u"dj, sl, zje, czy, ghs from hgjl order by id"_s;
    const auto keptRows = [&](Db& db) {
        QStringList out;
        for (const Row& r : db.query(kept).rows) {
            QStringList cells;
            for (int i = 0; i < r.columns().size(); ++i)
                cells << (r.value(i).isNull() ? u"<null>"_s : r.value(i).toString());
            out << cells.join(u'|');
        }
        return out;
    };
    const QStringList keptNow = keptRows(db());
    for (const QString& table : GetParam().leftBehind) {
        const QString columns = table == u"xsspinfo"_s
                                    ? u"xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, dj"_s
                                    : u"xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, dj, "
                                      u"sl, zje, czy, ghs"_s;
        // Beside the rows saved since, which may have taken their ids.
        db().exec(u"insert into %1 (%2) select %2 from hgjl where bm='%1'"_s.arg(table, columns));
    }
    db().exec(u"drop table hgjl"_s);
    ASSERT_EQ(db().count(u"select count(*) from xsspinfo where ch_id=?"_s, {Serial}),
              GetParam().leftBehind.contains(u"xsspinfo"_s) ? 2 : 0);

    program.dm().disconnect();
    program.dm().connect();
    Db& opened = program.db();

    EXPECT_EQ(TablesSnapshot(opened, {"xsspinfo", "xsjl"}), now);
    EXPECT_EQ(keptRows(opened), keptNow);
    EXPECT_EQ(CheckShopInvariants(opened), QStringList());
    // Everything after the buy-back, then the buy-back itself, removed:
    // 王五 has the handset again, with the records of the sale.
    for (const Row& r : opened.query(u"select tsid from xsthd"_s).rows)
        RemoveSalesReturn(opened, r.text(u"tsid"));
    RemoveSalesOut(opened, opened.scalar(u"select xsid from xsd where khmc='赵六'"_s).toString());
    RemoveReceipt(opened, receipt);
    EXPECT_EQ(holders("xsspinfo"), QStringList{u"王五 2025-03-02"_s});
    EXPECT_EQ(holders("xsjl"), QStringList{u"王五 2025-03-02"_s});
    EXPECT_EQ(opened.count(u"select count(*) from hgjl"_s), 0);
    EXPECT_EQ(CheckShopInvariants(opened), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderFileTest, ::testing::ValuesIn(OlderCases),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
