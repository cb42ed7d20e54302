/*
 * Converts between calendar dates and Chinese lunar dates by table, and derives stem-branch names,
 * solar terms, star signs and feasts from them. Everything passes through a day number:
 * lunarDayNumber() turns a lunar date into one, and DateToLunarDate() peels years and months off
 * one. TTransDate owns a TLunarDate and keeps the two in step: setDate() writes the lunar fields
 * directly and then calls recalculate(), while the lunar setters report back through a callback
 * that moves the calendar date. recalculate() has to run after direct field writes, since names
 * and feasts are stored, not worked out on reading.
 */
#include "app/logic/lunar.h"

#include <QStringView>

#include <array>
#include <cstdint>

namespace {

#include "app/logic/data/lunar_months.inc"
#include "app/logic/data/solar_terms.inc"

// Both tables are indexed by y - FirstYear, so this year cannot change without new tables; the day
// numbers and stem-branch offsets below are tied to 1900 too.
constexpr int FirstYear = 1900;
constexpr int LastYear = 2056;
// The solar terms reach further than the lunar months: the perpetual calendar shows them to 2100,
// and its last month's six weeks run into January 2101.
constexpr int LastTermYear = 2101;
// Twelve bytes a year for 1900 to 2101, 202 * 12 = 2424 in all; a table of another length stops
// the build instead of being read past its end.
static_assert(sizeof(SolarTermTable) == (LastTermYear - FirstYear + 1) * 12);

// The order matters here and in the next two arrays: a cycle number modulo 10 or 12 is used
// directly as the index, with 甲, 子 and 鼠 at 0.
constexpr std::array<QStringView, 10> Stems = {u"甲", u"乙", u"丙", u"丁", u"戊",
                                               u"己", u"庚", u"辛", u"壬", u"癸"};
constexpr std::array<QStringView, 12> Branches = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                                  u"午", u"未", u"申", u"酉", u"戌", u"亥"};
constexpr std::array<QStringView, 12> Animals = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                                 u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
// Term 2m - 2 is the first and 2m - 1 the second term of calendar month m.
constexpr std::array<QStringView, 24> SolarTerms = {u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分",
                                                    u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至",
                                                    u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分",
                                                    u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};
constexpr std::array<QStringView, 12> StarSigns = {u"白羊座", u"金牛座", u"双子座", u"巨蟹座",
                                                   u"狮子座", u"处女座", u"天秤座", u"天蝎座",
                                                   u"射手座", u"摩羯座", u"水瓶座", u"双鱼座"};

struct DayFeast {
    int month;
    int day;
    QStringView text;
};

// computeFeast() stops at the first match, so a second entry for the same day would not show. New
// Year's Eve is absent because its day is 29 or 30 depending on the year.
constexpr DayFeast LunarFeasts[] = {
    {1, 1, u"春节"},
    {1, 15, u"元宵节"},
    {2, 1, u"中和节"},
    {2, 2, u"龙抬头节"},
    {3, 23, u"妈祖生辰"},
    {7, 7, u"七夕情人节"},
    {7, 15, u"中元节(鬼节、盂兰盆)"},
    {8, 15, u"中秋节"},
    {9, 9, u"重阳节 中国老年节"},
    {12, 8, u"腊八节"},
    {12, 23, u"灶君(祭灶)节"},
    {12, 24, u"小年"},
};

// The n-th given weekday (Monday 1 .. Sunday 7) of a calendar month.
struct WeekdayFeast {
    int month;
    int occurrence;
    int weekday;
    QStringView text;
};

// Several of these may fall on one date; the texts are joined, each followed by a blank.
constexpr WeekdayFeast WeekdayFeasts[] = {
    {1, 1, 7, u"黑人日"},
    {4, 3, 7, u"世界儿童日"},
    {4, 4, 3, u"秘书节"},
    {5, 2, 7, u"母亲节 救助贫困母亲日"},
    {5, 3, 7, u"全国助残日"},
    {5, 3, 2, u"国际牛奶日"},
    {6, 3, 7, u"父亲节"},
    {7, 1, 6, u"国际合作节"},
    {7, 3, 7, u"被奴役国家周"},
    {9, 1, 1, u"劳动日"},
    {9, 3, 6, u"全民国防教育日"},
    {9, 3, 2, u"国际和平日(2002年前)"},
    {9, 4, 7, u"国际聋人节 世界儿童日"},
    {10, 1, 1, u"国际住房日"},
    {10, 2, 1, u"感恩节(Canada) Thanksgiving Day"},
    {10, 2, 3, u"国际减轻自然灾害日"},
    {12, 2, 7, u"国际儿童电视广播日"},
};

// The last given weekday of a calendar month.
struct LastWeekdayFeast {
    int month;
    int weekday;
    QStringView text;
};

constexpr LastWeekdayFeast LastWeekdayFeasts[] = {
    {1, 7, u"世界麻风日"},
    {3, 1, u"全国中小学生安全教育日"},
    {9, 7, u"国际海事日 世界心脏日"},
};

// One entry per date: the lookup stops at the first match, so occasions that share a day must
// share one text.
constexpr DayFeast CalendarFeasts[] = {
    {1, 1, u"元旦"},
    {2, 2, u"世界湿地日"},
    {2, 7, u"国际声援南非日"},
    {2, 10, u"国际气象节"},
    {2, 14, u"情人节"},
    {2, 15, u"中国12亿人口日"},
    {2, 21, u"反对殖民制度斗争日"},
    {2, 24, u"第三世界青年日"},
    {2, 28, u"世界居住条件调查日"},
    {3, 1, u"国际海豹日"},
    {3, 3, u"全国爱耳日"},
    {3, 5, u"学雷锋纪念日 中国青年志愿者服务日"},
    {3, 8, u"国际劳动妇女节"},
    {3, 12, u"植树节 孙中逝世纪念日"},
    {3, 14, u"国际警察日"},
    {3, 15, u"国际消费者权益日"},
    {3, 16, u"手拉手情系贫困小伙伴全国统一行动日"},
    {3, 17, u"中国国医节 国际航海日"},
    {3, 18, u"全国科技人才活动日"},
    {3, 21, u"世界森林日 消除种族歧视国际日 世界儿歌日 世界睡眠日"},
    {3, 22, u"世界水日"},
    {3, 23, u"世界气象日"},
    {3, 24, u"世界防治结核病日"},
    {3, 30, u"巴勒斯坦国土日"},
    {3, 31, u"安全教育日"},
    {4, 1, u"愚人节 全国爱国卫生运动日"},
    {4, 2, u"国际儿童图书日"},
    {4, 7, u"世界卫生日"},
    {4, 21, u"全国企业家活动日"},
    {4, 22, u"世界地球日 世界法律日"},
    {4, 23, u"世界图书图书和版权日 莎士比亚节"},
    {4, 24, u"世界青年反对殖民主义日 亚非新闻工作者日"},
    {4, 25, u"全国预防接种宣传日"},
    {4, 26, u"世界知识产权日"},
    {4, 27, u"联谊城日"},
    {4, 30, u"全国交通安全反思日"},
    {5, 1, u"国际劳动节 国际示威游行日"},
    {5, 3, u"世界哮喘日"},
    {5, 4, u"中国青年节 五四运动纪念日 科技传播日"},
    {5, 5, u"全国碘缺乏病防治日"},
    {5, 8, u"世界红十字日 世界微笑日"},
    {5, 12, u"国际护士节"},
    {5, 15, u"世界家庭(咨询)日"},
    {5, 17, u"世界电信日"},
    {5, 18, u"国际博物日"},
    {5, 20, u"中国学生营养日 全国母乳喂养宣传日"},
    {5, 26, u"世界向人体条件挑战日"},
    {5, 30, u"『五卅』反对帝国主义运动纪念日"},
    {5, 31, u"世界无烟日"},
    {6, 1, u"国际儿童节"},
    {6, 5, u"国际环境保护日"},
    {6, 6, u"全国爱眼日"},
    {6, 11, u"中国人口日"},
    {6, 17, u"防治荒漠化和干旱日"},
    {6, 20, u"世界难民日"},
    {6, 22, u"中国儿童慈善活动日"},
    {6, 23, u"国际奥林匹克日 世界手球日"},
    {6, 25, u"全国土地日"},
    {6, 26, u"国际禁毒日 国际宪章日"},
    {6, 30, u"世界青年联欢节"},
    {7, 1, u"中国共产党建党日 世界建筑日 香港回归日 亚洲\"三十亿人口日\""},
    {7, 2, u"国际体育记者日"},
    {7, 7, u"中国人民抗日战争纪念日"},
    {7, 11, u"世界(50亿)人口日"},
    {7, 26, u"世界语(言)创建日"},
    {7, 28, u"第一次世界大战爆发"},
    {7, 30, u"非洲妇女日"},
    {8, 1, u"中国建军节"},
    {8, 6, u"国际电影节"},
    {8, 8, u"中国男子节（爸爸节）"},
    {8, 15, u"日本正式宣布无条件投降日"},
    {8, 26, u"全国律师咨询日"},
    {9, 3, u"中国抗日战争胜利纪念日"},
    {9, 8, u"世界扫盲日 国际新闻工作者日"},
    {9, 9, u"毛泽东逝世纪念日"},
    {9, 10, u"中国教师节"},
    {9, 14, u"世界清洁地球日"},
    {9, 16, u"国际臭氧层保护日"},
    {9, 18, u"九.一八事变纪念日"},
    {9, 20, u"国际爱牙日"},
    {9, 21, u"国际和平日(2002年后)"},
    {9, 27, u"世界旅游日"},
    {9, 28, u"孔子诞辰纪念日"},
    {10, 1, u"国庆节 国际音乐日 国际老人节"},
    {10, 2, u"国际和平与民主自由斗争日"},
    {10, 4, u"世界动物日"},
    {10, 8, u"全国高血压日 世界视觉日 国际左撇子日"},
    {10, 9, u"世界邮政日(万国邮联日)"},
    {10, 10, u"辛亥革命纪念日 世界精神卫生日 世界居室卫生日"},
    {10, 11, u"声援南非政治犯日"},
    {10, 13, u"世界保健日 国际教师节 中国少年先锋队诞辰日 采用格林威治时间为国际标准世界日"},
    {10, 14, u"世界标准日"},
    {10, 15, u"国际盲人节（白手杖日）"},
    {10, 16, u"世界粮食日"},
    {10, 17, u"世界消除贫困日"},
    {10, 22, u"世界传统医药日"},
    {10, 24, u"联合国日 世界发展信息日"},
    {10, 28, u"世界\"男性健康日\""},
    {10, 31, u"万圣节前晚 世界勤俭日"},
    {11, 1, u"万圣节"},
    {11, 2, u"万灵节"},
    {11, 7, u"十月社会主义革命纪念日"},
    {11, 8, u"中国记者日"},
    {11, 9, u"全国消防安全宣传教育日"},
    {11, 10, u"世界青年节"},
    {11, 11, u"国际科学与和平周（本日所属的一周）"},
    {11, 12, u"孙中山诞辰纪念日"},
    {11, 14, u"世界糖尿病日"},
    {11, 17, u"国际大学生节 世界学生节"},
    {11, 21, u"世界问候日 世界电视日"},
    {11, 29, u"国际声援巴勒斯坦人民国际日"},
    {12, 1, u"世界艾滋病日"},
    {12, 2, u"废除一切形式奴役世界日"},
    {12, 3, u"世界残疾人日"},
    {12, 4, u"中国法制宣传日"},
    {12, 5, u"国际经济和社会发展志愿人员日 世界弱能人士日"},
    {12, 7, u"国际民航日"},
    {12, 9, u"一二.九运动纪念日 世界足球日"},
    {12, 10, u"世界人权日"},
    {12, 11, u"世界防治哮喘日"},
    {12, 12, u"西安事变纪念日"},
    {12, 13, u"南京大屠杀（1937年）纪念日"},
    {12, 15, u"世界强化免疫日"},
    {12, 20, u"澳门回归纪念日"},
    {12, 21, u"国际篮球日"},
    {12, 24, u"平安夜"},
    {12, 25, u"圣诞节"},
    {12, 26, u"毛泽东诞辰纪念日 圣诞节送礼日"},
    {12, 29, u"国际生物多样性日"},
};

// Days count from 1899-12-30 (day 0); lunar 1900-01-01 is 1900-01-31, day 32.
const QDate DayZero(1899, 12, 30);
constexpr int FirstLunarNewYear = 32;

int dayNumber(const QDate& d) {
    return static_cast<int>(DayZero.daysTo(d));
}
QDate dateOfDay(int n) {
    return DayZero.addDays(n);
}

// In C++ the remainder of a negative number is negative and would index before the array. For
// example, -1 modulo 12 gives (-1 + 12) % 12 = 11.
int positiveMod(int a, int n) {
    return ((a % n) + n) % n;
}

// Returns 0 for a year without a leap month, and for years outside the range. The last year, 2056,
// also gives 0 without a table read.
int leapMonthOf(int y) {
    if (y < FirstYear || y >= LastYear)
        return 0;
    // One byte holds two years: 1900 is the high half of byte 0, 1901 its low half, 1902 the high
    // half of byte 1.
    const int offset = y - FirstYear;
    const int b = LeapMonthTable[offset / 2];
    return offset % 2 == 0 ? b >> 4 : b & 0x0F;
}

// The length of the regular month m, even in a year where m also has a leap month; leapMonthDays()
// gives the other one. Out of range it answers 30, which is what lets the twelfth month of 1899
// hold its 30 days.
int regularMonthDays(int y, int m) {
    if (y < FirstYear || y > LastYear || m < 1 || m > 12)
        return 30;
    // Months lie in the word from bit 15 downwards in the order they occur, a set bit meaning 30
    // days. The leap month takes a bit of its own after its regular month, pushing the later ones
    // down by one. With leap month 4, month 4 is bit 12, the leap month bit 11 and month 5 bit 10;
    // without it, month 5 is bit 11.
    int bit = 16 - m;
    const int leap = leapMonthOf(y);
    if (leap != 0 && leap < m)
        --bit;
    return (LunarMonthWords[y - FirstYear] >> bit) & 1 ? 30 : 29;
}

int leapMonthDays(int y) {
    const int leap = leapMonthOf(y);
    if (leap == 0)
        return 0;
    return (LunarMonthWords[y - FirstYear] >> (15 - leap)) & 1 ? 30 : 29;
}

// Gives 0 outside the table, so a loop that subtracts year lengths must be kept inside the range
// by its caller.
int yearDays(int y) {
    if (y < FirstYear || y > LastYear)
        return 0;
    int sum = leapMonthDays(y);
    for (int m = 1; m <= 12; ++m)
        sum += regularMonthDays(y, m);
    return sum;
}

// Day number of the first day of each lunar year, and of the day after the range.
const std::array<int, LastYear - FirstYear + 2>& yearStarts() {
    // Built once, on the first call, as a running sum: each entry is the previous start plus that
    // year's length. The last of the 158 entries is therefore the first day the lunar table no
    // longer covers.
    static const auto starts = [] {
        std::array<int, LastYear - FirstYear + 2> s{};
        s[0] = FirstLunarNewYear;
        for (int y = FirstYear; y <= LastYear; ++y)
            s[y - FirstYear + 1] = s[y - FirstYear] + yearDays(y);
        return s;
    }();
    return starts;
}

// Day number of a lunar date. Years before 1900 stand for the twelfth month of 1899, whose
// days follow 1899-12-31. A leap flag on a month that is not its year's leap month is ignored.
int lunarDayNumber(int y, int m, int d, bool leap) {
    if (y < FirstYear)
        return dayNumber(QDate(1899, 12, 31)) + d;
    if (y > LastYear)
        y = LastYear;
    // From the year's first day, add the months before m, including the leap month once its
    // regular month has passed. For the leap month itself the regular month of the same number
    // comes first, so leap month 4 starts after months 1 to 4.
    int n = yearStarts()[y - FirstYear];
    const int leapMonth = leapMonthOf(y);
    for (int i = 1; i < m && i <= 12; ++i) {
        n += regularMonthDays(y, i);
        if (i == leapMonth)
            n += leapMonthDays(y);
    }
    if (leap && m == leapMonth)
        n += regularMonthDays(y, m);
    // Day 1 is the month's first day itself, hence the minus one: 1900, month 1, day 1 gives 32 +
    // 1 - 1 = 32.
    return n + d - 1;
}

} // namespace

// Also true for 1900-01-01 to 1900-01-30, which belong to the last lunar month of 1899 and are
// converted without the table.
bool LunarDateKnown(const QDate& date) {
    const int n = dayNumber(date);
    return date.isValid() && n >= dayNumber(QDate(FirstYear, 1, 1)) && n < yearStarts().back();
}

// Returns the index into SolarTerms, 0 to 23, or -1 on a day without a term or outside the table's
// years.
int SolarTermOn(const QDate& date) {
    const int y = date.year();
    if (y < FirstYear || y > LastTermYear)
        return -1;
    // Each month has one byte: the high half counts back from the 15th to the first term, the low
    // half forward to the second. A byte of 0x96 would put them on the 6th and the 21st.
    const int b = SolarTermTable[(y - FirstYear) * 12 + date.month() - 1];
    if (date.day() == 15 - (b >> 4))
        return 2 * date.month() - 2;
    if (date.day() == 15 + (b & 0x0F))
        return 2 * date.month() - 1;
    return -1;
}

namespace {
// Day of the first term (小寒, 立春, 惊蛰, ...) of a calendar month in range.
int firstTermDay(int y, int m) {
    // No range check here: the caller has to make sure that the year is within the term table.
    return 15 - (SolarTermTable[(y - FirstYear) * 12 + m - 1] >> 4);
}
} // namespace

// Returns running numbers, not names; stemBranch() reduces them to the cycle. Empty outside the
// term table.
std::optional<TermStemBranch> StemBranchByTerms(const QDate& date) {
    const int y = date.year();
    if (y < FirstYear || y > LastTermYear)
        return std::nullopt;
    // The month runs from the first term of a calendar month (小寒, 立春, 惊蛰, ...) to the next;
    // 1900's 小寒 month is 丁丑 (13).
    const int m = date.day() >= firstTermDay(y, date.month()) ? date.month() : date.month() - 1;
    // The year turns on the day of 立春; 1900 is 庚子 (36).
    const bool beforeSpring = date.month() < 2 || (date.month() == 2 && date.day() < firstTermDay(y, 2));
    // Before 小寒 in January m is 0, which yields the same number as the previous December's m of
    // 12, so the count runs on over New Year. For the year, 2024 from 立春 on gives 2024 - 1900 + 36
    // = 160, index 0 and 4, thus 甲辰.
    return TermStemBranch{(beforeSpring ? y - 1 : y) - FirstYear + 36, (y - FirstYear) * 12 + 12 + m};
}

namespace {

// The stem and the branch advance together, so one number names the pair and repeats after 60.
QString stemBranch(int k) {
    return Stems[static_cast<size_t>(positiveMod(k, 10))].toString() +
           Branches[static_cast<size_t>(positiveMod(k, 12))].toString();
}

// 1900 is 庚子.
QString yearName(int y) {
    return Stems[static_cast<size_t>(positiveMod(y + 6, 10))].toString() +
           Branches[static_cast<size_t>(positiveMod(y + 8, 12))].toString();
}

// Keeps what fits in two GBK bytes: a Chinese character takes two, an ASCII one one.
QString fitSeparator(const QString& s) {
    QString out;
    int bytes = 0;
    for (QChar c : s) {
        bytes += c.unicode() < 0x80 ? 1 : 2;
        // Stops at the first character that does not fit, without trying later ones: "a年" needs
        // three bytes and becomes "a".
        if (bytes > 2)
            break;
        out += c;
    }
    return out;
}

} // namespace

// ---- TLunarDate

int TLunarDate::GetMonthDays(int LY, int LM) const {
    // Asks for the leap month's length only while this date's own flag is set. The test for 0
    // keeps a year without a leap month, where leapMonthOf() is 0, from matching.
    if (FFlagLeapMonth && LM != 0 && LM == leapMonthOf(LY))
        return leapMonthDays(LY);
    return regularMonthDays(LY, LM);
}

void TLunarDate::DoChange() {
    if (FOnChange)
        FOnChange(this);
}

// Changes the flag and notifies, but neither cuts the day nor renews the names;
// TTransDate::setLeapMonth() calls recalculate() after it for that.
void TLunarDate::setFlagLeapMonth(bool value) {
    if (value == FFlagLeapMonth)
        return;
    FFlagLeapMonth = value;
    DoChange();
}

void TLunarDate::setLYear(int value) {
    // A value out of range or unchanged is dropped silently, with no recalculation and no
    // notification.
    if (value == FlYear || value < FirstYear || value > LastYear)
        return;
    FlYear = value;
    recalculate();
    DoChange();
}

void TLunarDate::setLMonth(int value) {
    if (value == FlMonth || value < 1 || value > 12)
        return;
    FlMonth = value;
    recalculate();
    DoChange();
}

void TLunarDate::setLDay(int value) {
    // The limit follows the leap flag, as the leap month may be shorter. A refused day leaves
    // FlDay alone, but the recalculation and the notification still happen.
    if (value >= 1 && value <= GetMonthDays(FlYear, FlMonth))
        FlDay = value;
    recalculate();
    DoChange();
}

void TLunarDate::setBookOfChanges(bool value) {
    FBookOfChanges = value;
    // Only the names depend on the way of counting, so the feast stays as it is.
    computeNames();
    DoChange();
}

void TLunarDate::recalculate() {
    // A leap flag left over from another month or year would print a leap month that does not exist.
    if (FFlagLeapMonth && FlMonth != leapMonthOf(FlYear))
        FFlagLeapMonth = false;
    // The order counts: the length depends on the corrected flag, the cut on the length, the names
    // on the cut day, and the feast on both FMaxMonthDays and the solar term that computeNames()
    // sets.
    FMaxMonthDays = GetMonthDays(FlYear, FlMonth);
    if (FlDay > FMaxMonthDays)
        FlDay = FMaxMonthDays;
    computeNames();
    computeFeast();
}

void TLunarDate::computeNames() {
    // The calendar day is worked out from the lunar fields, since this class does not store it.
    const int t = lunarDayNumber(FlYear, FlMonth, FlDay, FFlagLeapMonth);
    const QDate date = dateOfDay(t);
    // The offset 8 aligns the 60-day cycle: day 32, 1900-01-31, gives 40, index 0 and 4, thus 甲辰.
    FcDay = stemBranch(t + 8);

    // Counting by terms needs the terms of the date's own year, which the table holds to 2101.
    if (const auto gz = FBookOfChanges ? StemBranchByTerms(date) : std::nullopt) {
        FcMonth = stemBranch(gz->month);
        FcYear = stemBranch(gz->year);
        FAnimlYear = Animals[static_cast<size_t>(positiveMod(gz->year, 12))].toString();
    } else {
        // Twelve numbers a year, with a leap month sharing that of its regular month. The first
        // month of 1900 gives 14, index 4 and 2, thus 戊寅.
        FcMonth = stemBranch((FlYear - FirstYear) * 12 + FlMonth + 13);
        FcYear = yearName(FlYear);
        FAnimlYear = Animals[static_cast<size_t>(positiveMod(FlYear + 8, 12))].toString();
    }

    const int term = SolarTermOn(date);
    FSolarTerm = term < 0 ? QString() : SolarTerms[static_cast<size_t>(term)].toString();
}

void TLunarDate::computeFeast() {
    FFeastOfLunar.clear();
    for (const DayFeast& f : LunarFeasts)
        if (f.month == FlMonth && f.day == FlDay) {
            FFeastOfLunar = f.text.toString();
            break;
        }
    // These two replace whatever the list gave; 清明 is a solar term, so it can meet any such text,
    // and it wins.
    if (FlMonth == 12 && FlDay == FMaxMonthDays)
        FFeastOfLunar = QStringLiteral("除夕");
    if (FSolarTerm == u"清明")
        FFeastOfLunar = QStringLiteral("清明节");
}

// ---- TTransDate

TTransDate::TTransDate() : FLunarDate(std::make_unique<TLunarDate>()) {
    // Set before setDate(), because computeWeek() reads it there.
    FISO8601 = false;
    setDate(QDate::currentDate());
    FLunarDateSeparator = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"),
                           QStringLiteral("闰")};
    // Connected only after the first setDate(); the setBookOfChanges() call that follows then
    // reaches this object through the callback.
    follow(FLunarDate.get());
    setBookOfChanges(false);
}

void TTransDate::follow(TLunarDate* LD) {
    // The callback keeps this pointer, so it is valid only while this object stays alive at the
    // same address.
    LD->setOnChange([this](TLunarDate* changed) { LunarDateChanged(changed); });
}

void TTransDate::DoChange() {
    if (FOnChange)
        FOnChange(this);
}

// Runs inside a lunar setter's notification and takes the lunar fields as the truth. It must not
// call those setters, or it would be entered again.
void TTransDate::LunarDateChanged(TLunarDate* LD) {
    FDate = LunarDateToDate(*LD);
    // The lunar change may have moved the date into another calendar month.
    FMaxMonthDays = FDate.daysInMonth();
    computeWeek();
    computeFeast();
    DoChange();
}

void TTransDate::setDate(const QDate& value) {
    if (!value.isValid() || value == FDate)
        return;
    FDate = value;
    // Writes the fields without their setters, so no callback fires and listeners of this object
    // hear of the change once, at the end. FDate keeps the given value even where the lunar date
    // stops at the end of its table.
    DateToLunarDate(value, *FLunarDate);
    FLunarDate->recalculate();
    FMaxMonthDays = value.daysInMonth();
    computeWeek();
    computeFeast();
    DoChange();
}

// Takes ownership of the new lunar date, which then determines the calendar date; null is ignored.
void TTransDate::setLunarDate(std::unique_ptr<TLunarDate> value) {
    if (!value || value.get() == FLunarDate.get())
        return;
    FLunarDate = std::move(value);
    follow(FLunarDate.get());
    // Assigned directly, as the setter would notify before the date is consistent; it has to
    // precede recalculate(), which builds the names by it.
    FLunarDate->FBookOfChanges = FBookOfChanges;
    // Cut the day to the month first, so the date matches the lunar date shown.
    FLunarDate->recalculate();
    FDate = LunarDateToDate(*FLunarDate);
    FMaxMonthDays = FDate.daysInMonth();
    computeWeek();
    computeFeast();
    DoChange();
}

void TTransDate::setLeapMonth(bool value) {
    FLeapMonth = value;
    TLunarDate& ld = *FLunarDate;
    // The wish is stored in any case, but the lunar flag changes only when the current month
    // number is the leap month of its year.
    if (ld.lMonth() != leapMonthOf(ld.lYear()) || ld.FlagLeapMonth() == value)
        return;
    ld.setFlagLeapMonth(value);
    // The leap and the regular month may differ in length: cut the day and move the date with it.
    ld.recalculate();
    FDate = LunarDateToDate(ld);
    FMaxMonthDays = FDate.daysInMonth();
    computeWeek();
    computeFeast();
    DoChange();
}

void TTransDate::setISO8601(bool value) {
    FISO8601 = value;
    computeWeek();
}

void TTransDate::setBookOfChanges(bool value) {
    FBookOfChanges = value;
    // The lunar setter's callback refreshes and notifies this object as well, so nothing more is
    // needed here.
    FLunarDate->setBookOfChanges(value);
}

void TTransDate::setLunarDateSeparator(const _Lunar_DateSeparator& value) {
    FLunarDateSeparator = {fitSeparator(value.sYear), fitSeparator(value.sMonth), fitSeparator(value.sDay),
                           fitSeparator(value.sLeapMonth)};
}

void TTransDate::DateToLunarDate(const QDate& sDate, TLunarDate& LD) const {
    // Counted so that 1900-01-30 is 30 and the first lunar new year, 1900-01-31, is 31.
    int n = dayNumber(sDate) - 1;
    if (n <= FirstLunarNewYear - 2) {
        // Up to 1900-01-30: the last lunar month of 1899. Before 1900-01-01 the day is out of range
        // and the previous one is kept.
        LD.FlYear = FirstYear - 1;
        LD.FlMonth = 12;
        LD.FFlagLeapMonth = false;
        if (n >= 1)
            LD.FlDay = n;
        return;
    }
    const auto& starts = yearStarts();
    if (n + 1 >= starts.back()) {
        // After the last day of lunar 2056 the calendar has no more years: keep that last day.
        LD.FlYear = LastYear;
        LD.FlMonth = 12;
        LD.FlDay = regularMonthDays(LastYear, 12);
        LD.FFlagLeapMonth = false;
        return;
    }
    // From here n is the number of days since the first lunar new year, 0 for 1900-01-31.
    n -= FirstLunarNewYear - 1;
    int y = FirstYear;
    // Ends only because later dates were turned away above: past 2056 yearDays() is 0 and n would
    // never shrink.
    while (n >= yearDays(y)) {
        n -= yearDays(y);
        ++y;
    }
    const int leap = leapMonthOf(y);
    int m = 1;
    bool inLeap = false;
    for (;;) {
        const int days = regularMonthDays(y, m);
        if (days > n)
            break;
        n -= days;
        // A leap month follows the regular month of its number, so it is tried before m moves on.
        // If months 1 to 4 have 118 days and month 4 has a leap month of 29, an n of 120 leaves 2,
        // which is day 3 of the leap month.
        if (m == leap) {
            if (leapMonthDays(y) > n) {
                inLeap = true;
                break;
            }
            n -= leapMonthDays(y);
        }
        ++m;
    }
    LD.FlYear = y;
    LD.FlMonth = m;
    LD.FlDay = n + 1;
    LD.FFlagLeapMonth = inLeap;
}

QDate TTransDate::LunarDateToDate(const TLunarDate& iDate) const {
    return dateOfDay(lunarDayNumber(iDate.lYear(), iDate.lMonth(), iDate.lDay(), iDate.FlagLeapMonth()));
}

QString TTransDate::LunarDateToStr() const {
    const TLunarDate& ld = *FLunarDate;
    const _Lunar_DateSeparator& s = FLunarDateSeparator;
    // With the default separators a leap month reads like "2023年 闰2月 1日".
    return QString::number(ld.lYear()) + s.sYear + u' ' + (ld.FlagLeapMonth() ? s.sLeapMonth : QString()) +
           QString::number(ld.lMonth()) + s.sMonth + u' ' + QString::number(ld.lDay()) + s.sDay;
}

QString TTransDate::Constellation() const {
    // Month and day as one number, so 20 May is 520 and still 金牛座, while 521 is 双子座. 摩羯座 runs
    // across New Year and is therefore the default, not a range.
    const int v = FDate.month() * 100 + FDate.day();
    int sign = 9; // 摩羯座: 1222..1231 and 101..119
    if (v >= 321 && v <= 419)
        sign = 0;
    else if (v >= 420 && v <= 520)
        sign = 1;
    else if (v >= 521 && v <= 620)
        sign = 2;
    else if (v >= 621 && v <= 722)
        sign = 3;
    else if (v >= 723 && v <= 822)
        sign = 4;
    else if (v >= 823 && v <= 922)
        sign = 5;
    else if (v >= 923 && v <= 1022)
        sign = 6;
    else if (v >= 1023 && v <= 1121)
        sign = 7;
    else if (v >= 1122 && v <= 1221)
        sign = 8;
    else if (v >= 120 && v <= 218)
        sign = 10;
    else if (v >= 219 && v <= 320)
        sign = 11;
    return StarSigns[static_cast<size_t>(sign)].toString();
}

void TTransDate::computeWeek() {
    const int iso = FDate.dayOfWeek(); // Monday 1 .. Sunday 7
    // Without ISO numbering the week starts on Sunday: 7 % 7 + 1 = 1, Monday 2, Saturday 7.
    FWeek = FISO8601 ? iso : iso % 7 + 1;
}

void TTransDate::computeFeast() {
    FFeast.clear();
    const int y = FDate.year();
    const int m = FDate.month();
    const int d = FDate.day();
    const int weekday = FDate.dayOfWeek();

    // Easter: the first Sunday after the full moon (lunar day 15) on or after 春分.
    if ((m == 3 && d >= 21) || (m == 4 && d <= 25)) {
        // The search for 春分, term 5, starts a few days before its usual date and stops at the
        // first hit.
        const QDate from(y, 3, 16);
        for (int i = 0; i < 36; ++i) {
            const QDate day = from.addDays(i);
            if (SolarTermOn(day) != 5)
                continue;
            // Past the lunar table the conversion has no full moon to count from.
            if (!LunarDateKnown(day))
                break;
            TLunarDate lunar;
            DateToLunarDate(day, lunar);
            const int ld = lunar.lDay();
            // Past day 15 the full moon is the next month's: day 20 of a 30-day month gives 30 -
            // 20 + 15 = 25 days.
            const int toFullMoon =
                ld <= 15 ? 15 - ld : lunar.GetMonthDays(lunar.lYear(), lunar.lMonth()) - ld + 15;
            const QDate fullMoon = day.addDays(toFullMoon);
            // Strictly after the full moon: a Sunday gives 7 - 0 = 7 days, a Monday 6, a Saturday
            // 1.
            const QDate sunday = fullMoon.addDays(7 - fullMoon.dayOfWeek() % 7);
            // This assigns where the later steps append, so it must stay ahead of them.
            if (FDate == sunday)
                FFeast = QStringLiteral("复活节 Easter Sunday");
            break;
        }
    }

    // (d - 1) / 7 + 1 tells which occurrence of its weekday a day is; days 22 to 28 give 4.
    if (m == 11 && weekday == 4 && (d - 1) / 7 + 1 == 4)
        FFeast += QStringLiteral("感恩节(United States) Thanksgiving Day ");

    for (const WeekdayFeast& f : WeekdayFeasts)
        if (f.month == m && (d - 1) / 7 + 1 == f.occurrence && weekday == f.weekday)
            FFeast += f.text.toString() + u' ';

    // The last seven days of a month hold each weekday once. A Sunday from 24 to 28 September is
    // both the fourth and the last, and gets both texts.
    for (const LastWeekdayFeast& f : LastWeekdayFeasts)
        if (f.month == m && d > FDate.daysInMonth() - 7 && weekday == f.weekday)
            FFeast += f.text.toString() + u' ';

    for (const DayFeast& f : CalendarFeasts)
        if (f.month == m && f.day == d) {
            FFeast += f.text.toString();
            break;
        }
}

// This and the next three wrap any index, negative ones included: 10 is 甲 again and -1 is 癸.
QString HeavenlyStem(int i) {
    return Stems[static_cast<size_t>(positiveMod(i, 10))].toString();
}
QString EarthlyBranch(int i) {
    return Branches[static_cast<size_t>(positiveMod(i, 12))].toString();
}
QString ZodiacAnimal(int i) {
    return Animals[static_cast<size_t>(positiveMod(i, 12))].toString();
}
// Because of the wrap, -1 from SolarTermOn() would read as 冬至; test for it before asking for the
// name.
QString SolarTermName(int i) {
    return SolarTerms[static_cast<size_t>(positiveMod(i, 24))].toString();
}
