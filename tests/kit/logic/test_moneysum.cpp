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

} // namespace
