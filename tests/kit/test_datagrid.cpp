#include "kit/grid/datagrid.h"
#include "kit/grid/displayformat.h"
#include "kit/grid/gridfind.h"
#include "kit/grid/gridmodel.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/widgets.h"
#include "support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QApplication::sendEvent(w, &e);
}

// A grid over a small stock list, shown offscreen so that clicks land.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Db>(dir.path() + QStringLiteral("/g.db"), QStringLiteral("pw"),
                                  Db::Mode::Create);
        db->execScript(QStringLiteral(
            "create table sp (id integer primary key, spmc text, lb text, je real, bxq integer);"
            "insert into sp (spmc, lb, je, bxq) values ('N70','手机',1500.5,12),('耳机','配件',20,3),"
            "('E71','手机',2200,12),('电池','配件',35.25,6),('N95','手机',1500.5,null);"));
        ds = std::make_unique<DataSet>(*db);
        ds->setTable(QStringLiteral("sp"));
        ds->open(QStringLiteral("select id,spmc,lb,je,bxq from sp order by id"));
        grid.setColumns({
            {QStringLiteral("spmc"),
             QStringLiteral("名称"),
             100,
             Qt::AlignLeft,
             {},
             GridFooter::label(QStringLiteral("合计："))},
            {QStringLiteral("lb"), QStringLiteral("类别"), 80, Qt::AlignCenter, {}, GridFooter::count()},
            {QStringLiteral("je"), QStringLiteral("金额"), 90, Qt::AlignRight, QStringLiteral("###0.00"),
             GridFooter::sum()},
            {QStringLiteral("bxq"), QStringLiteral("保修期"), 80, Qt::AlignRight, QStringLiteral("#0个月")},
        });
        grid.setDataSet(ds.get());
        grid.resize(420, 300);
        grid.show();
        QApplication::processEvents();
    }

    void clickTitle(int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QHeaderView* h = grid.horizontalHeader();
        QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        mouse(h->viewport(), QEvent::MouseButtonPress, at, mods);
        mouse(h->viewport(), QEvent::MouseButtonRelease, at, mods);
    }
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < grid.gridModel()->rowCount(); ++r)
            out << grid.cellText(r, 0);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<DataSet> ds;
    DataGrid grid;
};

TEST_F(GridTest, TitleClicksSortByOneColumnThenCtrlAddsASecond) {
    ds->setCurrent(3); // 电池 stays the current row through every sort
    clickTitle(1);
    EXPECT_EQ(names(), (QStringList{u"N70"_s, u"E71"_s, u"N95"_s, u"耳机"_s, u"电池"_s}));
    clickTitle(2, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{u"N70"_s, u"N95"_s, u"E71"_s, u"耳机"_s, u"电池"_s}));
    ASSERT_TRUE(grid.sortMark(2));
    EXPECT_EQ(grid.sortMark(2)->order, 2);
    // Ctrl on a key reverses it and keeps the others.
    clickTitle(2, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{u"E71"_s, u"N70"_s, u"N95"_s, u"电池"_s, u"耳机"_s}));
    EXPECT_FALSE(grid.sortMark(2)->ascending);
    EXPECT_EQ(ds->currentRow().text(u"spmc"), u"电池"_s);
    EXPECT_EQ(grid.currentIndex().row(), ds->current());
    // A plain click starts over with that column alone; a second reverses it.
    clickTitle(3);
    EXPECT_EQ(grid.sortKeys().size(), 1);
    EXPECT_FALSE(grid.sortMark(1));
    EXPECT_EQ(names().first(), u"N95"_s); // null first
    clickTitle(3);
    EXPECT_EQ(names().last(), u"N95"_s);
}

TEST_F(GridTest, SortHoldsForRowsAddedAndForAReload) {
    clickTitle(0);
    ds->append();
    ds->setValue(u"spmc", u"A8"_s);
    ds->setValue(u"lb", u"手机"_s);
    ds->post();
    EXPECT_EQ(names().first(), u"A8"_s);
    EXPECT_EQ(ds->currentRow().text(u"spmc"), u"A8"_s);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    ds->refresh();
    EXPECT_EQ(names().first(), u"A8"_s);
    grid.clearSort();
    ds->refresh();
    EXPECT_EQ(names().first(), u"N70"_s);
}

// A long list is sorted apart: the click returns with the rows as they were,
// a key pressed meanwhile acts on them, and the order then lands on the event
// loop's turn, the current row kept.
TEST_F(GridTest, ALongListSortsApartWhileTheWindowAnswers) {
    ds->setSortApartFrom(0);
    QSignalSpy sorted(ds.get(), &DataSet::sorted);
    ds->setCurrent(3); // 电池
    grid.setFocus(Qt::OtherFocusReason);
    clickTitle(1);
    EXPECT_TRUE(ds->isSorting());
    EXPECT_EQ(names(), (QStringList{u"N70"_s, u"耳机"_s, u"E71"_s, u"电池"_s, u"N95"_s}));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&grid, &down);
    EXPECT_EQ(ds->currentRow().text(u"spmc"), u"N95"_s);
    ASSERT_TRUE(sorted.count() > 0 || sorted.wait(60000));
    EXPECT_FALSE(ds->isSorting());
    EXPECT_EQ(names(), (QStringList{u"N70"_s, u"E71"_s, u"N95"_s, u"耳机"_s, u"电池"_s}));
    EXPECT_EQ(ds->currentRow().text(u"spmc"), u"N95"_s);
    EXPECT_EQ(grid.currentIndex().row(), ds->current());
}

// Clicks on the titles while a sort runs: only the order the last one asks
// for is put in place, once.
TEST_F(GridTest, TitleClicksDuringASortEndWithTheLastOrderAskedFor) {
    ds->setSortApartFrom(0);
    QSignalSpy sorted(ds.get(), &DataSet::sorted);
    clickTitle(1);
    clickTitle(1);
    clickTitle(2, Qt::ControlModifier);
    ASSERT_TRUE(sorted.count() > 0 || sorted.wait(60000));
    QApplication::processEvents();
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(names(), (QStringList{u"耳机"_s, u"电池"_s, u"N70"_s, u"N95"_s, u"E71"_s}));
    EXPECT_FALSE(grid.sortMark(1)->ascending);
    EXPECT_TRUE(grid.sortMark(2)->ascending);
    // Cleared while a sort runs: the rows stay as they are.
    clickTitle(0);
    grid.clearSort();
    QApplication::processEvents();
    EXPECT_FALSE(ds->isSorting());
    EXPECT_EQ(names(), (QStringList{u"耳机"_s, u"电池"_s, u"N70"_s, u"N95"_s, u"E71"_s}));
}

// Sorted apart or at once, a list comes in the order the engine gives it
// (texts by their characters, null first, equal keys in their order).
TEST(DataSetSortTest, ApartAndAtOnceGiveTheEnginesOrder) {
    QTemporaryDir dir;
    Db db(dir.path() + u"/s.db"_s, u"pw"_s, Db::Mode::Create);
    db.execScript(u"create table t (id integer primary key, a text, b real, c)"_s);
    {
        Transaction tx(db);
        const QString words[] = {u"手机"_s, u"配件"_s, u"N70"_s, u"n70"_s, u""_s, u"电池板"_s, u"电池"_s};
        for (int i = 0; i < 3000; ++i)
            db.exec(u"insert into t (a,b,c) values (?,?,?)"_s,
                    {i % 11 == 0 ? QVariant() : QVariant(words[(i * 5 + i / 7) % 7]),
                     i % 13 == 0 ? QVariant() : QVariant((i * 37) % 101 / 4.0),
                     i % 5 == 0 ? QVariant() : QVariant(i % 17)});
        tx.commit();
    }
    const std::pair<QList<DataSet::SortKey>, QString> cases[] = {
        {{{u"a"_s, true}}, u"a"_s},
        {{{u"a"_s, false}, {u"b"_s, true}}, u"a desc,b"_s},
        {{{u"b"_s, false}}, u"b desc"_s},
        {{{u"c"_s, true}, {u"a"_s, true}}, u"c,a"_s},
    };
    for (const auto& [keys, order] : cases) {
        const QList<Row> want = db.query(u"select id from t order by "_s + order + u",id"_s).rows;
        for (bool apart : {false, true}) {
            DataSet ds(db);
            ds.open(u"select id,a,b,c from t order by id"_s);
            ds.setSortApartFrom(apart ? 0 : std::numeric_limits<int>::max());
            QSignalSpy sorted(&ds, &DataSet::sorted);
            ds.sortApart(keys);
            ASSERT_TRUE(sorted.count() > 0 || sorted.wait(60000)) << order.toStdString();
            ASSERT_EQ(ds.rowCount(), want.size());
            int wrong = 0;
            for (int i = 0; i < ds.rowCount(); ++i)
                wrong += ds.row(i).value(u"id") != want[i].value(u"id");
            EXPECT_EQ(wrong, 0) << order.toStdString() << (apart ? " apart" : " at once");
        }
    }
}

TEST_F(GridTest, FooterShowsTextCountAndFormattedSumAndFollowsChanges) {
    EXPECT_EQ(grid.footerText(0), u"合计："_s);
    EXPECT_EQ(grid.footerText(1), u"5"_s);
    EXPECT_EQ(grid.footerText(2), u"5256.25"_s);
    EXPECT_EQ(grid.footerText(3), QString());
    ds->setCurrent(0);
    ds->removeCurrent();
    EXPECT_EQ(grid.footerText(1), u"4"_s);
    EXPECT_EQ(grid.footerText(2), u"3755.75"_s);
    ds->setCurrent(0);
    ds->edit();
    ds->setValue(u"je", 100.0);
    ds->post();
    EXPECT_EQ(grid.footerText(2), u"3835.75"_s);
    ds->close();
    EXPECT_EQ(grid.footerText(1), u"0"_s);
    EXPECT_EQ(grid.footerText(2), u"0.00"_s);
}

// Sums past what a REAL keeps to four places (1144571466373.305 would read
// back as .3049) show exact in their cells and the footer, either sign; a
// footer past what the program computes says so instead of a figure.
TEST_F(GridTest, SumsPastTheRangeShowExactAndAFooterBeyondThemSaysSo) {
    db->execScript(u"create table big (k text, a real);"
                   "insert into big values ('p', 381523822124.435), ('p', 381523822124.435),"
                   "('p', 381523822124.435), ('n', -549755813887.9999), ('n', -0.0001);"_s);
    const QString sums = u"select k as spmc, null as lb, money_sum(a) as je, null as bxq from big group by k "
                         u"order by k desc"_s;
    ds->open(sums);
    EXPECT_EQ(grid.cellText(0, 2), u"1144571466373.31"_s);
    EXPECT_EQ(grid.cellText(1, 2), u"-549755813888.00"_s);
    EXPECT_EQ(grid.footerText(2), u"594815652485.31"_s);
    // 1677 of the largest stored figure and the rest: the largest sum there is.
    db->execScript(u"with recursive n(i) as (select 1 union all select i+1 from n where i<1677) "
                   "insert into big select 't', 549755813887.9999 from n;"
                   "insert into big values ('t', 396703795301.7484);"_s);
    ds->open(sums);
    EXPECT_EQ(grid.cellText(0, 2), u"922337203685477.58"_s);
    EXPECT_EQ(grid.footerText(2), u"超出计算范围"_s);
}

// 1678 of the largest figure the file keeps pass what the program computes
// (2^63 ten-thousandths) on the way; with three taken away again the column
// ends within it. Its footer is that exact total whatever the order of the
// rows, and of either sign.
TEST_F(GridTest, AFooterIsTheExactSumInEveryRowOrderAndSign) {
    db->execScript(u"create table big (k integer, a real);"
                   "with recursive n(i) as (select 1 union all select i+1 from n where i<1678) "
                   "insert into big select i, 549755813887.9999 from n;"
                   "insert into big values (1000, -549755813887.9999), (1000, -549755813887.9999),"
                   "(1000, -549755813887.9999);"_s);
    struct Case {
        const char* name;
        const char16_t* sign;
        const char16_t* order;
        const char16_t* footer;
    };
    const Case cases[] = {
        {"the smallest first", u"", u"je", u"920840988262399.83"},
        {"the largest first", u"", u"je desc", u"920840988262399.83"},
        {"the smallest between", u"", u"k", u"920840988262399.83"},
        {"negative, the smallest first", u"-", u"je", u"-920840988262399.83"},
        {"negative, the largest first", u"-", u"je desc", u"-920840988262399.83"},
        {"negative, the largest between", u"-", u"k", u"-920840988262399.83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds->open(u"select k as spmc, null as lb, %1a as je, null as bxq from big order by %2"_s.arg(
            QString::fromUtf16(c.sign), QString::fromUtf16(c.order)));
        EXPECT_EQ(grid.footerText(2), QString::fromUtf16(c.footer));
    }
}

// A serial longer than a handset's, or years of bills summed, outgrow the
// width a column was given: the column grows to show the value whole. Names
// may be cut, and small values leave the widths alone.
TEST_F(GridTest, AColumnGrowsToShowItsWholeValuesAndTotal) {
    QHeaderView* h = grid.horizontalHeader();
    EXPECT_EQ(h->sectionSize(0), Scaled(100));
    EXPECT_EQ(h->sectionSize(1), Scaled(80));
    EXPECT_EQ(h->sectionSize(2), Scaled(90));
    const QString serial = u"IMEI86000000037219-01234"_s;
    const QString name = u"很长很长的类别名称很长很长的类别名称"_s;
    db->exec(u"insert into sp (spmc, lb, je, bxq) values (?, ?, 59638904012345.5, 0)"_s, {serial, name});
    ds->refresh();
    ASSERT_EQ(grid.footerText(2), u"59638904017601.75"_s);
    const QFontMetrics cells = grid.fontMetrics();
    EXPECT_GE(h->sectionSize(0), cells.horizontalAdvance(serial) + 7);
    EXPECT_GT(h->sectionSize(0), Scaled(100));
    EXPECT_EQ(h->sectionSize(1), Scaled(80)) << "a name is no value; its column keeps its width";
    EXPECT_GE(h->sectionSize(2), grid.footer()->fontMetrics().horizontalAdvance(grid.footerText(2)) + 7);
    EXPECT_GT(h->sectionSize(2), Scaled(90));
    // A row added later grows a column only when its value needs it.
    const int grown = h->sectionSize(2);
    ds->append();
    ds->setValue(u"je", 1.0);
    ds->post();
    EXPECT_EQ(h->sectionSize(2), grown);
}

// A value one pixel wider than its column makes the column grow, whatever its
// characters (kerned pairs among them) and a font spaced wider than its
// letters; one that just fits leaves it alone.
TEST_F(GridTest, AValueOnePixelTooWideGrowsItsColumn) {
    QHeaderView* h = grid.horizontalHeader();
    QFont spaced = grid.font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    spaced.setWordSpacing(4);
    for (const QFont& font : {grid.font(), spaced}) {
        grid.setFont(font);
        const QFontMetricsF cells(grid.font());
        for (const char16_t* value :
             {u"AVAVAVAVAV-1", u"WAWAWAWAWA.7", u"1111111111111", u"To Ty Yo 7.0", u"-0.0001"}) {
            const QString text = QString::fromUtf16(value);
            db->exec(u"update sp set spmc=? where id=(select min(id) from sp)"_s, {text});
            const int needed = static_cast<int>(std::ceil(cells.horizontalAdvance(text))) + 7;
            for (const int given : {needed - 1, needed}) {
                h->resizeSection(0, given);
                ds->refresh();
                EXPECT_EQ(h->sectionSize(0), needed)
                    << grid.cellText(0, 0).toStdString() << " given " << given << " spacing " << font.letterSpacing();
            }
        }
    }
}

TEST_F(GridTest, FooterLiesUnderTheColumnsAndFollowsTheirWidths) {
    QWidget* footer = grid.footer();
    ASSERT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->geometry().left(), grid.viewport()->geometry().left());
    EXPECT_EQ(footer->geometry().top(), grid.viewport()->geometry().bottom() + 1);
    EXPECT_EQ(footer->width(), grid.viewport()->width());
    // Hiding a column keeps the grid's visible list and its footer in step.
    grid.setColumnVisible(1, false);
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{0, 2, 3}));
}

TEST_F(GridTest, CellsShowTheColumnFormat) {
    EXPECT_EQ(grid.cellText(0, 2), u"1500.50"_s);
    EXPECT_EQ(grid.cellText(0, 3), u"12个月"_s);
    EXPECT_EQ(grid.cellText(4, 3), QString()); // null
    auto align = grid.gridModel()->data(grid.gridModel()->index(0, 2), Qt::TextAlignmentRole);
    EXPECT_EQ(align.value<Qt::Alignment>(), Qt::Alignment(Qt::AlignRight));
}

TEST(DisplayFormatTest, FormatsAsTheGridsShowThem) {
    struct Case {
        const char* format;
        QVariant value;
        QString shown;
    };
    const Case cases[] = {
        {"###0.00", 12.5, u"12.50"_s},
        {"###0.00", 2.675, u"2.68"_s}, // from the four stored places, not the binary tail
        {"###0.00", -0.004, u"0.00"_s},
        {"###0.00", -1.005, u"-1.01"_s},
        {"###0.00", 0, u"0.00"_s},
        {"###0.00", u"12.5"_s, u"12.50"_s},
        {"###0.00", u"无"_s, u"无"_s},
        {"###0.00", QVariant(), QString()},
        {"#0个月", 12, u"12个月"_s},
        {"#0个月", 0, u"0个月"_s},
        {"###0.00%", 12.345, u"12.35%"_s},
        // A quotient is rounded once, whichever side of its figure the engine's double lies.
        {"###0.00%", 2468.99 / 20000 * 100, u"12.34%"_s},
        {"###0.00%", 12.34495, u"12.34%"_s},
        {"###0.00%", -12.34495, u"-12.34%"_s},
        {"###0.00%", 2.469 / 20 * 100, u"12.35%"_s},
        {"###0.00%", 100.0 / 3, u"33.33%"_s},
        {"###0.00", 2.674999, u"2.67"_s},
        {"###0.00", 0.1 + 0.2, u"0.30"_s},
        {"###0.0000", 1.0 / 3, u"0.3333"_s},
        {"###0.0000", 2.0 / 3 * 1e9, u"666666666.6667"_s},
        {"#,##0.00", 1234567.5, u"1,234,567.50"_s},
        {"0.##", 1.5, u"1.5"_s},
        {"0.##", 2.0, u"2"_s},
        {"", 1500.0, u"1500"_s},
        {"", 0.1, u"0.1"_s},
        // without a format exactly as held: all sixteen digits of an amount,
        // an amount through SQL's binary noise, any other real whole
        {"", 123456789012.3456, u"123456789012.3456"_s},
        {"", 0.1 + 0.2, u"0.3"_s},
        {"", 1.0 / 3, u"0.3333333333333333"_s},
        {"", qlonglong(7), u"7"_s},
        {"", u"红色"_s, u"红色"_s},
        // A footer's sum as money, past what a double holds to four places:
        // as a double it would read .0049 and show .00.
        {"###0.00", QVariant::fromValue(Currency::fromRaw(75000000000000050)), u"7500000000000.01"_s},
        {"###0.00", QVariant::fromValue(Currency::fromRaw(-75000000000000050)), u"-7500000000000.01"_s},
        {"", QVariant::fromValue(Currency::fromRaw(75000000000000050)), u"7500000000000.005"_s},
        // Past four places an amount shows zeros, never its double's tail;
        // whole numbers show every digit; another real its fifteen digits.
        {"0.000000", 549755813887.9999, u"549755813887.999900"_s},
        {"#0.########", -549755813887.9999, u"-549755813887.9999"_s},
        {"#0.########", QVariant::fromValue(Currency::fromRaw(1000000000000000005)),
         u"100000000000000.0005"_s},
        {"0.000000", QVariant::fromValue(Currency::fromRaw(9223372036854775807)),
         u"922337203685477.580700"_s},
        {"#,##0", qlonglong(1234567890123456789), u"1,234,567,890,123,456,789"_s},
        {"0.00", qlonglong(9007199254740993), u"9007199254740993.00"_s},
        {"#,##0", std::numeric_limits<qlonglong>::min(), u"-9,223,372,036,854,775,808"_s},
        {"0.00", u"-100000000000000.0005"_s, u"-100000000000000.00"_s},
        {"###0.00%", -549755813887.9999 / 0.0001 * 100, u"-549755813888000000.00%"_s},
        {"###0.00%", 1e300, u"1"_s + QString(300, u'0') + u".00%"_s},
        {"0.0000000", 1.0 / 3, u"0.3333333"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFormat(QString::fromUtf8(c.format)).apply(c.value), c.shown)
            << c.format << " " << c.value.toString().toStdString();
}

TEST_F(GridTest, CurrentRowFollowsTheDataSetBothWays) {
    ds->setCurrent(3);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(grid.selectedRows(), QList<int>{3});
    QRect cell = grid.visualRect(grid.gridModel()->index(1, 0));
    mouse(grid.viewport(), QEvent::MouseButtonPress, cell.center());
    mouse(grid.viewport(), QEvent::MouseButtonRelease, cell.center());
    EXPECT_EQ(ds->current(), 1);
    EXPECT_EQ(grid.selectedRows(), QList<int>{1});
}

TEST_F(GridTest, DoubleClickOnARowSignalsItButNotOnTheTitles) {
    QList<int> spy;
    QObject::connect(&grid, &DataGrid::rowDoubleClicked, [&](int row) { spy << row; });
    QRect cell = grid.visualRect(grid.gridModel()->index(2, 1));
    mouse(grid.viewport(), QEvent::MouseButtonPress, cell.center());
    mouse(grid.viewport(), QEvent::MouseButtonRelease, cell.center());
    mouse(grid.viewport(), QEvent::MouseButtonDblClick, cell.center());
    mouse(grid.viewport(), QEvent::MouseButtonRelease, cell.center());
    EXPECT_EQ(spy, QList<int>{2});

    QHeaderView* h = grid.horizontalHeader();
    QPoint title(h->sectionViewportPosition(1) + 10, h->height() / 2);
    mouse(h->viewport(), QEvent::MouseButtonPress, title);
    mouse(h->viewport(), QEvent::MouseButtonRelease, title);
    mouse(h->viewport(), QEvent::MouseButtonDblClick, title);
    mouse(h->viewport(), QEvent::MouseButtonRelease, title);
    // Below the last row there is no row either.
    QPoint below(10, grid.viewport()->height() - 3);
    mouse(grid.viewport(), QEvent::MouseButtonPress, below);
    mouse(grid.viewport(), QEvent::MouseButtonDblClick, below);
    EXPECT_EQ(spy, QList<int>{2});
}

// No cell of a grid is edited on its own: Tab goes on to the next control
// of the window, Shift+Tab back. Enter and Space act on the current row as a
// double click only where the grid is told to, and are then not passed on to
// the window (whose default button would take them).
TEST_F(GridTest, TabLeavesTheGridAndEnterOrSpaceChooseTheRowWhereAsked) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* inside = new DataGrid(&window);
    auto* after = new QLineEdit(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{before, inside, after})
        layout->addWidget(w);
    inside->setColumns(grid.columns());
    inside->setDataSet(ds.get());
    window.show();
    window.activateWindow();
    QApplication::processEvents();

    auto press = [&](QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    inside->setFocus(Qt::OtherFocusReason);
    press(inside, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), after);
    inside->setFocus(Qt::OtherFocusReason);
    press(inside, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.focusWidget(), before);

    QList<int> chosen;
    QObject::connect(inside, &DataGrid::rowDoubleClicked, [&](int row) { chosen << row; });
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}};
    for (const auto& k : keys)
        press(inside, k.key, k.mods);
    EXPECT_TRUE(chosen.isEmpty());

    inside->setKeysChooseRow(true);
    ds->setCurrent(2);
    for (const auto& k : keys)
        EXPECT_TRUE(press(inside, k.key, k.mods));
    EXPECT_EQ(chosen, (QList<int>{2, 2, 2}));
    // With Ctrl the key is the window's.
    press(inside, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(chosen.size(), 3);
}

// Ctrl+F looks for a text in the cells as shown, from the row after the
// current one down and round to the top, in every column or in the one chosen.
TEST_F(GridTest, CtrlFFindsTheNextRowHoldingTheTextAsShown) {
    ds->setCurrent(0);
    const struct {
        const char* name;
        QString text;
        int column; // -1: every column
        bool whole;
        int after;
        std::optional<int> found;
    } cases[] = {
        {"next row holding it, any case", u"n9"_s, -1, false, 0, 4},
        {"round past the last row", u"配件"_s, -1, false, 3, 1},
        {"the row itself last", u"E71"_s, -1, false, 2, 2},
        {"a figure as shown, not as stored", u"1500.50"_s, -1, false, 0, 4},
        {"the text the format adds", u"6个月"_s, -1, false, 0, 3},
        {"only the column chosen", u"手机"_s, 0, false, 0, std::nullopt},
        {"whole cell", u"N"_s, 0, true, 0, std::nullopt},
        {"whole cell matching", u"耳机"_s, 0, true, 4, 1},
        {"nothing typed", u"  "_s, -1, false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindInGrid(grid, c.text, c.column, c.whole, c.after), c.found);
    }

    // Through the keyboard: the dialog opens on Ctrl+F, Enter finds the next
    // row and makes it current, a text nowhere is said so.
    MsgScript msgs;
    ModalScript modals;
    modals.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"查找"_s);
        auto* text = d.findChild<QLineEdit*>(u"EdtFind"_s);
        EXPECT_EQ(QApplication::focusWidget(), text);
        text->setText(u"手机"_s);
        d.findChild<QPushButton*>(u"BtnFindNext"_s)->click();
        EXPECT_EQ(ds->current(), 2);
        d.findChild<QPushButton*>(u"BtnFindNext"_s)->click();
        EXPECT_EQ(ds->current(), 4);
        d.findChild<QPushButton*>(u"BtnFindNext"_s)->click();
        EXPECT_EQ(ds->current(), 0);
        text->setText(u"诺基亚"_s);
        d.findChild<QPushButton*>(u"BtnFindNext"_s)->click();
        EXPECT_EQ(ds->current(), 0);
        d.reject();
    });
    grid.setFocus();
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &ctrlF);
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(msgs.texts(), QStringList{u"没有找到“诺基亚”。请检查查找内容和查找范围后再找。"_s});
}

TEST_F(GridTest, MultiSelectAndRowColours) {
    grid.setMultiSelect(true);
    grid.selectionModel()->select(grid.gridModel()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(grid.gridModel()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 1, 3}));
    // The order of selecting is kept; moving the current row onto a
    // selected row keeps the others selected.
    EXPECT_EQ(grid.selectionOrder(), (QList<int>{0, 3, 1}));
    ds->setCurrent(3);
    EXPECT_EQ(grid.selectionOrder(), (QList<int>{0, 3, 1}));
    grid.selectionModel()->select(grid.gridModel()->index(0, 0),
                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    grid.selectionModel()->select(grid.gridModel()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.selectionOrder(), (QList<int>{3, 1, 0}));

    grid.setRowColors(
        [](const Row& r) { return r.text(u"lb") == u"配件"_s ? RowColors{QColor(Qt::red)} : RowColors{}; });
    auto colour = [&](int row) {
        return grid.gridModel()->data(grid.gridModel()->index(row, 0), Qt::ForegroundRole);
    };
    EXPECT_EQ(colour(1).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(colour(0).isValid());
}

// Widths are given in design pixels and shown scaled to the font; what a
// layout stores is design pixels again, so that a layout saved and restored
// shows the same widths and saving it once more changes nothing.
TEST_F(GridTest, WidthsFollowTheFontAndASavedLayoutRestoresThem) {
    const double digit = QFontMetricsF(QApplication::font()).horizontalAdvance(u'0');
    EXPECT_DOUBLE_EQ(DesignScale(), std::max(1.0, digit / 6.0));
    const QList<int> design{100, 80, 90, 80};
    for (int c = 0; c < design.size(); ++c) {
        EXPECT_EQ(grid.columnWidth(c), Scaled(design[c]));
        EXPECT_EQ(grid.designWidth(c), design[c]);
    }
    for (int d = 0; d <= 600; ++d)
        ASSERT_EQ(Unscaled(Scaled(d)), d);

    // The operator widens one column by a few pixels and hides another.
    grid.horizontalHeader()->resizeSection(2, Scaled(90) + 7);
    grid.setColumnVisible(3, false);
    auto saved = [](const DataGrid& g) {
        QList<GridColumn> out = g.columns();
        for (int c = 0; c < out.size(); ++c) {
            out[c].width = g.designWidth(c);
            out[c].visible = g.isColumnVisible(c);
        }
        return out;
    };
    const QList<GridColumn> layout = saved(grid);
    EXPECT_EQ(layout[3].width, 80);

    DataGrid restored;
    restored.setColumns(layout);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(restored.columnWidth(c), grid.columnWidth(c), DesignScale() / 2 + 0.5) << c;
    EXPECT_EQ(restored.columnWidth(0), grid.columnWidth(0));
    EXPECT_FALSE(restored.isColumnVisible(3));
    DataGrid again;
    again.setColumns(saved(restored));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(again.columnWidth(c), restored.columnWidth(c)) << c;
        EXPECT_EQ(again.designWidth(c), restored.designWidth(c)) << c;
    }
}

// A larger font makes larger columns; the design widths stay the same.
TEST_F(GridTest, ALargerFontScalesTheColumnsAgain) {
    const QFont before = QApplication::font();
    QFont big = before;
    big.setPointSizeF(before.pointSizeF() * 2);
    QApplication::setFont(big);
    const double scale = DesignScale();
    EXPECT_DOUBLE_EQ(scale, std::max(1.0, QFontMetricsF(big).horizontalAdvance(u'0') / 6.0));
    DataGrid wide;
    wide.setColumns(grid.columns());
    QApplication::setFont(before);
    EXPECT_GT(scale, DesignScale());
    EXPECT_GT(wide.columnWidth(0), grid.columnWidth(0));
    EXPECT_EQ(std::lround(100 * scale), wide.columnWidth(0));
}

// The largest windows, scaled, stay within the room their screen leaves.
TEST(FitOnScreenTest, ALargeWindowShrinksToItsScreenAndASmallOneKeepsItsSize) {
    QWidget w;
    const QSize room = w.screen()->availableGeometry().size();
    EXPECT_EQ(FitOnScreen(QSize(300, 200), &w), QSize(300, 200));
    const QSize fitted = FitOnScreen(room * 2, &w);
    EXPECT_LT(fitted.width(), room.width());
    EXPECT_LT(fitted.height(), room.height());
    EXPECT_GT(fitted.width(), room.width() / 2);
}

} // namespace
