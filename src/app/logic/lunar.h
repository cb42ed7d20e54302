#pragma once
// The Chinese lunar calendar from 1900 to 2056 (its solar terms to 2101). TTransDate holds one calendar date
// and the lunar date that goes with it (a TLunarDate it owns), converts both ways, and derives the
// stem-branch names, zodiac animal, solar term, festivals, star sign and weekday. The main
// window's status bar shows today's lunar date through it.
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TTransDate;

class TLunarDate {
public:
    using TChangeLunarDateEvent = std::function<void(TLunarDate*)>;

    TLunarDate() = default;
    virtual ~TLunarDate() = default;

    // The month is the leap (repeated) month that follows month lMonth.
    bool FlagLeapMonth() const { return FFlagLeapMonth; }
    void setFlagLeapMonth(bool value);
    int lYear() const { return FlYear; }
    void setLYear(int value);
    int lMonth() const { return FlMonth; }
    void setLMonth(int value);
    int lDay() const { return FlDay; }
    void setLDay(int value);
    QString cYear() const { return FcYear; }
    QString cMonth() const { return FcMonth; }
    QString cDay() const { return FcDay; }
    QString SolarTerm() const { return FSolarTerm; }
    QString AnimalYear() const { return FAnimlYear; }
    int MaxMonthDays() const { return FMaxMonthDays; }
    void setMaxMonthDays(int value) { FMaxMonthDays = value; }
    QString FeastOfLunar() const { return FFeastOfLunar; }
    const TChangeLunarDateEvent& OnChange() const { return FOnChange; }
    void setOnChange(TChangeLunarDateEvent handler) { FOnChange = std::move(handler); }

    // Length of month LM of lunar year LY; the leap month's length when LM is that year's
    // leap month and FlagLeapMonth is set; 30 outside 1900..2056.
    int GetMonthDays(int LY, int LM) const;

protected:
    virtual void DoChange();

private:
    friend class TTransDate;

    void setBookOfChanges(bool value);
    void recalculate();
    void computeNames();
    void computeFeast();

    bool FFlagLeapMonth = false;
    QString FcYear;
    int FlDay = 0;
    int FlYear = 0;
    int FlMonth = 0;
    QString FcMonth;
    QString FcDay;
    QString FSolarTerm;
    QString FAnimlYear;
    int FMaxMonthDays = 0;
    TChangeLunarDateEvent FOnChange;
    QString FFeastOfLunar;
    // Year and month names counted by solar terms instead of lunar months; set by the owner.
    bool FBookOfChanges = false;
};

// Texts placed after the year, month and day numbers and before a leap month's number; each
// holds at most two bytes of GBK (one Chinese character or two ASCII characters).
struct _Lunar_DateSeparator {
    QString sYear;
    QString sMonth;
    QString sDay;
    QString sLeapMonth;
};

class TTransDate {
public:
    using TNotifyEvent = std::function<void(TTransDate* Sender)>;

    // Starts on today's date.
    TTransDate();
    virtual ~TTransDate() = default;
    TTransDate(const TTransDate&) = delete;
    TTransDate& operator=(const TTransDate&) = delete;

    QDate Date() const { return FDate; }
    void setDate(const QDate& value);
    bool LeapMonth() const { return FLeapMonth; }
    void setLeapMonth(bool value);
    bool ISO8601() const { return FISO8601; }
    void setISO8601(bool value);
    // 1 Sunday .. 7 Saturday; with ISO8601 1 Monday .. 7 Sunday.
    int Week() const { return FWeek; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void setOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
    TLunarDate* LunarDate() const { return FLunarDate.get(); }
    // Takes the object over (it is freed with the component or when replaced) and follows it.
    void setLunarDate(std::unique_ptr<TLunarDate> value);
    // Days of the calendar month of Date.
    int MaxMonthDays() const { return FMaxMonthDays; }
    void setMaxMonthDays(int value) { FMaxMonthDays = value; }
    _Lunar_DateSeparator LunarDateSeparator() const { return FLunarDateSeparator; }
    void setLunarDateSeparator(const _Lunar_DateSeparator& value);
    // Calendar festivals of Date.
    QString Feast() const { return FFeast; }
    bool BookOfChanges() const { return FBookOfChanges; }
    void setBookOfChanges(bool value);
    // Western star sign of Date.
    QString Constellation() const;

    void DateToLunarDate(const QDate& sDate, TLunarDate& LD) const;
    QDate LunarDateToDate(const TLunarDate& iDate) const;
    QString LunarDateToStr() const;

protected:
    virtual void DoChange();
    virtual void LunarDateChanged(TLunarDate* LD);

private:
    void follow(TLunarDate* LD);
    void computeWeek();
    void computeFeast();

    QDate FDate;
    bool FLeapMonth = false;
    bool FISO8601 = false;
    int FWeek = 0;
    TNotifyEvent FOnChange;
    std::unique_ptr<TLunarDate> FLunarDate;
    int FMaxMonthDays = 0;
    _Lunar_DateSeparator FLunarDateSeparator;
    QString FFeast;
    bool FBookOfChanges = false;
};

// Whether TTransDate converts the date to its own lunar date: from 1900-01-01 (lunar 1899-12-1) to
// 2057-02-03, the last day of lunar 2056. Outside, the conversion keeps a day that is not the date's.
bool LunarDateKnown(const QDate& date);

// The name tables the perpetual calendar shares: stem 0..9, branch 0..11, animal 0..11 in branch
// order, solar term 0..23 from 小寒 to 冬至. An index outside the table wraps round.
QString HeavenlyStem(int i);
QString EarthlyBranch(int i);
QString ZodiacAnimal(int i);
QString SolarTermName(int i);

// The solar terms of 1900..2101, one table for the status bar and the perpetual calendar: the term
// (0 小寒 .. 23 冬至) falling on the date, or -1 for none or outside those years.
int SolarTermOn(const QDate& date);

// Stem-branch year and month of a date counted by the solar terms, as positions in the 60-step
// cycle (stem k mod 10, branch k mod 12): the year turns on the day of 立春, the month on the day
// of the first term of each calendar month. None outside 1900..2101.
struct TermStemBranch {
    int year = 0;
    int month = 0;
};
std::optional<TermStemBranch> StemBranchByTerms(const QDate& date);
