/*
 * Turns Gregorian dates into what a Chinese calendar shows: lunar dates, solar terms, sexagenary
 * numbers, festivals, marks and week numbers. TFestivalList keeps festivals and marks under short
 * string keys, which small helpers build from a date. The Calendar functions unpack one 16-bit
 * word per lunar year, and ToLunar walks the resulting lengths from a fixed epoch. MonthGrid is
 * the main path: it finds the first of 42 days and fills a cell for each through GetJQ, GetGZ,
 * ToLunar, GetFtv and GetMark. HintText describes a single day with much the same functions.
 */
#include "app/logic/calendar.h"

#include "app/logic/lunar.h"

#include <QStringView>

#include <array>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

#include "app/logic/data/calendar_lunar.inc"

// Minutes from the start of the solar year to each term, 小寒 first.
constexpr std::array<int, 24> TermMinutes = {0,      21208,  42467,  63836,  85337,  107014, 128867, 150921,
                                             173149, 195551, 218072, 240693, 263343, 285989, 308563, 331033,
                                             353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};

// Index 0 is 日 so that weekday 0 reads 星期日. Code that formats numbers has to treat the digit 0
// apart.
constexpr std::array<QStringView, 11> Numerals = {u"日", u"一", u"二", u"三", u"四", u"五",
                                                  u"六", u"七", u"八", u"九", u"十"};
constexpr std::array<QStringView, 7> WeekShort = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr std::array<QStringView, 7> WeekLong = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                 u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<QStringView, 12> MonthShort = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                    u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<QStringView, 12> MonthLong = {u"January",   u"February", u"March",    u"April",
                                                   u"May",       u"June",     u"July",     u"August",
                                                   u"September", u"October",  u"November", u"December"};

struct DefaultFestival {
    QStringView key;
    QStringView name;
};

// Keys are lunar month and day, two digits each. Day 00 means the eve of that month; since lunar
// days start at 1, only GetFtv finds it, by looking at the following day.
constexpr DefaultFestival DefaultLunar[] = {
    {u"0100", u"除夕"},
    {u"0101", u"春节"},
    {u"0115", u"元宵节 中国情人节"},
    {u"0202", u"龙抬头节"},
    {u"0323", u"妈祖生辰 (天上圣母诞辰)"},
    {u"0505", u"端午节"},
    {u"0707", u"七夕中国情人节"},
    {u"0715", u"中元节"},
    {u"0815", u"中秋节"},
    {u"0909", u"重阳节"},
    {u"1208", u"腊八节"},
    {u"1223", u"灶君(祭灶)节"},
    {u"1224", u"小年"},
};

// Keys are two digits of month, one for the week and one for the weekday, Sunday being 0. Weeks 1
// to 4 count from the start of the month, 5 and up from its end: "0520" is the second Sunday of
// May, "0150" the last Sunday of January.
constexpr DefaultFestival DefaultWeek[] = {
    {u"0110", u"黑人日"},
    {u"0150", u"世界麻风日"},
    {u"0520", u"国际母亲节"},
    {u"0530", u"全国助残日"},
    {u"0630", u"父亲节"},
    {u"0911", u"劳动节"},
    {u"0932", u"国际和平日"},
    {u"0940", u"国际聋人节 世界儿童日"},
    {u"0950", u"世界海事日"},
    {u"1011", u"国际住房日"},
    {u"1013", u"国际减轻自然灾害日(减灾日)"},
    {u"1144", u"感恩节"},
};

constexpr DefaultFestival DefaultSolar[] = {
    {u"0101", u"新年元旦"},
    {u"0202", u"世界湿地日"},
    {u"0207", u"国际声援南非日"},
    {u"0210", u"国际气象节"},
    {u"0212", u"国际足球比赛日"},
    {u"0214", u"西方情人节"},
    {u"0301", u"国际海豹日"},
    {u"0303", u"全国爱耳日"},
    {u"0308", u"国际妇女节"},
    {u"0312", u"植树节 孙中山逝世纪念日 复活节"},
    {u"0314", u"国际警察日"},
    {u"0315", u"国际消费者权益日"},
    {u"0317", u"中国国医节 国际航海日"},
    {u"0321", u"世界儿歌日"},
    {u"0322", u"世界水日"},
    {u"0323", u"世界气象日"},
    {u"0324", u"世界防治结核病日"},
    {u"0325", u"全国中小学生安全教育日"},
    {u"0330", u"巴勒斯坦国土日"},
    {u"0401", u"愚人节 全国爱国卫生运动月(四月) 税收宣传月(四月)"},
    {u"0407", u"世界卫生日"},
    {u"0422", u"世界地球日"},
    {u"0423", u"世界图书和版权日"},
    {u"0424", u"亚非新闻工作者日"},
    {u"0501", u"国际劳动节"},
    {u"0504", u"中国五四青年节"},
    {u"0505", u"碘缺乏病防治日"},
    {u"0508", u"世界红十字日"},
    {u"0512", u"国际护士节"},
    {u"0515", u"国际家庭日"},
    {u"0517", u"世界电信日"},
    {u"0518", u"国际博物馆日"},
    {u"0520", u"全国学生营养日"},
    {u"0523", u"国际牛奶日"},
    {u"0531", u"世界无烟日"},
    {u"0601", u"国际儿童节"},
    {u"0605", u"世界环境日"},
    {u"0606", u"全国爱眼日"},
    {u"0617", u"防治荒漠化和干旱日"},
    {u"0623", u"国际奥林匹克日"},
    {u"0625", u"全国土地日"},
    {u"0626", u"国际反毒品日"},
    {u"0701", u"香港回归纪念 中国共产党建党日 世界建筑日"},
    {u"0702", u"国际体育记者日"},
    {u"0707", u"七七事变 中国人民抗日战争纪念日"},
    {u"0711", u"世界人口日"},
    {u"0730", u"非洲妇女日"},
    {u"0801", u"中国建军节"},
    {u"0808", u"中国男子节(爸爸节)"},
    {u"0815", u"日本正式宣布无条件投降日"},
    {u"0903", u"抗日战争胜利纪念日"},
    {u"0908", u"国际扫盲日 国际新闻工作者日"},
    {u"0909", u"毛泽东逝世纪念日"},
    {u"0910", u"教师节"},
    {u"0914", u"世界清洁地球日"},
    {u"0916", u"国际臭氧层保护日"},
    {u"0917", u"甲午海战(1894年)"},
    {u"0918", u"国耻日 九·一八事变纪念日"},
    {u"0920", u"国际爱牙日"},
    {u"0927", u"世界旅游日"},
    {u"0928", u"孔子诞辰"},
    {u"1001", u"国际音乐日"},
    {u"1002", u"国际和平与民主自由斗争日"},
    {u"1004", u"世界动物日"},
    {u"1008", u"世界视觉日"},
    {u"1009", u"世界邮政日 万国邮联日"},
    {u"1010", u"辛亥革命纪念日 世界精神卫生日"},
    {u"1013", u"世界保健日 国际教师节"},
    {u"1014", u"世界标准日"},
    {u"1015", u"国际盲人节(白手杖节)"},
    {u"1016", u"世界粮食日"},
    {u"1017", u"世界消除贫困日"},
    {u"1022", u"世界传统医药日"},
    {u"1024", u"联合国日 世界发展信息日"},
    {u"1031", u"世界勤俭日 万圣节"},
    {u"1107", u"十月社会主义革命纪念日"},
    {u"1108", u"中国记者日"},
    {u"1109", u"全国消防安全宣传教育日"},
    {u"1110", u"世界青年节"},
    {u"1111", u"国际科学与和平周(本日所属的一周) 光棍节"},
    {u"1112", u"孙中山诞辰纪念日"},
    {u"1114", u"世界糖尿病日"},
    {u"1117", u"国际大学生节 世界学生节"},
    {u"1121", u"世界问候日 世界电视日"},
    {u"1129", u"国际声援巴勒斯坦人民国际日"},
    {u"1201", u"世界艾滋病日"},
    {u"1203", u"世界残疾人日"},
    {u"1205", u"国际经济和社会发展志愿人员日"},
    {u"1208", u"国际儿童电视日"},
    {u"1209", u"世界足球日"},
    {u"1210", u"世界人权日"},
    {u"1212", u"西安事变纪念日"},
    {u"1213", u"南京大屠杀(1937年)纪念日！紧记血泪史！"},
    {u"1220", u"澳门回归纪念日"},
    {u"1221", u"国际篮球日"},
    {u"1224", u"平安夜"},
    {u"1225", u"圣诞节"},
    {u"1226", u"毛泽东诞辰纪念日"},
    {u"1229", u"国际生物多样性日"},
};

// Day one of the lunar year FirstYear; ToLunar counts its days from here, so moving one without
// the other shifts every lunar date.
const QDate LunarEpoch(1900, 1, 31);

QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString solarKey(const QDate& d) {
    return two(d.month()) + two(d.day());
}
QString lunarKey(int month, int day) {
    return two(month) + two(day);
}
// Sunday 0 .. Saturday 6.
int weekday0(const QDate& d) {
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0.
    return d.dayOfWeek() % 7;
}
QString weekKeyFromStart(const QDate& d) {
    // 8 May 2022, a Sunday, gives (8 - 1) / 7 + 1 = 2 and so "0520". Days 29 to 31 give 5, which
    // is also the last such weekday of the month, so this agrees with the keys counted from the
    // end.
    return two(d.month()) + QString::number((d.day() - 1) / 7 + 1) + QString::number(weekday0(d));
}
QString weekKeyFromEnd(const QDate& d) {
    // 30 January 2022, a Sunday, gives (31 - 30) / 7 + 5 = 5 and so "0150"; the last but one would
    // give 6.
    return two(d.month()) + QString::number((d.daysInMonth() - d.day()) / 7 + 5) +
           QString::number(weekday0(d));
}

// Writes fcolor on both paths, so a miss never leaves the colour of an earlier lookup behind.
QString festivalOf(const TFestivalList::Festivals& list, const QString& key, int& fcolor) {
    const auto it = list.constFind(key);
    if (it == list.constEnd()) {
        fcolor = NoColor;
        return {};
    }
    fcolor = it->color;
    return it->name;
}

int markOf(const TFestivalList::Marks& list, const QString& key) {
    return list.value(key, NoColor);
}

} // namespace

TFestivalList::TFestivalList() {
    for (const DefaultFestival& f : DefaultSolar)
        addFestival(Solar, f.key.toString(), f.name.toString(), ColorRed);
    for (const DefaultFestival& f : DefaultLunar)
        addFestival(Lunar, f.key.toString(), f.name.toString(), ColorPurple);
    for (const DefaultFestival& f : DefaultWeek)
        addFestival(Week, f.key.toString(), f.name.toString(), ColorNavy);
}

// The constructor fills the lists with its own three colours, and the loop then replaces the
// colour of each entry; names and keys stay.
TFestivalList TFestivalList::defaults(int color) {
    TFestivalList list;
    for (Festivals* kind : {&list.SolarFestivals, &list.LunarFestivals, &list.WeekFestivals})
        for (Entry& e : *kind)
            e.color = color;
    return list;
}

bool TFestivalList::addFestival(int Index, const QString& fdate, const QString& fname, int fcolor) {
    // The order must match the values of Solar, Lunar and Week, which callers pass as Index. The
    // range test has to precede the array access below.
    Festivals* lists[] = {&SolarFestivals, &LunarFestivals, &WeekFestivals};
    if (Index < 0 || Index > 2 || fdate.isEmpty() || fname.isEmpty())
        return false;
    lists[Index]->insert(fdate, Entry{fname.trimmed(), fcolor});
    return true;
}

QString TFestivalList::GetSolarFtv(const QDate& TheDate, int& fcolor) const {
    return festivalOf(SolarFestivals, solarKey(TheDate), fcolor);
}

QString TFestivalList::GetLunarFtv(const THzDate& TheDate, int& fcolor) const {
    return festivalOf(LunarFestivals, lunarKey(TheDate.Month, TheDate.Day), fcolor);
}

// A festival keyed from the end of the month wins; the key from the start is tried only when the
// list has none, so one day never shows both.
QString TFestivalList::GetWeekFtv(const QDate& TheDate, int& fcolor) const {
    const QString fromEnd = weekKeyFromEnd(TheDate);
    return festivalOf(WeekFestivals, WeekFestivals.contains(fromEnd) ? fromEnd : weekKeyFromStart(TheDate),
                      fcolor);
}

int TFestivalList::GetSolarMark(const QDate& TheDate) const {
    return markOf(SolarMarks, solarKey(TheDate));
}

int TFestivalList::GetLunarMark(const THzDate& TheDate) const {
    return markOf(LunarMarks, lunarKey(TheDate.Month, TheDate.Day));
}

// Same preference as GetWeekFtv, but decided by colour: an entry holding NoColor counts as missing
// and the search goes on to the other key.
int TFestivalList::GetWeekMark(const QDate& TheDate) const {
    const int fromEnd = markOf(WeekMarks, weekKeyFromEnd(TheDate));
    return fromEnd != NoColor ? fromEnd : markOf(WeekMarks, weekKeyFromStart(TheDate));
}

namespace Calendar {

namespace {

// A year outside the table reads as 0, meaning no leap month and 29 days in each month.
// daysofleapMonth relies on this when it asks for the year after LastYear.
uint16_t word(int y) {
    return y < FirstYear || y > LastYear ? 0 : CalendarLunarWords[y - FirstYear];
}

} // namespace

// The low four bits hold the number of the leap month. Both 0 and 15 mean that there is none, as
// 15 is a flag about the year before; see daysofleapMonth.
int leapMonth(int y) {
    const int m = word(y) & 0x0F;
    return m == 15 ? 0 : m;
}

int daysofleapMonth(int y) {
    if (leapMonth(y) == 0)
        return 0;
    // The length of this year's leap month is kept in the next year's word: low bits of 15 there
    // mean 30 days, anything else 29.
    return (word(y + 1) & 0x0F) == 15 ? 30 : 29;
}

int Daysofmonth(int y, int m) {
    // Bits 15 down to 4 stand for months 1 to 12, a set bit meaning 30 days. Month 1 shifts by 15,
    // month 12 by 4.
    return (word(y) >> (15 - (m - 1))) & 1 ? 30 : 29;
}

int DaysOfLunarYear(int y) {
    // Twelve months of 29 days make 348, and each set month bit adds one: six long months give
    // 354, before a leap month.
    int days = 348;
    for (int bit = 15; bit >= 4; --bit)
        if ((word(y) >> bit) & 1)
            ++days;
    return days + daysofleapMonth(y);
}

// Finds the lunar date by taking whole years, then whole months, off the number of days since
// LunarEpoch. Dates outside the range return an empty value, which callers recognise by Year being
// 0.
THzDate ToLunar(const QDate& TheDate) {
    if (!TheDate.isValid() || TheDate < LunarEpoch || TheDate >= QDate(LastYear + 1, 1, 1))
        return {};
    int offset = static_cast<int>(LunarEpoch.daysTo(TheDate));
    int y = FirstYear;
    int length = 0;
    // Runs until the offset is zero or negative. With a first year of 354 days, offset 354 ends at
    // 0, the first day of the next year, while 353 ends at -1 and must be taken back below.
    while (offset > 0) {
        length = DaysOfLunarYear(y);
        offset -= length;
        ++y;
    }
    if (offset < 0) {
        offset += length;
        --y;
    }
    const int leap = leapMonth(y);
    bool isLeap = false;
    int m = 0;
    // Zero still means a day in the following month, so the loop goes on until the offset is
    // negative. With a first month of 30 days and a second of 29, and no leap month between them,
    // offset 35 goes to 5 and then -24; adding 29 back gives 5, the sixth day of month 2.
    while (offset >= 0) {
        ++m;
        length = Daysofmonth(y, m);
        offset -= length;
        // A leap month follows the month whose number it shares, so m stays as it is. isLeap is
        // set only when the date falls inside it, not when the loop passes beyond it.
        if (offset >= 0 && m == leap) {
            length = daysofleapMonth(y);
            offset -= length;
            if (offset < 0)
                isLeap = true;
        }
    }
    if (offset < 0)
        offset += length;
    return {y, m, offset + 1, isLeap};
}

// Estimates the time of term n, from 0 to 23, in UTC: a fixed start in 1900, plus mean solar years
// in milliseconds, plus the term's own offset. Month m has the terms 2m - 2 and 2m - 1. The sum is
// done in double because it far exceeds the range of int.
QDateTime sTerm(int y, int n) {
    static const QDateTime base(QDate(1900, 1, 6), QTime(2, 5), Qt::UTC);
    const double ms = (y - 1900) * 31556925974.7 + TermMinutes[static_cast<size_t>(n)] * 60000.0;
    return base.addMSecs(std::llround(ms));
}

QString GetJQ(const QDate& TheDate) {
    const int n = SolarTermOn(TheDate);
    return n < 0 ? QString() : SolarTermName(n);
}

TGzDate GetGZ(const QDate& TheDate) {
    TGzDate gz;
    // Numbers run on without wrapping at 60; 1 January 1900 is day 10.
    gz.Day = static_cast<int>(QDate(1900, 1, 1).daysTo(TheDate)) + 10;
    if (const auto byTerms = StemBranchByTerms(TheDate)) {
        gz.Year = byTerms->year;
        gz.Month = byTerms->month;
        return gz;
    }
    // Beyond the term table the mean-year rule.
    const int y = TheDate.year();
    const int m = TheDate.month();
    const QDateTime t = sTerm(y, 2 * m - 2);
    gz.Year = y - 1900 + 36;
    // The year number changes at the first term of February, so January always has the previous
    // one: 20 January 2150 gives 2150 - 1900 + 36 = 286, lowered to 285.
    if (m == 1 || (m == 2 && QDateTime(TheDate, QTime(0, 0), Qt::UTC) < t))
        --gz.Year;
    gz.Month = (y - 1900) * 12 + m + 11;
    // The month number changes on the day of the month's first term, not on the 1st: January 1900
    // is 12 before that day and 13 from it on.
    if (TheDate >= t.date())
        ++gz.Month;
    return gz;
}

QString cyclical(int num) {
    return HeavenlyStem(num) + EarthlyBranch(num);
}

QString GetAnimal(int y) {
    return ZodiacAnimal(y);
}

// 20 and 30 have cases of their own, because their last digit would pick 日 from Numerals. A day
// outside 1 to 30 gives an empty text.
QString FormatLunarDay(int day) {
    if (day >= 1 && day <= 10)
        return u"初"_s + Numerals[static_cast<size_t>(day)].toString();
    if (day >= 11 && day <= 19)
        return u"十"_s + Numerals[static_cast<size_t>(day - 10)].toString();
    if (day == 20)
        return u"二十"_s;
    if (day >= 21 && day <= 29)
        return u"廿"_s + Numerals[static_cast<size_t>(day - 20)].toString();
    if (day == 30)
        return u"三十"_s;
    return {};
}

// Months 1, 11 and 12 have names that Numerals lacks. A leap eighth month reads 闰八月.
QString FormatLunarMonth(int month, bool isLeap) {
    QString name;
    if (month == 1)
        name = u"正"_s;
    else if (month >= 2 && month <= 10)
        name = Numerals[static_cast<size_t>(month)].toString();
    else if (month == 11)
        name = u"十一"_s;
    else if (month == 12)
        name = u"腊"_s;
    return (isLeap ? u"闰"_s : QString()) + name + u"月"_s;
}

// Reads the year digit by digit, so 2005 becomes 二零零五年; 零 is put in because Numerals has 日 at 0.
QString FormatLunarYear(int year) {
    QString text;
    for (int place : {1000, 100, 10, 1}) {
        const int digit = (year / place) % 10;
        text += digit == 0 && place != 1000 ? u"零"_s : Numerals[static_cast<size_t>(digit)].toString();
    }
    return text + u"年"_s;
}

QString FormatWeekDay(int WeekDay) {
    // The double remainder brings any integer into 0 to 6, negative ones too: Qt's Sunday, 7,
    // becomes 0 and -1 becomes 6.
    return u"星期"_s + Numerals[static_cast<size_t>(((WeekDay % 7) + 7) % 7)].toString();
}

QString WeekEnName(int aWeekDay, bool longNameFormat) {
    const size_t i = static_cast<size_t>(((aWeekDay % 7) + 7) % 7);
    return (longNameFormat ? WeekLong[i] : WeekShort[i]).toString();
}

QString MonthEnName(int aMonth, bool longNameFormat) {
    if (aMonth < 1 || aMonth > 12)
        return {};
    const size_t i = static_cast<size_t>(aMonth - 1);
    return (longNameFormat ? MonthLong[i] : MonthShort[i]).toString();
}

// Without iso, weeks start on Sunday and week 1 is the one holding 1 January. The number is
// derived from the ISO week, whose weeks start on Monday.
int WeekOfYear(const QDate& TheDate, bool iso) {
    const int w = TheDate.weekNumber();
    if (iso)
        return w;
    const bool sunday = TheDate.dayOfWeek() == 7;
    // ISO gives these first days to the last week of the old year. Here they are week 1, except a
    // Sunday after the 1st, which opens week 2, as 3 January 2021 does.
    if (TheDate.month() == 1 && w > 50)
        return sunday && TheDate.day() != 1 ? 2 : 1;
    int v = w;
    const QDate jan1(TheDate.year(), 1, 1);
    // When 1 January is a Friday or Saturday, its short week is week 1 here but not in ISO, so
    // later weeks are one ahead: Monday 4 January 2021 is ISO week 1 and week 2 here.
    if (jan1.weekNumber() > 50 && jan1.dayOfWeek() != 7)
        ++v;
    // Late December days that ISO counts to week 1 of the next year stay in the old one: 31
    // December 2019 gives 52 + 1 = 53.
    if (v == 1 && TheDate.month() == 12) {
        const bool long53 =
            jan1.dayOfWeek() == 4 || (jan1.dayOfWeek() == 3 && QDate::isLeapYear(jan1.year()));
        return (long53 ? 53 : 52) + 1;
    }
    // Sunday ends the ISO week but begins the next one here.
    return sunday ? v + 1 : v;
}

// Joins the names found with spaces, in the order eve, lunar, solar, weekday. fcolor is that of
// the first name found, or NoColor when the text is empty.
QString GetFtv(const TFestivalList& list, const QDate& TheDate, int& fcolor) {
    QString text;
    fcolor = NoColor;
    bool found = false;
    int color = NoColor;
    // Takes the colour from `color`, which the lookup that made the name has just written.
    auto add = [&](const QString& name) {
        if (name.isEmpty())
            return;
        if (!found)
            fcolor = color;
        found = true;
        text += u' ' + name;
    };
    const THzDate lunar = ToLunar(TheDate);
    const THzDate next = ToLunar(TheDate.addDays(1));
    // The eve of a month is its day "00": 除夕 stands on the last day of the twelfth month, also on
    // 1900-01-30, the eve of the table's first year, which has no lunar date of its own here.
    if (next.Year != 0 && next.Day == 1) {
        const QString eve = festivalOf(list.LunarFestivals, lunarKey(next.Month, 0), color);
        add(eve);
    }
    if (lunar.Year != 0)
        add(list.GetLunarFtv(lunar, color));
    add(list.GetSolarFtv(TheDate, color));
    add(list.GetWeekFtv(TheDate, color));
    return text.trimmed();
}

// The first mark found wins, in the order lunar, solar, weekday; NoColor means the day has none.
int GetMark(const TFestivalList& list, const QDate& TheDate) {
    const THzDate lunar = ToLunar(TheDate);
    if (lunar.Year != 0) {
        const int mark = list.GetLunarMark(lunar);
        if (mark != NoColor)
            return mark;
    }
    const int mark = list.GetSolarMark(TheDate);
    return mark != NoColor ? mark : list.GetWeekMark(TheDate);
}

// Returns the first day of the row that opens the grid, Monday with iso, otherwise Sunday.
QDate FirstDateOfGrid(const QDate& inMonth, bool iso) {
    const QDate first(inMonth.year(), inMonth.month(), 1);
    int w = iso ? first.dayOfWeek() : first.dayOfWeek() % 7 + 1;
    // A month that starts in the first column gets a whole row of the month before: with iso, 1
    // February 2021 is a Monday, w becomes 8 and the grid starts on 25 January.
    if (w == 1)
        w = 8;
    return first.addDays(-(w - 1));
}

QList<Cell> MonthGrid(const QDate& selected, bool iso, bool chineseEar, const TFestivalList& list) {
    QList<Cell> cells;
    const QDate first = FirstDateOfGrid(selected, iso);
    // Six rows of seven always hold the month, as at most 7 days lead it and 7 + 31 = 38.
    for (int i = 0; i < 42; ++i) {
        Cell c;
        c.date = first.addDays(i);
        // Comparing the month alone is enough, since 42 days cannot reach the same month of
        // another year.
        c.otherMonth = c.date.month() != selected.month();
        c.lunar = GetJQ(c.date);
        c.term = !c.lunar.isEmpty();
        // A solar term takes the place of the day's lunar text. Otherwise chineseEar chooses
        // between the sexagenary day and the lunar day, whose first of the month shows the month's
        // name. Dates before the range of either stay without text.
        if (!c.term) {
            if (chineseEar) {
                if (c.date >= QDate(FirstYear, 1, 1))
                    c.lunar = cyclical(GetGZ(c.date).Day);
            } else {
                const THzDate l = ToLunar(c.date);
                if (l.Year != 0)
                    c.lunar = l.Day == 1 ? FormatLunarMonth(l.Month, l.isLeap) : FormatLunarDay(l.Day);
            }
        }
        c.festival = GetFtv(list, c.date, c.festivalColor);
        c.mark = GetMark(list, c.date);
        cells << c;
    }
    return cells;
}

// Builds the lines for the Gregorian date, the lunar date and the sexagenary names, then one for
// festivals if there are any. Where a date is out of range, a sentence giving the range stands in
// its line.
QString HintText(const QDate& day, const TFestivalList& list, bool iso) {
    QString text = u"公元= "_s + QString::number(day.year()) + u'年' + QString::number(day.month()) + u'月' +
                   QString::number(day.day()) + u"日 "_s + FormatWeekDay(day.dayOfWeek()) + u"  第"_s +
                   QString::number(WeekOfYear(day, iso)) + u'周';
    text += u"\n农历= "_s;
    const THzDate l = ToLunar(day);
    if (l.Year != 0)
        text += FormatLunarYear(l.Year) + FormatLunarMonth(l.Month, l.isLeap) + FormatLunarDay(l.Day);
    else
        text += u"本历只有1900年1月31日至2100年12月31日的农历"_s;
    text += u"\n干支= "_s;
    if (day >= QDate(FirstYear, 1, 1)) {
        const TGzDate gz = GetGZ(day);
        text += cyclical(gz.Year) + u'(' + GetAnimal(gz.Year) + u")年"_s + cyclical(gz.Month) + u'月' +
                cyclical(gz.Day) + u'日';
    } else {
        text += u"本历的干支从1900年1月1日起"_s;
    }
    // GetFtv needs somewhere to write the colour; the hint is plain text and ignores it.
    int color = NoColor;
    const QString festival = GetFtv(list, day, color);
    if (!festival.isEmpty())
        text += u"\n节日= "_s + festival;
    return text;
}

} // namespace Calendar
