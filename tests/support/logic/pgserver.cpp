#include "support/logic/pgserver.h"

#include "app/logic/createdb.h"
#include "kit/db/db.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char Template[] = "qy_template";

QString binDir() {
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
    if (asRoot()) {
        full = QStringList{u"-u"_s, u"postgres"_s, u"--"_s, program} + args;
        program = u"runuser"_s;
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, full);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(what.toStdString() + ": " + p.readAll().toStdString());
}

void giveToPostgres(const QString& path) {
    if (!asRoot())
        return;
    const passwd* pw = getpwnam("postgres");
    if (!pw)
        throw std::runtime_error("no postgres user to run the test server (install postgresql)");
    if (chown(path.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot hand the test server's folder to postgres");
}

QString socketConninfo(const QString& folder, const QString& database) {
    return u"host=%1 port=5432 user=postgres dbname=%2 connect_timeout=30"_s.arg(folder, database);
}

std::unique_ptr<TestServer>& own() {
    static std::unique_ptr<TestServer> server;
    return server;
}

QString& ownFolder() {
    static QString folder;
    return folder;
}

void stopOwn() {
    if (!ownFolder().isEmpty()) {
        try {
            TestServer::stop(ownFolder());
        } catch (...) {
        }
        ownFolder().clear();
    }
}

// A child that outlives nothing: once this process has ended, however it
// ended, it stops the server and removes its folder.
void watchOver(const QString& folder) {
    const QByteArray ctl = (binDir() + u"/pg_ctl"_s).toLocal8Bit();
    const QByteArray dir = folder.toLocal8Bit();
    const QByteArray data = (folder + u"/data"_s).toLocal8Bit();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return;
    // Only what is safe after fork: waiting, then running the commands.
    setsid();
    while (getppid() == parent)
        sleep(1);
    const QByteArray script = "pg_ctl=\"$1\"; data=\"$2\"; dir=\"$3\"; if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- "
                              "\"$pg_ctl\" stop -D \"$data\" -m immediate; else \"$pg_ctl\" stop -D \"$data\" -m immediate; fi; "
                              "rm -rf \"$dir\"";
    execl("/bin/sh", "sh", "-c", script.constData(), "sh", ctl.constData(), data.constData(), dir.constData(),
          static_cast<char*>(nullptr));
    _exit(0);
}

} // namespace

bool OnTestServer() {
    return qEnvironmentVariable("QY_TEST_ENGINE") == u"server"_s || qEnvironmentVariableIsSet("QY_TEST_SERVER");
}

void TestServer::start(const QString& folder) {
    if (QFile::exists(folder + u"/data/postmaster.pid"_s)) {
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
    runTool(u"pg_ctl"_s,
            {u"-D"_s, data, u"-w"_s, u"-t"_s, u"120"_s, u"-l"_s, folder + u"/server.log"_s, u"-o"_s,
             u"-c listen_addresses='' -k %1 -p 5432 -c fsync=off -c synchronous_commit=off "
             u"-c full_page_writes=off -c max_connections=400 -c shared_buffers=64MB "
             u"-c max_locks_per_transaction=256"_s.arg(folder),
             u"start"_s},
            u"starting the test server"_s);
    TestServer server(folder);
    server.admin(u"create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'"_s.arg(
        QLatin1String(Template)));
    Db db(ServerAddress{socketConninfo(folder, QLatin1String(Template))});
    CreateServerShop(db, true);
}

void TestServer::stop(const QString& folder) {
    QString error;
    try {
        runTool(u"pg_ctl"_s, {u"-D"_s, folder + u"/data"_s, u"-w"_s, u"-m"_s, u"fast"_s, u"stop"_s},
                u"stopping the test server"_s);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    QDir(folder).removeRecursively();
    if (!error.isEmpty() && QFile::exists(folder))
        throw std::runtime_error(error.toStdString());
}

TestServer& TestServer::shared() {
    if (!own()) {
        QString folder = qEnvironmentVariable("QY_TEST_SERVER");
        if (folder.isEmpty() || !QFile::exists(folder + u"/data/postmaster.pid"_s)) {
            // One of this process's own, in a folder the postgres user may enter.
            folder = u"/tmp/qy-pgtest-%1-%2"_s.arg(getpid()).arg(std::rand());
            start(folder);
            ownFolder() = folder;
            watchOver(folder);
            std::atexit(stopOwn);
        }
        own().reset(new TestServer(folder));
    }
    return *own();
}

QString TestServer::conninfo(const QString& database) const {
    return socketConninfo(folder_, database);
}

void TestServer::admin(const QString& sql) {
    PGconn* c = PQconnectdb(conninfo(u"postgres"_s).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("the test server: " + why);
    }
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string why = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("the test server: " + why);
}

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
    const QString name = info.mid(at + 7).section(u' ', 0, 0);
    admin(u"drop database if exists %1 with (force)"_s.arg(name));
}
