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
// Copies the database file as the day's backup (an earlier one of the day
// is replaced only once the new copy is complete), then records the folder
// and the time. Throws BackupError with the cause; the settings then stay.
QString RunManualBackup(Db& db, const QString& databaseFile, const QString& folder, const QDateTime& now);

// The safety copy a restore makes first: backupDir + "Mo_" + MMdd + "_bak.db".
QString RestoreSafetyFileName(const QString& backupDir, const QDate& day);
// Throws BackupError unless the file opens with the password and holds the
// tables of this program.
void CheckRestoreSource(const QString& source, const QString& password);
// Checks the source, makes the safety copy, closes the connection and puts
// the source in place of the database file in one rename. On a failure
// after the connection closed it connects again to the unchanged file and
// throws BackupError saying so. Returns the safety copy's name.
QString RestoreDatabase(TDM& dm, const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today);

// The tables the initialisation empties, in the order it empties them.
const QStringList& ClearAllTables();
// Empties them in one transaction; `progress` gets the number done (1..43)
// after each. An exception rolls everything back.
void ClearAllData(Db& db, const std::function<void(int)>& progress = {});
