/*
 * Runs Db, Transaction and DataSet against a real database file with a password, so that stored
 * rows are checked as well as the objects' own state. Each test starts in a fresh temporary folder
 * with an empty table t; the DataSet tests add four rows and open them in id order. Writes go
 * either straight through Db or through a DataSet's append or edit, setValue and post, and a
 * separate query then shows what reached the table.
 */
#include "kit/db/dataset.h"
#include "kit/db/db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Db>(path(), QStringLiteral("pw"), Db::Mode::Create);
        db->execScript(QStringLiteral("create table t (id integer primary key, name text, n integer, m real);"));
    }
    QString path() const { return dir.path() + QStringLiteral("/t.db"); }
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and the file is closed before its folder is
    // removed.
    std::unique_ptr<Db> db;
};

TEST_F(DbTest, ThrowInsideTransactionLeavesNoRow) {
    try {
        // The throw unwinds past t before any commit, so its destructor has to do the rollback.
        Transaction t(*db);
        db->exec(QStringLiteral("insert into t(name) values(?)"), {QStringLiteral("a")});
        throw std::runtime_error("fails mid-save");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from t")), 0);
    EXPECT_FALSE(db->inTransaction());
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
    // 'x' is gone although inner.commit() ran: a joined transaction's commit stores nothing until
    // the owner commits too.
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
    db->exec(QStringLiteral("insert into t(name, n, m) values(?,?,?)"), {name, 7, bindable(Currency::fromRaw(12345))});
    auto row = db->first(QStringLiteral("select * from t where name=?"), {name});
    ASSERT_TRUE(row);
    // Columns are found whatever the case of the name: NAME here and ID below match name and id.
    EXPECT_EQ(row->text(u"NAME"), name);
    EXPECT_EQ(row->integer(u"n"), 7);
    EXPECT_EQ(row->money(u"m"), Currency::fromRaw(12345));
    EXPECT_EQ(db->lastInsertId(), row->integer(u"ID"));
    EXPECT_THROW(row->value(u"nosuch"), DbError);
}

TEST_F(DbTest, WrongPasswordAndPlainOpenFail) {
    // Closes the fixture's own connection first, so the attempts below are the only ones on the
    // file.
    db.reset();
    EXPECT_THROW(Db(path(), QStringLiteral("other")), DbError);
    EXPECT_THROW(Db(path(), QString()), DbError);
    EXPECT_THROW(Db(dir.path() + QStringLiteral("/missing.db"), QStringLiteral("pw")), DbError);
    // The right password still opens the file, which ties the first two refusals to the password
    // alone.
    EXPECT_NO_THROW(Db(path(), QStringLiteral("pw")));
}

TEST_F(DbTest, WrongParameterCountIsAnError) {
    EXPECT_THROW(db->exec(QStringLiteral("insert into t(name) values(?)"), {}), DbError);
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
    // n ascending, then name descending: c has 1, b and a share 2 and come out as b, a, and the
    // null name has 3. Row 'a' moves from index 1 to 2 and the current position has to follow it.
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
    // The test never sets id, so post() must bring the key the database assigned back into the
    // row.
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
    // The null name reads as an empty text, and QString compares null and empty as equal.
    EXPECT_EQ(stored, (QStringList{u"b"_s, u"a"_s, u"z"_s, QString()}));
    EXPECT_EQ(ds->row(2).text(u"name"), u"z"_s);
}

TEST_F(DataSetTest, RemoveDeletesTheCurrentRowAndSumAddsAColumn) {
    EXPECT_EQ(ds->sum(u"n"), Currency(8));
    ds->setCurrent(0);
    ds->removeCurrent();
    EXPECT_EQ(ds->rowCount(), 3);
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from t where name='b'")), 0);
    // With 'b' removed from index 0, the row that followed it becomes current.
    EXPECT_EQ(ds->currentRow().text(u"name"), u"a"_s);
}

} // namespace
