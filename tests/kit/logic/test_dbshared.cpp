// One file shared by several computers: opening while another writes, and
// what a failed statement says.
#include "kit/db/dataset.h"
#include "kit/db/db.h"
#include "../../support/logic/filesizelimit.h"
#include "../../support/logic/loggedwarnings.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Password = u"pw"_s;

class SharedFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Db db(path(), Password, Db::Mode::Create);
        db.execScript(u"create table t (id integer primary key, name text unique);"_s);
    }
    QString path() const { return dir.path() + u"/t.db"_s; }
    QTemporaryDir dir;
};

// Another process commits for three seconds (a long save, an import): the
// file is locked for reading all that time, and opening waits for it as a
// save does instead of ending at once.
TEST_F(SharedFile, OpensWhileAnotherProcessHoldsTheWriteLock) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        int status = 1;
        try {
            Db other(path(), Password);
            other.exec(u"BEGIN EXCLUSIVE"_s);
            other.exec(u"insert into t (name) values ('written meanwhile')"_s);
            const char c = 'x';
            if (write(ready[1], &c, 1) == 1) {
                sleep(3);
                other.exec(u"COMMIT"_s);
                status = 0;
            }
        } catch (...) {
        }
        _exit(status);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<Db> db;
    EXPECT_NO_THROW(db = std::make_unique<Db>(path(), Password));
    const qint64 ms = waited.elapsed();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(db);
    EXPECT_GE(ms, 2000) << "the lock was not held while opening";
    EXPECT_EQ(db->count(u"select count(*) from t"_s), 1);
}

// A box shows the error's text: the program's words and the database's
// reason, never the statement; a busy file says another computer is saving.
TEST_F(SharedFile, AFailedStatementSaysWhatFailedWithoutItsSql) {
    Db db(path(), Password);
    Db other(path(), Password);
    db.exec(u"insert into t (name) values ('a')"_s);
    sqlite3_busy_timeout(db.handle(), 100);
    other.exec(u"BEGIN IMMEDIATE"_s);

    struct Case {
        const char* name;
        std::function<void()> run;
        QString text; // the whole text, or its start when `starts`
        bool starts;
        bool busy;
    };
    const Case cases[] = {
        {"busy at begin", [&] { Transaction t(db); }, DbBusyText, false, true},
        {"busy at a single write", [&] { db.exec(u"insert into t (name) values ('b')"_s); }, DbBusyText, false,
         true},
        {"a write refused", [&] { other.exec(u"insert into t (name) values ('a')"_s); },
         u"写入数据失败：UNIQUE constraint failed: t.name"_s, false, false},
        {"a read of what is not there", [&] { db.query(u"select nothing from t"_s); },
         u"数据库操作失败："_s + SchemaFaultText(u"栏目 nothing"_s), false, false},
        {"parameters missing", [&] { db.exec(u"insert into t (name) values (?)"_s); },
         u"数据库语句的参数个数不对"_s, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            if (c.starts)
                EXPECT_TRUE(e.text().startsWith(c.text)) << e.what();
            else
                EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.busy(), c.busy);
            EXPECT_FALSE(e.sql().isEmpty());
            for (const QString& sql : {u"insert"_s, u"select"_s, u"BEGIN"_s})
                EXPECT_FALSE(e.text().contains(sql, Qt::CaseInsensitive)) << e.what();
        }
    }
    other.exec(u"ROLLBACK"_s);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 1);
}

// Another computer reads for longer than a save used to wait (a long list
// on a busy machine): a save waits for the reading to end and commits.
TEST_F(SharedFile, ASaveWaitsForALongReadingInsteadOfBeingRefused) {
    Db db(path(), Password);
    Db reader(path(), Password);
    std::promise<void> reading;
    std::thread computer([&] {
        reader.exec(u"BEGIN"_s);
        reader.count(u"select count(*) from t"_s);
        reading.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(5500));
        reader.exec(u"COMMIT"_s);
    });
    reading.get_future().wait();
    QElapsedTimer waited;
    waited.start();
    EXPECT_NO_THROW({
        Transaction t(db);
        db.exec(u"insert into t (name) values ('saved')"_s);
        t.commit();
    });
    EXPECT_GE(waited.elapsed(), 5000);
    computer.join();
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 1);
}

// A save that holds the write lock can only be held off by computers
// reading: past its wait it says so, and leaves nothing written; beside a
// save (the write lock taken) it says another computer saves.
TEST_F(SharedFile, ASaveHeldOffByComputersReadingSaysSo) {
    Db db(path(), Password);
    Db reader(path(), Password);
    Db writer(path(), Password);
    sqlite3_busy_timeout(db.handle(), 100);
    const auto save = [&] {
        Transaction t(db);
        db.exec(u"insert into t (name) values ('a')"_s);
        t.commit();
    };
    reader.exec(u"BEGIN"_s);
    EXPECT_EQ(reader.count(u"select count(*) from t"_s), 0);
    try {
        save();
        ADD_FAILURE() << "saved while another computer read";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.busy());
        EXPECT_TRUE(e.readers());
        EXPECT_EQ(
            e.text(),
            u"另一台电脑正在读取数据（查询、打印、备份或检查），数据库忙，本单没有保存。请稍后再保存一次。"_s);
    }
    EXPECT_FALSE(db.inTransaction());
    reader.exec(u"COMMIT"_s);

    writer.exec(u"BEGIN IMMEDIATE"_s);
    try {
        save();
        ADD_FAILURE() << "saved while another computer saved";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.readers());
        EXPECT_EQ(e.text(), DbBusyText);
    }
    writer.exec(u"ROLLBACK"_s);
    EXPECT_NO_THROW(save());
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 1);
}

// A reading that waited in vain for another computer's commit says that
// nothing was read, not that a bill went unsaved: a lookup in its words, a
// list in its own. A stretch of work that waits only briefly gives up as
// soon, and the connection then waits as long as before.
TEST_F(SharedFile, AReadingThatGivesUpSaysSoInItsOwnWords) {
    Db db(path(), Password);
    Db writer(path(), Password);
    db.exec(u"insert into t (name) values ('a')"_s);
    writer.exec(u"BEGIN EXCLUSIVE"_s);
    const auto refused = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.busy());
            return e.text();
        }
        return u"read"_s;
    };
    {
        const WaitAtMost brief(db, 100);
        EXPECT_EQ(db.waitMs(), 100);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(refused([&] { db.query(u"select name from t"_s); }), BusyTexts::Reading);
        EXPECT_LT(waited.elapsed(), 5000);
        EXPECT_EQ(refused([&] { db.scalar(u"select count(*) from t"_s); }), BusyTexts::Reading);
        EXPECT_EQ(refused([&] { db.exec(u"insert into t (name) values ('b')"_s); }), DbBusyText);
        DataSet list(db);
        EXPECT_EQ(refused([&] { list.open(u"select name from t"_s); }), BusyTexts::List);
        EXPECT_FALSE(list.isOpen());
    }
    EXPECT_EQ(db.waitMs(), Db::WaitMs);
    // Its own wait, as before: the commit a moment later is waited for.
    auto commit = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.exec(u"COMMIT"_s);
    });
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 1);
    commit.get();
}

// A full disk, the file-size limit or a write the disk refuses stops a save
// in whatever statement it meets: the box says the cause in the operator's
// words, the engine's own words go to the log, and nothing is half written.
TEST_F(SharedFile, AFileThatCannotGrowSaysWhyInChinese) {
    LoggedWarnings log;
    QStringList& logged = log.texts;

    const QString big = QString(3000, u'长');
    struct Case {
        const char* name;
        std::function<void(Db&)> limit; // makes the file unable to grow
        std::function<void(Db&)> run;   // a write that needs it to
        QString text;
    };
    std::unique_ptr<FileSizeLimit> sizeLimit;
    auto fillPages = [&](Db& db) {
        Transaction t(db);
        for (int i = 0; i < 200; ++i)
            db.exec(u"insert into t (name) values (?)"_s, {big + QString::number(i)});
        t.commit();
    };
    auto fullDisk = [](Db& db) {
        db.exec(u"pragma max_page_count = "_s + QString::number(db.count(u"pragma page_count"_s)));
    };
    const Case cases[] = {
        {"full disk in a transaction", fullDisk, fillPages, u"写入数据失败：磁盘空间不足"_s},
        {"full disk in a script", fullDisk,
         [&](Db& db) {
             db.execScript(u"create table u (x text); insert into u select name from t; "
                           u"insert into u select x || x from u;"_s);
         },
         u"写入数据失败：磁盘空间不足"_s},
        {"file-size limit", [&](Db& db) { sizeLimit = std::make_unique<FileSizeLimit>(QFileInfo(db.path()).size()); },
         fillPages, u"写入数据失败：文件超出了系统允许的大小"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        {
            Db made(path(), Password, Db::Mode::Create);
            made.execScript(u"create table t (id integer primary key, name text unique);"_s);
        }
        Db db(path(), Password);
        c.limit(db);
        logged.clear();
        try {
            c.run(db);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), c.text) << e.what();
            EXPECT_FALSE(e.busy());
        }
        sizeLimit.reset();
        EXPECT_FALSE(logged.join(u'\n').isEmpty()) << "the engine's words are not logged";
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.count(u"select count(*) from t"_s), 0);
        EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    }
}

} // namespace
