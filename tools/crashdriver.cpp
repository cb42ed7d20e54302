// Kills a process that saves, settles and removes bills of every kind at
// random moments, and checks after each kill that the database is whole and
// the shop sound: every save is one transaction, so a kill may lose the bill
// in flight but never leave half of it behind. Each child goes on from the
// shop the last one left and runs a few actions unkilled before its kill
// window opens, so the business moves on even when the windows are a few
// milliseconds short.
//
//   crashdriver [--kills N] [--seed S] [--dir D] [--max-ms M] [--warm A]
//               [--server CONNINFO]
//
// The database is the encrypted file in the folder, or on a PostgreSQL
// server as tools/toolshop.h says: there the server rolls back what the
// killed child's connection left open, and a kill inside a transaction is
// told by the child's connection as the server showed it just before.
//
// Exits non-zero when a check fails or a child stops by itself.
#include "analysis/logic/invariants.h"
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "kit/db/db.h"
#include "options.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"
#include "toolshop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <random>
#include <string>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The kinds of action the shop driver runs, as it names them.
const char* const Kinds[] = {"receipt",     "purchase return", "sale",        "point of sale",
                             "sales return", "transfer",        "stocktaking", "settlement",
                             "supplier pp",  "customer pp",     "repair",      "removal"};
constexpr int KindCount = int(std::size(Kinds));

int kindOf(const char* name) {
    for (int i = 0; i < KindCount; ++i)
        if (std::strcmp(Kinds[i], name) == 0)
            return i;
    return -1;
}

// A journal left behind is a write transaction the kill cut short, which the
// next open rolls back, only when its header has been written: a journal the
// kill caught while it was being created or truncated rolls back nothing.
bool isHotJournal(const QString& path) {
    static constexpr unsigned char Magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(sizeof Magic);
    return head.size() == int(sizeof Magic) && std::memcmp(head.constData(), Magic, sizeof Magic) == 0;
}

// The page the child and the parent share: what the child is doing when it
// dies, how far the business has got (the dates move on with it) and what
// it has completed of each kind.
struct Shared {
    std::atomic<int> ready;
    // The child's connection on a server (pg_backend_pid).
    std::atomic<long> backend;
    std::atomic<long> actions;
    std::atomic<long> completed[KindCount];
    char action[64];
};

struct Options {
    int kills = 1000;
    unsigned seed = 1;
    QString dir;
    int maxMs = 50;
    int warm = 3; // actions a child runs before it may be killed
    QString server;
};

Options parse(int argc, char** argv) {
    Options o;
    ReadOptions(argc, argv,
                {{"--kills", [&](const char* v) { o.kills = std::atoi(v); }},
                 {"--seed", [&](const char* v) { o.seed = unsigned(std::strtoul(v, nullptr, 10)); }},
                 {"--dir", [&](const char* v) { o.dir = QString::fromLocal8Bit(v); }},
                 {"--max-ms", [&](const char* v) { o.maxMs = std::max(1, std::atoi(v)); }},
                 {"--warm", [&](const char* v) { o.warm = std::max(0, std::atoi(v)); }},
                 {"--server", [&](const char* v) { o.server = QString::fromLocal8Bit(v); }}});
    return o;
}

// The child: business forever, until the parent kills it.
[[noreturn]] void runShop(const ToolShop& shop, unsigned seed, int warm, Shared* shared) {
    try {
        const std::unique_ptr<Db> opened = shop.open();
        Db& db = *opened;
        if (db.onServer())
            shared->backend = db.scalar(u"select pg_backend_pid()"_s).toLongLong();
        CurrentOperator = shop::Admin;
        // A computer of its own: drafts a killed child left behind stay apart.
        shop::ShopDriver driver(db, u"K%1"_s.arg(getpid()));
        std::mt19937 rng(seed);
        int doneBefore = 0;
        driver.beforeAction = [&driver, &doneBefore, shared](const char* name) {
            doneBefore = driver.done.value(QString::fromLatin1(name));
            std::strncpy(shared->action, name, sizeof shared->action - 1);
        };
        driver.afterAction = [&driver, &doneBefore, shared](const char* name) {
            shared->action[0] = 0;
            ++shared->actions;
            const int kind = kindOf(name);
            if (kind >= 0 && driver.done.value(QString::fromLatin1(name)) > doneBefore)
                ++shared->completed[kind];
        };
        const QDate first(2019, 1, 1);
        for (int i = 0; i < warm; ++i)
            driver.randomAction(rng, first.addDays(shared->actions / 30));
        shared->ready = 1;
        for (;;)
            driver.randomAction(rng, first.addDays(shared->actions / 30));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child %d: %s\n", int(getpid()), e.what());
    }
    _exit(3);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    QTemporaryDir temp;
    const QString dir = o.dir.isEmpty() ? temp.path() : o.dir;
    QDir().mkpath(dir);
    ToolShop shop = ChooseToolShop(dir, o.server);
    BuildToolShop(shop);
    // On a server: what the child's connection is doing as it is killed.
    const std::unique_ptr<Db> monitor = shop.onServer() ? shop.open() : nullptr;

    auto* shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    new (shared) Shared{};

    std::mt19937 rng(o.seed);
    std::uniform_int_distribution<int> delay(1, o.maxMs);
    std::map<std::string, int> inFlight;
    int kills = 0, violations = 0, integrityFailures = 0, childFailures = 0, killedInSaves = 0;
    // A fault stays in the shop once made: a round counts as a violation when
    // a row breaks that did not in the round before (named by the text before
    // the colon); the rounds that still show an earlier one are counted apart.
    int carried = 0;
    QSet<QString> brokenBefore;
    const QString journal = shop.path + u"-journal"_s;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < o.kills; ++k) {
        shared->ready = 0;
        shared->action[0] = 0;
        const unsigned childSeed = unsigned(rng());
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 2;
        }
        if (pid == 0)
            runShop(shop, childSeed, o.warm, shared);

        // The kill lands in the business, not in the opening of the file.
        int status = 0;
        bool gone = false;
        while (!shared->ready && !gone) {
            usleep(200);
            gone = waitpid(pid, &status, WNOHANG) == pid;
        }
        std::string action = "between actions";
        if (!gone) {
            usleep(useconds_t(delay(rng)) * 1000);
            const std::string now = shared->action; // may be cleared meanwhile
            if (!now.empty())
                action = now;
            const bool inTransaction =
                monitor && monitor->count(u"select count(*) from pg_stat_activity where pid = ? and "
                                          u"xact_start is not null and state <> 'idle'"_s,
                                          {qint64(shared->backend)}) > 0;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                ++kills;
                ++inFlight[action];
                if (monitor ? inTransaction : isHotJournal(journal))
                    ++killedInSaves;
            } else
                gone = true;
        }
        if (gone) {
            ++childFailures;
            std::fprintf(stderr, "round %d: the child stopped by itself (status %d)\n", k, status);
        }

        const std::unique_ptr<Db> opened = shop.open();
        Db& db = *opened;
        const QString integrity = IntegrityOf(db);
        if (integrity != u"ok"_s) {
            ++integrityFailures;
            std::fprintf(stderr, "round %d: integrity_check: %s\n", k, qPrintable(integrity));
        }
        // Every month's commission against its bills is among the shop's
        // rules; the pay of a month is not held against the rows as they are
        // now, since a removal after the pay changes them.
        const QStringList broken = CheckShopInvariants(db);
        QSet<QString> brokenNow;
        for (const QString& b : broken)
            brokenNow.insert(b.section(u':', 0, 0));
        const bool fresh = !(brokenNow - brokenBefore).isEmpty();
        brokenBefore = brokenNow;
        if (!broken.isEmpty() && !fresh)
            ++carried;
        else if (!broken.isEmpty()) {
            ++violations;
            std::fprintf(stderr, "round %d (killed in %s): %s\n", k, action.c_str(),
                         qPrintable(broken.mid(0, 5).join(u"; "_s)));
        }
    }
    const long actions = shared->actions;
    long completed[KindCount];
    for (int i = 0; i < KindCount; ++i)
        completed[i] = shared->completed[i];
    munmap(shared, sizeof(Shared));

    std::printf("database: %s\nkills: %d\nkills %s: %d\n"
                "kills between actions: %d\nactions run: %ld\nviolations: %d\nrounds still showing an earlier one: %d\n"
                "integrity failures: %d\n"
                "children stopped by themselves: %d\nseconds: %.1f\nactions completed by kind:\n",
                qPrintable(monitor ? monitor->place() : shop.path), kills,
                monitor ? "with a transaction open on the server just before" : "with a hot journal (write transaction in progress)",
                killedInSaves, inFlight["between actions"], actions, violations, carried, integrityFailures,
                childFailures, double(clock.elapsed()) / 1000);
    for (int i = 0; i < KindCount; ++i)
        std::printf("  %-16s %ld\n", Kinds[i], completed[i]);
    std::printf("killed while running:\n");
    for (const auto& [action, n] : inFlight)
        std::printf("  %-16s %d\n", action.c_str(), n);
    const bool ok = !violations && !integrityFailures && !childFailures;
    // A sound run's database on the tests' own server goes; a failed one's
    // stays to be looked at.
    if (ok && shop.fromTestServer)
        TestServer::shared().drop(shop.conninfo);
    return ok ? 0 : 1;
}
