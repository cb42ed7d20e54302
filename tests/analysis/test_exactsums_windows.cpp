// What the operator reads near the top of the range: the account page's
// cells, its footers (past what a double holds to four places) and the sheet
// it exports carry the exact sums of the rows, and a customer's sales and
// receivable read alike to the cent.
#include "analysis/logic/topofrange.h"
#include "analysis/partyenquiry.h"
#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/xlsx/exportgrid.h"
#include "kit/xlsxread.h"
#include "support/support.h"

#include <QComboBox>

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

} // namespace
