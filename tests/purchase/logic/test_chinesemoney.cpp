/*
 * Runs amounts through MoneyToChineseUpper and compares the capital words, from plain sums to
 * rounding, large groups and negative amounts.
 */
#include "purchase/logic/chinesemoney.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct WordsCase {
    const char* amount;
    const char16_t* words;
};

TEST(MoneyToChineseUpperTest, WritesCapitalMoneyWords) {
    // A run of zeros inside the yuan writes a single 零 (1001), but a missing jiao writes none
    // (100.07). The sign is dropped, so -1.5 reads like 1.50.
    const WordsCase cases[] = {
        {"1234.56", u"壹仟贰佰叁拾肆元伍角陆分"},
        {"100", u"壹佰元整"},
        {"1001", u"壹仟零壹元整"},
        {"1005", u"壹仟零伍元整"},
        {"1010", u"壹仟零壹拾元整"},
        {"100000", u"壹拾万元整"},
        {"1000000", u"壹佰万元整"},
        {"1000100", u"壹佰万零壹佰元整"},
        {"10.50", u"壹拾元伍角整"},
        {"100.07", u"壹佰元柒分"},
        {"1.50", u"壹元伍角整"},
        {"1.05", u"壹元伍分"},
        {"0.35", u"叁角伍分"},
        {"0.50", u"伍角整"},
        {"0", u"整"},
        // Rounded to fen once, an exact half to the even fen.
        {"0.125", u"壹角贰分"},
        {"0.135", u"壹角肆分"},
        {"2.9951", u"叁元整"},
        {"21474836.47", u"贰仟壹佰肆拾柒万肆仟捌佰叁拾陆元肆角柒分"},
        // Beyond the 32-bit range: a group of zeros writes no 万.
        {"100000000", u"壹亿元整"},
        {"100010000", u"壹亿零壹万元整"},
        {"1200000000000", u"壹万贰仟亿元整"},
        {"-1.5", u"壹元伍角整"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.amount);
        // Parsing from text keeps amounts such as 0.125 out of binary floating point, which the
        // half-to-even cases depend on.
        EXPECT_EQ(MoneyToChineseUpper(*Currency::parse(QString::fromLatin1(c.amount))),
                  QString::fromUtf16(c.words));
    }
}

} // namespace
