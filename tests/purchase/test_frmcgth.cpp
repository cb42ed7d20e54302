/*
 * Drives the purchase return window from an empty header to a saved, edited or printed return. A
 * test queues in modals one step for each dialog it expects, in the order they will open, and then
 * clicks the button that opens the first; by the time the click returns, the steps have run and
 * the lines can be checked. Messages are recorded too and mostly compared as whole lists, so a
 * test clears them before the click it is about. Results are read both from the window and from
 * the tables behind it, thinfo for draft lines and thd for the saved return.
 */
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "purchase/register.h"
#include "returnwindow.h"

using namespace Qt::StringLiterals;
using namespace return_steps;

namespace {

// Builds the part of a number that comes before its counter: the prefix and the current date.
// Tests append the four digits they expect, 0001 for a first number and 0002 after one save.
QString today(const char* prefix) {
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(u"yyyyMMdd"_s);
}

TEST_F(ReturnWindowTest, OpensFromTheRegistryOnTheNextNumbers) {
    RegisterPurchaseWindows();
    // Made without a parent, so the unique_ptr is the only owner of the dialog.
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmcgth"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmcgth"_s);
    // The dialog goes before its class is unregistered, and before open() shows the window the
    // remaining checks look at.
    made.reset();
    UnregisterWindow(u"Tfrmcgth"_s);

    open();
    EXPECT_EQ(window->windowTitle(), u"采购退货"_s);
    // The bill number (TH) and the number in Lbltkdh (TK) are counted separately, and both start
    // at 0001.
    EXPECT_EQ(billNo(), today("TH") + u"0001"_s);
    EXPECT_EQ(find<QLabel>(u"Lbltkdh"_s)->text(), today("TK") + u"0001"_s);
    EXPECT_EQ(find<QLabel>(u"Lblyitui"_s)->text(), u"0"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbtkfs"_s)->currentText(), u"现付"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbthck"_s)->count(), 2);
    EXPECT_EQ(find<DataGrid>(u"DBGridEh1"_s)->footerText(0), u"合计："_s);
}

TEST_F(ReturnWindowTest, AddNeedsASupplierAndAWarehouseHoldingItsGoods) {
    open();
    // A supplier of one blank counts as none chosen. The last two cases fill both boxes and get
    // the same message, because a supplier without goods in that warehouse and an unknown supplier
    // both leave nothing to pick.
    const struct {
        const char* what;
        QString supplier, warehouse, message;
    } cases[] = {
        {"no supplier", u" "_s, u"总仓"_s, u"请选择供货商！"_s},
        {"no warehouse", u"甲"_s, {}, u"请选择退货仓库！"_s},
        {"no holding there", u"甲"_s, u"分仓"_s, u"选中的仓库中找不到对应供货商的商品！请重新选择。"_s},
        {"unknown supplier", u"丙"_s, u"总仓"_s, u"选中的仓库中找不到对应供货商的商品！请重新选择。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        header(c.supplier, c.warehouse);
        messages.clear();
        click(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
    }
    // Checked once for all the cases: none of them got as far as opening a dialog.
    EXPECT_TRUE(modals.opened().isEmpty());
}

// A serial line and a line without serial picked, a part refunded now,
// finished: the save runs and the window is ready for the next return.
TEST_F(ReturnWindowTest, AReturnPickedRefundedInPartAndFinished) {
    open();
    header();
    // The entry dialogs open while the picker's own step is still running, so their steps follow
    // it in the order of the picks, P1 and then G1. The last step stays queued until the refund
    // button is clicked.
    modals
        .then([](QDialog& picker) {
            pick(picker, u"P1"_s);
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(enter(u"790"_s, {u"A"_s}))
        .then(enter(u"12.50"_s, {}, u"5"_s))
        .then([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), u"采购退货--供货商部分退款"_s);
            // One P1 at 790 and five G1 at 12.50 make 790 + 62.50 = 852.50.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyingtui"_s)->text(), u"852.50"_s);
            Type(Find(&d, u"Edtbenci"_s), u"100"_s);
            Click(Find(&d, u"Btnok"_s));
        });
    click(u"BtnAddSP"_s);
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().row(0).text(u"ch_id"), u"A"_s);
    EXPECT_EQ(lines().row(0).money(u"dj"), Currency(790));
    EXPECT_EQ(lines().row(1).money(u"zje"), *Currency::parse(u"62.5"_s));
    EXPECT_EQ(lines().row(1).text(u"thid"), billNo());
    // The lines were picked from one supplier's holdings in one warehouse, so both boxes stay
    // locked while the return has lines.
    EXPECT_FALSE(find(u"Cmbgys"_s)->isEnabled());
    EXPECT_FALSE(find(u"Cmbthck"_s)->isEnabled());

    click(u"Btntuikuanbufen"_s);
    // 100 is less than the 852.50 due, so the refund mode moves to 挂帐. It is locked because it now
    // follows from the amount entered.
    EXPECT_EQ(find<QComboBox>(u"Cmbtkfs"_s)->currentText(), u"挂帐"_s);
    EXPECT_FALSE(find(u"Cmbtkfs"_s)->isEnabled());

    // Kept before saving, since the window moves on to the next number once the return is saved.
    const QString number = billNo();
    messages.clear();
    click(u"BtnSure"_s);
    // The question comes before the save and the notice after it. No answer is queued, and the
    // question then counts as agreed to.
    EXPECT_EQ(messages.texts(), (QStringList{u"采购退货单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                                             u"保存成功！如要查询请通过采购退货单管理查询。"_s}));
    const auto thd = db().first(u"select * from thd where thid=?"_s, {number});
    ASSERT_TRUE(thd);
    // ytje holds the whole amount due and yt the part refunded now.
    EXPECT_EQ(thd->money(u"ytje"), *Currency::parse(u"852.5"_s));
    EXPECT_EQ(thd->money(u"yt"), Currency(100));
    EXPECT_EQ(thd->text(u"thck"), u"总仓"_s);
    // Saving takes the goods out of stock: serial A leaves spch, and the G1 holding of 10 drops by
    // the 5 returned.
    EXPECT_EQ(count(u"select count(*) from spch where ch_id='A'"_s), 0);
    EXPECT_EQ(count(u"select rksl from sprkinfo where spbh='G1' and ghs='甲'"_s), 5);

    // Ready for the next return.
    EXPECT_EQ(lines().rowCount(), 0);
    EXPECT_EQ(billNo(), today("TH") + u"0002"_s);
    for (const QString& box : {u"Cmbgys"_s, u"Cmbthck"_s, u"Cmbtkfs"_s})
        EXPECT_TRUE(find(box)->isEnabled()) << box.toStdString();
    EXPECT_EQ(find<QComboBox>(u"Cmbgys"_s)->currentText(), QString());
    EXPECT_EQ(find<QComboBox>(u"Cmbtkfs"_s)->currentText(), u"现付"_s);
    EXPECT_EQ(find<QLabel>(u"Lblyitui"_s)->text(), u"0"_s);
}

TEST_F(ReturnWindowTest, EmptyingTheLinesUnlocksTheHeaderAndTheRefundMode) {
    open();
    header();
    modals
        .then([](QDialog& picker) {
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(enter(u"12"_s, {}, u"2"_s))
        .then([](QDialog& d) {
            // The whole amount, 2 x 12 = 24. The mode stays 现付 but is locked all the same, so the
            // lock does not depend on the refund being partial.
            Type(Find(&d, u"Edtbenci"_s), u"24"_s);
            Click(Find(&d, u"Btnok"_s));
        });
    click(u"BtnAddSP"_s);
    click(u"Btntuikuanbufen"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbtkfs"_s)->currentText(), u"现付"_s); // the whole amount
    EXPECT_FALSE(find(u"Cmbtkfs"_s)->isEnabled());
    EXPECT_FALSE(find(u"Cmbgys"_s)->isEnabled());

    find<QAction>(u"SubMenu_DeleteAll"_s)->trigger();
    // The lines must be gone from the table too, not just from the grid.
    EXPECT_EQ(count(u"select count(*) from thinfo where thid_bak=?"_s, {key()}), 0);
    for (const QString& box : {u"Cmbgys"_s, u"Cmbthck"_s, u"Cmbtkfs"_s})
        EXPECT_TRUE(find(box)->isEnabled()) << box.toStdString();
    EXPECT_EQ(find<QLabel>(u"Lblyitui"_s)->text(), u"0"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbgys"_s)->currentText(), u"甲"_s); // the texts stay
}

// The edit dialog opened on a line of the bill shows the holding's whole
// quantity and checks the sum of the return's lines of that goods item.
TEST_F(ReturnWindowTest, EditingALineOfTheReturn) {
    open();
    header();
    modals
        .then([](QDialog& picker) {
            pick(picker, u"G1"_s);
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(enter(u"12"_s, {}, u"5"_s))
        .then(enter(u"12"_s, {}, u"4"_s))
        .then([](QDialog& d) {
            // The label is not reduced by the 9 already on the return. The limit counts at OK and
            // is inclusive: 4 + 7 = 11 is refused, 4 + 6 = 10 passes.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblkcsl"_s)->text(), u"10"_s);
            Type(Find(&d, u"Edtthsl"_s), u"7"_s); // 4 others + 7 > 10
            Click(Find(&d, u"Btnok"_s));
            EXPECT_TRUE(d.isVisible());
            Type(Find(&d, u"Edtthsl"_s), u"6"_s);
            Type(Find(&d, u"Edtthjg"_s), u"11.5"_s);
            Click(Find(&d, u"Btnok"_s));
        });
    click(u"BtnAddSP"_s);
    ASSERT_EQ(lines().rowCount(), 2);
    // Makes the line of 5 the current one, so the line of 4 is the other one in the sum.
    lines().setCurrent(0);
    messages.clear();
    click(u"BtnEdtSP"_s);
    // The question about the missing serial comes before the quantity check, so each of the two
    // clicks on OK asks it again.
    EXPECT_EQ(messages.texts(), (QStringList{u"确实不输入串号吗？"_s,
                                             u"本次退货数量与已退货数量之和不能大于库存数量！"_s,
                                             u"确实不输入串号吗？"_s}));
    // Read back by id from the table, so this checks what was stored and not what the grid shows.
    const auto row = db().first(u"select * from thinfo where id=?"_s, {lines().row(0).integer(u"id")});
    EXPECT_EQ(row->integer(u"sl"), 6);
    EXPECT_EQ(row->money(u"dj"), *Currency::parse(u"11.5"_s));
    EXPECT_EQ(row->money(u"zje"), Currency(69));
}

// A draft line of the shown return, as the picker leaves it.
void addDraft(Db& db, const QString& key, const QString& number, const QString& code,
              const QString& price, qint64 qty, const QString& serial = {}) {
    // The price must be a valid amount, as the parse result is used unchecked.
    const Currency p = *Currency::parse(price);
    // The goods columns are copied from kcxx, so a code that is not there inserts nothing. The
    // amount is worked out here as price times quantity: 12.5 x 5 gives 62.5.
    db.exec(u"insert into thinfo (thid, thid_bak, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, ch_id) "
            "select ?, ?, spbh, spmc, peijian, '黑', dw, cd, ?, ?, ?, ? from kcxx where spbh=?"_s,
            {number, key, bindable(p), qty, bindable(p * qty), serial, code});
}

TEST_F(ReturnWindowTest, PrintsTheReturnBeingEntered) {
    program.copyReports();
    open();
    header();
    // Written straight to the table, because the picker would refuse the same serial twice.
    addDraft(db(), key(), billNo(), u"P1"_s, u"790"_s, 1, u"A"_s);
    addDraft(db(), key(), billNo(), u"P1"_s, u"790"_s, 1, u"A"_s);
    // The rows were added behind the window's back; without a refresh its lines would not include
    // them.
    lines().refresh();
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"选择的退货商品中有重复串号：A，请检查！"_s});
    EXPECT_TRUE(modals.opened().isEmpty());

    // The highest id is the line added last, so the serials are now A and B and the return can be
    // printed.
    db().exec(u"update thinfo set ch_id='B' where id=(select max(id) from thinfo)"_s);
    addDraft(db(), key(), billNo(), u"G1"_s, u"12.5"_s, 5);
    lines().refresh();
    // Index 1 is 挂帐. Mode and refund are set directly on the window, in place of a run through the
    // refund dialog.
    find<QComboBox>(u"Cmbtkfs"_s)->setCurrentIndex(1);
    find<QLabel>(u"Lblyitui"_s)->setText(u"100"_s);
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        // A failed ASSERT leaves only this step, not the whole test, but it keeps a null preview
        // from being used below.
        ASSERT_TRUE(preview);
        Report& r = preview->report();
        EXPECT_EQ(r.memoText(u"Meo_thdh"), billNo());
        EXPECT_EQ(r.memoText(u"Meo_Ghs"), u"甲"_s);
        EXPECT_EQ(r.memoText(u"Meo_thck"), u"总仓"_s);
        EXPECT_EQ(r.memoText(u"Meo_tkfs"), u"挂帐"_s);
        // The total in words: 790 + 790 + 62.50 = 1642.50.
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"壹仟陆佰肆拾贰元伍角整"_s);
        EXPECT_EQ(r.memoText(u"Meo_ytje"), u"1642.50"_s);
        EXPECT_EQ(r.memoText(u"Meo_yt"), u"100.00"_s);
        // What is still owed after the refund: 1642.50 - 100 = 1542.50.
        EXPECT_EQ(r.memoText(u"Meo_wtje"), u"1542.50"_s);
    });
    messages.clear();
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
    EXPECT_TRUE(messages.shown().isEmpty());
}

} // namespace
