#pragma once
// The database as a whole: the manual backup into a chosen folder, the
// restore of a copy over the database file, and the initialisation that
// empties the business tables for a fresh start.
#include "app/logic/exitbackup.h"
#include "kit/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;

// folder + "Mo_" + yyyymmdd + ".db"; the folder ends with its separator.
QString ManualBackupFileName(const QString& folder, const QDate& day);
// The folder the backup window starts with: the program's backup folder
// while `backpath` still holds the initial-password marker, else `backpath`.
QString BackupFolderShown(const QString& backpath, const QString& programDir);
// Records the folder and the time, so that the copy carries them, then
// copies the database file as the day's backup: an earlier one of the day is
// replaced only by a copy that was written whole and passed
// CheckDatabaseFile. Throws BackupError with the cause (damage found in the
// copy is said so); the settings are then put back as they were.
QString RunManualBackup(Db& db, const QString& databaseFile, const QString& folder, const QDateTime& now);

// The safety copy a restore makes first: backupDir + "Mo_" + MMdd + "_bak.db",
// or, when that file is there already, "Mo_MMdd_bak_2.db", "_3", ...: a
// restore never writes over an earlier safety copy (it may be the very file
// being restored).
QString RestoreSafetyFileName(const QString& backupDir, const QDate& day);
// Throws BackupError with the reason unless the file opens with the
// password, holds the tables of this program and passes a full integrity
// check (and the cipher's own page check where the library has one).
void CheckDatabaseFile(const QString& file, const QString& password);
// CheckDatabaseFile, with the refusal worded for a file chosen to restore.
void CheckRestoreSource(const QString& source, const QString& password);
// Checks the source, makes the safety copy, writes the source to a
// temporary file beside the database file, checks that, closes the
// connection and puts it in place of the database file in one rename; the
// file in place is then opened and checked again, and a failure there puts
// the previous file back. A kill at any moment leaves the old file or the
// restored one, whole. The source is only read. On a failure after the
// connection closed it connects again to the unchanged file and throws
// BackupError saying so. Returns the safety copy's name.
QString RestoreDatabase(TDM& dm, const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today);

// The tables the initialisation empties, in the order it empties them.
const QStringList& ClearAllTables();
// Empties them in one transaction; `progress` gets the number done (1..43)
// after each. An exception rolls everything back.
void ClearAllData(Db& db, const std::function<void(int)>& progress = {});
