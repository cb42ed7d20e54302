// Removing a saved bill is judged by what was saved after it, and undoes
// exactly what it wrote: the faults found by hand, then a random year in
// which earlier bills of every kind are removed and the shop is compared
// with the same year saved again without them.
#include "analysis/logic/invariants.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "sales/logic/paidprice.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/shopdriver.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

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
                         u"khyskinfo"_s, u"khyfkinfo"_s, u"khyfk"_s,      u"djxh"_s,       u"hgjl"_s};

// Columns that hold row ids, bill and record numbers, places in the save
// order or the checkout a till's sale was saved by: a shop saved again
// numbers its bills afresh.
bool isNumber(const QString& column) {
    static const QSet<QString> Numbers{u"id"_s,   u"rkid"_s, u"thid"_s, u"xsid"_s,   u"tsid"_s,
                                       u"dbid"_s, u"pddh"_s, u"djh"_s,  u"djid"_s,   u"fkid"_s,
                                       u"skid"_s, u"tkid"_s, u"dh"_s,   u"thmxid"_s, u"xsjlid"_s,
                                       u"pdxh"_s, u"jzid"_s, u"yid"_s,  u"zq"_s,     u"zh"_s};
    return Numbers.contains(column.toLower()) || column.endsWith(u"_bak"_s);
}

// The shop as rows of text without ids and numbers, sorted; an empty
// holding counts as no row. `keptDates` false leaves out the date a sale's
// ledger row keeps of its handset, which an older version did not keep.
QStringList snapshot(Db& db, bool keptDates = true) {
    QStringList rows;
    for (const QString& t : Tables) {
        for (const Row& row : db.query(u"select * from %1"_s.arg(t)).rows) {
            if (t == u"sprkinfo"_s && row.integer(u"rksl") == 0)
                continue;
            // A count listed and not yet saved is a computer's working line.
            if (t == u"pddinfo"_s && row.isNull(u"pdrq"))
                continue;
            QString s = t;
            for (int i = 0; i < row.columns().size(); ++i) {
                const QString name = row.columns().names()[i];
                // A money record's operator is whoever is signed in on the computer.
                if (isNumber(name) || (!keptDates && t == u"spzhd"_s && name == u"qrq"_s) ||
                    (t.endsWith(u"info"_s) && t.startsWith(u"gh"_s) && name == u"czy"_s) ||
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

// Where two snapshots differ: the rows only in `got`, then under `wantHeading`
// the rows only in `want`.
QString rowsApart(const QStringList& got, const QStringList& want, const QString& wantHeading) {
    QStringList extra, missing;
    for (const QString& r : got)
        if (!want.contains(r))
            extra << r;
    for (const QString& r : want)
        if (!got.contains(r))
            missing << r;
    return u"only here:\n%1\n%2:\n%3"_s.arg(extra.join(u'\n'), wantHeading, missing.join(u'\n'));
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
    if (mark == u"jb"_s)
        return &removeSupplierPpBill;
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

    // The shop saved again from the journal's steps.
    QStringList savedAgain(const QList<ShopDriver::Step>& steps, bool keptDates = true) {
        TempProgram again;
        ShopDriver replayed(again.db());
        replayed.seedShop();
        replayed.replay(steps);
        return snapshot(again.db(), keptDates);
    }
    // The shop is the one saved again from the steps, told row by row where not.
    void expectSavedAgain(const QList<ShopDriver::Step>& steps) {
        const QStringList got = snapshot(db()), want = savedAgain(steps);
        EXPECT_TRUE(got == want) << rowsApart(got, want, u"only saved again"_s).toStdString();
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

// R2 took what R1 left of the sale's rows, in order: without R1 it would
// have taken from 甲. While R2 stands R1 is refused, naming it; once R2 is
// gone, R1 gives back exactly its own parts.
TEST_F(OlderSalesReturnTest, IsRefusedWhileANewerOneOfTheSameLineStandsThenGivesBackItsOwnParts) {
    const QString r2 = shop.takeBack(sale, {{u"G1"_s, "20", 2}}, {}, Oct11, Customer, Branch);
    expectRefused([&] { RemoveSalesReturn(db(), r1); }, {u"编号：G1"_s, r2});

    RemoveSalesReturn(db(), r2);
    RemoveSalesReturn(db(), r1);

    EXPECT_EQ(returnable(u"甲"_s), 3);
    EXPECT_EQ(returnable(u"乙"_s), 3);
    for (const QString& warehouse : {Store, Branch})
        for (const QString& supplier : {u"甲"_s, u"乙"_s})
            EXPECT_EQ(held(u"G1"_s, warehouse, supplier), 0)
                << warehouse.toStdString() << supplier.toStdString();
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

// Receipts of G1 into holdings of their own: each may go while the others
// stand, and every removal leaves the shop saved without the receipts gone
// so far, down to the cost price none of them ever set and the cost a
// later receipt met.
struct ReceiptsApart {
    const char* name;
    std::vector<std::function<QString(ShopDriver&)>> receipts;
    std::vector<int> removed; // in this order
};

class ReceiptsApartTest : public RemovalHistoryTest, public ::testing::WithParamInterface<ReceiptsApart> {};

TEST_P(ReceiptsApartTest, EachGoesAsIfItWasNeverEntered) {
    const ReceiptsApart& c = GetParam();
    QList<ShopDriver::Step> journal;
    shop.journal = &journal;
    QStringList numbers;
    for (const auto& receive : c.receipts)
        numbers << receive(shop);
    for (int i : c.removed) {
        SCOPED_TRACE(numbers[i].toStdString());
        RemoveReceipt(db(), numbers[i]);
        journal.removeIf([&](const ShopDriver::Step& s) { return s.billNo == numbers[i]; });
        expectSavedAgain(journal);
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }
}

void PrintTo(const ReceiptsApart& c, std::ostream* os) {
    *os << c.name;
}

QString receiveG1(ShopDriver& s, const QString& supplier, const char* price, qint64 qty, const QDate& day,
                  const QString& warehouse = Store) {
    return s.receive(supplier, {{u"G1"_s, price, qty, {}, supplier}}, {}, day, warehouse);
}

const ReceiptsApart ReceiptsApartCases[] = {
    {"FirstOfTwo",
     {[](ShopDriver& s) { return receiveG1(s, u"甲"_s, "10", 5, Oct8); },
      [](ShopDriver& s) { return receiveG1(s, u"乙"_s, "20", 3, Oct9); }},
     {0, 1}},
    // A first receipt at nothing sets a cost of 0, not none.
    {"FirstAtNothing",
     {[](ShopDriver& s) { return receiveG1(s, u"甲"_s, "0", 2, Oct8); },
      [](ShopDriver& s) { return receiveG1(s, u"乙"_s, "7", 1, Oct9); }},
     {0, 1}},
    {"MiddleThenFirstOfThree",
     {[](ShopDriver& s) { return receiveG1(s, u"甲"_s, "10", 5, Oct8); },
      [](ShopDriver& s) { return receiveG1(s, u"乙"_s, "20", 3, Oct9); },
      [](ShopDriver& s) { return receiveG1(s, u"甲"_s, "12", 4, Oct10, Branch); }},
     {1, 0, 2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReceiptsApartTest, ::testing::ValuesIn(ReceiptsApartCases),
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

// A handset sold, bought in again, sold again and taken back: the return
// took the second sale's records away (the receipt keeps the first's), and
// its removal puts them back.
TEST_F(RemovalHistoryTest, ARemovedReturnOfAHandsetSoldTwicePutsBackTheSoldRowsOfBothSales) {
    shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, Oct8);
    shop.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct8);
    shop.receive(u"乙"_s, {{u"P1"_s, "700", 1, u"A"_s, u"乙"_s}}, {}, Oct9);
    const QString second = shop.sell({{u"P1"_s, "999", 1, u"A"_s, u"乙"_s}}, {}, Oct10);
    const QStringList sold = snapshot(db());
    const QString back = shop.takeBack(second, {{u"P1"_s, "999", 1, u"A"_s}}, {}, Oct11);
    ASSERT_EQ(db().count(u"select count(*) from xsspinfo where ch_id='A'"_s), 0);

    RemoveSalesReturn(db(), back);

    EXPECT_EQ(snapshot(db()), sold);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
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

// ---- Goods dated out of their save order -------------------------------------------

const QDate Mar1(2025, 3, 1), Mar2(2025, 3, 2), Mar3(2025, 3, 3), Mar5(2025, 3, 5);

// Two bills of G1 saved in one order and dated in the other: goods may be
// dated freely, and what a save used is what was saved before it. The bill
// saved last goes, leaving the shop in which it was never entered; the one
// saved first is refused while the later one stands, naming it, and goes
// once that one is gone.
struct OutOfOrder {
    const char* name;
    std::function<void(ShopDriver&)> before; // what both stand on
    QString firstMark, secondMark;
    std::function<QString(ShopDriver&)> first, second;
};

class OutOfOrderTest : public RemovalHistoryTest, public ::testing::WithParamInterface<OutOfOrder> {};

TEST_P(OutOfOrderTest, TheBillSavedLastGoesAndTheOtherWaitsForIt) {
    const OutOfOrder& c = GetParam();
    QList<ShopDriver::Step> journal;
    shop.journal = &journal;
    if (c.before)
        c.before(shop);
    const QList<ShopDriver::Step> beforeBoth = journal;
    const QString first = c.first(shop);
    const QList<ShopDriver::Step> withoutSecond = journal;
    const QString second = c.second(shop);

    expectRefused([&] { removalOf(c.firstMark)(db(), first); }, {second});

    removalOf(c.secondMark)(db(), second);
    EXPECT_EQ(snapshot(db()), savedAgain(withoutSecond));
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());

    removalOf(c.firstMark)(db(), first);
    EXPECT_EQ(snapshot(db()), savedAgain(beforeBoth));
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

void TenOfG1(ShopDriver& s) {
    s.receive(u"甲"_s, {{u"G1"_s, "6", 10}}, {}, Mar1);
}

const OutOfOrder OutOfOrders[] = {
    // The cost price and the last purchase go back to the first receipt's.
    {"TwoReceipts", nullptr, u"rk"_s, u"rk"_s,
     [](ShopDriver& s) { return s.receive(u"甲"_s, {{u"G1"_s, "6", 10}}, {}, Mar5); },
     [](ShopDriver& s) { return s.receive(u"甲"_s, {{u"G1"_s, "7.5", 5}}, {}, Mar1); }},
    {"TwoSales", &TenOfG1, u"xs"_s, u"xs"_s,
     [](ShopDriver& s) { return s.sell({{u"G1"_s, "20", 2}}, {}, Mar5); },
     [](ShopDriver& s) { return s.sell({{u"G1"_s, "20", 1}}, {}, Mar3); }},
    {"SaleThenTransfer", &TenOfG1, u"xs"_s, u"db"_s,
     [](ShopDriver& s) { return s.sell({{u"G1"_s, "20", 2}}, {}, Mar5); },
     [](ShopDriver& s) { return s.transfer({{u"G1"_s, "0", 3}}, Mar2); }},
    {"CountThenSale", &TenOfG1, u"pd"_s, u"xs"_s,
     [](ShopDriver& s) { return s.stocktake(u"G1"_s, u"甲"_s, 9, Mar5); },
     [](ShopDriver& s) { return s.sell({{u"G1"_s, "20", 1}}, {}, Mar3); }},
    // The last purchase is the receipt saved last of those left, not the latest dated.
    {"ThreeReceipts", [](ShopDriver& s) { s.receive(u"甲"_s, {{u"G1"_s, "6", 10}}, {}, Mar5); }, u"rk"_s,
     u"rk"_s, [](ShopDriver& s) { return s.receive(u"甲"_s, {{u"G1"_s, "7.5", 5}}, {}, Mar1); },
     [](ShopDriver& s) { return s.receive(u"甲"_s, {{u"G1"_s, "8", 2}}, {}, Mar3); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutOfOrderTest, ::testing::ValuesIn(OutOfOrders),
                         [](const auto& c) { return std::string(c.param.name); });

// A version that kept the save order from some save on left the bills
// saved before without a place; the next opening gives them their places,
// in the order their ledger rows were written and before every bill that
// had one, whatever their dates, and moves those places on.
TEST_F(RemovalHistoryTest, BillsOfAnOlderVersionComeFirstInTheOrderTheyWereSaved) {
    if (OnTestServer())
        GTEST_SKIP() << "a shop on a server is made by this version; an older file is upgraded as a file before it moves";
    const QString older = shop.receive(u"甲"_s, {{u"G1"_s, "6", 10}}, {}, Mar5);
    const QString old = shop.receive(u"甲"_s, {{u"G1"_s, "7", 4}}, {}, Mar3);
    const QString placed = shop.receive(u"甲"_s, {{u"G1"_s, "8", 2}}, {}, Mar1);
    db().exec(u"delete from djxh where djh in (?,?)"_s, {older, old});
    program.dm().disconnect();
    program.dm().connect();
    EXPECT_EQ(db().scalar(u"select group_concat(djh, ' ') from (select djh from djxh where djh is not null "
                          u"order by id)"_s)
                  .toString(),
              QStringList({older, old, placed}).join(u' '));
    // The refusal of the receipt's removal; nothing changes then.
    const auto refusal = [&](const QString& receipt) {
        const QStringList before = snapshot(db());
        try {
            RemoveReceipt(db(), receipt);
        } catch (const SaveRefused& e) {
            EXPECT_EQ(snapshot(db()), before);
            return e.text();
        }
        return QString();
    };

    const QString first = refusal(older);
    EXPECT_TRUE(first.contains(old)) << first.toStdString();
    EXPECT_TRUE(refusal(old).contains(placed));
    RemoveReceipt(db(), placed);
    EXPECT_TRUE(refusal(older).contains(old));
    RemoveReceipt(db(), old);
    RemoveReceipt(db(), older);
    EXPECT_EQ(held(u"G1"_s, Store, u"甲"_s), 0);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// Bills saved against their dates by a version that kept no save order:
// opened by this one, each removal does what it does in a file that kept
// the places, or, where the rows cannot tell which of two bills was saved
// first, is refused saying so. The bills are saved in turn; the removals
// are tried in turn, each refused naming a bill saved later or leaving the
// shop saved again without the bills removed so far.
struct Removing {
    int bill;
    int refusedBy = -1;        // the bill its refusal names, -1 none
    bool unknownOrder = false; // refused as an older version's bill whose order the rows do not tell
};
struct AgainstTheirDates {
    const char* name;
    std::function<QStringList(ShopDriver&)> save; // the bills' numbers, in the order saved
    QStringList marks;                             // their kinds
    QList<Removing> removals;
    QList<Removing> olderRemovals = {}; // in the older file where they differ
};

void PrintTo(const AgainstTheirDates& c, std::ostream* os) {
    *os << c.name;
}

class AgainstTheirDatesTest : public RemovalHistoryTest,
                              public ::testing::WithParamInterface<std::tuple<AgainstTheirDates, bool>> {};

TEST_P(AgainstTheirDatesTest, EachRemovalIsJudgedByTheOrderTheyWereSaved) {
    const auto& [c, older] = GetParam();
    QList<ShopDriver::Step> journal;
    shop.journal = &journal;
    const QStringList bills = c.save(shop);
    if (older) {
        MakeSavedBeforeTheOrder(db());
        program.dm().disconnect();
        program.dm().connect();
    }
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    for (const auto& [bill, refusedBy, unknownOrder] :
         older && !c.olderRemovals.isEmpty() ? c.olderRemovals : c.removals) {
        SCOPED_TRACE(bills[bill].toStdString());
        if (refusedBy >= 0) {
            QStringList named{bills[refusedBy]};
            if (unknownOrder)
                named = {u"由旧版本保存"_s, refusedBy == bill ? u"本单"_s : bills[refusedBy]};
            expectRefused([&] { removalOf(c.marks[bill])(db(), bills[bill]); }, named);
            continue;
        }
        removalOf(c.marks[bill])(db(), bills[bill]);
        journal.removeIf([&](const ShopDriver::Step& s) { return s.billNo == bills[bill]; });
        EXPECT_EQ(snapshot(db(), !older), savedAgain(journal, !older));
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }
}

const QDate May2(2019, 5, 2), May5(2019, 5, 5), May6(2019, 5, 6), May8(2019, 5, 8), May10(2019, 5, 10);

const AgainstTheirDates AgainstTheirDatesCases[] = {
    // The cost price goes back as each receipt is removed, never below zero.
    {"ReceiptsAndASale",
     [](ShopDriver& s) {
         return QStringList{s.receive(u"甲"_s, {{u"G1"_s, "100", 10}}, {}, May10),
                            s.receive(u"甲"_s, {{u"G1"_s, "90", 5}}, {}, May2),
                            s.sell({{u"G1"_s, "150", 1}}, {}, May5)};
     },
     {u"rk"_s, u"rk"_s, u"xs"_s},
     {{0, 1}, {2, -1}, {1, -1}, {0, -1}}},
    // Neither waits for the other for ever.
    {"ACountAfterTheReceiptItCounted",
     [](ShopDriver& s) {
         return QStringList{s.receive(u"甲"_s, {{u"G2"_s, "15", 4}}, {}, May8, Branch),
                            s.stocktake(u"G2"_s, u"甲"_s, 3, May6, Branch)};
     },
     {u"rk"_s, u"pd"_s},
     {{0, 1}, {1, -1}, {0, -1}}},
    // A handset sold again after its return goes back with the day it came
    // back. An older file kept that day nowhere once the handset was sold
    // again: the sale is refused, naming the return.
    {"AHandsetSoldAgainAfterItCameBack",
     [](ShopDriver& s) {
         const QDate today = QDate::currentDate();
         const QString in = s.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}}, {}, May2);
         const QString sale = s.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, May5);
         return QStringList{in, sale, s.takeBack(sale, {{u"P1"_s, "999", 1, u"A"_s}}, {}, today),
                            s.sell({{u"P1"_s, "999", 1, u"A"_s}}, {}, today)};
     },
     {u"rk"_s, u"xs"_s, u"ts"_s, u"xs"_s},
     {{3}, {2}, {1}, {0}},
     {{3, 2, true}, {2, 3}}},
    // A protection saved before a receipt dated earlier: that receipt
    // averaged over the lowered cost, and the goods item's cost, replayed
    // through the ledger, tells so in an older file too.
    {"AProtectionSavedBeforeAReceiptDatedEarlier",
     [](ShopDriver& s) {
         const QString first = s.receive(u"甲"_s, {{u"G1"_s, "100", 10}}, {}, May2);
         const QString pp = s.supplierPp(true, u"甲"_s, {u"G1"_s, u"G1"_s, {}, {}, {}, {}}, Currency(100),
                                         Currency(3), 5, {}, May10);
         return QStringList{first, pp, s.receive(u"甲"_s, {{u"G1"_s, "90", 5}}, {}, May5)};
     },
     {u"rk"_s, u"jb"_s, u"rk"_s},
     {{1, 2}, {0, 2}, {2}, {1}, {0}}},
    // A transfer saved after a sale dated later, which the stock allowed
    // before the sale as well: neither goes on a guess.
    {"ATransferSavedAfterASale",
     [](ShopDriver& s) {
         return QStringList{s.receive(u"甲"_s, {{u"G1"_s, "6", 10}}, {}, May2),
                            s.sell({{u"G1"_s, "20", 4}}, {}, May8), s.transfer({{u"G1"_s, "0", 5}}, May5)};
     },
     {u"rk"_s, u"xs"_s, u"db"_s},
     {{1, 2}, {2}, {1}, {0}},
     {{1, 2, true}, {2, 1, true}, {0, 1}}},
    // The same where the warehouse held what the transfer moved only once
    // a later receipt came: it goes after both, and first.
    {"ATransferOnlyALaterReceiptLeftRoomFor",
     [](ShopDriver& s) {
         return QStringList{
             s.receive(u"甲"_s, {{u"G1"_s, "6", 10}}, {}, May2), s.sell({{u"G1"_s, "20", 8}}, {}, May8),
             s.receive(u"甲"_s, {{u"G1"_s, "6", 5}}, {}, May10), s.transfer({{u"G1"_s, "0", 6}}, May5)};
     },
     {u"rk"_s, u"xs"_s, u"rk"_s, u"db"_s},
     {{1, 2}, {3}, {2}, {1}, {0}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AgainstTheirDatesTest,
                         ::testing::Combine(::testing::ValuesIn(AgainstTheirDatesCases), ::testing::Bool()),
                         [](const auto& c) {
                             return std::string(std::get<0>(c.param).name) +
                                    (std::get<1>(c.param) ? "SavedBeforeTheOrder" : "");
                         });

// ---- Returns of one sold line ----------------------------------------------------

// A sale of G3 taken back in three returns. A later return rests on the
// earlier ones of the same sold rows: the fixed commission comes back once,
// the percentages and a refund at the price paid are worked over all of
// them, and a line that names no row takes from the rows in order. An
// earlier return may go once the later ones resting on it are gone; every
// removal allowed leaves the shop in which that return was never entered.
struct PieceBack {
    qint64 qty;
    QString warehouse;
    int row = -1;    // the sale's row it names, in id order; -1 none (a draft of an older file)
    QString price{}; // typed; empty: the price paid, as the line dialog proposes it
    int day = -1;    // dated Oct 10 + day; -1: a day after the one before
};

struct SoldLine {
    std::string name;
    QString gdtc, sjtc, lrtc, cost; // G3's rates and the price 20 of it came in at from each supplier
    QList<Goods> sold;              // one sale from 总仓 on Oct 9
    QList<PieceBack> returns;
    QString removableFirst; // which returns may go first ("R1 R3")
};

void PrintTo(const SoldLine& c, std::ostream* os) {
    *os << c.name;
}

Currency moneyOf(const QString& text) {
    return *Currency::parse(text);
}

// The sale, saved on a fresh shop: its number and its rows in id order.
struct EnteredSale {
    QString number;
    QList<qint64> rows;
};

EnteredSale enterSale(Db& db, const SoldLine& c) {
    ShopDriver shop(db);
    shop.seedShop();
    db.exec(u"update kcxx set gdtc=?, sjtc=?, lrtc=? where spbh='G3'"_s,
            {bindable(moneyOf(c.gdtc)), bindable(moneyOf(c.sjtc)), bindable(moneyOf(c.lrtc))});
    for (const QString& supplier : {u"甲"_s, u"乙"_s})
        shop.receive(supplier, {{u"G3"_s, moneyOf(c.cost), 20, {}, supplier}}, {}, Oct8);
    EnteredSale sale{shop.sell(c.sold, {}, Oct9), {}};
    for (const Row& r : db.query(u"select id from xsjl where xsid=? order by id"_s, {sale.number}).rows)
        sale.rows << r.integer(u"id");
    return sale;
}

// Enters the returns but the skipped ones (indexes); returns their numbers,
// empty for a skipped one.
QStringList enterReturns(Db& db, const SoldLine& c, const EnteredSale& sale, const QSet<int>& skipped) {
    ShopDriver shop(db);
    QStringList numbers;
    int day = -1;
    for (int i = 0; i < c.returns.size(); ++i) {
        const PieceBack& b = c.returns[i];
        day = b.day >= 0 ? b.day : day + 1;
        if (skipped.contains(i)) {
            numbers << QString();
            continue;
        }
        const qint64 row = b.row < 0 ? 0 : sale.rows[b.row];
        Goods g{u"G3"_s, "0", b.qty, {}, u"甲"_s, {}, row};
        if (!b.price.isEmpty()) {
            g.price = moneyOf(b.price);
        } else {
            const RefundProposal p = row != 0 ? ProposedRefund(db, row, b.qty)
                                              : ProposedRefund(db, Customer, sale.number, u"G3"_s, {}, b.qty);
            g.price = p.unitPrice;
            g.amount = p.amount;
        }
        numbers << shop.takeBack(sale.number, {g}, {}, Oct10.addDays(day), Customer, b.warehouse);
    }
    return numbers;
}

struct ReturnRemovals {
    int allowed = 0, refused = 0, mismatches = 0;
    QSet<int> removableFirst;
    bool newestFirstAllowed = true;
    QString firstMismatch;
};

// Enters the returns once for each order of removing them and removes them
// in that order. An allowed removal must leave the shop entered without the
// returns gone so far; a refused one must change nothing and name a return
// saved after it that still stands. Each order, and each shop entered
// without some returns, runs in a transaction rolled back after it, on one
// file: a removal refuses before its first write.
void removeInEveryOrder(const SoldLine& c, ReturnRemovals& out) {
    TempProgram program;
    Db& db = program.db();
    db.exec(u"pragma synchronous=off"_s);
    const EnteredSale sale = enterSale(db, c);

    QHash<int, QStringList> neverEntered; // by the set of returns left out, as bits
    const auto without = [&](const QSet<int>& gone) {
        int bits = 0;
        for (int i : gone)
            bits |= 1 << i;
        if (!neverEntered.contains(bits)) {
            Transaction apart(db);
            enterReturns(db, c, sale, gone);
            neverEntered.insert(bits, snapshot(db));
        }
        return neverEntered.value(bits);
    };
    QList<int> order;
    for (int i = 0; i < c.returns.size(); ++i)
        order << i;
    do {
        const bool newestFirst = std::is_sorted(order.rbegin(), order.rend());
        QList<std::pair<int, QStringList>> removed; // each allowed removal and the shop it left
        {
            Transaction apart(db);
            const QStringList numbers = enterReturns(db, c, sale, {});
            QSet<int> gone;
            for (int i : order) {
                SCOPED_TRACE(numbers[i].toStdString());
                const QStringList before = snapshot(db);
                try {
                    RemoveSalesReturn(db, numbers[i]);
                } catch (const SaveRefused& e) {
                    ++out.refused;
                    out.newestFirstAllowed = out.newestFirstAllowed && !newestFirst;
                    EXPECT_EQ(snapshot(db), before);
                    bool namesLater = false;
                    for (int later = i + 1; later < numbers.size(); ++later)
                        namesLater =
                            namesLater || (!gone.contains(later) && e.text().contains(numbers[later]));
                    EXPECT_TRUE(namesLater) << e.text().toStdString();
                    continue;
                }
                ++out.allowed;
                if (gone.isEmpty())
                    out.removableFirst.insert(i);
                gone.insert(i);
                removed.append({i, snapshot(db)});
                EXPECT_EQ(CheckShopInvariants(db), QStringList());
            }
        }
        QSet<int> gone;
        for (const auto& [i, got] : removed) {
            gone.insert(i);
            const QStringList want = without(gone);
            if (got == want)
                continue;
            ++out.mismatches;
            if (!out.firstMismatch.isEmpty())
                continue;
            QString removalOrder;
            for (int o : order)
                removalOrder += QString::number(o + 1);
            out.firstMismatch = u"%1, after removing R%2 (order %3):\n"_s.arg(
                                    QString::fromStdString(c.name), QString::number(i + 1), removalOrder) +
                                rowsApart(got, want, u"never entered"_s);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

class SoldLineReturnsTest : public ::testing::TestWithParam<SoldLine> {};

TEST_P(SoldLineReturnsTest, GoOnlyNewestFirstAndLeaveTheShopWithoutThem) {
    const SoldLine& c = GetParam();
    ReturnRemovals r;
    removeInEveryOrder(c, r);
    EXPECT_EQ(r.mismatches, 0) << r.firstMismatch.toStdString();
    EXPECT_TRUE(r.newestFirstAllowed);
    QStringList first;
    for (int i = 0; i < int(c.returns.size()); ++i)
        if (r.removableFirst.contains(i))
            first << u"R%1"_s.arg(i + 1);
    EXPECT_EQ(first.join(u' '), c.removableFirst);
}

// G3 earns 2 a line, 1.5% of the amount and 5% of the profit unless a case
// says otherwise; it came in at 30.
// clang-format off
const SoldLine SoldLines[] = {
    // The first return takes the fixed commission back; the later two go into another warehouse.
    {"FixedCommission", u"2"_s, u"1.5"_s, u"5"_s, u"30"_s, {{u"G3"_s, "60", 3}},
     {{1, Store}, {1, Branch}, {1, Branch}}, u"R3"_s},
    // Each piece's percentage ends in a half: rounded over all returns.
    {"PercentRounding", u"0"_s, u"1.5"_s, u"5"_s, u"30"_s, {{u"G3"_s, "10.37", 3}},
     {{1, Branch}, {1, Store}, {1, Branch}}, u"R3"_s},
    // 2 from 甲 and 2 from 乙: the first return empties 甲's row, so the
    // next ones take from 乙's, and without it would have taken from 甲's.
    {"TwoSuppliers", u"2"_s, u"1.5"_s, u"5"_s, u"30"_s,
     {{u"G3"_s, "60", 2}, {u"G3"_s, "60", 2, {}, u"乙"_s}}, {{2, Store}, {1, Branch}, {1, Branch}}, u"R3"_s},
    // Refunds at the price paid of a line paid 51.2744 for 3.
    {"RefundAtThePricePaid", u"0"_s, u"1.5"_s, u"5"_s, u"30"_s,
     {{u"G3"_s, "19.99", 3, {}, u"甲"_s, moneyOf(u"51.2744"_s)}},
     {{1, Branch, 0}, {1, Store, 0}, {1, Branch, 0}}, u"R3"_s},
    // Each return names its row: one of another row rests on nothing of it.
    {"NamedRows", u"2"_s, u"1.5"_s, u"5"_s, u"30"_s, {{u"G3"_s, "60", 2}, {u"G3"_s, "60", 2, {}, u"乙"_s}},
     {{1, Store, 0}, {1, Branch, 1}, {1, Branch, 0}}, u"R2 R3"_s},
    // The second is dated before the first but saved after it.
    {"BackDated", u"2"_s, u"1.5"_s, u"5"_s, u"30"_s, {{u"G3"_s, "60", 3}},
     {{1, Branch, -1, {}, 2}, {1, Store, -1, {}, 0}, {1, Branch, -1, u"55"_s, 3}}, u"R3"_s},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SoldLineReturnsTest, ::testing::ValuesIn(SoldLines),
                         [](const auto& c) { return c.param.name; });

// Random sold lines: rates, one or two rows (a till's discount in the amount),
// three returns of random pieces into either warehouse, naming a row or
// none, at the price paid or a typed one, on the same day or later ones. QY_RETURN_SEEDS
// sets how many.
SoldLine randomSoldLine(unsigned seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto cents = [&](int from, int to) {
        return Currency::fromRaw(std::uniform_int_distribution<qint64>(from, to)(rng) * 100);
    };
    SoldLine c;
    c.name = "seed " + std::to_string(seed);
    c.gdtc = QStringList{u"0"_s, u"2"_s, u"3.5"_s}[pick(3)];
    c.sjtc = QStringList{u"0"_s, u"1.5"_s, u"2.37"_s}[pick(3)];
    c.lrtc = QStringList{u"0"_s, u"5"_s, u"7.5"_s}[pick(3)];
    c.cost = cents(2000, 4000).toString();
    QList<qint64> left;
    int day = 0;
    for (const QString& supplier : QStringList{u"甲"_s, u"乙"_s}.mid(0, 1 + pick(2))) {
        const qint64 qty = 3 + pick(3);
        const Currency price = cents(3100, 9000);
        Goods g{u"G3"_s, price, qty, {}, supplier};
        if (pick(2) == 0)
            g.amount = price * qty - Currency::fromRaw(std::uniform_int_distribution<qint64>(1, 9999)(rng));
        c.sold << g;
        left << qty;
    }
    for (int i = 0; i < 3; ++i) {
        qint64 total = 0;
        for (qint64 l : left)
            total += l;
        // On the day of the one before or later: a back-dated one and an
        // earlier one dated after it, moving one holding, would each stand
        // on the other.
        PieceBack b{1, pick(2) == 0 ? Store : Branch};
        day += pick(2);
        b.day = day;
        // A typed price below any price paid, so never taken for it.
        if (pick(3) == 0)
            b.price = cents(2000, 3000).toString();
        QList<int> rowsLeft;
        for (int r = 0; r < left.size(); ++r)
            if (left[r] > 0)
                rowsLeft << r;
        // Leave a piece for each return still to come.
        const qint64 spare = total - (2 - i);
        if (pick(2) == 0 && !rowsLeft.isEmpty()) {
            b.row = rowsLeft[pick(int(rowsLeft.size()))];
            b.qty = 1 + pick(int(std::min(left[b.row], spare)));
            left[b.row] -= b.qty;
        } else {
            b.qty = 1 + pick(int(spare));
            qint64 toTake = b.qty;
            for (qint64& l : left) {
                const qint64 take = std::min(l, toTake);
                l -= take;
                toTake -= take;
            }
        }
        c.returns << b;
    }
    return c;
}

TEST(SoldLineReturns, RandomLinesGoOnlyAsTheyWereNeverEntered) {
    const int seeds =
        qEnvironmentVariableIsSet("QY_RETURN_SEEDS") ? qEnvironmentVariableIntValue("QY_RETURN_SEEDS") : 12;
    ReturnRemovals r;
    for (unsigned seed = 1; seed <= unsigned(seeds); ++seed) {
        SCOPED_TRACE(seed);
        removeInEveryOrder(randomSoldLine(seed), r);
    }
    const std::string counts = QString(u"%1 seeds, %2 orders: allowed %3, refused %4, mismatches %5"_s)
                                   .arg(seeds)
                                   .arg(seeds * 6)
                                   .arg(r.allowed)
                                   .arg(r.refused)
                                   .arg(r.mismatches)
                                   .toStdString();
    RecordProperty("return removals", counts);
    std::cout << "return removals: " << counts << std::endl;
    EXPECT_EQ(r.mismatches, 0) << r.firstMismatch.toStdString();
    EXPECT_TRUE(r.newestFirstAllowed);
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

// A count listed at one moment and saved at a later one, as a computer whose
// operator counts while the shop goes on: its draft line and its computer.
struct ListedCount {
    qint64 line = 0;
    QString warehouse, computer;
};

// Lists a random holding for counting, some pieces off its book.
void listACount(Db& db, ShopDriver& shop, std::mt19937& rng, const QDate& date, QList<ListedCount>& listed,
                int& computers) {
    const QList<Row> holdings = db.query(u"select spbh, ghs, ck, rksl from sprkinfo order by id"_s).rows;
    if (holdings.isEmpty())
        return;
    const Row& h = holdings[std::uniform_int_distribution<int>(0, int(holdings.size()) - 1)(rng)];
    const qint64 counted =
        std::max<qint64>(0, h.integer(u"rksl") + std::uniform_int_distribution<int>(-2, 2)(rng));
    // A computer of its own each: two counts of one holding never share a draft key.
    const QString computer = u"PC-L%1"_s.arg(++computers);
    if (const qint64 line =
            shop.listCount(h.text(u"spbh"), h.text(u"ghs"), counted, date, h.text(u"ck"), computer))
        listed.append({line, h.text(u"ck"), computer});
}

// A stretch of the shop's business in which, at random moments, an earlier
// bill of a random kind is removed; price protections, counts of handsets
// and counts listed at one moment and saved at a later one come between.
// Bills of goods without serials are dated a few days back at random, so
// their dates and their save order disagree.
// Allowed, the shop must be the one saved again without that bill (and the
// settlements of it); refused, nothing may change, and the bill saved last
// of all is never refused. Handsets leave and come back by every kind of
// bill that brings one in (bought again, taken back, transferred back). A
// count saved may be refused too (its book changed since its listing): it
// is then dropped, as the operator deletes its line to count again. The
// checker runs after every action.
void removeAlongTheYear(unsigned seed, int actions, QMap<QString, Outcome>& outcomes, int& mismatches) {
    SCOPED_TRACE(seed);
    TempProgram program;
    Db& db = program.db();
    // Thousands of saves on two files: nothing here needs them on the disk.
    db.exec(u"pragma synchronous=off"_s);
    ShopDriver shop(db);
    shop.seedShop();
    // Goods bills come up to a few days before the day they are saved on.
    shop.backDating = 5;
    QList<ShopDriver::Step> journal;
    shop.journal = &journal;
    std::mt19937 rng(seed);
    static const QStringList Kinds{u"rk"_s, u"tk"_s, u"xs"_s, u"ts"_s, u"db"_s, u"pd"_s};
    QList<ListedCount> listed;
    int computers = 0;

    for (int i = 0; i < actions; ++i) {
        const QDate date = QDate(2019, 1, 1).addDays(i / 3);
        const int draw = std::uniform_int_distribution<int>(0, 13)(rng);
        if (i < 12 || draw >= 8) {
            shop.randomStockAction(rng, date);
        } else if (draw == 0) {
            // A price protection or rebate moves the cost between receipts.
            shop.randomActionOf(rng, date, u"supplier pp"_s);
            ++outcomes[u"pp saved"_s].allowed;
        } else if (draw == 1) {
            countHandsets(db, shop, rng, date);
            ++outcomes[u"handset count"_s].allowed;
        } else if (draw == 2 || (draw == 3 && listed.isEmpty())) {
            listACount(db, shop, rng, date, listed, computers);
        } else if (draw == 3) {
            const ListedCount c =
                listed.takeAt(std::uniform_int_distribution<int>(0, int(listed.size()) - 1)(rng));
            const QStringList before = snapshot(db);
            // A count of goods without serials may be dated back as well.
            const bool handsets =
                db.scalar(u"select spbh from pddinfo where id=?"_s, {c.line}).toString().startsWith(u'P');
            const QDate day =
                handsets ? date : date.addDays(-std::uniform_int_distribution<int>(0, shop.backDating)(rng));
            try {
                shop.saveCount(c.line, day, c.warehouse, c.computer);
                ++outcomes[u"listed count"_s].allowed;
            } catch (const SaveRefused&) {
                ++outcomes[u"listed count"_s].refused;
                EXPECT_EQ(snapshot(db), before);
                journal.removeIf(
                    [&](const ShopDriver::Step& s) { return s.billNo == u"line %1"_s.arg(c.line); });
                db.exec(u"delete from pddinfo where id=?"_s, {c.line});
            }
        } else {
            QString kind = Kinds[std::uniform_int_distribution<int>(0, 5)(rng)];
            QList<int> bills;
            for (int j = 0; j < journal.size(); ++j)
                if (journal[j].mark == kind)
                    bills << j;
            // Now and then the bill saved last of all, whatever its kind.
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
                for (int j = int(journal.size()) - 1; j >= 0; --j)
                    if (Kinds.contains(journal[j].mark)) {
                        kind = journal[j].mark;
                        bills = {j};
                        break;
                    }
            if (bills.isEmpty())
                continue;
            // Often the newest, else any earlier one.
            const int n = int(bills.size());
            const int from = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 0 : n - 1;
            const int index = bills[std::uniform_int_distribution<int>(from, n - 1)(rng)];
            const QString billNo = journal[index].billNo;
            SCOPED_TRACE(billNo.toStdString());
            // The bill saved last of all: nothing rests on it, so it always goes.
            const bool newest = std::none_of(journal.begin() + index + 1, journal.end(), [](const auto& s) {
                return s.mark != u"settle"_s && s.mark != u"list"_s;
            });

            // The newest bill dated before a bill saved ahead of it: its date
            // and its place in the save order disagree.
            const bool backDated =
                newest && db.scalar(u"select (select max(d) from (select kdrq as d from spzhd where not (djh=?1 and "
                                    u"bj=?2) union all select dbrq from dbd where dbid<>?1 union all select pdrq "
                                    u"from pdd where pddh<>?1)) > (select min(d) from (select kdrq as d from spzhd "
                                    u"where djh=?1 and bj=?2 union all select dbrq from dbd where dbid=?1 union all "
                                    u"select pdrq from pdd where pddh=?1))"_s,
                                    {billNo, kind})
                                  .toBool();
            const QStringList before = snapshot(db);
            // A receipt whose goods had their price protected on its day or later.
            const bool protectedSince =
                kind == u"rk"_s &&
                db.first(u"select 1 from ghsjbinfo p join rkinfo r on r.spbh=p.spbh where r.rkid=? "
                         u"and p.djid is not null and p.kdrq>=r.rkrq limit 1"_s,
                         {billNo});
            try {
                removalOf(kind)(db, billNo);
            } catch (const SaveRefused& e) {
                ++outcomes[kind].refused;
                if (protectedSince)
                    ++outcomes[u"rk under pp"_s].refused;
                if (backDated)
                    ++outcomes[u"newest back-dated"_s].refused;
                if (newest) {
                    ++outcomes[u"newest"_s].refused;
                    ADD_FAILURE() << "the newest bill refused: " << e.text().toStdString();
                }
                EXPECT_EQ(snapshot(db), before);
                continue;
            }
            ++outcomes[kind].allowed;
            if (newest)
                ++outcomes[u"newest"_s].allowed;
            if (backDated)
                ++outcomes[u"newest back-dated"_s].allowed;
            if (protectedSince)
                ++outcomes[u"rk under pp"_s].allowed;
            // A count's listing goes with it.
            const QString listing = kind == u"pd"_s ? journal[index].refersTo : QString();
            journal.removeAt(index);
            journal.removeIf([&](const ShopDriver::Step& s) {
                return s.refersTo == billNo || (!listing.isEmpty() && s.billNo == listing);
            });

            TempProgram again;
            again.db().exec(u"pragma synchronous=off"_s);
            ShopDriver replayed(again.db());
            replayed.seedShop();
            try {
                replayed.replay(journal);
            } catch (const std::exception& e) {
                ++mismatches;
                ADD_FAILURE() << "replay refused: " << e.what();
                return;
            }
            const QStringList got = snapshot(db), want = snapshot(again.db());
            if (got != want) {
                ++mismatches;
                ADD_FAILURE() << "after removing " << billNo.toStdString() << "\n"
                              << rowsApart(got, want, u"only replayed"_s).toStdString();
                return;
            }
        }
        const QStringList faults = CheckShopInvariants(db);
        ASSERT_EQ(faults, QStringList()) << "after action " << i;
    }
    // How often handsets came back, by each kind of bill that brings one in.
    const std::pair<QString, QString> back[] = {
        {u"handset received again"_s,
         u"select count(*) from spzhd z where z.bj='rk' and z.ch_id>'' and exists "
         u"(select 1 from spzhd y where y.ch_id=z.ch_id and y.id<z.id)"_s},
        {u"handset bought back from a customer"_s,
         u"select count(*) from spzhd z where z.bj='rk' and z.ch_id>'' and (select y.bj from spzhd y where "
         u"y.ch_id=z.ch_id and y.id<z.id order by y.id desc limit 1)='xs'"_s},
        {u"handset taken back"_s, u"select count(*) from spzhd where bj='ts' and ch_id>''"_s},
        {u"handset transferred back"_s,
         u"select count(*) from dbinfo i join dbd d on d.dbid=i.dbid where i.ch_id>'' and i.dbrq is not null and "
         u"exists (select 1 from dbinfo j join dbd e on e.dbid=j.dbid where j.ch_id=i.ch_id and j.id<i.id and "
         u"j.dbrq is not null and e.dcck=d.drck)"_s},
    };
    for (const auto& [what, sql] : back)
        outcomes[what].allowed += int(db.count(sql));
}

// QY_REMOVAL_SEEDS sets how many years (seeds 1, 2, ...).
TEST(RemovalAlongTheYear, EveryKindIsRemovedBothWaysAndLeavesTheShopSavedWithoutIt) {
    const int seeds =
        qEnvironmentVariableIsSet("QY_REMOVAL_SEEDS") ? qEnvironmentVariableIntValue("QY_REMOVAL_SEEDS") : 3;
    QMap<QString, Outcome> outcomes;
    int mismatches = 0;
    for (unsigned seed = 1; seed <= unsigned(seeds); ++seed)
        removeAlongTheYear(seed, 240, outcomes, mismatches);
    QStringList counts;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        counts << u"%1 %2/%3"_s.arg(it.key()).arg(it.value().allowed).arg(it.value().refused);
    const std::string line = QString(u"%1 seeds: %2; mismatches %3"_s)
                                 .arg(seeds)
                                 .arg(counts.join(u", "_s))
                                 .arg(mismatches)
                                 .toStdString();
    RecordProperty("removals (allowed/refused)", line);
    std::cout << "removals (allowed/refused): " << line << std::endl;
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(outcomes[u"newest"_s].refused, 0);
    EXPECT_GT(outcomes[u"newest back-dated"_s].allowed, 0);
    for (const QString& kind : {u"handset received again"_s, u"handset bought back from a customer"_s,
                                u"handset taken back"_s, u"handset transferred back"_s})
        EXPECT_GT(outcomes[kind].allowed, 0) << kind.toStdString();
    for (const QString& kind : {u"rk"_s, u"tk"_s, u"xs"_s, u"ts"_s, u"db"_s, u"pd"_s, u"listed count"_s}) {
        EXPECT_GT(outcomes[kind].allowed, 0) << kind.toStdString();
        EXPECT_GT(outcomes[kind].refused, 0) << kind.toStdString();
    }
}

} // namespace
