// The shop on a PostgreSQL server beside the same shop in its file: the
// big shop (of QY_YEARS years, one unless asked) moved into a database of a server
// of the benchmark's own (started as the tests start theirs, stopped when
// the run ends) with the shop copy, once a run. Measured as the operator
// meets them, each beside the bare work of the engine where that means
// something:
//   BM_SaveBesideReading: another computer saves a one-line sale every
//     20 ms while this one reads the sales lines list whole, an enquiry over
//     all years, runs the shop checker on the shop or as the owner runs it
//     (on a copy), or writes a backup; how long its saves wait (QY_COLD=1:
//     the file let go from the system's cache first). On the server a
//     reading holds no lock, so no save may wait for it.
//   BM_FirstScreen: the biggest lists opened, their first screen of rows
//     painted and every row in, quiet and while another computer saves,
//     beside their select's first row and every row read bare.
//   BM_SaveAndRemoval: every kind of bill saved and removed again, on a
//     small shop of either engine whose goods item has 20,000 earlier ledger
//     rows.
//   BM_SaveRoundTrips: every kind of save a computer makes all day, of a
//     bill of ten lines, on the file and on the server through a link
//     that holds every packet 0.5 ms each way (a 1 ms round trip, an
//     office network) and through the same link without the delay: its
//     round trips and its time.
//   BM_MoveShop: the shop of five years (or QY_YEARS) moved to the server
//     and back into a new file as qyshopdb moves it, and backed up from
//     either engine, each with the time of its steps.
// The server runs with its own safety settings (fsync, synchronous_commit
// and full_page_writes on), as a shop's does.
// Each runs once (its figures printed after it); from an optimised build:
//   cmake --build build --target qybench
//   build/qybench
//   --benchmark_filter='BM_(SaveBesideReading|FirstScreen|SaveAndRemoval|SaveRoundTrips|MoveShop)'
// The file side of the first screens is BM_ListWindowsFromTheMenu's in a
// fresh process; here both engines open the lists in one process, one after
// the other, from warm caches.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/invariants.h"
#include "analysis/logic/shopcheck.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/shopcopy.h"
#include "app/windowregistry.h"
#include "bigshop.h"
#include "everywindow.h"
#include "kit/db/dataset.h"
#include "kit/db/dialect.h"
#include "kit/db/saverefused.h"
#include "kit/grid/datagrid.h"
#include "masterdata/listwindow.h"
#include "masterdata/logic/searchwhere.h"
#include "purchase/logic/billno.h"
#include "sales/logic/sales_remove.h"
#include "sales/logic/sales_save.h"
#include "shop.h"
#include "support/logic/pgproxy.h"
#include "support/logic/pgserver.h"
#include "support/logic/removalkinds.h"
#include "support/logic/savekinds.h"
#include "support/support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <libpq-fe.h>
#include <unistd.h>
#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const char* const Engines[] = {"file", "server"};

// Every server of this benchmark keeps the server's own safety settings.
const bool safeServer = (TestServer::keepSafetySettings(), true);

// The shop's years: QY_YEARS, or one, so that a run stays short (the
// move's own default is five).
int shopYears(int otherwise = 1) {
    const int years = qEnvironmentVariableIntValue("QY_YEARS");
    return years > 0 ? years : otherwise;
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The big shop in a database of the benchmark's server, copied from its
// file once a run.
const QString& serverShop() {
    static const QString conninfo = [] {
        Db from(BigShopPath(shopYears()), DatabasePassword());
        const QString info = TestServer::shared().newDatabase();
        Db to(ServerAddress{info});
        QElapsedTimer t;
        t.start();
        CopyShop(from, to);
        std::fprintf(stderr, "the shop of %d years copied to the server in %.1f s\n", shopYears(),
                     msSince(t) / 1e3);
        return info;
    }();
    return conninfo;
}

std::unique_ptr<Db> openShop(bool server) {
    return server ? std::make_unique<Db>(ServerAddress{serverShop()})
                  : std::make_unique<Db>(BigShopPath(shopYears()), DatabasePassword());
}

// The big shop of either engine opened as the program opens it, every
// window registered and the administrator signed in.
struct ShopOpen {
    explicit ShopOpen(bool server)
        : dm(server ? std::make_unique<TDM>(ServerAddress{serverShop()})
                    : std::make_unique<TDM>(BigShopPath(shopYears()), DatabasePassword())) {
        RegisterEveryWindow();
        DM = dm.get();
        CurrentOperator = u"系统管理员"_s;
        PasswordKey = PasswordKeySetting();
    }
    ~ShopOpen() { DM = nullptr; }
    std::unique_ptr<TDM> dm;
};

// Another computer saving a one-line sale every 20 ms on a connection of
// its own, on a thread of its own, from start to stop, through the
// program's own save (its draft line written first, as its window does):
// each save from its click to its commit, with the program's own wait for
// other computers. The sales are removed again at the stop, the newest
// first, as the sales list removes them.
class Saver {
public:
    explicit Saver(bool server) : db_(openShop(server)) {
        day_ = QDate::fromString(db_->scalar(u"select max(xsrq) from xsd"_s).toString(), u"yyyy-MM-dd"_s);
        // The holdings of goods without serials, the most stock first: the
        // five-year shop keeps under a hundred in each, so the sales go from
        // one to the next as each is sold out, and a long reading has real
        // sales beside it to the end.
        const Result r = db_->query(u"select spbh, ck, ghs, rksl from sprkinfo s where rksl>0 and not exists "
                                    u"(select 1 from spch c where c.spbh=s.spbh) order by rksl desc, id"_s);
        for (const Row& h : r.rows)
            holdings_.push_back({h.text(u"spbh"), h.text(u"ck"), h.text(u"ghs"), h.integer(u"rksl")});
        if (holdings_.empty())
            throw DbError(u"the shop has no holding to sell from"_s);
        // A customer and an employee of the shop's own, as a window offers them.
        customer_ = db_->scalar(u"select khmc from khxx order by id limit 1"_s).toString();
        handler_ = db_->scalar(u"select xm from ygxx order by id limit 1"_s).toString();
    }
    ~Saver() { stop(); }

    void start() {
        go_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        if (!thread_.joinable())
            return;
        go_ = false;
        thread_.join();
        for (auto it = sold_.rbegin(); it != sold_.rend(); ++it)
            RemoveSalesOut(*db_, *it);
        sold_.clear();
    }

    struct Waits {
        size_t saves = 0;
        int refused = 0;
        double max = 0, p99 = 0;
    };
    // The saves that met the span from `from` to `to` (nowMs()).
    Waits during(double from, double to) const {
        Waits w;
        std::vector<double> took;
        std::lock_guard lock(m_);
        for (const Save& s : saves_)
            if (s.end >= from && s.start <= to) {
                took.push_back(s.end - s.start);
                w.refused += s.refused;
            }
        std::sort(took.begin(), took.end());
        w.saves = took.size();
        if (!took.empty()) {
            w.max = took.back();
            w.p99 = took[std::min(took.size() - 1, static_cast<size_t>(std::ceil(0.99 * took.size())) - 1)];
        }
        return w;
    }

private:
    struct Save {
        double start, end;
        bool refused;
    };
    void run() {
        while (go_) {
            const double start = nowMs();
            bool refused = false;
            try {
                SalesHeader h;
                h.billNo = NextBillNo(*db_, SalesNo, day_);
                h.collectionNo = NextMoneyRecordNo(*db_, CustomerCollectionNo, day_);
                h.date = day_;
                h.customer = customer_;
                const Holding& from = holdings_[at_];
                h.warehouse = from.warehouse;
                h.handler = handler_;
                h.paymentMode = PayCash.toString();
                h.saleType = SaleRetail;
                h.computerName = u"QYBENCH"_s;
                h.operatorName = u"系统管理员"_s;
                const shop::Goods goods{from.code, "20", 1, {}, from.supplier};
                const QList<qint64> ids = shop::InsertDrafts(*db_, h.computerName, u"xsinfo", u"dj", h.billNo,
                                                             {goods}, u", ghs"_s, {goods.supplier});
                // The next holding takes over from one sold out; false when
                // none is left.
                const auto nextHolding = [&](const char* last) {
                    if (++at_ < holdings_.size())
                        return true;
                    std::fprintf(stderr, "every holding the saver sells from is sold out%s\n", last);
                    return false;
                };
                try {
                    sold_.push_back(saveSalesOut(*db_, h, ids).billNo);
                    if (--holdings_[at_].left == 0 && !nextHolding(""))
                        return;
                } catch (const SaveRefused& e) {
                    // A holding the sale is refused from (sold out by a sale
                    // not counted here): its draft goes, and this try is no save.
                    for (qint64 id : ids)
                        db_->write(u"delete from xsinfo where id=?"_s, {id});
                    if (!nextHolding(qPrintable(u", the last: "_s + QString::fromUtf8(e.what()))))
                        return;
                    continue;
                }
            } catch (const std::exception& e) {
                const auto* db = dynamic_cast<const DbError*>(&e);
                if (!db || !db->busy())
                    std::fprintf(stderr, "a save failed: %s\n", e.what());
                refused = true;
            }
            const double end = nowMs();
            {
                std::lock_guard lock(m_);
                saves_.push_back({start, end, refused});
            }
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(std::max(0.0, start + 20 - end)));
        }
    }

    std::unique_ptr<Db> db_;
    QDate day_;
    struct Holding {
        QString code, warehouse, supplier;
        qint64 left; // its stock not sold yet
    };
    std::vector<Holding> holdings_;
    size_t at_ = 0;
    QString customer_, handler_;
    std::vector<QString> sold_;
    std::thread thread_;
    std::atomic<bool> go_ = false;
    mutable std::mutex m_;
    std::vector<Save> saves_;
};

// Waits, as the event loop of the shown window would, until the dataset
// reading apart has every row in.
void waitComplete(QWidget& window) {
    QElapsedTimer t;
    t.start();
    const QList<DataGrid*> grids = window.findChildren<DataGrid*>();
    auto loading = [&] {
        return std::any_of(grids.begin(), grids.end(),
                           [](DataGrid* g) { return g->dataSet() && g->dataSet()->isLoading(); });
    };
    while (loading() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (DataGrid* g : grids)
        for (int c = 0; c < g->columns().size(); ++c)
            benchmark::DoNotOptimize(g->footerText(c));
}

// Waits until every grid shown has its first rows in (or its whole empty
// list), then lets the window paint them.
void waitFirstScreen(QWidget& window) {
    QElapsedTimer t;
    t.start();
    const QList<DataGrid*> grids = window.findChildren<DataGrid*>();
    auto waiting = [&] {
        return std::any_of(grids.begin(), grids.end(), [](DataGrid* g) {
            const DataSet* d = g->isVisible() ? g->dataSet() : nullptr;
            return d && d->rowsIn() == 0 && d->isLoading();
        });
    };
    while (waiting() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// ---- Saves beside a long reading ---------------------------------------------

const char* const Readings[] = {"the sales lines list read whole", "an enquiry over all years",
                                "the shop checker on the shop", "the owner's check (qyshopdb)", "a backup"};

// QY_COLD=1: the shop's file is let go from the system's cache before each
// reading, as after a restart of the computer.
void dropFileFromCache(bool server) {
    if (server || qEnvironmentVariableIntValue("QY_COLD") != 1)
        return;
    const QByteArray path = QFile::encodeName(BigShopPath(shopYears()));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void BM_SaveBesideReading(benchmark::State& state) {
    const bool server = state.range(0) == 1;
    const int reading = int(state.range(1));
    ShopOpen shop(server);
    MsgScript messages;
    ModalScript dialogs;
    Db& db = shop.dm->db();
    QTemporaryDir dir;
    Saver saver(server);
    double readMs = 0;
    Saver::Waits w;
    QString outcome;
    for (auto _ : state) {
        saver.start();
        // Saves before the reading, so that the first save met is not the connection's first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        dropFileFromCache(server);
        const double from = nowMs();
        QElapsedTimer t;
        t.start();
        if (reading == 0) {
            std::unique_ptr<QDialog> window(CreateWindow(u"Tfrmxsspinfo"_s, nullptr));
            window->show();
            waitComplete(*window);
            qint64 rows = 0;
            for (DataGrid* g : window->findChildren<DataGrid*>())
                if (g->isVisible() && g->dataSet())
                    rows += g->dataSet()->rowsIn();
            outcome = u"%1 rows"_s.arg(rows);
        } else if (reading == 1) {
            // The sales of every goods item over all years, read whole in one state.
            const Statement all = GoodsDetails(SalesLedger, {});
            qint64 rows = 0;
            const Snapshot oneState(db);
            db.forEachRow(all.sql, all.params, [&](const Cells&) { ++rows; });
            outcome = u"%1 rows"_s.arg(rows);
        } else if (reading == 2) {
            outcome = u"%1 findings"_s.arg(CheckShopInvariants(db).size());
        } else if (reading == 3) {
            const QString where = server ? db.conninfo() : db.path();
            const QStringList found = CheckShopAt(where, DatabasePassword(), dir.path(), [](const QString&) {});
            for (const QString& f : found.mid(0, 10))
                std::fprintf(stderr, "FINDING %s\n", qPrintable(f));
            outcome = u"%1 findings"_s.arg(found.size());
        } else {
            WriteBackupCopy(db, dir.filePath(u"backup.db"_s), {}, Db::WaitMs);
            outcome = u"%1 MB"_s.arg(QFileInfo(dir.filePath(u"backup.db"_s)).size() / 1e6, 0, 'f', 1);
        }
        readMs = msSince(t);
        const double to = nowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        saver.stop();
        w = saver.during(from, to);
    }
    static const bool headed = [] {
        std::printf("\nsaves of another computer, a one-line sale every 20 ms, while this one reads%s "
                    "(save ms: its begin to its commit, of the saves that met the reading)\n"
                    "%-6s %-32s %10s %8s %12s %12s %8s\n",
                    qEnvironmentVariableIntValue("QY_COLD") == 1 ? ", the file cold" : "", "engine", "reading",
                    "read ms", "saves", "max save ms", "p99 save ms", "refused");
        return true;
    }();
    benchmark::DoNotOptimize(headed);
    std::printf("%-6s %-32s %10.1f %8zu %12.1f %12.1f %8d   %s\n", Engines[server ? 1 : 0], Readings[reading],
                readMs, w.saves, w.max, w.p99, w.refused, qPrintable(outcome));
    std::fflush(stdout);
    state.counters["read_ms"] = readMs;
    state.counters["saves"] = double(w.saves);
    state.counters["max_save_ms"] = w.max;
    state.counters["p99_save_ms"] = w.p99;
    state.counters["refused"] = w.refused;
    state.SetLabel(std::string(Engines[server ? 1 : 0]) + ", " + Readings[reading]);
}
BENCHMARK(BM_SaveBesideReading)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

// ---- The first screen of the long lists --------------------------------------

// The biggest lists of the big shop (QY_WINDOWS: a pattern of others).
const QRegularExpression& longLists() {
    static const QRegularExpression lists(qEnvironmentVariable(
        "QY_WINDOWS",
        u"^(Tfrmkhxs_bill_info|Tfrmyggz_tc_info|Tfrmxsspinfo|Tfrmghsgh_bill_info|Tfrmsprkinfo)$"_s));
    return lists;
}

struct Select {
    QString sql;
    QVariantList params;
};

// What the list window reads for its first screen: its master, or its
// first page; of a window of its own make, the select of its first grid
// shown when it binds nothing.
std::optional<Select> firstSelect(QDialog& window) {
    const auto* list = qobject_cast<ListWindow*>(&window);
    if (!list) {
        for (DataGrid* g : window.findChildren<DataGrid*>())
            if (g->isVisible() && g->dataSet() && !g->dataSet()->sql().isEmpty()) {
                const QString sql = g->dataSet()->sql();
                if (sql.contains(u'?') || sql.contains(u':'))
                    return std::nullopt;
                return Select{sql, {}};
            }
        return std::nullopt;
    }
    const ListConfig& c = list->config();
    const ListGrid& g = c.pages.isEmpty() ? static_cast<const ListGrid&>(c) : c.pages.first().grid;
    return Select{FilteredQuery(g.select, {}, g.fixed, g.order), g.fixedParams};
}

struct BareRead {
    double first = 0, all = 0;
    qint64 rows = 0;
};

// The select stepped on the file's own handle: to its first row, and on to
// its end, every value read.
BareRead bareOnFile(Db& db, const Select& s) {
    BareRead b;
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), s.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    std::vector<QByteArray> texts;
    for (int i = 0; i < s.params.size(); ++i) {
        texts.push_back(s.params[i].toString().toUtf8());
        sqlite3_bind_text(st, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
    }
    quint64 seen = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (b.rows++ == 0)
            b.first = msSince(t);
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            seen +=
                quint64(sqlite3_column_bytes(st, c)) + reinterpret_cast<quintptr>(sqlite3_column_text(st, c));
    }
    sqlite3_finalize(st);
    b.all = msSince(t);
    benchmark::DoNotOptimize(seen);
    return b;
}

// The select in the server's words, read row by row on a libpq connection
// of its own, in one snapshot as a list reads: to its first row, and on to
// its end, every value read.
BareRead bareOnServer(const QString& conninfo, const Select& s) {
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(c));
        PQfinish(c);
        throw DbError(why);
    }
    PQclear(PQexec(c, "begin isolation level repeatable read read only"));
    const ServerStatement sql = ToServerSql(s.sql);
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    for (const QVariant& p : s.params)
        texts.push_back(p.toString().toUtf8());
    for (const QByteArray& v : texts)
        values.push_back(v.constData());
    BareRead b;
    QElapsedTimer t;
    t.start();
    if (!PQsendQueryParams(c, sql.text.constData(), int(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0) ||
        !PQsetSingleRowMode(c)) {
        const QString why = QString::fromUtf8(PQerrorMessage(c));
        PQfinish(c);
        throw DbError(why);
    }
    quint64 seen = 0;
    QString failed;
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            if (b.rows++ == 0)
                b.first = msSince(t);
            for (int col = 0; col < PQnfields(r); ++col)
                seen += quint64(PQgetlength(r, 0, col)) + reinterpret_cast<quintptr>(PQgetvalue(r, 0, col));
        } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            failed = QString::fromUtf8(PQresultErrorMessage(r));
        }
        PQclear(r);
    }
    b.all = msSince(t);
    PQfinish(c);
    if (!failed.isEmpty())
        throw DbError(failed);
    benchmark::DoNotOptimize(seen);
    return b;
}

void BM_FirstScreen(benchmark::State& state) {
    const bool server = state.range(0) == 1;
    const bool saving = state.range(1) == 1;
    ShopOpen shop(server);
    MsgScript messages;
    ModalScript dialogs;
    Db& db = shop.dm->db();
    db.readAhead();
    Saver saver(server);
    struct Figure {
        QString window;
        qint64 rows = 0;
        double first = std::numeric_limits<double>::max(), complete = std::numeric_limits<double>::max();
        std::optional<BareRead> bare;
        Saver::Waits waits;
    };
    std::vector<Figure> figures;
    constexpr int Rounds = 2;
    for (auto _ : state) {
        figures.clear();
        if (saving)
            saver.start();
        for (const QString& name : RegisteredWindows()) {
            if (!longLists().match(name).hasMatch())
                continue;
            Figure f;
            f.window = name;
            double from = nowMs();
            for (int round = 0; round < Rounds; ++round) {
                if (round == Rounds - 1)
                    from = nowMs();
                QElapsedTimer t;
                t.start();
                std::unique_ptr<QDialog> window(CreateWindow(name, nullptr));
                window->show();
                waitFirstScreen(*window);
                f.first = std::min(f.first, msSince(t));
                waitComplete(*window);
                f.complete = std::min(f.complete, msSince(t));
                f.rows = 0;
                for (DataGrid* g : window->findChildren<DataGrid*>())
                    if (g->isVisible() && g->dataSet())
                        f.rows += g->dataSet()->rowsIn();
                if (round == 0)
                    if (const std::optional<Select> s = firstSelect(*window))
                        f.bare = server ? bareOnServer(serverShop(), *s) : bareOnFile(db, *s);
            }
            if (saving)
                f.waits = saver.during(from, nowMs());
            figures.push_back(f);
        }
        saver.stop();
    }
    std::printf(
        "\nthe long lists on the %s%s: from the window made to its first screen painted and to every row "
        "in (the best of %d), beside their select bare, to its first row and to its end\n",
        server ? "server" : "file", saving ? ", another computer saving every 20 ms" : ", quiet", Rounds);
    std::printf("%-22s %9s %9s %11s %11s %9s", "window", "rows", "first ms", "complete ms", "bare 1st ms",
                "bare ms");
    if (saving)
        std::printf(" %7s %12s", "saves", "max save ms");
    std::printf("\n");
    double worst = 0;
    for (const Figure& f : figures) {
        worst = std::max(worst, f.first);
        std::printf("%-22s %9lld %9.1f %11.1f", qPrintable(f.window), static_cast<long long>(f.rows), f.first,
                    f.complete);
        if (f.bare)
            std::printf(" %11.1f %9.1f", f.bare->first, f.bare->all);
        else
            std::printf(" %11s %9s", "-", "-");
        if (saving)
            std::printf(" %7zu %12.1f", f.waits.saves, f.waits.max);
        std::printf("\n");
    }
    std::fflush(stdout);
    state.counters["worst_first_ms"] = worst;
    state.SetLabel(std::string(Engines[server ? 1 : 0]) + (saving ? ", another computer saving" : ", quiet"));
}
BENCHMARK(BM_FirstScreen)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

// ---- A save and a removal ----------------------------------------------------

constexpr int HistoryRows = 20000;

// The driver's shop of either engine with 20,000 earlier ledger rows of the
// goods item the bills act on.
struct SmallShopOf {
    std::unique_ptr<Shop> file;
    std::unique_ptr<Db> server;
    std::unique_ptr<shop::ShopDriver> driver;
    Db& db() { return file ? *file->db : *server; }
    explicit SmallShopOf(bool onServer) {
        if (onServer)
            server = std::make_unique<Db>(ServerAddress{TestServer::shared().newShop()});
        else
            file = MakeShop(ShopSize{0, 0, 0, 0, 0});
        driver = std::make_unique<shop::ShopDriver>(db(), removals::Pc);
        driver->seedShop();
        removals::AddLedgerHistory(db(), HistoryRows, BenchToday);
        removals::AddStock(*driver, BenchToday);
        if (onServer)
            server->execNative(u"analyze"_s);
    }
};

void BM_SaveAndRemoval(benchmark::State& state) {
    constexpr int Rounds = 3;
    SmallShopOf shops[] = {SmallShopOf(false), SmallShopOf(true)};
    struct Times {
        double save = std::numeric_limits<double>::max(), remove = std::numeric_limits<double>::max();
    };
    std::vector<std::array<Times, 2>> times(removals::Kinds().size());
    for (auto _ : state)
        for (int round = 0; round < Rounds; ++round)
            for (size_t k = 0; k < removals::Kinds().size(); ++k)
                for (int e = 0; e < 2; ++e) {
                    const removals::Kind& kind = removals::Kinds()[k];
                    SmallShopOf& s = shops[e];
                    QElapsedTimer t;
                    t.start();
                    const QString no = kind.save(*s.driver, s.db(), BenchToday);
                    times[k][e].save = std::min(times[k][e].save, msSince(t));
                    t.restart();
                    kind.remove(s.db(), no);
                    times[k][e].remove = std::min(times[k][e].remove, msSince(t));
                }
    std::printf(
        "\nevery kind of bill saved (its drafts written first) and removed again, a goods item with %d "
        "earlier ledger rows (the best of %d, ms)\n",
        HistoryRows, Rounds);
    std::printf("%-34s %10s %10s %6s %12s %12s %6s\n", "bill", "file save", "srv save", "ratio",
                "file removal", "srv removal", "ratio");
    double saves[2] = {}, removals[2] = {};
    for (size_t k = 0; k < removals::Kinds().size(); ++k) {
        const auto& [f, s] = times[k];
        std::printf("%-34s %10.1f %10.1f %6.1f %12.1f %12.1f %6.1f\n", removals::Kinds()[k].name, f.save,
                    s.save, s.save / f.save, f.remove, s.remove, s.remove / f.remove);
        for (int e = 0; e < 2; ++e) {
            saves[e] += times[k][e].save;
            removals[e] += times[k][e].remove;
        }
    }
    std::fflush(stdout);
    state.counters["file_save_ms"] = saves[0];
    state.counters["server_save_ms"] = saves[1];
    state.counters["file_removal_ms"] = removals[0];
    state.counters["server_removal_ms"] = removals[1];
}
BENCHMARK(BM_SaveAndRemoval)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// ---- Every save kind a network away ------------------------------------------

void BM_SaveRoundTrips(benchmark::State& state) {
    constexpr int Rounds = 3;
    constexpr auto Delay = std::chrono::microseconds(500);
    benchmark::DoNotOptimize(safeServer);
    // The file; the server through the link without delay; the same with it.
    const char* const links[] = {"file", "server", "server 0.5 ms"};
    constexpr int Links = 3;
    PgProxy proxy(TestServer::shared().folder());
    proxy.start();
    struct Figure {
        double ms = std::numeric_limits<double>::max();
        qint64 trips = 0;
    };
    std::vector<std::array<Figure, Links>> figures;
    std::vector<QString> names;
    for (auto _ : state) {
        for (int link = 0; link < Links; ++link) {
            std::unique_ptr<Shop> file;
            std::unique_ptr<Db> server;
            if (link == 0) {
                file = MakeShop(ShopSize{0, 0, 0, 0, 0});
            } else {
                server = std::make_unique<Db>(ServerAddress{proxy.through(TestServer::shared().newShop())});
                proxy.setDelay(link == 2 ? Delay : std::chrono::microseconds(0));
            }
            Db& db = file ? *file->db : *server;
            shop::ShopDriver driver(db, removals::Pc);
            savekinds::Rounds rounds(driver, db, BenchToday, Rounds);
            QElapsedTimer t;
            qint64 tripsFrom = 0;
            driver.beforeSave = [&] {
                tripsFrom = db.roundTrips();
                t.restart();
            };
            figures.resize(rounds.kinds().size());
            names.clear();
            for (int round = 0; round < Rounds; ++round)
                for (size_t k = 0; k < rounds.kinds().size(); ++k) {
                    const auto& kind = rounds.kinds()[k];
                    if (round == 0)
                        names.push_back(QString::fromLatin1(kind.name));
                    tripsFrom = db.roundTrips();
                    t.start();
                    kind.run();
                    Figure& f = figures[k][link];
                    f.ms = std::min(f.ms, msSince(t));
                    f.trips = db.roundTrips() - tripsFrom;
                }
            proxy.setDelay(std::chrono::microseconds(0));
        }
    }
    proxy.stop();
    std::printf(
        "\nevery kind of save, of ten lines, timed from its click (the best of %d, ms), on the file and on "
        "the server through a link without delay and with %lld us each way; the server's round trips\n",
        Rounds, static_cast<long long>(Delay.count()));
    std::printf("%-34s %6s %10s %10s %14s %10s\n", "save", "trips", links[0], links[1], links[2], "added");
    double worst = 0;
    for (size_t k = 0; k < figures.size(); ++k) {
        const auto& f = figures[k];
        const double added = f[2].ms - f[1].ms;
        worst = std::max(worst, added);
        std::printf("%-34s %6lld %10.1f %10.1f %14.1f %10.1f\n", qPrintable(names[k]),
                    static_cast<long long>(f[2].trips), f[0].ms, f[1].ms, f[2].ms, added);
    }
    std::fflush(stdout);
    state.counters["worst_added_ms"] = worst;
}
BENCHMARK(BM_SaveRoundTrips)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// ---- Moving the shop ---------------------------------------------------------

// How long each step of a copy took, as the copy tells its steps: the time
// before the first step, the rows of every table together, and each step
// it names (checking the source, the indexes with the triggers and the
// commit, checking the copy written with putting it in place).
class CopySteps {
public:
    CopySteps() { clock_.start(); }
    CopyProgress hear() {
        return [this](const QString& what, qint64 rows) { begin(rows < 0 ? what : u"rows"_s); };
    }
    // Every step's time in s, in the order they came.
    QList<std::pair<QString, double>> end() {
        begin({});
        return steps_;
    }

private:
    void begin(const QString& step) {
        if (step == current_)
            return;
        steps_ << std::pair{current_, (clock_.nsecsElapsed() - since_) / 1e9};
        current_ = step;
        since_ = clock_.nsecsElapsed();
    }
    QElapsedTimer clock_;
    QString current_ = u"start"_s;
    qint64 since_ = 0;
    QList<std::pair<QString, double>> steps_;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The shop of five years (or QY_YEARS) moved as qyshopdb moves it: into an
// empty database of the server (the file checked, the rows copied, the
// indexes made), back into a new file (written, checked, put in place);
// then a backup of the server's shop and one of the file, as the backup
// window writes them. Each with the time of its steps, this process's CPU
// time and the machine's load, which says how quiet it was.
void BM_MoveShop(benchmark::State& state) {
    const int years = shopYears(5);
    const QString path = BigShopPath(years);
    QTemporaryDir dir;
    struct Run {
        const char* name;
        double seconds = 0, cpu = 0;
        QList<std::pair<QString, double>> steps;
    };
    std::vector<Run> runs;
    double load[3] = {};
    getloadavg(load, 3);
    const double loadBefore = load[0];
    auto run = [&](const char* name, const std::function<void(const CopyProgress&)>& copy) {
        CopySteps steps;
        const double cpu = cpuSeconds();
        QElapsedTimer t;
        t.start();
        copy(steps.hear());
        runs.push_back({name, msSince(t) / 1e3, cpuSeconds() - cpu, steps.end()});
    };
    for (auto _ : state) {
        const QString info = TestServer::shared().newDatabase();
        const QString back = dir.filePath(u"back.db"_s);
        run("file -> server", [&](const CopyProgress& p) {
            MoveShopToServer(path, DatabasePassword(), info, dir.path(), p);
        });
        run("server -> file", [&](const CopyProgress& p) {
            MoveShopToFile(info, back, DatabasePassword(), dir.path(), p);
        });
        QFile::remove(back);
        run("backup of the server", [&](const CopyProgress& p) {
            Db server(ServerAddress{info});
            WriteBackupCopy(server, dir.filePath(u"server.db"_s), {}, Db::WaitMs, p);
        });
        QFile::remove(dir.filePath(u"server.db"_s));
        run("backup of the file", [&](const CopyProgress& p) {
            Db file(path, DatabasePassword());
            WriteBackupCopy(file, dir.filePath(u"file.db"_s), {}, Db::WaitMs, p);
        });
        QFile::remove(dir.filePath(u"file.db"_s));
        TestServer::shared().drop(info);
    }
    getloadavg(load, 3);
    const double mb = QFileInfo(path).size() / 1e6;
    std::printf("\nthe shop of %d years (a file of %.0f MB); load average %.1f before, %.1f after\n", years, mb,
                loadBefore, load[0]);
    std::printf("%-22s %8s %8s   steps (s)\n", "copy", "wall s", "cpu s");
    for (const Run& r : runs) {
        QStringList steps;
        for (const auto& [step, seconds] : r.steps)
            steps << u"%1 %2"_s.arg(step).arg(seconds, 0, 'f', 1);
        std::printf("%-22s %8.1f %8.1f   %s\n", r.name, r.seconds, r.cpu, steps.join(u", "_s).toUtf8().constData());
    }
    std::fflush(stdout);
    state.counters["to_server_s"] = runs[0].seconds;
    state.counters["to_file_s"] = runs[1].seconds;
    state.counters["backup_server_s"] = runs[2].seconds;
    state.counters["backup_file_s"] = runs[3].seconds;
    state.counters["file_MB"] = mb;
}
BENCHMARK(BM_MoveShop)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

} // namespace
