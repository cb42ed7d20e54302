// The one form of a serial and the rule that a person can tell serials
// apart: what the form drops, what it keeps and the rule refuses, in words
// that name the character and its place.
#include "kit/text/serial.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds NormalSerial and SerialFault to one another: the first turns typed text into a single
// form, the second gives an empty string for a serial it accepts and otherwise a message quoting
// that form. One test runs the form over every code point to show that applying it twice changes
// nothing. The others use fixed samples: what the form drops must bring no fault, and what it
// keeps but a reader could confuse must bring a message.
QString ofCodePoint(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// The form of a form is the form, for every character alone and between
// two letters (where the form may join it to the one before).
TEST(SerialForm, TheFormOfAFormIsTheForm) {
    // Kept to 20 entries, so that a broken form gives a readable failure and not up to a million
    // lines.
    QStringList unstable;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are halves of UTF-16 pairs, not characters of their own.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        for (const QString& s : {ofCodePoint(c), u"q"_s + ofCodePoint(c) + u"x"_s}) {
            const QString form = NormalSerial(s);
            if (NormalSerial(form) != form && unstable.size() < 20)
                unstable << u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    EXPECT_EQ(unstable, QStringList());
}

TEST(SerialForm, GreekLettersWithTwoAccentsTakeOneForm) {
    // These small letters have no single capital: U+0390 becomes U+0399 with two marks, which can
    // partly compose again. A form that changed case last could therefore alter its own result.
    for (const char16_t* typed : {u"QX99-\u0390", u"QX99-\u03B0", u"qx99-\u1FD2", u"QX99-\u1FE7"}) {
        const QString form = NormalSerial(QString::fromUtf16(typed));
        EXPECT_EQ(NormalSerial(form), form) << form.toStdString();
    }
    EXPECT_EQ(NormalSerial(u"qx99-\u0390"_s), NormalSerial(u"QX99-\u0399\u0308\u0301"_s));
}

// Nothing that shows nothing stays, wherever it stands; blanks go around
// the serial.
TEST(SerialForm, DropsWhatShowsNothing) {
    const struct {
        const char* name;
        QString typed;
    } cases[] = {
        {"variation selector inside", u"A2S\uFE0F13"_s},
        {"combining grapheme joiner inside", u"A2\u034FS13"_s},
        {"zero width joiner inside", u"A2S\u200D13"_s},
        {"soft hyphen after", u"A2S13\u00AD"_s},
        {"word joiner before", u"\u2060A2S13"_s},
        {"right-to-left override inside", u"A2\u202ES13"_s},
        {"tag characters after", u"A2S13\U000E0041\U000E007F"_s},
        {"Hangul filler after", u"A2S13\u3164"_s},
        {"half-width Hangul filler before", u"\uFFA0A2S13"_s},
        {"Braille blank after", u"A2S13\u2800"_s},
        {"line separator after", u"A2S13\u2028"_s},
        {"telephone sign", u"\u2121-01"_s},
    };
    for (const auto& c : cases) {
        // U+2121 is one character that compatibility mapping spells out as TEL, hence the one
        // different expectation.
        EXPECT_EQ(NormalSerial(c.typed), c.typed.startsWith(u'\u2121') ? u"TEL-01"_s : u"A2S13"_s) << c.name;
        EXPECT_EQ(SerialFault(c.typed), QString()) << c.name;
    }
}

TEST(SerialForm, RefusesWhatAPersonCannotTellApart) {
    const struct {
        const char* name;
        QString typed;
        // A whole message or a part of it. Places count from 1 in the form, not in the typed text:
        // "a2s 13" is quoted as "A2S 13", and a no-break space is reported as U+0020.
        QString said;
    } cases[] = {
        {"space inside", u"a2s 13"_s,
         u"串号“A2S 13”的第4个字符是空格（U+0020），串号中间不能有空格，请去掉后再输入！"_s},
        {"no-break space inside", u"A2S\u00A013"_s, u"串号“A2S 13”的第4个字符是空格（U+0020）"_s},
        {"ideographic space inside", u"A2S\u300013"_s, u"串号“A2S 13”的第4个字符是空格（U+0020）"_s},
        {"line separator inside", u"A2\u2028S13"_s, u"的第3个字符是换行符（U+2028）"_s},
        {"tab inside", u"A2\tS13"_s, u"的第3个字符是制表符（U+0009）"_s},
        {"Hangul filler inside", u"A2\u3164S13"_s, u"的第3个字符是韩文填充符（U+1160）"_s},
        {"Braille blank inside", u"A2\u2800S13"_s, u"的第3个字符是盲文空白（U+2800）"_s},
        {"combining accent", u"A2S13\u0301"_s,
         u"串号“A2S13\u0301”的第6个字符是加在前一个字符上的附加符号（U+0301），看上去与不带它的串号难以分辨，"
         u"请去掉后再输入！"_s},
        {"private use", u"A2\uE000S13"_s,
         u"串号“A2\uE000S13”的第3个字符（U+E000）无法显示，请改正后再输入！"_s},
        {"Cyrillic A with Latin letters", u"\u0430\u0032S13"_s,
         u"串号“\u04102S13”中混有不同文字的字母：第1个字符“\u0410”是西里尔字母，第3个字符“S”是拉丁字母（U+"
         u"0053），"
         u"看上去一样的串号可能是两部不同的手机，请用同一种文字的字母输入串号！"_s},
        {"Greek omicron among Latin letters", u"QX0\u03BF1"_s,
         u"第1个字符“Q”是拉丁字母，第4个字符“\u039F”是希腊字母（U+039F）"_s},
        {"Hiragana with Hangul", u"\u3042\uAC00"_s,
         u"第1个字符“\u3042”是平假名，第2个字符“\uAC00”是韩文（U+AC00）"_s},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SerialFault(c.typed).contains(c.said))
            << c.name << ": " << SerialFault(c.typed).toStdString();
}

TEST(SerialForm, TakesSerialsOfOneScriptAndLatinWithHan) {
    // E with U+0301 passes because the pair composes to one letter, while the same mark after a
    // digit is refused. Empty text and blanks around a zero width space bring no fault either.
    for (const char16_t* typed : {u"A2S13", u"华为P30-001", u"\u0410\u0412-07", u"\u30C6\u30B9\u30C8A1\u6F22",
                                  u"\uAC00\u4E00A", u"\u00C9T\u00C9-1", u"E\u0301T-1", u"", u" \u200B "})
        EXPECT_EQ(SerialFault(QString::fromUtf16(typed)), QString())
            << QString::fromUtf16(typed).toStdString();
}

} // namespace
