/*
 * Tests picking goods for a purchase receipt: the picker, the entry and edit dialogs it opens, and
 * the purchase history of a goods item. Picked goods are first staged as rows of templssp, which
 * the picker shows through DM->FDQy_Temp, and are copied to rkinfo under the bill's key when the
 * pick is confirmed. Most tests follow a line along that path and check at each stop what was
 * refused, kept or removed. The picker takes its bill number from a global that SetUp fills, so
 * that must be set before a picker is made.
 */
#include "purchase/frmrksp_select.h"
#include "purchase/frmrksp_select_add.h"
#include "purchase/frmrksp_select_edit.h"
#include "purchase/frmrksp_select_rkinfo.h"
#include "receiptwindow.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;
using namespace receipt_steps;

namespace {

const QString Bill = u"RK201810080001"_s;

class ReceiptPickerTest : public ReceiptWindowTest {
protected:
    void SetUp() override {
        ReceiptWindowTest::SetUp();
        CgrkPickBillNo = Bill;
    }
    // The dataset shared by the picker and its dialogs. It shows only the rows its query selects,
    // while stagedRows() counts the whole table, other computers' rows included.
    DataSet& staged() { return *DM->FDQy_Temp; }
    qint64 stagedRows() { return count(u"select count(*) from templssp"_s); }
    qint64 draftRows() {
        // Draft lines are keyed by bill number and computer name together, so only this computer's
        // draft of the bill is counted.
        return count(u"select count(*) from rkinfo where rkid_bak=?"_s, {Bill + LocalComputerName()});
    }

    // The entry dialog on the phone, as the picker opens it.
    std::unique_ptr<Tfrmrksp_select_add> entry() {
        // The dialog is used here without a picker, so the test itself opens the dataset that its
        // new rows are expected in.
        staged().setTable(u"templssp"_s);
        staged().open(u"select * from templssp order by id"_s);
        auto dlg = std::make_unique<Tfrmrksp_select_add>();
        ReceiptLineValues v;
        v.spbh = u"P1"_s;
        v.spmc = u"手机甲"_s;
        v.price = u"1000"_s;
        dlg->fill(v);
        // Shown without blocking, so the test can type and click and then look at the dialog after
        // a refusal.
        dlg->show();
        Settle();
        return dlg;
    }

    std::unique_ptr<Tfrmrksp_select> picker() {
        auto p = std::make_unique<Tfrmrksp_select>();
        p->show();
        Settle();
        return p;
    }
};

struct SerialCase {
    const char* what;
    QString memo;
    QString quantity; // typed after the serials; empty: as they set it
    QString message;
};

TEST_F(ReceiptPickerTest, TheEntryDialogRefusesBadSerialLinesAndStagesNothing) {
    // Lines are numbered from 1, so the blank one is “2”. It is refused because it holds spaces.
    // In the last case OLD1 is found although it was typed with blanks around it.
    const SerialCase cases[] = {
        {"blank line", u"SN1\n  \nSN2"_s, {}, u"手机串号栏内第“2”行夹带有空格！"_s},
        {"count differs from quantity", u"SN1\nSN2"_s, u"3"_s, u"手机串号数量与进货数量不相等！"_s},
        {"typed twice", u"SN1\nSN2\nSN1"_s, {}, u"输入的有重复串号：SN1，请检查！"_s},
        {"in stock already", u"SN5\n OLD1 "_s, {}, u"串号：OLD1与数据库中已有串号重复！请检查。"_s},
    };
    for (const SerialCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog for each case, so nothing typed in one carries over to the next.
        auto dlg = entry();
        // Serials go in before the quantity, because typing them sets it: two serials give 2,
        // which the second case then overtypes with 3.
        Type(Find(dlg.get(), u"MeoCh"_s), c.memo);
        if (!c.quantity.isEmpty())
            Type(Find(dlg.get(), u"Edtjhsl"_s), c.quantity);
        // A serial typed twice is already reported while typing; only the message from OK is
        // counted below.
        messages.clear();
        Click(Find(dlg.get(), u"Btnok"_s));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().icon, Msg::Icon::Information);
        EXPECT_TRUE(dlg->isVisible());
        // One bad serial rejects the whole entry: SN5 in the last case is fine by itself but is
        // not staged either.
        EXPECT_EQ(stagedRows(), 0);
    }
}

TEST_F(ReceiptPickerTest, TheQuantityFollowsTheSerialsAndEachSerialIsOneLine) {
    auto dlg = entry();
    auto* quantity = Find<QLineEdit>(dlg.get(), u"Edtjhsl"_s);
    auto* memo = Find<QPlainTextEdit>(dlg.get(), u"MeoCh"_s);
    Type(memo, u"A\nB\n\nC\n"_s);
    // Empty lines are not counted: A, B and C make 3.
    EXPECT_EQ(quantity->text(), u"3"_s);
    Type(memo, u"A\nA"_s); // pointed out while typing, the text kept
    EXPECT_EQ(messages.texts(), QStringList{u"输入的有重复串号：A，请检查！"_s});
    EXPECT_EQ(memo->toPlainText(), u"A\nA"_s);
    // With only blanks left there is no serial to set the quantity, so the 0 is the operator's own
    // and becomes 1 when the box is left.
    Type(memo, u"  "_s);
    quantity->setText(u"0"_s);
    leave(dlg.get(), quantity);
    EXPECT_EQ(quantity->text(), u"1"_s);

    // Two writings of one handset are one serial twice; each is staged in its one form.
    Type(memo, u"SN1 \nsn1\nSN2"_s);
    messages.clear();
    Click(Find(dlg.get(), u"Btnok"_s));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(messages.texts().value(0), u"输入的有重复串号：SN1，请检查！"_s);
    // Three spellings that must end up plain: small letters with a trailing blank, full-width
    // characters, and a zero-width space inside the serial. They are stored as SN1, SN2 and SN3.
    Type(memo, u"sn1 \n\uFF33\uFF2E\uFF12\nSN\u200B3"_s);
    Type(Find(dlg.get(), u"Cmbys"_s), u" 黑 "_s);
    Click(Find(dlg.get(), u"Btnok"_s));
    EXPECT_FALSE(dlg->isVisible());
    const Result rows = db().query(u"select * from templssp order by id"_s);
    // The quantity of 3 is split into one row per serial, in the order typed, each with quantity 1
    // and the price of one piece as its amount.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.rows[0].text(u"ch_id"), u"SN1"_s);
    EXPECT_EQ(rows.rows[1].text(u"ch_id"), u"SN2"_s);
    EXPECT_EQ(rows.rows[2].text(u"ch_id"), u"SN3"_s);
    EXPECT_EQ(rows.rows[2].text(u"ys"), u"黑"_s);
    EXPECT_EQ(rows.rows[2].integer(u"sl"), 1);
    EXPECT_EQ(rows.rows[2].money(u"zje"), Currency(1000));
    EXPECT_EQ(staged().rowCount(), 3); // the picker's grid shows them at once
}

TEST_F(ReceiptPickerTest, WithoutSerialsTheOperatorIsAsked) {
    auto dlg = entry();
    Type(Find(dlg.get(), u"Edtjhjg"_s), u"12.5"_s);
    Type(Find(dlg.get(), u"Edtjhsl"_s), u"4"_s);
    // Answers the next question only. The second click on OK has no answer queued, and the line
    // goes through.
    messages.answer(Msg::Answer::No);
    Click(Find(dlg.get(), u"Btnok"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"确实不输入串号吗？"_s});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(stagedRows(), 0);
    Click(Find(dlg.get(), u"Btnok"_s));
    auto row = db().first(u"select * from templssp"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer(u"sl"), 4);
    // Without serials the goods stay on one line: 4 x 12.5 = 50.
    EXPECT_EQ(row->money(u"zje"), Currency(50));
    // The missing serial is stored as NULL, not as an empty text.
    EXPECT_TRUE(row->isNull(u"ch_id"));
}

TEST_F(ReceiptPickerTest, EveryOpeningStartsEmptyAndAsksBeforeCopying) {
    db().exec(u"insert into templssp (spbh, sl) values ('X', 1)"_s); // left by another picker
    {
        modals.then(enter(u"8"_s, {}, u"2"_s));
        auto p = picker();
        // Opening the picker clears staged rows left behind, so the inserted row neither shows nor
        // gets copied with this pick.
        EXPECT_EQ(staged().rowCount(), 0);
        EXPECT_EQ(DM->FDQuery8->rowCount(), 2);
        pick(*p, 1);
        Click(Find(p.get(), u"Btnok"_s)); // confirmed: copied on closing
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(draftRows(), 1);
        // Copying moves the rows: once they are in rkinfo, none stay staged.
        EXPECT_EQ(stagedRows(), 0);
    }
    // The confirmation above does not carry over to this opening.
    modals.then(enter(u"8"_s, {}, u"1"_s)).then(enter(u"9"_s, {}, u"1"_s));
    auto p = picker();
    messages.clear();
    pick(*p, 1);
    // Queued after the pick, since the pick asks about the missing serial first and would use up
    // the answer.
    messages.answer(Msg::Answer::Cancel);
    p->close();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(messages.texts(), (QStringList{u"确实不输入串号吗？"_s, u"表格内所选商品是否要保存？"_s}));
    // Cancel calls off the closing and keeps the staged line, so the operator can go on picking.
    EXPECT_EQ(stagedRows(), 1);

    pick(*p, 1);
    messages.answer(Msg::Answer::No);
    // Escape must go through the same question as close(). Answered with No, it drops both staged
    // lines and leaves the one drafted in the first opening.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p.get(), &esc);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(draftRows(), 1);
    EXPECT_EQ(stagedRows(), 0);
}

// Another computer picks on the same file meanwhile: this picker neither
// empties, shows, counts nor copies its staged line, and what this one
// stages is this computer's.
TEST_F(ReceiptPickerTest, APickerKeepsToItsOwnComputersStagedLines) {
    db().exec(
        u"insert into templssp (spbh, spmc, sl, ch_id, computer) values ('B1', '乙机', 1, 'SN-B', 'OTHER-PC')"_s);
    modals.then(enter(u"1000"_s, u"SN-A"_s));
    auto p = picker();
    EXPECT_EQ(staged().rowCount(), 0);
    pick(*p, 0);
    ASSERT_EQ(staged().rowCount(), 1);
    EXPECT_EQ(staged().currentRow().text(u"computer"), LocalComputerName());
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_FALSE(p->isVisible());
    // group_concat joins the serials of all rows into one text, so a missing row and an extra one
    // both fail the check.
    EXPECT_EQ(db().scalar(u"select group_concat(ch_id) from rkinfo"_s).toString(), u"SN-A"_s);
    EXPECT_EQ(db().scalar(u"select group_concat(ch_id) from templssp"_s).toString(), u"SN-B"_s);
}

TEST_F(ReceiptPickerTest, OkRefusesASerialStagedTwiceAndAnEmptyPick) {
    modals.then(enter(u"1000"_s, u"SN1 "_s)).then(enter(u"1000"_s, u"SN1"_s));
    auto p = picker();
    // Nothing is picked yet, so OK opens no dialog and both queued steps are still there for the
    // picks below.
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_EQ(messages.last().text, u"还没有选择明细商品，请在第一个表格内双击或按回车选取！"_s);
    EXPECT_TRUE(p->isVisible());

    // Each entry dialog accepts SN1, as it does not look at what is already staged. The repeat is
    // found when the picker's OK goes through the staged lines.
    pick(*p, 0);
    pick(*p, 0);
    messages.clear();
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"选择的入库商品中有重复串号：SN1，请检查！"_s});
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(draftRows(), 0);

    // The staged line is edited to another serial; then the pick goes through.
    modals.then([](QDialog& d) {
        // The flag tells the edit dialog whether its line comes from the bill or from the picker's
        // staged lines.
        EXPECT_FALSE(RkspEditFromBill);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtch"_s)->text(), u"SN1"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lbldqkc"_s)->text(), u"0"_s);
        Type(Find(&d, u"Edtch"_s), u"SN2"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    // The edit acts on the current row, here the second SN1; the first keeps its serial.
    staged().setCurrent(1);
    Find<QAction>(p.get(), u"SubMenu_Edit"_s)->trigger();
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(db().query(u"select ch_id from rkinfo order by id"_s).rows.size(), 2);
    EXPECT_EQ(db().scalar(u"select ch_id from rkinfo order by id desc"_s).toString(), u"SN2"_s);
}

// A staged line holds what the table holds: its grid cells and footer, the
// edit dialog opened on it and the line copied into the receipt.
TEST_F(ReceiptPickerTest, AStagedLineKeepsItsPriceThroughGridEditAndCopy) {
    modals.then(enter(u"33.5"_s, {}, u"3"_s));
    auto p = picker();
    pick(*p, 1);
    auto* grid = Find<DataGrid>(p.get(), u"DBGridEh2"_s);
    EXPECT_EQ(grid->cellText(0, 5), u"33.50"_s);
    // 3 x 33.50 = 100.50. Column 5 is the price and column 7 the amount, and the footer adds up
    // column 7.
    EXPECT_EQ(grid->cellText(0, 7), u"100.50"_s);
    EXPECT_EQ(grid->footerText(7), u"100.50"_s);

    // Only the quantity changes: the price stays.
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhjg"_s)->text(), u"33.5"_s);
        Type(Find(&d, u"Edtjhsl"_s), u"4"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    Find<QAction>(p.get(), u"SubMenu_Edit"_s)->trigger();
    EXPECT_EQ(grid->cellText(0, 5), u"33.50"_s);
    // The amount is worked out again from the unchanged price: 4 x 33.50 = 134.00.
    EXPECT_EQ(grid->cellText(0, 7), u"134.00"_s);
    EXPECT_EQ(grid->footerText(7), u"134.00"_s);

    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_FALSE(p->isVisible());
    auto line = db().first(u"select * from rkinfo"_s);
    ASSERT_TRUE(line);
    // The raw value counts ten-thousandths, so 335000 is 33.5. This checks the stored price
    // exactly, without the rounding of a display.
    EXPECT_EQ(line->money(u"jhj"), Currency::fromRaw(335000));
    EXPECT_EQ(line->integer(u"sl"), 4);
    EXPECT_EQ(line->money(u"zje"), Currency(134));
}

TEST_F(ReceiptPickerTest, SearchMatchesEveryFilledBoxAsPartOfItsColumn) {
    // One category name is contained in the other, so a search for 手机 must find both items; an
    // exact comparison would find only P1.
    db().exec(u"update kcxx set lbmc='手机配件' where spbh='A1'"_s);
    db().exec(u"update kcxx set lbmc='手机', cd='O''Neill' where spbh='P1'"_s);
    auto p = picker();
    auto* category = Find<QComboBox>(p.get(), u"Cmbsplb"_s);
    category->setEditText(u"手机"_s);
    Click(Find(p.get(), u"Btnsearch"_s));
    EXPECT_EQ(DM->FDQuery8->rowCount(), 2);
    // The category box is still filled and both conditions must hold, which leaves only P1, made
    // by O'Neill.
    Type(Find(p.get(), u"Edtcd"_s), u"'N"_s); // a quote is simply looked for
    Click(Find(p.get(), u"Btnsearch"_s));
    ASSERT_EQ(DM->FDQuery8->rowCount(), 1);
    EXPECT_EQ(DM->FDQuery8->row(0).text(u"spbh"), u"P1"_s);
    EXPECT_TRUE(messages.shown().isEmpty());

    Click(Find(p.get(), u"Btnclear"_s));
    EXPECT_EQ(category->currentText(), QString());
    EXPECT_EQ(DM->FDQuery8->rowCount(), 1); // not searched again
    Find<QAction>(p.get(), u"SubMenu_ShowAll"_s)->trigger();
    EXPECT_EQ(DM->FDQuery8->rowCount(), 2);
    p->close();
}

TEST_F(ReceiptPickerTest, PurchaseHistoryOfAGoodsItemWithASupplierFilter) {
    // Of the five rows, three belong in the history of A1: the sale (xs) and the row of P1 must
    // stay out.
    db().execScript(uR"(
        insert into spzhd (bj, djh, kdrq, spbh, ghs, dj, sl, zje) values
            ('rk', 'RK1', '2018-10-01', 'A1', '华南通讯', 5, 10, 50),
            ('tk', 'TH1', '2018-10-02', 'A1', '华南通讯', 5, -2, -10),
            ('rk', 'RK2', '2018-10-03', 'A1', '华北数码', 6, 1, 6),
            ('xs', 'XS1', '2018-10-04', 'A1', '华北数码', 9, -1, -9),
            ('rk', 'RK3', '2018-10-05', 'P1', '华南通讯', 900, 1, 900);
    )"_s);
    // The dialog's checks have to run inside this step, because its query is closed again once the
    // history has been left.
    modals.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"商品“耳机乙”的进货历史记录"_s);
        EXPECT_EQ(HandOverKey, u"A1"_s);
        auto* grid = Find<DataGrid>(&d, u"DBGridEh1"_s);
        EXPECT_EQ(DM->FDQuery7->rowCount(), 3);
        // 50 - 10 + 6 = 46; the return counts with its negative amount.
        EXPECT_EQ(grid->footerText(5), u"46.00"_s); // net of the return
        auto* supplier = Find<QComboBox>(&d, u"Cmbghs"_s);
        Type(supplier, u"hb"_s);
        EXPECT_EQ(DM->FDQuery7->rowCount(), 0); // "hb" is in no name
        // Leaving the box turns the letters into the supplier whose name has those initials, hb
        // for 华北, and filters by the full name.
        leave(&d, supplier);
        EXPECT_EQ(supplier->currentText(), u"华北数码"_s);
        EXPECT_EQ(DM->FDQuery7->rowCount(), 1);
        Click(Find(&d, u"SpeedButton3"_s));
        EXPECT_EQ(supplier->currentText(), QString());
        EXPECT_EQ(DM->FDQuery7->rowCount(), 3);
    });
    OpenPurchaseHistory(u"A1"_s, u"耳机乙"_s, nullptr);
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmrksp_select_rkinfo"_s});
    EXPECT_FALSE(DM->FDQuery7->isOpen());

    // Without purchases there is only a message, and the count of opened dialogs stays at 1.
    OpenPurchaseHistory(u"Z9"_s, u"无"_s, nullptr);
    EXPECT_EQ(messages.texts(), QStringList{u"没有该商品的进货记录！"_s});
    EXPECT_EQ(modals.opened().size(), 1);
}

} // namespace
