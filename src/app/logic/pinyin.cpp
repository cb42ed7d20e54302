#include "app/logic/pinyin.h"

#include "kit/text/gbk.h"

#include <algorithm>
#include <iterator>

namespace {

// Level 1 of GB2312 (0xB0A1-0xD7F9) is sorted by pinyin, so each initial owns one
// run of codes. The trail byte is deliberately not checked: a GBK extension code
// that falls inside a run takes that run's letter.
struct Level1Range {
    unsigned from;
    unsigned to;
    char letter;
};

constexpr Level1Range kLevel1[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

struct RareEntry {
    char16_t code;
    char letter;
};

constexpr RareEntry kRare[] = {
#include "app/logic/data/pinyin_rare.inc"
};

constexpr bool sortedByCode() {
    for (std::size_t i = 1; i < std::size(kRare); ++i)
        if (kRare[i - 1].code >= kRare[i].code)
            return false;
    return true;
}
static_assert(sortedByCode(), "pinyin_rare.inc must be sorted by code point without repeats");

// Blanks are everything up to and including the space, as a trim would drop them.
bool isBlank(QChar ch) {
    return ch.unicode() <= u' ';
}

} // namespace

QChar RarePinyinInitial(QChar ch) {
    const char16_t code = ch.unicode();
    const auto* it = std::lower_bound(std::begin(kRare), std::end(kRare), code,
                                      [](const RareEntry& e, char16_t c) { return e.code < c; });
    if (it == std::end(kRare) || it->code != code)
        return QChar(0);
    return QChar::fromLatin1(it->letter);
}

QChar GbPinyinInitial(const QByteArray& gbk) {
    // A single byte pairs with the terminating zero, which keeps it below every range.
    const unsigned first = gbk.size() > 0 ? static_cast<unsigned char>(gbk[0]) : 0u;
    const unsigned second = gbk.size() > 1 ? static_cast<unsigned char>(gbk[1]) : 0u;
    const unsigned code = first * 256 + second;
    for (const Level1Range& r : kLevel1)
        if (code >= r.from && code <= r.to)
            return QChar::fromLatin1(r.letter);
    const QString back = fromGbk(gbk);
    return back.isEmpty() ? QChar(0) : RarePinyinInitial(back.at(0));
}

QString GetPinyinInitials(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each code unit alone: a surrogate half has no GBK code and is kept as it is,
        // so a pair outside the code page survives whole.
        const QChar initial = GbPinyinInitial(toGbk(text.mid(i, 1)));
        result.append(isBlank(initial) ? text[i] : initial);
    }
    return result;
}

QString pinyinShortCode(QStringView name) {
    const bool blank = std::all_of(name.begin(), name.end(), isBlank);
    if (blank)
        return QString();
    QString code = GetPinyinInitials(name);
    for (QChar& ch : code)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - u'a' + u'A');
    return code;
}
