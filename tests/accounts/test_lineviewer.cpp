/*
 * Checks the viewers that list one bill's goods lines: which table they read, what their title,
 * columns and footer show, and how print, export and Esc behave. The fixture puts bills A and B
 * into eight line tables and files those lines before each test. A test then queues a step with
 * the modal script and opens a viewer, and the step runs against the shown window. The queueing
 * has to come first, since the test reaches the window only through its step. Results leave the
 * step in captured locals or are checked through the shared message and modal records.
 */
#include "accounts/lineviewer.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/xlsx/exportgrid.h"
#include "masterdata/listwindow.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/logic/savedlines_fixture.h"
#include "support/support.h"

#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The jbinfo classes serve both price protection and rebate lines, so the caption passed in picks
// the table. The tests expect the same text back as window title, printed title and offered file
// name.
const QString SupplierPrice = u"供货商应退款单据_价保明细详单"_s;
const QString SupplierRebate = u"供货商应退款单据_返利明细详单"_s;
const QString CustomerPrice = u"客户应付款单据_价保明细详单"_s;
const QString CustomerRebate = u"客户应付款单据_返利明细详单"_s;

// A bill of each kind with two lines, the second of another bill.
class LineViewerTest : public ::testing::Test {
protected:
    // The inserts go to the plain tables while the viewers' statements read the saved_ ones, so
    // the filing call comes last, when the lines of both bills are in place. Amounts differ by
    // kind of line (2000, 900, 1200, 3900, 200 and 150), so a line taken from a table of another
    // kind shows up as a wrong total.
    void SetUp() override {
        // The print test expects this name in the report's Meo_Name memo.
        db().exec(u"update baseset set gs_name=?"_s, {u"晴岩通讯"_s});
        for (const char* bill : {"A", "B"}) {
            const QString no = QString::fromLatin1(bill);
            db().exec(u"insert into rkinfo (rkid, ghs, spbh, spmc, jhj, sl, zje, ck, rkjsr, czy) "
                      u"values (?, '华兴数码', 'SP001', '手机', 1000, 2, 2000, '总仓', '张三', '管理员')"_s,
                      {u"RK"_s + no});
            db().exec(
                u"insert into thinfo (thid, ghs, spbh, spmc, dj, sl, zje) values (?, '华兴数码', 'SP001', '手机', 900, 1, 900)"_s,
                {u"TH"_s + no});
            db().exec(
                u"insert into xsthinfo (tsid, khmc, spbh, spmc, dj, sl, zje) values (?, '李四', 'SP001', '手机', 1200, 1, 1200)"_s,
                {u"TS"_s + no});
            db().exec(
                u"insert into xsinfo (xsid, khmc, spbh, spmc, dj, sl, zje) values (?, '李四', 'SP001', '手机', 1300, 3, 3900)"_s,
                {u"XS"_s + no});
            // Price protection lines keep their price in djc and rebate lines in dj, which is why
            // the two pairs of tables need separate loops. The supplier and customer tables get
            // equal figures under equal numbers, JBA with 50 × 4 = 200 in both, so the amount
            // alone cannot tell the two sides apart; the title and the traced statement do.
            for (const char* t : {"ghsjbinfo", "khjbinfo"})
                db().exec(
                    u"insert into %1 (djid, spbh, spmc, djc, sl, zje) values (?, 'SP001', '手机', 50, 4, 200)"_s
                        .arg(QString::fromLatin1(t)),
                    {u"JB"_s + no});
            for (const char* t : {"ghsflinfo", "khflinfo"})
                db().exec(
                    u"insert into %1 (djid, spbh, spmc, dj, sl, zje) values (?, 'SP001', '手机', 30, 5, 150)"_s
                        .arg(QString::fromLatin1(t)),
                    {u"FL"_s + no});
        }
        FileFixtureLinesAsSaved(db());
    }
    Db& db() { return program.db(); }

    // Opens the viewer and runs `step` on it while it is shown.
    void show(const QString& className, const QString& caption, const QString& billNo,
              std::function<void(ListWindow&)> step) {
        // The step is copied into the queued handler, which runs once the viewer opens. Casting to
        // a reference throws std::bad_cast if the dialog is not a ListWindow, so a step cannot go
        // on with the wrong window.
        modals.then([step](QDialog& d) { step(dynamic_cast<ListWindow&>(d)); });
        ShowLineViewer(className, caption, billNo, nullptr);
    }
    static void click(ListWindow& w, const QString& tool) { Find<QToolButton>(&w, tool)->click(); }

    TempProgram program;
    MsgScript msgs;
    ModalScript modals;
};

TEST_F(LineViewerTest, ShowsTheLinesOfTheOneBillFromItsTable) {
    struct Case {
        QString className, caption, billNo, caption2, priceTitle, zje, sql;
    };
    // The first four classes get no caption and must supply the title in caption2 themselves,
    // while each jbinfo class appears twice, once per caption. The price protection statements
    // read djc as dj, the name the rebate statements use for their price.
    const Case cases[] = {
        {u"Tfrmghsfk_rkinfo"_s,
         {},
         u"RKA"_s,
         u"供货商应付款单据_采购入库明细详单"_s,
         u"进货价"_s,
         u"2000"_s,
         u"select rkid,ghs,spbh,spmc,peijian,ys,ch_id,jhj,sl,zje,dw,cd,ck,rkjsr,czy from saved_rkinfo where rkid=? order by id"_s},
        {u"Tfrmghsysk_thinfo"_s,
         {},
         u"THA"_s,
         u"供货商应退款单据_采购退货明细详单"_s,
         u"单价"_s,
         u"900"_s,
         u"select thid,ghs,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,ck,thjsr,czy from saved_thinfo where thid=? order by id"_s},
        {u"Tfrmkhytk_thinfo"_s,
         {},
         u"TSA"_s,
         u"客户应退款单据_销售退货明细详单"_s,
         u"单价"_s,
         u"1200"_s,
         u"select tsid,khmc,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,shck,thjsr,czy from saved_xsthinfo where tsid=? order by id"_s},
        {u"Tfrmkhysk_xsinfo"_s,
         {},
         u"XSA"_s,
         u"客户应收款单据_销售出库明细详单"_s,
         u"单价"_s,
         u"3900"_s,
         u"select xsid,khmc,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,chck,xsjsr,czy from saved_xsinfo where xsid=? order by id"_s},
        {u"Tfrmghsysk_jbinfo"_s, SupplierPrice, u"JBA"_s, SupplierPrice, u"单价差"_s, u"200"_s,
         u"select djid,kdrq,ghsmc,spbh,spmc,peijian,ys,djc as dj,sl,zje,dw,cd,jsr,czy from saved_ghsjbinfo where djid=? order by id"_s},
        {u"Tfrmghsysk_jbinfo"_s, SupplierRebate, u"FLA"_s, SupplierRebate, u"返利单价"_s, u"150"_s,
         u"select djid,kdrq,ghsmc,spbh,spmc,peijian,ys,dj,sl,zje,dw,cd,jsr,czy from saved_ghsflinfo where djid=? order by id"_s},
        {u"Tfrmkhytk_jbinfo"_s, CustomerPrice, u"JBA"_s, CustomerPrice, u"单价差"_s, u"200"_s,
         u"select djid,kdrq,khmc,spbh,spmc,peijian,ys,djc as dj,sl,zje,dw,cd,jsr,czy from saved_khjbinfo where djid=? order by id"_s},
        {u"Tfrmkhytk_jbinfo"_s, CustomerRebate, u"FLA"_s, CustomerRebate, u"返利单价"_s, u"150"_s,
         u"select djid,kdrq,khmc,spbh,spmc,peijian,ys,dj,sl,zje,dw,cd,jsr,czy from saved_khflinfo where djid=? order by id"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString() + " " + c.caption2.toStdString());
        // Kept as a callable because the file engine branch has to run it inside the statement
        // tracer, while the server branch calls it directly.
        const auto look = [&] {
            show(c.className, c.caption, c.billNo, [&](ListWindow& w) {
                EXPECT_EQ(w.objectName(), c.className);
                EXPECT_EQ(w.windowTitle(), c.caption2);
                DataSet& lines = w.list();
                // One row shows that bill B's line is left out. A failed ASSERT leaves only this
                // lambda: it guards the row(0) reads below, but the loop still goes on to the next
                // case.
                ASSERT_EQ(lines.rowCount(), 1);
                EXPECT_EQ(lines.row(0).value(0).toString(), c.billNo);
                EXPECT_EQ(lines.row(0).text(u"zje"), c.zje);
                // The price is the eighth column in every viewer.
                EXPECT_EQ(w.grid()->columns().at(7).title, c.priceTitle);
                EXPECT_EQ(w.grid()->columns().first().footer.text, u"商品合计："_s);
            });
        };
        if (OnTestServer()) {
            // The statements and their plans are the file engine's to tell.
            look();
        } else {
            // Running look under the tracer yields the statements it caused. They are compared as
            // whole text, so the column order, the saved_ table and the order by id are all fixed
            // by the case.
            const QStringList statements = TracedStatements(db(), look);
            // The lines are found by the bill's number, bound, through its index.
            EXPECT_TRUE(statements.contains(c.sql)) << statements.join(u'\n').toStdString();
            for (const QString& sql : statements)
                EXPECT_TRUE(SlowPlanLines(db(), sql).isEmpty()) << sql.toStdString();
        }
        // This query belongs to the program's data module and outlives the viewer, so it must be
        // found closed once show has returned.
        EXPECT_FALSE(program.dm().FDQuery8->isOpen());
    }
    // The messages are not cleared inside the loop, so this covers all the cases at once.
    EXPECT_TRUE(msgs.shown().isEmpty());
}

// The fixture stores 50 in djc, and the row is asked for dj, so this fails if the alias is dropped
// from the statement.
TEST_F(LineViewerTest, ThePriceProtectionViewerShowsTheDifference) {
    show(u"Tfrmghsysk_jbinfo"_s, SupplierPrice, u"JBA"_s, [](ListWindow& w) {
        const Row r = w.list().row(0);
        EXPECT_EQ(r.money(u"dj"), Currency(50));
        EXPECT_EQ(r.money(u"zje"), Currency(200));
    });
}

TEST_F(LineViewerTest, ABillWithoutLinesShowsTheEmptyMessages) {
    struct Case {
        QString className, caption, print, exporting;
    };
    // The first four classes name their kind of line in the messages; the jbinfo classes use one
    // general wording for the captions tried here.
    const Case cases[] = {
        {u"Tfrmghsfk_rkinfo"_s,
         {},
         u"没有要打印的采购商品入库明细数据！"_s,
         u"表格内没有要导出的入库明细数据！"_s},
        {u"Tfrmghsysk_thinfo"_s,
         {},
         u"没有要打印的采购商品退货明细数据！"_s,
         u"表格内没有要导出的采购退货明细数据！"_s},
        {u"Tfrmkhytk_thinfo"_s,
         {},
         u"没有要打印的销售商品退货明细数据！"_s,
         u"表格内没有要导出的销售退货明细数据！"_s},
        {u"Tfrmkhysk_xsinfo"_s,
         {},
         u"没有要打印的商品销售明细数据！"_s,
         u"表格内没有要导出的销售明细数据！"_s},
        {u"Tfrmghsysk_jbinfo"_s, SupplierRebate, u"表格内没有要打印的数据！"_s,
         u"表格内没有要导出的数据！"_s},
        {u"Tfrmkhytk_jbinfo"_s, CustomerPrice, u"表格内没有要打印的数据！"_s, u"表格内没有要导出的数据！"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        msgs.clear();
        // The record of opened dialogs runs on from case to case, unlike the messages cleared
        // above, so the check below counts from this point.
        const qsizetype opened = modals.opened().size();
        show(c.className, c.caption, u"NONE"_s, [&](ListWindow& w) {
            EXPECT_TRUE(w.list().isOpen());
            EXPECT_EQ(w.list().rowCount(), 0);
            click(w, u"TBtnPrint"_s);
            click(w, u"TBtnExport"_s);
        });
        // Exactly two texts, in the order of the clicks: with no rows, export stops before its
        // usual question and print before its preview.
        EXPECT_EQ(msgs.texts(), (QStringList{c.print, c.exporting}));
        EXPECT_EQ(modals.opened().size(), opened + 1); // the viewer alone
    }
}

TEST_F(LineViewerTest, PrintFillsTheCompanyCountTitleAndPriceTitle) {
    program.copyReports();
    struct Case {
        QString className, caption, billNo, title, memo7;
    };
    const Case cases[] = {
        {u"Tfrmghsysk_jbinfo"_s, SupplierRebate, u"FLA"_s, SupplierRebate, u"返利单价"_s},
        {u"Tfrmghsysk_jbinfo"_s, SupplierPrice, u"JBA"_s, SupplierPrice, u"单价差"_s},
        {u"Tfrmkhytk_jbinfo"_s, CustomerRebate, u"FLA"_s, CustomerRebate, u"返利单价"_s},
        {u"Tfrmghsfk_rkinfo"_s, {}, u"RKA"_s, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QString text;
        show(c.className, c.caption, c.billNo, [&](ListWindow& w) {
            // The preview opens from within the print click, while the viewer is still up, so its
            // handler is queued here, inside the viewer's step and ahead of the click.
            modals.then([&](QDialog& d) {
                Report& r = dynamic_cast<ReportPreview&>(d).report();
                EXPECT_EQ(r.memoText(u"Meo_Name"), u"制表单位：晴岩通讯"_s);
                EXPECT_EQ(r.memoText(u"Meo_hj"), u"    共打印记录数：1"_s);
                // The purchase case carries no title, which skips both memo checks for it; its
                // preview is still checked for company, count and bill number.
                if (!c.title.isEmpty()) {
                    EXPECT_EQ(r.memoText(u"Meo_title"), c.title);
                    EXPECT_EQ(r.memoText(u"Memo7"), c.memo7);
                }
                // Copied out because the report is reached through the preview, and the bill
                // number is looked for after both windows are done.
                text = r.pageText(0);
            });
            click(w, u"TBtnPrint"_s);
        });
        // The streamed part is evaluated only when the expectation fails, so last() is asked for
        // only when there is a message.
        EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
        EXPECT_TRUE(text.contains(c.billNo)) << text.toStdString();
    }
}

TEST_F(LineViewerTest, ExportAsksByTheCaptionAndOffersItsName) {
    struct Case {
        QString className, caption, billNo, question, fileName;
    };
    // Questions are compared exactly, down to the customer rebate one writing Excel where the
    // other two write EXCEL.
    const Case cases[] = {
        {u"Tfrmkhytk_jbinfo"_s, CustomerRebate, u"FLA"_s, u"确实要导出客户返利明细数据到Excel文件吗？"_s,
         CustomerRebate},
        {u"Tfrmghsysk_jbinfo"_s, SupplierPrice, u"JBA"_s, u"确实要导出供货商价保明细数据到EXCEL文件吗？"_s,
         SupplierPrice},
        {u"Tfrmkhysk_xsinfo"_s,
         {},
         u"XSA"_s,
         u"确实要导出商品销售明细数据到EXCEL文件吗？"_s,
         u"商品销售明细数据"_s},
    };
    for (const Case& c : cases) {
        msgs.clear();
        QString offered;
        // The empty path makes export end after the question, with no further message. A name
        // arriving in offered also shows that the question was passed, since offered starts empty.
        setSaveFileChooser([&](QWidget*, const QString&, const QString& name) {
            offered = name;
            return QString(); // cancelled
        });
        show(c.className, c.caption, c.billNo, [&](ListWindow& w) { click(w, u"TBtnExport"_s); });
        // The chooser holds a reference to this round's offered, so it is taken out before that
        // variable goes out of scope.
        setSaveFileChooser({});
        EXPECT_EQ(msgs.texts(), QStringList{c.question});
        EXPECT_EQ(offered, c.fileName);
    }
}

TEST_F(LineViewerTest, EscClosesTheViewer) {
    bool closed = false;
    show(u"Tfrmkhytk_thinfo"_s, {}, u"TSA"_s, [&](ListWindow& w) {
        // sendEvent delivers at once and does not take ownership, so an event on the stack will do
        // and the window's state can be read straight after. It is read inside the step, while w
        // is still there to ask.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
        closed = !w.isVisible();
    });
    EXPECT_TRUE(closed);
}

} // namespace
