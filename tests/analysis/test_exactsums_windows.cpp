// What the operator reads near the top of the range and past it: the cells
// of the account page, the rankings and the purchase-sales-stock summary,
// their footers, what they print and the sheets they export carry the exact
// sums of the rows, and a customer's sales and receivable read alike to the
// cent.
#include "analysis/logic/topofrange.h"
#include "analysis/partyenquiry.h"
#include "analysis/rankings.h"
#include "analysis/stocksummary.h"
#include "app/logic/dm.h"
#include "kit/db/moneysum.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/xlsx/exportgrid.h"
#include "kit/xlsxread.h"
#include "support/support.h"

#include <QComboBox>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two places, a half away from zero, as the grids show money.
QString TwoPlaces(Currency c) {
    const qint64 raw = c.raw();
    const qint64 cents = ((raw < 0 ? -raw : raw) + 50) / 100;
    return (raw < 0 && cents ? u"-"_s : QString()) + QString::number(cents / 100) + u'.' +
           QString::number(cents % 100).rightJustified(2, u'0');
}

TEST(ExactSumsWindowTest, TheAccountPageShowsAndExportsTheExactSums) {
    TempProgram program;
    program.copyReports();
    Db& db = program.db();
    BuildTopOfRangeShop(db, 4);
    MsgScript messages;
    ModalScript modals;
    const QString sheet = program.dir() + u"accounts.xlsx"_s;
    setSaveFileChooser([&](QWidget*, const QString&, const QString&) { return sheet; });
    setExportFileOpener([](const QString&) {});

    KhBillFromMenu = false;
    auto w = std::make_unique<Tfrmkhxs_bill_info>();
    w->showParty(u"界3"_s, 1, true);
    w->show();
    Settle();
    Find<QComboBox>(w.get(), u"Cmbkh_1"_s)->setEditText({});
    auto* grid = Find<DataGrid>(w.get(), u"DBGridEh3"_s);
    DataSet& rows = *DM->FDQuery3;
    ASSERT_EQ(rows.rowCount(), 3 + 4); // the seeded customers and 界1 to 界4

    // The rows each figure sums, by the grid's columns.
    const auto& figures = CustomerAccountRows();
    QList<Currency> footers(figures.size());
    QList<QList<Currency>> exact;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString customer = rows.row(r).text(u"khmc");
        exact << QList<Currency>();
        for (int f = 0; f < figures.size(); ++f) {
            const Currency sum = ExactSumOfRows(db, figures[f].second, {customer});
            exact[r] << sum;
            footers[f] += sum;
            EXPECT_EQ(grid->cellText(r, f + 1), TwoPlaces(sum)) << customer.toStdString() << " column " << f;
        }
        if (customer == u"界3"_s) {
            EXPECT_EQ(exact[r][0].raw() % 100, 50);
            EXPECT_EQ(grid->cellText(r, 1), grid->cellText(r, 4)); // 销售总金额 and 应收总金额
        }
    }
    EXPECT_GT(footers[0], Currency::fromRaw(Currency::MaxStoredRaw));
    for (int f = 0; f < figures.size(); ++f)
        EXPECT_EQ(grid->footerText(f + 1), TwoPlaces(footers[f])) << "footer " << f;

    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::No);
    Click(Find(w.get(), u"TBtnExport1"_s));
    EXPECT_EQ(messages.last().text, u"数据导出成功！现在要打开查看吗？"_s);
    const XlsxSheet written = ReadXlsx(sheet);
    ASSERT_TRUE(written.ok);
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int f = 0; f < figures.size(); ++f) {
            const XlsxCell cell = written.cell(f + 1, r + 1);
            EXPECT_TRUE(cell.number);
            EXPECT_EQ(cell.text, exact[r][f].toString()) << "row " << r << " column " << f;
        }
    setSaveFileChooser({});
    setExportFileOpener({});
}

// A window's grid of figures, each the sum of rows of the ledger or the
// line tables for the row's key: every cell, footer, printed figure and
// exported cell against the exact sums, for sums past the range in both
// signs. The figures are given by field, with the select of their rows.
struct ShownFigures {
    QString key;
    QList<std::pair<QString, QString>> rows; // field -> select of its rows, the key bound
};

// The figures a sweep met, cells (each also printed and exported) and
// footers; of them those past the range, those ending in half a cent (where
// a REAL read back rounds the cent the wrong way) and the negative ones.
struct PastTheRange {
    int figures = 0, all = 0, halfCent = 0, negative = 0;
    void meet(Currency c) {
        ++figures;
        if (c.storable())
            return;
        ++all;
        halfCent += c.raw() % 100 == 50 || c.raw() % 100 == -50 ? 1 : 0;
        negative += c < Currency() ? 1 : 0;
    }
};

void ExpectExactEverywhere(QWidget* window, DataGrid* grid, DataSet& rows, Db& db, const ShownFigures& shown,
                           MsgScript& messages, ModalScript& modals, const QString& sheet, bool confirm,
                           PastTheRange& past) {
    ASSERT_GT(rows.rowCount(), 0);
    QHash<QString, int> column; // field -> grid column
    for (int c = 0; c < grid->columns().size(); ++c)
        column[grid->columns()[c].field] = c;
    QHash<QString, int> visible; // field -> sheet column
    const QList<int> columns = grid->visibleColumns();
    for (int j = 0; j < columns.size(); ++j)
        visible[grid->columns()[columns[j]].field] = j;
    QList<QList<Currency>> exact;
    QList<Currency> footers(shown.rows.size());
    QStringList rowsShown;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString key = rows.row(r).text(shown.key);
        exact << QList<Currency>();
        QStringList printed{key};
        for (int f = 0; f < shown.rows.size(); ++f) {
            const Currency sum = ExactSumOfRows(db, shown.rows[f].second, {key});
            exact[r] << sum;
            footers[f] += sum;
            past.meet(sum);
            EXPECT_EQ(grid->cellText(r, column.value(shown.rows[f].first)), TwoPlaces(sum))
                << key.toStdString() << " " << shown.rows[f].first.toStdString();
            printed << TwoPlaces(sum);
        }
        rowsShown << printed.join(u' ');
    }
    for (int f = 0; f < shown.rows.size(); ++f) {
        EXPECT_EQ(grid->footerText(column.value(shown.rows[f].first)), TwoPlaces(footers[f]))
            << "footer " << shown.rows[f].first.toStdString();
        past.meet(footers[f]);
    }

    // Printed: each row's figures as the grid shows them.
    QString pages;
    modals.then([&](QDialog& d) {
        const Report& r = qobject_cast<ReportPreview*>(&d)->report();
        for (int p = 0; p < r.pageCount(); ++p)
            pages += r.pageText(p);
    });
    Click(Find(window, u"TBtnPrint"_s));
    for (int r = 0; r < rows.rowCount(); ++r)
        for (const Currency& sum : exact[r])
            EXPECT_TRUE(pages.contains(TwoPlaces(sum))) << rowsShown[r].toStdString();

    // Exported: each figure to its last ten-thousandth, a number where a
    // double holds it, else its text.
    if (confirm)
        messages.answer(Msg::Answer::Yes);
    messages.answer(Msg::Answer::No);
    Click(Find(window, u"TBtnExport"_s));
    ASSERT_EQ(messages.last().text, u"数据导出成功！现在要打开查看吗？"_s);
    const XlsxSheet written = ReadXlsx(sheet);
    ASSERT_TRUE(written.ok);
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int f = 0; f < shown.rows.size(); ++f) {
            const XlsxCell cell = written.cell(visible.value(shown.rows[f].first), r + 1);
            EXPECT_EQ(cell.text, exact[r][f].toString()) << rowsShown[r].toStdString() << " " << f;
            EXPECT_EQ(cell.number, exact[r][f].storable()) << rowsShown[r].toStdString() << " " << f;
        }
}

TEST(ExactSumsWindowTest, SumsPastTheRangeShowPrintAndExportExact) {
    TempProgram program;
    program.copyReports();
    Db& db = program.db();
    BuildPastTheRangeShop(db, 2, 1);
    MsgScript messages;
    ModalScript modals;
    const QString sheet = program.dir() + u"figures.xlsx"_s;
    setSaveFileChooser([&](QWidget*, const QString&, const QString&) { return sheet; });
    setExportFileOpener([](const QString&) {});
    PastTheRange past;
    {
        auto w = std::make_unique<Tfrmspxs_index>();
        w->show();
        Settle();
        QStringList figures{u"zje"_s, u"lr"_s, u"gdtcje"_s, u"sjtcje"_s, u"lrtcje"_s, u"ztcje"_s};
        ShownFigures shown{u"spbh"_s, {}};
        for (const QString& f : figures)
            shown.rows << std::pair{f, u"select %1 from ygz_tc_info where spbh=?"_s.arg(f)};
        ExpectExactEverywhere(w.get(), Find<DataGrid>(w.get(), u"DBGridEh1"_s), *DM->FDQuery1, db, shown,
                              messages, modals, sheet, false, past);
    }
    {
        // One salesman sold everything: his sums pass the range furthest.
        auto w = std::make_unique<Tfrmygxs_index>();
        w->show();
        Settle();
        ShownFigures shown{u"xm"_s, {}};
        for (const QString& f : {u"zje"_s, u"lr"_s, u"ztcje"_s})
            shown.rows << std::pair{f, u"select %1 from ygz_tc_info where jsr=?"_s.arg(f)};
        ExpectExactEverywhere(w.get(), Find<DataGrid>(w.get(), u"DBGridEh1"_s), *DM->FDQuery1, db, shown,
                              messages, modals, sheet, false, past);
    }
    {
        auto w = std::make_unique<Tfrmspjxczhinfo>();
        w->show();
        Settle();
        const ShownFigures shown{u"spbh"_s,
                                 {{u"kccb"_s, u"select cbj, kcsl from kcxx where spbh=?"_s},
                                  {u"jhzje"_s, u"select zje from saved_rkinfo where spbh=?"_s},
                                  {u"thzje"_s, u"select zje from saved_thinfo where spbh=?"_s},
                                  {u"xszje"_s, u"select zje from saved_xsinfo where spbh=?"_s},
                                  {u"tszje"_s, u"select zje from saved_xsthinfo where spbh=?"_s},
                                  {u"xslr"_s, u"select lr from ygz_tc_info where spbh=?"_s}}};
        ExpectExactEverywhere(w.get(), Find<DataGrid>(w.get(), u"DBGridEh1"_s), *DM->FDQuery1, db, shown,
                              messages, modals, sheet, true, past);
    }
    // The rankings' and the summary's figures past the range, footers included.
    EXPECT_GE(past.all, 20);
    EXPECT_GE(past.halfCent, 2);
    EXPECT_GE(past.negative, 2);
    RecordProperty("figures", past.figures);
    RecordProperty("past_the_range", past.all);
    RecordProperty("half_cent", past.halfCent);
    RecordProperty("negative", past.negative);
    EXPECT_TRUE(modals.done());
    setSaveFileChooser({});
    setExportFileOpener({});
}

// A goods item and its salesman whose sales pass what the program computes
// at all (1678 sales at the largest figure the file keeps): the rankings,
// read from the kept totals or from the ledger for a date range, say so in
// Chinese and show no figure rather than a wrong one.
TEST(ExactSumsWindowTest, ASumPastWhatTheProgramComputesSaysSo) {
    TempProgram program;
    Db& db = program.db();
    shop::ShopDriver(db).seedShop();
    db.exec(u"insert into kcxx (spbh, spmc, dw, kcsl, sj) values ('顶1', '手机顶1', '台', 0, 0)"_s);
    db.execScript(u"with recursive n(i) as (select 1 union all select i+1 from n where i<1678) "
                  u"insert into ygz_tc_info (rq, chck, jsr, spbh, spmc, sl, zje, lr) "
                  u"select '2024-01-10', '总仓', '0001', '顶1', '手机顶1', 1, 549755813887.9999, 549755813887.9999 "
                  u"from n;"_s);
    const RankingCriteria january{true, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, {}};
    const struct {
        const char* name;
        std::function<std::unique_ptr<RankingWindow>()> open;
        bool dated;
    } cases[] = {
        {"goods", [] { return std::make_unique<Tfrmspxs_index>(); }, false},
        {"goods of a month", [] { return std::make_unique<Tfrmspxs_index>(); }, true},
        {"salesmen", [] { return std::make_unique<Tfrmygxs_index>(); }, false},
        {"salesmen of a month", [] { return std::make_unique<Tfrmygxs_index>(); }, true},
    };
    for (const auto& c : cases) {
        MsgScript messages;
        auto w = c.open();
        w->show();
        Settle();
        if (c.dated) {
            messages.clear();
            EXPECT_FALSE(w->rankSearched(january)) << c.name;
            Settle();
        }
        EXPECT_TRUE(messages.last().text.contains(MoneySumTooLargeText())) << c.name << ": "
                                                                            << messages.last().text.toStdString();
        auto* grid = Find<DataGrid>(w.get(), u"DBGridEh1"_s);
        EXPECT_TRUE(!grid->dataSet()->isOpen() || grid->dataSet()->rowCount() == 0) << c.name;
    }
}

// A margin is a quotient the database works out as a double: the grid
// shows the fifteen digits it holds, zeros after them, never the double's
// leftovers (a loss of the most a row keeps on a sale of 0.0001 once read
// -549755813887999808.00%).
TEST(ExactSumsWindowTest, AMarginShowsOnlyTheDigitsItHolds) {
    TempProgram program;
    Db& db = program.db();
    shop::ShopDriver(db).seedShop();
    db.exec(u"insert into khxx (khmc) values ('毛利客户')"_s);
    const QVariant salesman = db.scalar(u"select xm from ygxx order by gh limit 1"_s);
    db.exec(
        u"insert into ygz_tc_info (rq, chck, jsr, khmc, spbh, spmc, sl, zje, lr) "
        u"values ('2024-01-10', '总仓', ?, '毛利客户', '顶1', '手机顶1', 1, 0.0001, -549755813887.9999)"_s,
        {salesman});
    MsgScript messages;
    const std::function<std::unique_ptr<RankingWindow>()> rankings[] = {
        [] { return std::make_unique<Tfrmkhxs_index>(); }, [] { return std::make_unique<Tfrmygxs_index>(); }};
    for (const auto& open : rankings) {
        const std::unique_ptr<RankingWindow> w = open();
        w->show();
        Settle();
        auto* grid = Find<DataGrid>(w.get(), u"DBGridEh1"_s);
        int margin = -1;
        for (int c = 0; c < grid->columns().size(); ++c)
            if (grid->columns()[c].field == u"mll"_s)
                margin = c;
        ASSERT_GE(margin, 0);
        bool seen = false;
        for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
            if (grid->dataSet()->row(r).value(u"sl"_s).toLongLong() == 1) {
                EXPECT_EQ(grid->cellText(r, margin), u"-549755813888000000.00%"_s)
                    << w->windowTitle().toStdString();
                seen = true;
            }
        EXPECT_TRUE(seen) << w->windowTitle().toStdString();
    }
}

} // namespace
