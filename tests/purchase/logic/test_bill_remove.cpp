#include "purchase/logic/bill_remove.h"
#include "support/logic/pgserver.h"

#include "purchase/logic/billfixture.h"
#include "support/logic/queryplan.h"

using namespace Qt::StringLiterals;
using namespace billfixture;

namespace {

// Stock from an earlier receipt: serial C of P1 at 800 and five G1 at 6, so
// that the receipt under test moves the cost prices and the last purchase.
class BillRemoveTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        receive(u"甲"_s, {{u"P1"_s, "800", 1, u"C"_s}, {u"G1"_s, "6", 5}}, OnAccount());
    }

    // Serials A and B at 1000 and ten G1 at 9, on account with 500 paid at
    // once, on Oct 9.
    QString receiveUsual() {
        return receive(u"甲"_s,
                       {{u"P1"_s, "1000", 1, u"A"_s}, {u"P1"_s, "1000", 1, u"B"_s}, {u"G1"_s, "9", 10}},
                       OnAccount(u"500"_s), Oct9);
    }

    // A later payment of 100 against the receipt, as the settle dialog writes it.
    void pay100(const QString& rkid) {
        db().exec(u"insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, jsr, czy, rkid) "
                  u"values ('FK201810100001', '2018-10-10', '甲', 100, '张三', '系统管理员', ?)"_s,
                  {rkid});
        db().exec(u"update rkd set yf=yf+100, wfje=wfje-100 where rkid=?"_s, {rkid});
        db().exec(u"update ghsyfyt set yf=yf+100, wfje=wfje-100 where ghs='甲'"_s);
    }
};

TEST_F(BillRemoveTest, ARemovedReceiptLeavesEverythingAsBeforeItButAnotherComputersDraft) {
    const QString before = snapshot(AllTables);
    const QString rkid = receiveUsual();
    pay100(rkid);
    // Another computer still shows the same number on its draft line.
    db().exec(
        u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, jhj, sl, zje) values (?, ?, 'G1', 'G1', 9, 1, 9)"_s,
        {rkid, rkid + u"PC-B"_s});
    const qint64 draft = db().lastInsertId();

    RemoveReceipt(db(), rkid);

    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().count(u"select count(*) from rkd where rkid=?"_s, {rkid}), 0);
    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id in ('A','B')"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from ghsyfkinfo where rkid=?"_s, {rkid}), 0);
    EXPECT_EQ(db().count(u"select count(*) from spzhd where djh=?"_s, {rkid}), 0);
    EXPECT_EQ(db().count(u"select count(*) from rkinfo where rkid=?"_s, {rkid}), 1);
    // Moving averages back (P1 900 after A, 933.3333 after B; G1 8), last purchase the earlier receipt.
    db().exec(u"delete from rkinfo where id=?"_s, {draft});
    EXPECT_EQ(snapshot(AllTables), before);
}

TEST_F(BillRemoveTest, AFaultAtTheLastWriteLeavesTheReceiptWhole) {
    const QString rkid = receiveUsual();
    db().exec(u"create trigger fail_last before delete on rkd begin select raise(abort, 'disk full'); end"_s);
    const QString before = snapshot(AllTables);

    EXPECT_THROW(RemoveReceipt(db(), rkid), DbError);

    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(snapshot(AllTables), before);
}

class FreshShopTest : public ShopTest {};

TEST_F(FreshShopTest, TheFirstReceiptRemovedLeavesNoCostPriceAndNoLastPurchase) {
    const QString rkid = receive(u"乙"_s, {{u"P1"_s, "500", 2}});

    RemoveReceipt(db(), rkid);

    const auto p1 = db().first(u"select cbj, zjjj, zjjhrq, kcsl from kcxx where spbh='P1'"_s);
    EXPECT_TRUE(p1->isNull(u"cbj"));
    EXPECT_TRUE(p1->isNull(u"zjjj"));
    EXPECT_TRUE(p1->isNull(u"zjjhrq"));
    EXPECT_EQ(p1->integer(u"kcsl"), 0);
}

// What moved the receipt's stock on since: a return, or a transfer, which
// leaves no ledger row.
struct MovedCase {
    const char* name;
    std::function<void(BillRemoveTest&)> move;
    QString named; // what the message names
};

class ReceiptStockMovedTest : public BillRemoveTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(ReceiptStockMovedTest, RefusesAndChangesNothing) {
    const QString rkid = receiveUsual();
    GetParam().move(*this);

    const SaveRefused e = refused(AllTables, [&] { RemoveReceipt(db(), rkid); });
    EXPECT_TRUE(e.text().contains(GetParam().named)) << e.text().toStdString();
}

const MovedCase MovedCases[] = {
    {"SerialReturned",
     [](BillRemoveTest& t) {
         t.returnToSupplier(u"甲"_s, {{u"P1"_s, "1000", 1, u"A"_s}});
     },
     u"串号“A”"_s},
    {"SerialTransferred",
     [](BillRemoveTest& t) { t.db().exec(u"update spch set ck='分店' where ch_id='A'"_s); }, u"串号“A”"_s},
    {"HoldingTransferred",
     [](BillRemoveTest& t) {
         t.db().exec(u"update sprkinfo set rksl=rksl-8 where spbh='G1' and ck=?"_s, {Store});
         t.db().exec(
             u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('G1', 'G1', 8, '分店', '甲')"_s);
     },
     u"（编号：G1）"_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReceiptStockMovedTest, ::testing::ValuesIn(MovedCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(BillRemoveTest, ARemovedPurchaseReturnPutsItsSerialsAndStockBack) {
    const QString rkid = receiveUsual();
    const QString before = snapshot(AllTables);
    const QString thid =
        returnToSupplier(u"甲"_s, {{u"P1"_s, "1000", 1, u"A"_s}, {u"G1"_s, "9", 3}}, OnAccount(u"50"_s));
    // A later refund of 20, as the settle dialog writes it.
    db().exec(
        u"insert into ghsytkinfo (tkid, tkrq, ghs, tkje, djid) values ('TK201810100001', '2018-10-10', '甲', "
        u"20, ?)"_s,
        {thid});
    db().exec(u"update thd set yt=yt+20, wtje=wtje-20 where thid=?"_s, {thid});
    db().exec(u"update ghsytk set yt=yt+20, wtje=wtje-20 where djid=?"_s, {thid});
    db().exec(u"update ghsyfyt set yt=yt+20, wtje=wtje-20 where ghs='甲'"_s);

    RemovePurchaseReturn(db(), thid);

    // A is back as received: same warehouse, supplier and receipt date.
    EXPECT_EQ(snapshot(AllTables), before);
    EXPECT_EQ(db().count(u"select count(*) from rkd where rkid=?"_s, {rkid}), 1);
}

TEST_F(BillRemoveTest, APurchaseReturnWhoseSerialCameInAgainStays) {
    const QString thid = returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"C"_s}});
    receive(u"乙"_s, {{u"P1"_s, "780", 1, u"C"_s}}, {}, Oct10);

    const SaveRefused e = refused(AllTables, [&] { RemovePurchaseReturn(db(), thid); });
    EXPECT_TRUE(e.text().contains(u"串号“C”"_s)) << e.text().toStdString();
}

TEST_F(BillRemoveTest, AReceiptWhoseSerialMovedOnAndCameBackStays) {
    const QString first = db().scalar(u"select rkid from rkd order by id limit 1"_s).toString();
    returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"C"_s}});
    receive(u"甲"_s, {{u"P1"_s, "780", 1, u"C"_s}}, {}, Oct10);

    const SaveRefused e = refused(AllTables, [&] { RemoveReceipt(db(), first); });
    EXPECT_TRUE(e.text().contains(u"串号“C”"_s)) << e.text().toStdString();
}

// A removal refused for the bills saved after it names the first of them,
// whatever order the engine would hand their rows out in.
TEST_F(BillRemoveTest, ARefusedRemovalNamesTheFirstBillSavedAfterIt) {
    const QString rkid = receiveUsual();
    const QString thid = returnToSupplier(u"甲"_s, {{u"G1"_s, "9", 1}});
    const QString later = receive(u"甲"_s, {{u"G1"_s, "9", 2}}, {}, Oct10);
    HandRowsOutReversed(db());
    const SaveRefused e = refused(AllTables, [&] { RemoveReceipt(db(), rkid); });
    EXPECT_TRUE(e.text().contains(u"采购退货单“"_s + thid + u"”"_s)) << e.text().toStdString();
    EXPECT_FALSE(e.text().contains(later)) << e.text().toStdString();
}

TEST_F(BillRemoveTest, ABillThatIsGoneIsRefused) {
    for (const auto& remove :
         {std::function<void()>([&] { RemoveReceipt(db(), u"RK201810099999"_s); }),
          std::function<void()>([&] { RemovePurchaseReturn(db(), u"TH201810099999"_s); })}) {
        const SaveRefused e = refused(AllTables, remove);
        EXPECT_TRUE(e.text().contains(u"9999"_s)) << e.text().toStdString();
    }
}

TEST_F(BillRemoveTest, TheRemovalsFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QString rkid = receiveUsual();
    const QString thid = returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"C"_s}, {u"G1"_s, "9", 1}});
    const QStringList statements = TracedStatements(db(), [&] {
        RemovePurchaseReturn(db(), thid);
        RemoveReceipt(db(), rkid);
    });
    EXPECT_GT(statements.size(), 10);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

// A goods item can have years of ledger rows in a holding, and a bill can be
// removed years after its save: the removal's look for later movements
// reads the holding's rows, and its cost rework the item's receipts, from
// the first ledger row saved after the bill on, found by walking the save
// order only up to the first bill with ledger rows; never the item's whole
// history, nor every bill saved since.
TEST_F(BillRemoveTest, TheLaterMovementCheckReadsAHoldingFromTheBillOn) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QString rkid = receiveUsual();
    // Saved after it, moving none of its handsets or holdings.
    receive(u"甲"_s, {{u"P1"_s, "1000", 1, u"D"_s}}, {}, Oct10);
    const QStringList statements = TracedStatements(db(), [&] { RemoveReceipt(db(), rkid); });
    int checked = 0;
    bool holdingSince = false;
    for (const QString& sql : statements) {
        // The last purchase is read from the end of the goods item's receipts.
        if (sql.contains(u"bj='rk' order by id desc"_s)) {
            const QString plan = PlanDetails(db(), sql).join(u'\n');
            EXPECT_TRUE(plan.contains(u"(spbh=? AND bj=?)"_s)) << plan.toStdString();
            EXPECT_FALSE(plan.contains(u"TEMP B-TREE"_s)) << plan.toStdString();
        }
        const bool afterTheBill = sql.contains(u"from djxh x where x.id>?"_s);
        if (!sql.contains(u"from spzhd z where z.spbh=? and z.ck=?"_s) &&
            !sql.contains(u"from spzhd z cross join djxh x"_s) && !afterTheBill)
            continue;
        ++checked;
        for (const QString& detail : PlanDetails(db(), sql)) {
            if (detail.contains(u"TABLE spzhd"_s)) {
                holdingSince = holdingSince || detail.contains(u"idx_spzhd_holding_id"_s);
                EXPECT_TRUE(detail.contains(u"idx_spzhd_holding_id (spbh=? AND ck=? AND ghs=? AND id>?)"_s) ||
                            detail.contains(u"idx_spzhd_spbh_bj (spbh=? AND bj=? AND rowid>?)"_s) ||
                            detail.contains(u"idx_spzhd_djh_lr (djh=?)"_s))
                    << detail.toStdString() << "\n"
                    << sql.toStdString();
            }
            if (detail.contains(u"TABLE djxh AS x"_s) && (sql.contains(u"cross join"_s) || afterTheBill)) {
                EXPECT_TRUE(detail.contains(u"rowid>?"_s)) << detail.toStdString();
            }
        }
    }
    // The first ledger row after the bill, the holding from there, the
    // receipts saved since for the cost.
    EXPECT_GE(checked, 3);
    EXPECT_TRUE(holdingSince);
}

} // namespace
