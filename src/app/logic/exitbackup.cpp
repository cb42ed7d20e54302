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
    // Unbuffered, so that a write that stops short (full disk) is seen here:
    // a short write of the buffer at commit would pass unnoticed.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw BackupError(QStringLiteral("无法创建备份文件〖%1〗：%2").arg(target, out.errorString()));
    // The cause is read before cancelWriting(), which puts its own text in its place.
    auto writeFailed = [&] {
        const QString why = out.errorString();
        out.cancelWriting();
        return BackupError(QStringLiteral("写入备份文件〖%1〗失败：%2").arg(target, why));
    };
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        // A short write takes what fitted; the next one fails with the reason.
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 n = out.write(chunk.constData() + done, chunk.size() - done);
            if (n <= 0)
                throw writeFailed();
            done += n;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        const QString why = in.errorString();
        out.cancelWriting();
        throw BackupError(QStringLiteral("无法读取数据库文件〖%1〗：%2").arg(source, why));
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
