#include "app/logic/datamaint.h"

#include "app/logic/dm.h"
#include "app/logic/settings.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString ManualBackupFileName(const QString& folder, const QDate& day) {
    return folder + u"Mo_"_s + day.toString(u"yyyyMMdd"_s) + u".db"_s;
}

QString BackupFolderShown(const QString& backpath, const QString& programDir) {
    if (backpath == QStringView(InitialPassword))
        return programDir + u"backup/"_s;
    return backpath;
}

QString RunManualBackup(Db& db, const QString& databaseFile, const QString& folder, const QDateTime& now) {
    const QString file = ManualBackupFileName(folder, now.date());
    CopyFileReplacing(databaseFile, file);
    // Recorded only once the copy exists: the time names a backup that is there.
    Transaction t(db);
    WriteBaseSet(db, u"backpath", folder);
    WriteBaseSet(db, u"LastBackDate", now.toString(u"yyyy-MM-dd HH:mm:ss"_s));
    t.commit();
    return file;
}

QString RestoreSafetyFileName(const QString& backupDir, const QDate& day) {
    return backupDir + u"Mo_"_s + day.toString(u"MMdd"_s) + u"_bak.db"_s;
}

void CheckRestoreSource(const QString& source, const QString& password) {
    if (!QFileInfo(source).isFile())
        throw BackupError(u"要恢复的备份数据文件〖%1〗不存在！"_s.arg(source));
    try {
        Db copy(source, password);
        for (const char* table : {"operator", "baseset", "kcxx", "fieldshow", "splb"})
            if (copy.count(u"select count(*) from sqlite_master where type='table' and name=?"_s,
                           {QString::fromLatin1(table)}) == 0)
                throw BackupError(u"文件〖%1〗不是本软件的数据文件，不能恢复！"_s.arg(source));
        copy.count(u"select count(*) from operator"_s);
    } catch (const DbError& e) {
        throw BackupError(u"文件〖%1〗不是本软件的数据文件，不能恢复！\r\r%2"_s.arg(source, e.text()));
    }
}

QString RestoreDatabase(TDM& dm, const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today) {
    CheckRestoreSource(source, password);
    const QString safety = RestoreSafetyFileName(backupDir, today);
    CopyFileReplacing(databaseFile, safety);
    if (dm.connected())
        dm.disconnect();
    try {
        // The copy goes to a temporary file and is renamed over the database
        // file only when complete, so a failure leaves the old file whole.
        CopyFileReplacing(source, databaseFile);
    } catch (const BackupError& e) {
        dm.connect();
        throw BackupError(u"%1\r\r数据恢复失败，现在的数据文件保持不变。"_s.arg(e.text()));
    }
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
