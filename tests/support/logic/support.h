#pragma once
// What every logic test needs, without a widget: the folders of the sources
// and of the built program, and a temporary program folder with a fresh
// database.
#include "app/logic/dm.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

// Root of the sources.
QString SourceDir();
// Folder of the built program (with qymobile.db and report/ beside it).
QString BuiltProgramDir();
// Folder of schema.sql and seed.sql.
QString SqlDir();

// A temporary program folder holding a fresh database, opened as DM; the
// globals are reset and the operator is "系统管理员" unless changed. The
// database is on the engine the run is on, or on the file when asked (a test
// that compares the engines makes the server's shop itself).
class TempProgram {
public:
    enum class Engine { OfTheRun, File };
    explicit TempProgram(Engine engine = Engine::OfTheRun);
    ~TempProgram();
    TempProgram(const TempProgram&) = delete;
    TempProgram& operator=(const TempProgram&) = delete;
    QString dir() const { return dir_.path() + QStringLiteral("/"); }
    // The database file; on the test server (OnTestServer) the shop is a
    // database there instead, and no file is made.
    QString dbPath() const { return dir() + QStringLiteral("qymobile.db"); }
    // The shop's connection string on the test server; empty on a file.
    const QString& conninfo() const { return conninfo_; }
    // A connection of its own to the program's database (file or server),
    // as another computer opens it: nothing upgraded on the way.
    std::unique_ptr<Db> openDb() const;
    Db& db() { return dm_->db(); }
    TDM& dm() { return *dm_; }
    // Copies the report templates beside the program.
    void copyReports();

    // Called with the folder when a temporary program opens and with an
    // empty string when it closes: the windows' tests make it the program's
    // folder, which lives in the window kit.
    using FolderHook = std::function<void(const QString&)>;
    static void setFolderHook(FolderHook hook);

private:
    QTemporaryDir dir_;
    QString conninfo_;
    std::unique_ptr<TDM> dm_;
};

// The words of the SaveRefused that `save` throws; empty when it saves.
QString RefusalOf(const std::function<void()>& save);

// Every row of the tables, in order of the first column, as text: taken
// before and after a write that must leave nothing behind.
QString TablesSnapshot(Db& db, std::initializer_list<const char*> tables);

// From now on the database hands out the rows of a statement that asks for
// no order (or leaves ties in it) in another order than it would: the file
// reads its tables and indexes backwards, the server holds every table's
// rows in the reverse of their order. A statement whose order is left to the
// engine then shows it, as another engine or another plan would.
void HandRowsOutReversed(Db& db);

// Makes the file as a version that kept no save order saved it: no place
// for any bill, no removal noted; `Unordered` also none of what later
// versions keep with a receipt's or a sale's ledger rows and a count's
// lines, `PlacesEmptied` keeps those as this version wrote them. The next
// opening upgrades it.
enum class OlderFile { Unordered, PlacesEmptied };
void MakeSavedBeforeTheOrder(Db& db, OlderFile kind = OlderFile::Unordered);
