// A write of the window's thread that waits for another computer says so in
// the window in front after a moment, painted while the thread waits, with
// who holds it off; once the wait is over the notice is gone.
#include "kit/db/db.h"
#include "kit/ui/waitnotice.h"
#include "support/support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Records the notice's text each time it is painted.
class PaintSpy : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == u"WaitNotice"_s) {
            texts << static_cast<QLabel*>(watched)->text();
            painted = true;
        }
        return false;
    }
    QStringList texts;
    std::atomic<bool> painted{false};
};

// A file of one table, opened by this computer, with a modal window in
// front for the notice.
class WaitNotice : public ::testing::Test {
protected:
    static QString made(const QTemporaryDir& dir) {
        const QString path = dir.path() + u"/t.db"_s;
        Db db(path, u"pw"_s, Db::Mode::Create);
        db.execScript(u"create table t (id integer primary key, name text);"_s);
        return path;
    }
    void SetUp() override {
        window.setWindowModality(Qt::ApplicationModal);
        window.resize(600, 400);
        window.show();
        Settle();
    }
    QTemporaryDir dir;
    const QString path = made(dir);
    Db db{path, u"pw"_s};
    QDialog window;
};

TEST_F(WaitNotice, AWaitingWriteSaysWhoHoldsItOffUntilTheWaitIsOver) {

    struct Case {
        const char* name;
        bool reads;   // the other computer reads; else it saves
        int holdMs;   // how long it holds the file unless the notice shows first
        QString says; // the notice's start; empty: no notice
    };
    const Case cases[] = {
        {"another computer saves", false, 10000, BusySaving + u"，本机正在等待它完成，请稍候……\n已等待 1 秒"_s},
        {"another computer reads", true, 10000, BusyReading + u"，本机正在等待它完成，请稍候……\n已等待 1 秒"_s},
        {"a brief wait", false, 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintSpy spy;
        qApp->installEventFilter(&spy);
        Db other(path, u"pw"_s);
        std::promise<void> holding;
        std::thread computer([&] {
            other.exec(c.reads ? u"begin"_s : u"begin immediate"_s);
            other.count(u"select count(*) from t"_s);
            holding.set_value();
            QElapsedTimer held;
            held.start();
            while (!spy.painted && held.elapsed() < c.holdMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            other.exec(u"commit"_s);
        });
        holding.get_future().wait();
        QElapsedTimer waited;
        waited.start();
        EXPECT_NO_THROW(db.exec(u"insert into t (name) values ('saved')"_s));
        const qint64 ms = waited.elapsed();
        computer.join();
        qApp->removeEventFilter(&spy);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(spy.texts.isEmpty()) << spy.texts.join(u'|').toStdString();
        } else {
            ASSERT_FALSE(spy.texts.isEmpty());
            EXPECT_TRUE(spy.texts.first().startsWith(c.says)) << spy.texts.first().toStdString();
            EXPECT_GE(ms, Db::TellWaitAfterMs);
            EXPECT_LT(ms, 5000);
        }
        EXPECT_EQ(window.findChild<QLabel*>(u"WaitNotice"_s), nullptr);
    }
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 3);
}

// A save held off first by another computer saving (at its begin), then at
// its commit by two computers reading, which finish one after the other:
// the notice counts the save's whole wait on, never again from 1.
TEST_F(WaitNotice, CountsTheWholeWaitOfASaveHeldOffSeveralTimes) {
    PaintSpy spy;
    qApp->installEventFilter(&spy);

    // Each other computer takes the file, then lets it go this long after
    // the save began.
    struct Other {
        const char* begin;
        int letGoMs;
    };
    const Other others[] = {{"begin immediate", 2000}, {"begin", 3000}, {"begin", 4000}};
    QElapsedTimer began;
    std::promise<void> start;
    std::shared_future<void> started = start.get_future().share();
    std::vector<std::thread> computers;
    std::vector<std::future<void>> holding;
    for (const Other& o : others) {
        auto held = std::make_shared<std::promise<void>>();
        holding.push_back(held->get_future());
        computers.emplace_back([file = path, &began, started, held, o] {
            Db other(file, u"pw"_s);
            other.exec(QString::fromLatin1(o.begin));
            other.count(u"select count(*) from t"_s);
            held->set_value();
            started.wait();
            while (began.elapsed() < o.letGoMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Nothing to write: a commit would wait for the readers too.
            other.exec(u"rollback"_s);
        });
    }
    for (auto& h : holding)
        h.wait();
    began.start();
    start.set_value();
    EXPECT_NO_THROW({
        Transaction save(db);
        db.exec(u"insert into t (name) values ('saved')"_s);
        save.commit();
    });
    const qint64 ms = began.elapsed();
    for (std::thread& c : computers)
        c.join();
    qApp->removeEventFilter(&spy);

    static const QRegularExpression waited(u"已等待 (\\d+) 秒"_s);
    QList<int> seconds;
    for (const QString& text : spy.texts)
        if (const auto m = waited.match(text); m.hasMatch())
            seconds << m.captured(1).toInt();
    ASSERT_FALSE(seconds.isEmpty());
    EXPECT_TRUE(std::is_sorted(seconds.cbegin(), seconds.cend())) << spy.texts.join(u'|').toStdString();
    EXPECT_GE(seconds.last(), 3) << spy.texts.join(u'|').toStdString();
    EXPECT_LE(seconds.last(), ms / 1000);
    EXPECT_TRUE(spy.texts.first().startsWith(BusySaving)) << spy.texts.first().toStdString();
    EXPECT_TRUE(spy.texts.last().startsWith(BusyReading)) << spy.texts.last().toStdString();
    EXPECT_EQ(window.findChild<QLabel*>(u"WaitNotice"_s), nullptr);
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 1);
}

} // namespace
