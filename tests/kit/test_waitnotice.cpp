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
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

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

TEST(WaitNotice, AWaitingWriteSaysWhoHoldsItOffUntilTheWaitIsOver) {
    QTemporaryDir dir;
    const QString path = dir.path() + u"/t.db"_s;
    {
        Db db(path, u"pw"_s, Db::Mode::Create);
        db.execScript(u"create table t (id integer primary key, name text);"_s);
    }
    Db db(path, u"pw"_s);
    QDialog window;
    window.setWindowModality(Qt::ApplicationModal);
    window.resize(600, 400);
    window.show();
    Settle();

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

} // namespace
