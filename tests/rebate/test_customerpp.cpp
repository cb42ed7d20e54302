// The customer price-protection and rebate bills entered through their
// windows, and the combined list paying, showing and deleting them.
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "rebate/frmkhfl.h"
#include "rebate/frmkhjb.h"
#include "rebate/frmkhjb_fl_manage.h"
#include "rebate/ppfixture.h"
#include "support/logic/pgserver.h"
#include "support/logic/savedlines_fixture.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Customer C1 bought phone P1 at 2000 today; handler 张三.
class CustomerPpTest : public PpWindowTest {
protected:
    // The sale line goes straight into xsinfo instead of through a sales window, so
    // FileFixtureLinesAsSaved has to run after the insert; a test that adds another sale must call
    // it again.
    void SetUp() override {
        db().execScript(uR"(
            insert into khxx (khmc, pyjm) values ('C1', 'C1'), ('C2', 'C2');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into kcxx (spbh, spmc, pyjm, dw, kcsl, cbj) values ('P1', '手机甲', 'SJJ', '台', 5, 1500);
        )"_s);
        db().exec(u"insert into xsinfo (xsid, xsrq, khmc, spbh, spmc, dj, sl, zje, dw) values "
                  u"('XS1', ?, 'C1', 'P1', '手机甲', 2000, 1, 2000, '台')"_s,
                  {QDate::currentDate().toString(u"yyyy-MM-dd"_s)});
        FileFixtureLinesAsSaved(db());
    }

    // Needs an open bill window, since find() searches the current one, and must run before the
    // first line is added: the customer box is disabled once the bill holds goods.
    void header() {
        find<QComboBox>(u"Cmbkhmc"_s)->setEditText(u"C1"_s);
        find<QComboBox>(u"Cmbjsr"_s)->setEditText(u"张三"_s);
    }
    // Chooses the entry by its text, so the order of the payment modes in the box does not matter.
    void onAccount(const QString& mode) {
        auto* box = find<QComboBox>(mode);
        box->setCurrentIndex(box->findText(u"挂帐"_s));
    }
    // yfje / yf / wfje / fkfs of the bill's row in `table`.
    QString amounts(const QString& table, const QString& billNo) {
        // A table name cannot be a bound parameter, so it is put into the text with arg(), while
        // the bill number is bound.
        return row(u"select * from %1 where djid=?"_s.arg(table), {u"yfje"_s, u"yf"_s, u"wfje"_s},
                   {u"fkfs"_s}, {billNo});
    }
    // The running totals of C1 over its bills, or "none" when the customer has no row there.
    QString account() {
        return row(u"select * from khysyf where khmc='C1'"_s, {u"yfje"_s, u"yf"_s, u"wfje"_s});
    }
    // P1 protected from 2000 down to `price`, one unit; its number.
    QString priceProtection(const QString& price, bool cash) {
        // Opens, fills and saves a whole bill. The number is read from the label before saving,
        // because the tests need it to find the rows afterwards.
        open<Tfrmkhjb>();
        header();
        const QString no = billNo(u"Lbljbdh"_s);
        // Steps are queued before the click that opens the dialogs: the picker takes the first,
        // and the line dialog it opens takes the second. The quantity is not typed, so the
        // dialog's own starting value of 1 is what gets saved.
        modals.then(pick(u"P1"_s)).then(enter({{u"Edtxsj"_s, price}}));
        Click(find(u"BtnAddSP"_s));
        // A cash bill leaves the mode box as the window opened it, which saves as 现付.
        if (!cash)
            onAccount(u"Cmbfkfs"_s);
        finish();
        return no;
    }
    // Pays `amount` from the combined list on its current row.
    void pay(const QString& amount) {
        // The step must be queued before the click, because the payment dialog is modal and the
        // click returns after it has closed. The Yes is likewise queued just before OK, for the
        // question that OK raises.
        modals.then([this, amount](QDialog& d) {
            EXPECT_EQ(d.objectName(), u"Tfrmkhyfk_fk"_s);
            EXPECT_EQ(d.windowTitle(), u"给客户付款"_s);
            Type(Find(&d, u"Edtbcfk"_s), amount);
            Find<QComboBox>(&d, u"Cmbjsr"_s)->setCurrentIndex(0);
            messages.answer(Msg::Answer::Yes);
            Click(Find(&d, u"Btnok"_s));
        });
        Click(find(u"TBtnFukuan"_s));
    }
};

// Follows one bill of 200 through its life: nothing paid, then 150 with 50 open, then 200 with
// nothing open, then deleted. After each change khjbfldtemp and khyfk must agree, as both hold the
// bill's amounts and mode.
TEST_F(CustomerPpTest, PriceProtectionOnAccountIsPaidFromTheListInTwoStepsThenDeleted) {
    const QString no = priceProtection(u"1800"_s, false);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过客户价保返利综合记录查询。"_s)
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(modals.opened(), (QStringList{u"Tfrmkhjb_select"_s, u"Tfrmkhjb_select_add"_s}));
    EXPECT_EQ(value(u"select count(*) from khjbd where jbid=? and fkfs='挂帐'"_s, {no}).toInt(), 1);
    // Old price 2000 less new price 1800 gives a difference of 200, times quantity 1 gives the
    // total of 200.
    EXPECT_EQ(row(u"select * from khjbinfo where djid=?"_s, {u"ysj"_s, u"xsj"_s, u"djc"_s, u"zje"_s},
                  {u"sl"_s}, {no}),
              u"2000.00 / 1800.00 / 200.00 / 200.00 / 1"_s);
    EXPECT_EQ(amounts(u"khjbfldtemp"_s, no), u"200.00 / 0.00 / 200.00 / 挂帐"_s);
    EXPECT_EQ(amounts(u"khyfk"_s, no), u"200.00 / 0.00 / 200.00 / 挂帐"_s);
    EXPECT_EQ(value(u"select djlx from khyfk where djid=?"_s, {no}).toString(), u"价保单"_s);
    // Nothing was handed over at the save, so there is no payment record yet; the two payments
    // below write one each.
    EXPECT_EQ(value(u"select count(*) from khyfkinfo"_s).toInt(), 0);
    EXPECT_EQ(account(), u"200.00 / 0.00 / 200.00"_s);
    // No stock or cost moves.
    EXPECT_EQ(money(u"select cbj as v from kcxx where spbh='P1'"_s), u"1500.00"_s);

    open<Tfrmkhjb_fl_manage>();
    // Stops the test if the bill is not listed, since the payments below act on the list's current
    // row.
    ASSERT_EQ(DM->FDQuery1->rowCount(), 1);
    EXPECT_EQ(DM->FDQuery2->rowCount(), 1);
    // Drops the messages of the save, so the texts checked and printed from here on come from the
    // list.
    messages.clear();
    pay(u"150"_s);
    EXPECT_EQ(messages.last().text, u"本次付款操作成功！"_s) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(amounts(u"khjbfldtemp"_s, no), u"200.00 / 150.00 / 50.00 / 挂帐"_s);
    EXPECT_EQ(amounts(u"khyfk"_s, no), u"200.00 / 150.00 / 50.00 / 挂帐"_s);
    pay(u"50"_s);
    // 150 + 50 reaches the total of 200, and with nothing left open the mode changes from 挂帐 to 现付
    // in both tables.
    EXPECT_EQ(amounts(u"khjbfldtemp"_s, no), u"200.00 / 200.00 / 0.00 / 现付"_s);
    EXPECT_EQ(amounts(u"khyfk"_s, no), u"200.00 / 200.00 / 0.00 / 现付"_s);
    // The list has to show the new mode without being reopened.
    EXPECT_EQ(DM->FDQuery1->currentRow().text(u"fkfs"), u"现付"_s);
    EXPECT_EQ(account(), u"200.00 / 200.00 / 0.00"_s);
    // No dialog step is queued: a bill with nothing open is answered with a message instead of the
    // payment dialog.
    Click(find(u"TBtnFukuan"_s));
    EXPECT_EQ(messages.last().text, u"该单据已经付过款了！"_s);

    modals.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"客户价保、返利付款记录"_s);
        // One record for each payment, 150 and 50, which add up to the bill's 200.
        EXPECT_EQ(DM->FDQuery8->rowCount(), 2);
        EXPECT_EQ(DM->FDQuery8->sum(u"fkje").toString2(), u"200.00"_s);
    });
    Click(find(u"TBtnFukuaninfo"_s));
    EXPECT_EQ(modals.opened().last(), u"Tfrmkhjbfl_fk_history"_s);

    messages.answer(Msg::Answer::Yes);
    Click(find(u"TBtnDelete"_s));
    EXPECT_EQ(messages.last().text, u"单据删除成功！"_s) << messages.texts().join(u'|').toStdString();
    for (const QString& table : {u"khjbfldtemp"_s, u"khyfk"_s, u"khyfkinfo"_s, u"khjbinfo"_s})
        EXPECT_EQ(value(u"select count(*) from %1 where djid=?"_s.arg(table), {no}).toInt(), 0)
            << table.toStdString();
    // The head table is keyed by jbid instead of djid, so it is checked apart from the loop.
    EXPECT_EQ(value(u"select count(*) from khjbd"_s).toInt(), 0);
    // The party's only bill gone, so are its running totals.
    EXPECT_EQ(account(), u"none"_s);
    EXPECT_TRUE(DM->FDQuery1->isEmpty());
}

// The cash counterpart of the test above: the whole 200 counts as paid at the save, which writes
// the payment record itself under a number starting with FK.
TEST_F(CustomerPpTest, PriceProtectionPaidAtOnceWritesOnePaymentRecord) {
    const QString no = priceProtection(u"1800"_s, true);
    EXPECT_EQ(amounts(u"khjbfldtemp"_s, no), u"200.00 / 200.00 / 0.00 / 现付"_s);
    EXPECT_EQ(row(u"select * from khyfkinfo where djid=?"_s, {u"fkje"_s}, {u"khmc"_s}, {no}),
              u"200.00 / C1"_s);
    EXPECT_TRUE(value(u"select fkid from khyfkinfo where djid=?"_s, {no}).toString().startsWith(u"FK"_s));
    EXPECT_EQ(account(), u"200.00 / 200.00 / 0.00"_s);
}

// From 2000 up to 2100 the difference is -100, so the bill's total is negative. Both ways of
// leaving money open, the part payment and the 挂帐 mode, must be refused with the same text.
TEST_F(CustomerPpTest, PriceRiseOnAccountIsRefused) {
    open<Tfrmkhjb>();
    header();
    modals.then(pick(u"P1"_s)).then(enter({{u"Edtxsj"_s, u"2100"_s}}));
    Click(find(u"BtnAddSP"_s));
    Click(find(u"Btnzhifubufen"_s));
    EXPECT_EQ(messages.last().text, u"价保总金额已经是负数了，不能再付款给客户了！"_s);
    onAccount(u"Cmbfkfs"_s);
    // Clicked directly instead of through finish(), because the save should end at the refusal and
    // no Yes is to be left queued.
    Click(find(u"BtnSure"_s));
    EXPECT_EQ(messages.last().text, u"价保总金额已经是负数了，不能再付款给客户了！"_s);
    // The refusal has to come before the bill's head is written.
    EXPECT_EQ(value(u"select count(*) from khjbd"_s).toInt(), 0);
}

TEST_F(CustomerPpTest, RebateRoundsToTheCentAndTakesAGoodsItemOnce) {
    open<Tfrmkhfl>();
    header();
    const QString no = billNo(u"Lblfldh"_s);
    // Three steps for three dialogs in the order they open: the picker, the line dialog of its
    // first Select, and the line dialog of its second Select on the same goods.
    modals
        .then([](QDialog& picker) {
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            // C1 bought 1, yet the step goes on to enter 3 and then 2, and 2 is saved: the
            // quantity sold is shown but does not limit the rebate.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblxssl"_s)->text(), u"1"_s);
            Type(Find(&d, u"Edtflsl"_s), u"3"_s);
            Type(Find(&d, u"Edtfldj"_s), u"0.125"_s);
            // The product is rounded, not the unit price, and a half goes to the even cent: 3 ×
            // 0.125 = 0.375 gives 0.38, while 2 × 0.1825 = 0.365 below gives 0.36.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblzje"_s)->text(), u"0.38"_s);
            Type(Find(&d, u"Edtflsl"_s), u"2"_s);
            Type(Find(&d, u"Edtfldj"_s), u"0.1825"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblzje"_s)->text(), u"0.36"_s);
            Click(Find(&d, u"Btnok"_s));
        })
        .then([&](QDialog& d) {
            // The goods are already in the bill by now, so OK is refused and the dialog stays open
            // instead of adding a second line.
            Click(Find(&d, u"Btnok"_s));
            EXPECT_TRUE(messages.last().text.endsWith(u"已经选中了，请直接修改其返利信息！"_s));
            EXPECT_TRUE(d.isVisible());
        });
    Click(find(u"BtnAddSP"_s));
    EXPECT_EQ(DM->FDQuery1->rowCount(), 1);
    EXPECT_FALSE(find(u"Cmbkhmc"_s)->isEnabled());
    onAccount(u"Cmbfkfs"_s);
    finish();
    EXPECT_EQ(value(u"select count(*) from khfld where flid=? and fkfs='挂帐'"_s, {no}).toInt(), 1);
    // row() prints amounts with two decimals, so 0.18 does not tell whether the stored unit price
    // kept the 0.1825 that was typed.
    EXPECT_EQ(row(u"select * from khflinfo where djid=?"_s, {u"dj"_s, u"zje"_s}, {u"sl"_s}, {no}),
              u"0.18 / 0.36 / 2"_s);
    EXPECT_EQ(amounts(u"khjbfldtemp"_s, no), u"0.36 / 0.00 / 0.36 / 挂帐"_s);
    // The same bill is typed 返利 in khjbfldtemp but 返利单 in khyfk, so a condition on djlx must use
    // the word of its own table.
    EXPECT_EQ(value(u"select djlx from khjbfldtemp where djid=?"_s, {no}).toString(), u"返利"_s);
    EXPECT_EQ(value(u"select djlx from khyfk where djid=?"_s, {no}).toString(), u"返利单"_s);

    // The rebate shows its lines in the rebate grid of the list; a deletion
    // takes everything back.
    auto& list = open<Tfrmkhjb_fl_manage>();
    EXPECT_TRUE(list.rebateGrid()->isVisible());
    // Rebate lines are loaded into FDQuery3, whereas the lines of a price protection are counted
    // in FDQuery2.
    EXPECT_EQ(DM->FDQuery3->rowCount(), 1);
    messages.answer(Msg::Answer::Yes);
    Click(find(u"TBtnDelete"_s));
    EXPECT_EQ(value(u"select count(*) from khflinfo"_s).toInt(), 0);
    EXPECT_EQ(value(u"select count(*) from khfld"_s).toInt(), 0);
    // The party's only bill gone, so are its running totals.
    EXPECT_EQ(account(), u"none"_s);
}

TEST_F(CustomerPpTest, ALineEditedInTheBillKeepsItsPlace) {
    db().execScript(uR"(
        insert into kcxx (spbh, spmc, pyjm, dw, kcsl, cbj) values ('P2', '手机乙', 'SJY', '台', 5, 900);
    )"_s);
    db().exec(u"insert into xsinfo (xsid, xsrq, khmc, spbh, spmc, dj, sl, zje, dw) values "
              u"('XS2', ?, 'C1', 'P2', '手机乙', 1000, 1, 1000, '台')"_s,
              {QDate::currentDate().toString(u"yyyy-MM-dd"_s)});
    // Repeated because the sale of P2 was inserted after SetUp() had made its call.
    FileFixtureLinesAsSaved(db());
    // Reads the goods codes in the order the bill's grid has them. FDQuery1 is shared through DM:
    // in a bill window it holds the lines, in the combined list the bills, so its content belongs
    // to the window in use.
    const auto spbhs = [] {
        QStringList out;
        for (int i = 0; i < DM->FDQuery1->rowCount(); ++i)
            out << DM->FDQuery1->row(i).text(u"spbh");
        return out.join(u' ');
    };
    open<Tfrmkhfl>();
    header();
    modals.then(pick(u"P1"_s)).then(enter({{u"Edtfldj"_s, u"5"_s}}));
    Click(find(u"BtnAddSP"_s));
    modals.then(pick(u"P2"_s)).then(enter({{u"Edtfldj"_s, u"3"_s}}));
    Click(find(u"BtnAddSP"_s));
    ASSERT_EQ(spbhs(), u"P1 P2"_s);
    // Other computers' drafts fill the table's storage after them, so a
    // changed line is stored elsewhere than where it was entered.
    for (int i = 0; i < 120; ++i)
        db().exec(
            u"insert into khflinfo (djid, djid_bak, khmc, spbh, spmc, peijian, sl, dj, zje) "
            u"values ('KFL', ?, 'C2', 'P9', '填充填充填充填充填充', '填充填充填充填充填充填充填充', 1, 1, 1)"_s,
            {u"KFLOTHER%1"_s.arg(i % 7)});
    // The first line changed in the bill window stays first, in the grid
    // and on the printed bill.
    DM->FDQuery1->setCurrent(0);
    // Editing opens the line dialog without a picker, so a single step is queued.
    modals.then(enter({{u"Edtflsl"_s, u"2"_s}}));
    Click(find(u"BtnEdtSP"_s));
    // The order must therefore come from the query itself, not from where the rows happen to be
    // stored.
    EXPECT_EQ(spbhs(), u"P1 P2"_s);
    EXPECT_EQ(value(u"select sl from khflinfo where spbh='P1'"_s).toInt(), 2);
}

// Prints a price protection from its own window before it is saved, and a rebate from the list
// after it is saved.
TEST_F(CustomerPpTest, EachKindPrintsWithItsTemplateAndPaymentMemos) {
    program.copyReports();
    open<Tfrmkhjb>();
    header();
    modals.then(pick(u"P1"_s)).then(enter({{u"Edtxsj"_s, u"1800"_s}}));
    Click(find(u"BtnAddSP"_s));
    // The part-payment button takes the first step and the print button the second. onAccount() is
    // not called, so the 挂帐 on the slip comes from the part payment: 50 of 200 paid leaves 150
    // open.
    modals.then(partPayment(u"50"_s)).then([&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_jbdh"), billNo(u"Lbljbdh"_s));
        EXPECT_EQ(r.memoText(u"Meo_Khmc"), u"C1"_s);
        EXPECT_EQ(r.memoText(u"Meo_fkfs"), u"挂帐"_s);
        EXPECT_EQ(r.memoText(u"Meo_yfje"), u"200.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_yf"), u"50.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_wfje"), u"150.00"_s);
    });
    Click(find(u"Btnzhifubufen"_s));
    Click(find(u"BtnPrintSP"_s));
    EXPECT_EQ(modals.opened().last(), u"ReportPreview"_s) << messages.texts().join(u'|').toStdString();
    finish();

    open<Tfrmkhfl>();
    header();
    const QString fl = billNo(u"Lblfldh"_s);
    modals.then(pick(u"P1"_s)).then(enter({{u"Edtfldj"_s, u"5"_s}}));
    Click(find(u"BtnAddSP"_s));
    finish();

    open<Tfrmkhjb_fl_manage>();
    // The rebate was saved last and the list shows the newest bill first, so the print below is of
    // the rebate without choosing a row.
    ASSERT_EQ(DM->FDQuery1->rowCount(), 2);
    modals.then([&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_fldh"), fl);
        // The total in Chinese capital numerals: 5 × 1 = 5.00, paid in full as the mode was left
        // at cash.
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"伍元整"_s);
        EXPECT_EQ(r.memoText(u"Meo_yf"), u"5.00"_s);
    });
    trigger(u"khjbfl_manage_print"_s);
    EXPECT_EQ(modals.opened().last(), u"ReportPreview"_s) << messages.texts().join(u'|').toStdString();
}

TEST_F(CustomerPpTest, PickersAndListFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    // Saved before the tracing starts, to give the list an older bill that still has 200 open.
    priceProtection(u"1800"_s, false);
    QString master;
    const QStringList statements = TracedStatements(db(), [&] {
        open<Tfrmkhfl>();
        header();
        modals.then(pick(u"P1"_s)).then(enter({{u"Edtfldj"_s, u"5"_s}}));
        Click(find(u"BtnAddSP"_s));
        finish();
        open<Tfrmkhjb>();
        header();
        // An empty step will do, because opening the picker already runs the statements to be
        // traced.
        modals.then([](QDialog&) {});
        Click(find(u"BtnAddSP"_s));
        open<Tfrmkhjb_fl_manage>();
        // Taken while the list is open, as FDQuery1 is shared; expectIndexed() exempts this one
        // statement from the index check.
        master = DM->FDQuery1->sql();
        // Row 0 is the newer rebate, already paid in cash; row 1 is the price protection on
        // account, which can still take a payment.
        DM->FDQuery1->setCurrent(1);
        pay(u"100"_s);
        modals.then([](QDialog&) {});
        Click(find(u"TBtnFukuaninfo"_s));
    });
    expectIndexed(statements, master,
                  {u"saved_xsinfo"_s, u"khjbinfo"_s, u"khflinfo"_s, u"khyfkinfo"_s, u"khjbfldtemp"_s});
}

} // namespace
