#pragma once
// The copy of the database that closing the program offers: one file per day
// in the backup folder, replaced by a later exit backup of the same day.
#include "kit/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// A backup copy that could not be made; the text says what and why.
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A backup whose copy is whole and in place, but whose time was not recorded
// (other computers held it off, or the role may not write it): a warning,
// not a failure.
class BackupTimeNotRecorded : public BackupError {
public:
    using BackupError::BackupError;
};

// The chosen backup folder (`backpath`), or the program's own backup folder
// while none has been chosen (empty, or still the initial password text).
QString ExitBackupFolder(const QString& backpath, const QString& programDir);
// folder + "Qy" + yyyymmdd + ".db".
QString ExitBackupFileName(const QString& folder, const QDate& day);
// Copies the database into the folder as the backup of now's day (as the
// manual backup does: one consistent state, checked, put in place whole),
// then records now in `LastBackDate`; returns the backup's file name. Throws
// BackupError when the copy fails (LastBackDate then stays as it was), or
// BackupTimeNotRecorded when the time was not recorded (other computers
// past waitMs, a role that may not write it: the copy is in place then, and
// the text says so).
QString RunExitBackup(Db& db, const QString& folder, const QDateTime& now, int waitMs = 10000);
