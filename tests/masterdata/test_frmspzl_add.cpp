/*
 * Tests the dialog that adds and edits goods by building it directly on the shared data set,
 * without the catalogue window around it. SpzlAddMode chooses the mode and is set before the
 * dialog is built; in edit mode the current row of the data set fills the boxes. A test then types
 * into the boxes, leaves them to start the lookups, saves, and compares the messages, the focus
 * and the stored rows. The category picker runs nested inside a click and is driven by a queued
 * callback.
 */
#include "masterdata/frmspzl_add.h"
#include "support/support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// SetUp() opens the data set, so a test that inserts goods by SQL must refresh it before building
// the dialog in edit mode.
class GoodsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The short codes and rates are what the lookups return later: T gives 台, B gives 部, and
        // 耳机 brings 0.5, 3 and 0.
        db().execScript(uR"(
            insert into jldw (id, dwmc, pyjm) values (1, '台', 'T'), (2, '部', 'B');
            update splb set haschild=1 where lb_name='配件类';
            insert into splb (id, pid, lb_name, pyjm, haschild, gdtc, sjtc, lrtc) values
                (2, 0, '手机', 'SJ', 0, 5, 1.5, 2),
                (3, 1, '耳机', 'EJ', 0, 0.5, 3, 0);
        )"_s);
        // The dialog saves through this data set, so it has to know its table and be open even
        // when there are no goods yet.
        grid().setTable(u"kcxx"_s);
        grid().open(u"select * from kcxx order by id"_s);
    }

    Db& db() { return program.db(); }
    DataSet& grid() { return *DM->FDQuery8; }
    // Reads either kind of box: a combo box is tried first, and anything else is taken to be a
    // line edit, so the name must belong to one of the two.
    static QString text(QWidget* dlg, const QString& name) {
        QWidget* w = Find(dlg, name);
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        return qobject_cast<QLineEdit*>(w)->text();
    }
    static void type(QWidget* dlg, const QString& name, const QString& value) {
        Type(Find(dlg, name), value);
    }
    // Gives the box the focus and takes it away again, as leaving it does.
    static void leave(QWidget* dlg, const QString& name) {
        QWidget* box = Find(dlg, name);
        // A widget receives the keyboard focus only in the active window, so the dialog is
        // activated first; otherwise no focus would be there to lose and the lookup would not
        // start.
        QApplication::setActiveWindow(dlg);
        box->setFocus();
        Settle();
        box->clearFocus();
        Settle();
    }
    static void click(QWidget* dlg, const QString& name) { Click(Find(dlg, name)); }
    // Key by key, as the operator types, so that whatever the box does
    // while typing happens.
    static void press(QWidget* dlg, const QString& name, const QString& keys) {
        QWidget* box = Find(dlg, name);
        QApplication::setActiveWindow(dlg);
        box->setFocus();
        Settle();
        for (QChar ch : keys) {
            // Qt's key codes for letters are those of the capitals, so 'b' is sent with the code
            // of B, while the event's text keeps the small letter that ends up in the box.
            const int key = ch.toUpper().unicode();
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &up);
        }
    }

    // The stored pyjm NJYX differs on purpose from NJY, which the name alone would give, so a test
    // can tell a loaded code from a recomputed one. Calls differ only in the item code.
    void addItem(const QString& code) {
        db().exec(
            u"insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, bxsj, lbmc, kcsl, jj, sj, pfj, zjjj, "
            u"cbj, kcsx, kcxx, gdtc, sjtc, lrtc, bz) values (?, '诺基亚', 'NJYX', '电池', '台', '芬兰', 6, "
            u"'手机', 3, 12.5, 20, 18, 12, 11, 10, 1, 1, 0, 0.5, '备注')"_s,
            {code});
    }

    // Declared first and therefore destroyed last, after the two scripts; a dialog local to a test
    // is gone even before them.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

TEST_F(GoodsDialogTest, AddsItemsOneAfterAnotherKeepingCategoryAndRates) {
    SpzlAddMode = true;
    Tfrmspzl_add dlg(grid());
    // Passes the category and its rates as the catalogue would; 15000 is 1.5 in ten-thousandths.
    dlg.presetCategory(u"手机"_s, {Currency(5), Currency::fromRaw(15000), Currency(2)});
    dlg.show();
    Settle();
    EXPECT_EQ(dlg.windowTitle(), u"新增商品资料"_s);
    // With no goods in the table the numbering starts at 000001; after the first save it moves on
    // to 000002.
    EXPECT_EQ(text(&dlg, u"Edtspbh"_s), u"000001"_s);
    EXPECT_EQ(text(&dlg, u"Edtbxsj"_s), u"12"_s);
    EXPECT_EQ(text(&dlg, u"Edtjj"_s), u"0"_s);
    EXPECT_EQ(text(&dlg, u"Edtlb"_s), u"手机"_s);
    EXPECT_EQ(Find<QComboBox>(&dlg, u"Edtdw"_s)->count(), 2);
    EXPECT_EQ(Find<QComboBox>(&dlg, u"Edtlb"_s)->count(), 2); // 手机 and 耳机, never 配件类

    type(&dlg, u"Edtspmc"_s, u"华为手机"_s);
    EXPECT_EQ(text(&dlg, u"Edtpyjm"_s), u"HWSJ"_s);
    // T is the short code of 台. The replacement happens when the box loses the focus, not while
    // typing.
    type(&dlg, u"Edtdw"_s, u"T"_s);
    leave(&dlg, u"Edtdw"_s);
    EXPECT_EQ(text(&dlg, u"Edtdw"_s), u"台"_s);
    type(&dlg, u"Edtjj"_s, u"1200.5"_s);
    // A quote is accepted in this box and must arrive unchanged in the table; in the item code it
    // is refused.
    type(&dlg, u"Edtcd"_s, u"O'Neill"_s);
    click(&dlg, u"BtnSave"_s);

    EXPECT_EQ(messages.last().text, u"商品添加成功！"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Information);
    auto row = db().first(u"select * from kcxx"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"spbh"), u"000001"_s);
    EXPECT_EQ(row->text(u"pyjm"), u"HWSJ"_s);
    EXPECT_EQ(row->text(u"dw"), u"台"_s);
    EXPECT_EQ(row->text(u"cd"), u"O'Neill"_s);
    EXPECT_EQ(row->text(u"lbmc"), u"手机"_s);
    EXPECT_EQ(row->integer(u"kcsl"), 0);
    EXPECT_EQ(row->integer(u"bxsj"), 12);
    // 1200.5 in ten-thousandths: 1200.5 × 10000 = 12005000.
    EXPECT_EQ(row->money(u"jj"), Currency::fromRaw(12005000));
    EXPECT_EQ(row->money(u"sjtc"), Currency::fromRaw(15000));
    EXPECT_EQ(grid().rowCount(), 1);

    // Ready for the next item.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(text(&dlg, u"Edtspbh"_s), u"000002"_s);
    EXPECT_EQ(text(&dlg, u"Edtspmc"_s), QString());
    EXPECT_EQ(text(&dlg, u"Edtdw"_s), QString());
    EXPECT_EQ(text(&dlg, u"Edtjj"_s), u"0"_s);
    EXPECT_EQ(text(&dlg, u"Edtlb"_s), u"手机"_s);
    EXPECT_EQ(text(&dlg, u"Edtsjtcl"_s), u"1.5"_s);
    // The focus is back at the first box, so the operator can type the next item at once.
    EXPECT_EQ(dlg.focusWidget(), Find(&dlg, u"Edtspbh"_s));

    // The blanks around the code are cut off before the comparison; otherwise this would pass as a
    // new code.
    type(&dlg, u"Edtspbh"_s, u" 000001 "_s);
    type(&dlg, u"Edtspmc"_s, u"荣耀"_s);
    click(&dlg, u"BtnSave"_s);
    EXPECT_EQ(messages.last().text, u"商品编号号重复，请检查！"_s);
    EXPECT_EQ(messages.last().caption, u"提示"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
    EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), 1);
    EXPECT_TRUE(dlg.isVisible());

    // The accessories category typed by hand exists, so it is accepted.
    type(&dlg, u"Edtspbh"_s, u"P1"_s);
    // The list does not offer 配件类, but the check on saving asks whether the category exists. The
    // name 荣耀 is still in its box, because the refused save cleared nothing.
    type(&dlg, u"Edtlb"_s, u"配件类"_s);
    click(&dlg, u"BtnSave"_s);
    EXPECT_EQ(messages.last().text, u"商品添加成功！"_s);
}

// One failing save: what goes into the boxes, then the single message expected and the box that
// must have the focus afterwards. The rows below fill it by position, so the order of the fields
// matters.
struct SaveCheck {
    const char* what;
    QString code, name, category, jj;
    QString message;
    Msg::Icon icon;
    const char* focus;
    const char* box = "Edtjj"; // where `jj` is typed
    // Most cases use this caption; the range and below-zero cases give their own.
    QString caption = QStringLiteral("提示");
};

// "Box" starts with B, but B is the short code of 部: the lookup decides, the
// box's own completion from its items must not.
TEST_F(GoodsDialogTest, TypedUnitIsResolvedByTheLookupOnly) {
    // The unit's name differs from its short code only in case, so the third case shows that the
    // stored name replaces the typed text.
    db().exec(u"insert into jldw (id, dwmc, pyjm) values (3, 'Box', 'BOX')"_s);
    const std::pair<QString, QString> cases[] = {
        {u"B"_s, u"部"_s},
        {u"b"_s, u"b"_s}, // short codes compare case-sensitively: no match, kept as typed
        {u"BOX"_s, u"Box"_s},
    };
    SpzlAddMode = true;
    for (const auto& [typed, unit] : cases) {
        SCOPED_TRACE(typed.toStdString());
        Tfrmspzl_add dlg(grid());
        dlg.presetCategory(u"手机"_s, {Currency(5), Currency::fromRaw(15000), Currency(2)});
        dlg.show();
        Settle();
        type(&dlg, u"Edtspmc"_s, u"华为手机"_s);
        // Real key events are needed here, because a completion from the list would start on them
        // and could turn "B" into "Box".
        press(&dlg, u"Edtdw"_s, typed);
        leave(&dlg, u"Edtdw"_s);
        EXPECT_EQ(text(&dlg, u"Edtdw"_s), unit);
        click(&dlg, u"BtnSave"_s);
        EXPECT_EQ(messages.last().text, u"商品添加成功！"_s);
        // The dialogs of all rounds save into the same table, so the highest id is the row just
        // added.
        EXPECT_EQ(db().scalar(u"select dw from kcxx order by id desc limit 1"_s).toString(), unit);
    }
}

TEST_F(GoodsDialogTest, SaveChecksInOrder) {
    const auto pastTheRange = [](const QString& box) {
        // Both places marked %1 receive the name of the box. The amount tried, 549755813888, lies
        // just 0.0001 above the largest one accepted.
        return u"商品“n”（编号：A1）的%1 549755813888 太大，超出了本软件能准确计算和记录的范围（最大为 "
               u"549755813887.9999）！没有保存，请修改%1。"_s.arg(box);
    };
    const auto belowZero = [](const QString& box, const QString& price) {
        return u"商品“n”（编号：A1）的%1为%2，价格不能小于0，不能保存！请修改%1。"_s.arg(box, price);
    };
    // The rows follow the order of the checks, and several carry later mistakes too: the first has
    // a blank code, no name, no category and a bad price, yet only the code may be reported.
    // Likewise the unknown category is named before the price "x".
    const SaveCheck checks[] = {
        {"no code", u" "_s, u""_s, u""_s, u"x"_s, u"请填写商品的编号！"_s, Msg::Icon::Information, "Edtspbh"},
        {"quote in code", u"A'1"_s, u""_s, u""_s, u"0"_s, u"商品编号中不能出现引号！"_s,
         Msg::Icon::Information, "Edtspbh"},
        {"no name", u"A1"_s, u"  "_s, u"手机"_s, u"0"_s, u"商品名称不能为空！"_s, Msg::Icon::Information,
         "Edtspmc"},
        {"no category", u"A1"_s, u"n"_s, u""_s, u"0"_s, u"所属类别不能为空！"_s, Msg::Icon::Information,
         "Edtlb"},
        {"unknown category", u"A1"_s, u"n"_s, u"手"_s, u"x"_s, u"所填写的商品类别名称不存在！"_s,
         Msg::Icon::Warning, "Edtlb"},
        {"pasted text in a price", u"A1"_s, u"n"_s, u"手机"_s, u"1.2.3"_s,
         u"输入的不是货币型数据！请检查。"_s, Msg::Icon::Error, "Edtjj"},
        // A price the file cannot keep exactly is named with its goods and box.
        {"cost past the range", u"A1"_s, u"n"_s, u"手机"_s, u"549755813888"_s, pastTheRange(u"预设进价"_s),
         Msg::Icon::Error, "Edtjj", "Edtjj", u"错误"_s},
        {"retail past the range", u"A1"_s, u"n"_s, u"手机"_s, u"549755813888"_s, pastTheRange(u"预设售价"_s),
         Msg::Icon::Error, "Edtsj", "Edtsj", u"错误"_s},
        {"wholesale past the range", u"A1"_s, u"n"_s, u"手机"_s, u"549755813888"_s,
         pastTheRange(u"预设批发价"_s), Msg::Icon::Error, "Edtpfj", "Edtpfj", u"错误"_s},
        // A price below zero (a box filled from an older row) is named the same way.
        {"cost below zero", u"A1"_s, u"n"_s, u"手机"_s, u"-5"_s, belowZero(u"预设进价"_s, u"-5"_s),
         Msg::Icon::Warning, "Edtjj", "Edtjj", u"错误"_s},
        {"retail below zero", u"A1"_s, u"n"_s, u"手机"_s, u"-0.0001"_s, belowZero(u"预设售价"_s, u"-0.0001"_s),
         Msg::Icon::Warning, "Edtsj", "Edtsj", u"错误"_s},
        {"wholesale below zero", u"A1"_s, u"n"_s, u"手机"_s, u"-1"_s, belowZero(u"预设批发价"_s, u"-1"_s),
         Msg::Icon::Warning, "Edtpfj", "Edtpfj", u"错误"_s},
    };
    SpzlAddMode = true;
    for (const SaveCheck& c : checks) {
        SCOPED_TRACE(c.what);
        Tfrmspzl_add dlg(grid());
        dlg.show();
        Settle();
        Find<QLineEdit>(&dlg, u"Edtspbh"_s)->setText(c.code);
        Find<QLineEdit>(&dlg, u"Edtspmc"_s)->setText(c.name);
        Find<QComboBox>(&dlg, u"Edtlb"_s)->setEditText(c.category);
        // Setting the text from code bypasses the filtering of typed and pasted input, so the
        // checks made on saving can be reached with values the box itself would refuse.
        Find<QLineEdit>(&dlg, QString::fromLatin1(c.box))->setText(c.jj);
        messages.clear();
        click(&dlg, u"BtnSave"_s);
        // Exactly one message: saving stops at the first failed check.
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().caption, c.caption);
        EXPECT_EQ(messages.last().icon, c.icon);
        EXPECT_EQ(dlg.focusWidget(), Find(&dlg, QString::fromLatin1(c.focus)));
        EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), 0);
    }
}

// A price pasted or dropped with a minus sign never reaches its box: the
// item is added at the price the box kept.
TEST_F(GoodsDialogTest, APriceBelowZeroIsRefusedAtTheBox) {
    SpzlAddMode = true;
    Tfrmspzl_add dlg(grid());
    dlg.presetCategory(u"手机"_s, {Currency(5), Currency::fromRaw(15000), Currency(2)});
    dlg.show();
    Settle();
    type(&dlg, u"Edtspbh"_s, u"A1"_s);
    type(&dlg, u"Edtspmc"_s, u"华为手机"_s);
    for (const char16_t* name : {u"Edtjj", u"Edtsj", u"Edtpfj"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        auto* box = Find<QLineEdit>(&dlg, QString::fromUtf16(name));
        // A known starting value, so a refused paste can be recognised by the box still showing 7.
        box->setText(u"7"_s);
        for (const QString& pasted : {u"-5"_s, u"-0.0001"_s}) {
            // With everything selected, an accepted paste would replace the 7 and leave a plain
            // negative number.
            box->selectAll();
            QApplication::clipboard()->setText(pasted);
            box->paste();
            EXPECT_EQ(box->text(), u"7"_s);
            // Moves the cursor behind the 7 and drops the selection, so an accepted insertion
            // would give "7-5"; this tries the other position the text can arrive at.
            box->end(false);
            box->insert(pasted); // as a drop inserts it
            EXPECT_EQ(box->text(), u"7"_s);
        }
    }
    click(&dlg, u"BtnSave"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"商品添加成功！"_s});
    const auto item = db().first(u"select jj, sj, pfj from kcxx"_s);
    for (const char16_t* column : {u"jj", u"sj", u"pfj"})
        EXPECT_EQ(item->money(column), Currency(7));
}

TEST_F(GoodsDialogTest, EditRenamesTheItemEverywhereAndCloses) {
    addItem(u"A1"_s);
    // rkinfo and wxd keep their own copies of the item's code and name, so these rows show whether
    // an edit reaches them.
    db().exec(
        u"insert into rkinfo (spbh, spmc, peijian, dw, cd) values ('A1', '诺基亚', '电池', '台', '芬兰')"_s);
    db().exec(u"insert into wxd (spbh, spmc, peijian) values ('A1', '诺基亚', '电池')"_s);
    // The item was inserted past the data set, which must read it before the dialog can load its
    // current row.
    grid().refresh();
    SpzlAddMode = false;
    Tfrmspzl_add dlg(grid());
    dlg.show();
    Settle();
    EXPECT_EQ(dlg.windowTitle(), u"修改商品资料"_s);
    EXPECT_EQ(text(&dlg, u"Edtspbh"_s), u"A1"_s);
    EXPECT_EQ(text(&dlg, u"Edtpyjm"_s), u"NJYX"_s); // the stored code, not the name's
    EXPECT_EQ(text(&dlg, u"Edtjj"_s), u"12.5"_s);
    EXPECT_EQ(text(&dlg, u"Edtbxsj"_s), u"6"_s);
    EXPECT_EQ(text(&dlg, u"Edtlrtcl"_s), u"0.5"_s);
    EXPECT_EQ(text(&dlg, u"Edtlb"_s), u"手机"_s);
    EXPECT_EQ(text(&dlg, u"Edtdw"_s), u"台"_s);

    type(&dlg, u"Edtspbh"_s, u"A2"_s);
    type(&dlg, u"Edtspmc"_s, u"诺基亚1110"_s);
    type(&dlg, u"Edtdw"_s, u"部"_s);
    click(&dlg, u"BtnSave"_s);

    EXPECT_EQ(messages.last().text, u"该商品资料修改成功！"_s);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    auto item = db().first(u"select * from kcxx"_s);
    EXPECT_EQ(item->text(u"spbh"), u"A2"_s);
    // Typing a new name recomputes the short code, so the stored NJYX is replaced by the initials
    // of 诺基亚 followed by the digits.
    EXPECT_EQ(item->text(u"pyjm"), u"NJY1110"_s);
    // Stock and cost price were not edited and must come through the save unchanged.
    EXPECT_EQ(item->integer(u"kcsl"), 3);
    EXPECT_EQ(item->money(u"cbj"), Currency(11));
    EXPECT_EQ(db().scalar(u"select dw from rkinfo where spbh='A2' and spmc='诺基亚1110'"_s).toString(),
              u"部"_s);
    EXPECT_EQ(db().count(u"select count(*) from wxd where spbh='A2'"_s), 1);
    // The data set must still stand on the edited item after its code has changed.
    EXPECT_EQ(grid().currentRow().text(u"spbh"), u"A2"_s);
}

TEST_F(GoodsDialogTest, EditToATakenCodeIsRefusedAndStaysOpen) {
    addItem(u"A1"_s);
    addItem(u"B1"_s);
    grid().refresh();
    SpzlAddMode = false;
    Tfrmspzl_add dlg(grid());
    dlg.show();
    Settle();
    // A1 is the current row, so this tries to give it the code that the second item already holds.
    type(&dlg, u"Edtspbh"_s, u"B1"_s);
    click(&dlg, u"BtnSave"_s);
    EXPECT_EQ(messages.last().text, u"修改的商品编号重复，请检查！"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='A1'"_s), 1);
}

// The queued callback works the picker while the click on BtnSelectSplb is still waiting for it,
// so the dialog's boxes are compared only after that click returns.
TEST_F(GoodsDialogTest, PickerWritesTheChosenCategoryAndItsRates) {
    SpzlAddMode = true;
    Tfrmspzl_add dlg(grid());
    dlg.show();
    Settle();
    modals.then([&](QDialog& picker) {
        EXPECT_EQ(picker.windowTitle(), u"商品类别选择"_s);
        auto* tree = Find<QTreeWidget>(&picker, u"TreeView1"_s);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_EQ(root->text(0), u"所有类别"_s);
        EXPECT_EQ(tree->currentItem(), root);
        EXPECT_TRUE(root->isExpanded());
        ASSERT_EQ(root->childCount(), 2);
        QTreeWidgetItem* accessories = root->child(0);
        EXPECT_EQ(accessories->text(0), u"配件类"_s);
        EXPECT_EQ(accessories->childCount(), 0); // not read before it is expanded

        // The root is current from the start, so pressing the button at once tests the refusal
        // without a choice made.
        Click(Find(&picker, u"TBtnSelect"_s));
        EXPECT_EQ(messages.last().text, u"【所有类别】为系统默认分类，不能被选择！"_s);
        EXPECT_EQ(messages.last().caption, u"错误"_s);
        tree->setCurrentItem(accessories);
        Click(Find(&picker, u"TBtnSelect"_s));
        EXPECT_EQ(messages.last().text, u"【配件类】为系统默认类别，不能被选择！"_s);
        EXPECT_TRUE(picker.isVisible());

        // Expanding is what reads the children: the count goes from 0 to 1, and only then does 耳机
        // exist as an item to choose.
        accessories->setExpanded(true);
        ASSERT_EQ(accessories->childCount(), 1);
        tree->setCurrentItem(accessories->child(0));
        // A double click chooses the category just as the button does, and closes the picker.
        emit tree->itemDoubleClicked(accessories->child(0), 0);
        EXPECT_FALSE(picker.isVisible());
    });
    click(&dlg, u"BtnSelectSplb"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmspzl_select_lb"_s});
    EXPECT_EQ(text(&dlg, u"Edtlb"_s), u"耳机"_s);
    EXPECT_EQ(text(&dlg, u"Edtgdtcje"_s), u"0.5"_s);
    EXPECT_EQ(text(&dlg, u"Edtsjtcl"_s), u"3"_s);
    EXPECT_EQ(text(&dlg, u"Edtlrtcl"_s), u"0"_s);
    // The flag that marks the picker as called from this dialog must be down again afterwards.
    EXPECT_FALSE(SplbPickForSpzlAdd);
}

TEST_F(GoodsDialogTest, LeavingTheCategoryBoxTakesTheCategoryRatesAlsoInEdit) {
    addItem(u"A1"_s);
    grid().refresh();
    SpzlAddMode = false;
    Tfrmspzl_add dlg(grid());
    dlg.show();
    Settle();
    // First the item's own rate of 1 is shown; leaving the category box then replaces it with the
    // 0.5 of 耳机.
    EXPECT_EQ(text(&dlg, u"Edtgdtcje"_s), u"1"_s);
    // Small letters find the category stored as EJ, whereas the short codes of units must match in
    // case.
    type(&dlg, u"Edtlb"_s, u"ej"_s);
    leave(&dlg, u"Edtlb"_s);
    EXPECT_EQ(text(&dlg, u"Edtlb"_s), u"耳机"_s);
    EXPECT_EQ(text(&dlg, u"Edtgdtcje"_s), u"0.5"_s);
    EXPECT_EQ(text(&dlg, u"Edtsjtcl"_s), u"3"_s);
}

} // namespace
