#include "app/logic/pinyin.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Case {
    QString input;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.input.toStdString();
}

class PinyinInitials : public testing::TestWithParam<Case> {};

TEST_P(PinyinInitials, GivesOneCharacterPerCodeUnit) {
    const Case& c = GetParam();
    const QString got = GetPinyinInitials(c.input);
    EXPECT_EQ(got, c.expected) << got.toStdString();
    EXPECT_EQ(got.size(), c.input.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PinyinInitials,
    testing::Values(
        Case{u""_s, u""_s},
        Case{u"红色"_s, u"HS"_s},
        Case{u"蓝"_s, u"L"_s},
        // First and last character of each level-1 run, A to Z.
        Case{u"啊澳芭怖擦错搭堕蛾贰发咐噶过哈祸击骏喀阔垃络妈穆拿诺哦沤啪瀑期群然弱撒所塌唾挖误昔迅压孕匝座"_s,
             u"AABBCCDDEEFFGGHHJJKKLLMMNNOOPPQQRRSSTTWWXXYYZZ"_s},
        // Level 2 from the rare table, small letters except those kept as capitals.
        Case{u"丌丐丕亳仝龛龠"_s, u"jgpbtky"_s},
        Case{u"鑫馨吡啶佗婧妍靓"_s, u"XXBDTJYL"_s},
        // Stroke and radical characters read by their stroke names.
        Case{u"丨丶亻"_s, u"sdd"_s},
        // Outside GB2312 but in the table.
        Case{u"啫噁媞焗癥"_s, u"ZETJZ"_s},
        // A GBK extension code inside a level-1 run takes that run's letter (盄 is 0xB140,
        // 譆 0xD740); one below the runs (癅, 0xB040) and one in no table (丂) are kept.
        Case{u"盄譆"_s, u"BZ"_s},
        Case{u"癅丂"_s, u"癅丂"_s},
        Case{u"abc 8 红色"_s, u"abc 8 HS"_s},
        Case{u"A8 "_s, u"A8 "_s},
        Case{u"？，【】€"_s, u"？，【】€"_s},
        // No GBK code: a Korean syllable, an emoji (both halves of the pair kept) and a
        // lone surrogate half.
        Case{u"한"_s, u"한"_s},
        Case{u"红😀色"_s, u"H😀S"_s},
        Case{QString(QChar(0xD83D)) + u"蓝"_s, QString(QChar(0xD83D)) + u"L"_s},
        Case{QString(QChar(0)), QString(QChar(0))}));
// clang-format on

TEST(PinyinGb, TakesTheCodeFromTheBytes) {
    EXPECT_EQ(GbPinyinInitial(QByteArray("\xB0\xA1")), u'A');
    EXPECT_EQ(GbPinyinInitial(QByteArray("\xD7\xF9")), u'Z');
    EXPECT_EQ(GbPinyinInitial(QByteArray("\xB1\x40")), u'B');
    // Just outside the runs: level 2 goes to the rare table, ASCII finds nothing.
    EXPECT_EQ(GbPinyinInitial(QByteArray("\xD9\xF1")), u'b'); // 亳
    EXPECT_EQ(GbPinyinInitial(QByteArray("\xB0\xA0")), QChar(0));
    EXPECT_EQ(GbPinyinInitial(QByteArray("A")), QChar(0));
}

TEST(PinyinRare, AbsentCharacterGivesNul) {
    EXPECT_EQ(RarePinyinInitial(u'亳'), u'b');
    EXPECT_EQ(RarePinyinInitial(u'癥'), u'Z');
    // Level 1 is not in the rare table; the range lookup answers it.
    EXPECT_EQ(RarePinyinInitial(u'红'), QChar(0));
    EXPECT_EQ(RarePinyinInitial(u'a'), QChar(0));
}

TEST(PinyinShortCode, UpperCasesAsciiOnlyAndClearsBlankNames) {
    // clang-format off
    const Case cases[] = {
        {u"红色"_s, u"HS"_s},
        {u"abc 8 红色"_s, u"ABC 8 HS"_s},
        {u"亳州"_s, u"BZ"_s},
        {u" 蓝 "_s, u" L "_s},
        {u"éａ"_s, u"éａ"_s},
        {u""_s, u""_s},
        {u" \t "_s, u""_s},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(pinyinShortCode(c.input), c.expected) << c.input.toStdString();
}

} // namespace
