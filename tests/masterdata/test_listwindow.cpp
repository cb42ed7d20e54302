/*
 * Checks the window that shows a database list with its tools, its search and either a detail grid
 * below or several pages, using configurations written here. A window reads its rows into the TDM
 * queries that its configuration points to, and the detail query follows the current row. The
 * fixture inserts three bills with four lines before a window opens, and its helpers call Settle()
 * because detail lines are read a moment later. The long-list tests put 6000 bills through a slow
 * statement, so that they can look, sort and close while rows still arrive.
 */
#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/displayformat.h"
#include "kit/grid/gridmodel.h"
#include "masterdata/listwindow.h"
#include "masterdata/searchdialog.h"
#include "support/logic/pgserver.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Receipts over their lines, as a bill list shows them: newest first, bills
// on account in red, the lines of the current bill below.
const SearchConfig& receiptSearch();

// Bills the gated delete tool was run on.
QStringList deleted;

// Built once, on the first call, and then shared. The data sets are given as pointers to members
// of TDM and not as the queries themselves, so one configuration works with the program that each
// test creates.
const ListConfig& receiptList() {
    static const ListConfig config = [] {
        ListConfig c;
        c.caption = u"入库单"_s;
        c.data = &TDM::FDQuery1;
        c.table = u"rkd"_s;
        c.select = u"select id,rkid,rkrq,ghs,fkfs,yfje from rkd"_s;
        c.order = u"order by rkid desc"_s;
        c.key = u"rkid"_s;
        c.columns = {
            {.field = u"rkid"_s, .title = u"入库单号"_s, .footer = GridFooter::label(u"单据合计："_s)},
            {.field = u"ghs"_s, .title = u"供货商"_s, .footer = GridFooter::count()},
            {.field = u"fkfs"_s, .title = u"付款方式"_s},
            {.field = u"yfje"_s,
             .title = u"应付金额"_s,
             .format = u"###0.00"_s,
             .footer = GridFooter::sum()}};
        // Bills on account get red; the default QColor given to the others is invalid and so sets
        // no colour.
        c.rowColors = [](const Row& r) {
            return RowColors{r.text(u"fkfs") == u"挂帐"_s ? QColor(Qt::red) : QColor()};
        };
        c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s};
        c.printing = {u"cgrkd_all.rmf"_s, u"表格内没有要打印的入库单数据！"_s, u"单据总数："_s};
        ListTool printAll = PrintTool(u"打印所有入库单"_s);
        // A test looks up the menu's action by this name.
        printAll.name = u"cgrkmanage_printall"_s;
        // The tool writes the bill's number down instead of deleting anything, so a test can see
        // whether it ran and on which bill. Its permission is the name of a column in operator.
        c.tools = {{.name = u"TBtnDelete"_s,
                    .caption = u"删除单据(&D)"_s,
                    .run = [](ListWindow& w) { deleted << w.list().currentRow().text(u"rkid"); },
                    .permission = u"cggl_cgrk_manage_delete"_s},
                   Separator(),
                   SearchTool(),
                   RefreshTool(),
                   ExportTool(u"导出Excel(&E)"_s),
                   {.name = u"TBtnPrint"_s, .caption = u"报表打印(&P)"_s, .menu = {printAll}},
                   CloseTool()};
        // The result of applySearch goes back to the dialog, which needs it to tell a failed load
        // from a successful one and stay open after the former.
        c.makeSearch = [](ListWindow& w) {
            return new SearchDialog(
                receiptSearch(), [&w](const SearchCondition& cond) { return w.applySearch(cond); }, &w);
        };
        DetailGrid d;
        d.name = u"DBGridEh2"_s;
        d.data = &TDM::FDQuery2;
        d.select = u"select rkid,spbh,sl from rkinfo"_s;
        d.order = u"order by id"_s;
        // The link has the same name on both sides: rkid in rkd and rkid in rkinfo.
        d.masterColumn = u"rkid"_s;
        d.column = u"rkid"_s;
        d.columns = {{.field = u"spbh"_s, .title = u"商品编号"_s, .footer = GridFooter::count()},
                     {.field = u"sl"_s, .title = u"数量"_s, .footer = GridFooter::sum()}};
        c.detail = d;
        return c;
    }();
    return config;
}

const SearchConfig& receiptSearch() {
    // The finished search lists its conditions in the order of these fields, which the dialog test
    // checks word for word.
    static const SearchConfig config{
        .fields =
            {
                {.column = u"ghs"_s, .name = u"Edtghs"_s, .label = u"供货商："_s},
                {.column = u"fkfs"_s,
                 .name = u"Cmbfkfs"_s,
                 .label = u"付款方式："_s,
                 .items = {u"现付"_s, u"挂帐"_s}},
                {.kind = SearchField::Kind::DateRange,
                 .column = u"rkrq"_s,
                 .name = u"ChkRkrq"_s,
                 .label = u"入库日期："_s,
                 .fromName = u"DTP1"_s,
                 .toName = u"DTP2"_s},
                {.kind = SearchField::Kind::Compare,
                 .column = u"yfje"_s,
                 .name = u"Cmbyfje"_s,
                 .label = u"应付金额："_s,
                 .amountName = u"Edtyfje"_s,
                 .missing = u"请输入应付金额！"_s},
            },
        .stayOpenOnError = true};
    return config;
}

// The stock of a goods item and its movements, on two pages.
const ListConfig& stockEnquiry() {
    // The window has no query of its own, just pages, which is why grid() is null for it.
    static const ListConfig config = [] {
        ListConfig c;
        c.caption = u"库存查询"_s;
        c.tools = {ExportTool(u"导出(&E)"_s), PrintTool()};
        ListGrid stock;
        stock.name = u"GridStock"_s;
        stock.data = &TDM::FDQuery1;
        stock.select = u"select spbh,sl from rkinfo"_s;
        stock.order = u"order by id"_s;
        stock.columns = {{.field = u"spbh"_s, .title = u"商品编号"_s, .footer = GridFooter::count()},
                         {.field = u"sl"_s, .title = u"数量"_s, .footer = GridFooter::sum()}};
        stock.exporting = {.emptyMessage = u"没有库存数据！"_s};
        stock.printing = {u"none.rmf"_s, u"没有可打印的库存数据！"_s, {}};
        // Starts as a copy and replaces everything but the order, which fits since rkd has an id
        // as well. The query must be a different one, because both pages are open at the same
        // time.
        ListGrid bills = stock;
        bills.name = u"GridBills"_s;
        bills.data = &TDM::FDQuery2;
        bills.select = u"select rkid,yfje from rkd"_s;
        bills.columns = {
            {.field = u"rkid"_s, .title = u"单号"_s, .footer = GridFooter::count()},
            {.field = u"yfje"_s, .title = u"金额"_s, .format = u"###0.00"_s, .footer = GridFooter::sum()}};
        // Worded differently from the stock page, so a test can tell from the message which page a
        // tool acted on.
        bills.exporting = {.emptyMessage = u"没有单据数据！"_s};
        bills.printing = {u"none.rmf"_s, u"没有可打印的单据数据！"_s, {}};
        c.pages = {{u"TabStock"_s, u"库存"_s, stock}, {u"TabBills"_s, u"单据"_s, bills}};
        return c;
    }();
    return config;
}

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests count on these sums: the bills come to 100 + 2500 + 300 = 2900 and the lines
        // to 1 + 2 + 3 + 4 = 10. RK002 and RK003 are on account, RK001 and RK002 share a supplier.
        tp.db().execScript(
            u"insert into rkd (rkid, rkrq, ghs, fkfs, yfje) values "
            "('RK001','2024-01-05','华强','现付',100),('RK002','2024-02-05','华强','挂帐',2500),"
            "('RK003','2024-03-05','远航','挂帐',300);"
            "insert into rkinfo (rkid, spbh, sl) values ('RK001','A1',1),('RK002','B1',2),('RK002','B2',3),"
            "('RK003','C1',4);"_s);
    }
    // Settle() lets the lines of the first bill arrive, so that a test can read the detail grid
    // straight away.
    void open(const ListConfig& config) {
        window = std::make_unique<ListWindow>(config);
        window->show();
        Settle();
    }
    // Takes the rows in the order the grid shows them, and just those its model holds so far.
    static QStringList column(DataGrid* g, int c) {
        QStringList out;
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    // The current bill moved, its lines read as the operator sees them a
    // moment later.
    void select(int row) {
        window->grid()->setCurrentIndex(window->grid()->gridModel()->index(row, 0));
        Settle();
    }
    void click(const QString& tool) {
        Click(Find<QToolButton>(window.get(), tool));
        Settle();
    }

    TempProgram tp;
    MsgScript msgs;
    ModalScript modal;
    // Declared last and so destroyed first, while the program and its queries still exist.
    std::unique_ptr<ListWindow> window;
};

TEST_F(ListWindowTest, TheDetailGridFollowsTheCurrentMasterRow) {
    open(receiptList());
    // The configuration sorts by descending number, so the current row after opening is RK003 and
    // its one line, C1, shows below.
    EXPECT_EQ(column(window->grid(), 0), (QStringList{u"RK003"_s, u"RK002"_s, u"RK001"_s}));
    EXPECT_EQ(window->grid()->footerText(3), u"2900.00"_s);
    DataGrid* lines = window->detailGrid();
    EXPECT_EQ(column(lines, 0), QStringList{u"C1"_s});
    select(1);
    EXPECT_EQ(column(lines, 0), (QStringList{u"B1"_s, u"B2"_s}));
    // The footer adds up the lines of RK002 alone: 2 + 3.
    EXPECT_EQ(lines->footerText(1), u"5"_s);
    // The master sorted by a title: the lines stay those of the current bill.
    window->grid()->titleClicked(0, false);
    Settle();
    EXPECT_EQ(window->list().currentRow().text(u"rkid"), u"RK002"_s);
    EXPECT_EQ(column(lines, 0), (QStringList{u"B1"_s, u"B2"_s}));

    // A search that finds nothing closes the lines as well.
    EXPECT_TRUE(window->applySearch({u"ghs=?"_s, {u"无"_s}}));
    Settle();
    // applySearch returned true because the statement ran, rows or none. Without a current bill
    // there is nothing to read lines for, so the detail query is closed.
    EXPECT_TRUE(column(window->grid(), 0).isEmpty());
    EXPECT_FALSE(tp.dm().FDQuery2->isOpen());
}

TEST_F(ListWindowTest, RowsOnAccountAreRed) {
    open(receiptList());
    const GridModel* m = window->grid()->gridModel();
    QStringList red;
    // The colour is read from the supplier column and the number from the first one, as the
    // configuration colours whole rows.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 1), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
            red << window->grid()->cellText(r, 0);
    EXPECT_EQ(red, (QStringList{u"RK003"_s, u"RK002"_s}));
}

TEST_F(ListWindowTest, RefreshDropsTheSearchAndKeepsTheCurrentRow) {
    open(receiptList());
    // Narrows the list to RK002 and RK001, in that order, so row 1 is RK001.
    ASSERT_TRUE(window->applySearch({u"ghs=?"_s, {u"华强"_s}}));
    Settle();
    select(1);
    ASSERT_EQ(window->list().currentRow().text(u"rkid"), u"RK001"_s);
    // A newer bill comes first now; the current bill is still RK001.
    tp.db().exec(u"insert into rkd (rkid, ghs, fkfs) values ('RK004','远航','现付')"_s);
    click(u"TBtnRefresh"_s);
    EXPECT_EQ(column(window->grid(), 0), (QStringList{u"RK004"_s, u"RK003"_s, u"RK002"_s, u"RK001"_s}));
    // The bill was in row 1 under the search and is in row 3 of the full list, so it is found
    // again by its key and not by its position. The data set's cursor and the grid's index have to
    // agree on it.
    EXPECT_EQ(window->list().current(), 3);
    EXPECT_EQ(window->grid()->currentIndex().row(), 3);
    EXPECT_EQ(column(window->detailGrid(), 0), QStringList{u"A1"_s});

    // A bill gone since: the first row.
    tp.db().exec(u"delete from rkd where rkid='RK001'"_s);
    click(u"TBtnRefresh"_s);
    EXPECT_EQ(window->list().current(), 0);
    EXPECT_TRUE(msgs.shown().isEmpty());
}

TEST_F(ListWindowTest, TheSearchDialogHandsItsBoundConditionToTheList) {
    open(receiptList());
    // Two bills are on account. RK003 meets the amount with exactly 300, but its date of 5 March
    // falls after 29 February, so RK002 is the one left.
    modal.then([&](QDialog& d) {
        Type(Find<QComboBox>(&d, u"Cmbfkfs"_s), u"挂"_s);
        Find<QComboBox>(&d, u"Cmbyfje"_s)->setCurrentText(u">="_s);
        Type(Find<QLineEdit>(&d, u"Edtyfje"_s), u"300"_s);
        Find<QCheckBox>(&d, u"ChkRkrq"_s)->setChecked(true);
        Find<QDateEdit>(&d, u"DTP1"_s)->setDate(QDate(2024, 1, 1));
        Find<QDateEdit>(&d, u"DTP2"_s)->setDate(QDate(2024, 2, 29));
        // A failed load is shown and the dialog stays for another try.
        tp.db().exec(u"alter table rkd rename to rkd_away"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().caption, u"错误"_s);
        // The table gets its name back before the second try, which uses the entries still in the
        // dialog.
        tp.db().exec(u"alter table rkd_away rename to rkd"_s);
        msgs.clear();
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_FALSE(d.isVisible());
    });
    click(u"TBtnSearch"_s);
    // 2500 is at least 300 as a number, not as a text.
    EXPECT_EQ(column(window->grid(), 0), QStringList{u"RK002"_s});
    EXPECT_EQ(column(window->detailGrid(), 0), (QStringList{u"B1"_s, u"B2"_s}));
    // The supplier was left blank and adds no condition; the others are joined in the order of the
    // fields. What was typed is bound, with a percent sign on both sides for the like, and not
    // written into the statement.
    EXPECT_EQ(SearchWhere, u"fkfs like ? and rkrq between ? and ? and yfje>=?"_s);
    EXPECT_EQ(SearchParams.first(), u"%挂%"_s);
    EXPECT_TRUE(msgs.shown().isEmpty());
}

TEST_F(ListWindowTest, EmptyListRefusesExportAndPrintFromItsMenu) {
    // Emptied before the window opens, so there is no current bill and the detail query stays
    // closed.
    tp.db().exec(u"delete from rkd"_s);
    open(receiptList());
    EXPECT_FALSE(tp.dm().FDQuery2->isOpen());
    click(u"TBtnExport"_s);
    // Triggered through the action itself, so the print tool's menu need not be opened.
    Find<QAction>(window.get(), u"cgrkmanage_printall"_s)->trigger();
    EXPECT_EQ(msgs.texts(),
              (QStringList{u"表格内没有要导出的数据！"_s, u"表格内没有要打印的入库单数据！"_s}));

    click(u"TBtnClose"_s);
    EXPECT_FALSE(tp.dm().FDQuery1->isOpen());
}

TEST_F(ListWindowTest, AGatedToolRunsOnlyWithThePermission) {
    // The list is shared by the whole file and would keep what an earlier run of the tool put
    // there.
    deleted.clear();
    open(receiptList());
    // Taken away after the window has opened and given back below with the same window still open,
    // so the permission has to be read at the click and not once at opening.
    tp.db().exec(u"update operator set cggl_cgrk_manage_delete=0 where czy=?"_s, {CurrentOperator});
    click(u"TBtnDelete"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"对不起，您没有这个权限！"_s});
    EXPECT_TRUE(deleted.isEmpty());
    tp.db().exec(u"update operator set cggl_cgrk_manage_delete=1 where czy=?"_s, {CurrentOperator});
    click(u"TBtnDelete"_s);
    // RK003 is the current row after opening; a single entry also shows that the refused click
    // added nothing.
    EXPECT_EQ(deleted, QStringList{u"RK003"_s});
}

TEST_F(ListWindowTest, PagesHaveTheirOwnGridsFootersAndTools) {
    open(stockEnquiry());
    EXPECT_EQ(window->grid(), nullptr);
    // Each page has a footer over its own query: 10 is the sum of the line quantities, 2900.00
    // that of the bills.
    EXPECT_EQ(window->pageGrid(0)->footerText(1), u"10"_s);
    EXPECT_EQ(window->pageGrid(1)->footerText(1), u"2900.00"_s);
    // The bound 200 leaves out RK001 with its 100. This page is ordered by id and not by
    // descending number, so RK002 comes before RK003.
    ASSERT_TRUE(window->loadPage(1, {u"yfje>?"_s, {200}}));
    Settle();
    EXPECT_EQ(column(window->pageGrid(1), 0), (QStringList{u"RK002"_s, u"RK003"_s}));

    // Export and print act on the page shown.
    tp.db().exec(u"delete from rkinfo"_s);
    // Page 0 is empty after this while page 1 still holds two bills, so an export that took the
    // other page would find rows and not show the message expected here.
    window->loadPage(0);
    Settle();
    window->pages()->setCurrentIndex(0);
    click(u"TBtnExport"_s);
    window->pages()->setCurrentIndex(1);
    // No bill is over 9999, so now both pages are empty and the wording of the message tells which
    // one was printed.
    window->loadPage(1, {u"yfje>?"_s, {9999}});
    Settle();
    click(u"TBtnPrint"_s);
    EXPECT_EQ(msgs.texts(), (QStringList{u"没有库存数据！"_s, u"没有可打印的单据数据！"_s}));

    // The queries of both pages close with the window, not just that of the page shown.
    window->close();
    EXPECT_FALSE(tp.dm().FDQuery1->isOpen());
    EXPECT_FALSE(tp.dm().FDQuery2->isOpen());
}

} // namespace

namespace {

// The receipts, each found after a look at the two thousand after it: read
// slowly enough (most of a second) that they are still coming while a test
// looks.
const ListConfig& slowReceiptList() {
    static const ListConfig config = [] {
        // A copy, so the shared configuration keeps its fast statement. Each row here counts the
        // bills from its own id to 2000 further on: 2001 of them for the first 4000 bills and
        // fewer towards the end, about ten million in total. The count has no grid column and is
        // there for the time it takes.
        ListConfig c = receiptList();
        c.select = u"select id,rkid,rkrq,ghs,fkfs,yfje,"
                   "(select count(*) from rkd b where b.id between rkd.id and rkd.id+2000) as near from rkd"_s;
        return c;
    }();
    return config;
}

// Years of receipts: more than the first screen reads at once.
class LongListTest : public ListWindowTest {
protected:
    static constexpr int Bills = 6000;
    void SetUp() override {
        ListWindowTest::SetUp();
        // One transaction spares a commit for each insert. The base fixture has put in three
        // bills, so the loop goes on from 4 to reach 6000. Amounts have up to four decimals, such
        // as 0.0404 for bill 4, so a total made of rounded cells could differ from the exact one.
        Transaction t(tp.db());
        for (int i = 4; i <= Bills; ++i)
            tp.db().exec(u"insert into rkd (rkid, rkrq, ghs, fkfs, yfje) values (?,?,?,?,?)"_s,
                         {u"RK%1"_s.arg(i, 6, 10, QChar(u'0')), u"2024-04-01"_s, u"华强"_s,
                          i % 2 ? u"挂帐"_s : u"现付"_s, i * 0.0101});
        t.commit();
    }
    void waitLoaded() {
        QElapsedTimer t;
        t.start();
        // Rows arrive through the event loop, which has to be run here for the loading to go on.
        // The limit of 30 seconds keeps a load that does not end from hanging the test run; the
        // assertion below then fails, which leaves this helper but not the test that called it.
        while (window->list().isLoading() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->list().isLoading());
    }
};

// The window paints its first rows before the rest are read, and once every
// row is in, its rows and footer are those of the bare statement.
TEST_F(LongListTest, RowsAndTotalsEqualTheStatementOnceAllAreIn) {
    // Created without open(), whose Settle() would let the loading run on before the test has
    // looked at it.
    window = std::make_unique<ListWindow>(slowReceiptList());
    window->show();
    ASSERT_TRUE(window->list().isLoading());
    EXPECT_LT(window->grid()->gridModel()->rowCount(), Bills);
    // The footer stays blank while rows are missing, as a count of a part could be taken for the
    // count of the whole list.
    EXPECT_EQ(window->grid()->footerText(1), QString());
    waitLoaded();
    const Result bare = tp.db().query(u"select rkid from rkd order by rkid desc"_s);
    QStringList ids;
    for (const Row& r : bare.rows)
        ids << r.text(u"rkid");
    EXPECT_EQ(column(window->grid(), 0), ids);
    EXPECT_EQ(window->grid()->footerText(1), QString::number(Bills));
    // The database adds up the amounts itself, and the list's own format is applied to the sum, so
    // both sides are rounded in the same way.
    const Currency total = tp.db().first(u"select sum(yfje) as t from rkd"_s)->money(u"t");
    EXPECT_EQ(window->grid()->footerText(3), DisplayFormat(u"###0.00"_s).apply(total.toDouble()));
}

// Closed while its rows arrive, the window stops reading and another
// computer saves at once; a click on a title meanwhile sorts every row.
TEST_F(LongListTest, AListClosedOrSortedWhileItsRowsArrive) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's locks: on a server a list being read holds no save off";
    Db other(tp.dbPath(), DatabasePassword());
    // With no waiting at all, each attempt to save below either goes through or fails at once.
    sqlite3_busy_timeout(other.handle(), 0);
    window = std::make_unique<ListWindow>(slowReceiptList());
    window->show();
    ASSERT_TRUE(window->list().isLoading());
    // A sort needs the whole list, so the click reads the remaining rows before it returns; the
    // checks that follow need no waiting.
    window->grid()->titleClicked(0, false);
    EXPECT_FALSE(window->list().isLoading());
    EXPECT_EQ(window->grid()->gridModel()->rowCount(), Bills);
    // The numbers sort as text: RK000004 comes before RK001, since at the fifth character 0 is
    // less than 1.
    EXPECT_EQ(window->grid()->cellText(0, 0), u"RK000004"_s);

    // A sorted list read again waits for its rows to keep the sort; unsorted it streams.
    window->load();
    EXPECT_FALSE(window->list().isLoading());
    window->grid()->clearSort();
    window->load();
    ASSERT_TRUE(window->list().isLoading());
    // The list's statement is partly read at this point and still holds its lock on the file, so
    // the other connection cannot save.
    EXPECT_THROW(other.exec(u"update rkd set ghs='远航' where rkid='RK001'"_s), DbError);
    window->close();
    EXPECT_FALSE(window->list().isOpen());
    EXPECT_FALSE(window->list().isLoading());
    // The same save as before goes through now, because closing the window ended the statement and
    // gave up its lock.
    EXPECT_NO_THROW(other.exec(u"update rkd set ghs='远航' where rkid='RK001'"_s));
    // Gives events still queued from the loading a chance to run, so that a message caused by one
    // of them would be noticed.
    Settle();
    EXPECT_TRUE(msgs.shown().isEmpty());
}

} // namespace
