/*
 * Tests the colour list and the unit list, two windows that behave alike but differ in texts,
 * tables and control names, by running one set of tests for each entry of dicts. A typical test
 * seeds rows, opens the list, queues a script for the modal dialog it expects and then clicks a
 * tool button; the script acts while the dialog is up, and the click returns after it has closed.
 * So rows must be seeded before the list opens and a script queued before the click. Results are
 * checked in the table, in the grid and in the recorded messages.
 */
#include "kit/xlsxread.h"

#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "kit/ui/widgets.h"
#include "kit/xlsx/exportgrid.h"
#include "masterdata/dictionaries.h"
#include "masterdata/frmjldw.h"
#include "masterdata/frmyssz.h"
#include "support/support.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Icon = Msg::Icon;

// A message as the operator sees it.
struct Shown {
    // The defaults fit the common case: an entry that gives just the text expects the caption 提示
    // and the information icon. A %1 in the text stands for the name being saved.
    QString text;
    QString caption = u"提示"_s;
    Icon icon = Icon::Information;
};

// What the colour and unit windows show, side by side.
struct Dict {
    const char* id;
    // Returns a new window that the caller has to own.
    std::function<DictListWindow*()> makeList;
    const char* listClass;
    const char* editClass;
    const char* searchClass;
    QString listCaption, table, column, nameBox, searchBox, nameLabel, hint;
    // Caption and width of each grid column, the width before screen scaling.
    QList<std::tuple<QString, int>> titles;
    QString addCaption, editCaption;
    Shown empty, quote, addTaken, added, editTaken, edited, modifyEmpty, deleteEmpty;
    QString deleteQuestion; // %1: name
    QString exportName;
    // Extra width the first column gets in the exported sheet: 160 + 20 = 180 for colours, 200 +
    // 30 = 230 for units.
    int exportAddend;
    Shown exportEmpty;
    // The global switch that is true while the edit dialog adds and false while it edits; each
    // window has its own.
    bool* flag;
};

// Designated initialisers must follow the order of the fields in Dict, and a field left out
// silently takes its default. What differs between the windows is kept here, so another window of
// this kind needs an entry rather than new tests.
const Dict dicts[] = {
    {.id = "colours",
     .makeList = [] { return new Tfrmyssz; },
     .listClass = "Tfrmyssz",
     .editClass = "Tfrmyssz_add",
     .searchClass = "Tfrmyssz_search",
     .listCaption = u"颜色信息设置"_s,
     .table = u"ys"_s,
     .column = u"ysmc"_s,
     .nameBox = u"EdtYs"_s,
     .searchBox = u"Edtysmc"_s,
     .nameLabel = u"颜色名称："_s,
     .hint = u"双击颜色所在栏进行修改，单击列表头进行排序！"_s,
     .titles = {{u"颜色名称"_s, 160}, {u"拼音简码"_s, 120}},
     .addCaption = u"新增颜色信息"_s,
     .editCaption = u"修改颜色信息"_s,
     .empty = {u"请填写颜色名称信息！"_s},
     .quote = {u"颜色名称中不能出现引号！"_s},
     .addTaken = {u"颜色名称重复，请检查！"_s, u"提示"_s, Icon::Error},
     .added = {u"颜色〖%1〗信息录入成功！"_s},
     .editTaken = {u"准备修改的颜色名称重复，请检查！"_s, u"提示"_s, Icon::Error},
     .edited = {u"该颜色资料修改成功！"_s},
     .modifyEmpty = {u"没有要修改的颜色信息数据！"_s},
     .deleteEmpty = {u"没有要删除的颜色信息数据！"_s},
     .deleteQuestion = u"确实要删除颜色信息〖%1〗吗？"_s,
     .exportName = u"颜色信息资料"_s,
     .exportAddend = 20,
     .exportEmpty = {u"表格内没有要导出的颜色信息！"_s},
     .flag = &YsszAddMode},
    {.id = "units",
     .makeList = [] { return new Tfrmjldw; },
     .listClass = "Tfrmjldw",
     .editClass = "Tfrmjldw_add",
     .searchClass = "Tfrmjldw_search",
     .listCaption = u"计量单位设置"_s,
     .table = u"jldw"_s,
     .column = u"dwmc"_s,
     .nameBox = u"Edtjldw"_s,
     .searchBox = u"EdtSearchStr"_s,
     .nameLabel = u"计量单位："_s,
     .hint = u"双击修改，单击列表头进行排序！"_s,
     .titles = {{u"计量单位名称"_s, 200}, {u"拼音简码"_s, 100}},
     .addCaption = u"新增计量单位"_s,
     .editCaption = u"修改计量单位"_s,
     .empty = {u"请填写计量单位信息！"_s},
     .quote = {u"计量单位名称中不能出现引号！"_s},
     .addTaken = {u"您添加的计量单位名称〖%1〗已经存在，请核对！"_s, u"提醒"_s, Icon::Error},
     .added = {u"保存成功！"_s, u"提醒"_s},
     .editTaken = {u"所修改的计量单位名称重复！"_s, u"提醒"_s, Icon::Error},
     .edited = {u"该计量单位修改成功！"_s},
     .modifyEmpty = {u"表格内没有要修改的计量单位名称数据！"_s},
     .deleteEmpty = {u"表格内没有要删除的计量单位数据！"_s},
     .deleteQuestion = u"确实要删除计量单位〖%1〗吗？"_s,
     .exportName = u"计量单位名称"_s,
     .exportAddend = 30,
     .exportEmpty = {u"表格内没有要导出的计量单位名称数据！"_s},
     .flag = &JldwAddMode},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Dict;
// without it a failing test would print the parameter as raw bytes.
void PrintTo(const Dict& d, std::ostream* os) {
    *os << d.id;
}

class DictionaryWindowTest : public ::testing::TestWithParam<Dict> {
protected:
    const Dict& d() const { return GetParam(); }

    // Entries stored before the list opens.
    void seed(std::initializer_list<std::pair<QString, QString>> rows) {
        // Table and column names cannot be bound as parameters, so they are put into the
        // statement's text; the values are bound. Rows are inserted in the given order, which is
        // the order stored() reads them back in.
        for (const auto& [name, code] : rows)
            tp.db().exec(u"insert into %1 (%2, pyjm) values (?, ?)"_s.arg(d().table, d().column),
                         {name, code});
    }
    QStringList stored() {
        // Reads the table and not the grid, as name|code in id order, so that a test can compare
        // the two and notice a save that reached one of them alone.
        QStringList out;
        for (const Row& r :
             tp.db().query(u"select %1, pyjm from %2 order by id"_s.arg(d().column, d().table)).rows)
            out << r.value(0).toString() + u'|' + r.text(u"pyjm");
        return out;
    }
    void open() {
        // A second call replaces the window: the new one is built first, then reset deletes the
        // old one.
        list.reset(d().makeList());
        list->show();
        Settle();
    }
    DataGrid* grid() { return Find<DataGrid>(list.get(), u"DBGridEh1"_s); }
    QStringList shownNames() {
        QStringList out;
        for (int r = 0; r < grid()->gridModel()->rowCount(); ++r)
            out << grid()->cellText(r, 0);
        return out;
    }
    void click(const QString& tool) { Click(Find<QToolButton>(list.get(), tool)); }
    void expectShown(const Msg::Record& r, const Shown& s, const QString& name = {}) {
        // QString::arg warns when the text has no place marker, so the name is filled in just
        // where there is one: 颜色〖%1〗信息录入成功！ with 红色 becomes 颜色〖红色〗信息录入成功！
        EXPECT_EQ(r.text, s.text.contains(u"%1"_s) ? s.text.arg(name) : s.text);
        EXPECT_EQ(r.caption, s.caption);
        EXPECT_EQ(r.icon, s.icon);
    }
    static QString text(QDialog& dlg, const QString& name) { return Find<QLineEdit>(&dlg, name)->text(); }

    TempProgram tp;
    MsgScript msgs;
    ModalScript modal;
    // Declared last so that it is destroyed first, while the program and its database still exist.
    std::unique_ptr<DictListWindow> list;
};

TEST_P(DictionaryWindowTest, ListShowsCaptionToolBarAndGrid) {
    seed({{u"红色"_s, u"HS"_s}, {u"黑色"_s, u"HS"_s}});
    open();
    EXPECT_STREQ(list->metaObject()->className(), d().listClass);
    EXPECT_EQ(list->windowTitle(), d().listCaption);
    const QList<std::pair<QString, QString>> tools = {
        {u"TBtnAdd"_s, u"新增(&N)"_s},    {u"TBtnModify"_s, u"修改(&M)"_s},  {u"TBtnDelete"_s, u"删除(&D)"_s},
        {u"TBtnSearch"_s, u"查找(&S)"_s}, {u"TBtnRefresh"_s, u"刷新(&R)"_s}, {u"TBtnExport"_s, u"导出(&E)"_s},
        {u"TBtnClose"_s, u"关闭(&X)"_s}};
    for (const auto& [name, caption] : tools)
        EXPECT_EQ(Find<QToolButton>(list.get(), name)->text(), caption) << name.toStdString();
    DataGrid* g = grid();
    EXPECT_EQ(g->toolTip(), d().hint);
    ASSERT_EQ(g->columns().size(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(g->model()->headerData(c, Qt::Horizontal).toString(), std::get<0>(d().titles[c]));
        EXPECT_EQ(g->columnWidth(c), Scaled(std::get<1>(d().titles[c])));
        EXPECT_EQ(g->columns()[c].alignment, Qt::Alignment(Qt::AlignCenter));
    }
    EXPECT_EQ(shownNames(), (QStringList{u"红色"_s, u"黑色"_s}));
    EXPECT_EQ(g->footerText(0), u"合计："_s);
    // The footer's second cell counts the rows shown, so it has to follow adds, deletes and
    // searches.
    EXPECT_EQ(g->footerText(1), u"2"_s);
    EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_P(DictionaryWindowTest, ListAndDialogsHaveAFixedFrame) {
    // Modify opens its dialog for an existing row and merely shows a message on an empty list, so
    // one entry is needed.
    seed({{u"红色"_s, u"HS"_s}});
    open();
    ExpectFixedDialog(*list);
    for (const QString& tool : {u"TBtnAdd"_s, u"TBtnModify"_s, u"TBtnSearch"_s}) {
        SCOPED_TRACE(tool.toStdString());
        modal.then([](QDialog& dlg) { ExpectFixedDialog(dlg); });
        click(tool);
        // Shows that the script ran; otherwise a tool that opened no dialog would pass unnoticed.
        EXPECT_TRUE(modal.done());
    }
}

TEST_P(DictionaryWindowTest, AddStoresTrimmedNamesAndStaysOpenForTheNext) {
    open();
    bool stayedOpen = false;
    modal.then([&](QDialog& dlg) {
        EXPECT_STREQ(dlg.metaObject()->className(), d().editClass);
        EXPECT_EQ(dlg.windowTitle(), d().addCaption);
        QString label;
        // The label is looked up through its buddy, so this checks that it is attached to the name
        // box as well as what it says.
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->buddy() == Find<QLineEdit>(&dlg, d().nameBox))
                label = l->text();
        EXPECT_EQ(label, d().nameLabel);
        // The initials follow the name as typed, blanks and all; the save trims both.
        Type(Find<QLineEdit>(&dlg, d().nameBox), u"  红色 "_s);
        EXPECT_EQ(text(dlg, u"Edtpyjm"_s), u"  HS "_s);
        Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
        EXPECT_TRUE(text(dlg, d().nameBox).isEmpty());
        EXPECT_TRUE(text(dlg, u"Edtpyjm"_s).isEmpty());
        // Initials typed by hand are kept; Latin names differing in case are two entries.
        Type(Find<QLineEdit>(&dlg, d().nameBox), u"red"_s);
        Type(Find<QLineEdit>(&dlg, u"Edtpyjm"_s), u" r1 "_s);
        Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
        Type(Find<QLineEdit>(&dlg, d().nameBox), u"Red"_s);
        Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
        // Noted inside the script, because the dialog has closed by the time the click returns.
        stayedOpen = dlg.isVisible();
    });
    click(u"TBtnAdd"_s);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(*d().flag);
    // The blanks around 红色 and r1 are gone, and Red got its code RED from the name as typed.
    EXPECT_EQ(stored(), (QStringList{u"红色|HS"_s, u"red|r1"_s, u"Red|RED"_s}));
    EXPECT_EQ(shownNames(), (QStringList{u"红色"_s, u"red"_s, u"Red"_s}));
    EXPECT_EQ(grid()->footerText(1), u"3"_s);
    ASSERT_EQ(msgs.shown().size(), 3);
    expectShown(msgs.shown()[0], d().added, u"红色"_s);
    expectShown(msgs.shown()[2], d().added, u"Red"_s);
}

TEST_P(DictionaryWindowTest, AddRefusesBlankQuotedAndTakenNamesAndKeepsTheInput) {
    seed({{u"红色"_s, u"HS"_s}});
    open();
    struct Refusal {
        QString typed;
        Shown message;
        QString name;
    };
    // A name made of blanks counts as empty. The last name equals the stored 红色 once its leading
    // blank is trimmed, and where the message quotes the name it uses the trimmed form.
    const QList<Refusal> refusals = {
        {u"   "_s, d().empty, {}},
        {u"O'Neil"_s, d().quote, {}},
        {u" 红色"_s, d().addTaken, u"红色"_s},
    };
    modal.then([&](QDialog& dlg) {
        for (const Refusal& r : refusals) {
            msgs.clear();
            Type(Find<QLineEdit>(&dlg, d().nameBox), r.typed);
            Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
            // An ASSERT inside a lambda leaves the lambda alone; the checks after the click still
            // run.
            ASSERT_EQ(msgs.shown().size(), 1) << r.typed.toStdString();
            expectShown(msgs.last(), r.message, r.name);
            // A refusal leaves the typed text as it was, blanks included, so the operator can
            // correct it.
            EXPECT_EQ(text(dlg, d().nameBox), r.typed);
            EXPECT_TRUE(dlg.isVisible());
        }
    });
    click(u"TBtnAdd"_s);
    EXPECT_EQ(stored(), QStringList{u"红色|HS"_s});
}

TEST_P(DictionaryWindowTest, EditShowsStoredInitialsAndSavesTheCurrentRow) {
    seed({{u"红色"_s, u"ZDY"_s}, {u"黑色"_s, u"HS"_s}});
    open();
    // Queued now, but run by the click below, after the second row has been made current; hence
    // the dialog shows 黑色 and not 红色.
    modal.then([&](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), d().editCaption);
        EXPECT_EQ(text(dlg, d().nameBox), u"黑色"_s);
        EXPECT_EQ(text(dlg, u"Edtpyjm"_s), u"HS"_s);
        Type(Find<QLineEdit>(&dlg, u"Edtpyjm"_s), u"HEI"_s); // same name: no count finds itself
        Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
        EXPECT_FALSE(dlg.isVisible());
    });
    grid()->setCurrentIndex(grid()->gridModel()->index(1, 0));
    click(u"TBtnModify"_s);
    EXPECT_FALSE(*d().flag);
    ASSERT_EQ(msgs.shown().size(), 1);
    expectShown(msgs.last(), d().edited);
    EXPECT_EQ(stored(), (QStringList{u"红色|ZDY"_s, u"黑色|HEI"_s}));
    // The save also brings the grid up to date, without a click on refresh.
    EXPECT_EQ(grid()->cellText(1, 1), u"HEI"_s);

    // Renaming refills the initials from the new name.
    modal.then([&](QDialog& dlg) {
        // ZDY is the stored code, whereas 红色 would derive HS: opening the dialog must not
        // recompute a code chosen by hand.
        EXPECT_EQ(text(dlg, u"Edtpyjm"_s), u"ZDY"_s);
        Type(Find<QLineEdit>(&dlg, d().nameBox), u"白色 "_s);
        EXPECT_EQ(text(dlg, u"Edtpyjm"_s), u"BS "_s);
        Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
    });
    grid()->setCurrentIndex(grid()->gridModel()->index(0, 0));
    click(u"TBtnModify"_s);
    EXPECT_EQ(stored(), (QStringList{u"白色|BS"_s, u"黑色|HEI"_s}));
    EXPECT_EQ(shownNames(), (QStringList{u"白色"_s, u"黑色"_s}));
}

TEST_P(DictionaryWindowTest, EditToAnotherEntrysNameIsRefusedAndNothingChanges) {
    seed({{u"红色"_s, u"HS"_s}, {u"黑色"_s, u"HS"_s}});
    open();
    modal.then([&](QDialog& dlg) {
        for (const QString& typed : {u"黑色"_s, u"a'b"_s}) {
            Type(Find<QLineEdit>(&dlg, d().nameBox), typed);
            Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
            EXPECT_TRUE(dlg.isVisible());
        }
    });
    // No row is selected beforehand: the list opens with its first row current, so the dialog
    // edits 红色, and 黑色 belongs to another entry.
    click(u"TBtnModify"_s);
    ASSERT_EQ(msgs.shown().size(), 2);
    expectShown(msgs.shown()[0], d().editTaken, u"黑色"_s);
    expectShown(msgs.shown()[1], d().quote);
    EXPECT_EQ(stored(), (QStringList{u"红色|HS"_s, u"黑色|HS"_s}));
    // A refused save must not leave a transaction open, or later writes would become part of it.
    EXPECT_FALSE(tp.db().inTransaction());
}

TEST_P(DictionaryWindowTest, DoubleClickOnARowOpensTheEditDialog) {
    seed({{u"红色"_s, u"HS"_s}});
    open();
    modal.then([&](QDialog& dlg) { EXPECT_EQ(dlg.windowTitle(), d().editCaption); });
    *d().flag = true;
    // The flag was set to true just above, so finding it false at the end proves that the double
    // click switched to editing. The signal is emitted directly, without a mouse event.
    emit grid()->doubleClicked(grid()->gridModel()->index(0, 0));
    EXPECT_EQ(modal.opened(), QStringList{QString::fromLatin1(d().editClass)});
    EXPECT_FALSE(*d().flag);
}

TEST_P(DictionaryWindowTest, EmptyListRefusesModifyDeleteAndExport) {
    open();
    click(u"TBtnModify"_s);
    click(u"TBtnDelete"_s);
    click(u"TBtnExport"_s);
    ASSERT_EQ(msgs.shown().size(), 3);
    expectShown(msgs.shown()[0], d().modifyEmpty);
    expectShown(msgs.shown()[1], d().deleteEmpty);
    expectShown(msgs.shown()[2], d().exportEmpty);
    // On an empty list the tools stop at their message, so neither an edit dialog nor another
    // modal one appears.
    EXPECT_TRUE(modal.opened().isEmpty());
}

TEST_P(DictionaryWindowTest, DeleteAsksAndRemovesTheCurrentRowOnYes) {
    seed({{u"红色"_s, u"HS"_s}, {u"黑色"_s, u"HS"_s}, {u"白色"_s, u"BS"_s}});
    open();
    grid()->setCurrentIndex(grid()->gridModel()->index(1, 0));
    // Answers are used in order: the first click gets No and keeps the three rows, the second gets
    // Yes and deletes 黑色, which is still the current row.
    msgs.answer(Msg::Answer::No).answer(Msg::Answer::Yes);
    click(u"TBtnDelete"_s);
    EXPECT_EQ(stored().size(), 3);
    click(u"TBtnDelete"_s);
    ASSERT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(msgs.last().text, d().deleteQuestion.arg(u"黑色"_s));
    EXPECT_EQ(msgs.last().caption, u"提示"_s);
    EXPECT_EQ(msgs.last().icon, Icon::Question);
    EXPECT_EQ(msgs.last().buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(stored(), (QStringList{u"红色|HS"_s, u"白色|BS"_s}));
    EXPECT_EQ(shownNames(), (QStringList{u"红色"_s, u"白色"_s}));
    EXPECT_EQ(grid()->footerText(1), u"2"_s);
}

TEST_P(DictionaryWindowTest, SearchFiltersByTheSettingsModeAndRefreshShowsAllAgain) {
    seed({{u"红色"_s, u"HS"_s}, {u"黑色"_s, u"HS"_s}, {u"白色"_s, u"BS"_s}});
    open();
    // The setting is written first because the dialog takes its starting mode from it. The inner
    // script refers to these parameters, so it has to run before this lambda returns, which the
    // click at its end brings about.
    auto search = [&](bool exactByDefault, const QString& box, const QString& typed) {
        WriteBaseSet(tp.db(), u"searchdefault", exactByDefault ? 1 : 0);
        modal.then([&](QDialog& dlg) {
            EXPECT_STREQ(dlg.metaObject()->className(), d().searchClass);
            EXPECT_EQ(dlg.windowTitle(), u"查询"_s);
            EXPECT_EQ(Find<QRadioButton>(&dlg, u"Opt1"_s)->text(), u"模糊查询"_s);
            EXPECT_EQ(Find<QRadioButton>(&dlg, u"Opt2"_s)->isChecked(), exactByDefault);
            EXPECT_EQ(Find<QRadioButton>(&dlg, u"Opt1"_s)->isChecked(), !exactByDefault);
            EXPECT_TRUE(text(dlg, d().searchBox).isEmpty()); // nothing kept from the last search
            Type(Find<QLineEdit>(&dlg, box), typed);
            Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
            EXPECT_FALSE(dlg.isVisible());
        });
        click(u"TBtnSearch"_s);
    };
    // hs finds the stored HS through like. The exact search after it compares with = and finds
    // nothing, so letter case counts there.
    search(false, u"Edtpyjm"_s, u"hs"_s);
    EXPECT_EQ(shownNames(), (QStringList{u"红色"_s, u"黑色"_s}));
    EXPECT_EQ(SearchWhere, u"pyjm like ?"_s);
    EXPECT_EQ(grid()->footerText(1), u"2"_s);
    search(true, u"Edtpyjm"_s, u"hs"_s);
    EXPECT_TRUE(shownNames().isEmpty());
    search(true, d().searchBox, u"白色"_s);
    EXPECT_EQ(shownNames(), QStringList{u"白色"_s});
    EXPECT_EQ(SearchWhere, d().column + u"=?"_s);

    // An add shows the new entry although it does not match the search.
    modal.then([&](QDialog& dlg) {
        Type(Find<QLineEdit>(&dlg, d().nameBox), u"粉红"_s);
        Click(Find<QPushButton>(&dlg, u"BtnSave"_s));
    });
    click(u"TBtnAdd"_s);
    EXPECT_EQ(shownNames(), (QStringList{u"白色"_s, u"粉红"_s}));
    // Refresh drops the search condition and reads the whole table again, in id order.
    click(u"TBtnRefresh"_s);
    EXPECT_EQ(shownNames(), (QStringList{u"红色"_s, u"黑色"_s, u"白色"_s, u"粉红"_s}));
    // The add left its own confirmation among the messages, so the test looks for 错误 in the texts
    // instead of expecting no message at all.
    EXPECT_TRUE(msgs.texts().filter(u"错误"_s).isEmpty());
}

// 查询 is the search dialog's default button: Enter on a box or a radio
// searches; on 退出 it leaves without searching.
TEST_P(DictionaryWindowTest, EnterInTheSearchDialogPressesTheDefaultButton) {
    seed({{u"红色"_s, u"HS"_s}, {u"白色"_s, u"BS"_s}});
    // box stands for the name box, whose object name differs between the two windows; the other
    // entries are object names they share.
    const struct {
        const char* focus;
        QStringList shown;
    } cases[] = {
        {"box", {u"白色"_s}},
        {"Opt1", {u"白色"_s}},
        {"BtnExit", {u"红色"_s, u"白色"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        // A new window for each round, so the rows filtered out in the previous round are back.
        open();
        bool closed = false;
        modal.then([&](QDialog& dlg) {
            Type(Find<QLineEdit>(&dlg, d().searchBox), u"白"_s);
            const QString focus = QString::fromLatin1(c.focus);
            QWidget* w = focus == u"box"_s ? Find<QWidget>(&dlg, d().searchBox) : Find<QWidget>(&dlg, focus);
            w->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Sent straight to the widget, so the test covers what the focused control does with
            // Enter itself: the radio button has to pass it on to the default button, while the
            // exit button acts on it.
            QApplication::sendEvent(w, &enter);
            Settle();
            closed = !dlg.isVisible();
        });
        click(u"TBtnSearch"_s);
        EXPECT_TRUE(closed);
        EXPECT_EQ(shownNames(), c.shown);
    }
}

TEST_P(DictionaryWindowTest, ExportWritesTheListAndCloseClearsTheSort) {
    seed({{u"红色"_s, u"HS"_s}, {u"黑色"_s, u"HS"_s}});
    open();
    const QString path = tp.dir() + u"out.xlsx"_s;
    QString offered;
    // The chooser replaces the file dialog for the whole program. It captures locals of this test,
    // so it is reset right after the export; left in place it would refer to variables that no
    // longer exist.
    setSaveFileChooser([&](QWidget*, const QString&, const QString& name) {
        offered = name;
        return path;
    });
    msgs.answer(Msg::Answer::No);
    // Two clicks on the same title turn ascending into descending, which puts 黑色 above 红色. The
    // sheet must follow this order and not that of the table.
    grid()->titleClicked(0, false);
    grid()->titleClicked(0, false); // descending
    click(u"TBtnExport"_s);
    setSaveFileChooser({});
    EXPECT_EQ(offered, d().exportName);
    XlsxSheet s = ReadXlsx(path);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.row(0), (QStringList{std::get<0>(d().titles[0]), std::get<0>(d().titles[1])}));
    EXPECT_EQ(s.row(1), (QStringList{u"黑色"_s, u"HS"_s}));
    // The title row and two entries; the footer with the total is not exported.
    EXPECT_EQ(s.rows, 3);
    // Sheet widths count characters of about 7 pixels, so the width is multiplied by 7 before it
    // is compared, with one character of tolerance.
    EXPECT_NEAR(s.widths.value(0) * 7, std::get<1>(d().titles[0]) + d().exportAddend, 7);

    click(u"TBtnClose"_s);
    EXPECT_FALSE(list->isVisible());
    // Closing hides the window but leaves the object alive, so its query and sort keys have to be
    // released explicitly and not by the destructor.
    EXPECT_FALSE(tp.dm().FDQuery8->isOpen());
    EXPECT_TRUE(grid()->sortKeys().isEmpty());
}

// The id becomes part of each test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Dictionaries, DictionaryWindowTest, ::testing::ValuesIn(dicts),
                         [](const auto& p) { return std::string(p.param.id); });

TEST(DictionaryRegistryTest, BothListsAreRegisteredByClassName) {
    TempProgram tp;
    // CreateWindow looks a class up by its registered name, so the registration has to come first.
    RegisterDictionaryWindows();
    for (const char* name : {"Tfrmyssz", "Tfrmjldw"}) {
        // Created without a parent, so the unique_ptr is the sole owner and deletes the window at
        // the end of each round, before the program goes.
        std::unique_ptr<QDialog> w(CreateWindow(QString::fromLatin1(name), nullptr));
        ASSERT_TRUE(w) << name;
        EXPECT_STREQ(w->metaObject()->className(), name);
    }
}

} // namespace
