#include "app/logic/lunar.h"
#include "app/logic/officialmonths.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A component already moved to `date`, so each case starts from a known state.
struct At {
    explicit At(QDate date) { td.setDate(date); }
    TTransDate td;
    const TLunarDate& lunar() const { return *td.LunarDate(); }
};

// ---- tables

// Month-length words as the calendar has them: bit 15 is month 1, the leap month's bit follows
// the bit of the month it repeats, a set bit is 30 days.
struct YearWord {
    int year;
    quint16 word;
    int leap;
};

// Walks every day of lunar year y through the conversion and returns the lengths of its months
// in order, with the leap month found.
std::vector<int> walkYear(int year, int& leap) {
    TTransDate td;
    TLunarDate first;
    first.setLYear(year);
    first.setLMonth(1);
    first.setLDay(1);
    QDate d = td.LunarDateToDate(first);
    std::vector<int> lengths;
    int month = 0;
    bool inLeap = false;
    leap = 0;
    int prevDay = 0;
    for (;; d = d.addDays(1)) {
        TLunarDate l;
        td.DateToLunarDate(d, l);
        // After lunar 2056 the conversion stays on its last day.
        if (l.lYear() != year || l.lDay() == prevDay)
            break;
        prevDay = l.lDay();
        if (l.lMonth() != month || l.FlagLeapMonth() != inLeap) {
            month = l.lMonth();
            inLeap = l.FlagLeapMonth();
            if (inLeap)
                leap = month;
            lengths.push_back(0);
        }
        ++lengths.back();
    }
    return lengths;
}

TEST(LunarTables, MonthWordsAndLeapMonthsOfTheKnownYears) {
    const YearWord rows[] = {
        {1900, 0x4B68, 8}, {1901, 0x4AE0, 0}, {1903, 0x5268, 5},  {2019, 0xA930, 0},
        {2020, 0x74A8, 4}, {2023, 0x4DA8, 2}, {2033, 0x4AE8, 11}, {2056, 0xEA50, 0},
    };
    for (const YearWord& r : rows) {
        SCOPED_TRACE(r.year);
        std::vector<int> expected;
        for (int bit = 15; bit >= (r.leap ? 3 : 4); --bit)
            expected.push_back((r.word >> bit) & 1 ? 30 : 29);
        int leap = -1;
        EXPECT_EQ(walkYear(r.year, leap), expected);
        EXPECT_EQ(leap, r.leap);
    }
    // 1900: 29, 30, 29, 29, 30, 29, 30, 30, leap 29, 30, 30, 29, 30: 384 days.
    int leap = 0;
    std::vector<int> y1900 = walkYear(1900, leap);
    int sum = 0;
    for (int n : y1900)
        sum += n;
    EXPECT_EQ(sum, 384);
}

// Every lunar month from 1899-12 to 2056-12 as the official calendar has it (made by
// gen_lunar_months.mjs). A computed calendar goes wrong where the new moon falls within minutes
// of midnight in China (2012-08-17, 2027-02-06, 2030-02-03) and in the leap months of 1917,
// 1922 and 1987.
const OfficialMonth OfficialMonths[] = {
#include "app/data/lunar_months.inc"
};

TEST(LunarTables, EveryMonthStartsAndEndsOnTheOfficialDay) {
    TTransDate td;
    QDate next(1900, 1, 1);
    for (const OfficialMonth& m : OfficialMonths) {
        SCOPED_TRACE(monthName(m));
        const QDate start(m.startYear, m.startMonth, m.startDay);
        ASSERT_EQ(start, next) << "the list has a gap";
        next = start.addDays(m.days);

        TLunarDate first;
        td.DateToLunarDate(start, first);
        EXPECT_EQ(first.lYear(), m.year);
        EXPECT_EQ(first.lMonth(), m.month);
        EXPECT_EQ(first.FlagLeapMonth(), m.leap);
        EXPECT_EQ(first.lDay(), 1);
        EXPECT_EQ(td.LunarDateToDate(first), start);

        TLunarDate last;
        td.DateToLunarDate(start.addDays(m.days - 1), last);
        EXPECT_EQ(last.lYear(), m.year);
        EXPECT_EQ(last.lMonth(), m.month);
        EXPECT_EQ(last.FlagLeapMonth(), m.leap);
        EXPECT_EQ(last.lDay(), m.days);
    }
    EXPECT_EQ(next, QDate(2057, 2, 4));
}

// A leap month is the month without a principal term (大寒, 雨水, ... 冬至, the second term of each
// calendar month), so the system's own term table must not put one inside a leap month.
TEST(LunarTables, NoLeapMonthHoldsAPrincipalTerm) {
    const QStringList principal = {u"大寒"_s, u"雨水"_s, u"春分"_s, u"谷雨"_s, u"小满"_s, u"夏至"_s,
                                   u"大暑"_s, u"处暑"_s, u"秋分"_s, u"霜降"_s, u"小雪"_s, u"冬至"_s};
    TTransDate td;
    for (QDate d(1900, 1, 31); d <= QDate(2056, 12, 31); d = d.addDays(1)) {
        td.setDate(d);
        const TLunarDate& l = *td.LunarDate();
        if (!l.FlagLeapMonth())
            continue;
        EXPECT_FALSE(principal.contains(l.SolarTerm()))
            << td.LunarDateToStr().toStdString() << " (" << d.toString(Qt::ISODate).toStdString() << ") is "
            << l.SolarTerm().toStdString();
    }
}

TEST(LunarTables, GetMonthDaysReadsTheLeapMonthOnlyWithTheFlag) {
    TLunarDate l;
    EXPECT_EQ(l.GetMonthDays(2020, 4), 30); // regular fourth month
    EXPECT_EQ(l.GetMonthDays(1899, 12), 30);
    EXPECT_EQ(l.GetMonthDays(2057, 1), 30);
    l.setFlagLeapMonth(true);
    EXPECT_EQ(l.GetMonthDays(2020, 4), 29); // leap fourth month
    EXPECT_EQ(l.GetMonthDays(2020, 5), 30); // not the leap month: the regular one
}

// Solar terms of a whole calendar year, as table bytes: high half 15 - first term day, low
// half second term day - 15.
void expectTermRow(int year, const std::array<int, 12>& row) {
    static const QString names[24] = {u"小寒"_s, u"大寒"_s, u"立春"_s, u"雨水"_s, u"惊蛰"_s, u"春分"_s,
                                      u"清明"_s, u"谷雨"_s, u"立夏"_s, u"小满"_s, u"芒种"_s, u"夏至"_s,
                                      u"小暑"_s, u"大暑"_s, u"立秋"_s, u"处暑"_s, u"白露"_s, u"秋分"_s,
                                      u"寒露"_s, u"霜降"_s, u"立冬"_s, u"小雪"_s, u"大雪"_s, u"冬至"_s};
    TTransDate td;
    for (int m = 1; m <= 12; ++m) {
        const int first = 15 - (row[m - 1] >> 4);
        const int second = 15 + (row[m - 1] & 0x0F);
        for (int d = 1; d <= QDate(year, m, 1).daysInMonth(); ++d) {
            td.setDate(QDate(year, m, d));
            const QString expected = d == first    ? names[2 * m - 2]
                                     : d == second ? names[2 * m - 1]
                                                   : QString();
            EXPECT_EQ(td.LunarDate()->SolarTerm(), expected) << year << '-' << m << '-' << d;
        }
    }
}

TEST(LunarTables, SolarTermDaysOfTheKnownYears) {
    expectTermRow(1900, {0x95, 0xB4, 0x96, 0xA5, 0x96, 0x97, 0x88, 0x78, 0x78, 0x69, 0x78, 0x87});
    // 夏至 2019 came at 15:54 UTC on 21 June, 23:54 in China, so June is 0x96, not 0x97.
    expectTermRow(2019, {0xA5, 0xB4, 0x96, 0xA5, 0x96, 0x96, 0x88, 0x78, 0x78, 0x79, 0x77, 0x87});
}

// ---- conversion

struct Conversion {
    QDate date;
    int year, month, day;
    bool leap;
    QString text;
};

TEST(LunarConversion, CalendarToLunarAndBack) {
    const Conversion rows[] = {
        {QDate(1900, 1, 1), 1899, 12, 1, false, u"1899年 12月 1日"_s},
        {QDate(1900, 1, 30), 1899, 12, 30, false, u"1899年 12月 30日"_s},
        {QDate(1900, 1, 31), 1900, 1, 1, false, u"1900年 1月 1日"_s},
        {QDate(1900, 9, 24), 1900, 8, 1, true, u"1900年 闰8月 1日"_s},
        {QDate(2017, 7, 23), 2017, 6, 1, true, u"2017年 闰6月 1日"_s},
        {QDate(2019, 2, 5), 2019, 1, 1, false, u"2019年 1月 1日"_s},
        {QDate(2019, 3, 20), 2019, 2, 14, false, u"2019年 2月 14日"_s},
        {QDate(2020, 5, 22), 2020, 4, 30, false, u"2020年 4月 30日"_s},
        {QDate(2020, 5, 23), 2020, 4, 1, true, u"2020年 闰4月 1日"_s},
        {QDate(2020, 6, 21), 2020, 5, 1, false, u"2020年 5月 1日"_s},
        {QDate(2023, 3, 22), 2023, 2, 1, true, u"2023年 闰2月 1日"_s},
        {QDate(2033, 12, 22), 2033, 11, 1, true, u"2033年 闰11月 1日"_s},
        {QDate(1987, 7, 26), 1987, 6, 1, true, u"1987年 闰6月 1日"_s},
        {QDate(1987, 8, 24), 1987, 7, 1, false, u"1987年 7月 1日"_s},    // 处暑 on the first day
        {QDate(2030, 2, 3), 2030, 1, 1, false, u"2030年 1月 1日"_s},     // new moon at 00:07
        {QDate(2057, 2, 3), 2056, 12, 30, false, u"2056年 12月 30日"_s}, // last day of the range
    };
    for (const Conversion& r : rows) {
        SCOPED_TRACE(r.date.toString(Qt::ISODate).toStdString());
        At a(r.date);
        EXPECT_EQ(a.lunar().lYear(), r.year);
        EXPECT_EQ(a.lunar().lMonth(), r.month);
        EXPECT_EQ(a.lunar().lDay(), r.day);
        EXPECT_EQ(a.lunar().FlagLeapMonth(), r.leap);
        EXPECT_EQ(a.td.LunarDateToStr(), r.text);
        EXPECT_EQ(a.td.LunarDateToDate(a.lunar()), r.date);
    }
}

TEST(LunarConversion, EveryLunarDayOfTheRangeToCalendarAndBack) {
    TTransDate td;
    QDate expected(1900, 1, 31); // lunar 1900-1-1
    for (int y = 1900; y <= 2056; ++y)
        for (int m = 1; m <= 12; ++m)
            for (bool leap : {false, true}) {
                TLunarDate l;
                l.setLYear(y);
                l.setLMonth(m);
                l.setFlagLeapMonth(leap);
                l.setLDay(1); // drops the leap flag when the year has no such leap month
                if (l.FlagLeapMonth() != leap)
                    continue;
                for (int d = 1; d <= l.MaxMonthDays(); ++d) {
                    l.setLDay(d);
                    const QDate date = td.LunarDateToDate(l);
                    // Each lunar day is the calendar day after the one before it.
                    ASSERT_EQ(date, expected) << y << '-' << (leap ? "leap " : "") << m << '-' << d;
                    TLunarDate back;
                    td.DateToLunarDate(date, back);
                    ASSERT_EQ(back.lYear(), y) << date.toString(Qt::ISODate).toStdString();
                    ASSERT_EQ(back.lMonth(), m) << date.toString(Qt::ISODate).toStdString();
                    ASSERT_EQ(back.lDay(), d) << date.toString(Qt::ISODate).toStdString();
                    ASSERT_EQ(back.FlagLeapMonth(), leap) << date.toString(Qt::ISODate).toStdString();
                    expected = expected.addDays(1);
                }
            }
    EXPECT_EQ(expected, QDate(2057, 2, 4)); // the day after the last day of lunar 2056
}

TEST(LunarConversion, DatesOutsideTheRange) {
    // Before 1900-01-01 the lunar date stays in month 12 of 1899 with the day it had; the date
    // held is the one written.
    At a(QDate(1900, 1, 10));
    ASSERT_EQ(a.lunar().lDay(), 10);
    a.td.setDate(QDate(1899, 6, 1));
    EXPECT_EQ(a.td.Date(), QDate(1899, 6, 1));
    EXPECT_EQ(a.lunar().lYear(), 1899);
    EXPECT_EQ(a.lunar().lMonth(), 12);
    EXPECT_EQ(a.lunar().lDay(), 10);
    EXPECT_EQ(a.lunar().SolarTerm(), QString());
    EXPECT_EQ(a.lunar().cYear(), u"己亥"_s);
    EXPECT_EQ(a.lunar().cMonth(), u"丁丑"_s);

    // After the last day of lunar 2056 the conversion ends on that day.
    a.td.setDate(QDate(2060, 1, 1));
    EXPECT_EQ(a.td.Date(), QDate(2060, 1, 1));
    EXPECT_EQ(a.td.LunarDateToStr(), u"2056年 12月 30日"_s);

    // Which days the conversion really reaches.
    const std::pair<QDate, bool> known[] = {{QDate(1899, 12, 31), false}, {QDate(1900, 1, 1), true},
                                            {QDate(2057, 2, 3), true},    {QDate(2057, 2, 4), false},
                                            {QDate(2100, 6, 1), false},   {QDate(), false}};
    for (const auto& [date, inRange] : known)
        EXPECT_EQ(LunarDateKnown(date), inRange) << date.toString(Qt::ISODate).toStdString();
}

// Easter counts from the lunar date of 春分, so it is found only while the lunar table reaches that
// day; after lunar 2056 the conversion's last day would put it on a Sunday of its own making.
TEST(LunarFestivals, EasterOnlyWhereTheLunarTableReaches) {
    const std::pair<int, QDate> easter[] = {
        {1900, QDate(1900, 4, 15)}, {2019, QDate(2019, 3, 24)}, {2020, QDate(2020, 4, 12)},
        {2056, QDate(2056, 4, 2)},  {2057, QDate()},            {2060, QDate()},
        {2100, QDate()},
    };
    TTransDate td;
    for (const auto& [year, sunday] : easter) {
        QList<QDate> found;
        for (QDate d(year, 3, 21); d <= QDate(year, 4, 25); d = d.addDays(1)) {
            td.setDate(d);
            if (td.Feast().startsWith(u"复活节"_s))
                found << d;
        }
        EXPECT_EQ(found, sunday.isValid() ? QList<QDate>{sunday} : QList<QDate>{}) << year;
    }
}

// ---- names

TEST(LunarNames, WorkedExample) {
    At a(QDate(2019, 3, 20));
    const TLunarDate& l = a.lunar();
    EXPECT_EQ(l.cYear(), u"己亥"_s);
    EXPECT_EQ(l.cMonth(), u"丁卯"_s);
    EXPECT_EQ(l.cDay(), u"丙辰"_s);
    EXPECT_EQ(l.AnimalYear(), u"猪"_s);
    EXPECT_EQ(l.SolarTerm(), QString());
    EXPECT_EQ(l.FeastOfLunar(), QString());
    EXPECT_EQ(l.MaxMonthDays(), 29);
    EXPECT_EQ(a.td.Feast(), QString());
    EXPECT_EQ(a.td.Week(), 4);
    EXPECT_EQ(a.td.Constellation(), u"双鱼座"_s);
    EXPECT_EQ(a.td.MaxMonthDays(), 31);
    EXPECT_EQ(u"  农历  "_s + a.td.LunarDateToStr(), u"  农历  2019年 2月 14日"_s);
}

struct Names {
    QDate date;
    bool bookOfChanges;
    QString cYear, cMonth, cDay, animal;
};

TEST(LunarNames, StemBranchNamesByMonthsAndByTerms) {
    const Names rows[] = {
        {QDate(1900, 1, 31), false, u"庚子"_s, u"戊寅"_s, u"甲辰"_s, u"鼠"_s},
        {QDate(2000, 1, 1), false, u"己卯"_s, u"丙子"_s, u"戊午"_s, u"兔"_s},
        {QDate(2023, 3, 22), false, u"癸卯"_s, u"乙卯"_s, u"己卯"_s, u"兔"_s}, // leap month: its month's name
        // 2019-02-04 is the last day of lunar 2018 but the day of 立春.
        {QDate(2019, 2, 4), false, u"戊戌"_s, u"乙丑"_s, u"壬申"_s, u"狗"_s},
        {QDate(2019, 2, 4), true, u"己亥"_s, u"丙寅"_s, u"壬申"_s, u"猪"_s},
        {QDate(2019, 2, 3), true, u"戊戌"_s, u"乙丑"_s, u"辛未"_s, u"狗"_s},
        {QDate(2019, 1, 4), true, u"戊戌"_s, u"甲子"_s, u"辛丑"_s, u"狗"_s}, // before 小寒
        {QDate(2019, 1, 5), true, u"戊戌"_s, u"乙丑"_s, u"壬寅"_s, u"狗"_s},
    };
    for (const Names& r : rows) {
        SCOPED_TRACE(r.date.toString(Qt::ISODate).toStdString());
        At a(r.date);
        a.td.setBookOfChanges(r.bookOfChanges);
        EXPECT_EQ(a.lunar().cYear(), r.cYear);
        EXPECT_EQ(a.lunar().cMonth(), r.cMonth);
        EXPECT_EQ(a.lunar().cDay(), r.cDay);
        EXPECT_EQ(a.lunar().AnimalYear(), r.animal);
    }
}

// ---- festivals

struct Festival {
    QDate date;
    QString lunar;
    QString calendar;
};

TEST(LunarFestivals, LunarAndCalendarFestivals) {
    const Festival rows[] = {
        {QDate(2019, 2, 5), u"春节"_s, QString()},
        {QDate(2019, 1, 29), u"小年"_s, QString()},  // lunar 2018-12-24
        {QDate(2019, 2, 4), u"除夕"_s, QString()},   // 12-30 of a 30-day month
        {QDate(2022, 1, 31), u"除夕"_s, QString()},  // 12-29 of a 29-day month
        {QDate(2019, 4, 5), u"清明节"_s, QString()}, // 清明 on lunar 3-1
        {QDate(2019, 8, 7), u"七夕情人节"_s, QString()},
        {QDate(2012, 8, 23), u"七夕情人节"_s, QString()},
        {QDate(2027, 2, 6), u"春节"_s, QString()}, // new moon at 23:56 on 2027-02-06
        {QDate(2019, 3, 24), QString(), u"复活节 Easter Sunday世界防治结核病日"_s},
        {QDate(2019, 3, 31), QString(), u"安全教育日"_s},
        {QDate(2020, 4, 12), QString(), u"复活节 Easter Sunday"_s},
        {QDate(2019, 4, 21), QString(), u"世界儿童日 全国企业家活动日"_s}, // third Sunday, not Easter here
        {QDate(2019, 11, 28), QString(), u"感恩节(United States) Thanksgiving Day "_s},
        {QDate(2019, 11, 21), QString(), u"世界问候日 世界电视日"_s},
        {QDate(2019, 5, 12), QString(), u"母亲节 救助贫困母亲日 国际护士节"_s},
        {QDate(2019, 10, 14), QString(), u"感恩节(Canada) Thanksgiving Day 世界标准日"_s},
        {QDate(2019, 1, 27), QString(), u"世界麻风日 "_s},
        {QDate(2019, 9, 29), QString(), u"国际海事日 世界心脏日 "_s},
        {QDate(2019, 9, 22), QString(), u"国际聋人节 世界儿童日 "_s},
        {QDate(2019, 7, 1), QString(), u"中国共产党建党日 世界建筑日 香港回归日 亚洲\"三十亿人口日\""_s},
        {QDate(2019, 10, 28), QString(), u"世界\"男性健康日\""_s},
        {QDate(2019, 12, 25), QString(), u"圣诞节"_s},
    };
    for (const Festival& r : rows) {
        SCOPED_TRACE(r.date.toString(Qt::ISODate).toStdString());
        At a(r.date);
        EXPECT_EQ(a.lunar().FeastOfLunar(), r.lunar);
        EXPECT_EQ(a.td.Feast(), r.calendar);
    }
}

// ---- weekday and star sign

TEST(LunarCalendarDay, WeekNumbering) {
    At a(QDate(2019, 3, 24)); // a Sunday
    EXPECT_EQ(a.td.Week(), 1);
    a.td.setISO8601(true);
    EXPECT_EQ(a.td.Week(), 7);
    a.td.setDate(QDate(2019, 3, 23)); // Saturday
    EXPECT_EQ(a.td.Week(), 6);
    a.td.setISO8601(false);
    EXPECT_EQ(a.td.Week(), 7);
}

TEST(LunarCalendarDay, StarSignBoundaries) {
    const std::pair<QDate, QString> rows[] = {
        {QDate(2019, 3, 20), u"双鱼座"_s},  {QDate(2019, 3, 21), u"白羊座"_s},
        {QDate(2019, 4, 20), u"金牛座"_s},  {QDate(2019, 6, 21), u"巨蟹座"_s},
        {QDate(2019, 8, 23), u"处女座"_s},  {QDate(2019, 10, 23), u"天蝎座"_s},
        {QDate(2019, 11, 22), u"射手座"_s}, {QDate(2019, 12, 22), u"摩羯座"_s},
        {QDate(2019, 1, 19), u"摩羯座"_s},  {QDate(2019, 1, 20), u"水瓶座"_s},
        {QDate(2019, 2, 19), u"双鱼座"_s},
    };
    for (const auto& [date, sign] : rows) {
        At a(date);
        EXPECT_EQ(a.td.Constellation(), sign) << date.toString(Qt::ISODate).toStdString();
    }
}

// ---- writing the lunar fields

struct Counter {
    int component = 0;
    int lunar = 0;
};

TEST(LunarWrites, LunarFieldsMoveTheDate) {
    At a(QDate(2019, 3, 20)); // lunar 2019-2-14, month of 29 days
    Counter count;
    a.td.setOnChange([&](TTransDate*) { ++count.component; });
    TLunarDate& l = *a.td.LunarDate();

    l.setLDay(30); // refused, but still recalculated and announced
    EXPECT_EQ(l.lDay(), 14);
    EXPECT_EQ(count.component, 1);
    EXPECT_EQ(a.td.Date(), QDate(2019, 3, 20));

    l.setLDay(1);
    EXPECT_EQ(a.td.Date(), QDate(2019, 3, 7));
    EXPECT_EQ(a.td.Week(), 5);

    l.setLMonth(3); // 2019-3-1 is 清明
    EXPECT_EQ(a.td.Date(), QDate(2019, 4, 5));
    EXPECT_EQ(l.FeastOfLunar(), u"清明节"_s);
    EXPECT_EQ(a.td.MaxMonthDays(), 30);

    const int before = count.component;
    l.setLYear(1899); // out of range: ignored, no event
    l.setLMonth(13);
    l.setLMonth(3); // same value
    EXPECT_EQ(count.component, before);
    EXPECT_EQ(l.lYear(), 2019);

    l.setLYear(2020);
    EXPECT_EQ(a.td.Date(), QDate(2020, 3, 24));
    EXPECT_EQ(a.td.LunarDateToStr(), u"2020年 3月 1日"_s);
}

TEST(LunarWrites, LeapMonthSwitchesBetweenTheTwoMonths) {
    At a(QDate(2020, 5, 22)); // lunar 2020-4-30; the leap fourth month has 29 days
    a.td.setLeapMonth(true);
    EXPECT_TRUE(a.lunar().FlagLeapMonth());
    EXPECT_EQ(a.lunar().lDay(), 29);
    EXPECT_EQ(a.lunar().MaxMonthDays(), 29);
    EXPECT_EQ(a.td.Date(), QDate(2020, 6, 20));
    EXPECT_EQ(a.td.LunarDateToStr(), u"2020年 闰4月 29日"_s);

    a.td.setLeapMonth(false);
    EXPECT_EQ(a.td.Date(), QDate(2020, 5, 21));

    // A month without a leap month is left alone.
    a.td.setDate(QDate(2020, 3, 24));
    a.td.setLeapMonth(true);
    EXPECT_FALSE(a.lunar().FlagLeapMonth());
    EXPECT_EQ(a.td.Date(), QDate(2020, 3, 24));
}

TEST(LunarWrites, GivenLunarDateIsTakenOverAndFollowed) {
    At a(QDate(2019, 3, 20));
    auto given = std::make_unique<TLunarDate>();
    given->setLYear(2023);
    given->setLMonth(2);
    given->setFlagLeapMonth(true);
    given->setLDay(30); // leap second month of 2023 has 29 days: refused
    given->setLDay(10);
    TLunarDate* raw = given.get();
    a.td.setLunarDate(std::move(given));
    EXPECT_EQ(a.td.LunarDate(), raw);
    EXPECT_EQ(a.td.Date(), QDate(2023, 3, 31));
    EXPECT_EQ(a.td.LunarDateToStr(), u"2023年 闰2月 10日"_s);
    raw->setLDay(1);
    EXPECT_EQ(a.td.Date(), QDate(2023, 3, 22));
}

TEST(LunarWrites, Separators) {
    At a(QDate(2023, 3, 22));
    a.td.setLunarDateSeparator({u"-"_s, u"-"_s, QString(), u"L"_s});
    EXPECT_EQ(a.td.LunarDateToStr(), u"2023- L2- 1"_s);
    a.td.setLunarDateSeparator({u"年年"_s, u"abc"_s, u"日"_s, u"闰"_s}); // two bytes at most
    EXPECT_EQ(a.td.LunarDateSeparator().sYear, u"年"_s);
    EXPECT_EQ(a.td.LunarDateSeparator().sMonth, u"ab"_s);
}

} // namespace
