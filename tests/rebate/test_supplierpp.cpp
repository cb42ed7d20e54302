// The supplier price-protection and rebate bills entered through their
// windows, and the combined list refunding, showing and deleting them.
#include "accounts/register.h"
#include "accounts/settledialog.h"
#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "rebate/frmghsfl.h"
#include "rebate/frmghsjb.h"
#include "rebate/frmghsjb_fl_manage.h"
#include "rebate/ppfixture.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/logic/savedlines_fixture.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Supplier S1 delivered phone P1 at 1000 (5 in stock, cost 1000) and case C1
// at 0 (10 in stock); handler 张三.
class SupplierPpTest : public PpWindowTest {
protected:
    // Fills the tables before a window opens, because the pickers, the stock limit and the cost
    // all read from them. S2 gets no deliveries and no bills, so a search for it must find
    // nothing. FileFixtureLinesAsSaved comes last, once the delivery lines it works on exist.
    void SetUp() override {
        db().execScript(uR"(
            insert into ghsxx (ghsmc, pyjm) values ('S1', 'S1'), ('S2', 'S2');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into kcxx (spbh, spmc, pyjm, dw, kcsl, cbj) values ('P1', '手机甲', 'SJJ', '台', 5, 1000),
                ('C1', '手机套', 'SJT', '个', 10, 0);
        )"_s);
        // Both delivery lines carry today's date as ISO text, bound once for each row of the
        // insert.
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        db().exec(u"insert into rkinfo (rkid, rkrq, ghs, spbh, spmc, jhj, sl, zje, dw) values "
                  u"('RK1', ?, 'S1', 'P1', '手机甲', 1000, 5, 5000, '台'), "
                  u"('RK1', ?, 'S1', 'C1', '手机套', 0, 10, 0, '个')"_s,
                  {today, today});
        FileFixtureLinesAsSaved(db());
    }

    // P1's present cost as money text with two decimals, so 900 reads "900.00". A price protection
    // moves it; a rebate must not.
    QString cost() { return money(u"select cbj as v from kcxx where spbh='P1'"_s); }
    // ytje / yt / wtje / tkfs of the bill's row in `table`.
    QString amounts(const QString& table, const QString& billNo) {
        // A placeholder can bind only a value, so the table name is put in with arg() and the bill
        // number is bound. A bill without a row gives "none", which no set of amounts can equal.
        // In the rows the tests expect, the first figure is the sum of the next two: 200 = 50 +
        // 150.
        const auto r = db().first(u"select ytje, yt, wtje, tkfs from %1 where djid=?"_s.arg(table), {billNo});
        if (!r)
            return u"none"_s;
        return QStringList{r->money(u"ytje").toString2(), r->money(u"yt").toString2(),
                           r->money(u"wtje").toString2(), r->text(u"tkfs")}
            .join(u" / "_s);
    }
    // S1's running totals over its bills, in the order due, refunded, still owed. "none" means
    // that the supplier has no totals row at all, which differs from a row of zeros.
    QString account() {
        const auto r = db().first(u"select ytje, yt, wtje from ghsyfyt where ghs='S1'"_s);
        if (!r)
            return u"none"_s;
        return QStringList{r->money(u"ytje").toString2(), r->money(u"yt").toString2(),
                           r->money(u"wtje").toString2()}
            .join(u" / "_s);
    }

    // Works on whichever bill window is open, since both name these two boxes alike. The supplier
    // has to be there before lines are added: adding one locks its box.
    void header() {
        find<QComboBox>(u"Cmbghs"_s)->setEditText(u"S1"_s);
        find<QComboBox>(u"Cmbjsr"_s)->setEditText(u"张三"_s);
    }
    // A price-protection bill of two P1 at 900, on account with `part`
    // refunded now (cash without one); its number.
    QString priceProtection(const QString& part = {}) {
        // Leaves the bill saved and the window open. The line amounts to (1000 - 900) x 2 = 200.
        // The number is read before finish(), because the window then moves on to the next bill's
        // number.
        open<Tfrmghsjb>();
        header();
        const QString no = billNo(u"Lbljbdh"_s);
        // The handlers are queued before the click, as the picker and then the line dialog open
        // while the click is still running.
        modals.then(pick(u"P1"_s)).then(enter({{u"Edtxjj"_s, u"900"_s}, {u"Edtjbsl"_s, u"2"_s}}));
        Click(find(u"BtnAddSP"_s));
        // With no part given, the refund mode stays at its default 现付 and the whole amount counts
        // as refunded.
        if (!part.isEmpty()) {
            modals.then(partPayment(part));
            Click(find(u"Btnzhifubufen"_s));
        }
        finish();
        return no;
    }

    // Afterwards find() and trigger() look in the list, no longer in the bill window.
    Tfrmghsjb_fl_manage& openList() { return open<Tfrmghsjb_fl_manage>(); }
};

// Two units at a difference of 100 make 200; 50 is refunded now and 150 stays owed. The tests
// below follow the same three figures through the bill, the account and the refund record.
TEST_F(SupplierPpTest, PriceProtectionOnAccountWithAPartRefundedNow) {
    const QString no = priceProtection(u"50"_s);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过供货商价保返利综合记录查询。"_s)
        << messages.texts().join(u'|').toStdString();
    // The order matters: the picker, its line dialog, then the part refund, with no further dialog
    // during the save.
    EXPECT_EQ(modals.opened(),
              (QStringList{u"Tfrmghsjb_select"_s, u"Tfrmghsjb_select_add"_s, u"Tfrmghsjb_bufentuikuan"_s}));
    // The cost drops by the unit difference once, not by the line's amount.
    EXPECT_EQ(cost(), u"900.00"_s);
    // The bill header keeps its number in jbid, while the line and refund tables use djid.
    EXPECT_EQ(value(u"select count(*) from ghsjbd where jbid=? and tkfs='挂帐'"_s, {no}).toInt(), 1);
    EXPECT_EQ(value(u"select count(*) from ghsjbinfo where djid=? and djc=100 and zje=200 and sl=2"_s, {no})
                  .toInt(),
              1);
    EXPECT_EQ(amounts(u"ghsjbfldtemp"_s, no), u"200.00 / 50.00 / 150.00 / 挂帐"_s);
    EXPECT_EQ(amounts(u"ghsytk"_s, no), u"200.00 / 50.00 / 150.00 / 挂帐"_s);
    // The refund made now is a record of its own, holding just the 50 and not the bill's 200.
    EXPECT_EQ(money(u"select tkje as v from ghsytkinfo where djid=?"_s, {no}), u"50.00"_s);
    EXPECT_EQ(account(), u"200.00 / 50.00 / 150.00"_s);
    // The window is ready for the next bill.
    EXPECT_NE(billNo(u"Lbljbdh"_s), no);
    // The supplier box was locked by the bill's line, so being enabled again shows that the window
    // was reset. The mode likewise returns from 挂帐 to 现付 and the draft list is empty.
    EXPECT_TRUE(find(u"Cmbghs"_s)->isEnabled());
    EXPECT_EQ(find<QComboBox>(u"Cmbtkfs"_s)->currentText(), u"现付"_s);
    EXPECT_TRUE(DM->FDQuery1->isEmpty());
}

// Without a part the full 200 is refunded on saving: nothing stays owed, and the refund record
// holds the whole amount.
TEST_F(SupplierPpTest, PriceProtectionPaidAtOnce) {
    const QString no = priceProtection();
    EXPECT_EQ(cost(), u"900.00"_s);
    EXPECT_EQ(amounts(u"ghsjbfldtemp"_s, no), u"200.00 / 200.00 / 0.00 / 现付"_s);
    EXPECT_EQ(money(u"select tkje as v from ghsytkinfo where djid=?"_s, {no}), u"200.00"_s);
    EXPECT_EQ(account(), u"200.00 / 200.00 / 0.00"_s);
}

TEST_F(SupplierPpTest, PriceRiseIsRefusedOnAccountAndForAPartButSavedPaidAtOnce) {
    open<Tfrmghsjb>();
    header();
    const QString no = billNo(u"Lbljbdh"_s);
    // Only the new price is typed, so the line keeps its quantity of one: 1000 - 1100 = -100 for
    // the bill.
    modals.then(pick(u"P1"_s)).then(enter({{u"Edtxjj"_s, u"1100"_s}}));
    Click(find(u"BtnAddSP"_s));
    // No handler is queued for the part refund dialog: the refusal has to come before it would
    // open.
    Click(find(u"Btnzhifubufen"_s));
    EXPECT_EQ(messages.last().text, u"价保总金额已经是负数了，供货商不能再退款给您！"_s);
    // Index 1 is 挂帐 and index 0 is 现付. On account, a negative total is refused just as it is for a
    // part.
    find<QComboBox>(u"Cmbtkfs"_s)->setCurrentIndex(1);
    Click(find(u"BtnSure"_s));
    EXPECT_EQ(messages.last().text, u"价保总金额已经是负数了，供货商不能再退款给您！"_s);
    EXPECT_EQ(value(u"select count(*) from ghsjbd"_s).toInt(), 0);

    // Paid at once, the rise is a bill like any other: the cost goes up.
    find<QComboBox>(u"Cmbtkfs"_s)->setCurrentIndex(0);
    // The refused attempts kept the draft and its number, so the same bill can still be finished.
    // The -100 counts as fully refunded, leaving 0 owed.
    finish();
    EXPECT_EQ(cost(), u"1100.00"_s);
    EXPECT_EQ(amounts(u"ghsjbfldtemp"_s, no), u"-100.00 / -100.00 / 0.00 / 现付"_s);
}

// Three handlers run in turn: the picker, the line dialog of the first pick, and the line dialog
// of the second pick of the same goods.
TEST_F(SupplierPpTest, LineDialogRefusalsAndThePickerKeepsAGoodsItemOnce) {
    open<Tfrmghsjb>();
    header();
    modals
        .then([&](QDialog& picker) {
            // Each trigger opens its line dialog inside this handler, so the two handlers queued
            // after it run before the picker's OK is clicked.
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([&](QDialog& d) {
            // P1 has 5 in stock, so 6 is one too many.
            Type(Find(&d, u"Edtjbsl"_s), u"6"_s);
            Click(Find(&d, u"Btnok"_s));
            EXPECT_EQ(messages.last().text, u"价保数量不能大于库存数量！"_s);
            // "00" shows that zero is recognised by its value, not by comparing the text with "0".
            Type(Find(&d, u"Edtjbsl"_s), u"00"_s);
            Click(Find(&d, u"Btnok"_s));
            EXPECT_EQ(messages.last().text, u"价保数量不能为0！"_s);
            Type(Find(&d, u"Edtjbsl"_s), u"1"_s);
            Click(Find(&d, u"Btnok"_s));
        })
        .then([&](QDialog& d) {
            // The second pick of P1 is refused when confirmed, not when opened, and its dialog
            // stays up.
            Click(Find(&d, u"Btnok"_s));
            EXPECT_TRUE(messages.last().text.endsWith(u"已经选中了，请直接修改其价保信息！"_s));
            EXPECT_TRUE(d.isVisible());
        });
    Click(find(u"BtnAddSP"_s));
    EXPECT_EQ(DM->FDQuery1->rowCount(), 1);
    // Picked at the old price: nothing to protect yet.
    EXPECT_EQ(DM->FDQuery1->row(0).money(u"zje").toString2(), u"0.00"_s);
    // One line is enough to lock the supplier, as the lines belong to the supplier they were
    // picked for.
    EXPECT_FALSE(find(u"Cmbghs"_s)->isEnabled());
}

// An OK refused for want of lines does not count as confirming: lines
// picked after it are asked about when the picker is closed by its close
// box, and No throws them away.
TEST_F(SupplierPpTest, RebatePickerAsksAboutLinesPickedAfterARefusedOk) {
    // The picker is first refused with no lines, then given one, then closed without OK.
    open<Tfrmghsfl>();
    header();
    modals.then([&](QDialog& picker) {
        Click(Find(&picker, u"Btnok"_s));
        EXPECT_EQ(messages.last().text, u"还没有选择要返利的手机，请在第一个表格内双击或按回车选取！"_s);
        // A failed ASSERT inside a handler returns from the handler only; the test body goes on
        // after the click.
        ASSERT_TRUE(picker.isVisible());
        // Queued from within the picker's handler, since the trigger on the next line opens the
        // line dialog at once.
        modals.then(enter({{u"Edtfldj"_s, u"5"_s}}));
        Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
        // The answer has to be set before close(), which asks its question while it runs.
        messages.answer(Msg::Answer::No);
        picker.close();
        EXPECT_EQ(messages.last().text, u"表格内所选要返利的手机是否保存？"_s);
    });
    Click(find(u"BtnAddSP"_s));
    // Picked lines are written to ghsflinfo while the bill is still being entered, so No has to
    // delete them there as well as empty the grid.
    EXPECT_EQ(value(u"select count(*) from ghsflinfo"_s).toInt(), 0);
    EXPECT_TRUE(DM->FDQuery1->isEmpty());
    EXPECT_TRUE(find(u"Cmbghs"_s)->isEnabled());
}

// The amount is 3 x 0.125 = 0.375, shown and saved as 0.38. On account without a part, all of it
// stays owed.
TEST_F(SupplierPpTest, RebateOnAccountWithoutAPart) {
    open<Tfrmghsfl>();
    header();
    const QString no = billNo(u"Lblfldh"_s);
    modals.then(pick(u"P1"_s)).then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblrksl"_s)->text(), u"5"_s);
        Type(Find(&d, u"Edtflsl"_s), u"3"_s);
        Type(Find(&d, u"Edtfldj"_s), u"0.125"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblzje"_s)->text(), u"0.38"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    Click(find(u"BtnAddSP"_s));
    find<QComboBox>(u"Cmbtkfs"_s)->setCurrentIndex(1);
    finish();
    EXPECT_EQ(amounts(u"ghsjbfldtemp"_s, no), u"0.38 / 0.00 / 0.38 / 挂帐"_s);
    EXPECT_EQ(amounts(u"ghsytk"_s, no), u"0.38 / 0.00 / 0.38 / 挂帐"_s);
    // Nothing was refunded, so there is no refund record, not even one of zero.
    EXPECT_EQ(value(u"select count(*) from ghsytkinfo"_s).toInt(), 0);
    // Unlike a price protection, a rebate leaves the stock cost as it was.
    EXPECT_EQ(cost(), u"1000.00"_s);
}

// The rebate line dialog shows the amount of any figures typed; figures
// whose product the program cannot compute show none instead of stopping
// the program, and OK refuses them naming the figure or the box; a sign
// pasted into the rebate per unit does not get in.
TEST_F(SupplierPpTest, RebateLineFiguresPastTheRangeAreRefusedNamingThem) {
    // The four cases are a normal line, a product too large although both figures are readable, a
    // quantity too large to read, and a price too large to read. Only an overflowing product
    // blanks the amount; an unreadable figure leaves the last computed amount standing.
    open<Tfrmghsfl>();
    header();
    const struct {
        const char* quantity;
        const char* perUnit;
        const char* shown;
        const char* refusal; // the start of OK's refusal; null: written
    } cases[] = {
        {"3", "0.125", "0.38", nullptr},
        {"99999999999999", "1000", "", "商品“手机甲”（编号：P1）的返利总金额太大"},
        {"99999999999999999999", "1", "0.38",
         "“数量”超出计算范围！请输入不超过 9223372036854775807 的整数。"},
        {"1", "922337203685477.5808", "0.12", "“返利单价”的金额超出计算范围！"},
    };
    // Worked through: 3 x 0.125 gives 0.38. The unreadable quantity leaves that 0.38 in place. In
    // the last case the quantity 1 is typed first, so 1 x 0.125 = 0.125 shows as 0.12, and the
    // price after it changes nothing. Both halves round to the even digit: 0.375 up, 0.125 down.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity + std::string(" x ") + c.perUnit);
        // Removes the line an earlier case wrote, so the count at the end of the round is this
        // case's alone.
        db().exec(u"delete from ghsflinfo"_s);
        modals.then(pick(u"P1"_s)).then([&](QDialog& d) {
            auto* perUnit = Find<QLineEdit>(&d, u"Edtfldj"_s);
            Type(Find(&d, u"Edtflsl"_s), u"3"_s);
            Type(perUnit, u"0.125"_s);
            // Puts the cursor at the end with nothing selected, so the paste would add to 0.125
            // instead of replacing it.
            perUnit->end(false);
            QApplication::clipboard()->setText(u"-5"_s);
            perUnit->paste();
            EXPECT_EQ(perUnit->text(), u"0.125"_s);
            // The amount is recomputed as the boxes change, so an exception on overflow would
            // surface here, before OK is clicked.
            EXPECT_NO_THROW(Type(Find(&d, u"Edtflsl"_s), QString::fromLatin1(c.quantity)));
            EXPECT_NO_THROW(Type(perUnit, QString::fromUtf8(c.perUnit)));
            EXPECT_EQ(Find<QLabel>(&d, u"Lblzje"_s)->text(), QString::fromUtf8(c.shown));
            messages.clear();
            Click(Find(&d, u"Btnok"_s));
            if (c.refusal) {
                ASSERT_EQ(messages.shown().size(), 1);
                EXPECT_TRUE(messages.last().text.startsWith(QString::fromUtf8(c.refusal)))
                    << messages.last().text.toStdString();
                // Ends the dialog after the refusal without writing a line, which the count of 0
                // below relies on.
                d.reject();
            }
        });
        Click(find(u"BtnAddSP"_s));
        EXPECT_EQ(value(u"select count(*) from ghsflinfo"_s).toInt(), c.refusal ? 0 : 1);
    }
}

// A rebate line edited below zero in the file is refused naming the line,
// not as a total below zero, before a part refunded now and before a save on
// account.
TEST_F(SupplierPpTest, ARebateLineBelowZeroIsNamedBeforeTheTotal) {
    // A negative line also makes the total negative, so both refusals could apply; the one naming
    // the line has to win.
    open<Tfrmghsfl>();
    header();
    modals.then(pick(u"C1"_s)).then(enter({{u"Edtfldj"_s, u"5"_s}}));
    Click(find(u"BtnAddSP"_s));
    // Changes the draft line behind the window's back; C1's line is the only one in the table.
    db().exec(u"update ghsflinfo set dj=-1, zje=-1"_s);
    const QString refusal = u"第1行商品“手机套”（编号：C1）的返利单价为-1，返利单价不能小于0，不能保存！"
                            u"请修改该行的返利单价。"_s;
    messages.clear();
    Click(find(u"Btnzhifubufen"_s));
    find<QComboBox>(u"Cmbtkfs"_s)->setCurrentIndex(1);
    Click(find(u"BtnSure"_s));
    // Exactly two messages, one for each attempt: neither the part refund nor the save goes on to
    // a second complaint about the total.
    EXPECT_EQ(messages.texts(), (QStringList{refusal, refusal}));
    EXPECT_EQ(messages.last().caption, u"错误"_s);
    EXPECT_EQ(value(u"select count(*) from ghsfld"_s).toInt(), 0);
}

// Takes one bill through its whole life: 50 refunded on entry, the remaining 150 from the list,
// then deletion, which has to undo the cost, the totals and both refunds.
TEST_F(SupplierPpTest, RefundFromTheListThenDeleteRestoresEverything) {
    const QString no = priceProtection(u"50"_s);
    auto& list = openList();
    ASSERT_EQ(DM->FDQuery1->rowCount(), 1);
    // The list's only bill is a price protection, so its line is in FDQuery2 and the rebate grid
    // stays hidden.
    EXPECT_FALSE(list.rebateGrid()->isVisible());
    EXPECT_EQ(DM->FDQuery2->rowCount(), 1);

    messages.clear();
    // The dialog proposes what is still owed, 200 - 50 = 150. The Yes is set before OK because OK
    // asks for confirmation.
    modals.then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), u"Tfrmghsytk_tk"_s);
        EXPECT_EQ(d.windowTitle(), u"供货商退款"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lbldjlx"_s)->text(), u"价保"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtbctk"_s)->text(), u"150.00"_s);
        Find<QComboBox>(&d, u"Cmbjsr"_s)->setCurrentIndex(0);
        messages.answer(Msg::Answer::Yes);
        Click(Find(&d, u"Btnok"_s));
    });
    Click(find(u"TBtnTuikuan"_s));
    EXPECT_EQ(messages.last().text, u"本次退款操作成功！"_s) << messages.texts().join(u'|').toStdString();
    // With nothing left to refund, the bill turns from 挂帐 to 现付 in both tables, and the list row
    // follows without being reopened.
    EXPECT_EQ(amounts(u"ghsjbfldtemp"_s, no), u"200.00 / 200.00 / 0.00 / 现付"_s);
    EXPECT_EQ(amounts(u"ghsytk"_s, no), u"200.00 / 200.00 / 0.00 / 现付"_s);
    EXPECT_EQ(DM->FDQuery1->currentRow().text(u"tkfs"), u"现付"_s);
    // No dialog is queued: a settled bill has to be refused before the refund dialog opens.
    Click(find(u"TBtnTuikuan"_s));
    EXPECT_EQ(messages.last().text, u"该单据已经退过款了！"_s);

    // Both refunds in the records window, summed.
    modals.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"供货商价保、返利退款记录"_s);
        // The 50 paid on entry and the 150 paid from the list are separate records.
        EXPECT_EQ(DM->FDQuery8->rowCount(), 2);
        EXPECT_EQ(DM->FDQuery8->sum(u"tkje").toString2(), u"200.00"_s);
    });
    Click(find(u"TBtnTuikuaninfo"_s));
    EXPECT_EQ(modals.opened().last(), u"Tfrmghsjbfl_tk_history"_s);

    messages.answer(Msg::Answer::Yes);
    Click(find(u"TBtnDelete"_s));
    EXPECT_EQ(messages.last().text, u"单据删除成功！"_s) << messages.texts().join(u'|').toStdString();
    // The cost had dropped to 900 and has to return to the 1000 it had before the bill.
    EXPECT_EQ(cost(), u"1000.00"_s);
    // These tables all key the bill by djid. The header table does not, so it is counted as a
    // whole afterwards.
    for (const QString& table : {u"ghsjbfldtemp"_s, u"ghsytk"_s, u"ghsytkinfo"_s, u"ghsjbinfo"_s})
        EXPECT_EQ(value(u"select count(*) from %1 where djid=?"_s.arg(table), {no}).toInt(), 0)
            << table.toStdString();
    EXPECT_EQ(value(u"select count(*) from ghsjbd"_s).toInt(), 0);
    // The party's only bill gone, so are its running totals.
    EXPECT_EQ(account(), u"none"_s);
    EXPECT_TRUE(DM->FDQuery1->isEmpty());
}

// Makes one bill of each kind, because both the visible grid and the printed form depend on the
// kind of the current row.
TEST_F(SupplierPpTest, ListShowsTheLinesOfEachKindAndPrintsByKind) {
    // The previews need the report files in the test program's folder before the first print.
    program.copyReports();
    const QString jb = priceProtection();
    open<Tfrmghsfl>();
    header();
    const QString fl = billNo(u"Lblfldh"_s);
    modals.then(pick(u"C1"_s)).then(enter({{u"Edtfldj"_s, u"5"_s}}));
    Click(find(u"BtnAddSP"_s));
    finish();

    auto& list = openList();
    ASSERT_EQ(DM->FDQuery1->rowCount(), 2);
    // Newest first: the rebate, its lines in the rebate grid.
    EXPECT_EQ(DM->FDQuery1->row(0).text(u"djid"), fl);
    EXPECT_TRUE(list.rebateGrid()->isVisible());
    EXPECT_FALSE(list.detailGrid()->isVisible());
    EXPECT_EQ(DM->FDQuery3->row(0).text(u"spbh"), u"C1"_s);

    // One C1 at 5 gives 5.00, which the report also writes out in Chinese capital figures.
    modals.then([&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_fldh"), fl);
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"伍元整"_s);
        EXPECT_EQ(r.memoText(u"Meo_yt"), u"5.00"_s);
    });
    trigger(u"ghsjbfl_manage_print"_s);

    // Moves to the older bill, the price protection; changing the current row alone has to swap
    // the grids.
    DM->FDQuery1->setCurrent(1);
    EXPECT_FALSE(list.rebateGrid()->isVisible());
    EXPECT_TRUE(list.detailGrid()->isVisible());
    // Two previews are queued for the two triggers below: first the single bill, then the whole
    // list.
    modals
        .then([&](QDialog& d) {
            Report& r = qobject_cast<ReportPreview*>(&d)->report();
            EXPECT_EQ(r.memoText(u"Meo_jbdh"), jb);
            EXPECT_EQ(r.memoText(u"Meo_Ghs"), u"S1"_s);
            EXPECT_EQ(r.memoText(u"Meo_Hj"), u"贰佰元整"_s);
            EXPECT_EQ(r.memoText(u"Meo_tkfs"), u"现付"_s);
        })
        .then([](QDialog& d) {
            // The list report's memo is Meo_hj, while the bill's total is Meo_Hj. The leading
            // spaces are part of the expected text.
            EXPECT_EQ(qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_hj"), u"      单据总数：2"_s);
        });
    trigger(u"ghsjbfl_manage_print"_s);
    trigger(u"ghsjbfl_manage_printall"_s);
    // The last three dialogs are the rebate print, the price-protection print and the list print,
    // with nothing opened between them.
    EXPECT_EQ(modals.opened().mid(modals.opened().size() - 3), QStringList(3, u"ReportPreview"_s));
}

// Prints a bill that has not been finished, so the memos have to come from the window's current
// entries.
TEST_F(SupplierPpTest, DraftPrintFillsTheRefundMemosByMode) {
    program.copyReports();
    open<Tfrmghsjb>();
    header();
    modals.then(pick(u"P1"_s)).then(enter({{u"Edtxjj"_s, u"900"_s}, {u"Edtjbsl"_s, u"2"_s}}));
    Click(find(u"BtnAddSP"_s));
    // The two handlers serve different clicks: the part refund button takes the first and Print
    // the second.
    modals.then(partPayment(u"50"_s)).then([&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_jbdh"), billNo(u"Lbljbdh"_s));
        EXPECT_EQ(r.memoText(u"Meo_tkfs"), u"挂帐"_s);
        EXPECT_EQ(r.memoText(u"Meo_ytje"), u"200.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_yt"), u"50.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_wtje"), u"150.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_jsr"), u"张三"_s);
    });
    Click(find(u"Btnzhifubufen"_s));
    Click(find(u"BtnPrintSP"_s));
    EXPECT_EQ(modals.opened().last(), u"ReportPreview"_s) << messages.texts().join(u'|').toStdString();
}

// With one bill of each kind, each search can be told right or wrong by the numbers it returns and
// their order.
TEST_F(SupplierPpTest, ListSearchesByKindModeAndNumber) {
    const QString jb = priceProtection(u"50"_s);
    open<Tfrmghsfl>();
    header();
    const QString fl = billNo(u"Lblfldh"_s);
    modals.then(pick(u"C1"_s)).then(enter({}));
    Click(find(u"BtnAddSP"_s));
    finish();
    auto& list = openList();
    messages.clear();
    const struct {
        // `exact` picks between the dialog's two match options. "GJB" is only a fragment of the
        // price protection's number, so it needs the inexact one. An empty remark matched
        // inexactly finds both bills, newest first.
        QString criterion, value;
        bool exact;
        QStringList found;
    } cases[] = {
        {u"单据类型"_s, u"返利"_s, true, {fl}}, {u"退款方式"_s, u"挂帐"_s, true, {jb}},
        {u"单据编号"_s, u"GJB"_s, false, {jb}}, {u"备注"_s, u""_s, false, {fl, jb}},
        {u"供货商名称"_s, u"S2"_s, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion.toStdString());
        // Capturing the case by reference is fine, as the search dialog opens and closes within
        // this round.
        modals.then([&c](QDialog& d) {
            auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
            criteria->setCurrentIndex(criteria->findText(c.criterion));
            Find<QRadioButton>(&d, c.exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            // Some criteria take typed text and others a choice list; whichever box is visible for
            // the criterion gets the value.
            if (auto* box = Find<QLineEdit>(&d, u"SearchStrEdt"_s); box->isVisible())
                box->setText(c.value);
            else
                Find<QComboBox>(&d, u"Cmbdjlx"_s)->setEditText(c.value);
            Click(Find(&d, u"SearchBtn"_s));
        });
        Click(find(u"TBtnSearch"_s));
        QStringList found;
        for (int i = 0; i < DM->FDQuery1->rowCount(); ++i)
            found << DM->FDQuery1->row(i).text(u"djid");
        EXPECT_EQ(found, c.found);
        // The grid of the first bill's kind.
        EXPECT_EQ(list.rebateGrid()->isVisible(), found.value(0) == fl);
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// Records the SQL run by both pickers, the list and the refund records window, then checks that
// the named tables are reached through indexes.
TEST_F(SupplierPpTest, PickersAndListFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    // One saved bill of each kind gives the list rows whose details it has to query.
    priceProtection(u"50"_s);
    open<Tfrmghsfl>();
    header();
    modals.then(pick(u"C1"_s)).then(enter({}));
    Click(find(u"BtnAddSP"_s));
    finish();
    QString master;
    const QStringList statements = TracedStatements(db(), [&] {
        for (bool rebate : {false, true}) {
            if (rebate)
                open<Tfrmghsfl>();
            else
                open<Tfrmghsjb>();
            header();
            // The empty handler does nothing in the picker; opening it is enough to run its
            // queries.
            modals.then([](QDialog&) {});
            Click(find(u"BtnAddSP"_s));
        }
        openList();
        // Keeps the list's own statement, which is handed to the check separately from the traced
        // ones.
        master = DM->FDQuery1->sql();
        // The newest bill is the rebate, so moving to the second row makes the list query
        // price-protection lines as well.
        DM->FDQuery1->setCurrent(1);
        modals.then([](QDialog&) {});
        Click(find(u"TBtnTuikuaninfo"_s));
    });
    expectIndexed(statements, master, {u"saved_rkinfo"_s, u"ghsjbinfo"_s, u"ghsflinfo"_s, u"ghsytkinfo"_s});
}

} // namespace
