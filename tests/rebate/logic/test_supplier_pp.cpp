// Supplier price protection and rebates: the saves' money by mode, the
// refund from the combined list, the removal that undoes all of it, and the
// line dialogs' rules.
#include "purchase/logic/settle.h"
#include "support/logic/pgserver.h"
#include "rebate/logic/ppfixture.h"
#include "rebate/logic/supplier_pp.h"
#include "sales/logic/sales_save.h"
#include "support/logic/queryplan.h"

namespace {

using namespace Qt::StringLiterals;
using namespace billfixture;
using namespace ppfixture;

const QString S1 = u"S1"_s;
const QStringList PpTables{u"kcxx"_s,         u"ghsjbd"_s, u"ghsjbinfo"_s,  u"ghsfld"_s, u"ghsflinfo"_s,
                           u"ghsjbfldtemp"_s, u"ghsytk"_s, u"ghsytkinfo"_s, u"ghsyfyt"_s};

// P1 received from S1 at 1000: cost 1000, stock 5. S1 already has a refund
// open elsewhere, so that the save adds to its running account.
class SupplierPpTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        shop::ListNames(db(), u"ghsxx", u"ghsmc", {S1});
        receive(S1, {{u"P1"_s, "1000", 5}});
        db().exec(u"update ghsyfyt set ytje=10, yt=4, wtje=6 where ghs=?"_s, {S1});
    }

    SupplierPpHeader header(const BillSeries& series, const QString& mode, const QString& part) {
        return BillHeader(db(), series, SupplierRefundNo, S1, mode, part);
    }

    // A price-protection bill of P1 × quantity at the new price, as the
    // window saves it.
    SupplierPpSaved protect(const char* newPrice, const QString& mode, const QString& part = u"0"_s,
                            qint64 quantity = 2) {
        const SupplierPpHeader h = header(SupplierPriceProtectionNo, mode, part);
        AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, money("1000"), money(newPrice),
                               quantity);
        return saveSupplierPriceProtection(db(), h);
    }

    Currency cost() {
        return Currency::fromDouble(db().scalar(u"select cbj from kcxx where spbh='P1'"_s).toDouble());
    }

    void expectAmounts(const QString& table, const QString& where, const QVariantList& key,
                       const Amounts& a) {
        ppfixture::expectAmounts(db(), SupplierRefunds, table, where, key, a);
    }
};

TEST_F(SupplierPpTest, PriceProtectionWritesItsMoneyByMode) {
    struct Case {
        const char* name;
        const char* newPrice;
        QString mode, part;
        QString savedMode;
        Amounts bill;
        const char* record; // nullptr: none
        const char* cost;
    } cases[] = {
        {"on account, part now", "900", PayOnAccount.toString(), u"50"_s, u"挂帐"_s, A("200", "50", "150"),
         "50", "900"},
        {"cash", "900", PayCash.toString(), u"0"_s, u"现付"_s, A("200", "200", "0"), "200", "900"},
        {"on account, nothing now", "900", PayOnAccount.toString(), u"0"_s, u"挂帐"_s, A("200", "0", "200"),
         nullptr, "900"},
        // Nothing left open is no bill on account.
        {"on account, all now", "900", PayOnAccount.toString(), u"200"_s, u"现付"_s, A("200", "200", "0"),
         "200", "900"},
        // A price rise paid back at once: the supplier gets money, the cost rises.
        {"cash, price rise", "1100", PayCash.toString(), u"0"_s, u"现付"_s, A("-200", "-200", "0"), "-200",
         "1100"},
        {"cash, same price", "1000", PayCash.toString(), u"0"_s, u"现付"_s, A("0", "0", "0"), "0", "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot(PpTables);
        const SupplierPpSaved saved = protect(c.newPrice, c.mode, c.part);

        EXPECT_EQ(cost(), money(c.cost));
        const auto head = db().first(u"select * from ghsjbd where jbid=?"_s, {saved.billNo});
        ASSERT_TRUE(head);
        EXPECT_EQ(head->text(u"tkfs"), c.savedMode);
        EXPECT_EQ(head->text(u"bz"), u"降价"_s);
        const auto line = db().first(u"select * from ghsjbinfo where djid=?"_s, {saved.billNo});
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(u"djid_bak"), DraftKey(saved.billNo, Pc));
        EXPECT_EQ(line->text(u"kdrq"), u"2018-10-09"_s);
        EXPECT_EQ(line->text(u"jsr"), u"张三"_s);

        expectAmounts(u"ghsjbfldtemp"_s, u"djid=? and djlx='价保'"_s, {saved.billNo}, c.bill);
        expectAmounts(u"ghsytk"_s, u"djid=? and djlx='价保单'"_s, {saved.billNo}, c.bill);
        EXPECT_EQ(db().scalar(u"select tkfs from ghsytk where djid=?"_s, {saved.billNo}).toString(),
                  c.savedMode);
        EXPECT_EQ(db().scalar(u"select tkfs from ghsjbfldtemp where djid=?"_s, {saved.billNo}).toString(),
                  c.savedMode);
        expectAmounts(u"ghsyfyt"_s, u"ghs=?"_s, {S1},
                      {money("10") + c.bill.due, money("4") + c.bill.done, money("6") + c.bill.open});

        const Result records = db().query(u"select * from ghsytkinfo where djid=?"_s, {saved.billNo});
        if (c.record) {
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records.rows[0].money(u"tkje"), money(c.record));
            EXPECT_EQ(records.rows[0].text(u"tkid"), saved.moneyNo);
            EXPECT_EQ(records.rows[0].text(u"tkrq"), u"2018-10-09"_s);
        } else {
            EXPECT_TRUE(records.empty());
            EXPECT_TRUE(saved.moneyNo.isEmpty());
        }

        removeSupplierPpBill(db(), saved.billNo);
        EXPECT_EQ(snapshot(PpTables), before);
    }
}

TEST_F(SupplierPpTest, RebateRoundsItsLineAndLeavesTheCost) {
    EXPECT_EQ(RebateLineAmount(3, money("0.125")), money("0.38"));
    EXPECT_EQ(RebateLineAmount(3, money("0.115")), money("0.34")); // 0.345: half to the even cent

    const SupplierPpHeader h = header(SupplierRebateNo, PayOnAccount.toString(), u"0"_s);
    AddRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, 3, money("0.125"));
    const SupplierPpSaved saved = saveSupplierRebate(db(), h);

    EXPECT_TRUE(saved.billNo.startsWith(u"GFL20181009"_s));
    EXPECT_EQ(cost(), money("1000"));
    EXPECT_EQ(db().count(u"select count(*) from ghsytkinfo where djid=?"_s, {saved.billNo}), 0);
    expectAmounts(u"ghsjbfldtemp"_s, u"djid=? and djlx='返利'"_s, {saved.billNo}, A("0.38", "0", "0.38"));
    expectAmounts(u"ghsytk"_s, u"djid=? and djlx='返利单' and tkfs='挂帐'"_s, {saved.billNo},
                  A("0.38", "0", "0.38"));
    EXPECT_EQ(db().count(u"select count(*) from ghsfld where flid=? and tkfs='挂帐'"_s, {saved.billNo}), 1);
    expectAmounts(u"ghsyfyt"_s, u"ghs=?"_s, {S1}, A("10.38", "4", "6.38"));
}

// At the top of the range a rebate is rounded to the cent only where the
// file keeps that cent: the figure it does keep is never refused for its
// rounding. An amount past the range is refused naming it, and what gives it.
TEST_F(SupplierPpTest, RebateAtTheTopOfTheRange) {
    // S1 owes nothing back yet, so that the whole range is the bill's.
    db().exec(u"update ghsyfyt set ytje=0, yt=0, wtje=0 where ghs=?"_s, {S1});
    const struct {
        qint64 quantity;
        const char* perUnit;
        const char* amount; // nullptr: refused with `refusal`
        QString refusal;
    } cases[] = {
        {1, "549755813887.99", "549755813887.99", {}},
        {1, "549755813887.9999", "549755813887.9999", {}},
        {3, "183251937962.6666", "549755813887.9998", {}},
        {2, "300000000000", nullptr,
         u"商品“手机甲”（编号：P1）的返利总金额 600000000000 "
         u"太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999）！没有保存，"
         u"请检查数量和返利单价。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perUnit);
        const SupplierPpHeader h = header(SupplierRebateNo, PayOnAccount.toString(), u"0"_s);
        if (!c.amount) {
            const SaveRefused e = refused(PpTables, [&] {
                AddRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, c.quantity, money(c.perUnit));
            });
            EXPECT_EQ(e.text(), c.refusal);
            continue;
        }
        AddRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, c.quantity, money(c.perUnit));
        const SupplierPpSaved saved = saveSupplierRebate(db(), h);
        EXPECT_EQ(saved.total, money(c.amount));
        expectAmounts(u"ghsytk"_s, u"djid=?"_s, {saved.billNo}, A(c.amount, "0", c.amount));
        removeSupplierPpBill(db(), saved.billNo);
    }
}

// Refunded from the list, then removed: everything the save and the refund
// wrote goes, the cost price comes back, and a second bill on the same goods
// keeps its own difference.
TEST_F(SupplierPpTest, RefundThenRemoveUndoesEverything) {
    const QString before = snapshot(PpTables);
    const SupplierPpSaved bill = protect("900", PayOnAccount.toString(), u"50"_s);

    Settlement refund{SettleKind::SupplierRefund,
                      bill.billNo,
                      NextMoneyRecordNo(db(), SupplierRefundNo, Oct10),
                      u"张三"_s,
                      {},
                      money("150")};
    const Settled settled = SettleBill(db(), refund, Oct10);
    EXPECT_TRUE(settled.inFull);
    for (const QString& t : {u"ghsjbfldtemp"_s, u"ghsytk"_s}) {
        expectAmounts(t, u"djid=? and tkfs='现付'"_s, {bill.billNo}, A("200", "200", "0"));
    }
    refund.recordNo = NextMoneyRecordNo(db(), SupplierRefundNo, Oct10);
    refund.amount = money("1");
    EXPECT_THROW(SettleBill(db(), refund, Oct10), SaveRefused);
    EXPECT_EQ(db().count(u"select count(*) from ghsytkinfo where djid=?"_s, {bill.billNo}), 2);

    // A second bill lowers the cost by its own 50 once, whatever its quantity.
    const SupplierPpSaved other = protect("950", PayCash.toString(), u"0"_s, 3);
    EXPECT_EQ(cost(), money("850"));

    removeSupplierPpBill(db(), bill.billNo);
    EXPECT_EQ(cost(), money("950"));
    removeSupplierPpBill(db(), other.billNo);
    EXPECT_EQ(snapshot(PpTables), before);

    const SaveRefused gone = refused(PpTables, [&] { removeSupplierPpBill(db(), bill.billNo); });
    EXPECT_EQ(gone.text(), u"单据【%1】已不存在，可能已被删除！"_s.arg(bill.billNo));
}

// Giving a protection's difference back to today's cost is the shop without
// it only while nothing has worked with the lowered cost since: a receipt
// averaged over it. Save order counts, not dates: bills dated after the
// protection but saved before it leave its removal exact.
TEST_F(SupplierPpTest, RemovalIsRefusedOnceALaterBillUsedTheLoweredCost) {
    const QStringList tables = PpTables + QStringList{u"djxh"_s, u"spzhd"_s, u"rkinfo"_s, u"thinfo"_s};
    receive(S1, {{u"P1"_s, "1100", 5}}, {}, Oct10);

    const SupplierPpSaved beforeReceipt = protect("900", PayCash.toString());
    const QString receipt = receive(S1, {{u"P1"_s, "800", 2}});
    const SaveRefused e = refused(tables, [&] { removeSupplierPpBill(db(), beforeReceipt.billNo); });
    EXPECT_EQ(e.text(), u"商品（编号：P1）的成本价在本单之后已被采购入库单“%1”使用，不能删除本单据！"_s.arg(receipt));

    const Currency costBefore = cost();
    const SupplierPpSaved last = protect("990", PayCash.toString());
    EXPECT_EQ(cost(), costBefore - money("10"));
    removeSupplierPpBill(db(), last.billNo);
    EXPECT_EQ(cost(), costBefore);
    EXPECT_EQ(db().count(u"select count(*) from djxh where djh=?"_s, {last.billNo}), 0);
}

// A purchase return records no cost: the protection before it is removed as
// if the return were not there. A receipt into no stock starts the cost
// afresh from its own price: the removal leaves today's cost and gives the
// difference back to the cost that receipt met.
TEST_F(SupplierPpTest, BillsThatTookNoLoweredCostLeaveTheRemovalExact) {
    const SupplierPpSaved goneBackAfter = protect("900", PayCash.toString()); // 1000 - 100
    returnToSupplier(S1, {{u"P1"_s, "1000", 1}});
    removeSupplierPpBill(db(), goneBackAfter.billNo);
    EXPECT_EQ(cost(), money("1000"));

    const SupplierPpSaved emptiedAfter = protect("950", PayCash.toString()); // 1000 - 50
    returnToSupplier(S1, {{u"P1"_s, "1000", 4}});
    const QString receipt = receive(S1, {{u"P1"_s, "800", 2}});
    removeSupplierPpBill(db(), emptiedAfter.billNo);
    EXPECT_EQ(cost(), money("800"));
    const auto row = db().first(u"select qcbj, qkcsl from spzhd where djh=? and bj='rk'"_s, {receipt});
    EXPECT_EQ(row->money(u"qcbj"), money("1000"));
    EXPECT_EQ(row->integer(u"qkcsl"), 0);
}

TEST_F(SupplierPpTest, RemovalLeavesAnotherComputersDraftOfTheSameNumber) {
    const SupplierPpSaved saved = protect("900", PayCash.toString());
    // Another computer showed the same number before this save moved on.
    AddPriceProtectionLine(db(), saved.billNo, DraftKey(saved.billNo, u"PC-B"_s), S1, P1, money("1000"),
                           money("990"), 1);
    removeSupplierPpBill(db(), saved.billNo);
    EXPECT_EQ(cost(), money("1000"));
    EXPECT_EQ(
        db().count(u"select count(*) from ghsjbinfo where djid_bak=?"_s, {DraftKey(saved.billNo, u"PC-B"_s)}),
        1);
}

TEST_F(SupplierPpTest, SaveRefusesBeforeWriting) {
    struct Case {
        const char* name;
        const char* newPrice; // nullptr: no line
        QString mode, part;
        QString text;
    } cases[] = {
        {"negative total on account", "1100", PayOnAccount.toString(), u"0"_s, NegativeTotalOnAccount},
        {"part above the total", "900", PayOnAccount.toString(), u"250"_s, PartAboveTotal},
        // A part refunded on a bill worth nothing would be money out of nowhere.
        {"part on a zero total", "1000", PayOnAccount.toString(), u"10"_s, PartAboveTotal},
        {"part no amount", "900", PayOnAccount.toString(), u"-5"_s, u"输入的不是货币型数据！请检查。"_s},
        {"no lines", nullptr, PayCash.toString(), u"0"_s, u"还没有选择要价保的明细商品！"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SupplierPpHeader h = header(SupplierPriceProtectionNo, c.mode, c.part);
        if (c.newPrice)
            AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, money("1000"),
                                   money(c.newPrice), 2);
        const SaveRefused e = refused(PpTables, [&] { saveSupplierPriceProtection(db(), h); });
        EXPECT_EQ(e.text(), c.text);
        DeleteDraftLines(db(), SupplierPriceProtectionDrafts, DraftKey(h.billNo, Pc));
    }
}

// A line entered on the stock of its day, the goods sold on another computer
// before the save: the save counts the stock again and writes nothing; the
// line is kept, and saves once brought down to what is left.
TEST_F(SupplierPpTest, SaveRefusesAQuantitySoldSinceOnAnotherComputer) {
    const SupplierPpHeader h = header(SupplierPriceProtectionNo, PayCash.toString(), u"0"_s);
    const qint64 line = AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, money("1000"),
                                               money("900"), 4);
    shop::ListNames(db(), u"khxx", u"khmc", {u"王五"_s});
    {
        const auto otherLink = db().another();
        Db& other = *otherLink;
        SalesHeader sale{NextBillNo(other, SalesNo, Oct9),
                         NextMoneyRecordNo(other, CustomerCollectionNo, Oct9),
                         Oct9,
                         u"王五"_s,
                         Store,
                         u"李四"_s,
                         PayCash.toString(),
                         SaleRetail,
                         {},
                         u"0"_s,
                         u"PC-B"_s,
                         u"系统管理员"_s,
                         {}};
        const QList<qint64> ids = shop::InsertDrafts(other, u"PC-B"_s, u"xsinfo", u"dj", sale.billNo,
                                                     {{u"P1"_s, "1200", 2, {}, S1}}, u", ghs"_s, {S1});
        saveSalesOut(other, sale, ids);
    }
    const QStringList tables = PpTables + QStringList{u"djxh"_s};
    const SaveRefused e = refused(tables, [&] { saveSupplierPriceProtection(db(), h); });
    EXPECT_EQ(e.text(),
              u"商品“手机甲”（编号：P1）的价保数量为4，库存数量现为3，价保数量不能大于库存数量！"_s);
    EXPECT_EQ(e.caption(), u"提示"_s);

    EditPriceProtectionLine(db(), line, money("900"), 3);
    const SupplierPpSaved saved = saveSupplierPriceProtection(db(), h);
    EXPECT_EQ(db().count(u"select count(*) from ghsjbinfo where djid=? and sl=3"_s, {saved.billNo}), 1);
    EXPECT_EQ(cost(), money("900"));
}

TEST_F(SupplierPpTest, ATakenNumberMovesOnWithItsLines) {
    const SupplierPpHeader h = header(SupplierPriceProtectionNo, PayCash.toString(), u"0"_s);
    AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, money("1000"), money("900"), 1);
    // Another computer saves under the shown bill and refund numbers first.
    db().exec(u"insert into ghsjbd (jbid) values (?)"_s, {h.billNo});
    db().exec(u"insert into ghsytkinfo (tkid) values (?)"_s, {h.moneyNo});

    const SupplierPpSaved saved = saveSupplierPriceProtection(db(), h);
    EXPECT_EQ(saved.billNo, u"GJB201810090002"_s);
    EXPECT_EQ(saved.moneyNo, u"TK201810090002"_s);
    EXPECT_EQ(db().count(u"select count(*) from ghsjbinfo where djid=? and djid_bak=?"_s,
                         {saved.billNo, DraftKey(saved.billNo, Pc)}),
              1);
}

TEST_F(SupplierPpTest, LineDialogRules) {
    const PpLineMoney m = PriceProtectionLineMoney(money("1000"), money("900.5"), 3);
    EXPECT_EQ(m.difference, money("99.5"));
    EXPECT_EQ(m.amount, money("298.5"));

    EXPECT_EQ(GoodsStock(db(), u"P1"_s), 5);
    EXPECT_EQ(GoodsStock(db(), u"NONE"_s), 0);
    EXPECT_EQ(PriceProtectionQuantityRefusal(0, 5), u"价保数量不能为0！"_s);
    EXPECT_EQ(PriceProtectionQuantityRefusal(6, 5), u"价保数量不能大于库存数量！"_s);
    EXPECT_EQ(PriceProtectionQuantityRefusal(5, 5), std::nullopt);

    EXPECT_TRUE(SupplierHasReceipts(db(), S1));
    EXPECT_FALSE(SupplierHasReceipts(db(), u"S2"_s));
    EXPECT_EQ(ReceivedQuantity(db(), S1, u"P1"_s), 5);

    const QString key = DraftKey(u"GJB201810090001"_s, Pc);
    const qint64 id =
        AddPriceProtectionLine(db(), u"GJB201810090001"_s, key, S1, P1, money("1000"), money("900"), 2);
    EXPECT_EQ(DraftLineOf(db(), SupplierPriceProtectionDrafts, key, u"P1"_s, S1), id);
    try {
        AddPriceProtectionLine(db(), u"GJB201810090001"_s, key, S1, P1, money("1000"), money("800"), 1);
        ADD_FAILURE() << "picked twice";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"商品编号：P1，名称：手机甲 \r\r已经选中了，请直接修改其价保信息！"_s);
        EXPECT_EQ(e.caption(), u"提醒"_s);
    }
    EXPECT_THROW(EditPriceProtectionLine(db(), id, money("900"), 6), SaveRefused);

    // The old price stays as picked; difference and amount follow the edit.
    EditPriceProtectionLine(db(), id, money("980"), 4);
    const auto line = db().first(u"select yjj, xjj, djc, sl, zje from ghsjbinfo where id=?"_s, {id});
    EXPECT_EQ(line->money(u"yjj"), money("1000"));
    EXPECT_EQ(line->money(u"xjj"), money("980"));
    EXPECT_EQ(line->money(u"djc"), money("20"));
    EXPECT_EQ(line->integer(u"sl"), 4);
    EXPECT_EQ(line->money(u"zje"), money("80"));

    const QString rebateKey = DraftKey(u"GFL201810090001"_s, Pc);
    const qint64 r = AddRebateLine(db(), u"GFL201810090001"_s, rebateKey, S1, P1, 7, money("2.5"));
    EXPECT_THROW(AddRebateLine(db(), u"GFL201810090001"_s, rebateKey, S1, P1, 1, money("1")), SaveRefused);
    EXPECT_THROW(EditRebateLine(db(), r, 0, money("1")), SaveRefused);
    EditRebateLine(db(), r, 9, money("0.333")); // the rebate is not bound to what was received
    EXPECT_EQ(DraftTotal(db(), SupplierRebateDrafts, rebateKey), money("3"));
}

TEST_F(SupplierPpTest, SaveAndRemovalFindTheirRowsByIndex) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const SupplierPpHeader h = header(SupplierPriceProtectionNo, PayOnAccount.toString(), u"50"_s);
    AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), S1, P1, money("1000"), money("900"), 2);
    QStringList statements = TracedStatements(db(), [&] { saveSupplierPriceProtection(db(), h); });
    statements += TracedStatements(db(), [&] { removeSupplierPpBill(db(), h.billNo); });
    statements
        << u"select 1 from rkinfo where ghs=? limit 1"_s
        << u"select (case when count(*)>0 then sum(sl) else 0 end) from rkinfo where ghs=? and spbh=?"_s;
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
