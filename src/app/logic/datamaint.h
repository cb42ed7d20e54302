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
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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
// Writes a copy of the live database (one consistent state of it) beside
// the target, under a name of its own; `stamp` writes into the copy; then
// checks it with CheckDatabaseFile and only then puts it in place of the
// target: an earlier target stays as it was on any failure. Throws
// BackupError (damage found in the copy is said to be the live file's;
// waiting in vain for other computers gives BackupBusyText).
// `waitMs` is how long it waits for other computers.
void WriteBackupCopy(Db& live, const QString& target, const std::function<void(Db&)>& stamp = {},
                     int waitMs = 10000);
// Records the settings of a backup made as `file`, in one transaction.
// Throws BackupTimeNotRecorded with BackupTimeNotRecordedText when other
// computers held it off longer than waitMs.
void RecordBackup(Db& db, const QString& file, const QList<std::pair<QString, QString>>& settings,
                  int waitMs);
// Writes the day's backup into the folder with WriteBackupCopy, the copy
// carrying the folder and the time, then records them (`backpath`,
// `LastBackDate`) with RecordBackup: the recorded time always names a
// backup that is whole and in place. Throws BackupError with the cause, or
// BackupTimeNotRecorded.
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
// each. An exception rolls everything back; other computers holding the
// database past waitMs give a busy DbError with ClearAllBusyText or
// ClearAllReadBusyText.
void ClearAllData(Db& db, const std::function<void(int)>& progress = {}, int waitMs = 5000);
