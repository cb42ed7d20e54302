#pragma once
// The database as a whole: the manual backup into a chosen folder, the
// restore of a copy into the database, and the initialisation that empties
// the business tables for a fresh start, on the file or on a server. A
// file's copies go through the engine's online backup under the database's
// own locks, a server's through one snapshot of it, so other computers may
// go on working meanwhile. A backup is the same encrypted file from either.
#include "app/logic/exitbackup.h"
#include "app/logic/shopcopy.h"
#include "kit/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// What a backup, a restore or an initialisation says when other computers
// held the database too long: one saving (holding the write lock), or only
// reading (a list, a print, a backup).
extern const QString BackupBusyText;
extern const QString RestoreBusyText;
extern const QString RestoreReadBusyText;
extern const QString ClearAllBusyText;
extern const QString ClearAllReadBusyText;
// What a backup says whose copy is in place, but whose time other
// computers kept from being recorded.
QString BackupTimeNotRecordedText(const QString& file, bool othersRead);

// folder + "Mo_" + yyyymmdd + ".db"; the folder ends with its separator.
QString ManualBackupFileName(const QString& folder, const QDate& day);
// The folder the backup window starts with: the program's backup folder
// while `backpath` still holds the initial-password marker, else `backpath`.
QString BackupFolderShown(const QString& backpath, const QString& programDir);
// Writes a copy of the live database (one consistent state of it, of
// either engine) beside the target, under a name of its own, as an
// encrypted file; `stamp` writes into the copy; then checks it with
// CheckDatabaseFile and only then puts it in place of the target: an
// earlier target stays as it was on any failure. Throws BackupError (damage
// found in the copy is said to be the live database's; waiting in vain for
// other computers gives BackupBusyText). `waitMs` is how long it waits for
// other computers; `progress` hears how far the copy is.
void WriteBackupCopy(Db& live, const QString& target, const std::function<void(Db&)>& stamp = {},
                     int waitMs = 10000, const CopyProgress& progress = {});
// The same copy into the new file `target`, never over a file: refused when
// one is there, and on any failure no file is left. The unfinished file is
// noted in a working folder inside `workParent`, where RemoveMoveLeftovers
// finds it should the process be stopped. Throws BackupError.
void WriteNewShopFile(Db& live, const QString& target, const QString& password, const QString& workParent,
                      const CopyProgress& progress = {});
// Records the settings of a backup made as `file`, in one transaction.
// Throws BackupTimeNotRecorded with BackupTimeNotRecordedText when other
// computers held it off longer than waitMs, and with the cause when anything
// else kept it out (a role that may not write the settings): the backup is
// made either way, and the words name it.
void RecordBackup(Db& db, const QString& file, const QList<std::pair<QString, QString>>& settings,
                  int waitMs);
// Writes the day's backup into the folder (its closing separator may be
// missing) with WriteBackupCopy, the copy carrying the folder and the time,
// then records them (`backpath`, `LastBackDate`) with RecordBackup: the
// recorded time always names a backup that is whole and in place. Throws
// BackupError with the cause, or BackupTimeNotRecorded.
QString RunManualBackup(Db& db, const QString& folder, const QDateTime& now, int waitMs = 10000);

// Checks the source (read only: it is worked on as a copy, with its journal,
// in a temporary folder), then writes it into the live database in place,
// under the database's write lock: other computers keep their connections
// and see the restored data at their next read. The safety copy is taken
// just before, so that no commit falls between the two, as backupDir +
// "Mo_" + MMdd + "_bak.db", or "Mo_MMdd_bak_2.db", "_3", ...: the first name
// free when it is put in place, never over another file (an earlier safety
// copy, the very file being restored, or one a restore elsewhere just made).
// Throws BackupError with the live database unchanged; `waitMs` is how long
// it waits for other computers. Returns the safety copy's name.
QString RestoreDatabase(const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today, int waitMs = 10000);
// Restores the file `source` into the shop `live` is connected to, of
// either engine, as RestoreDatabase does on the file: the same checks of the
// source and the same safety copy, and on a server every row replaced in
// one transaction that holds the save lock, so that other computers never
// see half a restore. Throws BackupError with the shop unchanged; returns
// the safety copy's name.
QString RestoreShop(Db& live, const QString& source, const QString& password, const QString& backupDir,
                    const QDate& today, int waitMs = 10000);

// A shop file to read from, as a copy of its own (with its journal) in a
// working folder made inside `parent` and held while it lives: checked as a
// restore checks it (every table and column, every page) and brought up to
// this version there, so that the file itself is only read. For a move,
// which reads only the tables' rows, every page is read but the indexes are
// not compared with their tables, and a file of this version with no
// journal beside it is read in place.
class StagedShopFile {
public:
    // What the file is for, in the words of a failure.
    enum Purpose { ForRestore, ForMove, ForCheck };
    // Throws BackupError saying what failed and what to do: the file is not
    // a whole file of this program, the working folder has no room, or the
    // upgrade failed.
    StagedShopFile(const QString& source, const QString& password, const QString& parent, Purpose purpose);
    ~StagedShopFile();
    StagedShopFile(const StagedShopFile&) = delete;
    StagedShopFile& operator=(const StagedShopFile&) = delete;
    Db& db();

private:
    struct Parts;
    std::unique_ptr<Parts> p_;
};

// Removes what a restore or a compaction stopped half way left beside the
// database and in the backup folder (their working folders, a safety copy
// unfinished), and the backups stopped there; run at start-up.
void RemoveRestoreLeftovers(const QString& databaseFile, const QString& backupDir);
// Removes what qyshopdb's moves and checks stopped half way (killed, the
// machine switched off) left: their working folders in `tempFolder` (a
// staged copy of a shop file) and the unfinished new file of a move into a
// file, wherever it was; the work of a qyshopdb running now is its own.
void RemoveMoveLeftovers(const QString& tempFolder);
// Removes what the work of this process holds now (its working folders and
// the files they note), for a stop by a signal: the work must not go on.
void RemoveOwnWorkOnStop();
// Removes the unfinished copies that stopped backups left in the folder;
// run at start-up on the folder backups go to.
void RemoveBackupLeftovers(const QString& folder);

// The tables the initialisation empties, in the order it empties them.
const QStringList& ClearAllTables();
// Empties them in one transaction; `progress` gets the number done after
// each. An exception rolls everything back; other computers holding the
// database past waitMs give a busy DbError with ClearAllBusyText or
// ClearAllReadBusyText.
void ClearAllData(Db& db, const std::function<void(int)>& progress = {}, int waitMs = 5000);

// Compacts the database: the file is written anew without its free pages,
// into a checked copy on the disk beside it (never held in memory whole),
// which is then put in place as a restore puts its backup, while no other
// computer saves; a server takes back for reuse what deleted rows held and
// counts its rows again for its plans. Returns what is said when it is
// done. On the file, throws BackupError with the file as it was, saying why
// and what to do (other computers holding it past waitMs among them); on a
// server, DbError.
QString CompactDatabase(Db& db, int waitMs = Db::WaitMs);
