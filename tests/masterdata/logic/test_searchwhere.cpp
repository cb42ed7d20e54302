/*
 * Runs search criteria through SearchWhereBuilder and checks both the condition it writes and the
 * rows that condition finds in a small database. The first suite feeds a list of criteria to one
 * builder, compares the where text and its parameters, then queries through FilteredQuery. The
 * second puts one input at a time against awkward texts and compares only the rows, so it fixes
 * what a search finds and not how the SQL is worded. Both read their rows in a stated order,
 * because the found lists are compared position by position. The last tests cover FilteredQuery
 * alone and the shared SearchWhere and SearchParams.
 */
#include "masterdata/logic/searchwhere.h"

#include "support/logic/support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One call on the builder, kept as data so that a case can list several. The meaning of a and b
// depends on kind, and b stays empty for the kinds that take a single input.
struct Criterion {
    // TextOrEmpty: an empty input matches too; Equal: = whatever the mode.
    enum Kind { Text, TextOrEmpty, Equal, Range, Compare } kind;
    QString column;
    QString a;      // text, from date, or operator
    QString b = {}; // to date, or amount
};

// The builder's input with three expected results. The condition and its parameters are checked
// besides the rows, since a wrong condition could still happen to find the right rows.
struct Case {
    const char* what;
    QString select;
    // Changes only the Text and TextOrEmpty criteria: fuzzy gives like with the input between %
    // signs, exact gives = with the trimmed input.
    MatchMode mode;
    QList<Criterion> criteria;
    // Without the word where, which FilteredQuery adds; empty when no criterion asked for
    // anything.
    QString where;
    // One value for each ? in the order of the placeholders. A date range gives two, and an amount
    // is a double, not text.
    QVariantList params;
    QStringList found;
};

// GoogleTest finds this by the argument's namespace and prints the description for a failed case,
// whose test name is only a number.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

const QString colours = u"select ysmc from ys"_s;
const QString staff = u"select xm from ygxx"_s;
const MatchMode fuzzy = MatchMode::Fuzzy, exact = MatchMode::Exact;

// Expected rows follow from the data in SetUp. For example, 红_ becomes %红_%, which needs one more
// character after 红, so 红色 is found and 粉红 is not. A comparison with an empty operator adds
// nothing, which is why the last case has no jbgz in its condition.
const Case cases[] = {
    {"nothing asked",
     colours,
     fuzzy,
     {{Criterion::Text, u"ysmc"_s, u"   "_s}},
     {},
     {},
     {u"红色"_s, u"黑色"_s, u"白色"_s, u"O'Neil蓝"_s, u"粉红"_s, u"50%棉"_s}},
    {"fuzzy name",
     colours,
     fuzzy,
     {{Criterion::Text, u"ysmc"_s, u"色"_s}},
     u"ysmc like ?"_s,
     {u"%色%"_s},
     {u"红色"_s, u"黑色"_s, u"白色"_s}},
    {"exact name, trimmed",
     colours,
     exact,
     {{Criterion::Text, u"ysmc"_s, u" 红色 "_s}},
     u"ysmc=?"_s,
     {u"红色"_s},
     {u"红色"_s}},
    {"exact part finds nothing",
     colours,
     exact,
     {{Criterion::Text, u"ysmc"_s, u"红"_s}},
     u"ysmc=?"_s,
     {u"红"_s},
     {}},
    {"lower-case initials, fuzzy",
     colours,
     fuzzy,
     {{Criterion::Text, u"pyjm"_s, u"hs"_s}},
     u"pyjm like ?"_s,
     {u"%hs%"_s},
     {u"红色"_s, u"黑色"_s}},
    {"lower-case initials, exact",
     colours,
     exact,
     {{Criterion::Text, u"pyjm"_s, u"hs"_s}},
     u"pyjm=?"_s,
     {u"hs"_s},
     {}},
    {"criteria joined with and, in order",
     colours,
     fuzzy,
     {{Criterion::Text, u"ysmc"_s, u"红"_s}, {Criterion::Text, u"pyjm"_s, u"HS"_s}},
     u"ysmc like ? and pyjm like ?"_s,
     {u"%红%"_s, u"%HS%"_s},
     {u"红色"_s}},
    {"a quote is looked for",
     colours,
     fuzzy,
     {{Criterion::Text, u"ysmc"_s, u"O'"_s}},
     u"ysmc like ?"_s,
     {u"%O'%"_s},
     {u"O'Neil蓝"_s}},
    {"a quote, exact",
     colours,
     exact,
     {{Criterion::Text, u"ysmc"_s, u"O'Neil蓝"_s}},
     u"ysmc=?"_s,
     {u"O'Neil蓝"_s},
     {u"O'Neil蓝"_s}},
    {"typed % and _ stay wildcards",
     colours,
     fuzzy,
     {{Criterion::Text, u"ysmc"_s, u"红_"_s}, {Criterion::Text, u"ysmc"_s, u"%"_s}},
     u"ysmc like ? and ysmc like ?"_s,
     {u"%红_%"_s, u"%%%"_s},
     {u"红色"_s}},
    {"an empty input that must match, fuzzy: every non-null text",
     colours,
     fuzzy,
     {{Criterion::TextOrEmpty, u"pyjm"_s, u"  "_s}},
     u"pyjm like ?"_s,
     {u"%%"_s},
     {u"红色"_s, u"黑色"_s, u"白色"_s, u"O'Neil蓝"_s, u"粉红"_s, u"50%棉"_s}},
    {"an empty input that must match, exact: only empty texts",
     colours,
     exact,
     {{Criterion::TextOrEmpty, u"pyjm"_s, u""_s}},
     u"pyjm=?"_s,
     {u""_s},
     {}},
    {"equality ignores the fuzzy mode; empty adds nothing",
     colours,
     fuzzy,
     {{Criterion::Equal, u"pyjm"_s, u" HS "_s}, {Criterion::Equal, u"ysmc"_s, u""_s}},
     u"pyjm=?"_s,
     {u"HS"_s},
     {u"红色"_s, u"黑色"_s}},
    {"date range, whatever the mode",
     staff,
     exact,
     {{Criterion::Text, u"xm"_s, u""_s}, {Criterion::Range, u"rzrq"_s, u"2024-01-01"_s, u"2024-01-31"_s}},
     u"rzrq between ? and ?"_s,
     {u"2024-01-01"_s, u"2024-01-31"_s},
     {u"张三"_s, u"李四"_s}},
    {"amount comparison",
     staff,
     exact,
     {{Criterion::Compare, u"jbgz"_s, u">="_s, u"1500"_s}},
     u"jbgz>=?"_s,
     {1500.0},
     {u"张三"_s, u"王五"_s}},
    {"text, range and amount",
     staff,
     fuzzy,
     {{Criterion::Text, u"xm"_s, u"张"_s},
      {Criterion::Range, u"rzrq"_s, u"2024-01-01"_s, u"2024-12-31"_s},
      {Criterion::Compare, u"jbgz"_s, u""_s, u"0"_s}},
     u"xm like ? and rzrq between ? and ?"_s,
     {u"%张%"_s, u"2024-01-01"_s, u"2024-12-31"_s},
     {u"张三"_s}},
};

class SearchWhereTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The values sit on the edges the cases ask about: 2024-01-31 is the last day of the range
        // and is found, 2024-02-01 is just outside; 1500 meets >=1500 and 1200 does not. The case
        // without a condition expects exactly these six colours, so ys has to be empty beforehand.
        tp.db().execScript(u"insert into ys (ysmc, pyjm) values ('红色','HS'),('黑色','HS'),('白色','BS'),"
                           "('O''Neil蓝','ONL'),('粉红','FH'),('50%棉','50M');"
                           "insert into ygxx (gh, xm, rzrq, jbgz) values ('01','张三','2024-01-01',1500),"
                           "('02','李四','2024-01-31',1200),('03','王五','2024-02-01',2000);"_s);
    }
    TempProgram tp;
};

TEST_P(SearchWhereTest, BuildsTheConditionAndFindsTheRows) {
    const Case& c = GetParam();
    // One builder takes all criteria of the case, so conditions and parameters pile up in list
    // order and each value meets its own placeholder.
    SearchWhereBuilder b(c.mode);
    for (const Criterion& k : c.criteria) {
        if (k.kind == Criterion::Text)
            b.text(k.column, k.a);
        else if (k.kind == Criterion::TextOrEmpty)
            b.text(k.column, k.a, EmptyInput::Match);
        else if (k.kind == Criterion::Equal)
            b.equals(k.column, k.a);
        else if (k.kind == Criterion::Range)
            b.dateRange(k.column, QDate::fromString(k.a, Qt::ISODate), QDate::fromString(k.b, Qt::ISODate));
        else
            b.compare(k.column, k.a, k.b.toDouble());
    }
    SearchCondition cond = b.result();
    EXPECT_EQ(cond.where, c.where);
    EXPECT_EQ(cond.params, c.params);
    QStringList found;
    // Ids follow the order of insertion, so found can be compared as a list.
    for (const Row& r :
         tp.db().query(FilteredQuery(c.select, cond.where, {}, u"order by id"_s), cond.params).rows)
        found << r.value(0).toString();
    EXPECT_EQ(found, c.found);
}

// Cases are named by index because the descriptions hold blanks and commas, which a GoogleTest
// name may not.
INSTANTIATE_TEST_SUITE_P(Criteria, SearchWhereTest, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::to_string(p.index); });

// What the shop's file has always found, the server finds too, in the same
// order: case is ignored for Latin letters only, a backslash is a plain
// character, a blank kept at a text's end counts, an empty text is not a
// missing one, and texts sort by their bytes with the missing ones first.
struct EngineCase {
    const char* what;
    MatchMode mode;
    QString column;
    QString input;
    // With Skip an empty input leaves the condition out; with Match it is searched for, as %% in
    // fuzzy mode or as an empty text in exact mode.
    EmptyInput empty;
    QString order;
    // The dwmc of the rows found, even where the search is on pyjm.
    QStringList found;
};

void PrintTo(const EngineCase& c, std::ostream* os) {
    *os << c.what;
}

const QString byId = u"order by id"_s;
// The input \% becomes %\%%. Were the backslash an escape, this would look for a percent sign and
// find 100%; as a plain character it finds C:\盒. The input _ becomes %_%, which needs at least one
// character, so the empty pyjm of 只 and the null one of 个 both drop out.
const EngineCase engineCases[] = {
    {"Latin letters in either case", fuzzy, u"pyjm"_s, u"ax"_s, EmptyInput::Skip, byId, {u"a型"_s}},
    {"Latin letters, name", fuzzy, u"dwmc"_s, u"A型"_s, EmptyInput::Skip, byId, {u"a型"_s}},
    {"full-width letters keep their case", fuzzy, u"pyjm"_s, u"ａ"_s, EmptyInput::Skip, byId, {}},
    {"full-width letter as stored", fuzzy, u"pyjm"_s, u"Ａ"_s, EmptyInput::Skip, byId, {u"Ａ型"_s}},
    {"accented letters keep their case", fuzzy, u"dwmc"_s, u"é"_s, EmptyInput::Skip, byId, {}},
    {"accented letter as stored", fuzzy, u"dwmc"_s, u"É"_s, EmptyInput::Skip, byId, {u"Éclair"_s}},
    {"an exact search keeps the case", exact, u"pyjm"_s, u"ax"_s, EmptyInput::Skip, byId, {}},
    {"a backslash is a character", fuzzy, u"dwmc"_s, u"\\"_s, EmptyInput::Skip, byId, {u"C:\\盒"_s}},
    {"a backslash, exact", exact, u"dwmc"_s, u"C:\\盒"_s, EmptyInput::Skip, byId, {u"C:\\盒"_s}},
    {"a backslash before a wildcard", fuzzy, u"dwmc"_s, u"\\%"_s, EmptyInput::Skip, byId, {u"C:\\盒"_s}},
    {"a quote, fuzzy", fuzzy, u"dwmc"_s, u"'"_s, EmptyInput::Skip, byId, {u"O'盒"_s}},
    {"a stored end blank, fuzzy", fuzzy, u"dwmc"_s, u"套"_s, EmptyInput::Skip, byId, {u"套 "_s}},
    {"a stored end blank, exact", exact, u"dwmc"_s, u"套"_s, EmptyInput::Skip, byId, {}},
    {"typed % is a wildcard", fuzzy, u"dwmc"_s, u"0%"_s, EmptyInput::Skip, byId, {u"100%"_s}},
    {"typed _ is a wildcard",
     fuzzy,
     u"pyjm"_s,
     u"_"_s,
     EmptyInput::Skip,
     byId,
     {u"Ａ型"_s, u"a型"_s, u"Éclair"_s, u"C:\\盒"_s, u"套 "_s, u"100%"_s, u"O'盒"_s}},
    {"an empty fuzzy match: empty texts, not missing ones",
     fuzzy,
     u"pyjm"_s,
     u""_s,
     EmptyInput::Match,
     byId,
     {u"Ａ型"_s, u"a型"_s, u"Éclair"_s, u"C:\\盒"_s, u"套 "_s, u"只"_s, u"100%"_s, u"O'盒"_s}},
    {"an empty exact match", exact, u"pyjm"_s, u""_s, EmptyInput::Match, byId, {u"只"_s}},
    {"sorted by the bytes, missing first",
     fuzzy,
     u"dwmc"_s,
     u""_s,
     EmptyInput::Skip,
     u"order by pyjm,id"_s,
     {u"个"_s, u"只"_s, u"100%"_s, u"a型"_s, u"C:\\盒"_s, u"Éclair"_s, u"O'盒"_s,
      u"套 "_s, u"Ａ型"_s}},
};

class SearchEnginesTest : public ::testing::TestWithParam<EngineCase> {
protected:
    void SetUp() override {
        // 只 has an empty pyjm and 个 a null one, to tell the two apart. 套 is stored with a blank at
        // its end, so an exact search for 套 misses it while a fuzzy one finds it.
        tp.db().execScript(u"insert into jldw (dwmc, pyjm) values ('Ａ型','ＡX'),('a型','AX'),"
                           "('Éclair','ECL'),('C:\\盒','CH'),('套 ','T '),('只',''),('个',null),"
                           "('100%','100'),('O''盒','OH');"_s);
    }
    TempProgram tp;
};

TEST_P(SearchEnginesTest, FindsWhatTheFileFinds) {
    const EngineCase& c = GetParam();
    const SearchCondition cond = SearchWhereBuilder(c.mode).text(c.column, c.input, c.empty).result();
    QStringList found;
    for (const Row& r :
         tp.db().query(FilteredQuery(u"select dwmc from jldw"_s, cond.where, {}, c.order), cond.params).rows)
        found << r.value(0).toString();
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(Texts, SearchEnginesTest, ::testing::ValuesIn(engineCases),
                         [](const auto& p) { return std::to_string(p.index); });

// The word where appears once, and only if there is a condition or a fixed condition to follow it.
// The searched condition comes before the fixed ones, and the order clause stays last.
TEST(FilteredQueryTest, JoinsConditionFixedConditionsAndOrder) {
    const QString s = u"select a from t"_s, o = u"order by id"_s;
    EXPECT_EQ(FilteredQuery(s, {}, {}, o), u"select a from t order by id"_s);
    EXPECT_EQ(FilteredQuery(s, u"a=?"_s, {}, o), u"select a from t where a=? order by id"_s);
    EXPECT_EQ(FilteredQuery(s, {}, {u"sfjz=1"_s}, o), u"select a from t where sfjz=1 order by id"_s);
    EXPECT_EQ(FilteredQuery(s, u"a=?"_s, {u"sfjz=1"_s, u"b>0"_s}, o),
              u"select a from t where a=? and sfjz=1 and b>0 order by id"_s);
}

TEST(SearchWhereBuilderTest, RefusesAnUnknownComparisonAndKeepsTheLastCondition) {
    SearchWhereBuilder b;
    // The operator becomes part of the SQL text, as in jbgz>=?, and cannot be bound like the
    // amount, so one that is not known throws.
    EXPECT_THROW(b.compare(u"jbgz"_s, u"; drop table ys"_s, 1), std::invalid_argument);
    // Text and parameters are set in one call, so the placeholders and their values stay in step.
    SetSearchWhere({u"ysmc=?"_s, {u"红色"_s}});
    EXPECT_EQ(SearchWhere, u"ysmc=?"_s);
    EXPECT_EQ(SearchParams, QVariantList{u"红色"_s});
    // A builder without criteria gives an empty result, and storing it clears both halves of the
    // condition kept before.
    SetSearchWhere(SearchWhereBuilder().result());
    EXPECT_TRUE(SearchWhere.isEmpty());
    EXPECT_TRUE(SearchParams.isEmpty());
}

} // namespace
