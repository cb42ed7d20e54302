// The real program binary, started from a temporary folder.
#include "support/support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Without a screen every message box is one "[caption] text" line on the error output.
qsizetype messageCount(const QString& err) {
    qsizetype n = 0;
    for (QStringView line : QStringView(err).split(u'\n'))
        n += line.startsWith(u'[');
    return n;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(BuiltProgramDir() + u"/qymobile"_s, program()));
        instance = u"qytest-"_s + QUuid::createUuid().toString(QUuid::Id128);
    }
    QString program() const { return dir.path() + u"/qymobile"_s; }
    void copyDatabase() { ASSERT_TRUE(QFile::copy(BuiltProgramDir() + u"/qymobile.db"_s, dir.path() + u"/qymobile.db"_s)); }
    void start(QProcess& p, const QString& password = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"QY_HEADLESS_MESSAGES"_s, u"1"_s);
        env.insert(u"QY_INSTANCE_NAME"_s, instance);
        if (!password.isNull())
            env.insert(u"QY_DB_PASSWORD"_s, password);
        p.setProcessEnvironment(env);
        p.start(program(), {});
        ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
    }
    // Waits for the program to end; a loaded machine may take a while. What
    // it said so far shows when it does not end.
    static ::testing::AssertionResult finished(QProcess& p) {
        if (p.waitForFinished(120000))
            return ::testing::AssertionSuccess();
        p.kill();
        p.waitForFinished();
        return ::testing::AssertionFailure() << "still running after 120 s: " << p.readAllStandardError().toStdString();
    }
    QTemporaryDir dir;
    QString instance;
};

TEST_F(Startup, MissingDatabaseIsReportedAndEnds) {
    QProcess p;
    start(p);
    ASSERT_TRUE(finished(p));
    QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(u"[错误] 没有找到数据库文件“qymobile.db”，重新安装软件可能会解决问题。"_s))
        << err.toStdString();
    EXPECT_EQ(messageCount(err), 1) << err.toStdString(); // only that message
    EXPECT_NE(p.exitCode(), 0);
}

TEST_F(Startup, WrongPasswordShowsTheConnectionErrorAndEnds) {
    copyDatabase();
    QProcess p;
    start(p, u"not the password"_s);
    ASSERT_TRUE(finished(p));
    QString err = QString::fromUtf8(p.readAllStandardError());
    // The standard error box: the program's title as caption, the cause in
    // the system's words (the engine's go to the log), and nothing else shown.
    EXPECT_TRUE(err.contains(
        u"[晴岩手机销售管理系统 V4.0] 打开数据库失败：文件不是本软件的数据库，或者已损坏，或者数据库密码不对"_s))
        << err.toStdString();
    EXPECT_EQ(messageCount(err), 1) << err.toStdString();
    EXPECT_NE(p.exitCode(), 0);
}

TEST_F(Startup, EmptyDatabaseFileIsAConnectionFailureAndStaysUntouched) {
    const QString db = dir.path() + u"/qymobile.db"_s;
    QFile empty(db);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QProcess p;
    start(p);
    ASSERT_TRUE(finished(p));
    QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(u"[晴岩手机销售管理系统 V4.0] 文件“qymobile.db”不是本系统的数据库"_s))
        << err.toStdString();
    EXPECT_EQ(messageCount(err), 1) << err.toStdString(); // no login, no "no such table"
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_EQ(QFileInfo(db).size(), 0);
}

TEST_F(Startup, SecondInstanceEndsAtOnceAndLeavesTheFirstRunning) {
    copyDatabase();
    QProcess first;
    start(first);
    // Wait until the first one holds the lock and answers on its socket (a
    // slow machine may take a while): a lock file alone may still be empty.
    const QString lock = QDir::temp().filePath(instance + u".lock"_s);
    auto answers = [this] {
        QLocalSocket socket;
        socket.connectToServer(instance + u".instance"_s);
        return socket.waitForConnected(100);
    };
    QDeadlineTimer deadline(20000);
    while (!(QFileInfo::exists(lock) && answers()) && !deadline.hasExpired())
        ASSERT_FALSE(first.waitForFinished(100)) << first.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(lock));
    QFile::remove(dir.path() + u"/qymobile.db"_s); // the second must not need it
    QProcess second;
    start(second);
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("qymobile.db"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(first.readAllStandardError().contains("[")); // no message box in either
    first.kill();
    first.waitForFinished();
    // A killed process leaves its lock file and its socket behind.
    QFile::remove(lock);
    QLocalServer::removeServer(instance + u".instance"_s);
}

// A database the program may read but not write: the file itself, or its
// folder (no journal can be made there). Root writes whatever the modes
// say, so as root the program runs as nobody.
TEST_F(Startup, ADatabaseThatCannotBeWrittenIsRefusedAtStart) {
    constexpr uid_t Nobody = 65534;
    const bool root = geteuid() == 0;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray db = QFile::encodeName(dir.path() + u"/qymobile.db"_s);
    for (const bool readOnlyFolder : {false, true}) {
        SCOPED_TRACE(readOnlyFolder ? "folder" : "file");
        QFile::remove(dir.path() + u"/qymobile.db"_s);
        copyDatabase();
        if (root) {
            ASSERT_EQ(chown(db.constData(), Nobody, Nobody), 0);
        }
        ASSERT_EQ(chmod(db.constData(), readOnlyFolder ? 0644 : 0444), 0);
        ASSERT_EQ(chmod(folder.constData(), readOnlyFolder ? 0555 : 0755), 0);
        QProcess p;
        if (root)
            p.setChildProcessModifier([] {
                if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
                    _exit(99);
            });
        start(p);
        ASSERT_TRUE(finished(p));
        chmod(folder.constData(), 0755);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(u"[晴岩手机销售管理系统 V4.0] 数据库文件“qymobile.db”"_s))
            << err.toStdString();
        EXPECT_TRUE(err.contains(u"不能写入"_s)) << err.toStdString();
        EXPECT_EQ(messageCount(err), 1) << err.toStdString(); // no login follows
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_NE(p.exitCode(), 99);
    }
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files that open with the password but are not this system's database.
TEST(DataModule, RefusesAFileWithoutTheOperatorTable) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(u"empty.db"_s);
    const QString foreign = dir.filePath(u"foreign.db"_s);
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        Db other(foreign, DatabasePassword(), Db::Mode::Create);
        other.exec(u"create table goods (id integer primary key)"_s);
    }
    for (const QString& path : {empty, foreign}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = bytesOf(path);
        try {
            TDM dm(path, DatabasePassword());
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(u"不是本系统的数据库"_s)) << e.what();
        }
        EXPECT_EQ(bytesOf(path), before);
    }
}

} // namespace
