// A list shown on opening: its first rows at once, the rest on the event
// loop, all from one reading of the file.
#include "kit/db/dataset.h"
#include "kit/db/db.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Password = u"pw"_s;
const QString Select = u"select * from s where id<=? order by ord"_s;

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
        QObject::connect(&ds, &DataSet::reset, [&] { ++resets; });
        QObject::connect(&ds, &DataSet::loaded, [&] { ++loads; });
        QObject::connect(&ds, &DataSet::rowsAppended, [&] { told = ds.rowsIn(); });
        ds.reload(Select, {n});
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(ds.current(), n == 0 ? -1 : 0);
        if (n > 1000) {
            EXPECT_TRUE(ds.isLoading());
            EXPECT_LT(ds.rowsIn(), n);
            EXPECT_GT(ds.rowsIn(), 0);
        }
        ASSERT_TRUE(waitLoaded(ds));
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(resets, 1);
        if (n > 1000) {
            EXPECT_EQ(told, n);
        }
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
        ds.reload(Select, {Rows});
        ASSERT_TRUE(ds.isLoading());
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
        {"reloaded small", [](std::unique_ptr<DataSet>& ds) { ds->reload(Select, {10}); }},
    };
    auto other = otherComputer();
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        auto ds = std::make_unique<DataSet>(*db);
        ds->reload(Select, {Rows});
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
    ds.reload(Select, {Rows + 1});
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
    EXPECT_NO_THROW(other->exec(u"commit"_s));
    ds.reload(Select, {Rows + 1});
    ASSERT_TRUE(waitLoaded(ds));
    const QList<qint64> after = idsIn(ds);
    ASSERT_EQ(after.size(), Rows + 1);
    EXPECT_EQ(after.first(), Rows + 1);
    EXPECT_EQ(after.last(), 1);
}

// A write on the list's own connection would show the reading half of its
// own change: the list's rows are read to the end first.
TEST_F(StreamTest, AWriteOnTheSameConnectionReadsTheListToItsEndFirst) {
    DataSet ds(*db);
    ds.reload(Select, {Rows + 1});
    ASSERT_TRUE(ds.isLoading());
    {
        Transaction t(*db);
        EXPECT_FALSE(ds.isLoading());
        db->exec(u"insert into s(ord) values(0)"_s);
        t.commit();
    }
    EXPECT_EQ(ds.rowsIn(), Rows);
    EXPECT_EQ(idsIn(ds).first(), 1);
    ds.reload(Select, {Rows + 1});
    ASSERT_TRUE(ds.isLoading());
    db->exec(u"delete from s where ord=0"_s);
    EXPECT_FALSE(ds.isLoading());
    EXPECT_EQ(ds.rowsIn(), Rows + 1);
}

} // namespace
