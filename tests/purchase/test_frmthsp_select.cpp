/*
 * Tests picking goods for a purchase return, with the dialogs that enter and edit a line. The
 * picker lists what one supplier holds in one warehouse, stages the chosen lines in templssp and
 * copies them to thinfo on OK. Most of the checks are about limits: a line may not exceed what is
 * available, and a serial must belong to the holding and appear only once. Bill, supplier and
 * warehouse reach the picker through globals, so SetUp fills them before one is made. Some tests
 * run a dialog without the picker and open the dataset it writes to themselves.
 */
#include "kit/grid/datagrid.h"
#include "kit/ui/numberbox.h"
#include "purchase/frmthsp_select.h"
#include "purchase/frmthsp_select_add.h"
#include "purchase/frmthsp_select_edit.h"
#include "returnwindow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

using namespace Qt::StringLiterals;
using namespace return_steps;

namespace {

const QString Bill = u"TH201810090001"_s;

class ReturnPickerTest : public ReturnWindowTest {
protected:
    void SetUp() override {
        ReturnWindowTest::SetUp();
        CgthPickBillNo = Bill;
        CgthPickSupplier = u"甲"_s;
        CgthPickWarehouse = u"总仓"_s;
    }
    qint64 stagedRows() { return count(u"select count(*) from templssp"_s); }
    // The value of thid_bak that marks this computer's draft lines of the bill.
    QString draftKey() { return Bill + LocalComputerName(); }

    std::unique_ptr<Tfrmthsp_select> picker() {
        auto p = std::make_unique<Tfrmthsp_select>();
        p->show();
        Settle();
        return p;
    }
    QStringList listed() {
        QStringList codes;
        for (int i = 0; i < DM->FDQuery8->rowCount(); ++i)
            codes << DM->FDQuery8->row(i).text(u"spbh");
        // Sorted, so the tests compare which goods are listed and not their order in the grid.
        codes.sort();
        return codes;
    }
};

void pressEnter(QWidget* w) {
    // Sent straight to the widget and handled before the call returns, so the result can be
    // checked on the next line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
}

TEST_F(ReturnPickerTest, ListsTheSuppliersHoldingsInTheWarehouseAndOnlyThoseWithStockWhenTicked) {
    auto p = picker();
    EXPECT_EQ(listed(), (QStringList{u"G1"_s, u"P1"_s, u"X1"_s}));
    auto* stockOnly = Find<QCheckBox>(p.get(), u"CheckBox1"_s);
    EXPECT_EQ(stockOnly->text(), u"只显示有库存"_s);

    // Ticked, the search boxes are ignored; a search keeps the condition.
    Type(Find(p.get(), u"Edtspmc"_s), u"旧"_s);
    // Ticking alone reloads the list at once. The search text counts only when the search button
    // is clicked.
    stockOnly->setChecked(true);
    EXPECT_EQ(listed(), (QStringList{u"G1"_s, u"P1"_s}));
    Click(Find(p.get(), u"Btnsearch"_s));
    EXPECT_TRUE(listed().isEmpty());
    Type(Find(p.get(), u"Edtspmc"_s), u"耳'"_s); // a quote is looked for, not run
    Click(Find(p.get(), u"Btnsearch"_s));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(messages.shown().isEmpty());
    // The name box is emptied first, since a filled box would go on narrowing the search by
    // letters.
    Type(Find(p.get(), u"Edtspmc"_s), {});
    Type(Find(p.get(), u"Edtpyjm"_s), u"sj"_s);
    Click(Find(p.get(), u"Btnsearch"_s));
    EXPECT_EQ(listed(), QStringList{u"P1"_s});

    // Clearing also unticks the box and lists all three holdings again, the empty X1 included.
    Click(Find(p.get(), u"Btnclear"_s));
    EXPECT_FALSE(stockOnly->isChecked());
    EXPECT_EQ(listed().size(), 3);

    // An empty holding is listed but cannot be picked.
    pick(*p, u"X1"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"该商品没有库存了，不能再退货！"_s});
    EXPECT_EQ(messages.last().caption, u"提醒"_s);
    EXPECT_TRUE(modals.opened().isEmpty());
}

// What is available is the holding less what is staged now and what the
// return holds already, over two openings of the picker.
TEST_F(ReturnPickerTest, AvailabilityIsTheHoldingLessStagedAndDrafted) {
    // Each step notes the figure its dialog shows, and the whole series is compared at the end of
    // the test.
    auto available = [](QDialog& d) { return Find<QLabel>(&d, u"Lblkcsl"_s)->text(); };
    QStringList seen;
    modals
        .then([&](QDialog& d) {
            seen << available(d);
            EXPECT_EQ(Find<NumberBox>(&d, u"Edtthjg"_s)->money(), Currency(12)); // the cost price
            Type(Find(&d, u"Edtthsl"_s), u"3"_s);
            Click(Find(&d, u"Btnok"_s));
        })
        .then([&](QDialog& d) {
            seen << available(d);
            // 10 held less 3 staged leaves 7, so 8 is refused. Nothing is staged from this dialog,
            // and the draft gets just the line of 3.
            Type(Find(&d, u"Edtthsl"_s), u"8"_s);
            Click(Find(&d, u"Btnok"_s));
            EXPECT_TRUE(d.isVisible());
        });
    {
        auto p = picker();
        pick(*p, u"G1"_s);
        pick(*p, u"G1"_s);
        EXPECT_EQ(messages.texts(), QStringList{u"退货数量不能大于库存数量！"_s});
        Click(Find(p.get(), u"Btnok"_s));
        EXPECT_FALSE(p->isVisible());
    }
    const auto draft = db().first(u"select * from thinfo where thid_bak=?"_s, {draftKey()});
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->text(u"thid"), Bill);
    EXPECT_EQ(draft->integer(u"sl"), 3);
    EXPECT_EQ(draft->money(u"dj"), Currency(12));
    // 3 x 12 = 36, at the proposed cost price, which the step left as it was.
    EXPECT_EQ(draft->money(u"zje"), Currency(36));
    EXPECT_EQ(stagedRows(), 0);

    modals
        .then([&](QDialog& d) {
            seen << available(d);
            Type(Find(&d, u"Edtthsl"_s), u"4"_s);
            Click(Find(&d, u"Btnok"_s));
        })
        .then([&](QDialog& d) { seen << available(d); })
        .then([&](QDialog& d) {
            // Editing the staged line: the holding less the return's lines;
            // the other staged lines are counted at OK.
            seen << available(d);
            Type(Find(&d, u"Edtthsl"_s), u"8"_s);
            messages.clear();
            Click(Find(&d, u"Btnok"_s));
            EXPECT_EQ(messages.last().text, u"退货数量不能大于库存数量！"_s);
        });
    auto p = picker();
    pick(*p, u"G1"_s);
    pick(*p, u"G1"_s);
    Find<QAction>(p.get(), u"SubMenu_Edit"_s)->trigger();
    // 10 at first, then 10 - 3 staged = 7. In the second opening 10 - 3 drafted = 7, then 7 - 4
    // staged = 3. The edit shows 7 again because it leaves out the staged lines, its own 4 among
    // them.
    EXPECT_EQ(seen, (QStringList{u"10"_s, u"7"_s, u"7"_s, u"3"_s, u"7"_s}));
}

TEST_F(ReturnPickerTest, SerialsAreTickedAmongThoseInStock) {
    // The dialog adds its rows to this dataset, which the picker would otherwise have opened.
    DM->FDQy_Temp->setTable(u"templssp"_s);
    DM->FDQy_Temp->open(u"select * from templssp order by id"_s);
    Tfrmthsp_select_add dlg;
    ReturnLineValues v;
    v.spbh = u"P1"_s;
    v.spmc = u"手机甲"_s;
    v.available = 3;
    v.price = u"800"_s;
    dlg.fill(v);
    dlg.setSerials({u"A"_s, u"B"_s, u"C"_s});
    dlg.show();
    Settle();
    auto* quantity = Find<QLineEdit>(&dlg, u"Edtthsl"_s);
    auto* search = Find<QLineEdit>(&dlg, u"Edtch"_s);
    auto* list = Find<QListWidget>(&dlg, u"CheckList"_s);
    // Expects OK to be refused: the last message must be the given one and the dialog must stay
    // open.
    auto ok = [&](const QString& expected) {
        messages.clear();
        Click(Find(&dlg, u"Btnok"_s));
        EXPECT_EQ(messages.last().text, expected);
        EXPECT_TRUE(dlg.isVisible());
    };

    // The blanks around the serial are dropped. Enter ticks B, the quantity follows the ticks, and
    // the box is emptied for the next serial.
    search->setText(u" B "_s);
    pressEnter(search);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(quantity->text(), u"1"_s);
    EXPECT_TRUE(search->text().isEmpty());
    // An empty box is answered like an unknown serial, with nothing in the place of the number.
    for (const QString& typed : {u"Z"_s, QString()}) {
        messages.clear();
        search->setText(typed);
        pressEnter(search);
        EXPECT_EQ(messages.texts(), QStringList{u"没有找到这个串号：%1！"_s.arg(typed)});
    }

    Find<QAction>(&dlg, u"SubMenu_Select_all"_s)->trigger();
    EXPECT_EQ(quantity->text(), u"3"_s);
    Find<QAction>(&dlg, u"SubMenu_UnSelect_all"_s)->trigger();
    EXPECT_EQ(quantity->text(), u"0"_s);
    ok(u"退货数量不能为0！"_s);
    // Typing a quantity ticks nothing, so the figure alone is not enough for goods that have
    // serials.
    quantity->setText(u"1"_s);
    ok(u"请选择要退货的手机串号！\r\n\r\n在表内用↑、↓键选中串号后按空格键打勾，"
       "或在“直接输入要退货的手机串号”栏内输入串号后按回车键。"_s);
    // Nothing is ticked here either, yet the stock limit is what gets reported, so it is checked
    // before the serials.
    quantity->setText(u"4"_s);
    ok(u"退货数量不能大于库存数量！"_s);
    tick(dlg, {u"A"_s, u"C"_s});
    EXPECT_EQ(quantity->text(), u"2"_s);
    // Two serials stay ticked while the quantity is set back to 1, and OK refuses the mismatch.
    quantity->setText(u"1"_s);
    ok(u"选取退货的手机串号数量与退货手机数量不相等！"_s);
    EXPECT_EQ(stagedRows(), 0);

    quantity->setText(u"2"_s);
    Click(Find(&dlg, u"Btnok"_s));
    EXPECT_FALSE(dlg.isVisible());
    const Result rows = db().query(u"select * from templssp order by id"_s);
    // One row per ticked serial, each with quantity 1 and the price of one piece, although the
    // quantity typed was 2.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.rows[0].text(u"ch_id"), u"A"_s);
    EXPECT_EQ(rows.rows[1].text(u"ch_id"), u"C"_s);
    for (const Row& r : rows.rows) {
        EXPECT_EQ(r.integer(u"sl"), 1);
        EXPECT_EQ(r.money(u"zje"), Currency(800));
        EXPECT_EQ(r.text(u"spmc"), u"手机甲"_s);
    }
}

// The picker offers the serials of the holding only, and refuses one
// staged twice.
TEST_F(ReturnPickerTest, TheSerialListIsTheHoldingsAndOkRefusesASerialTwice) {
    QStringList offered;
    auto enterA = [&](QDialog& d) {
        auto* list = Find<QListWidget>(&d, u"CheckList"_s);
        // The step runs twice; without this the second run would add its serials to those of the
        // first.
        offered.clear();
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        tick(d, {u"A"_s});
        Click(Find(&d, u"Btnok"_s));
    };
    modals.then(enterA).then(enterA);
    auto p = picker();
    pick(*p, u"P1"_s);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{u"A"_s, u"B"_s, u"C"_s})); // not 乙's D
    // A is offered again although it is already staged, so the repeat can only be caught by the
    // picker's OK.
    pick(*p, u"P1"_s);
    messages.clear();
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"选择的退货商品中有重复串号：A，请检查！"_s});
    EXPECT_TRUE(p->isVisible());
}

// The edit dialog's serial checks, on a draft line of serial A.
TEST_F(ReturnPickerTest, EditingASerialLine) {
    // The draft line is written directly and opened in FDQuery1, the dataset the dialog edits when
    // the line comes from the bill.
    db().exec(u"insert into thinfo (thid, thid_bak, spbh, spmc, dj, sl, zje, ch_id) "
              "values (?, ?, 'P1', '手机甲', 790, 1, 790, 'A')"_s,
              {Bill, draftKey()});
    DataSet& rows = *DM->FDQuery1;
    rows.setTable(u"thinfo"_s);
    rows.open(u"select * from thinfo where thid_bak=?"_s, {draftKey()});
    // The refused cases come first and leave serial A on the line. The last one is posted and
    // changes the row, so it has to stay last.
    const struct {
        const char* what;
        QString serial, quantity, message;
        bool posted;
    } cases[] = {
        {"serial cleared", {}, u"1"_s,
         u"如果不输入串号，而之前入库又有串号，那么本次不输入\r\n\r\n串号将可能导致软件出现错误！"_s, false},
        {"another supplier's serial", u"D"_s, u"1"_s,
         u"您输入的串号：D 与该商品信息不对应，\r\n\r\n请核查仓库、供货商等信息！"_s, false},
        {"no such serial", u"Q"_s, u"1"_s, u"您输入的串号：Q 与该商品信息不对应，\r\n\r\n请核查仓库、供货商等信息！"_s,
         false},
        {"another serial in stock, quantity back to 1", u" B "_s, u"2"_s, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the dialog is made, so that it works on the bill's line and not on a staged
        // one.
        ThspEditFromBill = true;
        Tfrmthsp_select_edit dlg;
        ReturnLineValues v;
        v.spbh = u"P1"_s;
        v.available = 3;
        v.price = u"790"_s;
        v.quantity = u"1"_s;
        v.serial = rows.currentRow().text(u"ch_id");
        dlg.fill(v);
        dlg.show();
        Settle();
        Type(Find(&dlg, u"Edtch"_s), c.serial);
        Find<QLineEdit>(&dlg, u"Edtthsl"_s)->setText(c.quantity);
        messages.clear();
        Click(Find(&dlg, u"Btnok"_s));
        EXPECT_EQ(dlg.isVisible(), !c.posted);
        if (!c.posted) {
            EXPECT_EQ(messages.texts(), QStringList{c.message});
        }
    }
    const auto row = db().first(u"select * from thinfo"_s);
    EXPECT_EQ(row->text(u"ch_id"), u"B"_s);
    // The last case typed a quantity of 2, but a line with a serial is always a single piece and
    // is stored as 1.
    EXPECT_EQ(row->integer(u"sl"), 1);
}

// Leaving the quantity of a line edit: a figure too large to convert is
// said to be so, naming the box, and so is one above the stock; the box
// keeps the focus either way.
TEST_F(ReturnPickerTest, LeavingTheEditedQuantityChecksIt) {
    // The first figure has twenty digits and does not fit into 64 bits, so it gets a message of
    // its own instead of the stock one. Of the others, 4 is above the 3 available, while 3 is
    // exactly the limit and is taken.
    const struct {
        QString quantity, message; // empty: taken
    } cases[] = {
        {u"99999999999999999999"_s, u"“退货数量”超出计算范围！请输入不超过 9223372036854775807 的整数。"_s},
        {u"4"_s, u"退货数量不能大于库存数量！"_s},
        {u"3"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity.toStdString());
        Tfrmthsp_select_edit dlg;
        ReturnLineValues v;
        v.spbh = u"G1"_s;
        v.available = 3;
        v.price = u"12"_s;
        dlg.fill(v);
        dlg.show();
        Settle();
        auto* quantity = Find<QLineEdit>(&dlg, u"Edtthsl"_s);
        quantity->setText(c.quantity);
        messages.clear();
        // The event is sent by hand, so the check on leaving the box runs without the focus having
        // to move to another widget.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(quantity, &out);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

} // namespace

namespace {

// Price protections can push a cost price below 0; the return never
// proposes a price below 0.
TEST_F(ReturnPickerTest, ACostPriceBelowZeroIsProposedAsZero) {
    // Changed before the picker opens, so that its list is read with the negative cost price.
    db().exec(u"update kcxx set cbj=-2.0765 where spbh='G1'"_s);
    // Starts at 1, so the check for 0 below fails if the step never runs.
    Currency proposed(1);
    modals.then([&](QDialog& d) {
        proposed = *Find<NumberBox>(&d, u"Edtthjg"_s)->money();
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtthjg"_s)->text(), u"0"_s);
        // OK without touching the other boxes: the proposed price must also be accepted and staged
        // as 0.
        Click(Find(&d, u"Btnok"_s));
    });
    auto p = picker();
    pick(*p, u"G1"_s);
    EXPECT_EQ(proposed, Currency());
    EXPECT_EQ(db().first(u"select jhj from templssp"_s)->money(u"jhj"), Currency());
}

} // namespace
