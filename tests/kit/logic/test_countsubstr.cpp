/*
 * Runs CountSubStr over a table of texts and compares each count with the expected one.
 */
#include "kit/text/countsubstr.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(CountSubStrTest, CountsNonOverlappingCaseSensitiveOccurrences) {
    struct Case {
        QString s, sub;
        int count;
    };
    // "aaa" holds "aa" once: a match uses up its two letters, and the one left is too short for
    // another.
    const Case cases[] = {
        {u"红色"_s, u"'"_s, 0},        {u"O'Neil"_s, u"'"_s, 1},      {u"''a'"_s, u"'"_s, 3},
        {u"D:\\MOMO\\"_s, u"MO"_s, 2}, {u"aaa"_s, u"aa"_s, 1},        {u"mo MO"_s, u"MO"_s, 1},
        {QString(), u"'"_s, 0},        {u"颜色颜色"_s, u"颜色"_s, 2},
    };
    // EXPECT lets the remaining cases run after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(CountSubStr(c.s, c.sub), c.count) << c.s.toStdString() << " / " << c.sub.toStdString();
}
