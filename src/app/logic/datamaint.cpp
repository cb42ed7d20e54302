#include "app/logic/datamaint.h"

#include "app/logic/dm.h"
#include "app/logic/settings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString ManualBackupFileName(const QString& folder, const QDate& day) {
    return folder + u"Mo_"_s + day.toString(u"yyyyMMdd"_s) + u".db"_s;
}

QString BackupFolderShown(const QString& backpath, const QString& programDir) {
    if (backpath == QStringView(InitialPassword))
        return programDir + u"backup/"_s;
    return backpath;
}

namespace {

QString osError() {
    return QString::fromLocal8Bit(strerror(errno));
}

// Makes a rename or a new file in the folder survive a power cut.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString folderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// Copies source to target (made anew) and flushes it to the disk.
void copyDurably(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(u"无法读取数据库文件〖%1〗：%2"_s.arg(source, in.errorString()));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw BackupError(u"无法创建文件〖%1〗：%2"_s.arg(target, out.errorString()));
    auto failed = [&](const QString& why) {
        out.close();
        QFile::remove(target);
        return BackupError(u"写入文件〖%1〗失败：%2"_s.arg(target, why));
    };
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 n = out.write(chunk.constData() + done, chunk.size() - done);
            if (n <= 0)
                throw failed(out.errorString());
            done += n;
        }
    if (in.error() != QFileDevice::NoError) {
        const QString why = in.errorString();
        out.close();
        QFile::remove(target);
        throw BackupError(u"无法读取数据库文件〖%1〗：%2"_s.arg(source, why));
    }
    if (::fsync(out.handle()) != 0)
        throw failed(osError());
    out.close();
}

// Puts `from` in place of `to` in one step: `to` is the old file or the new
// one at every moment.
void renameOver(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BackupError(u"无法将文件〖%1〗改名为〖%2〗：%3"_s.arg(from, to, osError()));
    syncFolder(folderOf(to));
}

// Writes source to a temporary file beside target, checks what was written
// and only then puts it in place of target; target stays as it was on any
// failure.
void writeCheckedCopy(const QString& source, const QString& target, const QString& password) {
    const QString temp = target + u".tmp"_s;
    copyDurably(source, temp);
    try {
        CheckDatabaseFile(temp, password);
    } catch (const BackupError& e) {
        QFile::remove(temp);
        throw BackupError(u"数据文件〖%1〗已损坏，本次备份没有完成，原有的备份文件保持不变。\r\r%2"_s.arg(
            source, e.text()));
    }
    try {
        renameOver(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

} // namespace

QString RunManualBackup(Db& db, const QString& databaseFile, const QString& folder, const QDateTime& now) {
    const QString file = ManualBackupFileName(folder, now.date());
    const QString oldFolder = ReadBaseSetText(db, u"backpath");
    const QString oldDate = ReadBaseSetText(db, u"LastBackDate");
    // Recorded before the copy, so that a restored backup knows its folder
    // and when it was made.
    {
        Transaction t(db);
        WriteBaseSet(db, u"backpath", folder);
        WriteBaseSet(db, u"LastBackDate", now.toString(u"yyyy-MM-dd HH:mm:ss"_s));
        t.commit();
    }
    try {
        writeCheckedCopy(databaseFile, file, DatabasePassword());
    } catch (const BackupError&) {
        // The time would name a backup that is not there.
        Transaction t(db);
        WriteBaseSet(db, u"backpath", oldFolder);
        WriteBaseSet(db, u"LastBackDate", oldDate);
        t.commit();
        throw;
    }
    return file;
}

QString RestoreSafetyFileName(const QString& backupDir, const QDate& day) {
    const QString stem = backupDir + u"Mo_"_s + day.toString(u"MMdd"_s) + u"_bak"_s;
    QString name = stem + u".db"_s;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + u".tmp"_s); ++n)
        name = stem + u"_"_s + QString::number(n) + u".db"_s;
    return name;
}

void CheckDatabaseFile(const QString& file, const QString& password) {
    if (!QFileInfo(file).isFile())
        throw BackupError(u"文件〖%1〗不存在！"_s.arg(file));
    try {
        Db copy(file, password);
        for (const char* table : {"operator", "baseset", "kcxx", "fieldshow", "splb"})
            if (copy.count(u"select count(*) from sqlite_master where type='table' and name=?"_s,
                           {QString::fromLatin1(table)}) == 0)
                throw BackupError(
                    u"文件〖%1〗中没有本软件的数据表 %2。"_s.arg(file, QString::fromLatin1(table)));
        // Every page of every table and index is read and verified; a page
        // the cipher cannot authenticate fails the read.
        const Result check = copy.query(u"pragma integrity_check"_s);
        if (check.size() != 1 || check.rows.first().value(0).toString() != u"ok"_s) {
            QStringList problems;
            for (const Row& r : check.rows)
                problems << r.value(0).toString();
            throw BackupError(
                u"文件〖%1〗未通过完整性检查：%2"_s.arg(file, problems.mid(0, 5).join(u"；"_s)));
        }
        // Later cipher versions check every page's authentication code here
        // and list the failures; an older one knows no such pragma and
        // returns nothing.
        const Result cipher = copy.query(u"pragma cipher_integrity_check"_s);
        if (!cipher.empty())
            throw BackupError(
                u"文件〖%1〗未通过加密校验：%2"_s.arg(file, cipher.rows.first().value(0).toString()));
    } catch (const DbError& e) {
        throw BackupError(u"文件〖%1〗无法打开或已损坏：%2"_s.arg(file, e.text()));
    }
}

void CheckRestoreSource(const QString& source, const QString& password) {
    if (!QFileInfo(source).isFile())
        throw BackupError(u"要恢复的备份数据文件〖%1〗不存在！"_s.arg(source));
    try {
        CheckDatabaseFile(source, password);
    } catch (const BackupError& e) {
        throw BackupError(u"文件〖%1〗不是本软件完好的数据文件，不能恢复！\r\r%2"_s.arg(source, e.text()));
    }
}

QString RestoreDatabase(TDM& dm, const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today) {
    CheckRestoreSource(source, password);
    const QString safety = RestoreSafetyFileName(backupDir, today);
    copyDurably(databaseFile, safety + u".tmp"_s);
    renameOver(safety + u".tmp"_s, safety);

    // What goes in place is written and checked beside the database file
    // first, so that the step that replaces it is one rename.
    const QString incoming = databaseFile + u".restore"_s;
    const QString previous = databaseFile + u".previous"_s;
    copyDurably(source, incoming);
    try {
        CheckDatabaseFile(incoming, password);
    } catch (const BackupError& e) {
        QFile::remove(incoming);
        throw BackupError(u"%1\r\r数据恢复失败，现在的数据文件保持不变。"_s.arg(e.text()));
    }
    if (dm.connected())
        dm.disconnect();
    auto giveUp = [&](const QString& why) {
        QFile::remove(incoming);
        dm.connect();
        return BackupError(u"%1\r\r数据恢复失败，现在的数据文件保持不变。"_s.arg(why));
    };
    // The previous file stays reachable under a second name until the
    // restored one has passed its check in place.
    QFile::remove(previous);
    const QByteArray dbName = QFile::encodeName(databaseFile);
    if (::link(dbName.constData(), QFile::encodeName(previous).constData()) != 0) {
        try {
            copyDurably(databaseFile, previous);
        } catch (const BackupError& e) {
            throw giveUp(e.text());
        }
    }
    try {
        renameOver(incoming, databaseFile);
    } catch (const BackupError& e) {
        QFile::remove(previous);
        throw giveUp(e.text());
    }
    try {
        CheckDatabaseFile(databaseFile, password);
    } catch (const BackupError& e) {
        renameOver(previous, databaseFile);
        dm.connect();
        throw BackupError(u"%1\r\r数据恢复失败，原来的数据文件已放回。"_s.arg(e.text()));
    }
    QFile::remove(previous);
    syncFolder(folderOf(databaseFile));
    return safety;
}

const QStringList& ClearAllTables() {
    static const QStringList tables = {
        u"dbd"_s,        u"dbinfo"_s,     u"ghsfld"_s,   u"ghsflinfo"_s,   u"ghsjbd"_s,     u"ghsjbfldtemp"_s,
        u"ghsjbinfo"_s,  u"ghsyfkinfo"_s, u"ghsyfyt"_s,  u"ghsytk"_s,      u"ghsytkinfo"_s, u"kcxx"_s,
        u"khfld"_s,      u"khflinfo"_s,   u"khjbd"_s,    u"khjbfldtemp"_s, u"khjbinfo"_s,   u"khyfk"_s,
        u"khyfkinfo"_s,  u"khyskinfo"_s,  u"khysyf"_s,   u"pdd"_s,         u"pddinfo"_s,    u"rkd"_s,
        u"rkinfo"_s,     u"spch"_s,       u"sprkinfo"_s, u"spzhd"_s,       u"tempygb"_s,    u"thd"_s,
        u"thinfo"_s,     u"wxd"_s,        u"wxdinfo"_s,  u"xsd"_s,         u"xsinfo"_s,     u"xsjl"_s,
        u"xsspinfo"_s,   u"xsthd"_s,      u"xsthinfo"_s, u"ygz"_s,         u"ygz_info"_s,   u"ygz_jc_info"_s,
        u"ygz_tc_info"_s};
    return tables;
}

void ClearAllData(Db& db, const std::function<void(int)>& progress) {
    Transaction t(db);
    int done = 0;
    for (const QString& table : ClearAllTables()) {
        db.exec(u"delete from "_s + table);
        if (progress)
            progress(++done);
    }
    t.commit();
}
