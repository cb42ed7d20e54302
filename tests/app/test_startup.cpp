// The real program binary, started from a temporary folder.
#include "support/support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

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
        ASSERT_TRUE(p.waitForStarted());
    }
    QTemporaryDir dir;
    QString instance;
};

TEST_F(Startup, MissingDatabaseIsReportedAndEnds) {
    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(20000));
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
    ASSERT_TRUE(p.waitForFinished(20000));
    QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(u"not a database"_s)) << err.toStdString();
    // The standard error box: the program's title as caption, and nothing else shown.
    EXPECT_TRUE(err.contains(u"[晴岩手机销售管理系统 V4.0] "_s)) << err.toStdString();
    EXPECT_EQ(messageCount(err), 1) << err.toStdString();
    EXPECT_NE(p.exitCode(), 0);
}

TEST_F(Startup, SecondInstanceEndsAtOnceAndLeavesTheFirstRunning) {
    copyDatabase();
    QProcess first;
    start(first);
    // Wait until the first one holds the lock (a slow machine may take a while).
    const QString lock = QDir::temp().filePath(instance + u".lock"_s);
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(lock) && !deadline.hasExpired())
        ASSERT_FALSE(first.waitForFinished(100)) << first.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(lock));
    QFile::remove(dir.path() + u"/qymobile.db"_s); // the second must not need it
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("qymobile.db"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(first.readAllStandardError().contains("[")); // no message box in either
    first.kill();
    first.waitForFinished();
    QFile::remove(lock); // a killed process leaves its lock file behind
}

} // namespace
