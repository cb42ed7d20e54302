// The perpetual calendar's knowledge: its lunar months against the official list the status bar
// is checked against, its month grids cell by cell, the stem-branch names, text forms, week
// numbers and festivals.
#include "app/logic/calendar.h"
#include "app/logic/lunar.h"
#include "app/logic/officialmonths.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Every lunar month from 1899-12 to 2100-12 (made by gen_lunar_months.mjs).
const OfficialMonth OfficialMonths[] = {
#include "app/data/lunar_months.inc"
#include "app/data/lunar_months_2057.inc"
};

TEST(CalendarLunar, EveryMonthStartsAndEndsOnTheOfficialDayAndAgreesWithTheStatusBar) {
    TTransDate statusBar;
    QDate next(1900, 1, 1);
    for (const OfficialMonth& m : OfficialMonths) {
        SCOPED_TRACE(monthName(m));
        const QDate start(m.startYear, m.startMonth, m.startDay);
        ASSERT_EQ(start, next) << "the list has a gap";
        next = start.addDays(m.days);
        if (m.year < Calendar::FirstYear)
            continue;
        for (const auto& [day, lunarDay] :
             {std::pair{start, 1}, std::pair{start.addDays(m.days - 1), m.days}}) {
            if (day.year() > Calendar::LastYear)
                continue;
            const THzDate l = Calendar::ToLunar(day);
            EXPECT_EQ(l, (THzDate{m.year, m.month, lunarDay, m.leap}))
                << day.toString(Qt::ISODate).toStdString();
            if (m.year <= 2056) {
                TLunarDate s;
                statusBar.DateToLunarDate(day, s);
                EXPECT_EQ((THzDate{s.lYear(), s.lMonth(), s.lDay(), s.FlagLeapMonth()}), l);
            }
        }
    }
    EXPECT_EQ(next, QDate(2101, 1, 29));
}

// New Year's days as the published calendars give them, from both ends of the range and
// between: a check that does not come from the list the tables were made from.
TEST(CalendarLunar, NewYearOfWellKnownYearsInBothCalendars) {
    const QDate newYears[] = {
        QDate(1900, 1, 31), QDate(1901, 2, 19), QDate(1912, 2, 18), QDate(1949, 1, 29),
        QDate(1966, 1, 21), QDate(1985, 2, 20), QDate(2000, 2, 5),  QDate(2008, 2, 7),
        QDate(2024, 2, 10), QDate(2025, 1, 29), QDate(2026, 2, 17), QDate(2033, 1, 31),
        QDate(2044, 1, 30), QDate(2056, 2, 15), QDate(2057, 2, 4),  QDate(2100, 2, 9),
    };
    const TFestivalList list;
    TTransDate statusBar;
    for (const QDate& day : newYears) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const QDate eve = day.addDays(-1);
        EXPECT_EQ(Calendar::ToLunar(day), (THzDate{day.year(), 1, 1, false}));
        int color = NoColor;
        EXPECT_TRUE(Calendar::GetFtv(list, day, color).startsWith(u"春节"_s));
        // 1900-01-30 has no lunar date in the calendar's table but is still the eve of its first year.
        if (day.year() > Calendar::FirstYear) {
            EXPECT_EQ(Calendar::ToLunar(eve).Month, 12);
        }
        EXPECT_TRUE(Calendar::GetFtv(list, eve, color).startsWith(u"除夕"_s));
        if (day.year() > 2056)
            continue;
        statusBar.setDate(day);
        EXPECT_EQ(statusBar.LunarDateToStr(), QString::number(day.year()) + u"年 1月 1日"_s);
        EXPECT_EQ(statusBar.LunarDate()->FeastOfLunar(), u"春节"_s);
        statusBar.setDate(eve);
        EXPECT_EQ(statusBar.LunarDate()->FeastOfLunar(), u"除夕"_s);
    }
}

TEST(CalendarLunar, TableRowsAndTheEndsOfTheRange) {
    EXPECT_EQ(Calendar::leapMonth(1900), 8);
    EXPECT_EQ(Calendar::DaysOfLunarYear(1900), 384);
    // The 30-day leap month of 1906 is told by the word of 1907.
    EXPECT_EQ(Calendar::leapMonth(1906), 4);
    EXPECT_EQ(Calendar::daysofleapMonth(1906), 30);
    EXPECT_EQ(Calendar::leapMonth(1907), 0);
    EXPECT_EQ(Calendar::leapMonth(2020), 4);
    EXPECT_EQ(Calendar::daysofleapMonth(2020), 29);
    EXPECT_EQ(Calendar::leapMonth(2023), 2);
    EXPECT_EQ(Calendar::DaysOfLunarYear(2019), 354);
    EXPECT_EQ(Calendar::leapMonth(2100), 0);

    EXPECT_EQ(Calendar::ToLunar(QDate(1900, 1, 30)), THzDate{});
    EXPECT_EQ(Calendar::ToLunar(QDate(1900, 1, 31)), (THzDate{1900, 1, 1, false}));
    EXPECT_EQ(Calendar::ToLunar(QDate(2100, 12, 31)), (THzDate{2100, 12, 1, false}));
    EXPECT_EQ(Calendar::ToLunar(QDate(2101, 1, 1)), THzDate{});
    EXPECT_EQ(Calendar::ToLunar(QDate(2019, 2, 4)), (THzDate{2018, 12, 30, false}));
    EXPECT_EQ(Calendar::ToLunar(QDate(2023, 3, 22)), (THzDate{2023, 2, 1, true}));
    EXPECT_EQ(Calendar::ToLunar(QDate(2019, 3, 20)), (THzDate{2019, 2, 14, false}));
}

TEST(CalendarTerms, TheTermTableGivesTheDayOfEachTerm) {
    struct Case {
        QDate day;
        QString term;
    } cases[] = {
        {QDate(2019, 1, 5), u"小寒"_s},
        {QDate(2019, 1, 20), u"大寒"_s},
        {QDate(2019, 2, 4), u"立春"_s},
        {QDate(2019, 3, 21), u"春分"_s},
        {QDate(2019, 3, 20), QString()},
        {QDate(2019, 12, 22), u"冬至"_s},
        {QDate(2023, 3, 6), u"惊蛰"_s},
        {QDate(2023, 4, 5), u"清明"_s},
        // Days where the mean-year rule is a day off.
        {QDate(2020, 7, 6), u"小暑"_s},
        {QDate(2020, 7, 7), QString()},
        {QDate(2020, 12, 7), u"大雪"_s},
        {QDate(2020, 12, 6), QString()},
        {QDate(2022, 2, 19), u"雨水"_s},
        {QDate(2022, 2, 18), QString()},
        // Both ends of the table: the grid of December 2100 runs to 2101-01-09.
        {QDate(1900, 1, 6), u"小寒"_s},
        {QDate(1900, 1, 20), u"大寒"_s},
        {QDate(2100, 12, 22), u"冬至"_s},
        {QDate(2101, 1, 5), u"小寒"_s},
        {QDate(2101, 1, 20), u"大寒"_s},
        {QDate(2102, 1, 5), QString()},
        {QDate(1899, 12, 22), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Calendar::GetJQ(c.day), c.term) << c.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(Calendar::sTerm(1900, 0), QDateTime(QDate(1900, 1, 6), QTime(2, 5), Qt::UTC));
}

TEST(CalendarNames, StemBranchDatesAndTextForms) {
    // 2019-03-20 is 己亥(猪)年 丁卯月 丙辰日.
    const TGzDate gz = Calendar::GetGZ(QDate(2019, 3, 20));
    EXPECT_EQ(Calendar::cyclical(gz.Year), u"己亥"_s);
    EXPECT_EQ(Calendar::GetAnimal(gz.Year), u"猪"_s);
    EXPECT_EQ(Calendar::cyclical(gz.Month), u"丁卯"_s);
    EXPECT_EQ(Calendar::cyclical(gz.Day), u"丙辰"_s);
    // The year turns on the day of 立春, 2019-02-04.
    EXPECT_EQ(Calendar::cyclical(Calendar::GetGZ(QDate(2019, 2, 3)).Year), u"戊戌"_s);
    EXPECT_EQ(Calendar::cyclical(Calendar::GetGZ(QDate(2019, 2, 4)).Year), u"己亥"_s);
    EXPECT_EQ(Calendar::cyclical(Calendar::GetGZ(QDate(2019, 1, 31)).Year), u"戊戌"_s);

    const std::pair<int, QString> days[] = {{1, u"初一"_s},  {10, u"初十"_s}, {11, u"十一"_s},
                                            {20, u"二十"_s}, {21, u"廿一"_s}, {30, u"三十"_s},
                                            {0, QString()},  {31, QString()}};
    for (const auto& [day, text] : days)
        EXPECT_EQ(Calendar::FormatLunarDay(day), text) << day;
    EXPECT_EQ(Calendar::FormatLunarMonth(1, false), u"正月"_s);
    EXPECT_EQ(Calendar::FormatLunarMonth(4, true), u"闰四月"_s);
    EXPECT_EQ(Calendar::FormatLunarMonth(11, false), u"十一月"_s);
    EXPECT_EQ(Calendar::FormatLunarMonth(12, false), u"腊月"_s);
    EXPECT_EQ(Calendar::FormatLunarYear(2019), u"二零一九年"_s);
    EXPECT_EQ(Calendar::FormatLunarYear(1905), u"一九零五年"_s);
    EXPECT_EQ(Calendar::FormatLunarYear(2000), u"二零零零年"_s);
    EXPECT_EQ(Calendar::FormatWeekDay(0), u"星期日"_s);
    EXPECT_EQ(Calendar::FormatWeekDay(7), u"星期日"_s);
    EXPECT_EQ(Calendar::WeekEnName(3, true), u"Wednesday"_s);
    EXPECT_EQ(Calendar::MonthEnName(12, false), u"Dec"_s);
}

TEST(CalendarWeeks, WeeksStartOnSundayUnlessIso) {
    struct Case {
        QDate day;
        int sundayWeeks;
        int iso;
    } cases[] = {
        {QDate(2019, 3, 20), 12, 12}, // Wednesday
        {QDate(2019, 3, 24), 13, 12}, // a Sunday opens the next week
        {QDate(2021, 1, 1), 1, 53},   // Friday in ISO week 53 of 2020
        {QDate(2021, 1, 3), 2, 53},   // the first Sunday
        {QDate(2019, 12, 31), 53, 1}, // Tuesday of ISO week 1 of 2020
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Calendar::WeekOfYear(c.day, false), c.sundayWeeks);
        EXPECT_EQ(Calendar::WeekOfYear(c.day, true), c.iso);
    }
}

// Six rows of "day lunar-text|..." and the festival of chosen days.
struct Grid {
    QDate month;
    QStringList rows;
    QList<std::pair<QDate, QString>> festivals;
};

QStringList shownRows(const QList<Calendar::Cell>& cells) {
    QStringList rows;
    for (int r = 0; r < 6; ++r) {
        QStringList row;
        for (int c = 0; c < 7; ++c) {
            const Calendar::Cell& cell = cells[r * 7 + c];
            row << QString::number(cell.date.day()) + u' ' + cell.lunar;
        }
        rows << row.join(u'|');
    }
    return rows;
}

TEST(CalendarGrid, TellingMonthsCellByCell) {
    const Grid grids[] = {
        // The leap second month begins on 22 March; 清明 stands among the days of April.
        {QDate(2023, 3, 15),
         {u"26 初七|27 初八|28 初九|1 初十|2 十一|3 十二|4 十三"_s,
          u"5 十四|6 惊蛰|7 十六|8 十七|9 十八|10 十九|11 二十"_s,
          u"12 廿一|13 廿二|14 廿三|15 廿四|16 廿五|17 廿六|18 廿七"_s,
          u"19 廿八|20 廿九|21 春分|22 闰二月|23 初二|24 初三|25 初四"_s,
          u"26 初五|27 初六|28 初七|29 初八|30 初九|31 初十|1 十一"_s,
          u"2 十二|3 十三|4 十四|5 清明|6 十六|7 十七|8 十八"_s},
         {{QDate(2023, 3, 8), u"国际妇女节"_s}, {QDate(2023, 3, 22), u"世界水日"_s}}},
        // Spring Festival on 6 February, its eve on the 5th (a 29-day twelfth month); 立春 and
        // 雨水 of February and 惊蛰 among the days of March.
        {QDate(2027, 2, 1),
         {u"31 廿四|1 廿五|2 廿六|3 廿七|4 立春|5 廿九|6 正月"_s,
          u"7 初二|8 初三|9 初四|10 初五|11 初六|12 初七|13 初八"_s,
          u"14 初九|15 初十|16 十一|17 十二|18 十三|19 雨水|20 十五"_s,
          u"21 十六|22 十七|23 十八|24 十九|25 二十|26 廿一|27 廿二"_s,
          u"28 廿三|1 廿四|2 廿五|3 廿六|4 廿七|5 廿八|6 惊蛰"_s,
          u"7 三十|8 二月|9 初二|10 初三|11 初四|12 初五|13 初六"_s},
         {{QDate(2027, 2, 5), u"除夕"_s},
          {QDate(2027, 2, 6), u"春节"_s},
          {QDate(2027, 2, 14), u"西方情人节"_s},
          {QDate(2027, 2, 20), u"元宵节 中国情人节"_s}}},
        // Spring Festival on 3 February, the day before 立春.
        {QDate(2030, 2, 28),
         {u"27 廿四|28 廿五|29 廿六|30 廿七|31 廿八|1 廿九|2 三十"_s,
          u"3 正月|4 立春|5 初三|6 初四|7 初五|8 初六|9 初七"_s,
          u"10 初八|11 初九|12 初十|13 十一|14 十二|15 十三|16 十四"_s,
          u"17 十五|18 雨水|19 十七|20 十八|21 十九|22 二十|23 廿一"_s,
          u"24 廿二|25 廿三|26 廿四|27 廿五|28 廿六|1 廿七|2 廿八"_s,
          u"3 廿九|4 二月|5 惊蛰|6 初三|7 初四|8 初五|9 初六"_s},
         {{QDate(2030, 2, 2), u"除夕 世界湿地日"_s},
          {QDate(2030, 2, 3), u"春节"_s},
          {QDate(2030, 2, 17), u"元宵节 中国情人节"_s},
          {QDate(2030, 1, 27), u"小年 世界麻风日"_s}}},
    };
    const TFestivalList festivals;
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.month.toString(Qt::ISODate).toStdString());
        const QList<Calendar::Cell> cells = Calendar::MonthGrid(g.month, false, false, festivals);
        ASSERT_EQ(cells.size(), 42);
        EXPECT_EQ(shownRows(cells), g.rows);
        for (const Calendar::Cell& c : cells) {
            EXPECT_EQ(c.otherMonth, c.date.month() != g.month.month());
            EXPECT_EQ(c.term, !Calendar::GetJQ(c.date).isEmpty());
        }
        for (const auto& [day, text] : g.festivals) {
            const auto cell =
                std::find_if(cells.begin(), cells.end(), [&](auto& c) { return c.date == day; });
            ASSERT_NE(cell, cells.end());
            EXPECT_EQ(cell->festival, text) << day.toString(Qt::ISODate).toStdString();
        }
    }
}

// Terms follow each other every 14 to 16 days, so six weeks of days always show two or three, in
// order, the first within the first 16 days and the last within the last 16: a term missing from any
// month of the range, its first and last month and the days of other years they show included, breaks
// one of these.
TEST(CalendarGrid, EveryMonthOfTheRangeShowsItsTermsInOrder) {
    const auto termIndex = [](const QString& name) {
        for (int i = 0; i < 24; ++i)
            if (SolarTermName(i) == name)
                return i;
        return -1;
    };
    const TFestivalList list;
    for (bool iso : {false, true})
        for (QDate month(Calendar::FirstYear, 1, 1); month.year() <= Calendar::LastYear;
             month = month.addMonths(1)) {
            SCOPED_TRACE(month.toString(u"yyyy-MM"_s).toStdString() + (iso ? " ISO" : ""));
            const QList<Calendar::Cell> cells = Calendar::MonthGrid(month, iso, false, list);
            int at = -1;
            int term = -1;
            for (int i = 0; i < int(cells.size()); ++i) {
                if (!cells[i].term)
                    continue;
                const int next = termIndex(cells[i].lunar);
                if (at < 0) {
                    ASSERT_LE(i, 15);
                } else {
                    ASSERT_GE(i - at, 14) << cells[i].date.toString(Qt::ISODate).toStdString();
                    ASSERT_LE(i - at, 16) << cells[i].date.toString(Qt::ISODate).toStdString();
                    ASSERT_EQ(next, (term + 1) % 24) << cells[i].date.toString(Qt::ISODate).toStdString();
                }
                at = i;
                term = next;
            }
            ASSERT_GE(at, 41 - 15);
        }
}

TEST(CalendarGrid, FirstRowAlwaysHoldsADayOfTheMonthBefore) {
    // 2023-01-01 is a Sunday: the grid starts a whole week earlier.
    EXPECT_EQ(Calendar::FirstDateOfGrid(QDate(2023, 1, 20), false), QDate(2022, 12, 25));
    EXPECT_EQ(Calendar::FirstDateOfGrid(QDate(2023, 1, 20), true), QDate(2022, 12, 26));
    // 2024-04-01 is a Monday: with ISO weeks a whole week earlier.
    EXPECT_EQ(Calendar::FirstDateOfGrid(QDate(2024, 4, 1), true), QDate(2024, 3, 25));
    EXPECT_EQ(Calendar::FirstDateOfGrid(QDate(2024, 4, 1), false), QDate(2024, 3, 31));
    // Stem-branch days in place of lunar dates, terms still first.
    const QList<Calendar::Cell> cells = Calendar::MonthGrid(QDate(2019, 3, 1), false, true, TFestivalList());
    const auto at = [&](QDate d) {
        return std::find_if(cells.begin(), cells.end(), [&](auto& c) { return c.date == d; });
    };
    EXPECT_EQ(at(QDate(2019, 3, 20))->lunar, u"丙辰"_s);
    EXPECT_EQ(at(QDate(2019, 3, 21))->lunar, u"春分"_s);
}

TEST(CalendarFestivals, ListsJoinLunarSolarAndWeekEntries) {
    TFestivalList list;
    int color = 0;
    // The second Sunday of May; the last Sunday of January, also when it is the fifth.
    EXPECT_EQ(Calendar::GetFtv(list, QDate(2023, 5, 14), color), u"国际母亲节"_s);
    EXPECT_EQ(color, ColorNavy);
    EXPECT_EQ(Calendar::GetFtv(list, QDate(2023, 1, 29), color), u"世界麻风日"_s);
    // Lunar first, in its colour: 2019-02-19 is 元宵节.
    list.addFestival(TFestivalList::Solar, u"0219"_s, u" 测试日 "_s, 0x123456);
    EXPECT_EQ(Calendar::GetFtv(list, QDate(2019, 2, 19), color), u"元宵节 中国情人节 测试日"_s);
    EXPECT_EQ(color, ColorPurple);
    // A later entry with the same key replaces the earlier; an unknown kind changes nothing.
    EXPECT_TRUE(list.addFestival(TFestivalList::Solar, u"0219"_s, u"换过"_s, 1));
    EXPECT_EQ(list.GetSolarFtv(QDate(2019, 2, 19), color), u"换过"_s);
    EXPECT_FALSE(list.addFestival(3, u"0219"_s, u"不要"_s, 1));
    EXPECT_FALSE(list.addFestival(TFestivalList::Solar, QString(), u"不要"_s, 1));
    EXPECT_EQ(list.GetSolarFtv(QDate(2019, 2, 19), color), u"换过"_s);
    // Nothing on 2019-03-20; no marks unless added.
    EXPECT_EQ(Calendar::GetFtv(list, QDate(2019, 3, 20), color), QString());
    EXPECT_EQ(color, NoColor);
    EXPECT_EQ(Calendar::GetMark(list, QDate(2019, 3, 20)), NoColor);
    list.LunarMarks.insert(u"0214"_s, 0xFF00);
    EXPECT_EQ(Calendar::GetMark(list, QDate(2019, 3, 20)), 0xFF00);
}

TEST(CalendarHint, ThreeLinesAndTheFestivalsWhenThereAreAny) {
    const TFestivalList list = TFestivalList::defaults(0);
    EXPECT_EQ(
        Calendar::HintText(QDate(2019, 3, 20), list, false),
        u"公元= 2019年3月20日 星期三  第12周\n农历= 二零一九年二月十四\n干支= 己亥(猪)年丁卯月丙辰日"_s);
    EXPECT_EQ(
        Calendar::HintText(QDate(2019, 2, 5), list, false),
        u"公元= 2019年2月5日 星期二  第6周\n农历= 二零一九年正月初一\n干支= 己亥(猪)年丙寅月癸酉日\n节日= 春节"_s);
    // Before the lunar table and the stem-branch count begin, and after the lunar table ends, those
    // lines say so.
    EXPECT_EQ(Calendar::HintText(QDate(1899, 12, 31), list, false),
              u"公元= 1899年12月31日 星期日  第53周\n农历= 本历只有1900年1月31日至2100年12月31日的农历"
              u"\n干支= 本历的干支从1900年1月1日起"_s);
    EXPECT_EQ(Calendar::HintText(QDate(1900, 1, 30), list, false),
              u"公元= 1900年1月30日 星期二  第5周\n农历= 本历只有1900年1月31日至2100年12月31日的农历"
              u"\n干支= 己亥(猪)年丁丑月癸卯日\n节日= 除夕"_s);
    EXPECT_EQ(Calendar::HintText(QDate(2101, 1, 5), list, false),
              u"公元= 2101年1月5日 星期三  第2周\n农历= 本历只有1900年1月31日至2100年12月31日的农历"
              u"\n干支= 庚申(猴)年己丑月壬子日"_s);
}

} // namespace

// The calendar shows the status bar's solar terms, and the stem-branch month and year counted by
// them, on every day both know; the terms of the calendar's later years come from the same table.
TEST(CalendarTerms, AgreeWithTheStatusBarOnEveryDay) {
    TTransDate status;
    status.setBookOfChanges(true);
    QDate last;
    for (QDate d(1900, 1, 31); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        status.setDate(d);
        const TLunarDate& lunar = *status.LunarDate();
        // The status bar's lunar months end with lunar 2056.
        if (status.LunarDateToDate(lunar) != d) {
            EXPECT_EQ(Calendar::GetJQ(d), SolarTermOn(d) < 0 ? QString() : SolarTermName(SolarTermOn(d)));
            continue;
        }
        const std::string day = d.toString(Qt::ISODate).toStdString();
        const TGzDate gz = Calendar::GetGZ(d);
        ASSERT_EQ(Calendar::GetJQ(d), lunar.SolarTerm()) << day;
        ASSERT_EQ(Calendar::cyclical(gz.Month), lunar.cMonth()) << day;
        ASSERT_EQ(Calendar::cyclical(gz.Year), lunar.cYear()) << day;
        last = d;
    }
    EXPECT_GE(last, QDate(2057, 1, 1));
}
