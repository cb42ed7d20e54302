#include "app/logic/exitbackup.h"

#include "app/logic/settings.h"

#include <QFile>
#include <QSaveFile>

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

void CopyFileReplacing(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("无法读取数据库文件〖%1〗：%2").arg(source, in.errorString()));
    // QSaveFile writes a temporary file beside the target and renames it over
    // the target only on commit; it never falls back to writing in place.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw BackupError(QStringLiteral("无法创建备份文件〖%1〗：%2").arg(target, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw BackupError(QStringLiteral("写入备份文件〖%1〗失败：%2").arg(target, out.errorString()));
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        throw BackupError(QStringLiteral("无法读取数据库文件〖%1〗：%2").arg(source, in.errorString()));
    }
    if (!out.commit())
        throw BackupError(QStringLiteral("写入备份文件〖%1〗失败：%2").arg(target, out.errorString()));
}

QString RunExitBackup(Db& db, const QString& databaseFile, const QString& folder, const QDateTime& now) {
    const QString file = ExitBackupFileName(folder, now.date());
    CopyFileReplacing(databaseFile, file);
    WriteBaseSet(db, u"LastBackDate", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return file;
}
