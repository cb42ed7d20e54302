#pragma once
// A shop copied as a whole between databases of either engine (the
// encrypted file, a database on a server): every row of every table of the
// schema, read in one state of the source and written as it is, so that the
// copy is the shop row for row, the totals the triggers keep included. What
// a backup from a server, a restore into one and qyshopdb are made of.
#include "kit/db/db.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A table of the shop and its columns, as the schema has them, and its
// primary key's columns (joined by commas; empty when it has none).
struct ShopTable {
    QString name;
    QStringList columns;
    QString key;
};
// Every table of the schema, and last the numbers AUTOINCREMENT tables
// handed out (sqlite_sequence, name and seq).
const QList<ShopTable>& ShopTables();

// Hears how far a copy is: the table being copied and its rows so far; or,
// with rows < 0, that a step of the copy other than a table's rows begins,
// named in the operator's words (CopyIndexesStep, ...).
using CopyProgress = std::function<void(const QString& table, qint64 rows)>;
inline const QString CopyIndexesStep = QStringLiteral("建立索引");
inline const QString CopyCheckSourceStep = QStringLiteral("检查要转移的数据文件");
inline const QString CopyCheckCopyStep = QStringLiteral("检查写好的数据文件");

// Makes the shop of `from` (of this program's version) in `to`, a database
// of either engine holding no table yet: the tables of `to`'s engine, then
// every row read in one state of `from` (Snapshot), then the indexes and
// the triggers, all in one transaction of `to`: on failure `to` holds
// nothing. A file `to` is written without waiting for the disk: the caller
// forces it onto the disk before counting on it. Returns how many rows went
// into each table. Throws DbError.
QHash<QString, qint64> CopyShop(Db& from, Db& to, const CopyProgress& progress = {});

// Replaces every row of the shop `to` with those of `from` (read in one
// state of it), the shop's triggers taken off meanwhile, within the
// caller's transaction on `to`; the saves' marks (SaveMarksTable) of `to`
// stay as they are. Throws DbError.
void ReplaceShopRows(Db& from, Db& to, const CopyProgress& progress = {});
// Puts the saves' marks of `from` in place of those of `to`, in a
// transaction of its own: a file's restore puts a copy of the backup in
// place whole, which is to keep the marks of the shop it replaces.
void KeepSaveMarks(Db& from, Db& to);

// While a transaction's work runs, the shop's triggers take no part: rows go
// in and out as they are, and the totals the triggers keep stay as they
// are. putBack() makes them act again before the commit; a roll-back puts
// them back too. Taking them off asks the rights of the tables' owner.
class ShopTriggersOff {
public:
    explicit ShopTriggersOff(Db& db);
    void putBack();

private:
    Db& db_;
    QStringList back_;
};

// The tables (and views) the database holds, by name; none in an empty one.
QStringList TablesHeld(Db& db);
// Those of them the role signed in to a server may not read (a file's
// rights are the file's: none there).
QStringList TablesUnreadable(Db& db);
// The schema that holds the shop on a server where the role signed in may
// not use it (no USAGE): its tables are then out of the role's sight. Empty
// otherwise, and on a file.
QString ShopSchemaUnusable(Db& db);
// Throws BackupError unless the role signed in to a server may use the
// shop's schema and read every table of the shop: a copy or a check that
// stopped half way at a table it may not read would say so in the server's
// own words, and one that saw no table would call it no shop. `undone` says
// what was not done and what to do.
void RequireReadable(Db& db, const QString& undone);

// Connects to the database at `conninfo` given on qyshopdb's command line;
// throws BackupError saying what is wrong and what to do.
std::unique_ptr<Db> ConnectToServer(const QString& conninfo);

// qyshopdb's two moves, each all or nothing. The password is the file's;
// the server's comes the ways libpq takes it (the connection string,
// PGPASSWORD, ~/.pgpass). Throw BackupError in the operator's words.
//
// The shop in `file`, of this or an earlier version (brought up to this one
// in a working copy inside `workParent`, never in the file itself), into the
// empty database at `conninfo`.
void MoveShopToServer(const QString& file, const QString& password, const QString& conninfo,
                      const QString& workParent, const CopyProgress& progress = {});
// The shop at `conninfo` into the new file `file` (refused when it exists);
// the unfinished file is noted in a working folder inside `workParent`.
void MoveShopToFile(const QString& conninfo, const QString& file, const QString& password,
                    const QString& workParent, const CopyProgress& progress = {});
