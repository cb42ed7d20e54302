#include "kit/xlsx/cellformat.h"

#include <QCalendar>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

QString BuiltInNumberFormat(int id) {
    static const QHash<int, QString> formats = {
        {0, u"General"_s},
        {1, u"0"_s},
        {2, u"0.00"_s},
        {3, u"#,##0"_s},
        {4, u"#,##0.00"_s},
        {5, u"\"¥\"#,##0;\"¥\"-#,##0"_s},
        {6, u"\"¥\"#,##0;[Red]\"¥\"-#,##0"_s},
        {7, u"\"¥\"#,##0.00;\"¥\"-#,##0.00"_s},
        {8, u"\"¥\"#,##0.00;[Red]\"¥\"-#,##0.00"_s},
        {9, u"0%"_s},
        {10, u"0.00%"_s},
        {11, u"0.00E+00"_s},
        {12, u"# ?/?"_s},
        {13, u"# ?\?/?\?"_s}, // "\?": "??/" would read as a trigraph
        {14, u"yyyy/m/d"_s},
        {15, u"d-mmm-yy"_s},
        {16, u"d-mmm"_s},
        {17, u"mmm-yy"_s},
        {18, u"h:mm AM/PM"_s},
        {19, u"h:mm:ss AM/PM"_s},
        {20, u"h:mm"_s},
        {21, u"h:mm:ss"_s},
        {22, u"yyyy/m/d h:mm"_s},
        {27, u"yyyy\"年\"m\"月\""_s},
        {28, u"m\"月\"d\"日\""_s},
        {29, u"m\"月\"d\"日\""_s},
        {30, u"m-d-yy"_s},
        {31, u"yyyy\"年\"m\"月\"d\"日\""_s},
        {32, u"h\"时\"mm\"分\""_s},
        {33, u"h\"时\"mm\"分\"ss\"秒\""_s},
        {34, u"上午/下午h\"时\"mm\"分\""_s},
        {35, u"上午/下午h\"时\"mm\"分\"ss\"秒\""_s},
        {36, u"yyyy\"年\"m\"月\""_s},
        {37, u"#,##0;-#,##0"_s},
        {38, u"#,##0;[Red]-#,##0"_s},
        {39, u"#,##0.00;-#,##0.00"_s},
        {40, u"#,##0.00;[Red]-#,##0.00"_s},
        {45, u"mm:ss"_s},
        {46, u"[h]:mm:ss"_s},
        {47, u"mm:ss.0"_s},
        {48, u"##0.0E+0"_s},
        {49, u"@"_s},
        {50, u"yyyy\"年\"m\"月\""_s},
        {51, u"m\"月\"d\"日\""_s},
        {52, u"yyyy\"年\"m\"月\""_s},
        {53, u"m\"月\"d\"日\""_s},
        {54, u"m\"月\"d\"日\""_s},
        {55, u"上午/下午h\"时\"mm\"分\""_s},
        {56, u"上午/下午h\"时\"mm\"分\"ss\"秒\""_s},
        {57, u"yyyy\"年\"m\"月\""_s},
        {58, u"m\"月\"d\"日\""_s},
    };
    return formats.value(id, u"General"_s);
}

namespace {

// A number in General, as the spreadsheet shows it: a whole number below
// 2^53 with every digit, one from there on by its fifteen digits and an
// exponent of at least three (1.23456789012346E+016), any other by its
// fifteen digits.
QString general(double v) {
    const double a = std::abs(v);
    if (std::isfinite(v) && a >= 0x1p53) {
        QString e = QString::number(v, 'e', 14); // -d.ddddddddddddddde+xx
        const qsizetype at = e.indexOf(u'e');
        QString mantissa = e.left(at);
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
        const QString exponent = e.mid(at + 2);
        return mantissa + u"E"_s + e[at + 1] + exponent.rightJustified(3, u'0');
    }
    if (a == std::floor(a) && a < 0x1p53)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15).replace(u'e', u'E');
}

// One piece of a format section: a literal text or a code character. An
// elapsed-time code ([h], [mm], [ss]) is one piece of its letters.
struct Piece {
    bool literal;
    QString text;
    bool elapsed = false;
};

// What a section's brackets say besides its codes: [DBNum1] to [DBNum3]
// numerals, and the language and numerals of a [$sym-lcid] locale (the
// numerals in its top byte: [$-1E000804] is written for Chinese digits).
struct Tags {
    int dbNum = 0;
    int language = -1; // none given
    int localeNumerals = 0;
};

// Quotes, escapes, padding and fill characters become literals, and so does
// the symbol of a [$sym-lcid] currency; other brackets go, except the
// elapsed-time ones, which count as their letters.
QList<Piece> pieces(QStringView section, Tags* tags = nullptr) {
    QList<Piece> out;
    auto lit = [&](const QString& t) {
        if (!out.isEmpty() && out.last().literal)
            out.last().text += t;
        else
            out.append({true, t});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            lit(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1).toString());
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            lit(QString(section[++i]));
        } else if (c == u'_' && i + 1 < section.size()) {
            lit(u" "_s);
            ++i;
        } else if (c == u'*' && i + 1 < section.size()) {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i + 1);
            const QStringView raw = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            const QString inside = raw.toString().toLower();
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's') &&
                inside.count(inside[0]) == inside.size()) {
                out.append({false, inside, true});
            } else if (inside.startsWith(u'$')) {
                // [$¥-804]: the symbol up to the first dash is shown; the
                // locale after it is a hexadecimal id, its language the low bits.
                const qsizetype dash = raw.indexOf(u'-');
                if (const QString symbol = raw.mid(1, (dash < 0 ? raw.size() : dash) - 1).toString();
                    !symbol.isEmpty())
                    lit(symbol);
                bool ok = false;
                const uint id = dash < 0 ? 0 : raw.mid(dash + 1).toString().toUInt(&ok, 16);
                if (ok && tags) {
                    tags->language = int(id & 0xFFFF);
                    tags->localeNumerals = int(id >> 24);
                }
            } else if (inside.startsWith(u"dbnum"_s) && tags) {
                tags->dbNum = inside.mid(5).toInt();
            }
            i = end < 0 ? section.size() : end;
        } else {
            out.append({false, QString(c)});
        }
    }
    return out;
}

// Whether a section holds the text code @ (not quoted nor escaped).
bool hasTextCode(QStringView section) {
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (section[i] == u'"')
            quoted = !quoted;
        else if (section[i] == u'\\' && !quoted)
            ++i;
        else if (section[i] == u'@' && !quoted)
            return true;
    }
    return false;
}

QStringList sections(const QString& format) {
    QStringList out;
    QString current;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\\' && !quoted && i + 1 < format.size()) {
            current += c;
            current += format[++i];
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'[' && !quoted)
            bracket = true;
        else if (c == u']' && !quoted)
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

bool isDateSection(const QList<Piece>& ps) {
    auto isA = [&](qsizetype i) {
        return i < ps.size() && !ps[i].literal && ps[i].text[0].toLower() == u'a';
    };
    bool placeholders = false, era = false;
    for (qsizetype i = 0; i < ps.size(); ++i)
        if (!ps[i].literal) {
            const QChar c = ps[i].text[0].toLower();
            if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's')
                return true;
            if (isA(i) && isA(i + 1) && isA(i + 2)) // aaa, aaaa: a Chinese weekday
                return true;
            placeholders |= c == u'0' || c == u'#' || c == u'?';
            // An era (g) or a year in it (e), but not an exponent (E+).
            era |=
                c == u'g' ||
                (c == u'e' && !(i + 1 < ps.size() && (ps[i + 1].text == u"+"_s || ps[i + 1].text == u"-"_s)));
        }
    // Letters beside a number's digits ("0 kg") are no codes.
    return era && !placeholders;
}

// ---- Chinese numerals

// The characters of [DBNum1] (lower case), [DBNum2] (upper case) and
// [DBNum3] (full-width digits, with units in Korean only) in a Chinese,
// Japanese or Korean section: the ten digits, the units 京 兆 亿 万 千 百
// 十 (a blank for a unit the numerals lack: above 兆 the places are read
// alike before it), the decimal point and the minus sign. The numerals of
// a locale write a number digit by digit (二〇二四), its dates as [DBNum]
// does.
struct Numerals {
    const char16_t* digits;
    const char16_t* units; // none for digits alone
    char16_t point;
    char16_t minus;
    bool numbersWithUnits;
    bool zeros = true;         // one zero for zeros between (二千〇二十四)
    bool dropOne = false;      // no 一 before 十 and 百 (Japanese: 百十)
    bool daysAsDigits = false; // a month or day digit by digit (Korean full width)
    QChar zero() const { return QChar(digits[0]); }
};
constexpr Numerals LowerNumerals{u"〇一二三四五六七八九", u" 兆亿万千百十", u'．', u'－', true};
constexpr Numerals UpperNumerals{u"零壹贰叁肆伍陆柒捌玖", u" 兆亿万仟佰拾", u'点', u'负', true};
constexpr Numerals FullWidthNumerals{u"０１２３４５６７８９", nullptr, u'．', u'－', false};
constexpr Numerals LowerDigits{LowerNumerals.digits, LowerNumerals.units, u'．', u'－', false};
constexpr Numerals UpperDigits{UpperNumerals.digits, UpperNumerals.units, u'点', u'负', false};
constexpr Numerals TraditionalLower{u"〇一二三四五六七八九", u" 兆億萬千百十", u'．', u'－', true};
// 負 for the minus sign, where the spreadsheet shows a look-alike (偩) that
// reads as nothing.
constexpr Numerals TraditionalUpper{u"零壹貳參肆伍陸柒捌玖", u" 兆億萬仟佰拾", u'點', u'負', true};
constexpr Numerals JapaneseLower{u"〇一二三四五六七八九", u"京兆億万千百十", u'・', u'−', true, false, true};
constexpr Numerals JapaneseUpper{u"零壱弐参四伍六七八九", u"京兆億萬阡百拾", u'・', u'−', true, false, true};
constexpr Numerals KoreanLower{u"零一二三四五六七八九", u" 兆億万千百十", u'．', u'－', true, false};
constexpr Numerals KoreanUpper{u"零壹貳參四伍六七八九", u" 兆億萬阡佰拾", u'點', u'－', true};
constexpr Numerals KoreanFullWidth{
    u"０１２３４５６７８９", u" 조억만천백십", u'．', u'－', true, false, false, true};

// The numerals a section's tags ask for: those of its language, Chinese
// where it names none.
const Numerals* numeralsOf(const Tags& tags) {
    const int language = tags.language & 0xFFFF;
    const bool simplified =
        tags.language < 0 || language == 0x0804 || language == 0x1004 || language == 0x0004;
    const bool traditional = language == 0x0404 || language == 0x0C04 || language == 0x1404;
    const bool japanese = language == 0x0411, korean = language == 0x0412;
    if (tags.dbNum >= 1 && tags.dbNum <= 3) {
        static constexpr const Numerals* byLanguage[][3] = {
            {&LowerNumerals, &UpperNumerals, &FullWidthNumerals},
            {&TraditionalLower, &TraditionalUpper, &FullWidthNumerals},
            {&JapaneseLower, &JapaneseUpper, &FullWidthNumerals},
            {&KoreanLower, &KoreanUpper, &KoreanFullWidth},
        };
        const int row = simplified ? 0 : traditional ? 1 : japanese ? 2 : korean ? 3 : -1;
        return row < 0 ? nullptr : byLanguage[row][tags.dbNum - 1];
    }
    if (!simplified)
        return nullptr;
    switch (tags.localeNumerals) {
    case 0x1E:
        return &LowerDigits;
    case 0x1F:
        return &UpperDigits;
    case 0x20:
        return &FullWidthNumerals;
    }
    return nullptr;
}

// The whole number of `digits` read with units (2024 as 二千〇二十四, 10 as
// 一十): each place its digit and unit, one zero for zeros between where
// the numerals write it, none at the end; the places above the highest
// unit are read alike before it. Appends to `out` and says whether any
// digit was not zero.
bool unitsText(QStringView digits, int unit, const Numerals& n, QString& out) {
    static constexpr int places[] = {16, 12, 8, 4, 3, 2, 1}; // of the units
    if (digits.size() <= 1) {
        const int v = digits.isEmpty() ? 0 : digits[0].unicode() - u'0';
        if (v > 0) {
            if (!(n.dropOne && v == 1 && (unit == 5 || unit == 6)))
                out += QChar(n.digits[v]);
            if (unit >= 0)
                out += QChar(n.units[unit]);
            return true;
        }
        if (n.zeros && !out.isEmpty() && out.back() != n.zero())
            out += n.zero();
        return false;
    }
    bool any = false;
    for (int i = n.units[0] == u' ' ? 1 : 0; i <= 7; ++i) {
        const qsizetype take = digits.size() - (i < 7 ? places[i] : 0);
        if (take > 0) {
            any |= unitsText(digits.left(take), i < 7 ? i : -1, n, out);
            digits = digits.mid(take);
        }
    }
    if (any) {
        if (n.zeros && out.endsWith(n.zero()))
            out.chop(1);
        if (unit >= 0)
            out += QChar(n.units[unit]);
    }
    return any;
}

QString digitNumerals(QStringView digits, const Numerals& n) {
    QString out;
    for (const QChar d : digits)
        out += d >= u'0' && d <= u'9' ? QChar(n.digits[d.unicode() - u'0']) : d;
    return out;
}

// A whole number with units, or digit by digit where the numerals have none
// or a number (not `withUnits`) is written so.
QString wholeNumerals(QStringView digits, const Numerals& n, bool withUnits) {
    if (!n.units || !withUnits)
        return digitNumerals(digits, n);
    QString out;
    unitsText(digits, -1, n, out);
    return out.isEmpty() ? QString(n.zero()) : out;
}

// A shown number in numerals, as the spreadsheet writes it over the whole
// text, literals included ("-12.50" as 负壹拾贰点伍零): whole numbers with
// units, grouping commas gone (full-width ones between full-width digits),
// a fraction digit by digit after the point
// of the numerals, the minus sign theirs. General ("-0.5", "1E+20") keeps
// its minus sign and its exponent.
QString chineseNumerals(QStringView text, const Numerals& n, bool general = false) {
    auto isDigit = [&](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (general && c == u'E') {
            out += text.mid(i);
            break;
        }
        if (c == u'.' && isDigit(i + 1)) {
            out += QChar(n.point);
            const qsizetype from = ++i;
            while (isDigit(i))
                ++i;
            out += digitNumerals(text.mid(from, i - from), n);
        } else if (isDigit(i)) {
            QString digits;
            for (; isDigit(i) || (i < text.size() && text[i] == u',' && isDigit(i + 1)); ++i)
                if (text[i] != u',')
                    digits += text[i];
                else if (!n.units)
                    digits += u'，';
            out += wholeNumerals(digits, n, n.numbersWithUnits);
        } else {
            out += c == u'-' && !general ? QChar(n.minus) : c;
            ++i;
        }
    }
    return out;
}

// ---- dates and times

// Seconds to whole seconds and `scale`ths of one (100 for hundredths), a
// half rounded up: 46.5984 in hundredths is 46 and 60. An elapsed time
// ([h]:mm:ss) is rounded so, into the next second too.
std::pair<qint64, qint64> splitSeconds(double seconds, qint64 scale) {
    const double whole = std::floor(seconds);
    qint64 part = std::llround((seconds - whole) * double(scale));
    qint64 count = qint64(whole);
    if (part >= scale) {
        ++count;
        part -= scale;
    }
    return {count, part};
}

// A serial's day and time of day as a clock shows them, the spreadsheet's
// way: its seconds taken to the nanosecond, or to what the serial's 15
// significant digits keep of them (five places at 45000), and then cut,
// never rounded up into the next second, minute or day (23:59:59.9996
// shows 23:59:59); the shown places of a second are rounded unless that
// too would reach the next second (59.996 in hundredths is 59.99).
struct Clock {
    qint64 day;
    qint64 seconds;
    qint64 part; // `scale`ths of a second
};

Clock clockOf(double serial, qint64 scale) {
    const double day = std::floor(QString::number(serial, 'g', 15).toDouble());
    const double time = serial - day;
    if (time <= 0 || time >= 1) // just short of a whole day: that day
        return {qint64(day), 0, 0};
    const double raw = time * 86400.0;
    const double size = std::abs(serial);
    const int wholeDigits = size < 1 ? 0 : int(std::floor(std::log10(size))) + 1;
    const double places = std::pow(10.0, std::clamp(10 - wholeDigits, 2, 9));
    double seconds = std::round(raw * places) / places;
    if (seconds >= 86400.0)
        seconds = raw;
    const double whole = std::floor(seconds);
    const double fraction = (seconds - whole) * double(scale);
    qint64 part = std::llround(fraction);
    if (part >= scale)
        part = std::min(qint64(fraction), scale - 1);
    return {qint64(day), qint64(whole), scale > 1 ? part : 0};
}

// The language whose names a date shows: a section's locale, or without
// one the program's, Chinese; other than Chinese, Japanese and Korean, a
// row of the table below.
enum class Names { Chinese, Japanese, Korean, Western };

Names namesOf(int language) {
    if (language < 0)
        return Names::Chinese;
    switch (language & 0x3FF) { // the primary language of the locale id
    case 0x04:
        return Names::Chinese;
    case 0x11:
        return Names::Japanese;
    case 0x12:
        return Names::Korean;
    default:
        return Names::Western;
    }
}

// The names of days, months, the halves of the day and the Common Era in
// English and the languages of Europe.
struct LanguageNames {
    int locale;
    const char16_t* shortDays[7];
    const char16_t* days[7];
    const char16_t* shortMonths[12];
    const char16_t* months[12];
    // A month's name after a day (15 марта) and before one (марта 15),
    // where the language writes it so.
    const char16_t* const* genitive;
    const char16_t* const* partitive;
    const char16_t *am, *pm;
    const char16_t *era, *eraName; // g and gg, ggg
};

constexpr const char16_t* russianGenitive[] = {u"января",   u"февраля", u"марта",  u"апреля",
                                               u"мая",      u"июня",    u"июля",   u"августа",
                                               u"сентября", u"октября", u"ноября", u"декабря"};
constexpr const char16_t* polishGenitive[] = {u"stycznia", u"lutego",       u"marca",     u"kwietnia",
                                              u"maja",     u"czerwca",      u"lipca",     u"sierpnia",
                                              u"września", u"października", u"listopada", u"grudnia"};
constexpr const char16_t* czechGenitive[] = {u"ledna",  u"února",  u"března",    u"dubna",
                                             u"května", u"června", u"července",  u"srpna",
                                             u"září",   u"října",  u"listopadu", u"prosince"};
constexpr LanguageNames westernNames[] = {
    {0x0409,
     {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"},
     {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
     {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
     {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
      u"October", u"November", u"December"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"AD",
     u"AD"},
    // German
    {0x0407,
     {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"},
     {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"},
     {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
     {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September", u"Oktober",
      u"November", u"Dezember"},
     nullptr,
     nullptr,
     u"vorm.",
     u"nachm.",
     u"n. Chr.",
     u"nach Christus"},
    // German (Austria)
    {0x0C07,
     {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"},
     {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"},
     {u"Jän", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
     {u"Jänner", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September", u"Oktober",
      u"November", u"Dezember"},
     nullptr,
     nullptr,
     u"vorm.",
     u"nachm.",
     u"n. Chr.",
     u"n. Chr."},
    // French
    {0x040C,
     {u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam.", u"dim."},
     {u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche"},
     {u"janv.", u"févr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"août", u"sept.", u"oct.", u"nov.",
      u"déc."},
     {u"janvier", u"février", u"mars", u"avril", u"mai", u"juin", u"juillet", u"août", u"septembre",
      u"octobre", u"novembre", u"décembre"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"apr. J.-C.",
     u"ap. J.-C."},
    // Spanish
    {0x0C0A,
     {u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb", u"dom"},
     {u"lunes", u"martes", u"miércoles", u"jueves", u"viernes", u"sábado", u"domingo"},
     {u"ene", u"feb", u"mar", u"abr", u"may", u"jun", u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"},
     {u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto", u"septiembre",
      u"octubre", u"noviembre", u"diciembre"},
     nullptr,
     nullptr,
     u"a.\u00A0m.",
     u"p.\u00A0m.",
     u"d.C.",
     u"d.C."},
    // Italian
    {0x0410,
     {u"lun", u"mar", u"mer", u"gio", u"ven", u"sab", u"dom"},
     {u"lunedì", u"martedì", u"mercoledì", u"giovedì", u"venerdì", u"sabato", u"domenica"},
     {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov", u"dic"},
     {u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto", u"settembre",
      u"ottobre", u"novembre", u"dicembre"},
     nullptr,
     nullptr,
     u"a.m.",
     u"p.m.",
     u"dC",
     u"dC"},
    // Portuguese
    {0x0416,
     {u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb", u"dom"},
     {u"segunda-feira", u"terça-feira", u"quarta-feira", u"quinta-feira", u"sexta-feira", u"sábado",
      u"domingo"},
     {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun", u"jul", u"ago", u"set", u"out", u"nov", u"dez"},
     {u"janeiro", u"fevereiro", u"março", u"abril", u"maio", u"junho", u"julho", u"agosto", u"setembro",
      u"outubro", u"novembro", u"dezembro"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"dC",
     u"dC"},
    // Dutch
    {0x0413,
     {u"ma", u"di", u"wo", u"do", u"vr", u"za", u"zo"},
     {u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag", u"zondag"},
     {u"jan", u"feb", u"mrt", u"apr", u"mei", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
     {u"januari", u"februari", u"maart", u"april", u"mei", u"juni", u"juli", u"augustus", u"september",
      u"oktober", u"november", u"december"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"n.Chr.",
     u"AD"},
    // Russian
    {0x0419,
     {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"},
     {u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота", u"воскресенье"},
     {u"янв", u"фев", u"мар", u"апр", u"май", u"июн", u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"},
     {u"Январь", u"Февраль", u"Март", u"Апрель", u"Май", u"Июнь", u"Июль", u"Август", u"Сентябрь", u"Октябрь",
      u"Ноябрь", u"Декабрь"},
     russianGenitive,
     russianGenitive,
     u"AM",
     u"PM",
     u"н.э.",
     u"н.э."},
    // Danish
    {0x0406,
     {u"man", u"tir", u"ons", u"tor", u"fre", u"lør", u"søn"},
     {u"mandag", u"tirsdag", u"onsdag", u"torsdag", u"fredag", u"lørdag", u"søndag"},
     {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
     {u"januar", u"februar", u"marts", u"april", u"maj", u"juni", u"juli", u"august", u"september",
      u"oktober", u"november", u"december"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"e.Kr.",
     u"efter Kristus"},
    // Swedish
    {0x041D,
     {u"må", u"ti", u"on", u"to", u"fr", u"lö", u"sö"},
     {u"måndag", u"tisdag", u"onsdag", u"torsdag", u"fredag", u"lördag", u"söndag"},
     {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
     {u"januari", u"februari", u"mars", u"april", u"maj", u"juni", u"juli", u"augusti", u"september",
      u"oktober", u"november", u"december"},
     nullptr,
     nullptr,
     u"fm",
     u"em",
     u"e.Kr.",
     u"e.Kr."},
    // Norwegian
    {0x0414,
     {u"ma.", u"ti.", u"on.", u"to.", u"fr.", u"lø.", u"sø."},
     {u"mandag", u"tirsdag", u"onsdag", u"torsdag", u"fredag", u"lørdag", u"søndag"},
     {u"jan.", u"feb.", u"mars", u"april", u"mai", u"juni", u"juli", u"aug.", u"sep.", u"okt.", u"nov.",
      u"des."},
     {u"januar", u"februar", u"mars", u"april", u"mai", u"juni", u"juli", u"august", u"september", u"oktober",
      u"november", u"desember"},
     nullptr,
     nullptr,
     u"a.m.",
     u"p.m.",
     u"e.Kr.",
     u"e.Kr."},
    // Norwegian (Nynorsk)
    {0x0814,
     {u"må.", u"ty.", u"on.", u"to.", u"fr.", u"la.", u"su."},
     {u"måndag", u"tysdag", u"onsdag", u"torsdag", u"fredag", u"laurdag", u"sundag"},
     {u"jan.", u"feb.", u"mars", u"april", u"mai", u"juni", u"juli", u"aug.", u"sep.", u"okt.", u"nov.",
      u"des."},
     {u"januar", u"februar", u"mars", u"april", u"mai", u"juni", u"juli", u"august", u"september", u"oktober",
      u"november", u"desember"},
     nullptr,
     nullptr,
     u"a.m.",
     u"p.m.",
     u"e.Kr.",
     u"e.Kr."},
    // Polish
    {0x0415,
     {u"pon.", u"wt.", u"śr.", u"czw.", u"pt.", u"sob.", u"niedz."},
     {u"poniedziałek", u"wtorek", u"środa", u"czwartek", u"piątek", u"sobota", u"niedziela"},
     {u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX", u"X", u"XI", u"XII"},
     {u"styczeń", u"luty", u"marzec", u"kwiecień", u"maj", u"czerwiec", u"lipiec", u"sierpień", u"wrzesień",
      u"październik", u"listopad", u"grudzień"},
     polishGenitive,
     polishGenitive,
     u"AM",
     u"PM",
     u"n.e.",
     u"n.e."},
    // Czech
    {0x0405,
     {u"po", u"út", u"st", u"čt", u"pá", u"so", u"ne"},
     {u"pondělí", u"úterý", u"středa", u"čtvrtek", u"pátek", u"sobota", u"neděle"},
     {u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX", u"X", u"XI", u"XII"},
     {u"leden", u"únor", u"březen", u"duben", u"květen", u"červen", u"červenec", u"srpen", u"září", u"říjen",
      u"listopad", u"prosinec"},
     czechGenitive,
     nullptr,
     u"dop.",
     u"odp.",
     u"n. l.",
     u"po Kr."},
    // Turkish
    {0x041F,
     {u"Pzt", u"Sal", u"Çar", u"Per", u"Cum", u"Cmt", u"Paz"},
     {u"Pazartesi", u"Salı", u"Çarşamba", u"Perşembe", u"Cuma", u"Cumartesi", u"Pazar"},
     {u"Oca", u"Şub", u"Mar", u"Nis", u"May", u"Haz", u"Tem", u"Ağu", u"Eyl", u"Eki", u"Kas", u"Ara"},
     {u"Ocak", u"Şubat", u"Mart", u"Nisan", u"Mayıs", u"Haziran", u"Temmuz", u"Ağustos", u"Eylül", u"Ekim",
      u"Kasım", u"Aralık"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"MS",
     u"AD"},
    // Catalan
    {0x0403,
     {u"dl.", u"dt.", u"dc.", u"dj.", u"dv.", u"ds.", u"dg."},
     {u"dilluns", u"dimarts", u"dimecres", u"dijous", u"divendres", u"dissabte", u"diumenge"},
     {u"gen.", u"febr.", u"març", u"abr.", u"maig", u"juny", u"jul.", u"ag.", u"set.", u"oct.", u"nov.",
      u"des."},
     {u"gener", u"febrer", u"març", u"abril", u"maig", u"juny", u"juliol", u"agost", u"setembre", u"octubre",
      u"novembre", u"desembre"},
     nullptr,
     nullptr,
     u"AM",
     u"PM",
     u"dC",
     u"D.C."},
    // Greek
    {0x0408,
     {u"Δευ", u"Τρι", u"Τετ", u"Πεμ", u"Παρ", u"Σαβ", u"Κυρ"},
     {u"Δευτέρα", u"Τρίτη", u"Τετάρτη", u"Πέμπτη", u"Παρασκευή", u"Σάββατο", u"Κυριακή"},
     {u"Ιαν", u"Φεβ", u"Μαρ", u"Απρ", u"Μαϊ", u"Ιουν", u"Ιουλ", u"Αυγ", u"Σεπ", u"Οκτ", u"Νοε", u"Δεκ"},
     {u"Ιανουαρίου", u"Φεβρουαρίου", u"Μαρτίου", u"Απριλίου", u"Μαΐου", u"Ιουνίου", u"Ιουλίου", u"Αυγούστου",
      u"Σεπτεμβρίου", u"Οκτωβρίου", u"Νοεμβρίου", u"Δεκεμβρίου"},
     nullptr,
     nullptr,
     u"ΠΜ",
     u"ΜΜ",
     u"μ.Χ.",
     u"AD"},
};

// A locale's own row, or else the first of its language; English for a
// language not in the table.
const LanguageNames& westernNamesOf(int language) {
    const LanguageNames* first = nullptr;
    for (const LanguageNames& n : westernNames)
        if (n.locale == (language & 0xFFFF))
            return n;
        else if (!first && (n.locale & 0x3FF) == (language & 0x3FF))
            first = &n;
    return first ? *first : westernNames[0];
}

// The era of a date (g, gg, ggg: a letter, a short and a full name) and
// its year in it, of the section's language: the Japanese eras from 1868,
// the Republic's years in Traditional Chinese (Taiwan), the Common Era
// elsewhere.
struct Era {
    QString names[3];
    int year;
    bool own; // an era of the language's own, not the Common Era
};

Era eraOf(QDate date, int year, int language) {
    if (language < 0)
        language = 0x0804;
    switch (language & 0xFFFF) {
    case 0x0411: {
        static const struct {
            QDate from;
            const char16_t *letter, *shortName, *name;
        } eras[] = {
            {QDate(2019, 5, 1), u"R", u"令", u"令和"},   {QDate(1989, 1, 8), u"H", u"平", u"平成"},
            {QDate(1926, 12, 25), u"S", u"昭", u"昭和"}, {QDate(1912, 7, 30), u"T", u"大", u"大正"},
            {QDate(1868, 1, 1), u"M", u"明", u"明治"},
        };
        for (const auto& e : eras)
            if (date >= e.from)
                return {{QString::fromUtf16(e.letter), QString::fromUtf16(e.shortName),
                         QString::fromUtf16(e.name)},
                        year - e.from.year() + 1,
                        true};
        return {{u"西暦"_s, u"西暦"_s, u"西暦"_s}, year, false};
    }
    case 0x0404:
        if (year > 1911)
            return {{u"民國"_s, u"民國"_s, u"中華民國"_s}, year - 1911, true};
        return {{u"民國前"_s, u"民國前"_s, u"中華民國前"_s}, 1912 - year, true};
    case 0x0412:
        return {{u"西紀"_s, u"西紀"_s, u"西曆紀元"_s}, year, false};
    case 0x0C04:
    case 0x1404:
        return {{QString(), QString(), u"西元"_s}, year, false};
    }
    if ((language & 0x3FF) == 0x04)
        return {{QString(), QString(), u"公元"_s}, year, false};
    const LanguageNames& western = westernNamesOf(language);
    const QString era = QString::fromUtf16(western.era);
    return {{era, era, QString::fromUtf16(western.eraName)}, year, false};
}

// The date and time codes of a section; `numerals` (or none) write its
// figures, `language` (a locale id, or -1) its names.
QString dateText(double serial, const QList<Piece>& ps, bool date1904, const Numerals* numerals,
                 int language) {
    // Fractions of a second: ss.00, up to thousandths.
    auto isZero = [&](qsizetype j) { return j < ps.size() && !ps[j].literal && ps[j].text == u"0"_s; };
    auto isSecondPoint = [&](qsizetype j) {
        return j > 0 && !ps[j].literal && ps[j].text == u"."_s && !ps[j - 1].literal &&
               ps[j - 1].text[0].toLower() == u's' && isZero(j + 1);
    };
    int secondPlaces = 0;
    for (qsizetype i = 0; i < ps.size() && secondPlaces == 0; ++i)
        if (isSecondPoint(i))
            while (secondPlaces < 3 && isZero(i + 1 + secondPlaces))
                ++secondPlaces;
    qint64 scale = 1;
    for (int i = 0; i < secondPlaces; ++i)
        scale *= 10;
    // An elapsed time shows its hours, minutes and seconds of the whole
    // length rounded; a clock those of its day.
    const bool elapsed = std::any_of(ps.cbegin(), ps.cend(), [](const Piece& p) { return p.elapsed; });
    // Runs of the same code letter, lower case; literals as they are.
    struct Token {
        bool literal;
        QString text;
        bool elapsed = false;
    };
    QList<Token> tokens;
    bool twelveHour = false;
    for (qsizetype i = 0; i < ps.size(); ++i) {
        if (ps[i].literal) {
            tokens.append({true, ps[i].text});
            continue;
        }
        const QString t = ps[i].text.toLower();
        // The point and the places of a second's fraction, right after its seconds.
        if (isSecondPoint(i)) {
            tokens.append({false, u"."_s});
            for (int k = 0; k < secondPlaces && isZero(i + 1); ++k)
                tokens.last().text += ps[++i].text;
            continue;
        }
        if (ps[i].elapsed) {
            tokens.append({false, t, true});
            continue;
        }
        // AM/PM, A/P and 上午/下午 switch to a twelve-hour clock.
        auto ahead = [&](QStringView word) {
            QString s;
            for (qsizetype j = i; j < ps.size() && s.size() < word.size(); ++j)
                s += ps[j].text;
            return s.startsWith(word, Qt::CaseInsensitive);
        };
        if (ahead(u"am/pm") || ahead(u"上午/下午")) {
            twelveHour = true;
            tokens.append({false, u"ampm"_s});
            i += 4; // the five characters of either
            continue;
        }
        if (ahead(u"a/p")) {
            twelveHour = true;
            tokens.append({false, u"ap"_s});
            i += 2;
            continue;
        }
        if (!tokens.isEmpty() && !tokens.last().literal && tokens.last().text[0] == t[0] &&
            QStringView(u"ymdhsaeg").contains(t[0]))
            tokens.last().text += t;
        else if (QStringView(u"ymdhsaeg").contains(t[0]))
            tokens.append({false, t});
        else
            tokens.append({true, ps[i].text});
    }
    // An m right after an hour or right before a second is a minute.
    auto isMinute = [&](qsizetype k) {
        for (qsizetype j = k - 1; j >= 0; --j)
            if (!tokens[j].literal) {
                if (tokens[j].text[0] == u'h')
                    return true;
                break;
            }
        for (qsizetype j = k + 1; j < tokens.size(); ++j)
            if (!tokens[j].literal)
                return tokens[j].text[0] == u's';
        return false;
    };
    // Numerals write a year digit by digit and a month or day with units,
    // short of the 一 before 十 (十五); hours, minutes and seconds digit by
    // digit beside a date, in a time alone as they write a number ([DBNum1]
    // with units: 一十五).
    bool withDate = false, withTime = false;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& tk = tokens[k];
        if (tk.literal || tk.elapsed)
            continue;
        withDate |= tk.text != u"ampm"_s && tk.text != u"ap"_s &&
                    (QStringView(u"ydeg").contains(tk.text[0]) ||
                     (tk.text[0] == u'a' && tk.text.size() >= 3) || (tk.text[0] == u'm' && !isMinute(k)));
        withTime |= QStringView(u"hs").contains(tk.text[0]) ||
                    (tk.text[0] == u'm' && tk.text.size() <= 2 && isMinute(k));
    }
    // Beside a date, a time of day that rounds to what the section shows (a
    // whole second, its places of one, or without a time a thousandth) is
    // the next day's 00:00:00; a clock alone never rounds up.
    Clock clock = clockOf(serial, scale);
    if (withDate && !elapsed) {
        const double shown = withTime ? double(scale) : 1000.0;
        if (std::round((serial - double(clock.day)) * 86400.0 * shown) >= 86400.0 * shown)
            clock = {clock.day + 1, 0, 0};
    }
    const auto [total, totalPart] =
        elapsed ? splitSeconds(serial * 86400.0, scale) : std::pair<qint64, qint64>();
    const qint64 seconds = elapsed ? total : clock.seconds;
    const qint64 secondPart = elapsed ? totalPart : clock.part;
    const qint64 days = clock.day;
    // The 1900 system counts its days from 1899-12-30, a day before
    // 1900-03-01 too; before 1582-10-15 a day shows in the Julian calendar.
    const QDate date = date1904 ? QDate(1904, 1, 1).addDays(days) : QDate(1899, 12, 30).addDays(days);
    const QCalendar::YearMonthDay ymd = date < QDate(1582, 10, 15)
                                            ? QCalendar(QCalendar::System::Julian).partsFromDate(date)
                                            : QCalendar::YearMonthDay(date.year(), date.month(), date.day());
    const int hour = int(seconds / 3600 % 24), minute = int(seconds / 60 % 60), second = int(seconds % 60);

    static const char16_t* const chineseMonths[] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                                    u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
    static const char16_t* const chineseDays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    static const char16_t* const japaneseDays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    static const char16_t* const koreanDays[] = {u"월", u"화", u"수", u"목", u"금", u"토", u"일"};
    const Names names = namesOf(language);
    const LanguageNames& western = westernNamesOf(names == Names::Korean ? 0x0409 : language);
    // Russian, Polish and Czech write a month's name after a day of the
    // month (and Russian and Polish before one) in the genitive, 15 марта,
    // but as it is where other text than a space touches the first name,
    // as in 15.Март (a comma may follow it): the first name decides for
    // all of the section.
    auto isDayOfMonth = [&](qsizetype k) {
        const Token& tk = tokens[k];
        return !tk.literal && !tk.elapsed && tk.text[0] == u'd' && tk.text.size() % 4 &&
               tk.text.size() % 4 < 3;
    };
    auto touches = [&](qsizetype k, int step) {
        for (qsizetype j = k + step; j >= 0 && j < tokens.size() && tokens[j].literal; j += step)
            if (!tokens[j].text.isEmpty()) {
                const QChar c = step < 0 ? tokens[j].text.back() : tokens[j].text.front();
                return c != u' ' && (step < 0 || c != u',');
            }
        return false;
    };
    const char16_t* const* monthCase = nullptr;
    for (qsizetype k = 0, day = -1; k < tokens.size(); ++k) {
        if (day < 0 && isDayOfMonth(k))
            day = k;
        const Token& tk = tokens[k];
        if (tk.literal || tk.elapsed || tk.text[0] != u'm' || tk.text.size() < 3)
            continue;
        if (!touches(k, -1) && !touches(k, 1)) {
            if (day >= 0)
                monthCase = western.genitive;
            else
                for (qsizetype j = k + 1; j < tokens.size() && !monthCase; ++j)
                    if (isDayOfMonth(j))
                        monthCase = western.partitive;
        }
        break;
    }
    // A month's name: mmm short, mmmm long, mmmmm its first letter; in
    // Korean the English ones.
    auto monthName = [&](qsizetype n) {
        const int m = ymd.month - 1;
        if (names == Names::Western || names == Names::Korean) {
            if (n == 3)
                return QString::fromUtf16(western.shortMonths[m]);
            const QString name = QString::fromUtf16(monthCase ? monthCase[m] : western.months[m]);
            return n == 5 ? name.left(1) : name;
        }
        const QString name = QString::fromUtf16(chineseMonths[m]);
        return n == 3 ? QString::number(m + 1) + u'月' : n == 5 ? name.left(1) : name;
    };
    // A weekday's name: short for ddd and aaa, long for dddd and aaaa; aaa
    // in Korean is written in Chinese characters, as in Japanese.
    auto dayName = [&](bool full, bool aCode) {
        const int d = date.dayOfWeek() - 1;
        switch (names) {
        case Names::Chinese:
            return (full ? u"星期"_s : QString()) + QString::fromUtf16(chineseDays[d]);
        case Names::Korean:
            if (!aCode)
                return QString::fromUtf16(koreanDays[d]) + (full ? u"요일"_s : QString());
            [[fallthrough]];
        case Names::Japanese:
            return QString::fromUtf16(japaneseDays[d]) + (full ? u"曜日"_s : QString());
        default:
            return QString::fromUtf16(full ? western.days[d] : western.shortDays[d]);
        }
    };
    enum Part { Year, Day, Time };
    // A figure in at least `width` digits, or in numerals.
    auto figure = [&](qint64 n, qsizetype width, Part part) {
        const QString digits = QString::number(n).rightJustified(width, u'0');
        if (!numerals)
            return digits;
        if (part == Year || (part == Time && (withDate || !numerals->numbersWithUnits)) ||
            (part == Day && numerals->daysAsDigits))
            return digitNumerals(digits, *numerals);
        QString t = wholeNumerals(digits, *numerals, true);
        if (part == Day && numerals->units && t.size() > 1 && t[0] == QChar(numerals->digits[1]) &&
            t[1] == QChar(numerals->units[6]))
            t.remove(0, 1);
        return t;
    };
    auto two = [&](qint64 n) { return figure(n, 2, Day); };
    // yy, and e of the Common Era: the last two digits of a year from 100
    // on, a year before it as it is.
    const int year = ymd.year;
    auto shortYear = [&](int y) { return y >= 100 ? figure(y % 100, 2, Year) : figure(y, 1, Year); };
    const Era era = eraOf(date, year, language);
    // e and ee: a Japanese era's year (ee in two digits), the Republic's
    // year, or of the Common Era the short year and the whole one. Numerals
    // write the year of an era below 100 as a day's, with units (三十三).
    auto eraYear = [&](bool twice) {
        if (!era.own)
            return twice ? figure(year, 1, Year) : shortYear(year);
        const Part part = era.year < 100 ? Day : Year;
        if ((language & 0xFFFF) != 0x0411)
            return figure(era.year, 1, part);
        return twice ? figure(era.year, 2, part)
                     : figure(era.year < 100 ? era.year : era.year % 100, 1, part);
    };
    QString out;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& tk = tokens[k];
        if (tk.literal) {
            out += tk.text;
            continue;
        }
        const QString& t = tk.text;
        const qsizetype n = t.size();
        if (tk.elapsed) {
            // Whole hours, minutes or seconds since zero: 2.5 days are 60 hours.
            const qint64 count = t[0] == u'h' ? total / 3600 : t[0] == u'm' ? total / 60 : total;
            out += figure(count, n, Time);
        } else if (t[0] == u'.') {
            const QString digits = QString::number(secondPart).rightJustified(secondPlaces, u'0');
            out += u'.' + (numerals ? digitNumerals(digits, *numerals) : digits);
        } else if (t == u"ampm") {
            static const char16_t* const halves[][2] = {
                {u"上午", u"下午"}, {u"午前", u"午後"}, {u"오전", u"오후"}};
            out += names == Names::Western ? QString::fromUtf16(hour < 12 ? western.am : western.pm)
                                           : QString::fromUtf16(halves[int(names)][hour < 12 ? 0 : 1]);
        } else if (t == u"ap") // in lower case however written
            out += hour < 12 ? u"a"_s : u"p"_s;
        else if (t[0] == u'y')
            out += n > 2 ? figure(year, 4, Year) : shortYear(year);
        else if (t[0] == u'g') {
            // ggg the full name, gggg it and the letter after.
            for (qsizetype left = n; left > 0; left -= 3)
                out += era.names[std::min<qsizetype>(left, 3) - 1];
        } else if (t[0] == u'e') {
            for (qsizetype left = n; left > 0; left -= 2)
                out += eraYear(left >= 2);
        } else if (t[0] == u'm' && (n <= 2 && isMinute(k)))
            out += figure(minute, n, Time);
        else if (t[0] == u'm')
            out += n == 1 ? figure(ymd.month, 1, Day) : n == 2 ? two(ymd.month) : monthName(n);
        else if (t[0] == u'd') {
            // ddddd is dddd and d.
            qsizetype rest = n;
            for (; rest > 4; rest -= 4)
                out += dayName(true, false);
            out += rest == 1 ? figure(ymd.day, 1, Day) : rest == 2 ? two(ymd.day) : dayName(rest >= 4, false);
        } else if (t[0] == u'a') {
            // aaaaa is aaaa and a letter.
            qsizetype left = n;
            for (; left >= 3; left -= left >= 4 ? 4 : 3)
                out += dayName(left >= 4, true);
            out += QString(left, u'a');
        } else if (t[0] == u'h') {
            const int h = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += figure(h, std::min<qsizetype>(n, 2), Time);
        } else if (t[0] == u's')
            out += figure(second, std::min<qsizetype>(n, 2), Time);
    }
    return out;
}

// ---- numbers

// |v| to `decimals` places, an exact half away from zero as a spreadsheet
// shows it, taken from its 15 significant digits (2.675 shows 2.68).
void roundedDigits(double v, int decimals, QString& whole, QString& fraction) {
    const QString e = QString::number(std::abs(v), 'e', 14); // d.ddddddddddddddde±xx
    const qsizetype at = e.indexOf(u'e');
    const QString digits = e.left(1) + e.mid(2, at - 2);
    const int exponent = e.mid(at + 1).toInt();
    const int point = exponent + 1; // digits before the decimal point
    if (point <= 0) {
        whole = u"0"_s;
        fraction = QString(-point, u'0') + digits;
    } else if (point >= digits.size()) {
        whole = digits + QString(point - digits.size(), u'0');
        fraction.clear();
    } else {
        whole = digits.left(point);
        fraction = digits.mid(point);
    }
    if (fraction.size() > decimals) {
        const bool up = fraction[decimals] >= u'5';
        fraction.truncate(decimals);
        if (up) {
            QString all = whole + fraction;
            qsizetype i = all.size() - 1;
            for (; i >= 0 && all[i] == u'9'; --i)
                all[i] = u'0';
            if (i < 0)
                all.prepend(u'1');
            else
                all[i] = QChar(all[i].unicode() + 1);
            whole = all.left(all.size() - decimals);
            fraction = all.right(decimals);
        }
    }
    fraction = fraction.leftJustified(decimals, u'0');
    while (whole.size() > 1 && whole[0] == u'0')
        whole.remove(0, 1);
}

bool isPlaceholder(const Piece& p) {
    return !p.literal && (p.text[0] == u'0' || p.text[0] == u'#' || p.text[0] == u'?');
}

// Digits of n in placeholders: '0' pads with zeros, '?' with blanks, '#'
// with nothing; on the left, or on the right for a denominator.
QString placed(qint64 n, const QString& pattern, bool left, bool blankZero = false) {
    QString digits = blankZero && n == 0 ? QString() : QString::number(n);
    for (qsizetype i = digits.size(); i < pattern.size(); ++i) {
        const QChar p = left ? pattern[pattern.size() - 1 - i] : pattern[i];
        if (p == u'#')
            continue;
        const QChar fill = p == u'0' ? u'0' : u' ';
        if (left)
            digits.prepend(fill);
        else
            digits.append(fill);
    }
    return digits;
}

// The nearest n/d to x >= 0 with d up to maxD, from the convergents of its
// continued fraction and the last step cut short to fit maxD.
std::pair<qint64, qint64> nearestFraction(double x, qint64 maxD) {
    qint64 h0 = 0, k0 = 1, h1 = 1, k1 = 0;
    double r = x;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(r);
        if (k1 > 0 && a > double(maxD - k0) / double(k1)) {
            const qint64 t = (maxD - k0) / k1;
            const qint64 h = t * h1 + h0, k = t * k1 + k0;
            if (std::abs(x - double(h) / double(k)) < std::abs(x - double(h1) / double(k1)))
                return {h, k};
            break;
        }
        const qint64 h2 = qint64(a) * h1 + h0, k2 = qint64(a) * k1 + k0;
        h0 = h1;
        k0 = k1;
        h1 = h2;
        k1 = k2;
        if (r - a < 1e-12)
            break;
        r = 1.0 / (r - a);
    }
    return {h1, k1};
}

// A fraction section ("# ?/?", "?/8", "0 ??/??"): a whole part when it has
// placeholders before the numerator, then the nearest fraction the
// denominator's places allow, or the given denominator. Nothing when the
// section is no fraction.
std::optional<QString> fractionText(double v, const QList<Piece>& ps, bool withSign) {
    qsizetype slash = -1;
    for (qsizetype i = 0; i < ps.size(); ++i) {
        if (!ps[i].literal && ps[i].text == u"."_s)
            return std::nullopt;
        if (!ps[i].literal && ps[i].text == u"/"_s && slash < 0)
            slash = i;
    }
    if (slash < 1 || !isPlaceholder(ps[slash - 1]))
        return std::nullopt;
    auto textOf = [&](qsizetype from, qsizetype to) {
        QString t;
        for (qsizetype i = from; i < to; ++i)
            t += ps[i].text;
        return t;
    };
    // numerator [start, slash), separator [sepStart, start), whole part
    // [intStart, sepStart)
    qsizetype start = slash;
    while (start > 0 && isPlaceholder(ps[start - 1]))
        --start;
    qsizetype sepStart = start;
    while (sepStart > 0 && !isPlaceholder(ps[sepStart - 1]))
        --sepStart;
    qsizetype intStart = sepStart;
    while (intStart > 0 && (isPlaceholder(ps[intStart - 1]) || ps[intStart - 1].text == u","_s))
        --intStart;
    const bool hasWhole = intStart < sepStart;
    if (!hasWhole)
        sepStart = intStart = start;
    QString intPattern, numPattern = textOf(start, slash), denPattern;
    for (qsizetype i = intStart; i < sepStart; ++i)
        if (isPlaceholder(ps[i]))
            intPattern += ps[i].text;
    qsizetype end = slash + 1;
    qint64 fixed = 0;
    if (end < ps.size() && !ps[end].literal && ps[end].text[0] >= u'1' && ps[end].text[0] <= u'9') {
        while (end < ps.size() && !ps[end].literal && ps[end].text[0].isDigit() && fixed < 100000000)
            fixed = fixed * 10 + ps[end++].text[0].digitValue();
    } else {
        while (end < ps.size() && isPlaceholder(ps[end]))
            denPattern += ps[end++].text;
    }
    if (!fixed && denPattern.isEmpty())
        return std::nullopt;

    qint64 maxD = 1;
    for (qsizetype i = 0; i < std::min<qsizetype>(denPattern.size(), 9); ++i)
        maxD *= 10;
    const double x = std::abs(v);
    // Past what a numerator holds exactly the number shows as it is.
    if (x >= 1e15 || (hasWhole ? 1.0 : x) * double(fixed ? fixed : maxD) >= 1e15)
        return general(v);
    qint64 whole = hasWhole ? qint64(std::floor(x)) : 0;
    const double rest = x - double(whole);
    qint64 n, d;
    if (fixed && x * double(fixed) < 0x1p53) {
        // As the spreadsheet takes a given denominator: the number's nearest
        // n/d, the lower of two equally near (0.0005 in ?/1000 is 0/1000).
        d = fixed;
        const double below = std::floor(x * double(d));
        const qint64 total = qint64(below) + (x - below / double(d) > (below + 1) / double(d) - x ? 1 : 0);
        whole = hasWhole ? total / d : 0;
        n = hasWhole ? total % d : total;
    } else if (fixed) {
        d = fixed;
        n = std::llround(rest * double(d));
    } else {
        std::tie(n, d) = nearestFraction(rest, maxD - 1);
    }
    if (hasWhole && n >= d) { // 99.999 in ??/?? rounds up to 100
        whole += n / d;
        n %= d;
    }
    const QString sign = withSign && v < 0 && (whole != 0 || n != 0) ? u"-"_s : QString();
    const QString prefix = textOf(0, intStart), separator = textOf(sepStart, start),
                  suffix = textOf(end, ps.size());
    // A whole number shows without its fraction, blanks in its place (none
    // for the digits of a given denominator).
    if (hasWhole && n == 0 && !numPattern.contains(u'0')) {
        const QString blanks(separator.size() + numPattern.size() + 1 + (fixed ? 0 : denPattern.size()),
                             u' ');
        return sign + prefix + placed(whole, intPattern, true) + blanks + suffix;
    }
    const QString wholeText = hasWhole ? placed(whole, intPattern, true, true) : QString();
    return sign + prefix + wholeText + separator + placed(n, numPattern, true) + u"/"_s +
           (fixed ? QString::number(fixed) : placed(d, denPattern, false)) + suffix;
}

QString numberText(double v, const QList<Piece>& ps, bool withSign, const Numerals* numerals) {
    // The layout of the section: placeholders before and after the point,
    // the exponent, and the literals around them.
    QString intPattern, fracPattern, expPattern;
    QString prefix, suffix;
    bool point = false, grouping = false, exponent = false, expPlus = false;
    int percent = 0, scaling = 0;
    bool seenDigit = false;
    QList<QPair<int, QString>> inner; // literals between integer placeholders: (placeholders after, text)
    for (qsizetype i = 0; i < ps.size(); ++i) {
        const Piece& p = ps[i];
        const QChar c = p.literal ? QChar() : p.text[0];
        const bool digit = !p.literal && (c == u'0' || c == u'#' || c == u'?');
        if (digit) {
            if (exponent)
                expPattern += c;
            else if (point)
                fracPattern += c;
            else
                intPattern += c;
            seenDigit = true;
            continue;
        }
        if (!p.literal && c == u'.' && !point && !exponent) {
            point = true;
            seenDigit = true;
            continue;
        }
        if (!p.literal && c == u',' && seenDigit && !exponent) {
            // Between integer placeholders it groups thousands; after the
            // last placeholder, before or after the point, it divides by a
            // thousand ("0.0,," shows millions).
            bool digitFollows = false;
            for (qsizetype j = i + 1; j < ps.size() && !ps[j].literal; ++j) {
                const QChar d = ps[j].text[0];
                if (d == u'0' || d == u'#' || d == u'?') {
                    digitFollows = true;
                    break;
                }
                if (d != u',')
                    break;
            }
            if (!digitFollows)
                ++scaling;
            else if (!point)
                grouping = true;
            continue;
        }
        if (!p.literal && (c == u'E' || c == u'e') && seenDigit && i + 1 < ps.size() && !ps[i + 1].literal &&
            (ps[i + 1].text[0] == u'+' || ps[i + 1].text[0] == u'-')) {
            exponent = true;
            expPlus = ps[i + 1].text[0] == u'+';
            ++i;
            continue;
        }
        const QString& text = p.text;
        if (!p.literal && c == u'%')
            ++percent;
        if (!seenDigit)
            prefix += text;
        else if (!point && !exponent && !p.literal && c == u'%')
            suffix += text;
        else if (!point && !exponent) {
            // A literal inside the integer digits ("000-0000") keeps its place;
            // one after them all is a suffix, known once the section ends.
            inner.append({int(intPattern.size()), text});
        } else
            suffix += text;
    }
    // Literals after the last integer placeholder belong to the suffix.
    QString tail;
    while (!inner.isEmpty() && inner.last().first == intPattern.size()) {
        tail.prepend(inner.last().second);
        inner.removeLast();
    }
    suffix.prepend(tail);

    // Literals only: a text in place of the number, without its sign.
    if (intPattern.isEmpty() && fracPattern.isEmpty() && !point)
        return prefix + suffix;

    // However many per cent signs a section shows, the number is shown in
    // hundredths once.
    double x = std::abs(v) * (percent > 0 ? 100.0 : 1.0) / std::pow(1000.0, scaling);
    if (!std::isfinite(x)) // scaled past what a number holds
        return general(v);
    const int decimals = int(fracPattern.size());
    QString whole, fraction, expText;
    if (exponent) {
        int e = x == 0 ? 0 : int(std::floor(std::log10(x)));
        // Engineering layouts (##0.0E+0) keep the exponent a multiple of
        // their integer placeholders.
        const int step = intPattern.size() > 1 && intPattern[0] == u'#' ? int(intPattern.size()) : 1;
        if (step > 1)
            e = int(std::floor(double(e) / step)) * step;
        roundedDigits(x / std::pow(10.0, e), decimals, whole, fraction);
        if (step == 1 && whole.size() > 1) { // 9.99 rounded to 10.0
            ++e;
            roundedDigits(x / std::pow(10.0, e), decimals, whole, fraction);
        }
        const int minExp = int(expPattern.count(u'0'));
        expText = u"E"_s +
                  (e < 0     ? u"-"_s
                   : expPlus ? u"+"_s
                             : QString()) +
                  QString::number(std::abs(e)).rightJustified(minExp, u'0');
    } else {
        roundedDigits(x, decimals, whole, fraction);
    }
    // Trailing '#' places drop their zeros; '?' ones show a blank.
    for (qsizetype i = fracPattern.size() - 1; i >= 0 && fraction[i] == u'0' && fracPattern[i] != u'0'; --i)
        fraction[i] = fracPattern[i] == u'?' ? u' ' : QChar();
    fraction.remove(QChar());
    // Placeholders from the first 0 or ? on always take a place: a zero
    // there, or a blank for a ?, whose zero before the point is a blank
    // too (the "-"?? of an accounting zero shows "-  ").
    qsizetype forced = intPattern.size();
    for (qsizetype i = 0; i < intPattern.size(); ++i)
        if (intPattern[i] != u'#') {
            forced = i;
            break;
        }
    if (whole == u"0"_s && (intPattern.isEmpty() || intPattern.back() != u'0'))
        whole.clear();
    for (qsizetype i = intPattern.size() - whole.size() - 1; i >= forced; --i)
        whole.prepend(intPattern[i] == u'?' ? u' ' : u'0');
    if (!inner.isEmpty()) {
        // Digits fill the placeholders from the right, literals between them.
        QString placed;
        qsizetype d = whole.size();
        int slot = int(intPattern.size());
        qsizetype lit = inner.size() - 1;
        while (slot > 0) {
            while (lit >= 0 && inner[lit].first == slot)
                placed.prepend(inner[lit--].second);
            --slot;
            if (d > 0)
                placed.prepend(whole[--d]);
        }
        while (lit >= 0)
            placed.prepend(inner[lit--].second);
        whole = whole.left(d) + placed;
    } else if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    const bool negative = withSign && v < 0 && (whole + fraction).contains(QRegularExpression(u"[1-9]"_s));
    // A point with no place shown after it goes too ("#.##" shows 7 as 7).
    const QString out = (negative ? u"-"_s : QString()) + prefix + whole +
                        (point && !fraction.isEmpty() ? u"."_s : QString()) + fraction + expText + suffix;
    // A number with an exponent keeps its digits.
    return numerals && !exponent ? chineseNumerals(out, *numerals) : out;
}

// The condition of a section: [<0], [>=100], [<>5] ... before its codes.
struct Condition {
    enum Op { None, Eq, Ne, Lt, Le, Gt, Ge } op = None;
    double limit = 0;
    // Whether the number meets it; a section without one takes any number.
    bool holds(double v) const {
        switch (op) {
        case Eq:
            return v == limit;
        case Ne:
            return v != limit;
        case Lt:
            return v < limit;
        case Le:
            return v <= limit;
        case Gt:
            return v > limit;
        case Ge:
            return v >= limit;
        default:
            return true;
        }
    }
};

Condition conditionOf(const QString& section) {
    static const QRegularExpression bracket(
        u"^\\s*(<>|<=|>=|<|>|=)\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*$"_s);
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\\') {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'[' && !quoted) {
            const qsizetype close = section.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const auto m = bracket.match(section.mid(i + 1, close - i - 1));
            if (m.hasMatch()) {
                static const QHash<QString, Condition::Op> ops = {
                    {u"="_s, Condition::Eq},  {u"<>"_s, Condition::Ne}, {u"<"_s, Condition::Lt},
                    {u"<="_s, Condition::Le}, {u">"_s, Condition::Gt},  {u">="_s, Condition::Ge}};
                return {ops.value(m.captured(1)), m.captured(2).toDouble()};
            }
            i = close;
        }
    }
    return {};
}

} // namespace

QString FormatText(const QString& text, const QString& format) {
    if (text.isEmpty() || (!format.contains(u'@') && !format.contains(u';')))
        return text;
    const QStringList secs = sections(format);
    QString section;
    if (secs.size() >= 4) {
        section = secs.at(3);
    } else {
        // A number's section after the text's is no format a sheet keeps:
        // the text shows as it is.
        qsizetype first = -1;
        for (qsizetype i = 0; i < secs.size(); ++i)
            if (hasTextCode(secs.at(i)))
                first = first < 0 ? i : first;
            else if (first >= 0)
                return text;
        if (first < 0)
            return text;
        section = secs.at(first);
    }
    QString out;
    for (const Piece& p : pieces(section))
        out += !p.literal && p.text == u"@"_s ? text : p.text;
    return out;
}

QString FormatNumber(double value, const QString& format, bool date1904) {
    if (!std::isfinite(value))
        return general(value);
    const QStringList secs = sections(format);
    // Up to three sections for numbers, each with a condition, given in
    // brackets or implied: of two, the first takes what is not negative
    // (>=0); of three, the first takes >0 and the second <0; a section
    // without a condition of its own after one with a condition takes what
    // the earlier conditions left. A last section with @ is the text's
    // wherever it stands; a format of a text section only shows a number
    // as General.
    qsizetype numeric = std::min<qsizetype>(secs.size(), 3);
    if (numeric == secs.size() && hasTextCode(secs.last()))
        --numeric;
    if (numeric == 0)
        return general(value);
    Condition first = conditionOf(secs.at(0));
    Condition second = numeric >= 2 ? conditionOf(secs.at(1)) : Condition{};
    if (numeric >= 2 && first.op == Condition::None)
        first = {Condition::Gt, 0};
    if (numeric >= 3 && second.op == Condition::None)
        second = {Condition::Lt, 0};
    if (numeric == 2 && first.op == Condition::Gt && first.limit == 0 && second.op == Condition::None)
        first.op = Condition::Ge;
    qsizetype index = first.holds(value) ? 0 : second.holds(value) ? 1 : 2;
    // A number no section takes shows as it is.
    if (index >= numeric)
        return general(value);
    const QString section = secs.at(index);
    // Only the first section shows a minus sign of its own, and not when its
    // condition is itself "below zero" ([<0] "neg" 0 shows "neg 3").
    const bool firstIsNegative =
        first.limit == 0 && second.limit == 0 &&
        ((first.op == Condition::Lt && second.op != Condition::Lt && second.op != Condition::Le &&
          second.op != Condition::Ne) ||
         (first.op == Condition::Le && (second.op == Condition::None || second.op == Condition::Gt)));
    const bool withSign = index == 0 && !firstIsNegative;
    const QString plain = section.trimmed();
    if (plain.compare(u"General"_s, Qt::CaseInsensitive) == 0 || plain == u"@"_s ||
        (plain.isEmpty() && secs.size() == 1))
        return general(withSign ? value : std::abs(value));
    Tags tags;
    QList<Piece> ps = pieces(section, &tags);
    const Numerals* numerals = numeralsOf(tags);
    // "General" inside a section with literals around it.
    for (qsizetype i = 0; i + 6 < ps.size(); ++i) {
        QString word;
        for (qsizetype j = i; j < i + 7; ++j)
            word += ps[j].text;
        if (word.compare(u"General"_s, Qt::CaseInsensitive) == 0) {
            QString number = general(withSign ? value : std::abs(value));
            if (numerals)
                number = chineseNumerals(number, *numerals, true);
            QString out;
            for (qsizetype j = 0; j < ps.size(); ++j)
                out += j == i ? number : j > i && j < i + 7 ? QString() : ps[j].text;
            return out;
        }
    }
    if (isDateSection(ps)) {
        // Elapsed time ([h]:mm) is a length, not a day: any length shows,
        // a negative one with its sign.
        const bool elapsed = std::any_of(ps.cbegin(), ps.cend(), [](const Piece& p) { return p.elapsed; });
        if (elapsed && std::abs(value) < 1e13)
            return (withSign && value < 0 ? u"-"_s : QString()) +
                   dateText(std::abs(value), ps, date1904, numerals, tags.language);
        // A negative number is a day before the first (-0.5 is 1899-12-29
        // 12:00), but one in a section of its own shows without its sign.
        // Before 0001-01-01 or after 9999-12-31 the number is no date, and
        // shows as a number.
        const double serial = withSign ? value : std::abs(value);
        const double firstDay = date1904 ? -695057 : -693595, lastDay = date1904 ? 2957003 : 2958465;
        if (serial < firstDay || serial >= lastDay + 1)
            return general(value);
        return dateText(serial, ps, date1904, numerals, tags.language);
    }
    // A fraction keeps its minus sign.
    if (const std::optional<QString> fraction = fractionText(value, ps, withSign))
        return numerals ? chineseNumerals(*fraction, *numerals, true) : *fraction;
    return numberText(value, ps, withSign, numerals);
}
