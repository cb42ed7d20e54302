// Every window of the registry opened on a shop with a few months of
// business, with the values a real shop has (fifteen-digit serials, phone,
// fax, bank and identity numbers, dates, bill and record numbers, money):
// each date, number, serial and money cell of the first screen of every
// grid, and every footer, fits its column whole, at this platform's font.
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/grid/datagrid.h"
#include "support/logic/shopdriver.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetricsF>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Dates, times, amounts, quantities, serials and codes of letters and
// digits: what a column shows that is worthless when cut. Names and notes
// are not judged here.
bool valueLike(const QString& text) {
    static const QRegularExpression value(u"^[-+]?[0-9A-Za-z][0-9A-Za-z.:/%,_ -]*$"_s);
    static const QRegularExpression digit(u"[0-9]"_s);
    return value.match(text).hasMatch() && digit.match(text).hasMatch();
}

class UnelidedCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEveryWindow();
        program.copyReports();
        // The serials take the computer's name: fifteen characters like a handset's.
        shop::ShopDriver driver(program.db(), u"86000100000"_s);
        driver.seedShop();
        program.db().execScript(uR"(
            update khxx set lxr = '王小明', dh = '13812345678', cz = '0755-88886666',
                yhzh = '6222021234567890123', lxdz = '深圳市福田区华强北路1号';
            update ghsxx set lxr = '李大中', dh = '13987654321', cz = '020-87654321',
                yhzh = '6228480012345678901', shuihao = '91440300MA5ABCDE1X', lxdz = '广州市天河区';
            update ygxx set sfzh = '44030119900101123X', lxdh = '13512345678', xb = '男';
            update ckxx set lxdh = '0755-12345678', fzr = '张三';
        )"_s);
        // Business up to today, so that lists and enquiries that start at
        // today or this month show rows.
        std::mt19937 rng(11);
        const QDate today = QDate::currentDate();
        driver.runMonths(rng, QDate(today.year(), today.month(), 1).addMonths(-2), 3, 3);
    }

    // The cut cells of the grid's first screen, one text each.
    static QStringList cutCells(const QString& where, DataGrid& grid) {
        QStringList cut;
        if (!grid.isVisible() || !grid.dataSet() || !grid.dataSet()->isOpen())
            return cut;
        const QFontMetricsF fm(grid.font());
        // The delegate keeps a margin each side of the text, and the grid
        // line takes the last pixel of the cell.
        const int margins =
            2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) +
            (grid.showGrid() ? 1 : 0);
        const int first = grid.rowAt(0);
        int last = grid.rowAt(grid.viewport()->height() - 1);
        if (last < 0)
            last = grid.gridModel()->rowCount() - 1;
        for (int column : grid.visibleColumns()) {
            const int width = grid.columnWidth(column);
            const QString title = grid.columns()[column].title.trimmed();
            auto judge = [&](const QString& text, int needMargins, const QString& at) {
                if (!valueLike(text))
                    return;
                const int need = static_cast<int>(std::ceil(fm.horizontalAdvance(text))) + needMargins;
                if (need > width)
                    cut << u"%1 %2 %3 \"%4\": %5 > %6"_s.arg(where, title, at, text).arg(need).arg(width);
            };
            for (int row = first; first >= 0 && row <= last; ++row)
                judge(grid.cellText(row, column), margins, u"row %1"_s.arg(row));
            // The footer draws its text 3 pixels in from the left and 4 from the right.
            if (grid.hasFooter())
                judge(grid.footerText(column), 7, u"footer"_s);
        }
        return cut;
    }

    // Every grid shown, on every page of the window's page controls.
    static QStringList cutInWindow(const QString& cls, QWidget* window, int& rowsSeen) {
        QStringList cut;
        auto look = [&](const QString& where) {
            for (DataGrid* g : window->findChildren<DataGrid*>())
                if (g->isVisible()) {
                    cut += cutCells(where + u' ' + g->objectName(), *g);
                    if (g->dataSet() && g->dataSet()->isOpen())
                        rowsSeen += g->dataSet()->rowCount();
                }
        };
        look(cls);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count() && window->isVisible(); ++i) {
                tabs->setCurrentIndex(i);
                Settle();
                look(cls + u'/' + tabs->tabText(i));
            }
        cut.removeDuplicates();
        return cut;
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

TEST_F(UnelidedCellsTest, EveryListAndEnquiryShowsItsValuesWhole) {
    const QStringList classes = RegisteredWindows();
    ASSERT_GT(classes.size(), 40);
    QStringList cut;
    int withRows = 0;
    ForEveryWindow([&](const QString& cls, QDialog& w) {
        int rows = 0;
        cut += cutInWindow(cls, &w, rows);
        if (rows > 0)
            ++withRows;
    });
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    // The shop's months reach most lists: the check is not vacuous.
    EXPECT_GT(withRows, 30) << "windows with rows: " << withRows;
}

} // namespace
