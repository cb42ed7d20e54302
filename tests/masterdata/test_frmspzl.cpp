/*
 * Drives the goods catalogue window the way an operator would and compares the tree, the listed
 * rows, the message boxes, the child dialogs and the tables with what is expected. The fixture
 * fills the database and registers the goods windows first; a test then calls open() and works
 * through helpers that find controls by object name. Message boxes and dialogs are scripted: a
 * reply or callback is queued before the click that needs it, because the dialog runs inside that
 * click, and the recorded texts are checked afterwards. Tests that need a new database for each
 * case build their own program instead of using the fixture.
 */
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/widgets.h"
#include "masterdata/frmspzl.h"
#include "masterdata/goodswindows.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Categories: 配件类 (built in) with 耳机 under it; 手机 with 智能机 under it.
// Goods: one in each category, SP001..SP004.
class CatalogueTest : public ::testing::Test {
protected:
    // Lays down a tree of two levels and one item per category, so a listing tells by its codes
    // which category it came from. The stock figures 3, 4, 10 and 0 add up to the 17 expected in
    // the footer.
    void SetUp() override {
        // 配件类 already exists, so it is updated, not inserted; 耳机 hangs under it through pid 1. The
        // gdtc of 1 given here is the rate the add dialog is later expected to show for that node.
        db().execScript(uR"(
            update splb set haschild=1, gdtc=1 where lb_name='配件类';
            insert into splb (id, pid, lb_name, pyjm, haschild, gdtc, sjtc, lrtc) values
                (2, 0, '手机', 'SJ', 1, 5, 1.5, 2),
                (3, 2, '智能机', 'ZNJ', 0, 0, 0, 0),
                (4, 1, '耳机', 'EJ', 0, 0, 0, 0);
            insert into jldw (id, dwmc, pyjm) values (1, '部', 'B');
            insert into kcxx (spbh, spmc, pyjm, dw, bxsj, lbmc, kcsl, sj) values
                ('SP001', '诺基亚', 'NJY', '部', 12, '手机', 3, 1500),
                ('SP002', '华为', 'HW', '部', 12, '智能机', 4, 2500),
                ('SP003', '耳机A', 'EJA', '副', 6, '耳机', 10, 20),
                ('SP004', '充电器', 'CDQ', '个', 3, '配件类', 0, 35);
        )"_s);
        // Must come before open(), which asks for the window by its registered name and fails on a
        // null result.
        RegisterGoodsWindows();
    }

    // Opens the catalogue as the main window's entry does.
    void open() {
        // A failed ASSERT leaves this helper but not the test that called it, since a fatal
        // assertion only returns from the function it stands in.
        window.reset(CreateWindow(u"Tfrmspzl"_s, nullptr));
        ASSERT_NE(window, nullptr);
        // A typed view of the object that `window` owns; it must not be deleted through this
        // pointer.
        spzl = qobject_cast<Tfrmspzl*>(window.get());
        window->show();
        Settle();
    }

    // goods() and tree() go through `spzl`, so they may be used only after open(); db() works from
    // the start, which lets a test prepare rows before the window reads them.
    Db& db() { return program.db(); }
    DataSet& goods() { return spzl->goods(); }
    QTreeWidget* tree() { return spzl->tree(); }
    // Searches the nodes present in the tree at this moment, at any depth. A category whose parent
    // has not been opened yet has no node, so null can mean "not read yet" as well as "gone".
    QTreeWidgetItem* node(const QString& name) {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // Makes the node current without any mouse event. A second-level category needs its parent
    // opened first, or node() finds nothing; clickNode() is the variant that goes through the
    // mouse.
    void select(const QString& name) {
        QTreeWidgetItem* n = node(name);
        ASSERT_NE(n, nullptr) << name.toStdString();
        tree()->setCurrentItem(n);
        Settle();
    }
    // The codes come in the order of the data set, so comparing the list checks the sorting as
    // well as the content.
    QStringList codes() {
        QStringList out;
        for (const Row& r : goods().rows())
            out << r.text(u"spbh");
        return out;
    }
    // Gives an empty list both for a node without loaded children and for a name that is not in
    // the tree.
    QStringList children(const QString& name) {
        QStringList out;
        QTreeWidgetItem* n = node(name);
        for (int i = 0; n && i < n->childCount(); ++i)
            out << n->child(i)->text(0);
        return out;
    }
    void click(const QString& name) { Click(Find(window.get(), name)); }
    // Clicks a node of the tree with the mouse, on its text or on its
    // expand button, as the operator does.
    void clickNode(const QString& name, bool onButton = false) {
        QTreeWidgetItem* n = node(name);
        ASSERT_NE(n, nullptr) << name.toStdString();
        // Scrolling comes first because the rectangle read next is in viewport coordinates and
        // depends on the scroll position.
        tree()->scrollToItem(n);
        const QRect r = tree()->visualItemRect(n);
        // The item's rectangle begins to the right of its expand button, so the button is aimed at
        // half an indentation further left: with an indentation of 20 and a rectangle starting at
        // x = 40, the click lands at x = 30.
        const QPoint at =
            onButton ? QPoint(r.left() - tree()->indentation() / 2, r.center().y()) : r.center();
        // Item views take their mouse input through the viewport, and `at` is already in its
        // coordinates.
        QWidget* port = tree()->viewport();
        // A hand moves a little while the button is down.
        const struct {
            QEvent::Type type;
            QPoint at;
            Qt::MouseButtons held;
        } steps[] = {{QEvent::MouseButtonPress, at, Qt::LeftButton},
                     {QEvent::MouseMove, at + QPoint(1, 0), Qt::LeftButton},
                     {QEvent::MouseButtonRelease, at + QPoint(1, 0), Qt::NoButton}};
        for (const auto& step : steps) {
            // Qt names the button that caused a press or release, but none for a move; what is
            // held down goes in the next argument. The release therefore names the left button
            // while reporting no button held.
            QMouseEvent e(step.type, QPointF(step.at), QPointF(port->mapToGlobal(step.at)),
                          step.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, step.held,
                          Qt::NoModifier);
            QApplication::sendEvent(port, &e);
        }
        Settle();
    }
    // Triggering a disabled action does nothing and reports nothing, so the enabled state is
    // asserted first; otherwise a test could go on without the action having run.
    void trigger(const QString& name) {
        QAction* a = Find<QAction>(window.get(), name);
        ASSERT_TRUE(a && a->isEnabled()) << name.toStdString();
        a->trigger();
    }
    // Turns a code into a row index for setCurrent(), so a test does not depend on where the
    // sorting puts the item. Gives -1 if the code is not listed.
    int rowOf(const QString& code) {
        for (int i = 0; i < goods().rowCount(); ++i)
            if (goods().row(i).text(u"spbh") == code)
                return i;
        return -1;
    }
    // Takes one permission from the current operator. A column name cannot be a bound parameter,
    // so it is put into the statement text, while the operator is bound.
    void refuse(const char* column) {
        db().exec(u"update operator set %1=0 where czy=?"_s.arg(QString::fromLatin1(column)),
                  {CurrentOperator});
    }

    // Members are destroyed in reverse order: the window goes first, then the two scripts, and the
    // program with its database last. Keep `program` at the top, so that the window still has its
    // database while it closes.
    TempProgram program;
    MsgScript msgs;
    ModalScript modals;
    std::unique_ptr<QDialog> window;
    // Null until open() has run.
    Tfrmspzl* spzl = nullptr;
};

const QString Refused = u"对不起，您没有这个权限！"_s;

} // namespace

TEST_F(CatalogueTest, OpensWithTheTopLevelTreeAllGoodsAndTheStoredTreeWidth) {
    // Plants a search condition as if an earlier search had left it behind. Opening the window has
    // to drop it, or the list would start out filtered.
    SearchWhere = u"spmc like ?"_s;
    db().exec(u"update baseset set spzl_treeview_width=200"_s);
    open();
    EXPECT_EQ(window->windowTitle(), u"商品资料"_s);
    EXPECT_TRUE(SearchWhere.isEmpty());
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), u"所有类别"_s);
    EXPECT_EQ(tree()->currentItem(), tree()->topLevelItem(0));
    EXPECT_EQ(children(u"所有类别"_s), (QStringList{u"配件类"_s, u"手机"_s}));
    // Sub-categories wait behind an expand button until opened.
    EXPECT_TRUE(children(u"手机"_s).isEmpty());
    // The button is forced by policy because the node has no child items yet; without it the
    // operator could not tell that 手机 can be opened.
    EXPECT_EQ(node(u"手机"_s)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(codes(), (QStringList{u"SP001"_s, u"SP002"_s, u"SP003"_s, u"SP004"_s}));

    DataGrid* grid = spzl->grid();
    EXPECT_EQ(grid->columns().size(), 19);
    EXPECT_EQ(grid->footerText(0), u"合计："_s);
    // Four rows, and a stock total of 3 + 4 + 10 + 0 = 17.
    EXPECT_EQ(grid->footerText(1), u"4"_s);
    EXPECT_EQ(grid->footerText(6), u"17"_s);
    // The cells show formatted values: the stored 12 gets its unit of months and the stored 1500
    // two decimals.
    EXPECT_EQ(grid->cellText(0, 5), u"12个月"_s);
    EXPECT_EQ(grid->cellText(0, 8), u"1500.00"_s);
    // The database keeps the width unscaled, so 200 is converted to the current display scale
    // before it is applied.
    EXPECT_EQ(tree()->width(), Scaled(200));

    // Windows of later parts of the program are not there yet.
    for (const QString& name : {u"TBtnch"_s, u"TBtnTiaoJia"_s, u"TBtnExportFromExcel"_s})
        EXPECT_FALSE(Find(window.get(), name)->isEnabled()) << name.toStdString();
    for (const QString& name : {u"N_SetGrid"_s, u"N_FrozenCols"_s, u"N_UnfrozenCols"_s})
        EXPECT_FALSE(Find<QAction>(window.get(), name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(msgs.shown().isEmpty());
}

TEST_F(CatalogueTest, BothMainMenuEntriesOpenIt) {
    TfrmMain main;
    main.refreshEntries();
    for (const char* entry : {"Menu_BaseSet_spzlClick", "Menu_ck_spzlClick"}) {
        SCOPED_TRACE(entry);
        // Starts at -1 so that a callback that never ran cannot be mistaken for an empty list.
        int listed = -1;
        // The rows are counted while the dialog is still open, because the query behind them is
        // closed by the time runEntry() returns.
        modals.then([&](QDialog& d) { listed = dynamic_cast<Tfrmspzl&>(d).goods().rowCount(); });
        EXPECT_TRUE(main.runEntry(QLatin1StringView(entry)));
        EXPECT_EQ(listed, 4);
        // Closing it leaves the shared grid query closed for the next window.
        EXPECT_FALSE(DM->FDQuery8->isOpen());
    }
    EXPECT_EQ(modals.opened(), (QStringList{u"Tfrmspzl"_s, u"Tfrmspzl"_s}));
}

// Selecting a node filters by exactly that category: 手机 gives SP001 and leaves out SP002, which
// belongs to its child. The root is the exception and lists all goods. The same selection also
// loads and expands the children, which is why 智能机 can be selected right after 手机.
TEST_F(CatalogueTest, ACategoryListsOnlyItsOwnGoodsAndOpensItsChildren) {
    open();
    select(u"手机"_s);
    EXPECT_EQ(codes(), QStringList{u"SP001"_s});
    EXPECT_TRUE(node(u"手机"_s)->isExpanded());
    EXPECT_EQ(children(u"手机"_s), QStringList{u"智能机"_s});
    select(u"智能机"_s);
    EXPECT_EQ(codes(), QStringList{u"SP002"_s});
    EXPECT_TRUE(node(u"手机"_s)->isExpanded());
    // The branch left stays open.
    select(u"手机"_s);
    select(u"配件类"_s);
    EXPECT_EQ(codes(), QStringList{u"SP004"_s});
    EXPECT_TRUE(node(u"手机"_s)->isExpanded());
    select(u"所有类别"_s);
    EXPECT_EQ(goods().rowCount(), 4);
}

TEST_F(CatalogueTest, CategorySearchExpandsToTheMatchAndRefusesQuotes) {
    open();
    auto* box = Find<QLineEdit>(window.get(), u"Edtsearch"_s);
    // The match lies under a branch nobody has opened, so the search has to load and expand 手机 to
    // reach it.
    box->setText(u"znj"_s); // initials of a second-level category, any case
    Settle();
    ASSERT_NE(tree()->currentItem(), nullptr);
    EXPECT_EQ(tree()->currentItem()->text(0), u"智能机"_s);
    EXPECT_EQ(codes(), QStringList{u"SP002"_s});
    // The tree is expected to follow in the same call, without Settle(): the search runs directly
    // on the text change.
    box->setText(u"耳"_s);
    EXPECT_EQ(tree()->currentItem()->text(0), u"耳机"_s);
    EXPECT_TRUE(msgs.shown().isEmpty());

    // A quote stops the search with a warning, so the box takes no part of the text before it as a
    // term.
    box->setText(u"耳'"_s);
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"类别名称栏内不能出现引号，否则无法快速查找！"_s);
    EXPECT_EQ(msgs.last().caption, u"失败"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);

    // An emptied box folds the tree up again; the empty text matches every
    // category and the first one the table returns is selected.
    box->setText(QString());
    // Still the single message from the quote: emptying the box reports nothing.
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_FALSE(node(u"手机"_s)->isExpanded());
    EXPECT_EQ(tree()->currentItem()->text(0), u"配件类"_s);
    EXPECT_EQ(codes(), QStringList{u"SP004"_s});
}

TEST_F(CatalogueTest, AddsGoodsWithTheSelectedCategoryAndItsRates) {
    open();
    select(u"手机"_s);
    // The dialog must open with 手机 and the three rates of its splb row, 5, 1.5 and 2, already
    // filled in.
    modals.then([&](QDialog& d) {
        EXPECT_EQ(Find<QComboBox>(&d, u"Edtlb"_s)->currentText(), u"手机"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtgdtcje"_s)->text(), u"5"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtsjtcl"_s)->text(), u"1.5"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtlrtcl"_s)->text(), u"2"_s);
        Type(Find(&d, u"Edtspbh"_s), u"SP010"_s);
        Type(Find(&d, u"Edtspmc"_s), u"小米"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    click(u"TBtnAdd"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmspzl_add"_s});
    EXPECT_EQ(msgs.texts(), QStringList{u"商品添加成功！"_s});
    // The dialog wrote through the grid's own rows.
    EXPECT_EQ(codes(), (QStringList{u"SP001"_s, u"SP010"_s}));
    auto added = db().first(u"select lbmc, gdtc, sjtc from kcxx where spbh='SP010'"_s);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->text(u"lbmc"), u"手机"_s);
    // Raw currency values count ten-thousandths, so 1.5 is 15000.
    EXPECT_EQ(added->money(u"sjtc"), Currency::fromRaw(15000));

    // The root and the accessories are no category of a new item; the
    // accessories still give their rates.
    struct Case {
        QString node;
        QString rate;
    } cases[] = {{u"所有类别"_s, u"0"_s}, {u"配件类"_s, u"1"_s}};
    // Both nodes leave the category box empty, but the rates differ: the root has none and shows
    // 0, while 配件类 hands over its gdtc of 1. Nothing is saved in these two rounds.
    for (const Case& c : cases) {
        select(c.node);
        modals.then([&](QDialog& d) {
            EXPECT_EQ(Find<QComboBox>(&d, u"Edtlb"_s)->currentText(), QString()) << c.node.toStdString();
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtgdtcje"_s)->text(), c.rate) << c.node.toStdString();
        });
        click(u"TBtnAdd"_s);
    }
}

TEST_F(CatalogueTest, DoubleClickModifiesTheRowAndEmptyGridsAreRefused) {
    open();
    DataGrid* grid = spzl->grid();
    modals.then([&](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtspbh"_s)->text(), u"SP003"_s);
        Type(Find(&d, u"Edtspmc"_s), u"蓝牙耳机"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    // The signal below is emitted by hand and moves no selection, so the current row has to be set
    // first; a real double click does both. Row 2 counts from zero and is SP003.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    emit grid->doubleClicked(grid->model()->index(2, 1));
    EXPECT_EQ(msgs.texts(), QStringList{u"该商品资料修改成功！"_s});
    // The edit must be visible in the listed row without a refresh, and must also have reached the
    // table.
    EXPECT_EQ(goods().row(2).text(u"spmc"), u"蓝牙耳机"_s);
    EXPECT_EQ(db().scalar(u"select spmc from kcxx where spbh='SP003'"_s).toString(), u"蓝牙耳机"_s);

    msgs.clear();
    // Removes the row behind the window's back. Selecting the category afterwards reads the table
    // again, which leaves the grid empty for the two refusals.
    db().exec(u"delete from kcxx where lbmc='配件类'"_s);
    select(u"配件类"_s);
    ASSERT_TRUE(goods().isEmpty());
    click(u"TBtnModify"_s);
    click(u"TBtnDelete"_s);
    EXPECT_EQ(msgs.texts(),
              (QStringList{u"表格内没有要修改的商品资料！"_s, u"表格内没有要删除的商品资料！"_s}));
    // The one dialog is the edit above; the refused buttons opened none.
    EXPECT_EQ(modals.opened().size(), 1);
}

// An item counts as used as soon as any one of these tables holds its code, so each table is tried
// alone. The plain suite name differs from the fixture's because GoogleTest does not allow TEST
// and TEST_F in the same suite.
TEST(Catalogue, DeleteRefusesGoodsWithBusiness) {
    // One row in each kind of table that holds the code.
    const char16_t* holders[] = {u"sprkinfo", u"spch",      u"spzhd",   u"rkinfo",
                                 u"xsinfo",   u"ghsjbinfo", u"khflinfo"};
    for (const char16_t* table : holders) {
        SCOPED_TRACE(QString::fromUtf16(table).toStdString());
        // A new program for each table keeps the row planted in the previous round from causing
        // the refusal in this one. The window is declared last and so goes away first.
        TempProgram fresh;
        MsgScript m;
        fresh.db().execScript(u"insert into kcxx (spbh, spmc) values ('SP100', '样机');"_s);
        // The table name is placed in the statement text, since an identifier cannot be bound.
        fresh.db().exec(u"insert into %1 (spbh) values ('SP100')"_s.arg(QString::fromUtf16(table)));
        Tfrmspzl w;
        w.show();
        Settle();
        ASSERT_EQ(w.goods().rowCount(), 1);
        Click(Find(&w, u"TBtnDelete"_s));
        // Refused at once: no question whose "是" would then be turned down.
        ASSERT_EQ(m.shown().size(), 1);
        EXPECT_EQ(m.shown()[0].text, u"该商品已产生过业务，暂时不能删除！"_s);
        EXPECT_EQ(m.shown()[0].caption, u"删除错误"_s);
        EXPECT_EQ(m.shown()[0].icon, Msg::Icon::Error);
        EXPECT_EQ(fresh.db().count(u"select count(*) from kcxx"_s), 1);
        EXPECT_EQ(w.goods().rowCount(), 1);
        w.close();
    }
}

TEST_F(CatalogueTest, DeleteAsksAndRemovesGoodsWithoutBusiness) {
    open();
    goods().setCurrent(rowOf(u"SP004"_s));
    // The No answers the first question only. The second click has no queued reply and the
    // deletion goes through, so one test covers both outcomes of the same question.
    msgs.answer(Msg::Answer::No);
    click(u"TBtnDelete"_s);
    EXPECT_EQ(goods().rowCount(), 4);
    click(u"TBtnDelete"_s);
    EXPECT_EQ(msgs.texts(),
              (QStringList{u"确实要删除商品〖充电器〗吗？"_s, u"确实要删除商品〖充电器〗吗？"_s}));
    EXPECT_EQ(codes(), (QStringList{u"SP001"_s, u"SP002"_s, u"SP003"_s}));
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='SP004'"_s), 0);
    // The count in the footer has to follow the deletion, from 4 to 3.
    EXPECT_EQ(spzl->grid()->footerText(1), u"3"_s);
}

// Pairs a permission column with the control it locks. A locked control stays clickable and
// answers with a message, and it must do so before it opens a dialog or changes a table.
TEST_F(CatalogueTest, EntriesAreGated) {
    struct Case {
        const char* column;
        QString control;
    } cases[] = {
        {"jbsz_spzl_addnew", u"TBtnAdd"_s},      {"jbsz_spzl_edit", u"TBtnModify"_s},
        {"jbsz_spzl_delete", u"TBtnDelete"_s},   {"jbsz_spzl_addlb", u"Btnaddlb"_s},
        {"jbsz_spzl_editlb", u"Btneditlb"_s},    {"jbsz_spzl_deletelb", u"Btndeletelb"_s},
        {"jbsz_spzl_savegrid", u"N_SaveGrid"_s},
    };
    for (const Case& c : cases)
        refuse(c.column);
    open();
    // 手机 has a child and could not be deleted anyway. Expecting the permission text here shows
    // that the permission is checked before the sub-categories.
    select(u"手机"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        msgs.clear();
        // One entry is a menu action and the others are buttons; the lookup as an action decides
        // which way it is operated.
        if (auto* a = window->findChild<QAction*>(c.control))
            a->trigger();
        else
            click(c.control);
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text, Refused);
        EXPECT_EQ(msgs.last().caption, u"提示"_s);
    }
    EXPECT_TRUE(modals.opened().isEmpty());
    // 配件类 and the three categories from SetUp() are all still there.
    EXPECT_EQ(db().count(u"select count(*) from splb"_s), 4);
}

TEST_F(CatalogueTest, CategoryEntriesRefuseTheBuiltInNodesAndEditTheSelectedOne) {
    open();
    struct Case {
        QString node;
        QString button;
        QString message;
    } cases[] = {
        {u"所有类别"_s, u"Btneditlb"_s, u"【所有类别】为系统默认类别，不能被修改！"_s},
        {u"配件类"_s, u"Btneditlb"_s, u"【配件类】为系统默认类别，不能被修改！"_s},
        {u"所有类别"_s, u"Btndeletelb"_s, u"【所有类别】为系统默认类别，不能被删除！"_s},
        {u"配件类"_s, u"Btndeletelb"_s, u"【配件类】为系统默认类别，不能被删除！"_s},
        {u"手机"_s, u"Btndeletelb"_s, u"准备删除的分类下还有子分类，不能被删除！"_s},
    };
    // Two different rules refuse here: the root and 配件类 are fixed by their names, while 手机 is
    // refused only because it still has a child. The last round also opens 手机, so 智能机 has a node
    // for the next step.
    for (const Case& c : cases) {
        msgs.clear();
        select(c.node);
        click(c.button);
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text, c.message);
        EXPECT_EQ(msgs.last().caption, u"错误"_s);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    }
    EXPECT_TRUE(modals.opened().isEmpty());

    // Editing 智能机 renames its node in place.
    select(u"智能机"_s);
    modals.then([&](QDialog& d) {
        // While editing, the label names the parent of the category; while adding, further down,
        // it names the selected node itself, because that node becomes the parent.
        EXPECT_EQ(Find<QLabel>(&d, u"Lbllbname"_s)->text(), u"手机"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtpyjm"_s)->text(), u"ZNJ"_s);
        Type(Find(&d, u"Edtsplb"_s), u"智能手机"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    click(u"Btneditlb"_s);
    // The window tells the dialog what to do through these globals: false means edit, and the key
    // is the category's name before the renaming.
    EXPECT_FALSE(SplbAddMode);
    EXPECT_EQ(HandOverKey, u"智能机"_s);
    EXPECT_EQ(children(u"手机"_s), QStringList{u"智能手机"_s});
    // Goods refer to their category by name, so a renaming has to be carried over to them, or
    // SP002 would drop out of its category.
    EXPECT_EQ(db().scalar(u"select lbmc from kcxx where spbh='SP002'"_s).toString(), u"智能手机"_s);

    // A new category goes under the selected node.
    modals.then([&](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lbllbname"_s)->text(), u"手机"_s);
        Type(Find(&d, u"Edtsplb"_s), u"老人机"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    select(u"手机"_s);
    // Goes through the menu action this time; it must lead to the same dialog as the button.
    trigger(u"N_Addlb"_s);
    EXPECT_EQ(children(u"手机"_s), (QStringList{u"智能手机"_s, u"老人机"_s}));
}

TEST_F(CatalogueTest, DeletingTheLastChildClearsTheParentsChildren) {
    open();
    select(u"手机"_s);
    select(u"智能机"_s);
    msgs.answer(Msg::Answer::No);
    click(u"Btndeletelb"_s);
    EXPECT_EQ(msgs.last().text, u"确实要删除商品类别【智能机】吗？"_s);
    EXPECT_NE(node(u"智能机"_s), nullptr);

    click(u"Btndeletelb"_s);
    EXPECT_EQ(node(u"智能机"_s), nullptr);
    EXPECT_EQ(db().count(u"select count(*) from splb where lb_name='智能机'"_s), 0);
    // Clearing this flag is what lets 手机 itself be deleted below; with the flag still 1 it would
    // be refused as having sub-categories.
    EXPECT_EQ(db().scalar(u"select haschild from splb where lb_name='手机'"_s).toInt(), 0);
    // The goods keep the name and are listed under the root only.
    EXPECT_EQ(db().scalar(u"select lbmc from kcxx where spbh='SP002'"_s).toString(), u"智能机"_s);
    // The parent, now without children, can go too.
    ASSERT_EQ(tree()->currentItem(), node(u"手机"_s));
    EXPECT_EQ(codes(), QStringList{u"SP001"_s});
    msgs.clear();
    click(u"Btndeletelb"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"确实要删除商品类别【手机】吗？"_s});
    EXPECT_EQ(children(u"所有类别"_s), QStringList{u"配件类"_s});
    // Deleting a category touches both its own row and its parent's, so no transaction may stay
    // open after it.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(CatalogueTest, PrintSelectedPassesTheRowsInTheOrderTheyWereSelected) {
    // Printing needs the template file; without it the window reports a missing report.
    program.copyReports();
    open();
    DataGrid* grid = spzl->grid();
    auto* selection = grid->selectionModel();
    // A click on the fourth row, then Ctrl+clicks on the first and third.
    selection->select(grid->model()->index(3, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int row : {0, 2})
        selection->select(grid->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString hj;
    // The memo is copied out while the preview is open, because the dialog does not outlast the
    // trigger below.
    modals.then([&](QDialog& d) { hj = dynamic_cast<ReportPreview&>(d).report().memoText(u"Meo_hj"); });
    trigger(u"Pop_Print_Select"_s);
    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
    // The memo ends in the number of printed records, here 3.
    EXPECT_TRUE(hj.endsWith(u'3')) << hj.toStdString();
    // The rows to print are copied to kcxx_temp, and the rising id preserves the order of
    // selection: rows 3, 0, 2 give SP004, SP001, SP003.
    Result copied = db().query(u"select spbh from kcxx_temp order by id"_s);
    QStringList printed;
    for (const Row& r : copied.rows)
        printed << r.text(u"spbh");
    EXPECT_EQ(printed, (QStringList{u"SP004"_s, u"SP001"_s, u"SP003"_s}));
    // The current row is the last one selected; the selection stays.
    EXPECT_EQ(goods().current(), 2);
    // Unlike the printed list, selectedRows() reports the rows in ascending order.
    EXPECT_EQ(grid->selectedRows(), (QList<int>{0, 2, 3}));

    // Nothing selected.
    selection->clearSelection();
    msgs.clear();
    trigger(u"Pop_Print_Select"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"请在表格内选择要打印的行！"_s});
}

TEST_F(CatalogueTest, PrintAllListsTheGridAsShown) {
    program.copyReports();
    open();
    // Narrows the grid to one item, so a count of 1 and not 4 shows that the listed rows are
    // printed, not the whole table.
    select(u"手机"_s);
    QString hj;
    modals.then([&](QDialog& d) { hj = dynamic_cast<ReportPreview&>(d).report().memoText(u"Meo_hj"); });
    trigger(u"Pop_Print_All"_s);
    EXPECT_EQ(hj, u"    共打印记录数：1"_s);
}

// The case with neither template nor permission settles the order: it must report the missing
// file, not the lacking permission.
TEST(Catalogue, ReportDesignChecksTheTemplateBeforeThePermission) {
    const QString missing = u"找不到报表文件“spzl.rmf”，重新安装软件可能会解决问题。"_s;
    struct Case {
        bool permitted;
        bool present;
        QString message; // empty: the designer opens
    } cases[] = {
        {false, false, missing},
        {false, true, Refused},
        {true, false, missing},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        // Prints the two flags as digits, so 01 stands for not permitted but present.
        SCOPED_TRACE(::testing::Message() << c.permitted << c.present);
        TempProgram fresh;
        MsgScript m;
        ModalScript dialogs;
        if (!c.permitted)
            fresh.db().exec(u"update operator set jbsz_spzl_report_designer=0 where czy=?"_s,
                            {CurrentOperator});
        if (c.present)
            fresh.copyReports();
        Tfrmspzl w;
        w.show();
        Settle();
        Find<QAction>(&w, u"Pop_Report_Sheji"_s)->trigger();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m.shown().isEmpty());
            EXPECT_EQ(dialogs.opened(), QStringList{u"ReportDesigner"_s});
        } else {
            EXPECT_EQ(m.texts(), QStringList{c.message});
            EXPECT_TRUE(dialogs.opened().isEmpty());
        }
        w.close();
    }
}

TEST_F(CatalogueTest, SearchReloadsTheGridWithTheConditions) {
    open();
    modals.then([&](QDialog& d) {
        // One character is enough: the name condition matches part of 诺基亚.
        Type(Find(&d, u"Edtspmc"_s), u"诺"_s);
        Click(Find(&d, u"BtnSearch"_s));
    });
    click(u"TBtnSearch"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmspzl_search"_s});
    EXPECT_EQ(codes(), QStringList{u"SP001"_s});
    // A search runs over all categories, so the tree is back at the root; the refresh below drops
    // the condition and lists all four items again.
    EXPECT_EQ(tree()->currentItem()->text(0), u"所有类别"_s);
    click(u"TBtnRefresh"_s);
    EXPECT_EQ(goods().rowCount(), 4);
}

TEST_F(CatalogueTest, TreeWidthIsSavedAndThePanelFollowsTheWindowSize) {
    open();
    window->resize(900, 500);
    Settle();
    auto* panel = Find<QGroupBox>(window.get(), u"GroupBox1"_s);
    auto* search = Find(window.get(), u"Edtsearch"_s);
    auto* add = Find(window.get(), u"Btnaddlb"_s);
    auto* remove = Find(window.get(), u"Btndeletelb"_s);
    auto* edit = Find(window.get(), u"Btneditlb"_s);
    // The second height makes the controls move; the first repeats the size set above and checks
    // the starting layout. With a panel 409 high, for example, the tree is 300 high and the upper
    // buttons sit at y = 356.
    for (int height : {500, 640}) {
        window->resize(900, height);
        Settle();
        EXPECT_EQ(tree()->height(), panel->height() - 109);
        EXPECT_EQ(tree()->width(), panel->width() - 16);
        EXPECT_EQ(search->width(), panel->width() - 80);
        EXPECT_EQ(add->y(), tree()->height() + 56);
        EXPECT_EQ(remove->y(), tree()->height() + 56);
        EXPECT_EQ(edit->y(), tree()->height() + add->height() + 56);
    }
    const int width = tree()->width();
    trigger(u"N_SaveTreeWidth"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"导航栏宽度保存成功！"_s});
    EXPECT_EQ(msgs.last().caption, u"提醒"_s);
    // Saved without the display scale, the reverse of what opening does, so a width stored on one
    // display suits another.
    EXPECT_EQ(db().scalar(u"select spzl_treeview_width from baseset"_s).toInt(), Unscaled(width));
}

TEST_F(CatalogueTest, RegisteredWindowsLightUpTheirEntries) {
    // Stand-ins for windows that later parts of the program register.
    struct Registered {
        QString name;
        // Ties a registration to the life of this object, so the extra windows are gone when the
        // test ends and other tests find the buttons disabled again. `name` is used for
        // registering because `n` has already been moved from.
        explicit Registered(QString n, WindowFactory f) : name(std::move(n)) {
            RegisterWindow(name, std::move(f));
        }
        ~Registered() { UnregisterWindow(name); }
    };
    // Registered before open(), so the buttons are already enabled when the window appears. The
    // labels start as "x", which lets the test see that the window overwrites them, even with an
    // empty text.
    Registered serials(u"Tfrmspzl_chinfo"_s, [](QWidget* parent) {
        auto* d = new QDialog(parent);
        for (const QString& name : {u"Lblspbh"_s, u"Lblspmc"_s, u"Lblkcsl"_s})
            (new QLabel(u"x"_s, d))->setObjectName(name);
        return d;
    });
    Registered rates(u"Tfrmspzl_tj"_s, [](QWidget* parent) { return new QDialog(parent); });
    open();
    EXPECT_TRUE(Find(window.get(), u"TBtnch"_s)->isEnabled());
    EXPECT_TRUE(Find(window.get(), u"TBtnTiaoJia"_s)->isEnabled());
    EXPECT_FALSE(Find(window.get(), u"TBtnExportFromExcel"_s)->isEnabled());

    // Only SP002 gets a serial number, so SP001 is answered with a message and SP002 opens the
    // dialog.
    db().exec(u"insert into spch (spbh, ch_id, ck) values ('SP002', '35000001', '总仓')"_s);
    goods().setCurrent(rowOf(u"SP001"_s));
    click(u"TBtnch"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"没有手机〖诺基亚〗的串号信息！"_s});
    goods().setCurrent(rowOf(u"SP002"_s));
    modals.then([&](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblspbh"_s)->text(), u"SP002"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblspmc"_s)->text(), QString());
        EXPECT_EQ(Find<QLabel>(&d, u"Lblkcsl"_s)->text(), u"4"_s);
    });
    click(u"TBtnch"_s);
    click(u"TBtnTiaoJia"_s);
    // Both are recorded under the plain class name QDialog; the refused click on SP001 adds no
    // entry.
    EXPECT_EQ(modals.opened(), (QStringList{u"QDialog"_s, u"QDialog"_s}));
}

// The operator's place in the tree survives his clicks and the re-reading of
// a branch: the add dialog then takes the category whose goods are listed.
TEST_F(CatalogueTest, ClicksKeepTheSelectionAndTheOpenBranchesForTheAddDialog) {
    // Gives 智能机 rates unlike those of 手机, so the dialog at the end shows which category it took
    // them from.
    db().exec(u"update splb set gdtc=3, sjtc=0.5, lrtc=1 where lb_name='智能机'"_s);
    open();
    clickNode(u"配件类"_s);
    // 手机 lies below the open 配件类: nothing above it may move while it is clicked.
    clickNode(u"手机"_s);
    ASSERT_NE(tree()->currentItem(), nullptr);
    EXPECT_EQ(tree()->currentItem()->text(0), u"手机"_s);
    EXPECT_EQ(codes(), QStringList{u"SP001"_s});
    EXPECT_TRUE(node(u"配件类"_s)->isExpanded());
    clickNode(u"智能机"_s);
    EXPECT_EQ(codes(), QStringList{u"SP002"_s});

    // Closing and opening 手机 reads its children again (a new one shows)
    // and keeps 智能机 selected and listed.
    db().exec(u"insert into splb (id, pid, lb_name, pyjm, haschild, gdtc, sjtc, lrtc) values "
              u"(5, 2, '老人机', 'LRJ', 0, 0, 0, 0)"_s);
    // The first click on the button closes the branch, the second opens it and reads the children
    // again.
    clickNode(u"手机"_s, true);
    clickNode(u"手机"_s, true);
    EXPECT_EQ(children(u"手机"_s), (QStringList{u"智能机"_s, u"老人机"_s}));
    ASSERT_NE(tree()->currentItem(), nullptr);
    EXPECT_EQ(tree()->currentItem()->text(0), u"智能机"_s);
    // Current and selected are separate states in Qt: after the re-reading the item must have
    // both, or the row would lose its highlight.
    EXPECT_TRUE(tree()->currentItem()->isSelected());
    EXPECT_EQ(codes(), QStringList{u"SP002"_s});
    EXPECT_TRUE(node(u"配件类"_s)->isExpanded());

    QStringList shown;
    modals.then([&](QDialog& d) {
        shown << Find<QComboBox>(&d, u"Edtlb"_s)->currentText() << Find<QLineEdit>(&d, u"Edtgdtcje"_s)->text()
              << Find<QLineEdit>(&d, u"Edtsjtcl"_s)->text() << Find<QLineEdit>(&d, u"Edtlrtcl"_s)->text();
    });
    click(u"TBtnAdd"_s);
    // Had the branch's re-reading moved the selection to 手机, this would show 5, 1.5 and 2.
    EXPECT_EQ(shown, (QStringList{u"智能机"_s, u"3"_s, u"0.5"_s, u"1"_s}));
}
