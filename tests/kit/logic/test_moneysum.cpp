#include "kit/db/moneysum.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Currency C(const char* s) {
    return *Currency::parse(QString::fromLatin1(s));
}

class MoneySumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Db>(dir.path() + u"/t.db"_s, u"pw"_s, Db::Mode::Create);
        db->execScript(u"create table t (k text, a real, b real);"_s);
    }
    Currency read(const char* column, const QString& key = u"x"_s) {
        return db->first(u"select %1 from t where k=?"_s.arg(QString::fromLatin1(column)), {key})
            ->money(QString::fromLatin1(column));
    }
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
};

// Eight amounts of 68719476735.9999 add up to 549755813887.9992, just under
// the top of the range; the engine's sum of the rows gives .9991.
const char* const Eighth = "68719476735.9999";
const char* const EightTimes = "549755813887.9992";

TEST_F(MoneySumTest, ASumOfStoredFiguresIsExact) {
    for (int i = 0; i < 8; ++i)
        db->exec(u"insert into t (k, a) values ('x', ?)"_s, {bindable(C(Eighth))});
    db->exec(u"insert into t (k, a) values ('x', null)"_s);
    ASSERT_NE(db->first(u"select sum(a) as s from t"_s)->money(u"s"), C(EightTimes));
    EXPECT_EQ(SumMoney(*db, u"select a from t where k=?"_s, {u"x"_s}), C(EightTimes));
    EXPECT_EQ(SumMoney(*db, u"select a from t where k=?"_s, {u"none"_s}), Currency());
}

TEST_F(MoneySumTest, ARunningSumKeptInARowStaysExact) {
    db->exec(u"insert into t (k, a, b) values ('x', 0, null), ('y', 0, 0), ('sql', 0, 0)"_s);
    // Rounded to four places in SQL, this running sum ends at .0129.
    for (const char* amount : {"338864889512.3229", "112446488301.6901"}) {
        EXPECT_EQ(AddToMoney(*db, u"t", u"k", u"x"_s, {{u"a", C(amount)}, {u"b", C(amount)}}), 1);
        db->exec(u"update t set a=round(a+?,4) where k='sql'"_s, {bindable(C(amount))});
    }
    ASSERT_NE(read("a", u"sql"_s), C("451311377814.013"));
    EXPECT_EQ(read("a"), C("451311377814.013"));
    // A figure without a value keeps none, as SQL arithmetic leaves it.
    EXPECT_TRUE(db->first(u"select b from t where k='x'"_s)->isNull(u"b"));
    EXPECT_EQ(read("a", u"y"_s), Currency());
    EXPECT_EQ(AddToMoney(*db, u"t", u"k", u"none"_s, {{u"a", C("1")}}), 0);

    // Past the top of the range: refused before any row is written.
    db->exec(u"update t set a=? where k='y'"_s, {bindable(C("549755813887"))});
    db->exec(u"insert into t (k, a, b) values ('y', 0, 0)"_s);
    EXPECT_THROW(AddToMoney(*db, u"t", u"k", u"y"_s, {{u"b", C("1")}, {u"a", C("1")}}), MoneyOverflow);
    EXPECT_EQ(db->count(u"select count(*) from t where k='y' and b=0"_s), 2);
    EXPECT_EQ(AddToMoney(*db, u"t", u"k", u"y"_s, {{u"a", C("0.9999")}}), 2);
    EXPECT_EQ(db->first(u"select max(a) as a from t"_s)->money(u"a"), C("549755813887.9999"));
}


// The enquiries' aggregate: exact where the engine's sum drifts, null for no
// figure as sum(), integers as whole units, a figure times a quantity, and a
// figure off the four places kept whole.
TEST_F(MoneySumTest, TheSqlAggregateAddsTenThousandthsExactly) {
    for (int i = 0; i < 8; ++i)
        db->exec(u"insert into t (k, a, b) values ('x', ?, ?)"_s, {bindable(C(Eighth)), i % 2 ? 3 : 1});
    db->exec(u"insert into t (k, a, b) values ('x', null, 1), ('x', -5, null), ('y', 0.0001, 2), ('y', -2, 1)"_s);
    const struct {
        const char* sql;
        const char* sum; // null: no value
    } cases[] = {
        {"select money_sum(a) from t where k='x'", "549755813882.9992"},
        {"select money_sum(a) from t where k='x' and b=1", "274877906943.9996"},
        {"select money_sum(a, b) from t where k='x' and rowid<=3", "343597383679.9995"},
        {"select money_sum(a, b) from t where k='y'", "-1.9998"},
        {"select money_sum(a) from t where k='none'", nullptr},
        {"select money_sum(a) from t where k='x' and a is null", nullptr},
        {"select money_sum(x) from (select 0.1 as x union all select 0.2)", "0.3"},
        {"select money_sum(2)", "2"},
        {"select money_sum(2, 3)", "6"},
    };
    for (const auto& c : cases) {
        const QVariant v = db->scalar(QString::fromLatin1(c.sql));
        if (!c.sum) {
            EXPECT_TRUE(v.isNull()) << c.sql;
            continue;
        }
        EXPECT_EQ(v.typeId(), QMetaType::Double) << c.sql;
        EXPECT_EQ(Currency::fromDouble(v.toDouble()), C(c.sum)) << c.sql;
    }
    ASSERT_NE(db->first(u"select sum(a) as s from t where k='x' and a>5"_s)->money(u"s"), C(EightTimes));
    EXPECT_EQ(db->first(u"select money_sum(a) as s from t where k='x' and a>5"_s)->money(u"s"), C(EightTimes));
    // What lies past the four places shows, as in the engine's sum.
    EXPECT_DOUBLE_EQ(db->scalar(u"select money_sum(x) from (select 0.12345 as x union all select 1)"_s).toDouble(),
                     1.12345);
}

} // namespace
