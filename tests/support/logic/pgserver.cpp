/*
 * Builds and runs throwaway PostgreSQL servers for tests, each in a folder that holds its data,
 * log and Unix socket. Starting one runs initdb, adds a password rule, brings the server up, forks
 * a guard that cleans up after the owner's death, and fills a template database that new shops are
 * copied from. The shared server is made on first use unless the environment names a folder with a
 * running one, and only a server made here is stopped at exit. CrashingServer keeps a separate
 * server with its durability settings on, so that it can be stopped abruptly and started again on
 * the same data.
 */
#include "support/logic/pgserver.h"

#include "app/logic/createdb.h"
#include "kit/db/db.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char Template[] = "qy_template";

QString binDir() {
    // Names come in descending order, so 16 is tried before 15; a version folder without initdb is
    // passed over.
    for (const QString& dir : QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        if (QFile::exists(u"/usr/lib/postgresql/%1/bin/initdb"_s.arg(dir)))
            return u"/usr/lib/postgresql/%1/bin"_s.arg(dir);
    throw std::runtime_error("no PostgreSQL server installed (scripts/deps.sh installs postgresql)");
}

bool asRoot() {
    return geteuid() == 0;
}

// Runs a server program, as the postgres user when we are root.
void runTool(const QString& tool, const QStringList& args, const QString& what) {
    QProcess p;
    QStringList full = args;
    QString program = binDir() + u'/' + tool;
    // initdb and pg_ctl refuse to run as root. The "--" ends runuser's own options, so that -D and
    // the rest reach the tool.
    if (asRoot()) {
        full = QStringList{u"-u"_s, u"postgres"_s, u"--"_s, program} + args;
        program = u"runuser"_s;
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, full);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(what.toStdString() + ": " + p.readAll().toStdString());
}

// Changes the owner of the folder alone, not of its contents, so start() calls it while the folder
// is still empty; what initdb and the server write there later belongs to postgres already.
void giveToPostgres(const QString& path) {
    if (!asRoot())
        return;
    const passwd* pw = getpwnam("postgres");
    if (!pw)
        throw std::runtime_error("no postgres user to run the test server (install postgresql)");
    if (chown(path.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot hand the test server's folder to postgres");
}

// A host that is a folder makes libpq use the Unix socket in it. The port only forms the socket's
// file name, so servers in different folders can all use 5432.
QString socketConninfo(const QString& folder, const QString& database) {
    return u"host=%1 port=5432 user=postgres dbname=%2 connect_timeout=30"_s.arg(folder, database);
}

std::unique_ptr<TestServer>& own() {
    static std::unique_ptr<TestServer> server;
    return server;
}

// Stays empty when the shared server came from the environment, which keeps stopOwn() from
// stopping a server that others use.
QString& ownFolder() {
    static QString folder;
    return folder;
}

// Runs at exit, where an escaping exception would terminate the process, so a failed stop is
// swallowed.
void stopOwn() {
    if (!ownFolder().isEmpty()) {
        try {
            TestServer::stop(ownFolder());
        } catch (...) {
        }
        ownFolder().clear();
    }
}

// The state and start time of process `pid` from /proc (0 when there is
// none), read with system calls only: a guard reads them after fork.
struct ProcessMark {
    char state = 0;
    unsigned long long started = 0;
};

ProcessMark markOf(pid_t pid) {
    char path[64];
    char buf[1024];
    ProcessMark mark;
    // No snprintf after fork: the number is written by hand.
    char digits[24];
    int n = 0;
    // Digits come out last first: 407 is stored as 7, 0, 4 and copied backwards into the path. The
    // n == 0 test lets pid 0 still give one digit.
    for (unsigned long v = static_cast<unsigned long>(pid); v > 0 || n == 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    std::memcpy(path, "/proc/", 6);
    int at = 6;
    while (n > 0)
        path[at++] = digits[--n];
    // Six bytes: the five of "/stat" and the terminating zero.
    std::memcpy(path + at, "/stat", 6);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return mark;
    const ssize_t got = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (got <= 0)
        return mark;
    buf[got] = 0;
    // The name may hold anything; the fields after its last ')' are plain:
    // the state is the third field, the start time the twenty-second.
    char* p = std::strrchr(buf, ')');
    if (!p || p[1] != ' ')
        return mark;
    p += 2;
    mark.state = *p;
    // p stands on field 3, so passing 19 spaces leaves it on the first digit of field 22.
    for (int field = 3; field < 22 && *p; ++p)
        if (*p == ' ')
            ++field;
    for (; *p >= '0' && *p <= '9'; ++p)
        mark.started = mark.started * 10 + static_cast<unsigned long long>(*p - '0');
    return mark;
}

// A process of its own, apart from the tests' output and session, that
// stops the server in `folder` and removes the folder once `owner` has
// ended however it ended (killed, failed, interrupted), unless the folder
// was removed or made anew meanwhile (stopped as usual, or another run's).
void guard(const QString& folder, pid_t owner) {
    // All strings are built before the fork, since allocating memory in the child of a threaded
    // process can deadlock.
    const QByteArray ctl = (binDir() + u"/pg_ctl"_s).toLocal8Bit();
    const QByteArray dir = folder.toLocal8Bit();
    const QByteArray data = (folder + u"/data"_s).toLocal8Bit();
    const QByteArray script = "pg_ctl=\"$1\"; data=\"$2\"; dir=\"$3\"; if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- "
                              "\"$pg_ctl\" stop -D \"$data\" -m immediate; else \"$pg_ctl\" stop -D \"$data\" -m immediate; fi; "
                              "rm -rf \"$dir\"";
    // Device and inode identify this very folder; one made later under the same path is told apart
    // by them.
    struct stat made {};
    if (::stat(dir.constData(), &made) != 0)
        throw std::runtime_error("the test server's folder is gone");
    const ProcessMark ownerMark = markOf(owner);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start the test server's guard");
    if (child > 0) {
        // Reaps the middle process, which exits as soon as it has forked the guard, so no zombie
        // is left.
        waitpid(child, nullptr, 0);
        return;
    }
    // Only system calls from here on. The guard is a grandchild: nobody
    // need wait for it.
    if (fork() != 0)
        _exit(0);
    setsid();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        dup2(null, fd);
    // Inherited descriptors would otherwise stay open as long as the guard lives, and a reader of
    // the tests' output pipe would never see its end.
    close_range(3, ~0U, 0);
    for (;;) {
        struct stat now {};
        if (::stat(dir.constData(), &now) != 0 || now.st_ino != made.st_ino || now.st_dev != made.st_dev)
            _exit(0);
        const ProcessMark mark = markOf(owner);
        // A zombie counts as ended though its /proc entry remains. A different start time means
        // that the pid now belongs to another process.
        if (mark.state == 0 || mark.state == 'Z' || mark.state == 'X' || mark.started != ownerMark.started)
            break;
        sleep(1);
    }
    // The paths go in as $1 to $3 rather than into the script's text, so the shell does not split
    // or interpret them. The _exit below is reached only if execl fails.
    execl("/bin/sh", "sh", "-c", script.constData(), "sh", ctl.constData(), data.constData(), dir.constData(),
          static_cast<char*>(nullptr));
    _exit(0);
}

} // namespace

bool OnTestServer() {
    return qEnvironmentVariable("QY_TEST_ENGINE") == u"server"_s || qEnvironmentVariableIsSet("QY_TEST_SERVER");
}

void TestServer::start(const QString& folder, pid_t owner, bool safety) {
    // What an earlier run left there (a server, or a folder initdb would
    // refuse) goes first.
    if (QFile::exists(folder)) {
        // A failed clean-up is not reported here; if old data remains, initdb refuses the folder
        // and start() throws then.
        try {
            stop(folder);
        } catch (...) {
        }
    }
    QDir().mkpath(folder);
    giveToPostgres(folder);
    const QString data = folder + u"/data"_s;
    runTool(u"initdb"_s,
            {u"-D"_s, data, u"--auth=trust"_s, u"--encoding=UTF8"_s, u"--locale=C"_s, u"-U"_s, u"postgres"_s,
             u"--no-sync"_s},
            u"initdb"_s);
    // The first line that matches decides: this role alone is asked for
    // its password.
    QFile hba(data + u"/pg_hba.conf"_s);
    // The old rules are read first, then written back behind the new line. The result is longer
    // than the old file, so no old bytes remain at its end.
    if (!hba.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot write the test server's pg_hba.conf");
    const QByteArray rules = hba.readAll();
    hba.seek(0);
    hba.write("local all " + PasswordRole.toUtf8() + " scram-sha-256\n" + rules);
    hba.close();
    startAgain(folder, safety);
    guard(folder, owner);
    TestServer server(folder);
    server.admin(u"create role %1 login password '%2'"_s.arg(PasswordRole, RolePassword));
    server.admin(u"create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'"_s.arg(
        QLatin1String(Template)));
    // PostgreSQL refuses to copy a database that has other sessions, so this connection must be
    // gone before newShop() uses the template; db is local to start() for that reason.
    Db db(ServerAddress{socketConninfo(folder, QLatin1String(Template))});
    CreateServerShop(db, true);
}

void TestServer::startAgain(const QString& folder, bool safety) {
    // Waits up to 120 seconds until the server accepts connections, so callers can connect at
    // once. With no listen address it is reached through the socket in the folder only. Without
    // safety, commits skip waiting for the disk, which is faster but can lose recent ones in a
    // crash.
    runTool(u"pg_ctl"_s,
            {u"-D"_s, folder + u"/data"_s, u"-w"_s, u"-t"_s, u"120"_s, u"-l"_s, folder + u"/server.log"_s,
             u"-o"_s,
             u"-c listen_addresses='' -k %1 -p 5432 %2 -c max_connections=400 -c shared_buffers=64MB "
             u"-c max_locks_per_transaction=256"_s.arg(
                 folder, safety || safe() ? QString()
                                          : u"-c fsync=off -c synchronous_commit=off "
                                            u"-c full_page_writes=off"_s),
             u"start"_s},
            u"starting the test server"_s);
}

// Immediate mode skips the shutdown checkpoint, so the next start has to recover from the
// write-ahead log. The folder stays for startAgain().
void TestServer::stopAtOnce(const QString& folder) {
    runTool(u"pg_ctl"_s, {u"-D"_s, folder + u"/data"_s, u"-w"_s, u"-m"_s, u"immediate"_s, u"stop"_s},
            u"stopping the test server at once"_s);
}

void TestServer::stop(const QString& folder) {
    QString error;
    try {
        runTool(u"pg_ctl"_s, {u"-D"_s, folder + u"/data"_s, u"-w"_s, u"-m"_s, u"fast"_s, u"stop"_s},
                u"stopping the test server"_s);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    // The folder goes whether or not pg_ctl succeeded. Its error, such as no server running, is
    // thrown only if the folder could not be removed.
    QDir(folder).removeRecursively();
    if (!error.isEmpty() && QFile::exists(folder))
        throw std::runtime_error(error.toStdString());
}

TestServer& TestServer::shared() {
    if (!own()) {
        QString folder = qEnvironmentVariable("QY_TEST_SERVER");
        // The server keeps postmaster.pid while it runs, so a named folder without it leads to a
        // server of this process's own.
        if (folder.isEmpty() || !QFile::exists(folder + u"/data/postmaster.pid"_s)) {
            // One of this process's own, in a folder the postgres user may enter.
            folder = u"/tmp/qy-pgtest-%1-%2"_s.arg(getpid()).arg(std::rand());
            // Touching this static before atexit() makes its destructor run after stopOwn(), which
            // still reads it.
            ownFolder() = folder;
            std::atexit(stopOwn);
            start(folder, getpid());
        }
        own().reset(new TestServer(folder));
    }
    return *own();
}

QString TestServer::conninfo(const QString& database) const {
    return socketConninfo(folder_, database);
}

void TestServer::admin(const QString& sql) {
    // Connects to the postgres database because the one being dropped or copied cannot be the
    // session's own. Even a failed connection returns an object that must be finished.
    PGconn* c = PQconnectdb(conninfo(u"postgres"_s).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("the test server: " + why);
    }
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The message is copied before PQclear frees the result that holds it.
    const std::string why = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("the test server: " + why);
}

// The pid keeps test processes sharing a server apart, the counter the calls within one: process
// 4321 gets qy_4321_1, then qy_4321_2.
QString TestServer::newName() {
    static std::atomic<int> n = 0;
    return u"qy_%1_%2"_s.arg(getpid()).arg(++n);
}

QString TestServer::newShop() {
    const QString name = newName();
    admin(u"create database %1 template %2"_s.arg(name, QLatin1String(Template)));
    return conninfo(name);
}

QString TestServer::newDatabase() {
    const QString name = newName();
    admin(u"create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'"_s.arg(name));
    return conninfo(name);
}

void TestServer::drop(const QString& info) {
    const qsizetype at = info.indexOf(u"dbname="_s);
    if (at < 0)
        return;
    // Skips the seven characters of "dbname=" and reads up to the next space. The drop then uses
    // force to end sessions still open on that database.
    const QString name = info.mid(at + 7).section(u' ', 0, 0);
    admin(u"drop database if exists %1 with (force)"_s.arg(name));
}

CrashingServer::CrashingServer() {
    static std::atomic<int> made{0};
    folder_ = u"/tmp/qy-pgcrash-%1-%2"_s.arg(getpid()).arg(++made);
    TestServer::start(folder_, getpid(), true);
    try {
        shop_ = TestServer::at(folder_).newShop();
        Db direct(ServerAddress{shop_});
        QFile conf(folder_ + u"/data/postgresql.conf"_s);
        if (!conf.open(QIODevice::Append))
            throw std::runtime_error("the crashing server's settings cannot be written");
        // The last setting of a name wins in this file, so appending overrides. The longer delay
        // keeps the background writer from soon flushing commits that did not wait for the disk.
        conf.write("\nwal_writer_delay = '10s'\n");
        conf.close();
        direct.scalar(u"select pg_reload_conf()"_s);
        // The reload only signals the server's processes, so they are given time to read the new
        // setting.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        checkpoint();
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the server is
        // stopped here.
        TestServer::stop(folder_);
        throw;
    }
}

CrashingServer::~CrashingServer() {
    try {
        TestServer::stop(folder_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void CrashingServer::checkpoint() {
    PGconn* c = PQconnectdb(shop_.toUtf8().constData());
    PGresult* r = PQexec(c, "checkpoint");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // Taken from the connection, not the result: after a failed connect PQexec returns null, and
    // this text still gives the cause.
    const std::string why = ok ? std::string() : PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("the crashing server's checkpoint: " + why);
}

void CrashingServer::crash(int downMs) {
    TestServer::stopAtOnce(folder_);
    // For downMs the server is away and connections fail; startAgain() then returns once recovery
    // is done.
    std::this_thread::sleep_for(std::chrono::milliseconds(downMs));
    TestServer::startAgain(folder_, true);
}
