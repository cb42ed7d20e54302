// The data layer as several computers use one database, on the file and on
// a server alike: saves go one at a time and one that waits in vain says so
// in today's words, a reading holds no save off, and figures come back
// exact over the whole range. On a server, what goes wrong with the
// address, the server, the password, the database or the rights is said in
// Chinese with what to do, and never with the password.
#include "app/logic/dm.h"
#include "kit/db/cells.h"
#include "kit/db/dataset.h"
#include "kit/db/db.h"
#include "kit/db/moneysum.h"
#include "kit/db/server.h"
#include "support/logic/loggedwarnings.h"
#include "support/logic/pgproxy.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <numeric>
#include <thread>
#include <unistd.h>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// What a save was told when it ended: nothing when done; whether the words
// say it may have been done.
struct SaveTold {
    QString said;
    bool inDoubt = false;
};
void save(Db& on, const QString& name) {
    Transaction t(on);
    on.exec(u"insert into t (name) values (?)"_s, {name});
    t.commit();
}

SaveTold toldOf(const std::function<void()>& save) {
    try {
        save();
    } catch (const CommitInDoubt& e) {
        return {e.text(), true};
    } catch (const DbError& e) {
        return {e.text(), false};
    }
    return {};
}

class ServerDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().execScript(u"create table t (id integer primary key, name text, n integer, m real);"_s);
    }
    Db& db() { return program.db(); }
    // What the action said when it failed; empty when it was done.
    static QString refusal(const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.busy()) << e.what();
            EXPECT_FALSE(e.readers()) << e.what();
            return e.text();
        }
        return {};
    }
    TempProgram program;
};

// Another computer's save holds the database: a save, a write alone and a
// removal wait their time, then give up in today's words with nothing
// written and no transaction left open; once it is done they go through.
TEST_F(ServerDbTest, SavesGoOneAtATimeAndOneThatWaitsInVainSaysSo) {
    auto other = db().another();
    {
        Transaction held(*other);
        other->exec(u"insert into t (name) values ('held')"_s);
        const WaitAtMost brief(db(), 300);
        const struct {
            const char* name;
            std::function<void()> action;
        } cases[] = {
            {"a save", [&] { save(db(), u"a"_s); }},
            {"a write alone", [&] { db().exec(u"insert into t (name) values ('b')"_s); }},
            {"a save that began with a reading", [&] {
                 db().count(u"select count(*) from t"_s);
                 Transaction t(db());
                 db().exec(u"delete from t"_s);
                 t.commit();
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QElapsedTimer waited;
            waited.start();
            EXPECT_EQ(refusal(c.action), DbBusyText);
            EXPECT_GE(waited.elapsed(), 250);
            EXPECT_LT(waited.elapsed(), 10000);
            EXPECT_FALSE(db().inTransaction());
        }
    }
    // Nothing of the refused saves, nor of the one given up, and none of
    // them holds the database now: another save gets it at once.
    EXPECT_EQ(db().count(u"select count(*) from t"_s), 0);
    const WaitAtMost brief(*other, 300);
    EXPECT_NO_THROW(save(*other, u"after"_s));
    EXPECT_NO_THROW(save(db(), u"after too"_s));
    EXPECT_EQ(db().count(u"select count(*) from t"_s), 2);
}

// The watcher hears a save wait as it does on the file: from the first
// second on, with how long it has waited and may still wait, held off by a
// computer saving, and once when the wait is over, whether the save then
// gave up or went through.
TEST_F(ServerDbTest, AWaitIsHeardWhileItLastsAndWhenItIsOver) {
    std::vector<Db::Wait> heard;
    // Only this computer's waits: the other one, on its own thread below,
    // may wait at its commit for this one's look at the lock when the
    // machine is busy, and the watcher hears every connection.
    const std::thread::id self = std::this_thread::get_id();
    Db::watchWaits([&](const Db::Wait& w) {
        if (std::this_thread::get_id() == self)
            heard.push_back(w);
    });
    struct Unwatch {
        ~Unwatch() { Db::watchWaits({}); }
    } unwatch;
    auto other = db().another();
    const auto check = [&](qint64 atLeast, qint64 waitMs) {
        ASSERT_GE(heard.size(), 2u);
        EXPECT_TRUE(heard.back().over);
        qint64 before = 0;
        for (size_t i = 0; i + 1 < heard.size(); ++i) {
            const Db::Wait& w = heard[i];
            EXPECT_FALSE(w.over);
            EXPECT_FALSE(w.readers);
            EXPECT_GE(w.ms, std::max<qint64>(Db::TellWaitAfterMs, before));
            EXPECT_LE(w.leftMs, waitMs - w.ms + 150);
            before = w.ms;
        }
        EXPECT_GE(heard[heard.size() - 2].ms, atLeast);
        // Over, with all it waited.
        EXPECT_GE(heard.back().ms, heard[heard.size() - 2].ms);
    };
    {
        Transaction held(*other);
        other->exec(u"insert into t (name) values ('held')"_s);
        const WaitAtMost brief(db(), 2300);
        EXPECT_EQ(refusal([&] { save(db(), u"given up"_s); }), DbBusyText);
    }
    check(2000, 2300);

    heard.clear();
    std::promise<void> holding;
    std::thread computer([&] {
        Transaction held(*other);
        other->exec(u"insert into t (name) values ('saved first')"_s);
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.commit();
    });
    holding.get_future().wait();
    EXPECT_NO_THROW(save(db(), u"saved after"_s));
    computer.join();
    check(1000, Db::WaitMs);
    EXPECT_EQ(db().count(u"select count(*) from t"_s), 2);
}

// A list that is being read, and stays half read while the window does
// other work, holds another computer's save off no longer than its reading
// takes; on a server, not at all. The list shows the table as it was.
TEST_F(ServerDbTest, AListBeingReadHoldsNoSaveOff) {
    constexpr int Rows = 400000;
    db().exec(u"insert into t (n, name) with recursive k(i) as (select 1 union all select i+1 from k where i<?) "
              u"select i, 'row' from k"_s,
              {Rows});
    auto other = db().another();
    DataSet list(db());
    list.reload(u"select id, n, name from t order by id"_s);
    auto saved = std::async(std::launch::async, [&] {
        QElapsedTimer took;
        took.start();
        save(*other, u"saved meanwhile"_s);
        return took.elapsed();
    });
    if (OnTestServer()) {
        ASSERT_EQ(saved.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(list.isLoading());
    }
    // On the file the commit waits for the reading, which goes on once the
    // window takes the rows.
    list.fetchAll();
    EXPECT_LT(saved.get(), Db::WaitMs);
    EXPECT_EQ(list.rowCount(), Rows);
    EXPECT_EQ(db().count(u"select count(*) from t"_s), Rows + 1);
}

// A reading stopped half way (the caller had what it wanted) lets the rest
// go without reading it, and the connection serves the next statement at
// once. On a server another computer saves meanwhile, at once; on the file
// the reading holds that commit until it ends.
TEST_F(ServerDbTest, AReadingStoppedHalfWayLetsTheRestGo) {
    auto other = db().another();
    struct Enough {};
    int seen = 0;
    QElapsedTimer stopped;
    qint64 saveTook = -1;
    try {
        db().forEachRow(u"with recursive k(i) as (select 1 union all select i+1 from k where i<5000000) "
                        u"select i, 'row ' || i from k"_s,
                        {}, [&](const Cells& c) {
                            EXPECT_EQ(c.integer(0), ++seen);
                            if (seen == 500 && OnTestServer()) {
                                QElapsedTimer took;
                                took.start();
                                save(*other, u"saved meanwhile"_s);
                                saveTook = took.elapsed();
                            }
                            if (seen == 1000) {
                                stopped.start();
                                throw Enough{};
                            }
                        });
        ADD_FAILURE() << "read to its end";
    } catch (const Enough&) {
    }
    EXPECT_LT(stopped.elapsed(), 1500);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().count(u"select count(*) from t"_s), OnTestServer() ? 1 : 0);
    if (OnTestServer()) {
        EXPECT_LT(saveTook, 3000);
    }
}

// Figures as the program binds them, in rows of a hundred.
void insertFigures(Db& db, const std::vector<std::pair<qint64, Currency>>& figures) {
    Transaction t(db);
    for (size_t at = 0; at < figures.size(); at += 100) {
        const size_t n = std::min<size_t>(100, figures.size() - at);
        QStringList rows;
        QVariantList params;
        for (size_t i = at; i < at + n; ++i) {
            rows << u"(?, ?)"_s;
            params << QVariant(figures[i].first) << bindable(figures[i].second);
        }
        db.exec(u"insert into t (n, m) values "_s + rows.join(u','), params);
    }
    t.commit();
}

// Every figure near the top of the range, near its foot and near 2^38
// units reads back as it was written, through rows and through cells; a
// sum of two stored figures around the top (past 2^39 units, where a REAL
// no longer keeps the four places) comes back exact of either sign, and a
// sum past 64 bits is refused in the program's words.
TEST_F(ServerDbTest, FiguresAndTheirSumsAreExactOverTheWholeRange) {
    constexpr std::int64_t Span = 10000;
    const std::int64_t twoTo38 = (std::int64_t{1} << 38) * Currency::Scale;
    std::vector<std::pair<qint64, Currency>> figures;
    for (const std::int64_t from : {Currency::MaxStoredRaw - 2 * Span, -Currency::MaxStoredRaw, twoTo38 - Span})
        for (qint64 raw = from; raw <= from + 2 * Span; ++raw)
            figures.emplace_back(raw, Currency::fromRaw(raw));
    insertFigures(db(), figures);
    qint64 rows = 0;
    std::optional<qint64> firstOff;
    db().forEachRow(u"select n, m from t"_s, {}, [&](const Cells& c) {
        ++rows;
        if (!firstOff && c.money(1).raw() != c.integer(0))
            firstOff = c.integer(0);
    });
    EXPECT_EQ(rows, qint64(figures.size()));
    EXPECT_FALSE(firstOff) << *firstOff;
    for (const Row& r : db().query(u"select n, m from t where n % 7 = 0"_s).rows)
        ASSERT_EQ(r.money(u"m").raw(), r.integer(u"n"));

    // Each total around the top, positive and negative, stored as two halves.
    db().exec(u"delete from t"_s);
    figures.clear();
    for (qint64 raw = Currency::MaxStoredRaw - 3000; raw <= Currency::MaxStoredRaw + 3000; ++raw)
        for (const qint64 total : {raw, -raw})
            for (const qint64 part : {total / 2, total - total / 2})
                figures.emplace_back(total, Currency::fromRaw(part));
    insertFigures(db(), figures);
    const QString sums = u"select n, money_sum(m) as s from t group by n"_s;
    int swept = 0;
    firstOff.reset();
    db().forEachRow(sums, {}, [&](const Cells& c) {
        ++swept;
        if (!firstOff && c.money(1).raw() != c.integer(0))
            firstOff = c.integer(0);
    });
    for (const Row& r : db().query(sums).rows)
        if (!firstOff && r.money(u"s").raw() != r.integer(u"n"))
            firstOff = r.integer(u"n");
    EXPECT_EQ(swept, 2 * 6001);
    EXPECT_FALSE(firstOff) << *firstOff;
    DataSet list(db());
    list.open(sums + u" having n > 0 order by n limit 5"_s);
    EXPECT_EQ(list.sum(u"s"), Currency::fromRaw(5 * (Currency::MaxStoredRaw - 3000) + 10));

    // The largest total the program holds, and one ten-thousandth past it.
    db().exec(u"delete from t"_s);
    db().exec(u"insert into t (name, m) with recursive k(i) as (select 1 union all select i+1 from k where i<1677) "
              u"select 'top', ? from k"_s,
              {bindable(Currency::fromRaw(Currency::MaxStoredRaw))});
    db().exec(u"insert into t (name, m) values ('top', ?)"_s, {bindable(*Currency::parse(u"396703795301.7484"))});
    const QString sum = u"select money_sum(m) as s from t"_s;
    EXPECT_EQ(db().first(sum)->money(u"s"), *Currency::parse(u"922337203685477.5807"));
    db().exec(u"insert into t (name, m) values ('over', ?)"_s, {bindable(Currency::fromRaw(1))});
    try {
        db().scalar(sum);
        ADD_FAILURE() << "a sum past the 64-bit range was given";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(MoneySumTooLargeText())) << e.what();
        EXPECT_FALSE(e.busy());
    }
}

// Figures past what the program holds (an older version's, or one written
// by hand) make no sum: added as REALs, their sum depended on the order of
// the rows and differed between the engines. Every order of the same rows
// gives the same answer on both; figures up to the top add exactly.
TEST_F(ServerDbTest, ASumOfFiguresPastTheRangeIsRefusedInEveryOrder) {
    const struct {
        const char* name;
        std::vector<double> figures;
        const char* sum; // none: refused
    } cases[] = {
        {"past, cancelling", {1e18, 11.0, -1e18, 0.001}, nullptr},
        {"past on one side", {1e16, 0.25, -3.0}, nullptr},
        {"just past the top", {922337203685477.625, -922337203685477.625}, nullptr},
        {"the largest figure", {922337203685477.5, -922337203685477.5, 11.0}, "11"},
        {"near the top", {900000000000000.125, -899999999999999.875, 0.0001}, "0.2501"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> order(c.figures.size());
        std::iota(order.begin(), order.end(), 0);
        do {
            db().exec(u"delete from t"_s);
            for (size_t i : order)
                db().exec(u"insert into t (m) values (?)"_s, {c.figures[i]});
            for (const char* way : {"asc", "desc"}) {
                const QString sum =
                    u"select money_sum(m) as s from (select m from t order by id %1) x"_s.arg(QLatin1String(way));
                if (c.sum) {
                    EXPECT_EQ(db().first(sum)->money(u"s"), *Currency::parse(QString::fromLatin1(c.sum)));
                    continue;
                }
                try {
                    const QVariant v = db().scalar(sum);
                    ADD_FAILURE() << "summed to " << v.toString().toStdString();
                } catch (const DbError& e) {
                    EXPECT_TRUE(e.text().contains(MoneySumTooLargeText())) << e.what();
                }
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// NULL sorts below every value on both engines: first going up, last going
// down, whatever the term names (a column, a key on the empty side of an
// outer join, a result by its name or place), in a subquery too.
TEST_F(ServerDbTest, NullSortsBelowEveryValueOnBothEngines) {
    db().execScript(u"insert into t (id, name, n) values (1, 'b', 1), (2, null, 1), (3, 'a', null), (4, null, 2), "
                    u"(5, 'a', 2);"_s);
    const struct {
        const char16_t* sql;
        QList<qint64> ids;
    } cases[] = {
        {u"select id from t order by name, id", {2, 4, 3, 5, 1}},
        {u"select id from t order by name desc, id desc", {1, 5, 3, 4, 2}},
        {u"select id from t order by n desc, name, id", {4, 5, 2, 1, 3}},
        {u"select t.id from t left join t u on u.id = t.n + 3 order by u.id desc, t.id", {4, 5, 1, 2, 3}},
        {u"select t.id as k, n as id from t order by id, k", {3, 1, 2, 4, 5}},
        {u"select id, name from t order by 2 desc, 1", {1, 3, 5, 2, 4}},
        {u"select id from t where id in (select id from t x order by x.name desc, x.id limit 2) order by id",
         {1, 3}},
    };
    for (const auto& c : cases) {
        QList<qint64> ids;
        for (const Row& r : db().query(QString::fromUtf16(c.sql)).rows)
            ids << r.value(0).toLongLong();
        EXPECT_EQ(ids, c.ids) << QString::fromUtf16(c.sql).toStdString();
    }
}

// Selects read together each give their own rows, also when the program's
// store of prepared statements fills up between them and is emptied.
TEST_F(ServerDbTest, SelectsReadTogetherGiveTheirOwnRowsWhenTheStatementsStoreFillsUp) {
    db().execScript(u"insert into t (id, name, n) values (1, 'a', 10), (2, 'b', 20);"_s);
    for (int filled = 395; filled < 402; ++filled) {
        SCOPED_TRACE(filled);
        auto other = db().another();
        for (int i = 0; i < filled; ++i)
            other->query(u"select %1 as k"_s.arg(i));
        const QList<Result> found = other->queryAll({{u"select count(*) as c from t where n>?"_s, {5}},
                                                    {u"select name from t where id=?"_s, {2}},
                                                    {u"select n from t where name=?"_s, {u"a"_s}},
                                                    {u"select name from t where n=? order by id"_s, {10}}});
        ASSERT_EQ(found.size(), 4);
        ASSERT_EQ(found[0].size(), 1);
        EXPECT_EQ(found[0].rows[0].integer(u"c"), 2);
        ASSERT_EQ(found[1].size(), 1);
        EXPECT_EQ(found[1].rows[0].text(u"name"), u"b"_s);
        ASSERT_EQ(found[2].size(), 1);
        EXPECT_EQ(found[2].rows[0].integer(u"n"), 10);
        ASSERT_EQ(found[3].size(), 1);
        EXPECT_EQ(found[3].rows[0].text(u"name"), u"a"_s);
    }
}

// On a server, ORDER BY a key, or NULL first up a column of an index made
// by the program's own statement, reads the index in order: no list sorts
// its rows before its first screen.
TEST_F(ServerDbTest, AnOrderOfAnIndexReadsTheIndexOnAServer) {
    if (!OnTestServer())
        GTEST_SKIP() << "the server's plans (the file's are checked by each list's tests)";
    db().exec(u"create index idx_t_name_n on t (name, n)"_s);
    // Only an order no index gives is sorted.
    db().execNative(u"set enable_sort = off"_s);
    const struct {
        const char16_t* sql;
        bool sorted;
    } cases[] = {
        {u"select id from t order by id desc", false},
        {u"select id from t order by name, n", false},
        {u"select id from t order by name desc, n desc", false},
        {u"select t.id from t join t u on u.id = t.id order by t.name, t.n limit 5", false},
        {u"select id from t order by name, n desc", true},
    };
    for (const auto& c : cases) {
        QStringList plan;
        for (const Row& r : db().query(u"explain "_s + QString::fromUtf16(c.sql)).rows)
            plan << r.text(u"QUERY PLAN"_s);
        EXPECT_EQ(plan.join(u'\n').contains(QRegularExpression(u"\\bSort\\b"_s)), c.sorted)
            << plan.join(u'\n').toStdString();
    }
    db().execNative(u"reset enable_sort"_s);
}

// Every column of the shop's tables on a server is of the full width the
// file gives its kind (whole numbers 64 bits, figures double precision,
// texts compared by their bytes), whether the schema made it with its table
// or added it after.
TEST_F(ServerDbTest, TheServersColumnsAreAsWideAsTheFiles) {
    if (!OnTestServer())
        GTEST_SKIP() << "the server's catalogue";
    const Result narrow = db().query(
        u"select c.table_name as t, c.column_name as c, c.data_type as type, c.collation_name as coll "
        u"from information_schema.columns c join information_schema.tables b on b.table_schema = "
        u"c.table_schema "
        u"and b.table_name = c.table_name where c.table_schema = current_schema() and b.table_type = 'BASE "
        u"TABLE' "
        u"and not (c.data_type in ('bigint', 'double precision', 'bytea') or "
        u"(c.data_type = 'text' and coalesce(c.collation_name, '') = 'C'))"_s);
    QStringList found;
    for (const Row& r : narrow.rows)
        found << u"%1.%2 %3 %4"_s.arg(r.text(u"t"), r.text(u"c"), r.text(u"type"), r.text(u"coll"));
    EXPECT_TRUE(found.isEmpty()) << found.join(u", "_s).toStdString();
    EXPECT_GT(db().count(u"select count(*) from information_schema.columns where table_schema = current_schema() "
                         u"and table_name = 'ygz_tc_info' and column_name = 'gdtc'"_s),
              0);
}

// ---- What goes wrong on a server ----

// The words of a refusal to connect or open, and what went to the log.
struct Said {
    QString text;
    QStringList log;
};

Said saidBy(const std::function<void()>& open) {
    LoggedWarnings log;
    Said said;
    try {
        open();
        said.text = u"opened"_s;
    } catch (const DbError& e) {
        said.text = e.text();
    }
    said.log = log.texts;
    return said;
}

// A role of this test on the test server, dropped with what it was given
// when the test ends.
class TestRole {
public:
    TestRole(Db& db, const QString& rights) : db_(db), name_(u"qy_role_%1"_s.arg(getpid())) {
        db_.execNative(u"create role %1 login; "_s.arg(name_) + QString(rights).replace(u"ROLE"_s, name_));
    }
    ~TestRole() {
        try {
            db_.execNative(u"drop owned by %1; drop role %1"_s.arg(name_));
        } catch (...) {
        }
    }
    const QString& name() const { return name_; }

private:
    Db& db_;
    QString name_;
};

// Each fault says what happened and what to do, in Chinese; neither the
// words nor the log carry the password given.
TEST_F(ServerDbTest, WhatStopsAConnectionIsSaidInChineseWithoutThePassword) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's connection (the file's refusals are tested with the file)";
    const QString secret = u"S3cret-Of-The-Shop"_s;
    TestServer& server = TestServer::shared();
    const QString folder = server.folder();
    const QString shop = program.conninfo();
    const QString password = TestServer::RolePassword;
    const struct {
        const char* name;
        QString conninfo;
        QString says;
    } cases[] = {
        {"a key without its value", u"host=%1 password=%2 dbname"_s.arg(folder, secret), u"连接串"_s},
        {"a key glued to the password", u"host=%1 password%2"_s.arg(folder, secret), u"连接串"_s},
        {"an address that is no URI", u"postgresql://qy:%1@[::1/qy"_s.arg(secret), u"连接串"_s},
        {"a password that is no URI's", u"postgresql://qy:%1%zz@localhost/qy"_s.arg(secret), u"连接串"_s},
        {"no server at the address",
         u"host=%1 port=1 dbname=qy user=postgres password=%2 connect_timeout=5"_s.arg(folder, secret),
         u"服务器没有应答"_s},
        {"a wrong password", shop + u" user=%1 password=%2"_s.arg(TestServer::PasswordRole, secret),
         u"用户名或密码不对"_s},
        {"no such database", server.conninfo(u"qy_no_such_shop"_s) + u" password="_s + secret,
         u"服务器上没有这个数据库"_s},
        {"no such role", shop + u" user=qy_nobody password="_s + secret, u"没有这个用户"_s},
        // libpq would take what follows the first '@' or stops at the '/'
        // as the server and the database.
        {"a password with an '@' as it is", u"postgresql://qy:Zq7@%1@localhost/qy"_s.arg(secret),
         u"百分号编码"_s},
        {"a password with a '/' as it is", u"postgresql://qy:Zq7/%1@localhost/qy"_s.arg(secret),
         u"百分号编码"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Said said = saidBy([&] { Db(ServerAddress{c.conninfo}); });
        EXPECT_TRUE(said.text.contains(c.says)) << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(u"请"_s)) << said.text.toStdString();
        EXPECT_FALSE(said.text.contains(secret)) << said.text.toStdString();
        for (const QString& line : said.log)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        // Nor does the place that a caption or a message names.
        EXPECT_FALSE(ServerPlace(c.conninfo).contains(secret)) << ServerPlace(c.conninfo).toStdString();
    }
    // The right password signs in; so does one whose '@' and '/' are
    // percent-encoded (the server trusts this role whatever it says).
    EXPECT_NO_THROW(
        Db(ServerAddress{shop + u" user=%1 password=%2"_s.arg(TestServer::PasswordRole, password)}));
    const QString database = QRegularExpression(u"dbname=(\\S+)"_s).match(shop).captured(1);
    EXPECT_NO_THROW(Db(
        ServerAddress{u"postgresql://postgres:Zq7%40S2%2F%1@/%2?host=%3"_s.arg(secret, database, folder)}));
}

// The data module takes only a shop it can work in: a database without the
// shop's tables, or a role that may not read or write them, is refused
// before the login with what to do.
TEST_F(ServerDbTest, TheDataModuleRefusesADatabaseItCannotWorkIn) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's database and rights (a file's are tested with the file)";
    const QString empty = TestServer::shared().newDatabase();
    struct Drop {
        QString conninfo;
        ~Drop() {
            try {
                TestServer::shared().drop(conninfo);
            } catch (...) {
            }
        }
    } dropEmpty{empty};
    Said said = saidBy([&] { TDM(ServerAddress{empty}); });
    EXPECT_TRUE(said.text.contains(u"不是本系统的数据库"_s)) << said.text.toStdString();

    {
        const TestRole reader(db(), u"grant select on all tables in schema public to ROLE"_s);
        said = saidBy([&] { TDM(ServerAddress{program.conninfo() + u" user="_s + reader.name()}); });
        EXPECT_TRUE(said.text.contains(u"不能写入表"_s)) << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(u"读写权限"_s)) << said.text.toStdString();
    }
    {
        const TestRole nobody(db(), QString());
        said = saidBy([&] { TDM(ServerAddress{program.conninfo() + u" user="_s + nobody.name()}); });
        EXPECT_TRUE(said.text.contains(u"权限"_s)) << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(u"请"_s)) << said.text.toStdString();
    }
}

// The server ends the connection in the middle of a save (it stops, the
// administrator ends it): the save fails in Chinese, nothing of it is
// written, and the next action connects again and goes through.
TEST_F(ServerDbTest, AConnectionCutInTheMiddleOfASaveLeavesNothingAndTheNextActionConnectsAgain) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's connection (a file's save cut short is the crash driver's)";
    auto admin = db().another();
    const auto cut = [&] {
        const QVariant pid = db().scalar(u"select pg_backend_pid()"_s);
        // Waits until the connection has ended.
        EXPECT_TRUE(admin->scalar(u"select pg_terminate_backend(?::int, 5000)"_s, {pid}).toBool());
    };
    try {
        Transaction t(db());
        db().exec(u"insert into t (name) values ('first half')"_s);
        cut();
        db().exec(u"insert into t (name) values ('second half')"_s);
        t.commit();
        ADD_FAILURE() << "saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(u"与数据库服务器的连接中断了"_s)) << e.what();
        EXPECT_FALSE(e.busy());
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(admin->count(u"select count(*) from t"_s), 0);
    EXPECT_NO_THROW(save(db(), u"saved again"_s));
    EXPECT_EQ(admin->count(u"select count(*) from t"_s), 1);

    // Cut while nothing runs (the server restarted overnight): the next
    // reading and the next save go through.
    cut();
    EXPECT_EQ(db().count(u"select count(*) from t"_s), 1);
    cut();
    EXPECT_NO_THROW(save(db(), u"saved after a night"_s));
    EXPECT_EQ(admin->count(u"select count(*) from t"_s), 2);
}

// A write whose answer nothing waits for travels with the next statement
// that waits: its failure is told then in the words and with the statement
// it would have had alone, and the save is undone whole, the writes sent
// before it and after it too. On a server the save's writes, a reading and
// the commit cost the round trips of the reading and the commit alone.
TEST_F(ServerDbTest, AWriteSentAheadThatFailsIsToldAsItsOwnAndUndoesTheSave) {
    db().exec(u"insert into t (id, name) values (1, 'kept')"_s);
    const QString twice = u"insert into t (id, name) values (1, 'twice')"_s;
    QString alone;
    try {
        db().exec(twice);
    } catch (const DbError& e) {
        alone = e.text();
    }
    ASSERT_FALSE(alone.isEmpty());
    enum class Then { Commit, Read, Await };
    for (const Then then : {Then::Commit, Then::Read, Then::Await}) {
        SCOPED_TRACE(static_cast<int>(then));
        try {
            Transaction t(db());
            db().write(u"insert into t (name) values ('before')"_s);
            db().write(twice);
            db().write(u"insert into t (name) values ('after')"_s);
            if (then == Then::Read)
                db().count(u"select count(*) from t"_s);
            if (then == Then::Await)
                db().awaitWrites();
            t.commit();
            ADD_FAILURE() << "saved";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), alone);
            EXPECT_EQ(e.sql(), twice);
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(db().count(u"select count(*) from t"_s), 1);
    }

    const qint64 before = db().roundTrips();
    {
        Transaction t(db());
        for (int i = 0; i < 20; ++i)
            db().write(u"insert into t (name) values (?)"_s, {u"line %1"_s.arg(i)});
        EXPECT_EQ(db().count(u"select count(*) from t"_s), 21);
        for (int i = 0; i < 20; ++i)
            db().write(u"update t set n=? where name=?"_s, {i, u"line %1"_s.arg(i)});
        t.commit();
    }
    EXPECT_EQ(db().roundTrips() - before, OnTestServer() ? 2 : 0);
    EXPECT_EQ(db().count(u"select count(*) from t where n is not null"_s), 20);
}

// ---- A link lost on the way ----

// A list read on a thread of its own: the number of rows its connection
// read, or the failure it was given in place of a connection.
std::variant<qint64, QString> readApart(Db& db, const QString& sql) {
    std::promise<std::variant<qint64, QString>> told;
    db.readApart([&told, &sql](ApartLink* c, const QString& failure) {
        if (!c)
            return told.set_value(failure);
        qint64 rows = 0;
        try {
            c->read(sql, {}, 1, nullptr, [&rows](const Cells&) { return ++rows, true; }, nullptr);
        } catch (const DbError& e) {
            return told.set_value(e.text());
        }
        told.set_value(rows);
    });
    return told.get_future().get();
}

// While the server is away, an action says that it does not answer and
// that the program connects again by itself (no restart); once it answers,
// the next action goes through on the same connection. A list read on a
// thread of its own, whose connection is made then, says the same.
TEST_F(ServerDbTest, WhileTheServerIsAwayAnActionSaysSoAndTheNextOneConnects) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's connection";
    PgProxy proxy(TestServer::shared().folder());
    proxy.start();
    Db through(ServerAddress{proxy.through(program.conninfo())});
    const QVariant pid = through.scalar(u"select pg_backend_pid()"_s);
    proxy.refuseNew(true);
    ASSERT_TRUE(db().scalar(u"select pg_terminate_backend(?::int, 5000)"_s, {pid}).toBool());
    const auto list = [&] {
        const auto read = readApart(through, u"select name from t"_s);
        if (const QString* failure = std::get_if<QString>(&read))
            throw DbError(*failure);
    };
    for (const auto& action : std::initializer_list<std::function<void()>>{
             [&] { through.count(u"select count(*) from t"_s); }, [&] { save(through, u"away"_s); }, list}) {
        QString said;
        try {
            action();
        } catch (const DbError& e) {
            said = e.text();
        }
        EXPECT_TRUE(said.contains(u"服务器没有应答"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"自动重新连接"_s)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"然后重新启动软件"_s)) << said.toStdString();
    }
    proxy.refuseNew(false);
    EXPECT_NO_THROW(save(through, u"back"_s));
    EXPECT_EQ(db().count(u"select count(*) from t"_s), 1);
    EXPECT_EQ(readApart(through, u"select name from t"_s), (std::variant<qint64, QString>(qint64(1))));
}

// The link breaks while the commit is on its way: the save's own mark is
// looked for before anything is said. Done goes on as done; undone says
// so; when it cannot be learnt (the server still away) the words say what
// the save was doing and that nothing is to be entered again, never a
// number to look for. That save is kept in doubt until the server answers:
// asked then, or by the next save begun, it is told as it ended. The
// connection that sent the commit holds the save lock no longer. Writes
// sent with the commit are in doubt with it, and so is a save whose every
// statement would go in the commit's round trip.
TEST_F(ServerDbTest, ACommitWhoseAnswerIsLostIsToldAsItEnded) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's commit (the file's is the engine's own)";
    enum Told { Done, Undone, InDoubt };
    // How the save's row goes: answered before the commit; sent with the
    // commit after a reading; sent with the commit and nothing read first.
    enum Shape { Answered, WithCommit, WritesOnly };
    // How a save in doubt is settled once the server answers.
    enum Settled { Asked, ByTheNextSave };
    const struct {
        const char* name;
        bool reachesServer; // the commit reaches the server, its answer is lost
        bool serverAway;    // and the server cannot be reached afterwards
        Told told;
        Shape shape;
        int backAfterMs = 0; // until the server answers again, as one restarting
        Settled settled = Asked;
    } cases[] = {
        {"committed", true, false, Done, Answered},
        {"lost before the server", false, false, Undone, Answered},
        {"committed, the server away", true, true, InDoubt, Answered},
        {"lost before the server, the server away", false, true, InDoubt, Answered, 0, ByTheNextSave},
        {"committed with its writes", true, false, Done, WithCommit},
        {"lost before the server with its writes", false, false, Undone, WithCommit},
        {"committed with its writes, the server away", true, true, InDoubt, WithCommit, 0, ByTheNextSave},
        {"lost before the server with its writes, the server away", false, true, InDoubt, WritesOnly},
        {"committed, nothing read", true, false, Done, WritesOnly},
        {"committed, the server back seconds later", true, true, Done, Answered, 3000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PgProxy proxy(TestServer::shared().folder());
        proxy.start();
        Db through(ServerAddress{proxy.through(program.conninfo())});
        const QString bill = u"RK202409120%1"_s.arg(++n, 3, 10, QChar(u'0'));
        // A connection that has saved before, as a computer's has: nothing
        // it learns once goes with the save.
        save(through, bill + u" before"_s);
        proxy.dropAfter("commit", c.reachesServer);
        proxy.refuseNew(c.serverAway);
        std::jthread back;
        if (c.backAfterMs > 0)
            back = std::jthread([&proxy, ms = c.backAfterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                proxy.refuseNew(false);
            });
        const auto [said, inDoubt] = toldOf([&] {
            Transaction t(through);
            const QString insert = u"insert into t (name) values (?)"_s;
            if (c.shape == Answered)
                through.exec(insert, {bill});
            if (c.shape == WithCommit)
                through.count(u"select count(*) from t"_s);
            if (c.shape != Answered) {
                through.write(insert, {bill});
                through.write(u"update t set n=1 where name=?"_s, {bill});
            }
            through.nameSave(u"保存测试单"_s);
            through.nameBill(bill);
            t.commit();
        });
        back = {};
        EXPECT_EQ(proxy.dropped(), 1);
        EXPECT_EQ(db().count(u"select count(*) from t where name=?"_s, {bill}), c.reachesServer ? 1 : 0);
        EXPECT_EQ(inDoubt, c.told == InDoubt) << said.toStdString();
        EXPECT_EQ(through.saveInDoubt(), c.told == InDoubt);
        switch (c.told) {
        case Done:
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            break;
        case Undone:
            EXPECT_TRUE(said.contains(u"已写的内容都已撤销"_s)) << said.toStdString();
            break;
        case InDoubt:
            EXPECT_TRUE(said.startsWith(u"保存测试单时"_s)) << said.toStdString();
            EXPECT_TRUE(said.contains(u"没能查明"_s)) << said.toStdString();
            EXPECT_TRUE(said.contains(u"不要重新录入"_s)) << said.toStdString();
            EXPECT_FALSE(said.contains(bill)) << said.toStdString();
            EXPECT_FALSE(said.contains(u"再试一次"_s)) << said.toStdString();
            // While the server is away it stays in doubt, and nothing else
            // is saved meanwhile.
            EXPECT_EQ(through.settleSaveInDoubt().outcome, Db::SettledSave::Outcome::Unknown);
            EXPECT_TRUE(through.saveInDoubt());
            EXPECT_THROW(save(through, bill + u" meanwhile"_s), DbError);
            EXPECT_EQ(db().count(u"select count(*) from t where name=?"_s, {bill + u" meanwhile"_s}), 0);
            break;
        }
        // Once the server answers, a save in doubt is told first what
        // became of it; then nothing holds the save lock: another computer
        // saves at once, and so does this one.
        proxy.refuseNew(false);
        if (c.told == InDoubt) {
            QString words;
            bool saved = false;
            if (c.settled == Asked) {
                const Db::SettledSave s = through.settleSaveInDoubt();
                EXPECT_EQ(s.outcome, c.reachesServer ? Db::SettledSave::Outcome::Saved
                                                     : Db::SettledSave::Outcome::NotSaved);
                words = s.words;
                saved = s.outcome == Db::SettledSave::Outcome::Saved;
            } else {
                try {
                    save(through, bill + u" told first"_s);
                    ADD_FAILURE() << "the next save was done before the one in doubt was told";
                } catch (const SaveSettled& e) {
                    words = e.text();
                    saved = e.saved();
                }
                EXPECT_EQ(db().count(u"select count(*) from t where name=?"_s, {bill + u" told first"_s}), 0);
            }
            EXPECT_EQ(saved, c.reachesServer);
            EXPECT_TRUE(words.contains(u"保存测试单"_s)) << words.toStdString();
            EXPECT_TRUE(words.contains(c.reachesServer ? u"已经完成"_s : u"没有完成"_s))
                << words.toStdString();
            // The number only of a bill found saved.
            EXPECT_EQ(words.contains(bill), c.reachesServer) << words.toStdString();
            EXPECT_FALSE(through.saveInDoubt());
            EXPECT_EQ(through.settleSaveInDoubt().outcome, Db::SettledSave::Outcome::None);
        }
        {
            const WaitAtMost quick(db(), 5000);
            EXPECT_NO_THROW(save(db(), bill + u" after"_s));
        }
        EXPECT_NO_THROW(save(through, bill + u" next"_s));
        EXPECT_EQ(db().count(u"select count(*) from t where name=?"_s, {bill}), c.reachesServer ? 1 : 0);
    }
}

// The server stops at once as a save's commit goes out, and starts again at
// once or a moment later, while another computer saves and takes the next
// number. A commit that never reached it is lost, and the server may give
// the lost save's transaction id to the other computer's save: asked about
// that id, it reports that one's commit. A commit it did before it stopped
// is kept, from a run of the server that is gone. Either is settled by the
// save's own mark once the server answers: done goes on as done; lost is
// told not saved, in words that offer no number to look for, nothing of it
// is in the shop, and the number it was to have is the other computer's.
TEST(CommitLostWithItsServer, IsSettledByItsOwnMarkWhileAnotherComputerTakesNumbers) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's commit (the file's is the engine's own)";
    CrashingServer server;
    {
        Db direct(ServerAddress{server.shop()});
        direct.execScript(u"create table t (id integer primary key, name text);"_s);
    }
    // The next number of the kind, as a bill's is counted over its table.
    const auto nextNumber = [](Db& db) {
        return u"N%1"_s.arg(db.count(u"select count(*) from t"_s) + 1, 4, 10, QChar(u'0'));
    };
    const struct {
        const char* name;
        bool reachesServer; // the commit is done before the server stops
        int downMs;         // until the server is started again
    } cases[] = {
        {"lost, the server back at once", false, 0},
        {"lost, the server back after 1.5 s", false, 1500},
        {"done, the server back at once", true, 0},
        {"done, the server back after 1.5 s", true, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.checkpoint();
        PgProxy proxy(server.folder());
        proxy.start();
        Db through(ServerAddress{proxy.through(server.shop())});
        proxy.dropAfter("commit", c.reachesServer);
        proxy.refuseNew(true);
        // Once the commit's answer is lost, the server goes down and comes
        // back, another computer saves under the next number, then the link
        // is let through again.
        std::string failed;
        QString taken;
        std::jthread other([&] {
            while (proxy.dropped() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            try {
                server.crash(c.downMs);
                Db computer(ServerAddress{server.shop()});
                Transaction t(computer);
                taken = nextNumber(computer);
                computer.exec(u"insert into t (name) values (?)"_s, {taken});
                t.commit();
            } catch (const std::exception& e) {
                failed = e.what();
            }
            proxy.refuseNew(false);
        });
        QString lostId, number;
        const auto [said, inDoubt] = toldOf([&] {
            Transaction t(through);
            number = nextNumber(through);
            through.exec(u"insert into t (name) values (?)"_s, {number + u" cut"_s});
            lostId = through.scalar(u"select pg_current_xact_id()::text"_s).toString();
            through.nameSave(u"保存测试单"_s);
            through.nameBill(number);
            t.commit();
        });
        other.join();
        ASSERT_EQ(failed, "");
        Db direct(ServerAddress{server.shop()});
        EXPECT_EQ(direct.count(u"select count(*) from t where name=?"_s, {number + u" cut"_s}),
                  c.reachesServer ? 1 : 0);
        EXPECT_FALSE(inDoubt) << said.toStdString();
        EXPECT_FALSE(said.contains(number)) << said.toStdString();
        EXPECT_FALSE(through.saveInDoubt());
        if (c.reachesServer) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            EXPECT_NE(taken, number);
        } else {
            EXPECT_TRUE(said.contains(u"已写的内容都已撤销"_s)) << said.toStdString();
            // The other computer took the lost save's number, and its id:
            // the server reports that id committed.
            EXPECT_EQ(taken, number);
            EXPECT_EQ(direct.scalar(u"select pg_xact_status(?::xid8)"_s, {lostId}).toString(),
                      u"committed"_s);
        }
        EXPECT_EQ(direct.count(u"select count(*) from t where name=?"_s, {taken}), 1);
        EXPECT_NO_THROW(save(through, u"next"_s));
    }
}

} // namespace
