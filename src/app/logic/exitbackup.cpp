#include "app/logic/exitbackup.h"

#include "app/logic/datamaint.h"
#include "app/logic/settings.h"

QString ExitBackupFolder(const QString& backpath, const QString& programDir) {
    QString folder = backpath;
    if (folder.isEmpty() || folder == QStringView(InitialPassword))
        folder = programDir + QStringLiteral("backup/");
    else if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ExitBackupFileName(const QString& folder, const QDate& day) {
    return folder + QStringLiteral("Qy") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db");
}

QString RunExitBackup(Db& db, const QString& folder, const QDateTime& now) {
    const QString file = ExitBackupFileName(folder, now.date());
    WriteBackupCopy(db, file);
    try {
        WriteBaseSet(db, u"LastBackDate", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (const DbError& e) {
        if (e.busy())
            throw BackupError(
                QStringLiteral("数据已备份为〖%1〗，但另一台电脑正在保存数据，数据库忙，备份时间没有记下。")
                    .arg(file));
        throw;
    }
    return file;
}
