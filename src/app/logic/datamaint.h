#pragma once
// The database as a whole: the manual backup into a chosen folder, the
// restore of a copy into the database, and the initialisation that empties
// the business tables for a fresh start. Copies go through the engine's
// online backup under the database's own locks, so other computers may go
// on working meanwhile.
#include "app/logic/exitbackup.h"
#include "kit/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// What a backup or a restore says when other computers held the database
// too long.
extern const QString BackupBusyText;
// ... and when other computers' reads held the backup's own settings back.
extern const QString BackupReadBusyText;
extern const QString RestoreBusyText;

// folder + "Mo_" + yyyymmdd + ".db"; the folder ends with its separator.
QString ManualBackupFileName(const QString& folder, const QDate& day);
// The folder the backup window starts with: the program's backup folder
// while `backpath` still holds the initial-password marker, else `backpath`.
QString BackupFolderShown(const QString& backpath, const QString& programDir);
// Writes a copy of the live database (one consistent state of it) beside
// the target, checks it with CheckDatabaseFile and only then puts it in
// place of the target: an earlier target stays as it was on any failure.
// Throws BackupError (damage found in the copy is said to be the live
// file's; waiting in vain for other computers gives BackupBusyText).
void WriteBackupCopy(Db& live, const QString& target);
// Records the folder and the time, so that the copy carries them, then
// writes the day's backup with WriteBackupCopy. Throws BackupError with the
// cause; the settings are then put back as they were.
// `waitMs` is how long it waits for other computers.
QString RunManualBackup(Db& db, const QString& folder, const QDateTime& now, int waitMs = 10000);

// The safety copy a restore makes first: backupDir + "Mo_" + MMdd + "_bak.db",
// or, when that file is there already, "Mo_MMdd_bak_2.db", "_3", ...: a
// restore never writes over an earlier safety copy (it may be the very file
// being restored).
QString RestoreSafetyFileName(const QString& backupDir, const QDate& day);
// Throws BackupError with the reason, in the operator's words, unless the
// file opens with the password, holds every table and column of this
// program's schema and passes a full integrity check (and the cipher's own
// page check where the library has one). The engine's findings are logged.
void CheckDatabaseFile(const QString& file, const QString& password);
// Checks the source (read only: it is worked on as a copy, with its journal,
// in a temporary folder), then writes it into the live database in place,
// under the database's write lock: other computers keep their connections
// and see the restored data at their next read. The safety copy is taken
// just before, so that no commit falls between the two. Throws BackupError
// with the live database unchanged. Returns the safety copy's name.
QString RestoreDatabase(const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today);
// Removes what a restore stopped half way left beside the database and in
// the backup folder (its working folder, its safety copy unfinished), and
// the backups stopped there; run at start-up.
void RemoveRestoreLeftovers(const QString& databaseFile, const QString& backupDir);
// Removes the unfinished copies that stopped backups left in the folder;
// run at start-up on the folder backups go to.
void RemoveBackupLeftovers(const QString& folder);

// The tables the initialisation empties, in the order it empties them.
const QStringList& ClearAllTables();
// Empties them in one transaction; `progress` gets the number done after
// each. An exception rolls everything back.
void ClearAllData(Db& db, const std::function<void(int)>& progress = {});
