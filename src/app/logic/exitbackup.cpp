/*
 * Names the day's backup file, writes the copy with WriteBackupCopy() and then has RecordBackup()
 * store the time, passing both the same wait limit.
 */
#include "app/logic/exitbackup.h"

#include "app/logic/datamaint.h"
#include "app/logic/settings.h"

QString ExitBackupFolder(const QString& backpath, const QString& programDir) {
    QString folder = backpath;
    // programDir must already end in a slash, because "backup/" is appended to it directly; a
    // chosen folder gets its slash below when it lacks one.
    if (folder.isEmpty() || folder == QStringView(InitialPassword))
        folder = programDir + QStringLiteral("backup/");
    else if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ExitBackupFileName(const QString& folder, const QDate& day) {
    return folder + QStringLiteral("Qy") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db");
}

QString RunExitBackup(Db& db, const QString& folder, const QDateTime& now, int waitMs) {
    const QString file = ExitBackupFileName(folder, now.date());
    WriteBackupCopy(db, file, {}, waitMs);
    RecordBackup(db, file,
                 {{QStringLiteral("LastBackDate"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}},
                 waitMs);
    return file;
}
