#pragma once
// The perpetual calendar control: a month as six weeks of day cells under a title with four
// navigation arrows and a row of weekday names. Each cell shows the day, its lunar day or solar
// term and its festivals; the mouse, the keyboard and the arrows move the selected date, and a
// hint follows the pointer with the day's calendar, lunar and stem-branch dates. All calendar
// knowledge comes from app/logic/calendar.h; the control owns its colours, fonts, festival
// lists and hint window.
#include "app/logic/calendar.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <optional>

enum class TLssCalStyle { csBottom, csRight, csNone };

// Colours and fonts of the control; each set keeps its own fonts.
struct TLssCalColors {
    QColor TitleBackColor{0x0A, 0x24, 0x6A};
    QColor WeekBackColor{Qt::white};
    QColor DayBackColor{Qt::white};
    QColor TrailingTextColor{0x9C, 0x9C, 0x9C};
    QColor LunarTermColor{0x00, 0x00, 0x80};
    QColor SundayColor{Qt::red};
    QColor SaturdayColor{0x80, 0x00, 0x00};
    QColor HightlightBackColor{0x0A, 0x24, 0x6A};
    QColor HightlightTextColor{Qt::white};
    QColor BorderColor{0x80, 0x80, 0x80};
    QColor GridColor{0xC0, 0xC0, 0xC0};
    QColor ArrowColor{Qt::white};
    QFont TitleTextFont;
    QFont WeekTextFont;
    QFont DayTextFont;
    QFont LunarTextFont;
    QFont FtvTextFont;
    QFont BackMonthTextFont;
    QColor WeekTextColor{0x0A, 0x24, 0x6A};
    QColor TitleTextColor{Qt::white};
    QColor DayTextColor{Qt::black};
    QColor LunarTextColor{Qt::black};
    QColor BackMonthTextColor{0xC0, 0xC0, 0xC0};
    TLssCalColors();
};

// The pop-up beside the pointer: "name=value" lines, names in red.
class TCalendarHint : public QWidget {
    Q_OBJECT
public:
    explicit TCalendarHint(QWidget* parent);
    void setHintText(const QString& text);
    QString hintText() const { return text_; }
    // 16 pixels right of and below the pointer, kept on the screen.
    void SetPosition(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QStringList lines_, names_;
    int nameWidth_ = 0;
};

class TLssCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TLssCalendar(QWidget* parent = nullptr);

    QDate Date() const { return FViewDate; }
    // Ignored outside 1900..2100.
    void setDate(const QDate& value);
    int Year() const { return FViewDate.year(); }
    int Month() const { return FViewDate.month(); }
    int Day() const { return FViewDate.day(); }
    void setYear(int value);
    void setMonth(int value);
    void setDay(int value);

    TLssCalColors& CalColors() { return FCalColors; }
    TFestivalList& FtvList() { return FFtvList; }
    void setFtvList(const TFestivalList& list) { FFtvList = list, update(); }

    TLssCalStyle LunarCalStyle() const { return FLunarCalStyle; }
    TLssCalStyle FtvCalStyle() const { return FFtvCalStyle; }
    void setLunarCalStyle(TLssCalStyle value);
    void setFtvCalStyle(TLssCalStyle value);
    void setVerticalScale(double value);
    void setHorizonScale(double value);
    void setAutoFontSize(bool value);
    void setUseISO8601(bool value);
    bool UseISO8601() const { return FUseISO8601; }
    // Display switches that only repaint.
    void setChineseEar(bool value) { setFlag(FChineseEar, value); }
    void setShowVertical(bool value) { setFlag(FShowVertical, value); }
    void setShowBackMonth(bool value) { setFlag(FShowBackMonth, value); }
    void setShowBackImage(bool value) { setFlag(FShowBackImage, value); }
    void setShowArrow(bool value) { setFlag(FShowArrow, value); }
    void setShowBorder(bool value) { setFlag(FShowBorder, value); }
    void setShowGrid(bool value) { setFlag(FShowGrid, value); }
    void setEnWeekName(bool value) { setFlag(FEnWeekName, value); }
    // Only referenced, not owned.
    void setBackImage(const QPixmap* image) { FBackImage = image, update(); }

    QDate FirstDate() const { return FFirstDate; }
    QRect TitleRect() const { return FTitleRect; }
    QRect DaysRect() const { return FDaysRect; }
    QRect LunarRect() const { return FLunarRect; }
    QRect FtvRect() const { return FFtvRect; }
    QRect SolarRect() const { return FSolarRect; }
    // Arrows: 0 previous year, 1 previous month, 2 next month, 3 next year.
    QRect ArrowRect(int i) const;
    // The cell of a day shown in the grid, in the control's coordinates.
    QRect CellRect(const QDate& day) const;
    int MaxFtvLen() const { return FMaxFtvLen; }
    // The text a cell shows for a festival, cut to MaxFtvLen characters.
    QString shownFestival(const QString& text) const;
    TCalendarHint* hint() const { return CHint; }

signals:
    void changed();
    void clicked();
    // After each recomputation of the layout and the fitted fonts.
    void laidOut();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* e) override;

private:
    void setFlag(bool& flag, bool value);
    // Stores a new value of a setting that shapes the cells and lays them out again.
    template <typename T> void relayoutOn(T& field, T value) {
        if (field != value) {
            field = value;
            calcLayout();
        }
    }
    void calcLayout();
    void fitFonts();
    void moveMonths(int months);
    // The day of the cell under pos, none outside the six weeks of cells.
    std::optional<QDate> dayAt(const QPoint& pos) const;
    void selectAt(const QPoint& pos);
    int arrowAt(const QPoint& pos) const;
    void paintCell(QPainter& p, const Calendar::Cell& cell, const QRect& r);
    void drawPartText(QPainter& p, const QString& text, const QRect& part, TLssCalStyle style);

    QDate FViewDate;
    TLssCalColors FCalColors;
    bool FChineseEar = false;
    TLssCalStyle FLunarCalStyle = TLssCalStyle::csRight;
    TLssCalStyle FFtvCalStyle = TLssCalStyle::csBottom;
    TFestivalList FFtvList;
    bool FShowVertical = false;
    bool FShowBackMonth = true;
    bool FShowBackImage = false;
    bool FShowArrow = true;
    bool FUseISO8601 = false;
    double FVerticalScale = 4.0;
    double FHorizonScale = 2.5;
    bool FAutoFontSize = true;
    const QPixmap* FBackImage = nullptr;
    bool FShowBorder = false;
    bool FShowGrid = false;
    bool FEnWeekName = false;
    TCalendarHint* CHint = nullptr;
    QDate FFirstDate;
    QRect FTitleRect, FWeekRect, FDaysRect;
    QRect FOldViewRect;
    QRect FSolarRect, FLunarRect, FFtvRect;
    QRect FArrowRects[4];
    bool FNeedUpdate = false;
    int FCellWidth = 0;
    int FCellHeight = 0;
    int FMaxFtvLen = 6;
};
