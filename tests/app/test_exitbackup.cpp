// The exit backup's folder, file name and copy, without windows.
#include "app/logic/dm.h"
#include "app/logic/exitbackup.h"
#include "app/logic/settings.h"
#include "support/logic/filesizelimit.h"
#include "support/support.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as empty bytes, so a missing copy shows up as a failed
// comparison in the test that asked for it.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. It ends this helper
// only: the calling test is marked as failed but runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ExitBackup, FolderIsTheChosenOneOrTheProgramsBackupFolder) {
    const QString prog = u"/opt/qy/"_s;
    const std::pair<QString, QString> cases[] = {
        {QString(), u"/opt/qy/backup/"_s},
        {u"888"_s, u"/opt/qy/backup/"_s}, // the marker of "not chosen yet"
        {u"/mnt/usb/"_s, u"/mnt/usb/"_s},
        {u"/mnt/usb"_s, u"/mnt/usb/"_s},
    };
    for (const auto& [backpath, folder] : cases)
        EXPECT_EQ(ExitBackupFolder(backpath, prog), folder) << backpath.toStdString();
    // Month and day are padded to two digits: 5 March 2024 gives 20240305. One day therefore has
    // one file name, whatever the hour.
    EXPECT_EQ(ExitBackupFileName(u"/mnt/usb/"_s, QDate(2024, 3, 5)), u"/mnt/usb/Qy20240305.db"_s);
}

TEST(ExitBackupRun, ReplacesTheDaysEarlierCopyAndRecordsTheTimeOnlyAfterIt) {
    TempProgram tp;
    WriteBaseSet(tp.db(), u"LastBackDate", u"2001-01-01 00:00:00"_s);
    const QDateTime now(QDate(2024, 3, 5), QTime(18, 30, 2));
    // Nothing has made this folder, so the run must throw, and the time set above must still be
    // 2001 afterwards.
    EXPECT_THROW(RunExitBackup(tp.db(), tp.dir() + u"missing/"_s, now), BackupError);
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"LastBackDate"), u"2001-01-01 00:00:00"_s);

    const QString folder = tp.dir() + u"backup/"_s;
    QDir().mkpath(folder);
    // An hour earlier, at 17:30:02, is still 5 March, so both runs aim at the same file. E1 is
    // inserted between them, so only the second copy can hold it.
    EXPECT_EQ(RunExitBackup(tp.db(), folder, now.addSecs(-3600)), folder + u"Qy20240305.db"_s);
    tp.db().exec(u"insert into kcxx (spbh, spmc) values ('E1', '傍晚的商品')"_s);
    const QString file = RunExitBackup(tp.db(), folder, now);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"Qy20240305.db"_s});
    Db copy(file, DatabasePassword());
    EXPECT_EQ(copy.count(u"select count(*) from kcxx where spbh='E1'"_s), 1);
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"LastBackDate"), u"2024-03-05 18:30:02"_s);
}

// A copy that cannot be written whole (here: a file size limit, as a full
// disk) leaves the day's earlier copy, no temporary file and the time as it was.
TEST(ExitBackupRun, AFailedWriteKeepsTheEarlierCopy) {
    TempProgram tp;
    {
        Transaction t(tp.db());
        for (int i = 0; i < 300; ++i)
            tp.db().exec(u"insert into kcxx (spbh, spmc) values (?, '填充用的商品名称')"_s,
                         {u"F%1"_s.arg(i)});
        t.commit();
    }
    const QString folder = tp.dir() + u"backup/"_s;
    QDir().mkpath(folder);
    // Plain text instead of a database, so any byte of a new copy written over it would show.
    write(folder + u"Qy20240305.db"_s, "this morning's data");
    WriteBaseSet(tp.db(), u"LastBackDate", u"2001-01-01 00:00:00"_s);
    QString text;
    {
        // The limit lasts for this block only: the filler rows, the earlier copy and the recorded
        // time are all written before it.
        FileSizeLimit limit(8 * 1024);
        try {
            RunExitBackup(tp.db(), folder, QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
        } catch (const BackupError& e) {
            text = e.text();
        }
    }
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(read(folder + u"Qy20240305.db"_s), "this morning's data");
    // Hidden files are listed too, so a leftover temporary file with a dot name would be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"Qy20240305.db"_s});
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"LastBackDate"), u"2001-01-01 00:00:00"_s);
}

} // namespace
