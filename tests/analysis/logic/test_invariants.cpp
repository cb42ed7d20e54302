// The invariant checker: a shop built by the real saves passes it, and every
// rule, broken by one hand-made change, is reported.
#include "analysis/logic/invariants.h"
#include "payroll/logic/payroll.h"
#include "purchase/logic/billfixture.h"
#include "sales/logic/sales_remove.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/logic/shopdriver.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace billfixture;

namespace {

struct Broken {
    const char* name;
    const char* sql; // %R the receipt's number, %T the return's, %S the sale's
    const char* reported;
};

// Two handsets and five accessories received from 甲, two accessories sent back.
class InvariantsTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        receipt = receive(
            u"甲"_s, {{u"P1"_s, "1000", 1, u"SN1"_s}, {u"P1"_s, "1000", 1, u"SN2"_s}, {u"G1"_s, "10", 5}},
            OnAccount(u"500"_s));
        refund = returnToSupplier(u"甲"_s, {{u"G1"_s, "10", 2}}, OnAccount());
    }
    // Each case's change, made inside a savepoint, is reported; the shop is
    // sound again once it is rolled back.
    void expectReported(const QList<Broken>& cases) {
        for (const Broken& c : cases) {
            SCOPED_TRACE(c.name);
            const auto fill = [&](const char* s) {
                return QString::fromUtf8(s)
                    .replace(u"%R"_s, receipt)
                    .replace(u"%T"_s, refund)
                    .replace(u"%S"_s, sale);
            };
            db().exec(u"savepoint broken"_s);
            db().execScript(fill(c.sql));
            const QStringList found = CheckShopInvariants(db());
            db().exec(u"rollback to broken"_s);
            db().exec(u"release broken"_s);
            const QString expected = fill(c.reported);
            EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                    [&](const QString& v) { return v.startsWith(expected); }))
                << expected.toStdString() << " not in:\n"
                << found.join(u'\n').toStdString();
        }
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }

    QString receipt, refund, sale;
};

TEST_F(InvariantsTest, ShopSavedByTheBillsIsSound) {
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(InvariantsTest, EachBrokenRuleIsReported) {
    const QList<Broken> cases = {
        {"stock total", "update kcxx set kcsl=kcsl+1 where spbh='G1'", "kcxx G1: kcsl 4, holdings 3"},
        {"holding of no goods item",
         "insert into sprkinfo (spbh, rksl, ck, ghs) values ('X9', 1, '总仓', '甲')",
         "sprkinfo X9: no goods item"},
        {"holding twice", "insert into sprkinfo (spbh, rksl, ck, ghs) values ('G1', 0, '总仓', '甲')",
         "sprkinfo G1/总仓/甲: 2 rows"},
        {"negative holding",
         "update sprkinfo set rksl=-1 where spbh='G1'; update kcxx set kcsl=-1 where spbh='G1'",
         "sprkinfo G1/总仓/甲: rksl -1"},
        {"serial twice", "insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'SN1', '总仓', '甲')",
         "spch SN1: 2 times in stock"},
        {"serial outside its holding", "update spch set ck='分仓' where ch_id='SN2'",
         "spch SN2: no holding P1/分仓/甲"},
        {"more serials than stock",
         "update sprkinfo set rksl=1 where spbh='P1'; update kcxx set kcsl=1 where spbh='P1'",
         "sprkinfo P1/总仓/甲: 2 serials, rksl 1"},
        {"receipt", "update rkd set yf=yf+1 where rkid='%R'", "rkd %R: yfje"},
        {"purchase return", "update thd set wtje=wtje+1 where thid='%T'", "thd %T: ytje"},
        {"sale", "insert into xsd (xsid, ysje, ys, wsje) values ('XS1', 100, 30, 60)", "xsd XS1: ysje 100"},
        {"sales return", "insert into xsthd (tsid, yfje, yf, wfje) values ('TS1', 100, 30, 60)",
         "xsthd TS1: yfje 100"},
        {"supplier book", "update ghsytk set yt=yt+0.01", "ghsytk %T: ytje"},
        {"customer book", "insert into khyfk (djlx, djid, yfje, yf, wfje) values ('返利单', 'KF1', 9, 0, 0)",
         "khyfk KF1: yfje 9"},
        {"supplier combined list", "insert into ghsjbfldtemp (djid, ytje, yt, wtje) values ('GJ1', 9, 1, 1)",
         "ghsjbfldtemp GJ1: ytje 9"},
        {"customer combined list", "insert into khjbfldtemp (djid, yfje, yf, wfje) values ('KJ1', 9, 1, 1)",
         "khjbfldtemp KJ1: yfje 9"},
        {"supplier payables account", "update ghsyfyt set yf=yf+1", "ghsyfyt 甲: yfje"},
        {"supplier refunds account", "update ghsyfyt set wtje=wtje+1", "ghsyfyt 甲: ytje"},
        {"customer receivables account",
         "insert into khysyf (khmc, ysje, ys, wsje) values ('丙', 100, 30, 60)", "khysyf 丙: ysje 100"},
        {"customer payables account", "insert into khysyf (khmc, yfje, yf, wfje) values ('丙', 100, 30, 60)",
         "khysyf 丙: yfje 100"},
        {"twins differ", "update ghsytk set yt=yt+1, wtje=wtje-1", "thd %T: differs from its ghsytk row"},
        {"twin missing", "delete from ghsytk", "thd %T: no ghsytk row"},
        {"combined list without its book row",
         "insert into khjbfldtemp (djid, djlx, yfje, yf, wfje) values ('KJ1', '返利单', 9, 0, 9)",
         "khjbfldtemp KJ1: no khyfk row"},
        {"book row without its bill",
         "insert into khyfk (djlx, djid, yfje, yf, wfje) values ('退货单', 'TS9', 0, 0, 0)",
         "khyfk TS9 (退货单): no bill"},
        {"bill without lines", "delete from thinfo where thid='%T'", "thd %T: no lines"},
        {"transfer without lines", "insert into dbd (dbid) values ('DB1')", "dbd DB1: no lines"},
        {"rebate without lines", "insert into khfld (flid) values ('KF1')", "khfld KF1: no lines"},
        {"bill without ledger rows", "delete from spzhd where bj='rk'", "rkd %R: no ledger rows"},
        {"ledger row without its bill", "insert into spzhd (bj, djh) values ('xs', 'XS404')",
         "spzhd XS404 (xs): no bill"},
    };
    expectReported(cases);
}

const QString Branch = u"分仓"_s;

// The same shop after SN2 went to the branch and SN1 was sold by 李四.
class MovesTest : public InvariantsTest {
protected:
    void SetUp() override {
        InvariantsTest::SetUp();
        db().exec(u"insert into ygxx (gh, xm, jbgz) values ('0001', '李四', 2000), ('0002', '张三', 1000)"_s);
        // Bills are saved only under a customer and warehouses in their lists.
        shop::ListNames(db(), u"khxx", u"khmc", {u"王五"_s});
        shop::ListNames(db(), u"ckxx", u"ckmc", {Branch});
        transfer(u"SN2"_s, Store, Branch, Oct9);
        sale = sell(u"SN1"_s, Store, Oct10);
    }

    // One handset of P1 from 甲 moved, sold by 李四 or taken back, through the shared driver.
    QString transfer(const QString& serial, const QString& from, const QString& to, const QDate& date) {
        return driver.transfer({handset(serial)}, date, from, to);
    }
    QString sell(const QString& serial, const QString& warehouse, const QDate& date) {
        return driver.sell({handset(serial)}, {}, date, u"王五"_s, warehouse);
    }
    QString takeBack(const QString& sold, const QString& serial, const QString& warehouse,
                     const QDate& date) {
        return driver.takeBack(sold, {handset(serial)}, {}, date, u"王五"_s, warehouse);
    }
    static shop::Goods handset(const QString& serial) { return {u"P1"_s, "1500", 1, serial}; }

    shop::ShopDriver driver{db()};
};

TEST_F(MovesTest, SerialMovesAndCommissionRowsAreChecked) {
    const QList<Broken> cases = {
        {"serial in the wrong warehouse",
         "update spch set ck='总仓' where ch_id='SN2'; "
         "update sprkinfo set rksl=rksl-1 where spbh='P1' and ck='分仓'; "
         "update sprkinfo set rksl=rksl+1 where spbh='P1' and ck='总仓'",
         "spch SN2: in 总仓, rk %R and its transfers put it in 分仓"},
        {"serial under another supplier", "update spch set ghs='乙' where ch_id='SN2'",
         "spch SN2: goods P1 from 乙, rk %R put in goods P1 from 甲"},
        {"sold serial still in stock",
         "insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'SN1', '总仓', '甲'); "
         "update sprkinfo set rksl=rksl+1 where spbh='P1' and ck='总仓'; "
         "update kcxx set kcsl=kcsl+1 where spbh='P1'",
         "spch SN1: in stock after xs %S took it out"},
        {"received serial gone from stock", "delete from spch where ch_id='SN2'",
         "spzhd SN2: rk %R put it in stock, not in spch"},
        {"serial in stock without a movement",
         "insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'SN9', '分仓', '甲'); "
         "update sprkinfo set rksl=rksl+1 where spbh='P1' and ck='分仓'; "
         "update kcxx set kcsl=kcsl+1 where spbh='P1'",
         "spch SN9: no movement put it in stock"},
        {"transfer from where the serial was not", "update dbd set dcck='三仓'",
         "spch SN2: transfers after rk %R do not start where it was"},
        {"commission row off from its bill", "update ygz_tc_info set zje=zje+1",
         "ygz_tc_info %S: sl 1 zje 1501"},
        {"sale without commission rows", "delete from ygz_tc_info", "spzhd %S (xs): no commission rows"},
        {"commission row of no bill",
         "insert into ygz_tc_info (yf, rq, jsr, sl, dh) values ('2018-10', '2018-10-10', '张三', 1, 'XS404')",
         "ygz_tc_info XS404: no sale or return"},
        {"commission row in another month than its day", "update ygz_tc_info set yf='2018-11'",
         "ygz_tc_info 2018-10 李四: sl 0"},
    };
    expectReported(cases);
}

// Movements of one day keep no order between the ledger and the transfers:
// a handset moved to the branch, sold there and taken back into the store
// the same day is in the store.
TEST_F(MovesTest, MovesOfOneDayInAnyOrderPass) {
    const QDate oct11(2018, 10, 11);
    receive(u"甲"_s, {{u"P1"_s, "1000", 1, u"SN3"_s}}, {}, oct11);
    transfer(u"SN3"_s, Store, Branch, oct11);
    const QString sold = sell(u"SN3"_s, Branch, oct11);
    takeBack(sold, u"SN3"_s, Store, oct11);
    transfer(u"SN2"_s, Branch, Store, oct11);
    EXPECT_EQ(db().first(u"select ck from spch where ch_id='SN3'"_s)->text(u"ck"), Store);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    EXPECT_EQ(CheckCommissionAgreement(db(), u"2018-10"_s), QStringList());
}

// Price protections lower the cost in the order they were saved, whatever
// their dates: another computer may save one dated earlier after a receipt.
TEST_F(MovesTest, PriceProtectionsCountInTheOrderTheyWereSaved) {
    const PpGoods g1{u"G1"_s, u"G1"_s, {}, {}, {}, {}};
    const auto protect = [&](const char* each, const QDate& date) {
        driver.supplierPp(true, u"甲"_s, g1, *Currency::parse(u"10"),
                          *Currency::parse(QString::fromLatin1(each)), 1, {}, date);
    };
    protect("1", QDate(2018, 10, 20));
    receive(u"甲"_s, {{u"G1"_s, "10", 5}}, {}, QDate(2018, 10, 12));
    protect("2", QDate(2018, 10, 11));
    EXPECT_EQ(db().first(u"select cbj from kcxx where spbh='G1'"_s)->money(u"cbj").toString(), u"7.625"_s);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A rebate whose cent would lie past what the file keeps is kept to 0.0001.
TEST_F(MovesTest, ARebateAtTheTopOfTheRangeIsSound) {
    const PpGoods p1{u"P1"_s, u"P1"_s, {}, {}, {}, {}};
    driver.supplierPp(false, u"乙"_s, p1, {}, *Currency::parse(u"549755813887.9999"), 1, {}, Oct10);
    EXPECT_EQ(db().first(u"select zje from ghsflinfo"_s)->money(u"zje").toString(), u"549755813887.9999"_s);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A line without a date under a saved transfer's number is another
// computer's draft, or one a killed save left: it moved nothing.
TEST_F(MovesTest, TransferDraftsAreNotMoves) {
    const QString moved = db().first(u"select dbid from dbd"_s)->text(u"dbid");
    db().exec(
        u"insert into dbinfo (dbid, dbid_bak, spbh, ch_id, sl, ghs) values (?, ?, 'P1', 'SN2', 1, '甲')"_s,
        {moved, moved + u"PC-B"_s});
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// The month's commission rows against its bills, and the month's stored
// pay against the rows right after it was made: a sale after the pay was
// made leaves it behind.
TEST_F(MovesTest, CommissionAgreesWithBillsAndStoredPay) {
    const QString month = PayMonth(Oct10);
    EXPECT_EQ(CheckFreshPay(db(), month), QStringList());
    GeneratePayroll(db(), month);
    EXPECT_EQ(CheckFreshPay(db(), month), QStringList());

    db().exec(u"update ygz_tc_info set yf='2018-11'"_s);
    EXPECT_TRUE(
        CheckCommissionAgreement(db(), month).join(u'\n').startsWith(u"ygz_tc_info 2018-10 李四: sl 0"_s));
    db().exec(u"update ygz_tc_info set yf='2018-10'"_s);

    sell(u"SN2"_s, Branch, Oct10);
    const QStringList found = CheckFreshPay(db(), month);
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(u"ygz_info 2018-10 李四: tcje"_s)) << found[0].toStdString();
}

// A payroll is a snapshot: a sale of a month already paid, removed, leaves
// the pay as it was and the month's commission rows agreeing with its bills.
TEST_F(MovesTest, PaidMonthAfterARemovalIsSound) {
    const QString month = PayMonth(Oct10);
    GeneratePayroll(db(), month);
    RemoveSalesOut(db(), sale);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    EXPECT_EQ(CheckCommissionAgreement(db(), month), QStringList());
}

// Computers keep their own days: a receipt saved dated 2018-11-24 is paid on
// a computer whose day is 2018-10-20. A settlement is dated the day it is
// made, under a number of that day: sound. A record's day moved before its
// bill's without its number is named.
TEST_F(MovesTest, SettlementDatedBeforeABillDatedAheadIsSound) {
    const QString ahead = driver.receive(u"甲"_s, {{u"G1"_s, "10", 2}}, OnAccount(), QDate(2018, 11, 24));
    driver.settle(SettleKind::SupplierPayment, ahead, Currency(5), QDate(2018, 10, 20));
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
    db().exec(u"update ghsyfkinfo set fkrq='2018-10-21' where rkid=?"_s, {ahead});
    const QString found = CheckShopInvariants(db()).join(u'\n');
    EXPECT_TRUE(
        found.contains(u"(%1): fkrq \u201c2018-10-21\u201d, its rkd \u201c2018-11-24\u201d"_s.arg(ahead)))
        << found.toStdString();
}

// A sold handset may be received again and sold again: the receipt keeps
// the records of its first sale, the second sale's are the handset's.
TEST_F(MovesTest, HandsetSoldReceivedAgainAndSoldAgainIsSound) {
    const QDate oct11(2018, 10, 11);
    receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN1"_s}}, {}, oct11);
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
    const QString again = sell(u"SN1"_s, Store, oct11);
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
    takeBack(again, u"SN1"_s, Store, oct11);
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
    // A sold row naming a sale that never sold the handset is still named.
    db().exec(u"insert into xsspinfo (xsid, spbh, ch_id) values (?, 'P1', 'SN1')"_s, {receipt});
    EXPECT_TRUE(CheckShopInvariants(db()).join(u'\n').contains(u"no such sale of it"_s));
}

// The checker walks the serials in stock once; a serial's movements and a
// month's commission rows are looked up by index.
TEST_F(MovesTest, LookupsUseIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QList<std::pair<QString, QStringList>> expected = {
        // The transferred serials are a list made once (the outer filter
        // repeats it), not a walk of the transfer lines for every serial.
        {u"from spch s left join spzhd z"_s,
         {u"SCAN TABLE spch AS s"_s, u"SCAN TABLE dbinfo"_s, u"SCAN TABLE dbinfo"_s}},
        {u"where i.ch_id in (select cast(? as text) union select ch_id from chxf where gfch=?) and i.dbrq is "
         u"not "
         u"null order by"_s,
         {}},
        {u"from ygz_tc_info where yf=?"_s, {}},
    };
    transfer(u"SN2"_s, Branch, Store, Oct10);
    QSet<QString> seen;
    for (const QString& sql : TracedStatements(db(), [&] {
             CheckShopInvariants(db());
             CheckCommissionAgreement(db(), u"2018-10"_s);
         }))
        for (const auto& [part, walks] : expected)
            if (sql.contains(part)) {
                seen.insert(part);
                EXPECT_EQ(SlowPlanLines(db(), sql), walks) << sql.toStdString();
            }
    EXPECT_EQ(seen.size(), expected.size());
}

} // namespace
