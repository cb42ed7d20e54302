/*
 * Drives the transfer list window through its actions, with scripted answers for its messages and
 * dialogs, and checks grids, stock tables, prints and exports. The fixture saves two bills through
 * the same logic calls the program uses, so a test starts from stock already moved. The window
 * shares its result sets through DM: FDQuery1 holds the bills, FDQuery2 the lines of the current
 * bill, FDQuery3 the lines of the whole list. Answers and modal steps must be queued before the
 * click that needs them, since that click returns after its dialogs have closed.
 */
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/xlsx/exportgrid.h"
#include "kit/xlsxread.h"
#include "stock/frmkcdb_manage.h"
#include "stock/logic/transfer_save.h"
#include "stock/register.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "transferwindow.h"

#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A fixed past date makes the bill numbers predictable, DB201810090001 and DB201810090002,
// whatever day the tests run.
const QDate Oct9(2018, 10, 9);

// Two saved transfers out of 主仓: DB201810090001 moves X1 to 分仓,
// DB201810090002 moves two G1 and X2 to 空仓.
class TransferListTest : public TransferWindowTest {
protected:
    // The base fixture stocks 主仓 with five P1 and three G1. After the two transfers it holds three
    // P1 and one G1, the figures the delete tests count from.
    void SetUp() override {
        TransferWindowTest::SetUp();
        transfer(u"分仓"_s, {{u"P1"_s, 1, u"X1"_s}});
        transfer(u"空仓"_s, {{u"G1"_s, 2, {}}, {u"P1"_s, 1, u"X2"_s}});
    }

    // One draft line to be saved. A null serial marks goods moved by quantity, while a line with a
    // serial has quantity 1.
    struct Line {
        QString code;
        qint64 qty;
        QString serial;
    };
    // Writes draft rows as the entry window would leave them, then saves them as one bill. The
    // number is taken from the database, so the first bill must be saved before the second asks
    // for its own: that is how they become 0001 and 0002.
    void transfer(const QString& destination, const QList<Line>& lines) {
        TransferHeader h;
        h.billNo = NextBillNo(db(), TransferNo, Oct9);
        h.date = Oct9;
        h.source = u"主仓"_s;
        h.destination = destination;
        h.handler = u"张三"_s;
        h.computerName = u"PC"_s;
        h.operatorName = u"录入员"_s;
        QList<qint64> ids;
        for (const Line& l : lines) {
            // Name and code are copied from kcxx, so a code missing there would insert no row. The
            // parameters follow the question marks: number, draft key, serial, quantity, then the
            // code for the where clause. The draft key is the number with the computer name
            // appended, here DB201810090001PC.
            db().exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, ch_id, sl, ghs) "
                      u"select ?, ?, spbh, spmc, ?, ?, 'S1' from kcxx where spbh=?"_s,
                      {h.billNo, h.billNo + h.computerName, l.serial, l.qty, l.code});
            // The id has to be read straight after each insert, before the next one replaces it.
            // The save is told by these ids which lines belong to the bill.
            ids << db().lastInsertId();
        }
        saveTransfer(db(), h, ids);
    }

    Tfrmkcdb_manage& openList() {
        list = std::make_unique<Tfrmkcdb_manage>();
        list->show();
        Settle();
        return *list;
    }
    void trigger(const QString& name) { Find<QAction>(list.get(), name)->trigger(); }
    void clickTool(const QString& name) { Click(Find(list.get(), name)); }
    // Reads one field from top to bottom, so comparisons also check the sort order. A closed data
    // set gives an empty list, which the search without results relies on.
    QStringList column(DataSet& rows, const QString& field) {
        QStringList out;
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(field);
        return out;
    }
    QStringList bills() { return column(*DM->FDQuery1, u"dbid"_s); }
    // A column name cannot be bound as a parameter, so it is put into the statement text; pass a
    // literal column of the operator table.
    void deny(const QString& permission) {
        db().exec(u"update operator set %1=0 where czy=?"_s.arg(permission), {CurrentOperator});
    }

    // Being a member of the derived fixture, the window is destroyed before the inherited database
    // and scripts it works with.
    std::unique_ptr<Tfrmkcdb_manage> list;
};

TEST_F(TransferListTest, OpensInBillModeWithTheCurrentBillsLines) {
    RegisterStockWindows();
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmkcdb_manage"_s, nullptr));
    ASSERT_TRUE(made);
    made.reset();
    UnregisterWindow(u"Tfrmkcdb"_s);
    UnregisterWindow(u"Tfrmkcdb_manage"_s);

    openList();
    EXPECT_EQ(list->windowTitle(), u"库存调拨单管理"_s);
    EXPECT_EQ(bills(), (QStringList{u"DB201810090002"_s, u"DB201810090001"_s}));
    // Bill 0002 is newest and therefore current, so its two lines show here in the order they were
    // inserted.
    EXPECT_EQ(column(*DM->FDQuery2, u"spbh"_s), (QStringList{u"G1"_s, u"P1"_s}));
    // The detail list runs over both bills, newest first. The empty entry is the G1 line, which
    // has no serial.
    EXPECT_EQ(column(*DM->FDQuery3, u"ch_id"_s), (QStringList{QString(), u"X2"_s, u"X1"_s}));
    EXPECT_TRUE(Find(list.get(), u"DBGridEh1"_s)->isVisible());
    EXPECT_FALSE(Find(list.get(), u"DBGridEh3"_s)->isVisible());

    trigger(u"pop_show_danju"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"已经是单据模式显示了！"_s});
    trigger(u"pop_show_xiangxi"_s);
    EXPECT_TRUE(Find(list.get(), u"DBGridEh3"_s)->isVisible());
    EXPECT_FALSE(Find(list.get(), u"DBGridEh1"_s)->isVisible());
}

// The window opens in bill mode, so printing details is refused first. After the switch to detail
// mode the two bill prints and the delete are refused in turn, and the expected messages follow
// that order.
TEST_F(TransferListTest, ActionsOfTheOtherModeAreRefused) {
    openList();
    trigger(u"pop_print_dbinfo"_s);
    trigger(u"pop_show_xiangxi"_s);
    trigger(u"pop_printsingle"_s);
    trigger(u"pop_printall"_s);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.texts(), (QStringList{u"请点击左上角按钮，切换到“详细模式”下再打印！"_s,
                                             u"请点击左上角按钮，切换到“单据模式”下再打印！"_s,
                                             u"请点击左上角按钮，切换到“单据模式”下再打印！"_s,
                                             u"请点击左上角按钮，切换到“单据模式”下再删除！"_s}));
    EXPECT_TRUE(modals.opened().isEmpty());
    EXPECT_EQ(count(u"select count(*) from dbd"_s), 2);
}

// Deleting has to put back quantity and serial alike. The permission is withdrawn and granted
// again while the window stays open, which shows that it is read at the click and not kept from
// the opening.
TEST_F(TransferListTest, DeleteReversesTheTransfer) {
    openList();
    // The newest, DB201810090002: the older one's 主仓 holding of P1 moved since.
    DM->FDQuery1->setCurrent(0);
    deny(u"ckgl_kcdb_manage_delete"_s);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"对不起，您没有这个权限！"_s});
    db().exec(u"update operator set ckgl_kcdb_manage_delete=1 where czy=?"_s, {CurrentOperator});

    messages.clear();
    messages.answer(Msg::Answer::Yes);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"确实要删除本库存调拨单【DB201810090002】的数据吗？"_s, u"单据删除成功！"_s}));
    EXPECT_EQ(bills(), QStringList{u"DB201810090001"_s});
    EXPECT_EQ(column(*DM->FDQuery3, u"dbid"_s), (QStringList{u"DB201810090001"_s}));
    // 主仓 had five P1, lost X1 and X2, and gets X2 back: 5 - 2 + 1 = 4.
    EXPECT_EQ(held(u"P1"_s, u"主仓"_s), 4);
    // The destination held nothing before the transfer, so its rows must be gone and not merely
    // stand at zero.
    EXPECT_EQ(count(u"select count(*) from sprkinfo where ck='空仓'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from spch where ch_id='X2' and ck='主仓'"_s), 1);
}

TEST_F(TransferListTest, DeleteIsRefusedWhenASerialWasSoldFromTheDestination) {
    // Removing the serial's row stands in for a sale out of 空仓 after the transfer.
    db().exec(u"delete from spch where ch_id='X2'"_s);
    openList();
    messages.answer(Msg::Answer::Yes);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.last().text,
              u"串号“X2”（商品编号：P1）已不在调入仓库“空仓”中，可能已售出或调出，不能删除本调拨单！"_s);
    EXPECT_EQ(bills().size(), 2);
    // G1 is the line before the missing serial. Its two pieces are still in 空仓 and one in 主仓, so a
    // refusal on a later line leaves the earlier ones unmoved too.
    EXPECT_EQ(held(u"G1"_s, u"空仓"_s), 2);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 1);
}

TEST_F(TransferListTest, SearchFillsBothModesAndRefreshDropsIt) {
    struct Case {
        QString criterion, value;
        bool exact;
        QStringList bills, details;
    };
    // Bills and details are filtered separately: G1 finds bill 0002 but just one of its two lines.
    // The cases run in one window without a refresh, and the last finds a bill after the third
    // found none, so a search replaces the one before it.
    const Case cases[] = {
        {u"商品编号"_s, u"G1"_s, true, {u"DB201810090002"_s}, {u"G1"_s}},
        {u"串号"_s, u"X"_s, false, {u"DB201810090002"_s, u"DB201810090001"_s}, {u"P1"_s, u"P1"_s}},
        // The value is looked for as typed, a quote included.
        {u"备注"_s, u"O'N"_s, false, {}, {}},
        {u"调入仓库"_s, u"分仓"_s, true, {u"DB201810090001"_s}, {u"P1"_s}},
    };
    openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion.toStdString());
        modals.then([&c](QDialog& d) {
            EXPECT_EQ(Find(&d, u"GroupBox1"_s)->property("title").toString(), u"库存调拨查询"_s);
            auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
            EXPECT_EQ(criteria->count(), 14);
            criteria->setCurrentIndex(criteria->findText(c.criterion));
            Find<QRadioButton>(&d, c.exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            // The criterion decides whether the plain edit or the combo box is shown for the
            // value, so the step fills whichever is visible.
            if (auto* box = Find<QLineEdit>(&d, u"SearchStrEdt"_s); box->isVisible())
                box->setText(c.value);
            else
                Find<QComboBox>(&d, u"Cmbtj"_s)->setEditText(c.value);
            Click(Find(&d, u"SearchBtn"_s));
        });
        clickTool(u"TBtnSearch"_s);
        EXPECT_EQ(bills(), c.bills);
        EXPECT_EQ(column(*DM->FDQuery3, u"spbh"_s), c.details);
        // With no bill found there is no current bill, and the query for its lines must be closed
        // instead of still showing the previous bill's.
        EXPECT_EQ(DM->FDQuery2->isOpen(), !c.bills.isEmpty());
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    clickTool(u"TBtnRefresh"_s);
    EXPECT_EQ(bills().size(), 2);
}

TEST_F(TransferListTest, PrintsOneTransferOrTheWholeList) {
    program.copyReports();
    openList();
    DM->FDQuery1->setCurrent(1);
    // Three previews are expected, in the order of the triggers below: the single bill, the bill
    // list, then the detail list.
    modals
        .then([](QDialog& d) {
            Report& r = qobject_cast<ReportPreview*>(&d)->report();
            EXPECT_EQ(r.memoText(u"Meo_dbdh"), u"DB201810090001"_s);
            EXPECT_EQ(r.memoText(u"Meo_dcck"), u"主仓"_s);
            EXPECT_EQ(r.memoText(u"Meo_drck"), u"分仓"_s);
            EXPECT_EQ(r.memoText(u"Meo_dbrq"), u"2018-10-09"_s);
            EXPECT_EQ(r.memoText(u"Meo_czy"), u"录入员"_s);
        })
        .then([](QDialog& d) {
            EXPECT_EQ(qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_hj"), u"    单据总数：2"_s);
        })
        .then([](QDialog& d) {
            // The same total memo counts rows of the list printed: two bills before, three lines
            // here.
            EXPECT_EQ(qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_hj"), u"    单据总数：3"_s);
        });
    trigger(u"pop_printsingle"_s);
    trigger(u"pop_printall"_s);
    trigger(u"pop_show_xiangxi"_s);
    trigger(u"pop_print_dbinfo"_s);
    EXPECT_EQ(modals.opened(), QStringList(3, u"ReportPreview"_s));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();

    deny(u"ckgl_kcdb_manage_designer_dbdinfo"_s);
    trigger(u"pop_designer_dbdinfo"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"对不起，您没有这个权限！"_s});
}

// Another computer's draft under a number saved meanwhile never moved
// anything: it is in neither mode's grid, nor on the transfer's print.
TEST_F(TransferListTest, AnotherComputersDraftUnderASavedNumberIsNoLineOfIt) {
    program.copyReports();
    // The row shares its number with the saved bill but has the draft key of PC-B, where the
    // fixture's drafts end in PC.
    db().exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, sl, ghs, dcck) values "
              u"('DB201810090001', 'DB201810090001PC-B', 'G1', '耳机', 1, 'S1', '主仓')"_s);
    openList();
    DM->FDQuery1->setCurrent(1);
    EXPECT_EQ(column(*DM->FDQuery2, u"spbh"_s), QStringList{u"P1"_s});
    EXPECT_EQ(column(*DM->FDQuery3, u"ch_id"_s), (QStringList{QString(), u"X2"_s, u"X1"_s}));
    QString page;
    modals.then([&](QDialog& d) { page = qobject_cast<ReportPreview*>(&d)->report().pageText(0); });
    trigger(u"pop_printsingle"_s);
    // Finding X1 proves that the page has lines at all; without it the missing 耳机 would prove
    // nothing. The saved bill moved just P1, so that name could come from the draft alone.
    EXPECT_TRUE(page.contains(u"X1"_s)) << page.toStdString();
    EXPECT_FALSE(page.contains(u"耳机"_s)) << page.toStdString();
}

TEST_F(TransferListTest, ExportsTheGridOfTheModeShown) {
    openList();
    const QString path = program.dir() + u"out.xlsx"_s;
    QString offered;
    // Replaces the file dialog and records the name offered. It refers to local variables, so it
    // is taken out again after the second export.
    setSaveFileChooser([&](QWidget*, const QString&, const QString& name) {
        offered = name;
        return path;
    });
    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::No);
    clickTool(u"TBtnExport"_s);
    XlsxSheet bills = ReadXlsx(path);
    ASSERT_TRUE(bills.ok);
    // A heading row and two bills. The file has to be read before the next export, which writes to
    // the same path.
    EXPECT_EQ(bills.rows, 3);
    EXPECT_EQ(bills.row(0).value(0), u"调拨单号"_s);
    EXPECT_EQ(bills.row(0).size(), 7);

    trigger(u"pop_show_xiangxi"_s);
    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::No);
    clickTool(u"TBtnExport"_s);
    setSaveFileChooser({});
    XlsxSheet lines = ReadXlsx(path);
    ASSERT_TRUE(lines.ok);
    // A heading row and three detail lines, with the 15 columns of the other grid.
    EXPECT_EQ(lines.rows, 4);
    EXPECT_EQ(lines.row(0).size(), 15);
    EXPECT_EQ(offered, u"库存调拨数据"_s);
    EXPECT_EQ(messages.texts().first(), u"确实要导出库存调拨数据到EXCEL文件吗？"_s);
}

TEST_F(TransferListTest, ListStatementsFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    // Records the statements run while the window opens, another bill becomes current and a delete
    // is answered Yes, so their plans can be examined afterwards.
    const QStringList statements = TracedStatements(db(), [&] {
        openList();
        DM->FDQuery1->setCurrent(1);
        messages.answer(Msg::Answer::Yes);
        clickTool(u"TBtnDelete"_s);
    });
    for (const QString& sql : statements) {
        // The lists themselves walk their tables in the order of the number.
        if (sql.contains(u"order by dbid desc"_s) || sql.contains(u"order by dbd.dbid desc"_s))
            continue;
        // An empty result means the plan has no slow step; on failure the statement itself is
        // printed.
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
    }
}

} // namespace
