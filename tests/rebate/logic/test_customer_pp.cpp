// Customer price protection and rebates: the saves' money by mode, the
// payments from the combined list, the removal that undoes all of it, and
// the line dialogs' rules.
#include "purchase/logic/settle.h"
#include "support/logic/pgserver.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/logic/ppfixture.h"
#include "support/logic/queryplan.h"
#include "support/logic/savedlines_fixture.h"

namespace {

using namespace Qt::StringLiterals;
using namespace billfixture;
using namespace ppfixture;

const QString C1 = u"C1"_s;
// The tables compared before and after. A table that a save or a payment writes has to be listed
// here, or rows left in it by a removal go unnoticed.
const QStringList PpTables{u"kcxx"_s,     u"xsinfo"_s,      u"khjbd"_s, u"khjbinfo"_s,  u"khfld"_s,
                           u"khflinfo"_s, u"khjbfldtemp"_s, u"khyfk"_s, u"khyfkinfo"_s, u"khysyf"_s};

// C1 bought P1 at 2000; P1 has 3 in stock at cost 1500. C1's running
// account holds money owed on another bill, so the saves add to its row.
class CustomerPpTest : public ShopTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the statements below need its database.
        ShopTest::SetUp();
        shop::ListNames(db(), u"khxx", u"khmc", {C1});
        db().exec(u"update kcxx set kcsl=3, cbj=1500 where spbh='P1'"_s);
        db().exec(u"insert into xsinfo (xsid, xsrq, khmc, spbh, spmc, dj, sl, zje) "
                  u"values ('XS201810010001', '2018-10-01', ?, 'P1', '手机甲', 2000, 1, 2000)"_s,
                  {C1});
        FileFixtureLinesAsSaved(db());
        // The amounts agree, 10 due less 4 done leaves 6; a save that overwrote the row would show
        // up in the sums the tests expect.
        db().exec(u"insert into khysyf (khmc, yfje, yf, wfje) values (?, 10, 4, 6)"_s, {C1});
    }

    CustomerPpHeader header(const BillSeries& series, const QString& mode, const QString& part) {
        return BillHeader(db(), series, CustomerPaymentNo, C1, mode, part);
    }

    // A price-protection bill of P1 from 2000 to the new price, as the
    // window saves it.
    CustomerPpSaved protect(const char* newPrice, const QString& mode, const QString& part = u"0"_s,
                            qint64 quantity = 1) {
        // The header comes first because the draft line is filed under its bill number and under
        // the key made from that number and Pc. The total is (2000 - newPrice) * quantity, so 1800
        // gives 200 for one piece.
        const CustomerPpHeader h = header(CustomerPriceProtectionNo, mode, part);
        AddCustomerPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), C1, P1, money("2000"),
                                       money(newPrice), quantity);
        return saveCustomerPriceProtection(db(), h);
    }

    void expectAmounts(const QString& table, const QString& where, const QVariantList& key,
                       const Amounts& a) {
        // The member hides the function of the same name, so the call has to be qualified. A
        // missing row ends only the helper, not the calling test, because ASSERT returns from the
        // function it stands in.
        ppfixture::expectAmounts(db(), CustomerPayables, table, where, key, a);
    }
};

TEST_F(CustomerPpTest, PriceProtectionWritesItsMoneyByMode) {
    // Each case is one P1 at an old price of 2000, so 1800 makes 200 due. Cash counts all of it as
    // done even with a part of 0; on account only the part is done, 50 leaving 150. savedMode is
    // the mode expected in the tables, which can differ from the one asked for.
    struct Case {
        const char* name;
        const char* newPrice;
        QString mode, part;
        QString savedMode;
        Amounts bill;
        const char* record; // nullptr: none
    } cases[] = {
        {"on account, nothing now", "1800", PayOnAccount.toString(), u"0"_s, u"挂帐"_s, A("200", "0", "200"),
         nullptr},
        {"cash", "1800", PayCash.toString(), u"0"_s, u"现付"_s, A("200", "200", "0"), "200"},
        {"on account, part now", "1800", PayOnAccount.toString(), u"50"_s, u"挂帐"_s, A("200", "50", "150"),
         "50"},
        // Nothing left open is no bill on account.
        {"on account, all now", "1800", PayOnAccount.toString(), u"200"_s, u"现付"_s, A("200", "200", "0"),
         "200"},
        // A price rise settled at once: the record carries the negative total.
        {"cash, price rise", "2100", PayCash.toString(), u"0"_s, u"现付"_s, A("-100", "-100", "0"), "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the draft line is added, so the comparison after the removal also demands
        // that the line is gone.
        const QString before = snapshot(PpTables);
        const QString goods = snapshot({u"kcxx"_s, u"xsinfo"_s});
        const CustomerPpSaved saved = protect(c.newPrice, c.mode, c.part);
        EXPECT_TRUE(saved.billNo.startsWith(u"KJB20181009"_s));

        const auto head = db().first(u"select * from khjbd where jbid=?"_s, {saved.billNo});
        ASSERT_TRUE(head);
        EXPECT_EQ(head->text(u"fkfs"), c.savedMode);
        EXPECT_EQ(head->text(u"khmc"), C1);
        EXPECT_EQ(head->text(u"bz"), u"降价"_s);
        const auto line = db().first(u"select * from khjbinfo where djid=?"_s, {saved.billNo});
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(u"djid_bak"), DraftKey(saved.billNo, Pc));
        EXPECT_EQ(line->text(u"kdrq"), u"2018-10-09"_s);
        EXPECT_EQ(line->text(u"jsr"), u"张三"_s);
        EXPECT_EQ(line->text(u"czy"), u"系统管理员"_s);

        // The bill stands in two tables with the same amounts and mode but different type words,
        // 价保 here and 价保单 in khyfk.
        expectAmounts(u"khjbfldtemp"_s, u"djid=? and djlx='价保'"_s, {saved.billNo}, c.bill);
        expectAmounts(u"khyfk"_s, u"djid=? and djlx='价保单'"_s, {saved.billNo}, c.bill);
        for (const QString& t : {u"khjbfldtemp"_s, u"khyfk"_s})
            EXPECT_EQ(db().scalar(u"select fkfs from %1 where djid=?"_s.arg(t), {saved.billNo}).toString(),
                      c.savedMode);
        // The row moves by the bill's own amounts: a part of 50 on 200 makes 210, 54 and 156, and
        // the price rise makes -90, -96 and 6.
        expectAmounts(u"khysyf"_s, u"khmc=?"_s, {C1},
                      {money("10") + c.bill.due, money("4") + c.bill.done, money("6") + c.bill.open});

        const Result records = db().query(u"select * from khyfkinfo where djid=?"_s, {saved.billNo});
        // A money record exists only when the done amount is not zero. Otherwise the save returns
        // an empty number, although the header had drawn one.
        if (c.record) {
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records.rows[0].money(u"fkje"), money(c.record));
            EXPECT_EQ(records.rows[0].text(u"fkid"), saved.moneyNo);
            EXPECT_TRUE(saved.moneyNo.startsWith(u"FK20181009"_s));
            EXPECT_EQ(records.rows[0].text(u"fkrq"), u"2018-10-09"_s);
            EXPECT_EQ(records.rows[0].text(u"khmc"), C1);
        } else {
            EXPECT_TRUE(records.empty());
            EXPECT_TRUE(saved.moneyNo.isEmpty());
        }
        // No stock, cost or sale moves.
        EXPECT_EQ(snapshot({u"kcxx"_s, u"xsinfo"_s}), goods);

        // Removing the bill brings each case back to the same start, so the next one again finds
        // 10, 4 and 6 on the running account.
        removeCustomerPpBill(db(), saved.billNo);
        EXPECT_EQ(snapshot(PpTables), before);
    }
}

TEST_F(CustomerPpTest, RebateAmountsAndOneLinePerGoods) {
    EXPECT_EQ(RebateLineAmount(2, money("0.1825")), money("0.36")); // 0.365: half to the even cent
    // Exactly half a cent again, 0.375, but here the even cent is the upper one.
    EXPECT_EQ(RebateLineAmount(3, money("0.125")), money("0.38"));

    const CustomerPpHeader h = header(CustomerRebateNo, PayOnAccount.toString(), u"0"_s);
    const QString key = DraftKey(h.billNo, Pc);
    AddCustomerRebateLine(db(), h.billNo, key, C1, P1, 3, money("0.125"));
    // The second pick differs in quantity and rebate, yet is refused because the draft already
    // holds these goods. It adds nothing: the saved total is still 3 * 0.125, rounded to 0.38.
    try {
        AddCustomerRebateLine(db(), h.billNo, key, C1, P1, 1, money("1"));
        ADD_FAILURE() << "picked twice";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"商品编号：P1，名称：手机甲 \r\r已经选中了，请直接修改其返利信息！"_s);
        EXPECT_EQ(e.caption(), u"提醒"_s);
    }
    const CustomerPpSaved saved = saveCustomerRebate(db(), h);

    EXPECT_TRUE(saved.billNo.startsWith(u"KFL20181009"_s));
    EXPECT_EQ(db().count(u"select count(*) from khyfkinfo where djid=?"_s, {saved.billNo}), 0);
    expectAmounts(u"khjbfldtemp"_s, u"djid=? and djlx='返利'"_s, {saved.billNo}, A("0.38", "0", "0.38"));
    expectAmounts(u"khyfk"_s, u"djid=? and djlx='返利单' and fkfs='挂帐'"_s, {saved.billNo},
                  A("0.38", "0", "0.38"));
    EXPECT_EQ(db().count(u"select count(*) from khfld where flid=? and fkfs='挂帐' and khmc=?"_s,
                         {saved.billNo, C1}),
              1);
    expectAmounts(u"khysyf"_s, u"khmc=?"_s, {C1}, A("10.38", "4", "6.38"));
}

// Paid from the combined list in two goes, then removed: everything the save
// and the payments wrote goes.
TEST_F(CustomerPpTest, PayInTwoGoesThenRemoveUndoesEverything) {
    const QString before = snapshot(PpTables);
    const CustomerPpSaved bill = protect("1800", PayOnAccount.toString());

    // The record number is drawn for the same day that SettleBill is given. Paying 150 of 200
    // leaves 50 open, so the bill stays on account in both tables.
    Settlement pay{SettleKind::CustomerPayment,
                   bill.billNo,
                   NextMoneyRecordNo(db(), CustomerPaymentNo, Oct10),
                   u"张三"_s,
                   {},
                   money("150")};
    EXPECT_FALSE(SettleBill(db(), pay, Oct10).inFull);
    for (const QString& t : {u"khjbfldtemp"_s, u"khyfk"_s})
        expectAmounts(t, u"djid=? and fkfs='挂帐'"_s, {bill.billNo}, A("200", "150", "50"));

    // A further payment needs a number of its own, drawn once the first has been settled. Paying
    // exactly the 50 left closes the bill and turns its mode to 现付 in both tables.
    pay.recordNo = NextMoneyRecordNo(db(), CustomerPaymentNo, Oct10);
    pay.amount = money("50");
    EXPECT_TRUE(SettleBill(db(), pay, Oct10).inFull);
    for (const QString& t : {u"khjbfldtemp"_s, u"khyfk"_s})
        expectAmounts(t, u"djid=? and fkfs='现付'"_s, {bill.billNo}, A("200", "200", "0"));
    // 10 + 200 due and 4 + 200 done; open is back at the 6 of the other bill.
    expectAmounts(u"khysyf"_s, u"khmc=?"_s, {C1}, A("210", "204", "6"));
    EXPECT_EQ(db().count(u"select count(*) from khyfkinfo where djid=?"_s, {bill.billNo}), 2);

    pay.recordNo = NextMoneyRecordNo(db(), CustomerPaymentNo, Oct10);
    pay.amount = money("1");
    EXPECT_THROW(SettleBill(db(), pay, Oct10), SaveRefused);

    removeCustomerPpBill(db(), bill.billNo);
    EXPECT_EQ(snapshot(PpTables), before);

    // A second removal finds no bill and is refused with a message naming it, rather than passing
    // as done.
    const SaveRefused gone = refused(PpTables, [&] { removeCustomerPpBill(db(), bill.billNo); });
    EXPECT_EQ(gone.text(), u"单据【%1】已不存在，可能已被删除！"_s.arg(bill.billNo));
}

TEST_F(CustomerPpTest, SaveRefusesBeforeWriting) {
    // The total is 2000 less the new price. 2100 gives -100, refused on account although cash
    // takes it; 1800 gives 200, below the part of 250; 2000 gives 0, below the part of 10. A part
    // of -5 is refused as no amount at all, not as too large.
    struct Case {
        const char* name;
        const char* newPrice; // nullptr: no line
        QString mode, part;
        QString text;
    } cases[] = {
        {"negative total on account", "2100", PayOnAccount.toString(), u"0"_s,
         u"价保总金额已经是负数了，不能再付款给客户了！"_s},
        {"part above the total", "1800", PayOnAccount.toString(), u"250"_s,
         u"部分付款金额不能大于总应付金额！"_s},
        // A part paid on a bill worth nothing would be money out of nowhere.
        {"part on a zero total", "2000", PayOnAccount.toString(), u"10"_s,
         u"部分付款金额不能大于总应付金额！"_s},
        {"part no amount", "1800", PayOnAccount.toString(), u"-5"_s, u"输入的不是货币型数据！请检查。"_s},
        {"no mode", "1800", u""_s, u"0"_s, u"请选择支付方式！"_s},
        {"no lines", nullptr, PayCash.toString(), u"0"_s, u"还没有选择要价保的明细商品！"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CustomerPpHeader h = header(CustomerPriceProtectionNo, c.mode, c.part);
        if (c.newPrice)
            AddCustomerPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), C1, P1, money("2000"),
                                           money(c.newPrice), 1);
        const SaveRefused e = refused(PpTables, [&] { saveCustomerPriceProtection(db(), h); });
        EXPECT_EQ(e.text(), c.text);
        // Clears the draft by its key. A line left over could meet a next case that draws the same
        // number, which would then be refused for picking P1 twice instead of for its own reason.
        DeleteDraftLines(db(), CustomerPriceProtectionDrafts, DraftKey(h.billNo, Pc));
    }
}

TEST_F(CustomerPpTest, ATakenNumberMovesOnWithItsLines) {
    // The numbers are drawn before the other computer's rows go in, so both are taken by the time
    // of the save. Cash makes the payment number matter, as a save with nothing paid returns none.
    const CustomerPpHeader h = header(CustomerPriceProtectionNo, PayCash.toString(), u"0"_s);
    AddCustomerPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), C1, P1, money("2000"),
                                   money("1800"), 1);
    // Another computer saves under the shown bill and payment numbers first.
    db().exec(u"insert into khjbd (jbid) values (?)"_s, {h.billNo});
    db().exec(u"insert into khyfkinfo (fkid) values (?)"_s, {h.moneyNo});

    // Both numbers move from 0001 to 0002, and the draft line must follow in djid and djid_bak
    // alike; left under the old number it would belong to the other computer's bill.
    const CustomerPpSaved saved = saveCustomerPriceProtection(db(), h);
    EXPECT_EQ(saved.billNo, u"KJB201810090002"_s);
    EXPECT_EQ(saved.moneyNo, u"FK201810090002"_s);
    EXPECT_EQ(db().count(u"select count(*) from khjbinfo where djid=? and djid_bak=?"_s,
                         {saved.billNo, DraftKey(saved.billNo, Pc)}),
              1);
}

// A restore takes the number of a bill this computer saved back to the one
// its window shows: the saved bill's lines carry that key and stay with it.
TEST_F(CustomerPpTest, ANumberShownAgainLeavesTheSavedBillsLines) {
    const CustomerPpHeader h = header(CustomerRebateNo, PayCash.toString(), u"0"_s);
    const QString key = DraftKey(h.billNo, Pc);
    AddCustomerRebateLine(db(), h.billNo, key, C1, P1, 1, money("2"));
    const CustomerPpSaved first = saveCustomerRebate(db(), h);
    // The rest relies on the first save keeping the shown number, since h and key are used again
    // as they are.
    ASSERT_EQ(first.billNo, h.billNo);

    const PpGoods other{u"G9"_s, u"配件庚"_s, {}, {}, u"个"_s, {}};
    db().exec(u"insert into kcxx (spbh, spmc, dw) values ('G9', '配件庚', '个')"_s);
    AddCustomerRebateLine(db(), h.billNo, key, C1, other, 1, money("3"));
    // The number in h now belongs to the first bill, so this save gets another. A total of 3
    // rather than 5 shows that the saved line worth 2 was not gathered up with the new one.
    const CustomerPpSaved second = saveCustomerRebate(db(), h);
    EXPECT_NE(second.billNo, first.billNo);
    EXPECT_EQ(second.total, money("3"));
    for (const auto& [bill, code] : {std::pair{first.billNo, u"P1"_s}, std::pair{second.billNo, u"G9"_s}})
        EXPECT_EQ(db().query(u"select spbh from khflinfo where djid=?"_s, {bill}).rows.value(0).text(u"spbh"),
                  code);
    EXPECT_EQ(db().count(u"select count(*) from khflinfo"_s), 2);
}

TEST_F(CustomerPpTest, LineDialogRules) {
    EXPECT_TRUE(CustomerHasSales(db(), C1));
    EXPECT_FALSE(CustomerHasSales(db(), u"C2"_s));
    EXPECT_EQ(SoldQuantity(db(), C1, u"P1"_s), 1);
    EXPECT_EQ(SoldQuantity(db(), C1, u"G1"_s), 0);

    const QString key = DraftKey(u"KJB201810090001"_s, Pc);
    try {
        AddCustomerPriceProtectionLine(db(), u"KJB201810090001"_s, key, C1, P1, money("2000"), money("1800"),
                                       0);
        ADD_FAILURE() << "quantity 0";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"价保手机数量不能为0！"_s);
    }
    // Neither what was sold nor the stock bounds the protected quantity.
    const qint64 id = AddCustomerPriceProtectionLine(db(), u"KJB201810090001"_s, key, C1, P1, money("2000"),
                                                     money("1800"), 9);
    // A draft line is found by key, goods and customer together, so asking for C2 finds nothing.
    EXPECT_EQ(CustomerDraftLineOf(db(), CustomerPriceProtectionDrafts, key, u"P1"_s, C1), id);
    EXPECT_EQ(CustomerDraftLineOf(db(), CustomerPriceProtectionDrafts, key, u"P1"_s, u"C2"_s), std::nullopt);
    EXPECT_THROW(AddCustomerPriceProtectionLine(db(), u"KJB201810090001"_s, key, C1, P1, money("2000"),
                                                money("1700"), 1),
                 SaveRefused);

    // The old price stays as picked; difference and amount follow the edit.
    EditCustomerPriceProtectionLine(db(), id, money("1950.5"), 4);
    // The edit gives 2000 - 1950.5 = 49.5 a piece and 49.5 * 4 = 198; the new quantity replaces
    // the 9 rather than adding to it.
    const auto line = db().first(u"select ysj, xsj, djc, sl, zje, khmc from khjbinfo where id=?"_s, {id});
    EXPECT_EQ(line->money(u"ysj"), money("2000"));
    EXPECT_EQ(line->money(u"xsj"), money("1950.5"));
    EXPECT_EQ(line->money(u"djc"), money("49.5"));
    EXPECT_EQ(line->integer(u"sl"), 4);
    EXPECT_EQ(line->money(u"zje"), money("198"));
    EXPECT_EQ(line->text(u"khmc"), C1);
    EXPECT_THROW(EditCustomerPriceProtectionLine(db(), id, money("1900"), 0), SaveRefused);

    const QString rebateKey = DraftKey(u"KFL201810090001"_s, Pc);
    const qint64 r = AddCustomerRebateLine(db(), u"KFL201810090001"_s, rebateKey, C1, P1, 7, money("2.5"));
    EXPECT_THROW(EditCustomerRebateLine(db(), r, 0, money("1")), SaveRefused);
    EditCustomerRebateLine(db(), r, 9, money("0.333"));
    // 9 * 0.333 is 2.997, which rounds to 3.00; nothing of the earlier 7 * 2.5 remains in the
    // total.
    EXPECT_EQ(DraftTotal(db(), CustomerRebateDrafts, rebateKey), money("3"));
}

TEST_F(CustomerPpTest, SaveAndRemovalFindTheirRowsByIndex) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    // On account with a part of 50, so that the save also writes a payment record and its
    // statements are among those traced.
    const CustomerPpHeader h = header(CustomerPriceProtectionNo, PayOnAccount.toString(), u"50"_s);
    AddCustomerPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), C1, P1, money("2000"),
                                   money("1800"), 1);
    QStringList statements = TracedStatements(db(), [&] { saveCustomerPriceProtection(db(), h); });
    statements += TracedStatements(db(), [&] { removeCustomerPpBill(db(), h.billNo); });
    // Two sales lookups, by customer and by customer with goods, are added by hand so that they
    // are held to the same rule.
    statements
        << u"select 1 from xsinfo where khmc=? limit 1"_s
        << u"select (case when count(*)>0 then sum(sl) else 0 end) from xsinfo where khmc=? and spbh=?"_s;
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
