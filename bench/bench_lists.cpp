// Every list window and enquiry opened on the five-year shop: each loads its
// master query and the detail of its first row as it does when shown, timed
// beside the same statements run bare on the same connection in the same
// run. The bare side reads every column of every row as any consumer of the
// rows must, each with the sqlite3_column_* call of its stored type (text as
// its bytes, integers, doubles), and nothing more: no Qt types, no copies. Printed after the run, worst ratio
// first, with the plan lines of the statements the windows ran that walk a whole table. One pass, long; run
// it from an optimised build (the shop is built on first use, ~3 min, and
// kept beside qybench or where QY_BIGSHOP names; QY_WINDOWS=<pattern> times
// only the windows whose names match). Beside the times, each window's
// memory: the bytes of its values as the bare side reads them (a text's
// bytes, 8 for a number), the heap its loaded lists hold (the heap in use
// after the load less before it, the lists closed), and their ratio; and the
// process's peak resident memory at the end. For a list window the same
// selects are also read as Db::query results, a QVariant per value, timed
// and weighed the same way: that is how lists held their rows before they
// kept them by column. BM_ListWindowsFromTheMenu times what the operator
// waits for instead: from the menu entry to the window's first paint, to its
// first screen of rows painted and to its every row and total, each window
// opened once in a fresh process, beside the statements it ran (on the
// program's connection or read apart by its lists), stepped bare in that
// process; the account enquiries' later pages each so too, timed from the
// click on the page's tab once the window is complete. BM_SaveBesideLists
// opens the biggest lists (and those pages) so while another computer
// saves, and times how long its saves wait:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQY_BENCH=ON
//   cmake --build build-bench --target qybench
//   build-bench/qybench --benchmark_filter='BM_ListWindows/'
//   build-bench/qybench --benchmark_filter=BM_ListWindowsFromTheMenu
//     (QY_EMPLOYEE_BILLS=first or =partly: the employee bill lists' table
//     never written or half written; QY_ONE_CPU=1: each window on one CPU)
//   build-bench/qybench --benchmark_filter=BM_SaveBesideLists    (QY_ONE_CPU=1: on one CPU)
//   build-bench/qybench --benchmark_filter=BM_AccountStatements
//   (QY_YEARS=1 or =2: each of them on the shop of one or two years instead)
#include "analysis/logic/enquiries.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "bigshop.h"
#include "everywindow.h"
#include "kit/grid/datagrid.h"
#include "masterdata/listwindow.h"
#include "masterdata/logic/searchwhere.h"
#include "support/logic/queryplan.h"
#include "support/support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 3;

struct Stepped {
    qint64 rows = 0;
    // The bytes of the values read: a text's or blob's, 8 for a number.
    qint64 bytes = 0;
    Stepped& operator+=(const Stepped& o) {
        rows += o.rows;
        bytes += o.bytes;
        return *this;
    }
};

// The heap in use, every arena.
qint64 heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>(m.uordblks + m.hblkhd);
}

// The process's peak resident memory, in bytes.
qint64 peakResident() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// The statement prepared once and stepped to its end, every value of every
// row read; returns the rows and the bytes of their values.
Stepped stepBare(Db& db, const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    std::vector<QByteArray> texts;
    texts.reserve(params.size());
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        if (p.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, p.toLongLong());
        else if (p.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, p.toDouble());
        else {
            texts.push_back(p.toString().toUtf8());
            sqlite3_bind_text(st, i + 1, texts.back().constData(), static_cast<int>(texts.back().size()),
                              SQLITE_STATIC);
        }
    }
    const int columns = sqlite3_column_count(st);
    qint64 n = 0, bytes = 0;
    // Folded into one figure kept from the optimiser, so that no read is
    // left out.
    quint64 seen = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                seen += static_cast<quint64>(sqlite3_column_int64(st, i));
                bytes += 8;
                break;
            case SQLITE_FLOAT:
                seen += static_cast<quint64>(sqlite3_column_double(st, i));
                bytes += 8;
                break;
            case SQLITE_TEXT:
                seen += reinterpret_cast<quintptr>(sqlite3_column_text(st, i));
                seen += static_cast<quint64>(sqlite3_column_bytes(st, i));
                bytes += sqlite3_column_bytes(st, i);
                break;
            case SQLITE_BLOB:
                seen += reinterpret_cast<quintptr>(sqlite3_column_blob(st, i));
                seen += static_cast<quint64>(sqlite3_column_bytes(st, i));
                bytes += sqlite3_column_bytes(st, i);
                break;
            default:
                break;
            }
        }
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(seen);
    return {n, bytes};
}

struct Query {
    QString sql;
    QVariantList params;
};

// What the window's load runs: the master (or every page) and the detail of
// the master's first row.
std::vector<Query> loadQueries(const ListWindow& w) {
    const ListConfig& c = w.config();
    std::vector<Query> out;
    auto add = [&](const ListGrid& g, const QString& where, const QVariantList& params) {
        out.push_back({FilteredQuery(g.select, where, g.fixed, g.order), params + g.fixedParams});
    };
    if (!c.pages.isEmpty()) {
        for (const ListPage& p : c.pages)
            add(p.grid, {}, {});
        return out;
    }
    add(c, {}, {});
    const DataSet& master = w.list();
    if (c.detail && master.isOpen() && master.current() >= 0)
        add(*c.detail, c.detail->column + u"=?"_s, {master.currentRow().value(c.detail->masterColumn)});
    return out;
}

// The statements run on the connection while `work` runs, with their values
// written in, so that they can be stepped again without knowing the
// binding: the selects, and the writes a window makes while opening (a
// scratch table it fills), which are part of its own SQL. Transaction
// control is left out; the replay brings its own.
int traceExpanded(unsigned, void* ctx, void* stmt, void*) {
    static const QRegularExpression control(u"^\\s*(begin|commit|end|rollback|savepoint|release)\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
        const QString text = QString::fromUtf8(sql);
        sqlite3_free(sql);
        if (!control.match(text).hasMatch())
            static_cast<QStringList*>(ctx)->append(text);
    }
    return 0;
}

bool isSelect(const QString& sql) {
    return sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive);
}

// The statements of the connection traced so far, and those of them run
// once `marked` was set.
struct TraceLog {
    QStringList all, since;
    const std::atomic<bool>* marked = nullptr;
};

int traceLogged(unsigned, void* ctx, void* stmt, void*) {
    auto* log = static_cast<TraceLog*>(ctx);
    const qsizetype before = log->all.size();
    traceExpanded(0, &log->all, stmt, nullptr);
    if (log->all.size() > before && log->marked && log->marked->load())
        log->since << log->all.last();
    return 0;
}

// `firstApart`, when given, is called as the first list read apart begins.
// With `marked`, the statements run once it was set go to `since` too.
QStringList tracedSelects(Db& db, const std::function<void()>& work,
                          const std::function<void()>& firstApart = {},
                          const std::atomic<bool>* marked = nullptr, QStringList* since = nullptr) {
    TraceLog log;
    log.marked = marked;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, traceLogged, &log);
    // Called on the reading threads.
    std::atomic<bool> begun = false;
    std::mutex m;
    QStringList apartSince;
    const QStringList apart = StatementsReadApart(
        db,
        [&](sqlite3_stmt* st) {
            if (!begun.exchange(true) && firstApart)
                firstApart();
            QStringList one;
            traceExpanded(0, &one, st, nullptr);
            if (marked && marked->load() && !one.isEmpty()) {
                std::lock_guard lock(m);
                apartSince << one.first();
            }
            return one.value(0);
        },
        work);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    if (since)
        *since = log.since + apartSince;
    return log.all + apart;
}

// The traced statements stepped bare, timed in `ms`. Their writes are
// undone afterwards: the window wrote the same already.
Stepped replayBare(Db& db, const QStringList& ran, double& ms) {
    db.exec(u"savepoint bare"_s);
    QElapsedTimer t;
    t.start();
    Stepped stepped;
    for (const QString& sql : ran)
        stepped += stepBare(db, sql, {});
    ms = t.nsecsElapsed() / 1e6;
    db.exec(u"rollback to bare"_s);
    db.exec(u"release bare"_s);
    return stepped;
}

// The lists a list window loads: the master and its detail, or its pages.
QList<DataSet*> listsOf(const ListWindow& w) {
    QList<DataSet*> all;
    for (DataGrid* g : {w.grid(), w.detailGrid()})
        if (g && g->dataSet())
            all << g->dataSet();
    for (int i = 0; w.pageGrid(i); ++i)
        if (w.pageGrid(i)->dataSet())
            all << w.pageGrid(i)->dataSet();
    return all;
}

// Waits, as the event loop of the shown window would, until every list of
// the window has all its rows and its footers their totals.
void waitComplete(QDialog& dialog) {
    QElapsedTimer t;
    t.start();
    const QList<DataGrid*> grids = dialog.findChildren<DataGrid*>();
    auto loading = [&] {
        for (DataGrid* g : grids)
            if (g->dataSet() && g->dataSet()->isLoading())
                return true;
        return false;
    };
    while (loading() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (DataGrid* g : grids)
        for (int c = 0; c < g->columns().size(); ++c)
            benchmark::DoNotOptimize(g->footerText(c));
}

struct Figure {
    QString window;
    qint64 rows = 0;
    qint64 bytes = 0, held = 0;
    // The same selects read as Db::query results, a QVariant per value:
    // what a list held when it kept the rows so.
    qint64 variants = 0;
    double query = std::numeric_limits<double>::max();
    double load = std::numeric_limits<double>::max(), bare = std::numeric_limits<double>::max();
    QStringList slow;
};

// A scan of the table a whole list shows is the list itself; any other is a
// table the statement could have reached by an index.
// `literal`: the values are written into the text, so a condition is a where.
bool avoidable(const QString& sql, const QString& plan, bool literal = false) {
    static const QRegularExpression from(u"\\bfrom\\s+(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scan(u"^SCAN TABLE (\\w+)"_s);
    const auto s = scan.match(plan);
    const auto f = from.match(sql);
    if (!s.hasMatch())
        return true;
    const bool keyed = literal ? sql.contains(u" where "_s, Qt::CaseInsensitive) : sql.contains(u'?');
    return keyed || !f.hasMatch() || f.captured(1).compare(s.captured(1), Qt::CaseInsensitive) != 0;
}

// The shop's years: five, or QY_YEARS (1 or 2 for the smaller shops).
int shopYears() {
    const int years = qEnvironmentVariableIntValue("QY_YEARS");
    return years > 0 ? years : 5;
}

// The five-year shop (or QY_YEARS') opened as the program opens its file,
// every window registered and the administrator signed in.
struct BigShopOpen {
    BigShopOpen() : dm(BigShopPath(shopYears()), DatabasePassword()) {
        RegisterEveryWindow();
        DM = &dm;
        CurrentOperator = u"系统管理员"_s;
        PasswordKey = PasswordKeySetting();
    }
    ~BigShopOpen() { DM = nullptr; }
    TDM dm;
};

void BM_ListWindows(benchmark::State& state) {
    BigShopOpen shop;
    MsgScript messages;
    ModalScript dialogs;
    Db& db = shop.dm.db();
    // QY_WINDOWS: a pattern of the window names to time, e.g. for a profile of one.
    const QRegularExpression only(qEnvironmentVariable("QY_WINDOWS"));

    std::vector<Figure> figures;
    QStringList others;
    qint64 listsPeak = 0;
    for (auto _ : state) {
        figures.clear();
        others.clear();
        for (const QString& name : RegisteredWindows()) {
            if (!only.pattern().isEmpty() && !only.match(name).hasMatch())
                continue;
            std::unique_ptr<QDialog> dialog(CreateWindow(name, nullptr));
            auto* list = qobject_cast<ListWindow*>(dialog.get());
            Figure f;
            f.window = name;
            if (!list) {
                // A window of its own make (an enquiry, a bill): shown, as the
                // operator opens it, beside the selects it ran while showing.
                dialog.reset();
                QStringList ran;
                for (int round = 0; round < Rounds; ++round) {
                    QElapsedTimer t;
                    t.start();
                    const qint64 before = heapInUse();
                    ran = tracedSelects(db, [&] {
                        dialog.reset(CreateWindow(name, nullptr));
                        dialog->show();
                        Settle();
                        waitComplete(*dialog);
                    });
                    f.load = std::min(f.load, t.nsecsElapsed() / 1e6);
                    // What the window holds, its widgets too; from the
                    // second round, when the connection's caches are warm.
                    if (round == 1)
                        f.held = heapInUse() - before;
                    dialog.reset();
                    double bare = 0;
                    const Stepped stepped = replayBare(db, ran, bare);
                    f.bare = std::min(f.bare, bare);
                    f.rows = stepped.rows;
                    f.bytes = stepped.bytes;
                }
                for (const QString& sql : ran)
                    for (const QString& line : isSelect(sql) ? SlowPlanLines(db, sql) : QStringList())
                        if (avoidable(sql, line, true))
                            f.slow << line + u"  <- "_s + sql.simplified().left(160);
                f.slow.removeDuplicates();
                others << name;
                figures.push_back(f);
                messages.clear();
                continue;
            }
            f.window = name;
            // Every row in: the list reads the rest of its rows on the event loop.
            auto loadAll = [&] {
                list->load();
                for (DataSet* d : listsOf(*list))
                    d->fetchAll();
            };
            const QStringList ran = TracedStatements(db, loadAll);
            for (const QString& sql : ran)
                for (const QString& line : SlowPlanLines(db, sql))
                    if (avoidable(sql, line))
                        f.slow << line + u"  <- "_s + sql.simplified().left(160);
            f.slow.removeDuplicates();
            const std::vector<Query> queries = loadQueries(*list);
            // The heap the loaded lists hold: loaded once with the caches
            // of the connection warm, from closed.
            const QList<DataSet*> lists = listsOf(*list);
            for (DataSet* d : lists)
                d->close();
            const qint64 before = heapInUse();
            loadAll();
            f.held = heapInUse() - before;
            for (int round = 0; round < Rounds; ++round) {
                QElapsedTimer t;
                t.start();
                loadAll();
                f.load = std::min(f.load, t.nsecsElapsed() / 1e6);
                t.restart();
                Stepped stepped;
                for (const Query& q : queries)
                    stepped += stepBare(db, q.sql, q.params);
                f.bare = std::min(f.bare, t.nsecsElapsed() / 1e6);
                f.rows = stepped.rows;
                f.bytes = stepped.bytes;
            }
            // Before the selects are read as variants, which take more.
            listsPeak = std::max(listsPeak, peakResident());
            for (int round = 0; round < Rounds; ++round) {
                QElapsedTimer t;
                const qint64 heapBefore = heapInUse();
                t.start();
                std::vector<Result> results;
                for (const Query& q : queries)
                    results.push_back(db.query(q.sql, q.params));
                f.query = std::min(f.query, t.nsecsElapsed() / 1e6);
                f.variants = heapInUse() - heapBefore;
            }
            // The next window starts from a heap without these rows.
            for (DataSet* d : lists)
                d->close();
            figures.push_back(f);
            for (const Msg::Record& m : messages.shown())
                std::fprintf(stderr, "%s: message %s\n", qPrintable(name), qPrintable(m.text));
            messages.clear();
        }
    }

    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.load / a.bare > b.load / b.bare; });
    std::printf("\n%-28s %10s %10s %10s %6s %10s %10s %6s %10s %6s %10s %6s\n", "list window", "rows",
                "window ms", "bare ms", "ratio", "values MB", "held MB", "ratio", "query ms", "ratio",
                "variants MB", "ratio");
    auto over = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    for (const Figure& f : figures) {
        const bool queried = f.query < std::numeric_limits<double>::max();
        std::printf("%-28s %10lld %10.1f %10.1f %6.2f %10.2f %10.2f %6.2f", qPrintable(f.window),
                    static_cast<long long>(f.rows), f.load, f.bare, f.load / f.bare, f.bytes / 1e6,
                    f.held / 1e6, over(f.held, f.bytes));
        if (queried)
            std::printf(" %10.1f %6.2f %10.2f %6.2f\n", f.query, f.query / f.bare, f.variants / 1e6,
                        over(f.variants, f.bytes));
        else
            std::printf(" %10s %6s %10s %6s\n", "-", "-", "-", "-");
    }
    std::printf("\nplan lines that walk a table an index could reach:\n");
    int slow = 0;
    for (const Figure& f : figures)
        for (const QString& line : f.slow) {
            std::printf("  %s: %s\n", qPrintable(f.window), qPrintable(line));
            ++slow;
        }
    if (slow == 0)
        std::printf("  none\n");
    std::printf("\nwindows of their own make, timed from opening to shown (%lld): %s\n",
                static_cast<long long>(others.size()), qPrintable(others.join(u", "_s)));
    std::printf("\npeak resident memory of the process: %.1f MB with the windows loaded, %.1f MB after the "
                "selects were also read as variants\n",
                listsPeak / 1e6, peakResident() / 1e6);
    std::fflush(stdout);
    state.counters["lists"] = static_cast<double>(figures.size());
    state.counters["slow_plans"] = slow;
}
BENCHMARK(BM_ListWindows)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// A click on each shown column's title of the biggest lists, every row in:
// how long the click holds the window's thread (what the operator waits for
// with the window frozen) and how long until the rows are in the new order,
// the median and the worst over the columns. QY_WINDOWS names other windows.
void BM_TitleSorts(benchmark::State& state) {
    const QRegularExpression only(
        qEnvironmentVariable("QY_WINDOWS", u"^(Tfrmkhxs_bill_info|Tfrmxsspinfo|Tfrmyggz_tc_info)$"_s));
    BigShopOpen shop;
    MsgScript messages;
    ModalScript dialogs;
    struct Sorts {
        QString window;
        int rows = 0;
        std::vector<double> held, done;
        QString worst;
    };
    std::vector<Sorts> figures;
    for (auto _ : state) {
        figures.clear();
        for (const QString& name : RegisteredWindows()) {
            if (!only.match(name).hasMatch())
                continue;
            std::unique_ptr<QDialog> dialog(CreateWindow(name, nullptr));
            dialog->show();
            Settle();
            waitComplete(*dialog);
            // Its longest list.
            DataGrid* grid = nullptr;
            for (DataGrid* g : dialog->findChildren<DataGrid*>())
                if (g->dataSet() && g->dataSet()->isOpen() &&
                    (!grid || g->dataSet()->rowCount() > grid->dataSet()->rowCount()))
                    grid = g;
            if (!grid)
                continue;
            Sorts f;
            f.window = name;
            f.rows = grid->dataSet()->rowCount();
            double worst = 0;
            for (int c : grid->visibleColumns()) {
                QElapsedTimer t;
                t.start();
                grid->titleClicked(c, false);
                f.held.push_back(t.nsecsElapsed() / 1e6);
                while (grid->dataSet()->isSorting())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                f.done.push_back(t.nsecsElapsed() / 1e6);
                if (f.done.back() > worst) {
                    worst = f.done.back();
                    f.worst = grid->columns()[c].field;
                }
            }
            figures.push_back(std::move(f));
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const auto most = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    std::printf(
        "\na click on each column's title, every row in: the window's thread held by the click, and the "
        "rows in their new order (ms)\n");
    std::printf("%-24s %8s %8s %11s %10s %11s %10s  %s\n", "window", "rows", "columns", "held median",
                "held worst", "done median", "done worst", "worst column");
    for (const Sorts& f : figures)
        std::printf("%-24s %8d %8zu %11.1f %10.1f %11.1f %10.1f  %s\n", qPrintable(f.window), f.rows,
                    f.held.size(), median(f.held), most(f.held), median(f.done), most(f.done),
                    qPrintable(f.worst));
    std::fflush(stdout);
}
BENCHMARK(BM_TitleSorts)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// Waits, as the event loop of a modal window would, until the shown window
// has painted its first screen of rows: every grid it shows painted with
// rows in it, or with every row of an empty list in, or the window itself
// when it has no grid. Also notes when the window first painted at all,
// which a list whose select gives its first row late paints before its rows.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QDialog& dialog, const QElapsedTimer& clock) : clock_(clock) {
        for (DataGrid* g : dialog.findChildren<DataGrid*>())
            if (g->isVisible())
                watch(g->viewport(), g);
        // A window without a list has painted once any part of it has.
        if (waiting_.isEmpty()) {
            anyPart_ = true;
            watch(&dialog, nullptr);
            for (QWidget* w : dialog.findChildren<QWidget*>())
                watch(w, nullptr);
        }
    }
    // False when the rows were not painted within the time given.
    bool wait(int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!waiting_.isEmpty() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return waiting_.isEmpty();
    }
    // Milliseconds from the clock's start to the first paint of the window.
    double firstPaint() const { return firstPaint_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen before it is handled: the paint ends when the loop's turn does.
        if (event->type() == QEvent::Paint && waiting_.contains(watched)) {
            if (firstPaint_ < 0)
                firstPaint_ = clock_.nsecsElapsed() / 1e6;
            const DataGrid* g = waiting_.value(watched);
            const DataSet* d = g ? g->dataSet() : nullptr;
            if (anyPart_)
                waiting_.clear();
            else if (!d || d->rowsIn() > 0 || !d->isLoading())
                waiting_.remove(watched);
        }
        return false;
    }

private:
    void watch(QWidget* w, const DataGrid* g) {
        waiting_.insert(w, g);
        w->installEventFilter(this);
    }
    const QElapsedTimer& clock_;
    QHash<QObject*, const DataGrid*> waiting_;
    bool anyPart_ = false;
    double firstPaint_ = -1;
};

// One opening timed in a fresh process (the child of the benchmark below),
// printed as a line for the parent.
struct Opening {
    QString window, entry;
    qint64 rows = 0;
    // The first paint of the window, the first paint with its rows, every
    // row and total in.
    double shown = 0, painted = 0, complete = 0, bare = 0;
    // When its first list began to be read apart (after the window was
    // made), or -1 for a window that read none so.
    double reading = -1;
    bool late = false, ok = false;
    // The opening from the menu entry to every row and total in, on the
    // machine's monotonic clock in ms, which every process shares.
    double from = 0, to = 0;
};

double monotonicMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The name a later page of a window is timed under: the window's, then the
// page's place among its tabs from 1.
QString pageName(const QString& window, int page) {
    return page == 0 ? window : u"%1/%2"_s.arg(window).arg(page + 1);
}

// `page` 0: the window as it opens. A later page: the window opened and
// complete first, then that page of its tabs chosen as the operator does,
// timed from the click, beside the statements it ran; not ok when the
// window has no such page.
Opening openOnce(TfrmMain& mainWindow, Db& db, const QString& name, const QString& entry, int page = 0) {
    Opening f;
    f.window = pageName(name, page);
    f.entry = entry;
    QElapsedTimer t;
    int depth = 0;
    bool hasPage = page == 0;
    std::atomic<bool> onPage = false;
    // A dialog the window opens while it shows is answered as the tests'
    // script does: closed.
    setModalHandler([&](QDialog& d) {
        if (depth > 0)
            return int(QDialog::Rejected);
        ++depth;
        FirstPaint paint(d, t);
        d.show();
        f.late = !paint.wait();
        f.painted = t.nsecsElapsed() / 1e6;
        f.shown = paint.firstPaint();
        waitComplete(d);
        f.complete = t.nsecsElapsed() / 1e6;
        f.to = monotonicMs();
        auto* tabs = d.findChild<QTabWidget*>();
        if (page > 0 && tabs && page < tabs->count()) {
            hasPage = true;
            onPage = true;
            t.start();
            f.from = monotonicMs();
            f.reading = -1;
            tabs->setCurrentIndex(page);
            FirstPaint pagePaint(d, t);
            f.late = !pagePaint.wait();
            f.painted = t.nsecsElapsed() / 1e6;
            f.shown = pagePaint.firstPaint();
            waitComplete(d);
            f.complete = t.nsecsElapsed() / 1e6;
            f.to = monotonicMs();
        }
        d.hide();
        --depth;
        return int(QDialog::Rejected);
    });
    QStringList onPageRan;
    QStringList ran = tracedSelects(
        db,
        [&] {
            t.start();
            f.from = monotonicMs();
            if (entry.isEmpty() || !mainWindow.runEntry(entry)) {
                std::unique_ptr<QDialog> dialog(CreateWindow(name, nullptr));
                if (dialog)
                    OpenModal(*dialog);
            }
        },
        [&] {
            if (f.reading < 0)
                f.reading = t.nsecsElapsed() / 1e6;
        },
        &onPage, &onPageRan);
    setModalHandler({});
    QCoreApplication::processEvents();
    if (page > 0)
        ran = onPageRan;
    f.rows = replayBare(db, ran, f.bare).rows;
    f.ok = hasPage;
    return f;
}

// The menu entry that opens each window, by its class name.
QHash<QString, QString> entriesOfWindows() {
    QHash<QString, QString> entryOf;
    for (const MainEntry& e : MainEntries())
        if (e.action == EntryAction::OpenWindow && e.windowClass &&
            !entryOf.contains(QString::fromUtf16(e.windowClass)))
            entryOf.insert(QString::fromUtf16(e.windowClass), QString::fromLatin1(e.handler));
    return entryOf;
}

// The windows whose later pages are timed too, each page in a process of
// its own: the account enquiries, whose last page lists every party's
// figures (QY_PAGED: a pattern of others).
const QRegularExpression& pagedWindows() {
    static const QRegularExpression paged(
        qEnvironmentVariable("QY_PAGED", u"^(Tfrmkhxs_bill_info|Tfrmghsgh_bill_info)$"_s));
    return paged;
}

// Starts this program again to open the one window from the menu, as
// BM_ListWindowsFromTheMenu does in its child; `oneCpu` keeps it on the
// first CPU, as a machine busy with other work would.
// `page`: a later page of its tabs, chosen once the window is complete.
void startOpening(QProcess& child, const QString& name, bool oneCpu = false, int page = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QY_OPENING_CHILD"_s, u"1"_s);
    env.insert(u"QY_WINDOWS"_s, u"^"_s + QRegularExpression::escape(name) + u"$"_s);
    env.insert(u"QY_PAGE"_s, QString::number(page));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList args = {u"--benchmark_filter=^BM_ListWindowsFromTheMenu/"_s,
                              u"--benchmark_repetitions=1"_s,
                              u"--benchmark_enable_random_interleaving=false"_s};
    const QString program = QCoreApplication::applicationFilePath();
    if (oneCpu)
        child.start(u"taskset"_s, QStringList{u"-c"_s, u"0"_s, program} + args);
    else
        child.start(program, args);
}

// What the child that opened a window printed, into `f`.
void readOpening(QProcess& child, Opening& f) {
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> v = line.split('\t');
        if (v.size() == 3 && v[0] == "span") {
            f.from = v[1].toDouble();
            f.to = v[2].toDouble();
        }
        if (v.size() != 9 || v[0] != "opening")
            continue;
        f.rows = v[2].toLongLong();
        f.painted = v[3].toDouble();
        f.complete = v[4].toDouble();
        f.bare = v[5].toDouble();
        f.late = v[6] == "1";
        f.shown = v[7].toDouble();
        f.reading = v[8].toDouble();
        f.ok = true;
    }
}

// What the operator waits for: from the menu entry (its gate, the window
// made, loaded and shown) to the first screen painted through the real
// window, its grid model, column widths and footers included, and on to
// every row and footer total in; beside the statements that ran meanwhile,
// stepped bare afterwards in the same process. Each window is opened once,
// in a process of its own (this program started again for it), as an
// operator opens it in a program whose memory has not yet grown. Windows
// without an entry of their own open as their opener opens them.
void BM_ListWindowsFromTheMenu(benchmark::State& state) {
    const QRegularExpression only(qEnvironmentVariable("QY_WINDOWS"));
    const QHash<QString, QString> entryOf = entriesOfWindows();
    if (qEnvironmentVariableIsSet("QY_OPENING_CHILD")) {
        BigShopOpen shop;
        // As the program starts: a reading connection opened while the
        // operator signs in, which takes longer than this.
        shop.dm.db().readAhead();
        MsgScript messages;
        TfrmMain mainWindow;
        QElapsedTimer signIn;
        signIn.start();
        while (signIn.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (auto _ : state)
            for (const QString& name : RegisteredWindows()) {
                if (!only.pattern().isEmpty() && !only.match(name).hasMatch())
                    continue;
                const Opening f = openOnce(mainWindow, shop.dm.db(), name, entryOf.value(name),
                                           qEnvironmentVariableIntValue("QY_PAGE"));
                if (!f.ok)
                    continue;
                std::printf("opening\t%s\t%lld\t%.1f\t%.1f\t%.1f\t%d\t%.1f\t%.1f\n", qPrintable(f.window),
                            static_cast<long long>(f.rows), f.painted, f.complete, f.bare, f.late ? 1 : 0,
                            f.shown, f.reading);
                std::printf("span\t%.1f\t%.1f\n", f.from, f.to);
                std::fflush(stdout);
            }
        return;
    }
    // Built, when missing, before the first child asks for it.
    BigShopPath(shopYears());
    RegisterEveryWindow();
    // The employee bill lists were opened before, as in a shop that uses
    // them: written whole once (as after the upgrade to a file that keeps
    // their record), and before each opening a day's bills changed since.
    // QY_EMPLOYEE_BILLS=first opens each instead as the first opening of a
    // file whose list was never written; =partly as an opening after one
    // that was closed half way through the first writing of the list, a
    // day's bills changed since. QY_ONE_CPU=1 opens each window on the
    // first CPU only, with two busy loops started there beside it: a busy
    // machine.
    const QString employeeState = qEnvironmentVariable("QY_EMPLOYEE_BILLS");
    const bool firstOpening = employeeState == u"first"_s;
    const bool partly = employeeState == u"partly"_s;
    const bool oneCpu = qEnvironmentVariableIntValue("QY_ONE_CPU") == 1;
    BigShopOpen shop;
    {
        // In short transactions, each holding the file's write lock a moment.
        QElapsedTimer whole, one;
        whole.start();
        shop.dm.db().execScript(u"delete from tempygb_state; delete from tempygb_fill"_s);
        int transactions = 0;
        double longest = 0;
        for (bool more = true; more; ++transactions) {
            one.start();
            more = UpdateSomeEmployeeBills(shop.dm.db());
            longest = std::max(longest, double(one.nsecsElapsed()) / 1e6);
        }
        std::printf("employee bill lists written whole: %.1f ms in %d transactions, the longest %.1f ms\n",
                    double(whole.nsecsElapsed()) / 1e6, transactions, longest);
    }
    const QRegularExpression employeeBills(u"^(Tfrmygxs_bill_info|Tfrmygcg_info)$"_s);
    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; oneCpu && i < 2; ++i) {
        busy.push_back(std::make_unique<QProcess>());
        busy.back()->start(u"taskset"_s, {u"-c"_s, u"0"_s, u"sh"_s, u"-c"_s, u"while :; do :; done"_s});
    }
    std::vector<Opening> figures;
    for (auto _ : state) {
        figures.clear();
        for (const QString& name : RegisteredWindows()) {
            if (!only.pattern().isEmpty() && !only.match(name).hasMatch())
                continue;
            if (employeeBills.match(name).hasMatch() && (firstOpening || partly))
                shop.dm.db().execScript(
                    u"delete from tempygb_state; delete from tempygb_fill; delete from tempygb"_s);
            if (employeeBills.match(name).hasMatch() && partly) {
                const qint64 bills = shop.dm.db().count(
                    u"select (select count(*) from xsd)+(select count(*) from xsthd)+(select count(*) from "
                    u"rkd)+(select count(*) from thd)"_s);
                while (shop.dm.db().count(u"select count(*) from tempygb"_s) < bills / 2 &&
                       UpdateSomeEmployeeBills(shop.dm.db())) {
                }
                std::printf("%s: %lld of %lld bills written\n", qPrintable(name),
                            static_cast<long long>(shop.dm.db().count(u"select count(*) from tempygb"_s)),
                            static_cast<long long>(bills));
            }
            if (employeeBills.match(name).hasMatch() && !firstOpening)
                shop.dm.db().exec(
                    u"insert or ignore into tempygb_stale select xsid from xsd where xsrq=(select max(xsrq) from "
                    u"xsd) union select tsid from xsthd where tsrq=(select max(tsrq) from xsthd) union select "
                    u"rkid from rkd where rkrq=(select max(rkrq) from rkd) union select thid from thd where "
                    u"thrq=(select max(thrq) from thd)"_s);
            // The window, then each later page of a paged one until there is none.
            for (int page = 0; page == 0 || pagedWindows().match(name).hasMatch(); ++page) {
                QProcess child;
                startOpening(child, name, oneCpu, page);
                Opening f;
                f.window = pageName(name, page);
                f.entry = entryOf.value(name);
                if (child.waitForFinished(900000)) {
                    readOpening(child, f);
                } else {
                    child.kill();
                    child.waitForFinished();
                }
                if (page > 0 && !f.ok)
                    break;
                figures.push_back(f);
            }
        }
    }

    std::sort(figures.begin(), figures.end(),
              [](const Opening& a, const Opening& b) { return a.complete / a.bare > b.complete / b.bare; });
    std::printf("\nfrom the menu entry, in a fresh process: the window's first paint, its first screen of rows "
                "painted and every row and total in, beside the bare statements of the same process\n");
    std::printf("(read ms: from the moment its first list began to be read, after the window was made, to every "
                "row and total in)\n");
    std::printf("%-28s %-34s %10s %10s %10s %11s %10s %9s %9s %9s\n", "window", "entry", "rows", "paint ms",
                "first ms", "complete ms", "bare ms", "compl/bare", "read ms", "read/bare");
    double worstFirst = 0, worstPaint = 0;
    for (const Opening& f : figures) {
        if (!f.ok) {
            std::printf("%-28s (no figure: the opening failed or took over 15 minutes)\n", qPrintable(f.window));
            continue;
        }
        worstFirst = std::max(worstFirst, f.painted);
        worstPaint = std::max(worstPaint, f.shown);
        const double read = f.reading >= 0 ? f.complete - f.reading : -1;
        std::printf("%-28s %-34s %10lld %10.1f %10.1f %11.1f %10.1f %9.2f %9.1f %9.2f%s\n", qPrintable(f.window),
                    f.entry.isEmpty() ? "(opened by its opener)" : qPrintable(f.entry),
                    static_cast<long long>(f.rows), f.shown, f.painted, f.complete, f.bare,
                    f.bare > 0 ? f.complete / f.bare : 0.0, read, f.bare > 0 && read >= 0 ? read / f.bare : 0.0,
                    f.late ? "  (not painted within a minute)" : "");
    }
    std::fflush(stdout);
    state.counters["windows"] = static_cast<double>(figures.size());
    state.counters["worst_first_ms"] = worstFirst;
    state.counters["worst_paint_ms"] = worstPaint;
}
BENCHMARK(BM_ListWindowsFromTheMenu)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// Another computer saves a one-line sale every 20 ms (its begin to its
// commit, with the program's own wait for the file) while a window opens
// from its menu entry in a process of its own, as BM_ListWindowsFromTheMenu
// opens it: the longest wait and the 99th percentile of the saves that met
// the opening, and how many were refused. Run for the five biggest lists of
// the five-year shop, or the windows QY_WINDOWS names; QY_ONE_CPU=1 keeps the
// opening on one CPU, as a machine busy with other work would. The sales are
// taken out again afterwards.
void BM_SaveBesideLists(benchmark::State& state) {
    const QRegularExpression only(qEnvironmentVariable("QY_WINDOWS",
                                                       u"^(Tfrmkhxs_bill_info|Tfrmyggz_tc_info|Tfrmxsspinfo|"
                                                       u"Tfrmghsgh_bill_info|Tfrmsprkinfo)$"_s));
    const bool oneCpu = qEnvironmentVariableIntValue("QY_ONE_CPU") == 1;
    BigShopPath(shopYears());
    RegisterEveryWindow();
    const QHash<QString, QString> entryOf = entriesOfWindows();
    Db db(BigShopPath(shopYears()), DatabasePassword());
    const QString day = db.scalar(u"select max(xsrq) from xsd"_s).toString();
    struct Saves {
        Opening opening;
        std::vector<double> waits;
        int refused = 0;
    };
    std::vector<Saves> figures;
    int sale = 0;
    for (auto _ : state) {
        figures.clear();
        for (const QString& name : RegisteredWindows()) {
            if (!only.match(name).hasMatch())
                continue;
            // The window, then each later page of a paged one until there is none.
            for (int page = 0; page == 0 || pagedWindows().match(name).hasMatch(); ++page) {
                Saves f;
                f.opening.window = pageName(name, page);
                f.opening.entry = entryOf.value(name);
                QProcess child;
                startOpening(child, name, oneCpu, page);
                // (start, duration, refused) of every save while the child runs.
                std::vector<std::tuple<double, double, bool>> saves;
                const double until = monotonicMs() + 900000;
                while (!child.waitForFinished(0) && monotonicMs() < until) {
                    const double start = monotonicMs();
                    const QString no = u"QYBENCH-%1"_s.arg(++sale);
                    bool refused = false;
                    try {
                        Transaction t(db);
                        db.exec(u"insert into xsd (xsid,xsrq,khmc,chck,fkfs,xslx,ysje,ys,wsje,czy) "
                                u"values (?,?,'零售客户','总仓','现金','零售',100,100,0,'系统管理员')"_s,
                                {no, day});
                        db.exec(
                            u"insert into xsinfo (xsid,xsrq,khmc,chck,spbh,spmc,dj,sl,zje,czy) "
                            u"values (?,?,'零售客户','总仓','QYBENCH','一行的销售',100,1,100,'系统管理员')"_s,
                            {no, day});
                        t.commit();
                    } catch (const DbError& e) {
                        if (!e.busy())
                            throw;
                        refused = true;
                    }
                    const double end = monotonicMs();
                    saves.emplace_back(start, end - start, refused);
                    std::this_thread::sleep_for(
                        std::chrono::duration<double, std::milli>(std::max(0.0, start + 20 - end)));
                }
                if (child.state() != QProcess::NotRunning) {
                    child.kill();
                    child.waitForFinished();
                }
                readOpening(child, f.opening);
                for (const auto& [start, took, refused] : saves)
                    if (start + took >= f.opening.from && start <= f.opening.to) {
                        f.waits.push_back(took);
                        f.refused += refused;
                    }
                std::sort(f.waits.begin(), f.waits.end());
                const bool pageMissing = page > 0 && !f.opening.ok;
                if (!pageMissing)
                    figures.push_back(std::move(f));
                Transaction t(db);
                db.exec(u"delete from xsinfo where xsid like 'QYBENCH-%'"_s);
                db.exec(u"delete from xsd where xsid like 'QYBENCH-%'"_s);
                t.commit();
                if (pageMissing)
                    break;
            }
        }
    }
    std::printf(
        "\nanother computer saving a one-line sale every 20 ms while each window opens from the menu%s "
        "(save ms: its begin to its commit, of the saves that met the opening)\n",
        oneCpu ? ", the opening on one CPU" : "");
    std::printf("%-28s %10s %10s %11s %10s %8s %12s %12s %8s\n", "window", "rows", "first ms", "complete ms",
                "bare ms", "saves", "max save ms", "p99 save ms", "refused");
    for (const Saves& f : figures) {
        const auto n = f.waits.size();
        const double max = n ? f.waits.back() : 0;
        const double p99 = n ? f.waits[std::min(n - 1, static_cast<size_t>(std::ceil(0.99 * n)) - 1)] : 0;
        std::printf("%-28s %10lld %10.1f %11.1f %10.1f %8zu %12.1f %12.1f %8d%s\n", qPrintable(f.opening.window),
                    static_cast<long long>(f.opening.rows), f.opening.painted, f.opening.complete, f.opening.bare,
                    n, max, p99, f.refused, f.opening.ok ? "" : "  (the opening failed)");
    }
    std::fflush(stdout);
}
BENCHMARK(BM_SaveBesideLists)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// The account pages' statements stepped bare on the shop (QY_YEARS), to
// their first row and to their end, beside the same figures grouped in one
// walk of the covering indexes and joined to the parties: the least work
// SQLite answers them with, though no row comes before the walk ends. The
// best of three rounds, each from a fresh connection.
void BM_AccountStatements(benchmark::State& state) {
    const QString path = BigShopPath(shopYears());
    const auto grouped = [](const QString& keyTable, const QString& key, const QString& ledger,
                            const QString& account, const QString& accountKey, const QStringList& figures) {
        QString sql = u"select %1.%2,coalesce(l.xszje,0.0),coalesce(l.tszje,0.0),coalesce(l.xs_ts_zje,0.0)"_s.arg(
            keyTable, key);
        QStringList sums;
        for (const QString& f : figures) {
            sql += u",coalesce(a.%1,0.0)"_s.arg(f);
            sums << u"money_sum(%1) as %1"_s.arg(f);
        }
        return sql + u" from %1 left join (select %3 as party,money_sum(case when bj='xs' then zje end) as xszje,"
                     u"money_sum(case when bj='ts' then zje end) as tszje,money_sum(zje) as xs_ts_zje from spzhd "
                     u"where bj in ('xs','ts') group by %3) l on l.party=%1.%2 left join (select %5 as party,%6 "
                     u"from %4 group by %5) a on a.party=%1.%2 order by %1.id"_s.arg(
                         keyTable, key, ledger, account, accountKey, sums.join(u','));
    };
    const QStringList customerFigures{u"ysje"_s, u"ys"_s, u"wsje"_s, u"yfje"_s, u"yf"_s, u"wfje"_s};
    const QStringList supplierFigures{u"yfje"_s, u"yf"_s, u"wfje"_s, u"ytje"_s, u"yt"_s, u"wtje"_s};
    const std::pair<const char*, QString> ways[] = {
        {"customers, the page's statement", CustomerAccount({}).sql},
        {"customers, grouped in one walk", grouped(u"khxx"_s, u"khmc"_s, u"kh"_s, u"khysyf"_s, u"khmc"_s,
                                                   customerFigures)},
        {"suppliers, the page's statement", SupplierAccount({}).sql},
        {"suppliers, grouped in one walk", grouped(u"ghsxx"_s, u"ghsmc"_s, u"ghs"_s, u"ghsyfyt"_s, u"ghs"_s,
                                                   supplierFigures)},
    };
    struct Times {
        double first = std::numeric_limits<double>::max(), all = std::numeric_limits<double>::max();
        qint64 rows = 0;
    };
    std::vector<Times> times(std::size(ways));
    for (auto _ : state)
        for (int round = 0; round < Rounds; ++round)
            for (size_t i = 0; i < std::size(ways); ++i) {
                Db db(path, DatabasePassword());
                const QByteArray sql = ways[i].second.toUtf8();
                QElapsedTimer t;
                t.start();
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                    throw DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
                qint64 n = 0;
                double seen = 0;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    if (n++ == 0)
                        times[i].first = std::min(times[i].first, t.nsecsElapsed() / 1e6);
                    for (int c = 1; c < sqlite3_column_count(st); ++c)
                        seen += sqlite3_column_double(st, c);
                }
                times[i].all = std::min(times[i].all, t.nsecsElapsed() / 1e6);
                times[i].rows = n;
                sqlite3_finalize(st);
                benchmark::DoNotOptimize(seen);
            }
    std::printf("\nthe account statements stepped bare on the shop of %d years\n", shopYears());
    std::printf("%-36s %8s %10s %10s\n", "statement", "rows", "first ms", "all ms");
    for (size_t i = 0; i < std::size(ways); ++i)
        std::printf("%-36s %8lld %10.1f %10.1f\n", ways[i].first, static_cast<long long>(times[i].rows),
                    times[i].first, times[i].all);
    std::fflush(stdout);
}
BENCHMARK(BM_AccountStatements)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

} // namespace
