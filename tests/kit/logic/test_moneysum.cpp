#include "kit/db/moneysum.h"

#include "kit/db/cells.h"
#include "kit/db/dataset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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

// Past the top of the range neighbouring REALs lie more than a
// ten-thousandth apart (three figures of 381523822124.435 add up to
// 1144571466373.305, whose nearest REAL reads back as .3049): the aggregate
// gives such a sum exact, of either sign, however the program reads a
// result, and the engine's arithmetic still takes it as a number. Past what
// Currency holds, the statement says so instead of giving a figure.
TEST_F(MoneySumTest, ASumPastTheRangeIsCarriedExactly) {
    db->exec(u"insert into t (k, a) values ('p', 381523822124.435), ('p', 381523822124.435), "
             u"('p', 381523822124.435), ('n', -381523822124.435), ('n', -381523822124.435), "
             u"('n', -381523822124.435), ('just', 549755813887.9999), ('just', 0.0001), "
             u"('back', 549755813887.9999), ('back', 0.0001), ('back', -0.0001), "
             u"('mixed', 549755813887.9999), ('mixed', -549755813887.9999), ('mixed', -549755813887.9999), "
             u"('mixed', -0.0002)"_s);
    // 1677 of the largest stored figure and the rest: the largest Currency.
    db->exec(u"with recursive n(i) as (select 1 union all select i+1 from n where i<1677) "
             u"insert into t (k, a) select 'top', 549755813887.9999 from n"_s);
    db->exec(u"insert into t (k, a) values ('top', 396703795301.7484)"_s);
    db->exec(u"insert into t (k, a) select 'over', a from t where k='top'"_s);
    db->exec(u"insert into t (k, a) values ('over', 0.0001)"_s);
    ASSERT_NE(Currency::fromDouble(1144571466373.305), C("1144571466373.305"));
    const struct {
        const char* key;
        const char* sum;
    } cases[] = {
        {"p", "1144571466373.305"},       {"n", "-1144571466373.305"},   {"just", "549755813888"},
        {"back", "549755813887.9999"},    {"mixed", "-549755813888.0001"}, {"top", "922337203685477.5807"},
    };
    const QString sum = u"select money_sum(a) as s from t where k=?"_s;
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const Currency exact = C(c.sum);
        EXPECT_EQ(db->first(sum, {key})->money(u"s"), exact) << c.key;
        EXPECT_EQ(SumMoney(*db, sum, {key}), exact) << c.key;
        const QVariant v = db->scalar(sum, {key});
        EXPECT_EQ(v.toString(), exact.toString()) << c.key;
        EXPECT_DOUBLE_EQ(v.toDouble(), exact.toDouble()) << c.key;
        EXPECT_DOUBLE_EQ(db->scalar(u"select money_sum(a)*1.0 from t where k=?"_s, {key}).toDouble(),
                         exact.toDouble())
            << c.key;
    }

    // Every sum around the top, of two figures bound as the program binds
    // them: the last kept as a REAL and the first carried past it.
    db->execScript(u"create table pair (raw integer, a real);"_s);
    {
        Transaction tx(*db);
        for (qint64 raw = Currency::MaxStoredRaw - 3000; raw <= Currency::MaxStoredRaw + 3000; ++raw)
            for (const qint64 total : {raw, -raw})
                for (const qint64 part : {total / 2, total - total / 2})
                    db->exec(u"insert into pair values (?, ?)"_s, {total, bindable(Currency::fromRaw(part))});
        tx.commit();
    }
    int swept = 0;
    std::optional<qint64> firstOff;
    db->forEachRow(u"select raw, money_sum(a) from pair group by raw"_s, {}, [&](const Cells& c) {
        ++swept;
        if (!firstOff && c.money(1).raw() != c.integer(0))
            firstOff = c.integer(0);
    });
    for (const Row& r : db->query(u"select raw, money_sum(a) as s from pair group by raw"_s).rows)
        if (!firstOff && r.money(u"s").raw() != r.integer(u"raw"))
            firstOff = r.integer(u"raw");
    EXPECT_EQ(swept, 2 * 6001);
    EXPECT_FALSE(firstOff) << *firstOff;

    // A list of them: each cell, the sum under the column and the order by it.
    DataSet list(*db);
    list.open(u"select k, money_sum(a) as s from t where k in ('p','n','just','back','mixed') group by k"_s);
    ASSERT_EQ(list.rowCount(), 5);
    for (const Row& r : list.rows())
        EXPECT_EQ(r.money(u"s"), C(std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) {
                                       return r.text(u"k") == QLatin1StringView(c.key);
                                   })->sum))
            << r.text(u"k").toStdString();
    EXPECT_EQ(list.sum(u"s"), C("549755813887.9998"));
    list.sort({{u"s"_s, true}});
    QStringList order;
    for (const Row& r : list.rows())
        order << r.text(u"k");
    EXPECT_EQ(order, (QStringList{u"n"_s, u"mixed"_s, u"back"_s, u"just"_s, u"p"_s}));
    list.open(u"select k, money_sum(a) as s from t where k in ('p','top') group by k"_s);
    EXPECT_THROW(list.sum(u"s"), MoneyOverflow);

    // A sum of such sums (an account's sales and returns together) adds
    // each exactly, not the REAL nearest it.
    EXPECT_EQ(MoneyValue(db->scalar(u"select money_sum(s) from (select money_sum(a) as s from t where k='p' "
                                    u"union all select money_sum(a) from t where k='just')"_s)),
              C("1694327280261.305"));

    // Past what Currency holds, no figure.
    try {
        db->scalar(sum, {u"over"_s});
        ADD_FAILURE() << "a sum past the 64-bit range was given";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(MoneySumTooLargeText())) << e.text().toStdString();
    }

    // A running sum kept as whole ten-thousandths and a REAL rest.
    const struct {
        QVariant whole, rest;
        const char* money; // null: no value
    } kept[] = {
        {qint64{11445714663733050}, 0.0, "1144571466373.305"},
        {qint64{-11445714663733050}, 0.0, "-1144571466373.305"},
        {qint64{5}, 0.0, "0.0005"},
        {QVariant(), 0.0, nullptr},
    };
    for (const auto& k : kept) {
        const QVariant v = db->scalar(u"select money_of(?, ?)"_s, {k.whole, k.rest});
        if (!k.money) {
            EXPECT_TRUE(v.isNull());
            continue;
        }
        EXPECT_EQ(MoneyValue(v), C(k.money)) << k.money;
    }
    EXPECT_THROW(db->scalar(u"select money_of(1e19, 0)"_s), DbError);
}

// The range a total may take lies as far from zero below as above: the sum of
// the top figure's opposite and one ten-thousandth more is as far past it as
// the top and one more, in SQL, in a list's sum and in a total worked out
// in the program, though Currency itself holds -922337203685477.5808.
TEST_F(MoneySumTest, ATotalIsPastTheRangeAsFarFromZeroOnEitherSide) {
    db->exec(u"with recursive n(i) as (select 1 union all select i+1 from n where i<1677) "
             u"insert into t (k, a) select 'top', 549755813887.9999 from n"_s);
    db->exec(u"insert into t (k, a) values ('top', 396703795301.7484)"_s);
    db->exec(u"insert into t (k, a) select 'bottom', -a from t where k='top'"_s);
    const struct {
        const char* name;
        const char* sign; // of every figure summed
        const char* extra; // one more figure, or none
        const char* total; // null: past the range
    } cases[] = {
        {"the top", "", nullptr, "922337203685477.5807"},
        {"its opposite", "-", nullptr, "-922337203685477.5807"},
        {"one past the top", "", "0.0001", nullptr},
        {"one past its opposite", "-", "-0.0001", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(*c.sign ? "bottom" : "top");
        db->exec(u"delete from t where k='extra'"_s);
        if (c.extra)
            db->exec(u"insert into t (k, a) values ('extra', ?)"_s, {C(c.extra).toDouble()});
        const QString sql = u"select money_sum(a) as s from t where k in (?, 'extra')"_s;
        DataSet list(*db);
        list.open(u"select a as s from t where k in (?, 'extra')"_s, {key});
        MoneyTotal total;
        for (const Row& r : list.rows())
            total += r.money(u"s");
        if (c.total) {
            EXPECT_EQ(db->first(sql, {key})->money(u"s"), C(c.total));
            EXPECT_EQ(list.sum(u"s"), C(c.total));
            EXPECT_EQ(total.money(), C(c.total));
        } else {
            EXPECT_THROW(db->scalar(sql, {key}), DbError);
            EXPECT_THROW(list.sum(u"s"), MoneyOverflow);
            EXPECT_EQ(total.money(), std::nullopt);
            EXPECT_THROW(total.value(), MoneyOverflow);
        }
    }
}

} // namespace
