// The owner's check of a shop file beside the computers that go on saving:
// it reads the file as a backup does, so however long its rules take, a
// save made meanwhile goes through.
#include "analysis/logic/shopcheck.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QTemporaryDir>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace {

TEST(CheckBesideASave, ASaveWhileTheRulesRunIsNotRefused) {
    if (OnTestServer())
        GTEST_SKIP() << "a reading on a server takes no lock";
    TempProgram tp;
    QTemporaryDir work;
    std::promise<void> checking, saved;
    std::future<void> checkingNow = checking.get_future();
    std::shared_future<void> savedNow = saved.get_future().share();
    std::future<QStringList> check = std::async(std::launch::async, [&] {
        return CheckShopAt(
            tp.dbPath(), DatabasePassword(), work.path(), [](const QString&) {},
            [&] {
                // The rules wait here until the other computer's save is over.
                checking.set_value();
                savedNow.wait();
            });
    });
    while (checkingNow.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (check.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            check.get();
            FAIL() << "the check ended before its rules ran";
        }
    QString refused;
    try {
        const std::unique_ptr<Db> other = tp.openDb();
        // A save waits a minute as the program runs; a moment is as good
        // here, since the check holds the file until the save is over or
        // not at all.
        const WaitAtMost shortly(*other, 300);
        Transaction t(*other);
        other->exec(u"insert into kcxx (spbh, spmc, kcsl) values ('G1', '配件', 0)"_s);
        t.commit();
    } catch (const DbError& e) {
        refused = e.text();
    }
    saved.set_value();
    EXPECT_EQ(check.get(), QStringList());
    EXPECT_EQ(refused, QString());
    EXPECT_EQ(tp.db().count(u"select count(*) from kcxx where spbh = 'G1'"_s), 1);
}

} // namespace
