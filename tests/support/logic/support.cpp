/*
 * Gives a test its own shop database and the helpers to compare, reorder and age its data.
 * TempProgram's constructor makes the database, opens it and publishes it through the global DM,
 * and its destructor undoes this in reverse. An empty conninfo_ marks a shop kept in a file, which
 * openDb and the destructor go by.
 */
#include "support/logic/support.h"

#include "app/logic/createdb.h"
#include "app/logic/shopcopy.h"
#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"

#include <QDir>
#include <QFile>

namespace {
// A function-local static is built on first use, so a hook can be set even during another file's
// static initialization.
TempProgram::FolderHook& folderHook() {
    static TempProgram::FolderHook hook;
    return hook;
}
} // namespace

void TempProgram::setFolderHook(FolderHook hook) {
    folderHook() = std::move(hook);
}

TempProgram::TempProgram(Engine engine) {
    ResetGlobals();
    if (engine == Engine::OfTheRun && OnTestServer()) {
        conninfo_ = TestServer::shared().newShop();
        dm_ = std::make_unique<TDM>(ServerAddress{conninfo_});
    } else {
        CreateDatabase(dbPath(), DatabasePassword(), SqlDir());
        dm_ = std::make_unique<TDM>(dbPath(), DatabasePassword());
    }
    DM = dm_.get();
    if (folderHook())
        folderHook()(dir());
    PasswordKey = PasswordKeySetting();
    CurrentOperator = QStringLiteral("系统管理员");
}

TempProgram::~TempProgram() {
    // DM may by now point at another program's module, which must stay in place.
    if (DM == dm_.get())
        DM = nullptr;
    // The connection closes before the drop, as PostgreSQL refuses to drop a database still in
    // use.
    dm_.reset();
    if (!conninfo_.isEmpty()) {
        try {
            // An exception leaving a destructor would end the whole test run.
            TestServer::shared().drop(conninfo_);
        } catch (...) {
        }
    }
    if (folderHook())
        folderHook()(QString());
    ResetGlobals();
}

std::unique_ptr<Db> TempProgram::openDb() const {
    if (!conninfo_.isEmpty())
        return std::make_unique<Db>(ServerAddress{conninfo_});
    return std::make_unique<Db>(dbPath(), DatabasePassword());
}

void TempProgram::copyReports() {
    QDir src(SourceDir() + QStringLiteral("/report"));
    QDir().mkpath(dir() + QStringLiteral("report"));
    // QFile::copy never overwrites, so a template already there stays as it is.
    for (const QString& f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), dir() + QStringLiteral("report/") + f);
}

QString TablesSnapshot(Db& db, std::initializer_list<const char*> tables) {
    QString out;
    for (const char* t : tables)
        for (const Row& r :
             db.query(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(t))).rows) {
            out += QLatin1String(t);
            // Nulls get their own word, so a change from null to an empty string still shows.
            for (const QVariant& v : r.values())
                out += u'|' + (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out += u'\n';
        }
    return out;
}

void HandRowsOutReversed(Db& db) {
    if (!db.onServer()) {
        db.exec(QStringLiteral("pragma reverse_unordered_selects=1"));
        db.clearCache();
        return;
    }
    Transaction t(db);
    ShopTriggersOff off(db);
    // Rows stored as 1, 2, 3 are put back as 3, 2, 1, the order a plain scan then meets them in.
    for (const ShopTable& table : ShopTables())
        db.execNative(QStringLiteral("create temporary table qy_rows as select * from %1;"
                                     "delete from %1;"
                                     "insert into %1 select * from qy_rows order by ctid desc;"
                                     "drop table qy_rows;")
                          .arg(table.name));
    off.putBack();
    t.commit();
}

void MakeSavedBeforeTheOrder(Db& db, OlderFile kind) {
    // Works on a file only, since sqlite_sequence is SQLite's own table.
    db.execScript(QStringLiteral(R"(
        drop table djxh;
        drop table djsc;
        delete from sqlite_sequence where name='djxh';
    )"));
    if (kind == OlderFile::Unordered)
        db.execScript(QStringLiteral(R"(
            update spzhd set qcbj=null, qkcsl=null, qrq=null;
            update pddinfo set pdxh=null;
        )"));
}

QString RefusalOf(const std::function<void()>& save) {
    // Any exception other than SaveRefused passes through to the test.
    try {
        save();
    } catch (const SaveRefused& e) {
        return e.text();
    }
    return {};
}
