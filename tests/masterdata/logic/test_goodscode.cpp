/*
 * Checks how the next goods code and the next category id are chosen. ProposeGoodsCode is run on
 * plain values, case by case; NextGoodsCode is run on a database, where the rule comes from the
 * stored settings and the newest code from kcxx. The two differ in what they continue from: goods
 * codes follow the latest item, category ids the largest id.
 */
#include "app/logic/settings.h"
#include "masterdata/logic/category.h"
#include "masterdata/logic/goodscode.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

struct CodeCase {
    const char* what;
    QString prefix;
    int length;
    std::optional<QString> newest;
    std::optional<QString> expected;
};

// A leading prefix is cut off before counting: 819999 with prefix 8 is 19999, plus one is 20000,
// giving 820000. Length 0 blocks only the first code; after SP0041 it just means no padding, so
// SP42. The newest number must fit 32 bits, but its successor may exceed them.
const CodeCase CodeCases[] = {
    {"empty table, prefix", u"SP"_s, 4, std::nullopt, u"SP0001"_s},
    {"empty table, ten digits", u""_s, 10, std::nullopt, u"0000000001"_s},
    {"empty table, two digits", u""_s, 2, std::nullopt, u"01"_s},
    {"empty table, one digit", u""_s, 1, std::nullopt, u"1"_s},
    {"empty table, length 0", u"SP"_s, 0, std::nullopt, std::nullopt},
    {"empty table, length 11", u""_s, 11, std::nullopt, std::nullopt},
    {"next with prefix", u"SP"_s, 4, u"SP0001"_s, u"SP0002"_s},
    {"number grows past the length", u"SP"_s, 4, u"SP9999"_s, u"SP10000"_s},
    {"no prefix keeps the zeros", u""_s, 6, u"000123"_s, u"000124"_s},
    {"numeric prefix is not doubled", u"8"_s, 4, u"80001"_s, u"80002"_s},
    {"numeric prefix, long number", u"8"_s, 4, u"819999"_s, u"820000"_s},
    {"whole number without the prefix", u"SP"_s, 4, u"123"_s, u"SP0124"_s},
    {"other letters in the prefix place", u"SP"_s, 4, u"XY0005"_s, u"SP0006"_s},
    {"letters where the number should be", u"SP"_s, 4, u"SPABCD"_s, std::nullopt},
    {"code shorter than the prefix", u"SPX"_s, 4, u"SP"_s, std::nullopt},
    {"length 0 later: no zeros", u"SP"_s, 0, u"SP0041"_s, u"SP42"_s},
    {"beyond 32 bits is not a number", u""_s, 4, u"99999999999"_s, std::nullopt},
    {"largest 32-bit number", u""_s, 4, u"2147483647"_s, u"2147483648"_s},
};

class NextGoodsCodeCases : public ::testing::TestWithParam<CodeCase> {};

TEST_P(NextGoodsCodeCases, Proposal) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(ProposeGoodsCode({c.prefix, c.length}, c.newest), c.expected) << c.what;
}

// No name function is given, so the tests are numbered and the text in what identifies a failing
// case.
INSTANTIATE_TEST_SUITE_P(Rules, NextGoodsCodeCases, ::testing::ValuesIn(CodeCases));

void addGoods(Db& db, const QString& code) {
    db.exec(u"insert into kcxx (spbh, spmc, lbmc) values (?, 'x', '手机')"_s, {code});
}

TEST(NextGoodsCode, ContinuesFromTheNewestItemByIdWithTheStoredRule) {
    TempProgram program;
    Db& db = program.db();
    // The shipped rule: six digits, no prefix.
    EXPECT_EQ(NextGoodsCode(db), u"000001"_s);
    addGoods(db, u"000009"_s);
    addGoods(db, u"000003"_s);
    EXPECT_EQ(NextGoodsCode(db), u"000004"_s);
    WriteBaseSet(db, u"spbh_first", u"SJ"_s);
    WriteBaseSet(db, u"spbh_len", 3);
    // The stored 000003 lacks the new prefix but is a number as a whole, so it counts on to 4,
    // padded to three digits.
    EXPECT_EQ(NextGoodsCode(db), u"SJ004"_s);
    WriteBaseSet(db, u"spbh_len", QVariant());
    // The table must be empty here, since a missing length is expected to block the first code.
    db.exec(u"delete from kcxx"_s);
    EXPECT_EQ(NextGoodsCode(db), std::nullopt);
}

TEST(NextCategoryId, LargestIdPlusOne) {
    TempProgram program;
    Db& db = program.db();
    EXPECT_EQ(NextCategoryId(db), 2); // the shipped 配件类 has id 1
    db.exec(u"insert into splb (id, pid, lb_name) values (5, 0, '手机')"_s);
    db.exec(u"insert into splb (id, pid, lb_name) values (3, 0, '电脑')"_s);
    EXPECT_EQ(NextCategoryId(db), 6);
    db.exec(u"delete from splb where id=5"_s);
    // The largest id left is 3, so 4 comes next; with no rows at all counting starts at 1.
    EXPECT_EQ(NextCategoryId(db), 4);
    db.exec(u"delete from splb"_s);
    EXPECT_EQ(NextCategoryId(db), 1);
}

} // namespace
