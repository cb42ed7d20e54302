// The list windows on a big shop: 100,000 rows loaded into a DataSet, shown
// through the grid's model, and sorted by two columns from the titles. The
// load is printed over a bare select of the same rows after the run.
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "limit.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Also the expected size of the bare select, the base of the item counts and the place of the last
// screen, so those follow when it changes.
constexpr int Rows = 100000;

// BM_BareSelect reads these columns by position, 0 to 6, so a change of their order must be made
// there and in PlainRow as well. The id is the integer primary key, which lets SQLite walk the
// table in order without a sort.
const QString ListSql = u"select id,spbh,spmc,lb,je,sl,rq from sp order by id"_s;

// One database of Rows goods lines for every benchmark.
Db& bigDb() {
    // Declared before the database so that it is destroyed after it: the connection closes before
    // the folder goes.
    static QTemporaryDir dir;
    static std::unique_ptr<Db> db = [] {
        auto d = std::make_unique<Db>(dir.path() + u"/bench.db"_s, u"pw"_s, Db::Mode::Create);
        d->execScript(u"create table sp (id integer primary key, spbh text, spmc text, lb text, je real, "
                      "sl integer, rq text);"_s);
        // The fixed seed gives the same rows in each run, so that times can be compared. A braced
        // list is evaluated from left to right, so the order of the draws in the insert is fixed
        // too; moving a value there changes the data.
        std::mt19937 rng(42);
        const QStringList kinds = {u"手机"_s, u"配件"_s, u"耳机"_s, u"电池"_s, u"充电器"_s, u"保护壳"_s};
        Transaction tx(*d);
        for (int i = 0; i < Rows; ++i) {
            // Names repeat about 20 times each and the six kinds about 16,667 times, amounts run
            // from 0.00 to 9999.99, and dates from 2020-01-01 to 2024-02-08.
            d->exec(u"insert into sp (spbh, spmc, lb, je, sl, rq) values (?,?,?,?,?,?)"_s,
                    {u"SP%1"_s.arg(i, 6, 10, QChar(u'0')), u"商品%1"_s.arg(rng() % 5000),
                     kinds[static_cast<int>(rng() % kinds.size())],
                     static_cast<double>(rng() % 1000000) / 100.0, static_cast<qlonglong>(rng() % 200),
                     QDate(2020, 1, 1).addDays(rng() % 1500).toString(u"yyyy-MM-dd"_s)});
        }
        tx.commit();
        return d;
    }();
    return *db;
}

// The benchmarks address these columns by position: 2 is lb and 3 is je, for the footer sum and
// the title clicks. The id is selected but not shown, so positions here are one less than in the
// select.
QList<GridColumn> gridColumns() {
    return {
        {u"spbh"_s, u"商品编号"_s, 90},
        {u"spmc"_s, u"商品名称"_s, 160, Qt::AlignLeft, {}, GridFooter::label(u"合计："_s)},
        {u"lb"_s, u"类别"_s, 80, Qt::AlignCenter, {}, GridFooter::count()},
        {u"je"_s, u"金额"_s, 90, Qt::AlignRight, u"###0.00"_s, GridFooter::sum()},
        {u"sl"_s, u"数量"_s, 60, Qt::AlignRight, u"#0个"_s},
        {u"rq"_s, u"日期"_s, 90},
    };
}

// The limit of a load: the same select on the same connection, stepped with
// the C API, every column read into a plain value a program could hold.
struct PlainRow {
    qint64 id;
    QString spbh, spmc, lb;
    double je;
    qint64 sl;
    QString rq;
};

QString columnText(sqlite3_stmt* st, int i) {
    // Copies the bytes, because SQLite's pointer is good only until the next step or reset.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

void BM_BareSelect(benchmark::State& state) {
    Db& db = bigDb();
    const QByteArray sql = ListSql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // A failed prepare marks the benchmark as skipped with SQLite's message and leaves before the
    // loop, as there is no statement to step.
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db.handle()));
        return;
    }
    for (auto _ : state) {
        // Made anew in each pass without reserving, so growing the vector and freeing its rows
        // count in the time.
        std::vector<PlainRow> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(st, 0), columnText(st, 1), columnText(st, 2), columnText(st, 3),
                            sqlite3_column_double(st, 4), sqlite3_column_int64(st, 5), columnText(st, 6)});
        // Rewinds the statement, so that the next pass starts again at the first row.
        sqlite3_reset(st);
        // Stepping also stops on an error, which would otherwise pass for a fast run over fewer
        // rows.
        if (rows.size() != Rows)
            state.SkipWithError("the select did not return every row");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond);
// The call is what matters; the variable lets it run at static initialisation. The first name is
// the one measured and the second its limit, and both must match the registered names.
[[maybe_unused]] const bool loadLimit = CompareWithLimit("BM_LoadDataSet", "BM_BareSelect");
[[maybe_unused]] const bool gridLimit = CompareWithLimit("BM_LoadThroughGrid", "BM_BareSelect");

void BM_LoadDataSet(benchmark::State& state) {
    Db& db = bigDb();
    DataSet ds(db);
    for (auto _ : state) {
        ds.open(ListSql);
        benchmark::DoNotOptimize(ds.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_LoadDataSet)->Unit(benchmark::kMillisecond);

// The grid is attached to the set before the loop, so each load happens with the grid and its
// model already listening.
void BM_LoadThroughGrid(benchmark::State& state) {
    Db& db = bigDb();
    DataSet ds(db);
    DataGrid grid;
    grid.setColumns(gridColumns());
    grid.setDataSet(&ds);
    for (auto _ : state) {
        ds.open(ListSql);
        benchmark::DoNotOptimize(grid.gridModel()->rowCount());
        benchmark::DoNotOptimize(grid.footerText(3)); // the sum walks every row
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_LoadThroughGrid)->Unit(benchmark::kMillisecond);

// What a paint asks of the model: one screen of cells, anywhere in the list.
void BM_ModelScreenOfCells(benchmark::State& state) {
    Db& db = bigDb();
    DataSet ds(db);
    ds.open(ListSql);
    GridModel model;
    model.setColumns(gridColumns());
    model.setDataSet(&ds);
    // The arguments below are row 0 and row 99,960. The latter shows rows 99,960 to 99,999, so the
    // screen ends exactly on the last row.
    const int first = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int r = first; r < first + 40; ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                benchmark::DoNotOptimize(model.data(model.index(r, c), Qt::DisplayRole));
                benchmark::DoNotOptimize(model.data(model.index(r, c), Qt::TextAlignmentRole));
            }
    }
    // Counts cells, not calls: each cell is asked for its text and its alignment but counted once.
    state.SetItemsProcessed(state.iterations() * 40 * model.columnCount());
}
BENCHMARK(BM_ModelScreenOfCells)->Arg(0)->Arg(Rows - 40)->Unit(benchmark::kMicrosecond);

// Every visible cell of every row: what an export or a print reads.
void BM_ModelAllCells(benchmark::State& state) {
    Db& db = bigDb();
    DataSet ds(db);
    // Loaded once before the loop, so what is timed is the making of the cell texts and not the
    // select.
    ds.open(ListSql);
    GridModel model;
    model.setColumns(gridColumns());
    model.setDataSet(&ds);
    for (auto _ : state) {
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.cellText(r, c));
    }
    state.SetItemsProcessed(state.iterations() * Rows * model.columnCount());
}
BENCHMARK(BM_ModelAllCells)->Unit(benchmark::kMillisecond);

void BM_SortTwoColumns(benchmark::State& state) {
    Db& db = bigDb();
    DataSet ds(db);
    for (auto _ : state) {
        // The list is reloaded in id order with the clock stopped; otherwise later passes would
        // sort rows that are already in the wanted order.
        state.PauseTiming();
        ds.open(ListSql);
        state.ResumeTiming();
        // With six kinds the first key leaves large groups of ties, so the amount decides the
        // order within each.
        ds.sort({{u"lb"_s, true}, {u"je"_s, false}});
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_SortTwoColumns)->Unit(benchmark::kMillisecond);

// The same through the titles of a shown grid: click, then Ctrl+click.
void BM_GridTitleSortTwoColumns(benchmark::State& state) {
    Db& db = bigDb();
    DataSet ds(db);
    DataGrid grid;
    grid.setColumns(gridColumns());
    grid.setDataSet(&ds);
    grid.resize(700, 500);
    grid.show();
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the order left by the previous pass, so that the two clicks start from an unsorted
        // grid each time.
        grid.clearSort();
        ds.open(ListSql);
        // Handles the events pending from the reload while the clock is stopped, so they are not
        // charged to the clicks.
        QApplication::processEvents();
        state.ResumeTiming();
        grid.titleClicked(2, false);
        // The second argument stands for Ctrl: false for the click on lb, true here to add je as a
        // further key.
        grid.titleClicked(3, true);
        // Still inside the timing, so work the clicks left to the event loop, such as repainting
        // the shown grid, is counted.
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_GridTitleSortTwoColumns)->Unit(benchmark::kMillisecond);

} // namespace
