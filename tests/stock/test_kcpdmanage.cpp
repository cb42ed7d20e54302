/*
 * Drives the stocktaking list window against a temporary database and checks its grids, messages,
 * deletion, search, prints and export. The fixture first saves two stocktakings through the draft
 * and save calls, then each test opens the window and works it by the object names of its actions
 * and buttons. Results are read back from the shared queries in DM: FDQuery1 holds the bills,
 * FDQuery2 the lines of the current bill and FDQuery3 the lines across bills. Message answers and
 * dialog callbacks must be queued before the click that needs them, because a modal dialog runs
 * inside that click.
 */
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/xlsx/exportgrid.h"
#include "kit/xlsxread.h"
#include "purchase/logic/billno.h"
#include "stock/frmkcpdmanage.h"
#include "stock/logic/stocktaking_lines.h"
#include "stock/logic/stocktaking_save.h"
#include "stock/register.h"
#include "stocktakingshop.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two saved stocktakings of 主仓, today: the first counts P1 at 3 (−2), the
// second G1 at 5 (+2) and P1 again at 4 (+1).
class StocktakingListTest : public ::testing::Test {
protected:
    // The order matters. P1 starts at 5 in 主仓, the first count brings it to 3, and the second then
    // finds 3 on the books and raises it to 4. Swapping the two would change the differences that
    // the tests below expect.
    void SetUp() override {
        StockShopForCounting(db());
        first = take({{u"P1"_s, 3}}, u"盘前检查"_s);
        second = take({{u"G1"_s, 5}, {u"P1"_s, 4}}, u"O'N"_s);
    }

    Db& db() { return program.db(); }
    // Reads the quantity of one holding, that of supplier S1 in 主仓, while total() reads the item's
    // figure in kcxx. A stocktaking moves both, so the delete test checks both.
    qint64 held(const QString& code) {
        return db().count(u"select rksl from sprkinfo where spbh=? and ghs='S1' and ck='主仓'"_s, {code});
    }
    qint64 total(const QString& code) { return db().count(u"select kcsl from kcxx where spbh=?"_s, {code}); }

    // Saves one stocktaking the way the program stores it: a draft line is added for each counted
    // item, and saveStocktaking() then turns the collected draft ids into a bill. Returns the bill
    // number. Every code passed in must already have a holding from S1 in 主仓, since the row read
    // for it is used without a check.
    QString take(const QList<std::pair<QString, qint64>>& counts, const QString& remark) {
        StocktakingHeader h;
        h.billNo = NextBillNo(db(), StocktakingNo, QDate::currentDate());
        h.date = QDate::currentDate();
        h.warehouse = u"主仓"_s;
        h.taker = u"张三"_s;
        h.remark = remark;
        h.computerName = u"PC"_s;
        h.operatorName = u"录入员"_s;
        QList<qint64> ids;
        for (const auto& [code, qty] : counts) {
            // The book quantity is read afresh for each call, so a later stocktaking starts from
            // what the earlier one left. The cost comes from kcxx, the quantity from sprkinfo.
            const auto r =
                db().first(u"select sprkinfo.*, kcxx.cbj from sprkinfo, kcxx where sprkinfo.spbh=? "
                           u"and ck='主仓' and ghs='S1' and kcxx.spbh=sprkinfo.spbh"_s,
                           {code});
            StocktakingPick p;
            p.billNo = h.billNo;
            // A draft is keyed by bill number plus computer name, which keeps two computers apart
            // when both are counting under the same number.
            p.draftKey = h.billNo + h.computerName;
            p.warehouse = u"主仓"_s;
            p.spbh = code;
            p.spmc = r->text(u"spmc");
            p.ghs = u"S1"_s;
            p.cost = r->money(u"cbj");
            p.book = r->integer(u"rksl");
            p.counted = qty;
            ids << addStocktakingDraft(db(), p);
        }
        return saveStocktaking(db(), h, ids);
    }

    Tfrmkcpdmanage& openList() {
        list = std::make_unique<Tfrmkcpdmanage>();
        list->show();
        Settle();
        return *list;
    }
    void trigger(const QString& name) { Find<QAction>(list.get(), name)->trigger(); }
    void clickTool(const QString& name) { Click(Find(list.get(), name)); }
    // Collects one field from every row, in the order of the query. A closed query gives an empty
    // list, which is what the search test relies on when nothing matches.
    QStringList column(DataSet& rows, const QString& field) {
        QStringList out;
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(field);
        return out;
    }
    QStringList bills() { return column(*DM->FDQuery1, u"pddh"_s); }
    // The permission is itself a column of the operator table. A column name cannot be bound as a
    // parameter, so it is put into the text, while the operator is bound.
    void deny(const QString& permission) {
        db().exec(u"update operator set %1=0 where czy=?"_s.arg(permission), {CurrentOperator});
    }

    // Members are destroyed in reverse order, so the window goes before the message and modal
    // scripts, and the database goes last. Keep program first.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmkcpdmanage> list;
    QString first, second;
};

TEST_F(StocktakingListTest, OpensInBillModeAndSwitchesModes) {
    RegisterStockWindows();
    // Checks that the window can be made by its registered name. That instance is destroyed and
    // the name unregistered before openList() makes the one under test.
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmkcpdmanage"_s, nullptr));
    ASSERT_TRUE(made);
    made.reset();
    UnregisterWindow(u"Tfrmkcpdmanage"_s);

    openList();
    EXPECT_EQ(list->windowTitle(), u"库存盘点单管理"_s);
    // The newest number comes first, so second is the current bill and FDQuery2 shows its two
    // lines. FDQuery3 runs through both bills: +2 and +1 from second, then −2 from first.
    EXPECT_EQ(bills(), (QStringList{second, first}));
    EXPECT_EQ(column(*DM->FDQuery2, u"spbh"_s), (QStringList{u"G1"_s, u"P1"_s}));
    EXPECT_EQ(column(*DM->FDQuery3, u"yksl"_s), (QStringList{u"2"_s, u"1"_s, u"-2"_s}));
    EXPECT_EQ(column(*DM->FDQuery2, u"cbj"_s), (QStringList{u"6"_s, u"12.35"_s}));

    // Five of these six steps are refused with a message. The third one, the first switch to the
    // detail mode, succeeds silently, which is why five texts are expected below. The two print
    // actions each belong to one mode, and deleting needs the bill mode.
    trigger(u"pop_show_danju"_s);
    trigger(u"pop_print_pddinfo"_s);
    trigger(u"pop_show_xiangxi"_s);
    EXPECT_TRUE(Find(list.get(), u"DBGridEh3"_s)->isVisible());
    EXPECT_FALSE(Find(list.get(), u"DBGridEh1"_s)->isVisible());
    trigger(u"pop_show_xiangxi"_s);
    trigger(u"pop_printsingle"_s);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"已经是单据模式显示了！"_s, u"请点击左上角按钮，切换到“详细模式”下再打印！"_s,
                           u"已经是详细模式显示了！"_s, u"请点击左上角按钮，切换到“单据模式”下再打印！"_s,
                           u"请点击左上角按钮，切换到“单据模式”下再删除盘点单！"_s}));
    EXPECT_EQ(messages.shown()[1].icon, Msg::Icon::Warning);
    // The refused delete must leave both bills in place.
    EXPECT_EQ(db().count(u"select count(*) from pdd"_s), 2);
}

// Another computer's count under a number saved meanwhile was never
// applied: it is in neither mode's grid, nor on the stocktaking's print.
TEST_F(StocktakingListTest, AnotherComputersDraftUnderASavedNumberIsNoLineOfIt) {
    program.copyReports();
    // The stray line is made to show up wherever it leaks: supplier S2 in FDQuery2, a difference
    // of 7 in FDQuery3, and 7 × 6 = 42.00 on the print. Its pddh_bak ends in another computer's
    // name.
    db().exec(u"insert into pddinfo (pddh, pddh_bak, ck, spbh, spmc, ghs, cbj, kcsl, pdsl, yksl, ykje) values "
              u"(?, ?, '主仓', 'G1', '耳机', 'S2', 6, 0, 7, 7, 42)"_s,
              {second, second + u"PC-B"_s});
    openList();
    EXPECT_EQ(column(*DM->FDQuery2, u"ghs"_s), (QStringList{u"S1"_s, u"S1"_s}));
    EXPECT_EQ(column(*DM->FDQuery3, u"yksl"_s), (QStringList{u"2"_s, u"1"_s, u"-2"_s}));
    QString page;
    // The page text is copied out while the preview is open, because the report is reached through
    // the dialog and the checks run after it has closed.
    modals.then([&](QDialog& d) { page = qobject_cast<ReportPreview*>(&d)->report().pageText(0); });
    trigger(u"pop_printsingle"_s);
    // Without this check an empty page would pass the next one, as it contains no 42.00 either.
    EXPECT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.contains(u"42.00"_s)) << page.toStdString();
}

TEST_F(StocktakingListTest, DeleteTakesTheCountBackOut) {
    ASSERT_EQ(total(u"P1"_s), 7);
    ASSERT_EQ(held(u"P1"_s), 4);
    openList();
    // The newest, G1 +2 and P1 +1: the first one's holding was counted again since.
    DM->FDQuery1->setCurrent(0);
    // Without the permission the click ends in the refusal alone, and no confirmation is asked.
    deny(u"ckgl_kcpd_manage_delete"_s);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"对不起，您没有这个权限！"_s});
    db().exec(u"update operator set ckgl_kcpd_manage_delete=1 where czy=?"_s, {CurrentOperator});

    // Earlier texts are dropped so that the list compared below holds the confirmation and the
    // success message and nothing else.
    messages.clear();
    messages.answer(Msg::Answer::Yes);
    clickTool(u"TBtnDelete"_s);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"确实要删除本库存盘点单【%1】的数据吗？"_s.arg(second), u"单据删除成功！"_s}));
    EXPECT_EQ(bills(), QStringList{first});
    EXPECT_EQ(column(*DM->FDQuery3, u"pddh"_s), (QStringList{first}));
    // Deleting takes the difference of +1 back out: the total goes from 7 to 6 and the holding
    // from 4 to 3, which is where the first stocktaking had left it.
    EXPECT_EQ(total(u"P1"_s), 6);
    EXPECT_EQ(held(u"P1"_s), 3);
}

TEST_F(StocktakingListTest, SearchFillsBothModesAndRefreshDropsIt) {
    // One search and what it should leave behind: the bill numbers in FDQuery1 and the item codes
    // in FDQuery3, both in listing order. With exact set the whole value must match, otherwise a
    // part of it is enough.
    struct Case {
        QString criterion, value;
        bool exact;
        QStringList bills, details;
    };
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // For P1 the detail mode lists just the two matching lines, while FDQuery2 still shows both
    // lines of the current bill, G1 included. An empty value restricts nothing, and those cases
    // follow narrower ones, so they also show that a search starts from the full list and not from
    // the last result.
    const Case cases[] = {
        // A bill with a matching line is listed once, with all its lines.
        {u"商品编号"_s, u"P1"_s, true, {second, first}, {u"P1"_s, u"P1"_s}},
        {u"商品编号"_s, u"G"_s, false, {second}, {u"G1"_s}},
        // The value is looked for as typed, a quote included.
        {u"备注"_s, u"O'N"_s, true, {second}, {u"G1"_s, u"P1"_s}},
        {u"盘点单号"_s, {}, false, {second, first}, {u"G1"_s, u"P1"_s, u"P1"_s}},
        {u"盘点日期"_s, {}, false, {second, first}, {u"G1"_s, u"P1"_s, u"P1"_s}},
        {u"盘点仓库"_s, u"分仓"_s, true, {}, {}},
    };
    openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion.toStdString());
        // Capturing the case by reference is fine because the callback runs within the clickTool()
        // call of the same round.
        modals.then([&c](QDialog& d) {
            EXPECT_EQ(Find(&d, u"GroupBox1"_s)->property("title").toString(), u"库存盘点查询"_s);
            auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
            EXPECT_EQ(criteria->count(), 12);
            criteria->setCurrentIndex(criteria->findText(c.criterion));
            Find<QRadioButton>(&d, c.exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            // The criterion decides which input is visible: the text box, the name list or
            // neither. When neither is shown, the dialog's own preset is searched with.
            if (auto* box = Find<QLineEdit>(&d, u"SearchStrEdt"_s); box->isVisible())
                box->setText(c.value);
            else if (auto* names = Find<QComboBox>(&d, u"Cmbtj"_s); names->isVisible())
                names->setEditText(c.value);
            Click(Find(&d, u"SearchBtn"_s));
        });
        clickTool(u"TBtnSearch"_s);
        EXPECT_EQ(bills(), c.bills);
        EXPECT_EQ(column(*DM->FDQuery3, u"spbh"_s), c.details);
        // With no bill found there is no current bill, so its lines query is closed rather than
        // open and empty.
        EXPECT_EQ(DM->FDQuery2->isOpen(), !c.bills.isEmpty());
        if (!c.bills.isEmpty()) {
            EXPECT_EQ(column(*DM->FDQuery2, u"pddh"_s).size(), c.bills.first() == second ? 2 : 1);
        }
    }
    // The last case finds nothing, and even that raises no message.
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    // The last search left the list empty, so getting two bills back proves that the refresh drops
    // the condition.
    clickTool(u"TBtnRefresh"_s);
    EXPECT_EQ(bills().size(), 2);
}

TEST_F(StocktakingListTest, PrintsOneStocktakingTheListAndTheDetails) {
    program.copyReports();
    openList();
    DM->FDQuery1->setCurrent(1);
    // The callbacks are used up in the order they were queued, so they must stay in the order of
    // the print actions below: one bill, the bill list, the details. The totals tell the last two
    // apart, 2 bills against 3 lines.
    modals
        .then([this](QDialog& d) {
            Report& r = qobject_cast<ReportPreview*>(&d)->report();
            EXPECT_EQ(r.memoText(u"Meo_pddh"), first);
            EXPECT_EQ(r.memoText(u"Meo_pdck"), u"主仓"_s);
            EXPECT_EQ(r.memoText(u"Meo_pdr"), u"张三"_s);
            EXPECT_EQ(r.memoText(u"Meo_Bz"), u"盘前检查"_s);
            EXPECT_EQ(r.memoText(u"Meo_pdrq"), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
            EXPECT_EQ(r.memoText(u"Meo_czy"), u"录入员"_s);
        })
        .then([](QDialog& d) {
            EXPECT_EQ(qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_hj"), u"    单据总数：2"_s);
        })
        .then([](QDialog& d) {
            EXPECT_EQ(qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_hj"), u"    单据总数：3"_s);
        });
    trigger(u"pop_printsingle"_s);
    trigger(u"pop_printall"_s);
    // Printing the details is refused in bill mode, so the switch has to come first.
    trigger(u"pop_show_xiangxi"_s);
    trigger(u"pop_print_pddinfo"_s);
    EXPECT_EQ(modals.opened(), QStringList(3, u"ReportPreview"_s));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();

    deny(u"ckgl_kcpd_manage_designer_pddinfo"_s);
    trigger(u"pop_designer_pddinfo"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"对不起，您没有这个权限！"_s});
}

TEST_F(StocktakingListTest, ExportsTheGridOfTheModeShown) {
    openList();
    const QString path = program.dir() + u"out.xlsx"_s;
    QString offered;
    // The chooser stands in for the file dialog, recording the name offered and returning a path
    // in the temporary folder. It refers to local variables, so it is reset right after the
    // export.
    setSaveFileChooser([&](QWidget*, const QString&, const QString& name) {
        offered = name;
        return path;
    });
    trigger(u"pop_show_xiangxi"_s);
    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::No);
    clickTool(u"TBtnExport"_s);
    setSaveFileChooser({});
    XlsxSheet lines = ReadXlsx(path);
    ASSERT_TRUE(lines.ok);
    // The three detail lines and one further row make 4. The bill mode has just two bills, so this
    // also shows which grid was exported.
    EXPECT_EQ(lines.rows, 4);
    EXPECT_EQ(lines.row(0).size(), 17);
    EXPECT_EQ(offered, u"库存盘点数据"_s);
    EXPECT_EQ(messages.texts().first(), u"确实要导出盘点数据到EXCEL文件吗？"_s);
}

TEST_F(StocktakingListTest, ListStatementsFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    // Opening the window, moving to another row and pressing delete all happen inside the traced
    // block, so the statements of each step are examined. The answer is queued there too, ahead of
    // the click that asks.
    const QStringList statements = TracedStatements(db(), [&] {
        openList();
        DM->FDQuery1->setCurrent(1);
        messages.answer(Msg::Answer::Yes);
        clickTool(u"TBtnDelete"_s);
    });
    for (const QString& sql : statements) {
        // The lists themselves walk their tables in the order of the number.
        if (sql.contains(u"order by pddh desc"_s) || sql.contains(u"order by pdd.pddh desc"_s))
            continue;
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
    }
}

} // namespace
