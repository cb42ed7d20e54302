#include "kit/db/cells.h"
#include "kit/db/dataset.h"
#include "kit/db/db.h"
#include "kit/db/pagecipher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Db>(path(), QStringLiteral("pw"), Db::Mode::Create);
        db->execScript(
            QStringLiteral("create table t (id integer primary key, name text, n integer, m real);"));
    }
    QString path() const { return dir.path() + QStringLiteral("/t.db"); }
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
};

// The files the process holds open that were deleted once opened: where
// the engine's nameless files would lie on disk.
std::string deletedFilesOpen() {
    QStringList out;
    for (const QString& fd : QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System))
        if (const QString target = QFile::symLinkTarget(u"/proc/self/fd/"_s + fd); target.endsWith(u" (deleted)"_s))
            out << target;
    return out.join(u'\n').toStdString();
}

// A sort far past the cache is done in runs merged after, and its runs, like
// a temporary table, stay in memory: what the file enciphers never lies in
// the clear in a temporary folder.
TEST_F(DbTest, ASortPastTheCacheRunsInMemoryAndComesOutWhole) {
    EXPECT_EQ(db->scalar(u"pragma temp_store"_s).toInt(), 1); // sorted in runs, not in one list
    db->exec(u"pragma cache_size=-64"_s);
    constexpr int Rows = 30000;
    {
        Transaction t(*db);
        for (int i = 0; i < Rows; ++i)
            db->exec(u"insert into t(name, n) values(?, ?)"_s,
                     {u"%1-%2"_s.arg((i * 7919) % Rows, 8, 10, QChar(u'0')).arg(QString(60, u'x')), i});
        t.commit();
    }
    const std::string before = deletedFilesOpen();
    std::string during;
    int rows = 0;
    QString last;
    bool ordered = true;
    EachRow(*db, u"select name from t order by name"_s, {}, [&](const Cells& c) {
        if (rows++ == 0)
            during = deletedFilesOpen();
        const QString name = c.text(0);
        ordered = ordered && last < name;
        last = name;
    });
    EXPECT_EQ(rows, Rows);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(during, before);

    // A temporary table of many pages, written over and cut back.
    db->exec(u"create temp table big as select id, name || name || name as wide from t"_s);
    db->exec(u"delete from big where id % 3 <> 0"_s);
    db->exec(u"update big set wide = substr(wide, 1, 10)"_s);
    EXPECT_EQ(db->count(u"select count(*) from big"_s), Rows / 3);
    EXPECT_EQ(db->count(u"select count(*) from big b join t on t.id = b.id and b.wide = substr(t.name, 1, 10)"_s),
              Rows / 3);
    EXPECT_EQ(deletedFilesOpen(), before);
    db->exec(u"drop table big"_s);

    // The file written again whole through one of those files (the
    // compaction's) opens with its key and holds every row.
    db->clearCache();
    db->exec(u"VACUUM"_s);
    db.reset();
    Db again(path(), u"pw"_s);
    EXPECT_EQ(again.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(again.count(u"select count(*) from t"_s), Rows);
}

// The engine's own command line reads what this program wrote and the
// other way round: pages enciphered and checked here are the engine's pages,
// so a computer with an earlier build shares the file.
std::string askTheEngine(const QString& path, const QString& password, const QString& sql) {
    QProcess cli;
    cli.start(u"sqlcipher"_s, {path});
    if (!cli.waitForStarted())
        return "the engine's command line (sqlcipher) did not start";
    cli.write((u"PRAGMA key='%1';\n%2\n"_s.arg(password, sql)).toUtf8());
    cli.closeWriteChannel();
    cli.waitForFinished(60000);
    return (QString::fromUtf8(cli.readAllStandardOutput()) + QString::fromUtf8(cli.readAllStandardError()))
        .trimmed()
        .toStdString();
}

TEST_F(DbTest, PagesReadAndWrittenHereAreTheEnginesOwn) {
    ASSERT_TRUE(CipherPagesQuickly()) << "the installed engine enciphers the pages its own, slower way";
    db->execScript(u"create table b (id integer primary key, body blob, tag text);"
                   u"create index b_tag on b (tag);"_s);
    QRandomGenerator random(7);
    {
        Transaction t(*db);
        for (int i = 0; i < 1500; ++i) {
            // From nothing to past a page, so that overflow pages are written too.
            QByteArray body(int(random.bounded(3000)), Qt::Uninitialized);
            for (char& c : body)
                c = char(random.bounded(256));
            db->exec(u"insert into b(body, tag) values(?, ?)"_s, {body, u"标签%1"_s.arg(i % 37)});
        }
        db->exec(u"delete from b where id % 5 = 0"_s);
        t.commit();
    }
    const QString summary = u"select count(*), sum(length(body)), hex(max(body)), count(distinct tag) from b;"_s;
    const auto ours = [&] {
        const Row r = db->query(summary.chopped(1)).rows.at(0);
        QStringList cells;
        for (int i = 0; i < 4; ++i)
            cells << r.value(i).toString();
        return cells.join(u'|').toStdString();
    };
    const std::string written = ours();
    db.reset();
    const QString password = u"pw"_s;
    EXPECT_EQ(askTheEngine(path(), password, u"pragma integrity_check;"_s + summary), "ok\n" + written);

    // The engine writes, in the same file and in one of its own making; this program reads.
    EXPECT_EQ(askTheEngine(path(), password,
                           u"insert into b(body, tag) select body, '引擎' || tag from b where id < 300;"
                           u"update b set body = zeroblob(2500) where id = 1;"_s),
              "");
    const QString made = dir.path() + u"/made.db"_s;
    EXPECT_EQ(askTheEngine(made, password,
                           u"create table m (v text); insert into m values ('由引擎写的'), (hex(randomblob(900)));"_s),
              "");
    db = std::make_unique<Db>(path(), password);
    EXPECT_EQ(db->scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(db->scalar(u"select count(*) from b where tag like '引擎%'"_s).toInt(),
              db->scalar(u"select count(*) from b where id < 300 and tag not like '引擎%'"_s).toInt());
    EXPECT_EQ(db->scalar(u"select length(body) from b where id = 1"_s).toInt(), 2500);
    Db theirs(made, password);
    EXPECT_EQ(theirs.scalar(u"select group_concat(length(v)) from m"_s).toString(), u"5,1800"_s);

    // A wrong key is still refused: the check of each page is not skipped.
    db.reset();
    EXPECT_THROW(Db(path(), u"pw2"_s), DbError);
}

// A table well past the cache, so that a second reading goes to the file.
void fillPastTheCache(Db& db, int n, const QString& text) {
    Transaction t(db);
    db.exec(u"delete from t"_s);
    for (int i = 0; i < 4000; ++i)
        db.exec(u"insert into t(id, name, n) values(?, ?, ?)"_s, {i + 1, text.repeated(1 + i % 900), n});
    t.commit();
}

std::string wholeTable(Db& db) {
    const Row r = db.query(u"select count(*), sum(length(name)), sum(n), min(name), max(name) from t"_s).rows.at(0);
    QStringList cells;
    for (int i = 0; i < 5; ++i)
        cells << r.value(i).toString().left(12);
    return cells.join(u'|').toStdString();
}

// Pages read ahead are kept only while the connection holds the file
// against writers: what another connection wrote in between is read, not
// what was read ahead before.
TEST_F(DbTest, AReadingAfterAnotherConnectionWroteSeesWhatItWrote) {
    fillPastTheCache(*db, 1, u"a"_s);
    Db other(path(), u"pw"_s);
    other.exec(u"pragma cache_size=20"_s);
    const std::string first = wholeTable(other);
    EXPECT_EQ(first, "4000|1702000|4000|a|aaaaaaaaaaaa");
    fillPastTheCache(*db, 2, u"b"_s);
    EXPECT_EQ(wholeTable(other), "4000|1702000|8000|b|bbbbbbbbbbbb");
    EXPECT_EQ(other.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
}

// Its own writes go into what it read ahead: in the middle of a
// transaction whose changes no longer fit the cache, and once rolled back.
TEST_F(DbTest, ItsOwnWritesAndARollbackAreReadAsTheFileHasThem) {
    fillPastTheCache(*db, 1, u"a"_s);
    db->exec(u"pragma cache_size=20"_s);
    {
        Transaction t(*db);
        EXPECT_EQ(wholeTable(*db), "4000|1702000|4000|a|aaaaaaaaaaaa");
        db->exec(u"update t set name = replace(name, 'a', 'c'), n = 3"_s);
        EXPECT_EQ(wholeTable(*db), "4000|1702000|12000|c|cccccccccccc");
        db->exec(u"delete from t where id > 2000"_s);
        EXPECT_EQ(wholeTable(*db), "2000|831000|6000|c|cccccccccccc");
    } // not committed: rolled back
    EXPECT_EQ(wholeTable(*db), "4000|1702000|4000|a|aaaaaaaaaaaa");
    EXPECT_EQ(db->scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
}

TEST_F(DbTest, ThrowInsideTransactionLeavesNoRow) {
    try {
        Transaction t(*db);
        db->exec(QStringLiteral("insert into t(name) values(?)"), {QStringLiteral("a")});
        throw std::runtime_error("fails mid-save");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from t")), 0);
    EXPECT_FALSE(db->inTransaction());
}

// An amount the file cannot keep exactly is refused as it is bound, and the
// save it belongs to rolls back whole.
TEST_F(DbTest, AnAmountBeyondWhatTheFileKeepsIsNeverWritten) {
    const Currency top = *Currency::parse(u"549755813887.9999");
    try {
        Transaction t(*db);
        db->exec(u"insert into t(name, m) values('top', ?)"_s, {bindable(top)});
        db->exec(u"insert into t(name, m) values('beyond', ?)"_s, {bindable(top + Currency::fromRaw(1))});
        t.commit();
        ADD_FAILURE() << "written";
    } catch (const MoneyOverflow& e) {
        EXPECT_TRUE(e.text().contains(u"549755813887.9999"_s)) << e.text().toStdString();
    }
    EXPECT_EQ(db->count(u"select count(*) from t"_s), 0);
    db->exec(u"insert into t(name, m) values('top', ?)"_s, {bindable(top)});
    EXPECT_EQ(db->first(u"select m from t"_s)->money(u"m"), top);
}

// Every amount near the top of the range, near its foot and near 2^38
// units (where doubles twice as close start) is written as the program binds
// it and reads back as it was, row by row and cell by cell; the whole
// amounts among them the engine keeps as integers.
TEST_F(DbTest, EveryAmountNearTheEdgesOfTheRangeReadsBackAsWritten) {
    const std::int64_t span = 10000;
    const std::int64_t twoTo38 = (std::int64_t{1} << 38) * Currency::Scale;
    Transaction tx(*db);
    for (const std::int64_t from :
         {Currency::MaxStoredRaw - 2 * span, -Currency::MaxStoredRaw, twoTo38 - span})
        for (std::int64_t raw = from; raw <= from + 2 * span; ++raw)
            db->exec(u"insert into t(n, m) values(?, ?)"_s,
                     {qlonglong(raw), bindable(Currency::fromRaw(raw))});
    std::int64_t rows = 0;
    std::optional<std::int64_t> firstOff;
    db->forEachRow(u"select n, m from t"_s, {}, [&](const Cells& c) {
        ++rows;
        if (!firstOff && c.money(1).raw() != c.integer(0))
            firstOff = c.integer(0);
    });
    EXPECT_EQ(rows, 3 * (2 * span + 1));
    EXPECT_FALSE(firstOff) << *firstOff;
    for (const Row& r : db->query(u"select n, m from t where n % 7 = 0"_s).rows)
        ASSERT_EQ(r.money(u"m").raw(), r.integer(u"n"));
}

// A whole number read as money is exact to the last unit, and one whose
// ten-thousandths leave the 64-bit range is refused, not wrapped.
TEST_F(DbTest, WholeNumbersReadAsMoneyAreExactOrRefused) {
    const auto row = *db->first(u"select 922337203685477 as kept, 922337203685478 as beyond"_s);
    EXPECT_EQ(row.money(u"kept"), Currency::fromRaw(9223372036854770000));
    EXPECT_THROW(row.money(u"beyond"), MoneyOverflow);
    db->forEachRow(u"select 922337203685477, -922337203685478"_s, {}, [](const Cells& c) {
        EXPECT_EQ(c.money(0), Currency::fromRaw(9223372036854770000));
        EXPECT_THROW(c.money(1), MoneyOverflow);
    });
}

TEST_F(DbTest, NestedTransactionJoinsTheOuterOne) {
    {
        Transaction outer(*db);
        {
            Transaction inner(*db);
            EXPECT_FALSE(inner.owns());
            db->exec(QStringLiteral("insert into t(name) values('x')"));
            inner.commit(); // leaves the commit to the outer one
        }
        EXPECT_TRUE(db->inTransaction());
        // The outer one is left without commit: everything goes.
    }
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from t")), 0);
    {
        Transaction outer(*db);
        db->exec(QStringLiteral("insert into t(name) values('y')"));
        outer.commit();
    }
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from t")), 1);
}

TEST_F(DbTest, QuotedValuesAreStoredAndFoundAsTyped) {
    const QString name = QStringLiteral("O'Brien's \"诺基亚\" ' or 1=1 --");
    db->exec(QStringLiteral("insert into t(name, n, m) values(?,?,?)"),
             {name, 7, bindable(Currency::fromRaw(12345))});
    auto row = db->first(QStringLiteral("select * from t where name=?"), {name});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"NAME"), name);
    EXPECT_EQ(row->integer(u"n"), 7);
    EXPECT_EQ(row->money(u"m"), Currency::fromRaw(12345));
    EXPECT_EQ(db->lastInsertId(), row->integer(u"ID"));
    EXPECT_THROW(row->value(u"nosuch"), DbError);
}

TEST_F(DbTest, WrongPasswordAndPlainOpenFail) {
    db.reset();
    EXPECT_THROW(Db(path(), QStringLiteral("other")), DbError);
    EXPECT_THROW(Db(path(), QString()), DbError);
    EXPECT_THROW(Db(dir.path() + QStringLiteral("/missing.db"), QStringLiteral("pw")), DbError);
    EXPECT_NO_THROW(Db(path(), QStringLiteral("pw")));
}

TEST_F(DbTest, WrongParameterCountIsAnError) {
    EXPECT_THROW(db->exec(QStringLiteral("insert into t(name) values(?)"), {}), DbError);
}

// Results share their column list while one statement keeps its names; a
// statement prepared again, perhaps at the same address, for another select
// must not read under the old names.
// A walk reading cells by number sees each stored value as a Row does,
// whatever type the value was stored with.
TEST_F(DbTest, CellsReadAsRowsDo) {
    db->execScript(QStringLiteral("insert into t(name,n,m) values (null,null,null), ('12.3456',7,0.1), "
                                  "('-0.5',-3,1234567.8901), ('abc',2,2.00005), ('甲',0,-0.0001);"));
    const QString sql = QStringLiteral("select name, n, m from t order by id");
    const Result rows = db->query(sql);
    int i = 0;
    EachRow(*db, sql, [&](const Cells& c) {
        const Row& r = rows.rows.at(i++);
        for (int col = 0; col < 3; ++col) {
            const QString name = rows.columns->names().at(col);
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(i).arg(name).toStdString());
            EXPECT_EQ(c.isNull(col), r.isNull(name));
            if (col != 2) { // a real's text is the database's: read it as money
                EXPECT_EQ(c.text(col), r.text(name));
            }
            EXPECT_EQ(c.money(col), r.money(name));
            if (col == 1) {
                EXPECT_EQ(c.integer(col), r.integer(name));
            }
        }
    });
    EXPECT_EQ(i, 5);
}

TEST_F(DbTest, ColumnNamesFollowEachSelect) {
    db->execScript(QStringLiteral("insert into t(name,n,m) values('a',1,1.5),('b',2,2.5);"));
    for (int round = 0; round < 3; ++round) {
        auto first = db->query(QStringLiteral("select id, name from t order by id"));
        EXPECT_EQ(first.columns->names(), (QStringList{u"id"_s, u"name"_s}));
        db->clearCache();
        auto second = db->query(QStringLiteral("select n as x, m from t order by id"));
        EXPECT_EQ(second.columns->names(), (QStringList{u"x"_s, u"m"_s}));
        EXPECT_EQ(second.rows.at(1).integer(u"x"), 2);
        db->clearCache();
    }
    auto row = db->first(QStringLiteral("select name from t order by id"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"name"), u"a"_s);
    // Reading only the first row leaves the statement ready for the next run.
    EXPECT_EQ(db->first(QStringLiteral("select name from t order by id desc"))->text(u"name"), u"b"_s);
    EXPECT_EQ(db->first(QStringLiteral("select name from t order by id"))->text(u"name"), u"a"_s);
}

class DataSetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db->execScript(QStringLiteral("insert into t(name,n) values('b',2),('a',2),('c',1),(null,3);"));
        ds = std::make_unique<DataSet>(*db);
        ds->setTable(QStringLiteral("t"));
        ds->open(QStringLiteral("select * from t order by id"));
    }
    QStringList names() const {
        QStringList l;
        for (const Row& r : ds->rows())
            l << (r.isNull(u"name") ? QStringLiteral("-") : r.text(u"name"));
        return l;
    }
    std::unique_ptr<DataSet> ds;
};

TEST_F(DataSetTest, SortsByTwoColumnsKeepingTheCurrentRow) {
    ds->setCurrent(1); // 'a'
    ds->sort({{QStringLiteral("n"), true}, {QStringLiteral("name"), false}});
    EXPECT_EQ(names(), (QStringList{u"c"_s, u"b"_s, u"a"_s, u"-"_s}));
    EXPECT_EQ(ds->currentRow().text(u"name"), u"a"_s);
    ds->sort({{QStringLiteral("name"), true}});
    EXPECT_EQ(names(), (QStringList{u"-"_s, u"a"_s, u"b"_s, u"c"_s}));
}

TEST_F(DataSetTest, AppendPostShowsAndWritesTheRow) {
    ds->append();
    ds->setValue(u"name", QStringLiteral("新'行"));
    ds->setValue(u"n", 9);
    ds->post();
    EXPECT_EQ(ds->rowCount(), 5);
    EXPECT_EQ(ds->currentRow().text(u"name"), u"新'行"_s);
    qint64 id = ds->currentRow().integer(u"id");
    EXPECT_GT(id, 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select name from t where id=?"), {id}).toString(), u"新'行"_s);
}

TEST_F(DataSetTest, EditWritesExactlyTheCurrentRow) {
    ds->setCurrent(2);
    ds->edit();
    ds->setValue(u"name", QStringLiteral("z"));
    ds->post();
    auto all = db->query(QStringLiteral("select name from t order by id"));
    QStringList stored;
    for (const Row& r : all.rows)
        stored << r.text(u"name");
    EXPECT_EQ(stored, (QStringList{u"b"_s, u"a"_s, u"z"_s, QString()}));
    EXPECT_EQ(ds->row(2).text(u"name"), u"z"_s);
}

TEST_F(DataSetTest, RemoveDeletesTheCurrentRowAndSumAddsAColumn) {
    EXPECT_EQ(ds->sum(u"n"), Currency(8));
    ds->setCurrent(0);
    ds->removeCurrent();
    EXPECT_EQ(ds->rowCount(), 3);
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from t where name='b'")), 0);
    EXPECT_EQ(ds->currentRow().text(u"name"), u"a"_s);
}

// A dialog posts what its boxes give: text, money, whole numbers, a flag.
// The row must read back as a load of the same row would, or the grid shows
// it blank and the sums and checks read 0.
TEST_F(DataSetTest, PostedValuesReadBackAsTheStoredRow) {
    struct Case {
        const char* what;
        bool append;
        QVariant m, n;
    };
    const Case cases[] = {
        {"money on edit", false, QVariant::fromValue(Currency::parse(u"33.5"_s).value()), QVariant(4)},
        {"text on edit", false, QVariant(u"33.5"_s), QVariant(u"4"_s)},
        {"money on append", true, QVariant::fromValue(Currency::parse(u"33.5"_s).value()), QVariant(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds->setCurrent(0);
        if (c.append)
            ds->append();
        else
            ds->edit();
        ds->setValue(u"m", c.m);
        ds->setValue(u"n", c.n);
        ds->post();
        auto stored = db->first(u"select * from t where id=?"_s, {ds->currentRow().value(u"id")});
        ASSERT_TRUE(stored);
        for (const char* col : {"m", "n"}) {
            const QString name = QString::fromLatin1(col);
            EXPECT_EQ(ds->currentRow().value(name).typeId(), stored->value(name).typeId()) << col;
            EXPECT_EQ(ds->currentRow().value(name), stored->value(name)) << col;
        }
        EXPECT_DOUBLE_EQ(ds->currentRow().value(u"m").toDouble(), 33.5);
    }
    // Row 0 was edited twice, one row appended.
    EXPECT_EQ(ds->sum(u"m"), Currency::parse(u"67"_s).value());
}

// A post or a removal inside a save that rolls back later leaves the list as
// it was, with no refresh by the window.
TEST_F(DataSetTest, RolledBackWritesLeaveTheListAsItWas) {
    const QStringList before = names();
    try {
        Transaction t(*db);
        ds->setCurrent(0);
        ds->edit();
        ds->setValue(u"name", u"x"_s);
        ds->post();
        ds->append();
        ds->setValue(u"name", u"y"_s);
        ds->post();
        ds->setCurrent(1);
        ds->removeCurrent();
        EXPECT_EQ(names(), (QStringList{u"x"_s, u"c"_s, u"-"_s, u"y"_s}));
        throw std::runtime_error("the save fails after the posts");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(names(), before);
    EXPECT_EQ(db->count(u"select count(*) from t"_s), 4);
    // A committed post stays, and a later rollback does not undo it.
    {
        Transaction t(*db);
        ds->setCurrent(0);
        ds->edit();
        ds->setValue(u"name", u"kept"_s);
        ds->post();
        t.commit();
    }
    try {
        Transaction t(*db);
        throw std::runtime_error("another save fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ds->row(0).text(u"name"), u"kept"_s);
}

// The list keeps its rows by column; every value must read back as the
// select returns it, of the same type, whatever mix of kinds a column holds:
// texts that repeat, Chinese, beyond the first plane, empty, long; whole and
// real numbers in one column; a blob; null. So after a sort and a removal.
TEST_F(DataSetTest, EveryValueReadsBackAsTheSelectReturnsIt) {
    db->execScript(QStringLiteral("create table v (id integer primary key, a, b, c);"));
    const QVariantList kinds = {u"总仓"_s,
                                u"总仓"_s,
                                u"SN-0001"_s,
                                7,
                                2.5,
                                QVariant(),
                                u""_s,
                                u"😀a"_s,
                                QByteArray("\x01\x00z", 3),
                                u"苹果 iPhone 15 Pro Max 256G 星光色"_s,
                                -1,
                                1e300,
                                QString(300, u'长')};
    Transaction t(*db);
    for (int i = 0; i < 600; ++i)
        db->exec(u"insert into v(a,b,c) values(?,?,?)"_s,
                 {kinds[i % kinds.size()], kinds[(i * 7) % kinds.size()],
                  i % 5 == 0 ? QVariant(u"总仓"_s) : QVariant(i)});
    t.commit();
    auto check = [&](const char* when, const QString& order) {
        SCOPED_TRACE(when);
        const Result expected = db->query(u"select * from v order by "_s + order);
        ASSERT_EQ(ds->rowCount(), expected.size());
        for (int r = 0; r < ds->rowCount(); ++r)
            for (int c = 0; c < expected.columns->size(); ++c) {
                const QVariant want = expected.rows[r].value(c);
                const QVariant got = ds->row(r).value(c);
                ASSERT_EQ(got.typeId(), want.typeId()) << r << " " << c;
                ASSERT_EQ(got, want) << r << " " << c;
                ASSERT_EQ(ds->cell(r, c), want) << r << " " << c;
            }
    };
    ds->setTable(u"v"_s);
    ds->open(u"select * from v order by id"_s);
    check("loaded", u"id"_s);
    ds->sort({{u"c"_s, false}, {u"id"_s, true}});
    ds->setCurrent(3);
    const qint64 gone = ds->currentRow().integer(u"id");
    ds->removeCurrent();
    EXPECT_EQ(db->count(u"select count(*) from v where id=?"_s, {gone}), 0);
    // The order the sort gave: numbers before texts the way the list compares them.
    ds->sort({{u"id"_s, true}});
    check("sorted and one removed", u"id"_s);
    Currency total;
    for (const Row& r : db->query(u"select c from v"_s).rows)
        total += Currency::fromDouble(r.value(u"c").toDouble());
    EXPECT_EQ(ds->sum(u"c"), total);
}

// A long list is held in about the bytes of its values, not a variant each.
TEST_F(DataSetTest, ALongListHoldsLittleMoreThanItsValues) {
    db->execScript(
        QStringLiteral("create table l (id integer primary key, ck text, sn text, sl integer, je real);"));
    Transaction t(*db);
    qint64 values = 0;
    const QStringList warehouses = {u"总仓"_s, u"一号门店"_s, u"二号门店"_s};
    for (int i = 0; i < 20000; ++i) {
        const QString ck = warehouses[i % 3];
        const QString sn = u"35"_s + QString::number(i).rightJustified(13, u'0');
        db->exec(u"insert into l(ck,sn,sl,je) values(?,?,?,?)"_s, {ck, sn, i % 7, i * 1.25});
        values += 8 + ck.toUtf8().size() + sn.toUtf8().size() + 8 + 8;
    }
    t.commit();
    ds->open(u"select * from l"_s);
    EXPECT_LT(ds->bytesHeld(), 2 * values);
}

} // namespace

// Loading a list again tells its views once, and a select that fails leaves
// the list closed rather than showing the rows of the last load.
TEST_F(DataSetTest, ReloadResetsOnceAndAFailureLeavesTheListClosed) {
    int resets = 0;
    QObject::connect(ds.get(), &DataSet::reset, [&] { ++resets; });
    ds->setCurrent(2);
    ds->reload(QStringLiteral("select * from t where n=? order by id"), {2});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"a"_s}));
    EXPECT_EQ(ds->current(), 0);
    EXPECT_THROW(ds->reload(QStringLiteral("select * from no_such_table")), DbError);
    EXPECT_FALSE(ds->isOpen());
    EXPECT_EQ(ds->rowCount(), 0);
    EXPECT_EQ(ds->current(), -1);
}
