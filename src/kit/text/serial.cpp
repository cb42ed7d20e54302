#include "kit/text/serial.h"

#include <QList>

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

using CodePoints = QList<char32_t>;

CodePoints codePoints(const QString& s) {
    CodePoints out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out << QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
        } else {
            out << c.unicode();
        }
    }
    return out;
}

QString text(const CodePoints& cps) {
    return QString::fromUcs4(cps.constData(), cps.size());
}

// What shows as a gap: spaces and line breaks of every kind, and the
// letters that are drawn blank (the Hangul fillers, the Braille blank).
bool blank(char32_t c) {
    return QChar::isSpace(c) || c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

// What shows nothing and takes no room: control and format characters, and
// the marks and reserved characters Unicode says to draw as nothing
// (variation selectors, the combining grapheme joiner, Mongolian free
// variation selectors, Khmer inherent vowels, the tags).
bool ignorable(char32_t c) {
    if (blank(c))
        return false;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Other_Format)
        return true;
    return c == 0x034F || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

QString onePass(const QString& s) {
    CodePoints cps = codePoints(s);
    cps.removeIf(ignorable);
    cps = codePoints(text(cps).normalized(QString::NormalizationForm_KC).toUpper());
    const auto first = std::find_if_not(cps.cbegin(), cps.cend(), blank);
    const auto last = std::find_if_not(cps.crbegin(), cps.crend(), blank).base();
    return first < last ? text(CodePoints(first, last)) : QString();
}

QString codeOf(char32_t c) {
    return u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString blankName(char32_t c) {
    switch (c) {
    case 0x20:
        return u"空格"_s;
    case 0x09:
        return u"制表符"_s;
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return u"换行符"_s;
    case 0x2800:
        return u"盲文空白"_s;
    case 0x115F:
    case 0x1160:
    case 0x3164:
    case 0xFFA0:
        return u"韩文填充符"_s;
    default:
        return u"空白字符"_s;
    }
}

QString scriptName(QChar::Script s) {
    switch (s) {
    case QChar::Script_Latin:
        return u"拉丁字母"_s;
    case QChar::Script_Cyrillic:
        return u"西里尔字母"_s;
    case QChar::Script_Greek:
        return u"希腊字母"_s;
    case QChar::Script_Han:
        return u"汉字"_s;
    case QChar::Script_Hiragana:
        return u"平假名"_s;
    case QChar::Script_Katakana:
        return u"片假名"_s;
    case QChar::Script_Bopomofo:
        return u"注音符号"_s;
    case QChar::Script_Hangul:
        return u"韩文"_s;
    case QChar::Script_Armenian:
        return u"亚美尼亚字母"_s;
    case QChar::Script_Hebrew:
        return u"希伯来字母"_s;
    case QChar::Script_Arabic:
        return u"阿拉伯字母"_s;
    case QChar::Script_Cherokee:
        return u"切罗基字母"_s;
    default:
        return u"其他文字的字符"_s;
    }
}

// The scripts a serial may mix: one alone, or Latin with the scripts that
// are written together with Han (Japanese, Chinese with Bopomofo, Korean).
bool mixable(const QList<QChar::Script>& scripts) {
    if (scripts.size() <= 1)
        return true;
    using S = QChar::Script;
    const std::initializer_list<S> sets[] = {
        {S::Script_Latin, S::Script_Han, S::Script_Hiragana, S::Script_Katakana},
        {S::Script_Latin, S::Script_Han, S::Script_Bopomofo},
        {S::Script_Latin, S::Script_Han, S::Script_Hangul},
    };
    return std::any_of(std::begin(sets), std::end(sets), [&](const std::initializer_list<S>& set) {
        return std::all_of(scripts.cbegin(), scripts.cend(),
                           [&](S s) { return std::find(set.begin(), set.end(), s) != set.end(); });
    });
}

} // namespace

QString NormalSerial(const QString& typed) {
    // Upper case can undo the compatibility form (Ϊ́ has no letter of its own
    // in upper case) and the form can bring lower case (ⓐ is a), so both go
    // round until the text stands; a few rounds settle every character.
    QString form = typed;
    for (int round = 0; round < 8; ++round) {
        QString next = onePass(form);
        if (next == form)
            break;
        form = std::move(next);
    }
    return form;
}

QString SerialFault(const QString& typed) {
    const QString form = NormalSerial(typed);
    const CodePoints cps = codePoints(form);
    const auto quoted = [&](qsizetype i) { return u"串号“%1”的第%2个字符"_s.arg(form).arg(i + 1); };
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (blank(c))
            return quoted(i) +
                   u"是%1（%2），串号中间不能有空格，请去掉后再输入！"_s.arg(blankName(c), codeOf(c));
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return quoted(i) + u"是加在前一个字符上的附加符号（%1），看上去与不带它的串号难以分辨，"
                               u"请去掉后再输入！"_s.arg(codeOf(c));
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
        case QChar::Other_Surrogate:
            return quoted(i) + u"（%1）无法显示，请改正后再输入！"_s.arg(codeOf(c));
        default:
            break;
        }
        if (c == 0xFFFD)
            return quoted(i) + u"（%1）无法显示，请改正后再输入！"_s.arg(codeOf(c));
    }
    // The first letter whose script cannot go with those before it, and the
    // first letter of the script it meets.
    QList<QChar::Script> scripts;
    QList<qsizetype> firstOf;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const QChar::Script s = QChar::script(cps[i]);
        if (s == QChar::Script_Common || s == QChar::Script_Inherited || s == QChar::Script_Unknown ||
            scripts.contains(s))
            continue;
        scripts << s;
        firstOf << i;
        if (mixable(scripts))
            continue;
        // The letter before it that it cannot go with.
        qsizetype other = 0;
        for (qsizetype k = 0; k + 1 < scripts.size(); ++k)
            if (!mixable({scripts[k], s})) {
                other = k;
                break;
            }
        const auto letter = [&](qsizetype at) {
            return u"第%1个字符“%2”是%3"_s.arg(at + 1).arg(text({cps[at]}),
                                                           scriptName(QChar::script(cps[at])));
        };
        return u"串号“%1”中混有不同文字的字母：%2，%3（%4），看上去一样的串号可能是两部不同的手机，"
               u"请用同一种文字的字母输入串号！"_s.arg(form, letter(firstOf[other]), letter(i),
                                                       codeOf(cps[i]));
    }
    return {};
}
