#pragma once
// What the perpetual calendar knows: lunar dates from 1900-01-31 to 2100-12-31 (the same
// official months as the status bar's lunar date, in a table of their own), solar terms and the
// stem-branch months and years they divide from the status bar's term table, stem-branch dates, the text
// forms of a lunar date, week numbers and the festival lists. The calendar control draws from it; nothing
// here touches a widget.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// A lunar date; all zero means none.
struct THzDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    bool isLeap = false;
    bool operator==(const THzDate&) const = default;
};

// Positions in the 60-step stem-branch cycle, read through cyclical().
struct TGzDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// Colours are 0xRRGGBB; -1 means none.
constexpr int NoColor = -1;
constexpr int ColorRed = 0xFF0000;
constexpr int ColorPurple = 0x800080;
constexpr int ColorNavy = 0x000080;

// The festivals and marks of the calendar, each list keyed as its kind of date: solar "MMDD",
// lunar "MMDD" (day 00: the last day of the month before), week "MM" + week + weekday (0
// Sunday); week 1..4 counted from the month's start, 5 the last, 6 the one before it, ...
class TFestivalList {
public:
    enum Kind { Solar = 0, Lunar = 1, Week = 2 };
    struct Entry {
        QString name;
        int color = NoColor;
    };
    using Festivals = QMap<QString, Entry>;
    using Marks = QMap<QString, int>;

    // Starts with the default lists: solar in red, lunar in purple, week in navy.
    TFestivalList();
    // The default lists with every colour replaced by one value.
    static TFestivalList defaults(int color);

    // False for an unknown kind or an empty key or name; otherwise replaces any entry with
    // that key by the key and the trimmed name.
    bool addFestival(int Index, const QString& fdate, const QString& fname, int fcolor);

    QString GetSolarFtv(const QDate& TheDate, int& fcolor) const;
    QString GetLunarFtv(const THzDate& TheDate, int& fcolor) const;
    // The key counted from the month's end replaces the one counted from its start.
    QString GetWeekFtv(const QDate& TheDate, int& fcolor) const;
    int GetSolarMark(const QDate& TheDate) const;
    int GetLunarMark(const THzDate& TheDate) const;
    int GetWeekMark(const QDate& TheDate) const;

    Festivals SolarFestivals, LunarFestivals, WeekFestivals;
    Marks SolarMarks, LunarMarks, WeekMarks;
};

namespace Calendar {

constexpr int FirstYear = 1900;
constexpr int LastYear = 2100;

int leapMonth(int y);
int daysofleapMonth(int y);
int Daysofmonth(int y, int m);
int DaysOfLunarYear(int y);
// All zeros before 1900-01-31 and from 2101-01-01 on.
THzDate ToLunar(const QDate& TheDate);

// Moment of solar term n (0 小寒 .. 23 冬至) of calendar year y, by the mean-year rule: an
// approximation, a day off for some terms; the days shown come from the term table.
QDateTime sTerm(int y, int n);
// Name of the solar term on the date by the term table (1900..2101), or empty.
QString GetJQ(const QDate& TheDate);
// Valid from 1900-01-01 on. Year and month are counted by the term table's days of 立春 and of
// each month's first term; after 2101 by the mean-year rule.
TGzDate GetGZ(const QDate& TheDate);
QString cyclical(int num);
QString GetAnimal(int y);

QString FormatLunarDay(int day);
QString FormatLunarMonth(int month, bool isLeap);
QString FormatLunarYear(int year);
QString FormatWeekDay(int WeekDay);
QString WeekEnName(int aWeekDay, bool longNameFormat);
QString MonthEnName(int aMonth, bool longNameFormat);
// ISO 8601 with iso; otherwise weeks that start on Sunday, week 1 holding 1 January.
int WeekOfYear(const QDate& TheDate, bool iso);

// Festival text of the day, its colour the first entry's.
QString GetFtv(const TFestivalList& list, const QDate& TheDate, int& fcolor);
int GetMark(const TFestivalList& list, const QDate& TheDate);

// First date of a month's six-week grid: the row always starts with a day of the month before.
QDate FirstDateOfGrid(const QDate& inMonth, bool iso);

// What one cell of the month grid shows besides the day number.
struct Cell {
    QDate date;
    bool otherMonth = false;
    QString lunar; // solar term, stem-branch day or lunar date
    bool term = false;
    QString festival;
    int festivalColor = NoColor;
    int mark = NoColor;
};
QList<Cell> MonthGrid(const QDate& selected, bool iso, bool chineseEar, const TFestivalList& list);

// The lines of a day's hint, "name= value" each, joined by line feeds.
QString HintText(const QDate& day, const TFestivalList& list, bool iso);

} // namespace Calendar
