// Removing a saved bill is judged by what was saved after it, and undoes
// exactly what it wrote: the faults found by hand, then a random year in
// which earlier bills of every kind are removed and the shop is compared
// with the same year saved again without them.
#include "analysis/logic/invariants.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Oct8(2018, 10, 8), Oct9(2018, 10, 9), Oct10(2018, 10, 10), Oct11(2018, 10, 11);

// Every table whose rows a bill, its stock or its money write.
const QStringList Tables{u"kcxx"_s,      u"sprkinfo"_s,  u"spch"_s,       u"spzhd"_s,      u"rkd"_s,
                         u"rkinfo"_s,    u"thd"_s,       u"thinfo"_s,     u"xsd"_s,        u"xsinfo"_s,
                         u"xsthd"_s,     u"xsthinfo"_s,  u"xsjl"_s,       u"xsspinfo"_s,   u"xsthjl"_s,
                         u"dbd"_s,       u"dbinfo"_s,    u"pdd"_s,        u"pddinfo"_s,    u"ygz_tc_info"_s,
                         u"ghsyfyt"_s,   u"khysyf"_s,    u"ghsyfkinfo"_s, u"ghsytkinfo"_s, u"ghsytk"_s,
                         u"khyskinfo"_s, u"khyfkinfo"_s, u"khyfk"_s,      u"djxh"_s};

// Columns that hold row ids, bill and record numbers or places in the save
// order: a shop saved again numbers its bills afresh.
bool isNumber(const QString& column) {
    static const QSet<QString> Numbers{u"id"_s,   u"rkid"_s, u"thid"_s, u"xsid"_s,   u"tsid"_s,
                                       u"dbid"_s, u"pddh"_s, u"djh"_s,  u"djid"_s,   u"fkid"_s,
                                       u"skid"_s, u"tkid"_s, u"dh"_s,   u"thmxid"_s, u"xsjlid"_s,
                                       u"pdxh"_s};
    return Numbers.contains(column.toLower()) || column.endsWith(u"_bak"_s);
}

// The shop as rows of text without ids and numbers, sorted; an empty
// holding counts as no row.
QStringList snapshot(Db& db) {
    QStringList rows;
    for (const QString& t : Tables) {
        for (const Row& row : db.query(u"select * from %1"_s.arg(t)).rows) {
            if (t == u"sprkinfo"_s && row.integer(u"rksl") == 0)
                continue;
            QString s = t;
            for (int i = 0; i < row.columns().size(); ++i) {
                const QString name = row.columns().names()[i];
                // A money record's operator is whoever is signed in on the computer.
                if (isNumber(name) || (t.endsWith(u"info"_s) && t.startsWith(u"gh"_s) && name == u"czy"_s) ||
                    (t.startsWith(u"khy"_s) && t.endsWith(u"info"_s) && name == u"czy"_s))
                    continue;
                const QVariant v = row.value(i);
                s += u'|' + (v.isNull() ? u"<null>"_s : v.toString());
            }
            rows << s;
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

using Removal = void (*)(Db&, const QString&);

Removal removalOf(const QString& mark) {
    if (mark == u"rk"_s)
        return &RemoveReceipt;
    if (mark == u"tk"_s)
        return &RemovePurchaseReturn;
    if (mark == u"xs"_s)
        return &RemoveSalesOut;
    if (mark == u"ts"_s)
        return &RemoveSalesReturn;
    if (mark == u"db"_s)
        return &removeTransfer;
    return &removeStocktaking;
}

class RemovalHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { shop.seedShop(); }
    Db& db() { return program.db(); }

    // A removal that must be refused: nothing changes, and the text names
    // what it must.
    void expectRefused(const std::function<void()>& remove, const QStringList& named) {
        const QStringList before = snapshot(db());
        try {
            remove();
            ADD_FAILURE() << "not refused";
        } catch (const SaveRefused& e) {
            for (const QString& n : named)
                EXPECT_TRUE(e.text().contains(n)) << e.text().toStdString();
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(snapshot(db()), before);
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }

    qint64 held(const QString& code, const QString& warehouse, const QString& supplier) {
        return db()
            .scalar(u"select coalesce(sum(rksl),0) from sprkinfo where spbh=? and ck=? and ghs=?"_s,
                    {code, warehouse, supplier})
            .toLongLong();
    }

    TempProgram program;
    ShopDriver shop{program.db()};
};

// A handset that went away and came back stands on the bills between: the
// removal is refused by what happened after the bill, not by where the
// handset is now, and names the serial and the later bill.
struct RoundTrip {
    const char* name;
    QString mark; // of the bill removed
    // Saves the bill to remove and what follows; returns its number and the later bill's.
    std::function<std::pair<QString, QString>(ShopDriver&)> run;
};

class RoundTripTest : public RemovalHistoryTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, IsRefusedNamingTheSerialAndTheLaterBill) {
    const auto [bill, later] = GetParam().run(shop);
    expectRefused([&] { removalOf(GetParam().mark)(db(), bill); }, {u"串号“A”"_s, later});
}

const RoundTrip RoundTrips[] = {
    {"PurchaseReturnAfterItsHandsetCameBackAndWasSold", u"tk"_s,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         const QString back = s.returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct9);
         const QString again = s.receive(u"乙"_s, {{u"P1"_s, "780", 1, u"A"_s, u"乙"_s}}, {}, Oct10);
         s.sell({{u"P1"_s, "999", 1, u"A"_s, u"乙"_s}}, {}, Oct11);
         return std::pair{back, again};
     }},
    {"PurchaseReturnAfterItsHandsetCameBackAndWentBackAgain", u"tk"_s,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         const QString back = s.returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct9);
         const QString again = s.receive(u"乙"_s, {{u"P1"_s, "780", 1, u"A"_s, u"乙"_s}}, {}, Oct10);
         s.returnToSupplier(u"乙"_s, {{u"P1"_s, "780", 1, u"A"_s, u"乙"_s}}, {}, Oct11);
         return std::pair{back, again};
     }},
    {"ReceiptAfterItsHandsetWentAwayAndCameBackByTransfers", u"rk"_s,
     [](ShopDriver& s) {
         const QString in = s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         const QString out = s.transfer({{u"P1"_s, "0", 1, u"A"_s}}, Oct9, Store, Branch);
         s.transfer({{u"P1"_s, "0", 1, u"A"_s}}, Oct10, Branch, Store);
         return std::pair{in, out};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(RoundTrips),
                         [](const auto& c) { return std::string(c.param.name); });

// A count sets a handset goods item's holding as a whole: one saved after a
// bill that moved a handset of that holding stands on the bill, as it does
// for goods without serials. Handset B stays in the holding throughout.
struct CountedCase {
    const char* name;
    QString mark;
    QString warehouse; // counted
    qint64 counted;
    std::function<QString(ShopDriver&)> run; // saves the bill to remove after B came in
};

class CountedHandsetTest : public RemovalHistoryTest, public ::testing::WithParamInterface<CountedCase> {};

TEST_P(CountedHandsetTest, IsRefusedNamingTheCount) {
    const CountedCase& c = GetParam();
    shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"B"_s}}, {}, Oct8);
    const QString bill = c.run(shop);
    const QString count = shop.stocktake(u"P1"_s, u"甲"_s, c.counted, Oct10, c.warehouse);
    expectRefused([&] { removalOf(c.mark)(db(), bill); }, {u"编号：P1"_s, count});
}

const CountedCase CountedCases[] = {
    {"Receipt", u"rk"_s, Store, 2,
     [](ShopDriver& s) { return s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct9); }},
    {"PurchaseReturn", u"tk"_s, Store, 1,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         return s.returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct9);
     }},
    {"Sale", u"xs"_s, Store, 1,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         return s.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct9);
     }},
    {"SalesReturn", u"ts"_s, Store, 2,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         const QString sale = s.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct8);
         return s.takeBack(sale, {{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct9);
     }},
    {"TransferCountedWhereItCameFrom", u"db"_s, Store, 1,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         return s.transfer({{u"P1"_s, "0", 1, u"A"_s}}, Oct9, Store, Branch);
     }},
    {"TransferCountedWhereItWent", u"db"_s, Branch, 2,
     [](ShopDriver& s) {
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"C"_s}}, {}, Oct8, Branch);
         s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
         return s.transfer({{u"P1"_s, "0", 1, u"A"_s}}, Oct9, Store, Branch);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CountedHandsetTest, ::testing::ValuesIn(CountedCases),
                         [](const auto& c) { return std::string(c.param.name); });

// G1 3 from 甲 and 3 from 乙, sold together; R1 takes back 4 (甲 3, 乙 1), R2 2 (乙).
class OlderSalesReturnTest : public RemovalHistoryTest {
protected:
    void SetUp() override {
        RemovalHistoryTest::SetUp();
        shop.receive(u"甲"_s, {{u"G1"_s, "6", 3}}, {}, Oct8);
        shop.receive(u"乙"_s, {{u"G1"_s, "6", 3, {}, u"乙"_s}}, {}, Oct8);
        sale = shop.sell({{u"G1"_s, "20", 3}, {u"G1"_s, "20", 3, {}, u"乙"_s}}, {}, Oct9);
        r1 = shop.takeBack(sale, {{u"G1"_s, "20", 4}}, {}, Oct10);
    }
    qint64 returnable(const QString& supplier) {
        return db().scalar(u"select sl from xsjl where xsid=? and ghs=?"_s, {sale, supplier}).toLongLong();
    }
    QString sale, r1;
};

TEST_F(OlderSalesReturnTest, GivesBackExactlyItsOwnPartsWhileANewerOneStands) {
    shop.takeBack(sale, {{u"G1"_s, "20", 2}}, {}, Oct11, Customer, Branch);

    RemoveSalesReturn(db(), r1);

    EXPECT_EQ(returnable(u"甲"_s), 3);
    EXPECT_EQ(returnable(u"乙"_s), 1);
    EXPECT_EQ(held(u"G1"_s, Store, u"甲"_s), 0);
    EXPECT_EQ(held(u"G1"_s, Store, u"乙"_s), 0);
    EXPECT_EQ(held(u"G1"_s, Branch, u"乙"_s), 2);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(OlderSalesReturnTest, IsRefusedWhenTheNewerOneMovedAHoldingItFilled) {
    const QString r2 = shop.takeBack(sale, {{u"G1"_s, "20", 2}}, {}, Oct11);
    expectRefused([&] { RemoveSalesReturn(db(), r2 == r1 ? QString() : r1); }, {u"编号：G1"_s, r2});
}

// Removing a receipt puts back the cost price it found, not a rounded
// average taken back by a stock ratio.
struct CostCase {
    const char* name;
    const char *firstPrice, *secondPrice;
    qint64 firstQty, secondQty;
    const char* cost; // after the second receipt is removed
};

class CostPriceTest : public RemovalHistoryTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostPriceTest, ComesBackExactly) {
    const CostCase& c = GetParam();
    shop.receive(u"甲"_s, {{u"G1"_s, c.firstPrice, c.firstQty}}, {}, Oct8);
    const QString second = shop.receive(u"甲"_s, {{u"G1"_s, c.secondPrice, c.secondQty}}, {}, Oct9);

    RemoveReceipt(db(), second);

    EXPECT_EQ(db().first(u"select cbj from kcxx where spbh='G1'"_s)->money(u"cbj"),
              *Currency::parse(QString::fromLatin1(c.cost)));
}

const CostCase CostCases[] = {
    {"ThirdsTakenBack", "11", "12", 5, 10, "11"},
    {"AFewAtNothingUnderMany", "0", "1", 1, 2999, "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CostPriceTest, ::testing::ValuesIn(CostCases),
                         [](const auto& c) { return std::string(c.param.name); });

// A receipt into another holding since averaged over the removed one's
// stock: it is worked again as if saved alone; a sale since has its profit
// from the cost of its day, which then stays, so the removal is refused.
TEST_F(RemovalHistoryTest, ALaterReceiptIsWorkedAgainWithoutTheRemovedOneUntilASaleUsedTheCost) {
    shop.receive(u"甲"_s, {{u"G1"_s, "11", 5}}, {}, Oct8);
    const QString removed = shop.receive(u"甲"_s, {{u"G1"_s, "12", 10}}, {}, Oct9);
    shop.receive(u"乙"_s, {{u"G1"_s, "20", 3, {}, u"乙"_s}}, {}, Oct10);
    const QString sale = shop.sell({{u"G1"_s, "30", 1, {}, u"乙"_s}}, {}, Oct11);
    expectRefused([&] { RemoveReceipt(db(), removed); }, {u"编号：G1"_s, sale});

    RemoveSalesOut(db(), sale);
    RemoveReceipt(db(), removed);

    // (5 × 11 + 3 × 20) / 8, the later receipt's ledger row keeping what it met.
    EXPECT_EQ(db().first(u"select cbj from kcxx where spbh='G1'"_s)->money(u"cbj"),
              *Currency::parse(u"14.375"_s));
    const Row later = *db().first(u"select qcbj, qkcsl from spzhd where bj='rk' and ghs='乙'"_s);
    EXPECT_EQ(later.money(u"qcbj"), *Currency::parse(u"11"_s));
    EXPECT_EQ(later.integer(u"qkcsl"), 5);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A price protection since the removed receipt lowered the cost where it
// was saved: the cost without the receipt is lowered the same, below every
// purchase price if it comes to that, and a later receipt averages over it.
class ProtectedCostTest : public RemovalHistoryTest {
protected:
    void SetUp() override {
        RemovalHistoryTest::SetUp();
        shop.receive(u"甲"_s, {{u"G1"_s, "100", 2}}, {}, Oct8);
        removed = shop.receive(u"乙"_s, {{u"G1"_s, "200", 2, {}, u"乙"_s}}, {}, Oct9);
        const PpGoods goods{u"G1"_s, u"配件乙"_s, {}, {}, u"个"_s, {}};
        shop.supplierPp(true, u"乙"_s, goods, Currency(200), Currency(30), 1, {}, Oct10);
    }
    Currency cost() { return db().first(u"select cbj from kcxx where spbh='G1'"_s)->money(u"cbj"); }
    QString removed;
};

TEST_F(ProtectedCostTest, TheRemovedReceiptLeavesTheProtectedCostOfTheFirst) {
    ASSERT_EQ(cost(), Currency(120));
    RemoveReceipt(db(), removed);
    EXPECT_EQ(cost(), Currency(70));
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(ProtectedCostTest, ALaterReceiptAveragesOverTheProtectedCost) {
    shop.receive(u"甲"_s, {{u"G1"_s, "120", 2}}, {}, Oct11);
    ASSERT_EQ(cost(), Currency(120));
    RemoveReceipt(db(), removed);
    EXPECT_EQ(cost(), Currency(95));
    EXPECT_EQ(db().first(u"select qcbj from spzhd where bj='rk' and kdrq=?"_s, {Oct11.toString(u"yyyy-MM-dd"_s)})
                  ->money(u"qcbj"),
              Currency(70));
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(RemovalHistoryTest, ARemovedReturnOfAPointOfSaleSaleRebuildsTheReturnableLineByItsOperator) {
    shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
    const QString till = NextPosSaleNo(db(), Oct9, u"PC-A"_s);
    ASSERT_EQ(shop.enter(till, u"A"_s), QString());
    const QString sale = shop.checkout(till, Oct9);
    const QString operatorName = db().scalar(u"select czy from xsjl where xsid=?"_s, {sale}).toString();
    const QString back = shop.takeBack(sale, {{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct10);

    RemoveSalesReturn(db(), back);

    EXPECT_EQ(operatorName, Admin);
    EXPECT_EQ(db().scalar(u"select czy from xsjl where xsid=?"_s, {sale}).toString(), Admin);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(RemovalHistoryTest, ARemovedSecondSalePutsTheSerialBackWithTheDateItHadBeforeIt) {
    shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
    const QString first = shop.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct9);
    shop.takeBack(first, {{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct10);
    const QString before = db().scalar(u"select rq from spch where ch_id='A'"_s).toString();
    const QString second = shop.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct11);

    RemoveSalesOut(db(), second);

    EXPECT_EQ(db().scalar(u"select rq from spch where ch_id='A'"_s).toString(), before);
    EXPECT_NE(before, Oct8.toString(u"yyyy-MM-dd"_s));
}

// A party whose only bill is removed has no running totals left, as in the
// shop where the bill was never saved; one with another bill keeps its row.
TEST_F(RemovalHistoryTest, APartysOnlyBillRemovedLeavesNoRunningTotals) {
    shop.receive(u"甲"_s, {{u"G1"_s, "6", 5}}, {}, Oct8);
    shop.sell({{u"G1"_s, "20", 1}}, {}, Oct9);
    const QString receipt = shop.receive(u"乙"_s, {{u"G2"_s, "7", 2, {}, u"乙"_s}}, OnAccount(u"4"_s), Oct9);
    const QString sale = shop.sell({{u"G1"_s, "20", 1}}, OnAccount(u"5"_s), Oct9, u"赵六"_s);
    const QString other = shop.sell({{u"G1"_s, "20", 1}}, {}, Oct10);
    shop.settle(SettleKind::SupplierPayment, receipt, Currency(10), Oct10);

    RemoveSalesOut(db(), other);
    RemoveSalesOut(db(), sale);
    RemoveReceipt(db(), receipt);

    const auto rows = [&](const char* table, const char* party, const QString& name) {
        return db().count(u"select count(*) from %1 where %2=?"_s.arg(QLatin1String(table), QLatin1String(party)),
                          {name});
    };
    EXPECT_EQ(rows("ghsyfyt", "ghs", u"乙"_s), 0);
    EXPECT_EQ(rows("khysyf", "khmc", u"赵六"_s), 0);
    EXPECT_EQ(rows("ghsyfyt", "ghs", u"甲"_s), 1);
    EXPECT_EQ(rows("khysyf", "khmc", Customer), 1);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// ---- The random year -----------------------------------------------------------

struct Outcome {
    int allowed = 0, refused = 0;
};

// A handset goods item's holding counted at what it holds.
void countHandsets(Db& db, ShopDriver& shop, std::mt19937& rng, const QDate& date) {
    const QList<Row> holdings =
        db.query(u"select spbh, ghs, ck, rksl from sprkinfo where spbh like 'P%' and rksl>0 order by id"_s).rows;
    if (holdings.isEmpty())
        return;
    const Row& h = holdings[std::uniform_int_distribution<int>(0, int(holdings.size()) - 1)(rng)];
    shop.stocktake(h.text(u"spbh"), h.text(u"ghs"), h.integer(u"rksl"), date, h.text(u"ck"));
}

// A stretch of the shop's business in which, at random moments, an earlier
// bill of a random kind is removed; price protections and counts of
// handsets come between. Allowed, the shop must be the one saved
// again without that bill (and the settlements of it); refused, nothing may
// change. The checker runs after every action.
void removeAlongTheYear(unsigned seed, int actions, QMap<QString, Outcome>& outcomes) {
    SCOPED_TRACE(seed);
    TempProgram program;
    Db& db = program.db();
    // Thousands of saves on two files: nothing here needs them on the disk.
    db.exec(u"pragma synchronous=off"_s);
    ShopDriver shop(db);
    shop.seedShop();
    QList<ShopDriver::Step> journal;
    shop.journal = &journal;
    std::mt19937 rng(seed);
    static const QStringList Kinds{u"rk"_s, u"tk"_s, u"xs"_s, u"ts"_s, u"db"_s, u"pd"_s};

    for (int i = 0; i < actions; ++i) {
        const QDate date = QDate(2019, 1, 1).addDays(i / 3);
        const int draw = std::uniform_int_distribution<int>(0, 11)(rng);
        if (i < 12 || draw >= 6) {
            shop.randomStockAction(rng, date);
        } else if (draw == 0) {
            // A price protection or rebate moves the cost between receipts.
            shop.randomActionOf(rng, date, u"supplier pp"_s);
            ++outcomes[u"pp saved"_s].allowed;
        } else if (draw == 1) {
            countHandsets(db, shop, rng, date);
            ++outcomes[u"handset count"_s].allowed;
        } else {
            const QString kind = Kinds[std::uniform_int_distribution<int>(0, 5)(rng)];
            QList<int> bills;
            for (int j = 0; j < journal.size(); ++j)
                if (journal[j].mark == kind)
                    bills << j;
            if (bills.isEmpty())
                continue;
            // Often the newest, else any earlier one.
            const int n = int(bills.size());
            const int from = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 0 : n - 1;
            const int index = bills[std::uniform_int_distribution<int>(from, n - 1)(rng)];
            const QString billNo = journal[index].billNo;
            SCOPED_TRACE(billNo.toStdString());

            const QStringList before = snapshot(db);
            // A receipt whose goods had their price protected on its day or later.
            const bool protectedSince =
                kind == u"rk"_s &&
                db.first(u"select 1 from ghsjbinfo p join rkinfo r on r.spbh=p.spbh where r.rkid=? "
                         u"and p.djid is not null and p.kdrq>=r.rkrq limit 1"_s,
                         {billNo});
            try {
                removalOf(kind)(db, billNo);
            } catch (const SaveRefused&) {
                ++outcomes[kind].refused;
                if (protectedSince)
                    ++outcomes[u"rk under pp"_s].refused;
                EXPECT_EQ(snapshot(db), before);
                continue;
            }
            ++outcomes[kind].allowed;
            if (protectedSince)
                ++outcomes[u"rk under pp"_s].allowed;
            journal.removeAt(index);
            journal.removeIf([&](const ShopDriver::Step& s) { return s.refersTo == billNo; });

            TempProgram again;
            again.db().exec(u"pragma synchronous=off"_s);
            ShopDriver replayed(again.db());
            replayed.seedShop();
            try {
                replayed.replay(journal);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "replay refused: " << e.what();
                return;
            }
            const QStringList got = snapshot(db), want = snapshot(again.db());
            if (got != want) {
                QStringList extra, missing;
                for (const QString& r : got)
                    if (!want.contains(r))
                        extra << r;
                for (const QString& r : want)
                    if (!got.contains(r))
                        missing << r;
                ADD_FAILURE() << "after removing " << billNo.toStdString() << "\nonly here:\n"
                              << extra.join(u'\n').toStdString() << "\nonly replayed:\n"
                              << missing.join(u'\n').toStdString();
                return;
            }
        }
        const QStringList faults = CheckShopInvariants(db);
        ASSERT_EQ(faults, QStringList()) << "after action " << i;
    }
}

TEST(RemovalAlongTheYear, EveryKindIsRemovedBothWaysAndLeavesTheShopSavedWithoutIt) {
    QMap<QString, Outcome> outcomes;
    for (unsigned seed : {1u, 2u, 3u})
        removeAlongTheYear(seed, 240, outcomes);
    QStringList counts;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        counts << u"%1 %2/%3"_s.arg(it.key()).arg(it.value().allowed).arg(it.value().refused);
    RecordProperty("removals (allowed/refused)", counts.join(u", "_s).toStdString());
    std::cout << "removals (allowed/refused): " << counts.join(u", "_s).toStdString() << std::endl;
    for (const QString& kind : {u"rk"_s, u"tk"_s, u"xs"_s, u"ts"_s, u"db"_s, u"pd"_s}) {
        EXPECT_GT(outcomes[kind].allowed, 0) << kind.toStdString();
        EXPECT_GT(outcomes[kind].refused, 0) << kind.toStdString();
    }
}

} // namespace
