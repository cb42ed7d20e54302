// The exit backup's folder, file name and copy, without windows.
#include "app/logic/exitbackup.h"
#include "app/logic/settings.h"
#include "support/logic/filesizelimit.h"
#include "support/support.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    EXPECT_EQ(ExitBackupFileName(u"/mnt/usb/"_s, QDate(2024, 3, 5)), u"/mnt/usb/Qy20240305.db"_s);
}

class ExitBackupCopy : public ::testing::Test {
protected:
    QString folder() const { return dir.path() + u"/"_s; }
    QTemporaryDir dir;
};

TEST_F(ExitBackupCopy, ReplacesTheDaysEarlierCopy) {
    write(folder() + u"src.db"_s, "today's data");
    write(folder() + u"Qy.db"_s, "this morning's data");
    CopyFileReplacing(folder() + u"src.db"_s, folder() + u"Qy.db"_s);
    EXPECT_EQ(read(folder() + u"Qy.db"_s), "today's data");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{u"Qy.db"_s, u"src.db"_s}));
}

TEST_F(ExitBackupCopy, FailureLeavesTheEarlierCopyAndNoTemporaryFile) {
    write(folder() + u"Qy.db"_s, "this morning's data");
    EXPECT_THROW(CopyFileReplacing(folder() + u"missing.db"_s, folder() + u"Qy.db"_s), BackupError);
    EXPECT_THROW(CopyFileReplacing(folder() + u"Qy.db"_s, folder() + u"nowhere/Qy.db"_s), BackupError);
    EXPECT_EQ(read(folder() + u"Qy.db"_s), "this morning's data");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Qy.db"_s});
}

TEST_F(ExitBackupCopy, FailedWriteReportsTheSystemsReason) {
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    // Larger than the write buffer, and small enough to sit in it until the commit.
    for (qsizetype size : {qsizetype(64 * 1024), qsizetype(12 * 1024)}) {
        SCOPED_TRACE(size);
        write(folder() + u"src.db"_s, QByteArray(size, 'x'));
        write(folder() + u"Qy.db"_s, "this morning's data");
        QString text;
        {
            FileSizeLimit limit(8 * 1024);
            try {
                CopyFileReplacing(folder() + u"src.db"_s, folder() + u"Qy.db"_s);
            } catch (const BackupError& e) {
                text = e.text();
            }
        }
        EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        EXPECT_EQ(read(folder() + u"Qy.db"_s), "this morning's data");
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{u"Qy.db"_s, u"src.db"_s}));
    }
}

TEST(ExitBackupRun, RecordsTheTimeOnlyAfterTheCopy) {
    TempProgram tp;
    WriteBaseSet(tp.db(), u"LastBackDate", u"2001-01-01 00:00:00"_s);
    const QDateTime now(QDate(2024, 3, 5), QTime(18, 30, 2));
    EXPECT_THROW(RunExitBackup(tp.db(), tp.dbPath(), tp.dir() + u"missing/"_s, now), BackupError);
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"LastBackDate"), u"2001-01-01 00:00:00"_s);

    QDir().mkpath(tp.dir() + u"backup"_s);
    const QString file = RunExitBackup(tp.db(), tp.dbPath(), tp.dir() + u"backup/"_s, now);
    EXPECT_EQ(file, tp.dir() + u"backup/Qy20240305.db"_s);
    EXPECT_EQ(read(file).size(), QFileInfo(tp.dbPath()).size());
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"LastBackDate"), u"2024-03-05 18:30:02"_s);
}

} // namespace
