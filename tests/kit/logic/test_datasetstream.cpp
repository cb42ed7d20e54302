// A list shown on opening: read on a thread of its own, its first rows at
// once, the rest as they come, all from one reading of the file.
#include "kit/db/dataset.h"
#include "kit/db/db.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Password = u"pw"_s;
const QString Select = u"select * from s where id<=? order by ord"_s;
// The same rows, each found after a look at the hundred after it: read
// slowly enough (about a second here) that they are still coming while a
// test looks.
const QString SlowSelect = u"select s.*,(select count(*) from s b where b.id between s.id and s.id+100) as near "
                           "from s where id<=? order by id"_s;

// Forty times the rows, read quickly: a list of many blocks.
const QString Forty = u"with k(n) as (select 1 union all select n+1 from k where n<40) "
                      "select s.*,k.n from s,k where s.id<=?"_s;

// The heap in use, every arena.
qint64 heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>(m.uordblks + m.hblkhd);
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Db>(path(), Password, Db::Mode::Create);
        db->execScript(u"create table s (id integer primary key, ord integer, ck text, sn text, sl integer, "
                       "je real, bz text);"_s);
        Transaction t(*db);
        const QStringList warehouses = {u"总仓"_s, u"一号门店"_s, u"二号门店"_s};
        for (int i = 1; i <= Rows; ++i)
            db->exec(u"insert into s(ord,ck,sn,sl,je,bz) values(?,?,?,?,?,?)"_s,
                     {i, warehouses[i % 3], u"35"_s + QString::number(i).rightJustified(13, u'0'), i % 7 - 3,
                      i * 1.2345, i % 11 == 0 ? QVariant() : QVariant(u"备注"_s + QString::number(i % 13))});
        t.commit();
    }
    QString path() const { return dir.path() + u"/s.db"_s; }
    // Another computer on the same file, which waits for nobody.
    std::unique_ptr<Db> otherComputer() {
        auto other = std::make_unique<Db>(path(), Password);
        sqlite3_busy_timeout(other->handle(), 0);
        return other;
    }
    static bool waitLoaded(const DataSet& ds) {
        QElapsedTimer t;
        t.start();
        while (ds.isLoading() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !ds.isLoading();
    }
    // Reads no more rows than the first screen: what the views see so far.
    static QList<qint64> idsIn(const DataSet& ds) {
        QList<qint64> ids;
        const int id = ds.columns().index(u"id");
        for (int i = 0; i < ds.rowsIn(); ++i)
            ids << ds.cell(i, id).toLongLong();
        return ids;
    }

    static constexpr int Rows = 30000;
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
};

// Once every row is in, the list holds exactly what its statement returns,
// value for value, and its totals are the statement's; a long list shows its
// first screen before the rest is read.
TEST_F(StreamTest, RowsAndTotalsEqualTheStatementOnceAllAreIn) {
    for (const int n : {0, 1, 999, 1000, 1001, Rows}) {
        SCOPED_TRACE(n);
        DataSet ds(*db);
        int resets = 0, loads = 0, told = 0;
        QObject::connect(&ds, &DataSet::reset, [&] {
            ++resets;
            told = ds.rowsIn();
        });
        QObject::connect(&ds, &DataSet::loaded, [&] { ++loads; });
        QObject::connect(&ds, &DataSet::rowsAppended, [&] { told = ds.rowsIn(); });
        ds.reload(Select, {n});
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(ds.current(), n == 0 ? -1 : 0);
        if (n > 0) {
            EXPECT_GT(ds.rowsIn(), 0);
        }
        ASSERT_TRUE(waitLoaded(ds));
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(resets, 1);
        // The views heard of every row.
        EXPECT_EQ(told, n);
        const Result expected = db->query(Select, {n});
        ASSERT_EQ(ds.rowsIn(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected.columns->size(); ++c) {
                const QVariant want = expected.rows[r].value(c);
                ASSERT_EQ(ds.cell(r, c).typeId(), want.typeId()) << r << " " << c;
                ASSERT_EQ(ds.cell(r, c), want) << r << " " << c;
            }
        EXPECT_EQ(ds.sum(u"je"), db->first(u"select sum(je) as t from s where id<=?"_s, {n})->money(u"t"));
        EXPECT_EQ(ds.sum(u"sl"), db->first(u"select sum(sl) as t from s where id<=?"_s, {n})->money(u"t"));
    }
}

// What needs every row (the count, a sum, a sort, a row beyond those in)
// reads the rest at once instead of answering from part of the list.
TEST_F(StreamTest, WhatNeedsEveryRowReadsTheRestFirst) {
    const std::vector<std::pair<const char*, std::function<void(DataSet&)>>> asks = {
        {"count", [](DataSet& ds) { EXPECT_EQ(ds.rowCount(), Rows); }},
        {"sum", [](DataSet& ds) { EXPECT_EQ(ds.sum(u"sl"), Currency::fromDouble(0)); }},
        {"last row", [](DataSet& ds) { EXPECT_EQ(ds.row(Rows - 1).integer(u"ord"), Rows); }},
        {"current at the end", [](DataSet& ds) { ds.setCurrent(Rows - 1); EXPECT_EQ(ds.current(), Rows - 1); }},
        {"sort", [](DataSet& ds) {
             ds.sort({{u"ord"_s, false}});
             EXPECT_EQ(ds.cell(0, ds.columns().index(u"ord")).toLongLong(), Rows);
         }},
        {"rows", [](DataSet& ds) {
             qint64 seen = 0;
             for (const Row& r : ds.rows())
                 seen += r.integer(u"id") > 0;
             EXPECT_EQ(seen, Rows);
         }},
    };
    for (const auto& [what, ask] : asks) {
        SCOPED_TRACE(what);
        DataSet ds(*db);
        int loads = 0;
        QObject::connect(&ds, &DataSet::loaded, [&] { ++loads; });
        ds.reload(SlowSelect, {Rows});
        ASSERT_TRUE(ds.isLoading());
        EXPECT_LT(ds.rowsIn(), Rows);
        ask(ds);
        EXPECT_FALSE(ds.isLoading());
        EXPECT_EQ(ds.rowsIn(), Rows);
        EXPECT_EQ(loads, 1);
    }
}

// A list closed, reloaded or dropped while its rows arrive stops reading
// and lets the file go: another computer saves at once.
TEST_F(StreamTest, AListClosedWhileItsRowsArriveLetsTheFileGo) {
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<DataSet>&)>>> ends = {
        {"closed", [](std::unique_ptr<DataSet>& ds) { ds->close(); }},
        {"dropped", [](std::unique_ptr<DataSet>& ds) { ds.reset(); }},
        {"reloaded small", [](std::unique_ptr<DataSet>& ds) {
             ds->reload(Select, {10});
             ASSERT_TRUE(waitLoaded(*ds));
         }},
    };
    auto other = otherComputer();
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        auto ds = std::make_unique<DataSet>(*db);
        ds->reload(SlowSelect, {Rows});
        ASSERT_TRUE(ds->isLoading());
        EXPECT_THROW(other->exec(u"update s set bz='x' where id=1"_s), DbError);
        end(ds);
        EXPECT_TRUE(!ds || !ds->isLoading());
        EXPECT_NO_THROW(other->exec(u"update s set bz='x' where id=1"_s));
        if (ds && ds->isOpen()) {
            EXPECT_EQ(ds->rowCount(), 10);
        }
        QCoreApplication::processEvents();
    }
}

// Another computer saves while the rows arrive: it moves the list's first
// row to its end and adds one. Its commit waits for the list, whose rows are
// then the file as it was when reading began, every row once; the list read
// again shows the save.
TEST_F(StreamTest, AListReadWhileAnotherComputerSavesIsOneReading) {
    auto other = otherComputer();
    DataSet ds(*db);
    ds.reload(SlowSelect, {Rows + 1});
    ASSERT_TRUE(ds.isLoading());
    other->exec(u"begin immediate"_s);
    other->exec(u"update s set ord=? where id=1"_s, {Rows + 5});
    other->exec(u"insert into s(ord,ck,sn,sl,je) values(?,?,?,?,?)"_s, {0, u"总仓"_s, u"new"_s, 1, 1.0});
    EXPECT_THROW(other->exec(u"commit"_s), DbError);
    // The list goes on reading under the other computer's open save.
    ASSERT_TRUE(waitLoaded(ds));
    const QList<qint64> ids = idsIn(ds);
    ASSERT_EQ(ids.size(), Rows);
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), Rows);
    EXPECT_EQ(ids.first(), 1);
    EXPECT_EQ(ids.last(), Rows);
    EXPECT_EQ(ds.cell(0, ds.columns().index(u"ord")).toLongLong(), 1);
    EXPECT_NO_THROW(other->exec(u"commit"_s));
    ds.reload(Select, {Rows + 1});
    ASSERT_TRUE(waitLoaded(ds));
    const QList<qint64> after = idsIn(ds);
    ASSERT_EQ(after.size(), Rows + 1);
    EXPECT_EQ(after.first(), Rows + 1);
    EXPECT_EQ(after.last(), 1);
}

// A write on the list's own computer waits for the list to be read to its
// end, so that it never waits on its own list for the file.
TEST_F(StreamTest, AWriteOnTheSameConnectionReadsTheListToItsEndFirst) {
    DataSet ds(*db);
    ds.reload(SlowSelect, {Rows + 1});
    ASSERT_TRUE(ds.isLoading());
    {
        Transaction t(*db);
        EXPECT_FALSE(ds.isLoading());
        db->exec(u"insert into s(ord) values(0)"_s);
        t.commit();
    }
    EXPECT_EQ(ds.rowsIn(), Rows);
    EXPECT_EQ(idsIn(ds).first(), 1);
    ds.reload(SlowSelect, {Rows + 1});
    ASSERT_TRUE(ds.isLoading());
    db->exec(u"delete from s where ord=0"_s);
    EXPECT_FALSE(ds.isLoading());
    EXPECT_EQ(ds.rowsIn(), Rows + 1);
}

// Inside a transaction of its own computer a list is read where the
// transaction's writes are seen: on the program's connection, at once.
TEST_F(StreamTest, AListReadInsideATransactionSeesItsWrites) {
    Transaction t(*db);
    db->exec(u"insert into s(ord,ck) values(0,'新')"_s);
    DataSet ds(*db);
    ds.reload(Select, {Rows + 1});
    EXPECT_FALSE(ds.isLoading());
    EXPECT_EQ(ds.rowsIn(), Rows + 1);
    EXPECT_EQ(ds.cell(0, ds.columns().index(u"ck")).toString(), u"新"_s);
}

// A select that gives no row until it has summed everything: the list
// comes back empty and answering, and the rows arrive on the event loop,
// the first becoming the current one.
TEST_F(StreamTest, ASelectSlowToItsFirstRowLeavesTheListAnswering) {
    DataSet ds(*db);
    int currents = 0, loads = 0;
    QObject::connect(&ds, &DataSet::currentChanged, [&](int row) { currents += row == 0; });
    QObject::connect(&ds, &DataSet::loaded, [&] { ++loads; });
    // Slower than the list above, so that summing takes the reader longer
    // than the list waits for its first screen.
    ds.reload(u"select count(*) as n,sum((select count(*) from s b where b.id between s.id and s.id+3000)) "
              "as near from s where id<=?"_s,
              {10000});
    EXPECT_TRUE(ds.isLoading());
    EXPECT_EQ(ds.rowsIn(), 0);
    EXPECT_EQ(ds.current(), -1);
    ASSERT_TRUE(waitLoaded(ds));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(currents, 1);
    EXPECT_EQ(ds.current(), 0);
    ASSERT_EQ(ds.rowsIn(), 1);
    EXPECT_EQ(ds.cell(0, 0).toLongLong(), 10000);
}

// A select that fails part way, after its first screen: the list is closed
// and says why once, in the window's turn.
TEST_F(StreamTest, AReadingThatFailsPartWayClosesTheList) {
    DataSet ds(*db);
    QStringList said;
    QObject::connect(&ds, &DataSet::loadFailed, [&](const QString& text) { said << text; });
    ds.reload(u"select id,abs(-9223372036854775807-(id=20000)) as v,near from ("_s + SlowSelect + u")"_s,
              {Rows});
    EXPECT_GT(ds.rowsIn(), 0);
    ASSERT_TRUE(waitLoaded(ds));
    EXPECT_FALSE(ds.isOpen());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(u"读取数据失败："_s)) << said.first().toStdString();
}

// A list whose window falls behind (busy with other work) gets no more rows
// on their way than a few blocks: the reading waits for it instead of
// keeping a second copy of the list; once taken, every row is there.
TEST_F(StreamTest, RowsOnTheirWayToAListThatFallsBehindAreBounded) {
    DataSet ds(*db);
    const qint64 before = heapInUse();
    ds.reload(Forty, {Rows});
    // Long enough for the whole list to be read when nothing waits for it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const qint64 onTheWay = heapInUse() - before;
    ASSERT_TRUE(waitLoaded(ds));
    EXPECT_EQ(ds.rowsIn(), 40 * Rows);
    EXPECT_LT(onTheWay, ds.bytesHeld() / 3) << onTheWay << " bytes on their way of " << ds.bytesHeld();
}

// The list's rows wait to be taken while its own computer waits for the
// file behind another computer's commit, which waits for the list's
// reading: the reading goes on without its rows taken, and nobody waits
// for anybody in a circle.
TEST_F(StreamTest, AReadingNeverWaitsForAComputerThatWaitsForTheFile) {
    DataSet ds(*db);
    ds.reload(Forty, {Rows});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Db other(path(), Password);
    std::atomic<bool> written = false;
    std::optional<QString> refused;
    std::thread computer([&] {
        try {
            Transaction t(other);
            other.exec(u"update s set bz='saved' where id=1"_s);
            written = true;
            t.commit();
        } catch (const DbError& e) {
            refused = e.text();
        }
        written = true;
    });
    while (!written)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Its commit waits for the reading now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(db->scalar(u"select bz from s where id=1"_s).toString(), u"saved"_s);
    EXPECT_LT(t.elapsed(), 20000);
    computer.join();
    EXPECT_FALSE(refused) << refused->toStdString();
    ASSERT_TRUE(waitLoaded(ds));
    EXPECT_EQ(ds.rowsIn(), 40 * Rows);
}

// Every reading thread is busy (with lists of other windows): a list that
// waits for one returns from its reload at once, holding the window no
// longer, and gets its rows once a thread is free; closed while it waits,
// it lets go at once too, without waiting for the other lists' readings.
TEST_F(StreamTest, AListWaitingForAReadingThreadNeverHoldsTheWindow) {
    std::promise<void> free;
    std::shared_future<void> freed = free.get_future().share();
    std::atomic<int> busy = 0;
    for (int i = 0; i < 4; ++i)
        db->readApart([&busy, freed](ApartLink*, const QString&) {
            ++busy;
            freed.wait();
        });
    QElapsedTimer t;
    t.start();
    while (busy < 4 && t.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(busy, 4);
    // The other readings end in a while (they would hold a list that waits
    // for their end that long).
    std::thread freeing([&free] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        free.set_value();
    });
    {
        DataSet closed(*db);
        closed.reload(Select, {Rows});
        EXPECT_TRUE(closed.isLoading());
        t.restart();
        closed.close();
        EXPECT_LT(t.elapsed(), 1000);
    }
    DataSet waiting(*db);
    t.restart();
    waiting.reload(Select, {Rows});
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_TRUE(waiting.isLoading());
    EXPECT_EQ(waiting.rowsIn(), 0);
    // The closed list's turn comes first and ends at once.
    freeing.join();
    ASSERT_TRUE(waitLoaded(waiting));
    EXPECT_EQ(waiting.rowsIn(), Rows);
    EXPECT_EQ(waiting.current(), 0);
}

} // namespace
