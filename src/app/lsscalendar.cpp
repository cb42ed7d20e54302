/*
 * Draws a month calendar and moves its selected date. A new size, cell style or scale runs
 * calcLayout(), which divides the control into rectangles and fits the fonts to them; painting and
 * pointer lookup both work from those rectangles. Mouse, keyboard and the date setters end in
 * setDate(), which checks the range and moves FViewDate and FFirstDate together, because
 * CellRect() and dayAt() count cells from FFirstDate. FNeedUpdate is raised while a day is picked
 * by mouse or key and makes setDate() repaint the two cells concerned. The hint is filled first
 * and placed second, since its place depends on its size.
 */
#include "app/lsscalendar.h"
#include "kit/ui/widgets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int MinYear = Calendar::FirstYear;
constexpr int MaxYear = Calendar::LastYear;

QFont makeFont(const QString& family, int points, bool bold = false, bool italic = false) {
    QFont f(family, points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Size of the text in the font at that point size.
QSize extent(QFont f, int size, const QString& text) {
    f.setPointSize(size);
    return QFontMetrics(f).size(Qt::TextSingleLine, text);
}

// The largest size from 5 up whose text fits the box; 4 when even 5 does not.
int fittedSize(const QFont& f, const QString& text, int width, int height) {
    int size = 4;
    // The search climbs one point at a time and ends at the first size that is too wide or too
    // high; 1000 bounds it for a very large box.
    for (int s = 5; s <= 1000; ++s) {
        const QSize e = extent(f, s, text);
        if (e.width() > width || e.height() > height)
            break;
        size = s;
    }
    return size;
}

// Keeps the day where the month has it and otherwise takes the month's last day: 31 with April
// gives 30 April. The year and month must be valid already.
QDate clampedDate(int y, int m, int d) {
    return QDate(y, m, std::min(d, QDate(y, m, 1).daysInMonth()));
}

} // namespace

// While automatic sizing is on, fitFonts() replaces these point sizes for every part that has
// room; family, weight and slant stay as set here.
TLssCalColors::TLssCalColors()
    : TitleTextFont(makeFont(u"Arial Black"_s, 14, true)), WeekTextFont(makeFont(u"宋体"_s, 12)),
      DayTextFont(makeFont(u"Arial Black"_s, 10, true)), LunarTextFont(makeFont(u"宋体"_s, 8)),
      FtvTextFont(makeFont(u"宋体"_s, 8)),
      BackMonthTextFont(makeFont(u"Times New Roman"_s, 240, true, true)) {}

// ---- hint

TCalendarHint::TCalendarHint(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(u"CHint"_s);
    // Near a screen corner the hint can lie over the pointer; letting mouse events through keeps
    // them reaching the calendar below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Showing the hint must not take the keyboard focus from the calendar.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QToolTip::font());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    setPalette(pal);
    hide();
}

// Splits the text into a name column and a value column, sizes the window to the lines and shows
// it; an empty text hides it. Names and values are kept in two lists of equal length, which
// paintEvent() walks with one index.
void TCalendarHint::setHintText(const QString& text) {
    text_ = text;
    lines_.clear();
    names_.clear();
    nameWidth_ = 0;
    const QFontMetrics fm(font());
    QString norm = text;
    norm.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // One '=' anywhere turns the whole text into two columns; a line without one then gets an
    // empty name, and its text still starts at the value column.
    const bool named = text.contains(u'=');
    int widest = 0;
    for (const QString& line : norm.split(u'\n')) {
        widest = std::max(widest, fm.horizontalAdvance(line));
        // Only the first '=' of a line separates: "a=b=c" becomes the name "a:" and the value
        // "b=c".
        const qsizetype eq = named ? line.indexOf(u'=') : -1;
        if (eq >= 0) {
            names_ << line.left(eq).trimmed() + u':';
            lines_ << line.mid(eq + 1);
        } else {
            names_ << QString();
            lines_ << line;
        }
        nameWidth_ = std::max(nameWidth_, fm.horizontalAdvance(names_.back()));
    }
    // The 10 extra pixels are a margin of 5 on each side, matching the offset of 5 at which
    // paintEvent() starts.
    const int w = text.isEmpty() ? 0 : widest + 10;
    const int h = text.isEmpty() ? 0 : fm.height() * int(lines_.size()) + 10;
    if (w > 0 && h > 0) {
        resize(w, h);
        show();
    } else {
        hide();
    }
    update();
}

// Uses the window's current size, so call it after setHintText(). On a screen 1920 wide, a hint of
// 200 for a pointer at x 1850 would start at 1866 and end past the edge, so it moves back to 1919
// - 200 = 1719.
void TCalendarHint::SetPosition(const QPoint& globalPos) {
    QPoint at = globalPos + QPoint(16, 16);
    // No screen is found for a point outside all of them; the hint then keeps the plain offset.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->geometry();
        if (at.x() + width() > area.right())
            at.setX(area.right() - width());
        if (at.y() + height() > area.bottom())
            at.setY(area.bottom() - height());
    }
    move(at);
}

void TCalendarHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics fm(font());
    const int lh = fm.boundingRect(u"H"_s).height();
    int y = 5;
    for (qsizetype i = 0; i < lines_.size(); ++i, y += std::max(lh, fm.height())) {
        p.setPen(Qt::red);
        p.drawText(QRect(5, y, nameWidth_, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, names_[i]);
        p.setPen(QToolTip::palette().color(QPalette::ToolTipText));
        p.drawText(QRect(5 + nameWidth_, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lines_[i]);
    }
}

// ---- the control

TLssCalendar::TLssCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"LssCalendar1"_s);
    resize(Scaled(QSize(300, 210)));
    setFont(makeFont(u"宋体"_s, 9));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the hint would not
    // follow a free pointer.
    setMouseTracking(true);
    // Qt does not clear the background under this attribute, so paintEvent() has to cover every
    // pixel; its title, weekday and day fills together do so.
    setAttribute(Qt::WA_OpaquePaintEvent);
    CHint = new TCalendarHint(this);
    // The date comes before calcLayout(), because fitFonts() measures the title and weekday texts
    // of FViewDate.
    FViewDate = QDate::currentDate();
    FFirstDate = Calendar::FirstDateOfGrid(FViewDate, FUseISO8601);
    // A hidden widget gets its resize event only when it is shown, so the rectangles are computed
    // here to be valid at once.
    calcLayout();
}

// An invalid date, one outside the range or the date already selected changes nothing and emits
// nothing. Otherwise both dates are updated before changed() goes out, so a slot reads the new
// state.
void TLssCalendar::setDate(const QDate& value) {
    if (!value.isValid() || value.year() < MinYear || value.year() > MaxYear || value == FViewDate)
        return;
    const QDate old = FViewDate;
    FViewDate = value;
    const QDate oldFirst = FFirstDate;
    FFirstDate = Calendar::FirstDateOfGrid(FViewDate, FUseISO8601);
    emit changed();
    // With another first date each cell stands for another day, so the whole control is repainted.
    if (FFirstDate != oldFirst) {
        update();
    } else if (FNeedUpdate) {
        // Within the same grid a day picked by mouse or key repaints the cell left and the cell
        // entered.
        update(CellRect(old));
        update(CellRect(FViewDate));
    } else if (FChineseEar) {
        update(FTitleRect);
    }
}

// Clamps instead of ignoring: a year beyond the range becomes the nearest end, and 29 February
// 2024 set to 2023 becomes 28 February.
void TLssCalendar::setYear(int value) {
    setDate(clampedDate(std::clamp(value, MinYear, MaxYear), Month(), Day()));
}

// A month outside 1..12 is clamped and does not roll into the next year: 13 gives December of the
// same year.
void TLssCalendar::setMonth(int value) {
    setDate(clampedDate(Year(), std::clamp(value, 1, 12), Day()));
}

void TLssCalendar::setDay(int value) {
    setDate(QDate(Year(), Month(), std::clamp(value, 1, FViewDate.daysInMonth())));
}

void TLssCalendar::setLunarCalStyle(TLssCalStyle value) {
    relayoutOn(FLunarCalStyle, value);
}

void TLssCalendar::setFtvCalStyle(TLssCalStyle value) {
    relayoutOn(FFtvCalStyle, value);
}

// A scale near zero would make the parts of a cell endless.
void TLssCalendar::setVerticalScale(double value) {
    if (std::abs(value) >= 0.001)
        relayoutOn(FVerticalScale, value);
}

// The scale is a divisor of the cell width: 2.5 gives the right-hand part two fifths of it.
void TLssCalendar::setHorizonScale(double value) {
    if (std::abs(value) >= 0.001)
        relayoutOn(FHorizonScale, value);
}

void TLssCalendar::setAutoFontSize(bool value) {
    relayoutOn(FAutoFontSize, value);
}

void TLssCalendar::setUseISO8601(bool value) {
    if (value != FUseISO8601) {
        FUseISO8601 = value;
        // The first day of the week decides where the grid starts. Cell sizes do not depend on it,
        // so a repaint is enough.
        FFirstDate = Calendar::FirstDateOfGrid(FViewDate, FUseISO8601);
        update();
    }
}

void TLssCalendar::setFlag(bool& flag, bool value) {
    if (flag != value) {
        flag = value;
        update();
    }
}

QRect TLssCalendar::ArrowRect(int i) const {
    return FShowArrow && i >= 0 && i < 4 ? FArrowRects[i] : QRect();
}

// The days since FFirstDate give the place: 16 days on is column 16 % 7 = 2 and row 16 / 7 = 2. A
// day outside the 42 cells gives an empty rectangle. This is the inverse of dayAt(), and both must
// use the same cell size and origin.
QRect TLssCalendar::CellRect(const QDate& day) const {
    const qint64 n = FFirstDate.daysTo(day);
    if (n < 0 || n >= 42)
        return {};
    return QRect(int(n % 7) * FCellWidth, FDaysRect.top() + int(n / 7) * FCellHeight, FCellWidth,
                 FCellHeight);
}

// Splits the height into eight equal rows (title, weekday names, six weeks) and the width into
// seven columns, then divides one cell into day, lunar and festival parts. The part rectangles are
// relative to the cell's corner and are shifted to each cell when painted. At 300 x 210 a cell is
// 42 x 26, leaving 6 pixels at the right and 2 at the bottom.
void TLssCalendar::calcLayout() {
    const int W = width();
    const int H = height();
    FCellWidth = W / 7;
    FCellHeight = H / 8;
    const int cw = FCellWidth;
    const int ch = FCellHeight;
    // A QRect made from two points includes both corners, so neighbouring bands share one pixel
    // row; the band painted later covers it.
    FTitleRect = QRect(QPoint(0, 0), QPoint(W, ch));
    FWeekRect = QRect(QPoint(0, ch), QPoint(W, 2 * ch));
    FDaysRect = QRect(QPoint(0, 2 * ch), QPoint(W, H));
    // With 42 x 26 cells and scales 2.5 and 4, the right part is 17 wide (16.8) and the bottom
    // part 7 high (6.5 rounds up).
    const int aw = int(std::lround(cw / FHorizonScale));
    const int ah = int(std::lround(ch / FVerticalScale));
    using S = TLssCalStyle;
    const S l = FLunarCalStyle;
    const S f = FFtvCalStyle;
    const QRect bottom(0, ch - ah, cw, ah);
    const QRect rightShort(cw - aw, 0, aw, ch - ah);
    const QRect rightFull(cw - aw, 0, aw, ch);
    // A right part stops above a bottom part when the other text is placed there. Two texts with
    // the same style get the same rectangle, and paintCell() then draws one of them.
    FLunarRect = l == S::csBottom  ? bottom
                 : l == S::csRight ? (f == S::csBottom ? rightShort : rightFull)
                                   : QRect();
    FFtvRect = f == S::csBottom  ? bottom
               : f == S::csRight ? (l == S::csBottom ? rightShort : rightFull)
                                 : QRect();
    const bool hasBottom = l == S::csBottom || f == S::csBottom;
    const bool hasRight = l == S::csRight || f == S::csRight;
    FSolarRect = QRect(0, 0, hasRight ? cw - aw : cw, hasBottom ? ch - ah : ch);
    // Has to run before the steps below: the festival length is measured with the fitted festival
    // font, and the arrows take their size from the fitted title font.
    if (FAutoFontSize)
        fitFonts();

    // Six characters hold when festivals have no rectangle or are stacked vertically; otherwise
    // the length is measured next.
    FMaxFtvLen = 6;
    const bool ftvVertical = FFtvCalStyle == S::csRight && FShowVertical;
    if (!FFtvRect.isEmpty() && !ftvVertical) {
        // Grows a sample of wide characters until it overflows the part, then takes two off: if
        // seven are the first too many, the limit is 5. If the starting four already overflow, it
        // is 2. The 200 bounds the loop.
        QString text(4, u'九');
        while (true) {
            const QSize e = extent(font(), FCalColors.FtvTextFont.pointSize(), text);
            if (e.width() > FFtvRect.width() || e.height() > FFtvRect.height() || text.size() > 200)
                break;
            text += u'九';
        }
        FMaxFtvLen = int(text.size()) - 2;
    }

    // paintEvent() derives the arrow font the same way; both must change together, or the glyphs
    // no longer fit the rectangles that are clicked.
    QFont arrowFont = FCalColors.TitleTextFont;
    arrowFont.setPointSize(std::max(1, FCalColors.TitleTextFont.pointSize() * 3 / 5));
    const QSize a = QFontMetrics(arrowFont).size(Qt::TextSingleLine, u"《"_s);
    const int top = (FTitleRect.height() - a.height()) / 2;
    FArrowRects[0] = QRect(FTitleRect.left() + 5, top, a.width(), a.height());
    FArrowRects[1] = QRect(FArrowRects[0].right() + 2, top, a.width(), a.height());
    // The right-hand pair is built from the edge inwards, so arrow 3 is placed before arrow 2,
    // which is measured from it.
    FArrowRects[3] = QRect(FTitleRect.right() - 5 - a.width(), top, a.width(), a.height());
    FArrowRects[2] = QRect(FArrowRects[3].left() - 1 - a.width(), top, a.width(), a.height());
    update();
    emit laidOut();
}

// Measures sample texts in the control's own font and gives the resulting size to each part's
// font, whatever its family. It needs the rectangles of calcLayout() and overwrites sizes set by
// hand.
void TLssCalendar::fitFonts() {
    TLssCalColors& c = FCalColors;
    const QFont& own = font();
    c.BackMonthTextFont.setPointSize(
        fittedSize(own, u"9"_s, FDaysRect.width(), int(std::lround(FDaysRect.height() * 0.9))));
    c.TitleTextFont.setPointSize(fittedSize(own, FViewDate.toString(u"yyyy年MM月"_s), FTitleRect.width(),
                                            int(FTitleRect.height() * 0.8)));
    c.WeekTextFont.setPointSize(
        fittedSize(own, Calendar::FormatWeekDay(FViewDate.dayOfWeek()), int(FCellWidth * 0.9), FCellHeight));
    c.DayTextFont.setPointSize(fittedSize(own, u"00"_s, FSolarRect.width(), FSolarRect.height()));
    // A part that is not shown has an empty rectangle; its font keeps the size it had.
    if (!FLunarRect.isEmpty()) {
        // Stacked text needs the width of one character and a third of the height, as
        // drawPartText() draws up to three below each other.
        const bool vertical = FLunarCalStyle == TLssCalStyle::csRight && FShowVertical;
        c.LunarTextFont.setPointSize(
            vertical ? fittedSize(own, u"九"_s, FLunarRect.width(), FLunarRect.height() / 3)
                     : fittedSize(own, u"九九九"_s, FLunarRect.width(), FLunarRect.height()));
    }
    if (!FFtvRect.isEmpty()) {
        // Beside the day a festival is sized for three characters, under it for six.
        const bool right = FFtvCalStyle == TLssCalStyle::csRight;
        c.FtvTextFont.setPointSize(right && FShowVertical
                                       ? fittedSize(own, u"九"_s, FFtvRect.width(), FFtvRect.height() / 3)
                                       : fittedSize(own, right ? u"九九九"_s : u"九九九九九九"_s,
                                                    FFtvRect.width(), FFtvRect.height()));
    }
}

// A text over the limit keeps limit - 2 characters and gets an ellipsis: with a limit of 6, eight
// characters become four and '…'. A text of exactly the limit stays whole.
QString TLssCalendar::shownFestival(const QString& text) const {
    if (text.size() > FMaxFtvLen)
        return text.left(std::max(0, FMaxFtvLen - 2)) + u'…';
    return text;
}

void TLssCalendar::resizeEvent(QResizeEvent*) {
    calcLayout();
}

// ---- painting

void TLssCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TLssCalColors& c = FCalColors;

    p.fillRect(FTitleRect, c.TitleBackColor);
    p.setFont(c.TitleTextFont);
    p.setPen(c.TitleTextColor);
    QString title;
    // The stem-branch title wins over the English one when both switches are on, and is taken from
    // the full selected date.
    if (FChineseEar) {
        const TGzDate gz = Calendar::GetGZ(FViewDate);
        title = Calendar::cyclical(gz.Year) + u'(' + Calendar::GetAnimal(gz.Year) + u")年"_s +
                Calendar::cyclical(gz.Month) + u'月';
    } else if (FEnWeekName) {
        title = Calendar::MonthEnName(Month(), true) + u' ' + QString::number(Year());
    } else {
        title = QString::number(Year()) + u'年' + QString::number(Month()) + u'月';
    }
    p.drawText(FTitleRect, Qt::AlignCenter, title);
    if (FShowArrow) {
        QFont arrowFont = c.TitleTextFont;
        arrowFont.setPointSize(std::max(1, c.TitleTextFont.pointSize() * 3 / 5));
        p.setFont(arrowFont);
        p.setPen(c.ArrowColor);
        // The order matches the indexes of FArrowRects, the month steps in mousePressEvent() and
        // the hint names in mouseMoveEvent().
        const QString arrows[] = {u"《"_s, u"〈"_s, u"〉"_s, u"》"_s};
        for (int i = 0; i < 4; ++i)
            p.drawText(FArrowRects[i], Qt::AlignCenter, arrows[i]);
    }

    p.fillRect(FWeekRect, c.WeekBackColor);
    p.setFont(c.WeekTextFont);
    for (int col = 0; col < 7; ++col) {
        // In ISO order column 0 is Monday (1) and column 6 wraps to Sunday (0). Colour and name
        // follow the weekday, so Sunday stays in its colour in either order.
        const int weekday = FUseISO8601 ? (col + 1) % 7 : col; // 0 Sunday
        p.setPen(weekday == 0 ? c.SundayColor : weekday == 6 ? c.SaturdayColor : c.WeekTextColor);
        const QString name =
            FEnWeekName ? Calendar::WeekEnName(weekday, false) : Calendar::FormatWeekDay(weekday);
        p.drawText(QRect(col * FCellWidth, FWeekRect.top(), FCellWidth, FCellHeight), Qt::AlignCenter, name);
    }
    if (!FShowGrid) {
        p.setPen(c.WeekTextColor);
        p.drawLine(2, FWeekRect.bottom() - 2, width() - 2, FWeekRect.bottom() - 2);
    }

    p.fillRect(FDaysRect, c.DayBackColor);
    // The pixmap is stretched to the day area. It is only pointed to, so it must outlive its use
    // here or be replaced through setBackImage().
    if (FShowBackImage && FBackImage)
        p.drawPixmap(FDaysRect, *FBackImage);
    if (FShowBackMonth) {
        p.setFont(c.BackMonthTextFont);
        p.setPen(c.BackMonthTextColor);
        p.drawText(QRect(0, FDaysRect.top(), width(), FDaysRect.height()), Qt::AlignCenter,
                   QString::number(Month()));
    }
    if (FShowBorder) {
        p.setPen(c.BorderColor);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (FShowGrid) {
        p.setPen(c.GridColor);
        for (int i = 1; i <= 6; ++i) {
            p.drawLine(i * FCellWidth, FWeekRect.top(), i * FCellWidth, FDaysRect.bottom());
            // The bottom of the weekday band is the top pixel of the first week, so the six lines
            // fall on the tops of the six weeks.
            p.drawLine(0, FWeekRect.bottom() + (i - 1) * FCellHeight, width(),
                       FWeekRect.bottom() + (i - 1) * FCellHeight);
        }
    }

    // The cells are computed anew at each paint, so a changed festival list needs no more than a
    // repaint. They come last, to lie over the background, month number and grid.
    const QList<Calendar::Cell> cells = Calendar::MonthGrid(FViewDate, FUseISO8601, FChineseEar, FFtvList);
    for (const Calendar::Cell& cell : cells)
        paintCell(p, cell, CellRect(cell.date));
}

// Paints in layers, each over the one before: mark, selection, today's frame, then the texts. A
// selected day therefore hides its mark colour.
void TLssCalendar::paintCell(QPainter& p, const Calendar::Cell& cell, const QRect& r) {
    const TLssCalColors& c = FCalColors;
    const int weekday = cell.date.dayOfWeek() % 7;
    // Being outside the month comes before the weekend colours, so a trailing Sunday is grey.
    QColor dayColor = cell.otherMonth ? c.TrailingTextColor
                      : weekday == 0  ? c.SundayColor
                      : weekday == 6  ? c.SaturdayColor
                                      : c.DayTextColor;
    if (cell.mark != NoColor)
        p.fillRect(r, QColor::fromRgb(QRgb(cell.mark)));
    if (cell.date == FViewDate) {
        p.fillRect(r, c.HightlightBackColor);
        dayColor = c.HightlightTextColor;
        p.setPen(QPen(c.HightlightTextColor, 1, Qt::DotLine));
        // A rectangle outline reaches one pixel past its width and height, so -3 leaves the same 2
        // pixels free at the right and bottom as at the left and top.
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
    // Today's frame lies on the cell's edge, outside the dotted one, so both show when today is
    // selected.
    if (cell.date == QDate::currentDate()) {
        p.setPen(Qt::red);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setFont(c.DayTextFont);
    p.setPen(dayColor);
    p.drawText(FSolarRect.translated(r.topLeft()), Qt::AlignCenter, QString::number(cell.date.day()));

    auto drawLunar = [&] {
        if (FLunarRect.isEmpty() || cell.lunar.isEmpty())
            return;
        p.setFont(c.LunarTextFont);
        p.setPen(cell.otherMonth ? c.TrailingTextColor : cell.term ? c.LunarTermColor : c.LunarTextColor);
        drawPartText(p, cell.lunar, FLunarRect.translated(r.topLeft()), FLunarCalStyle);
    };
    auto drawFestival = [&] {
        if (FFtvRect.isEmpty() || cell.festival.isEmpty())
            return;
        p.setFont(c.FtvTextFont);
        p.setPen(cell.otherMonth                 ? c.TrailingTextColor
                 : cell.festivalColor != NoColor ? QColor::fromRgb(QRgb(cell.festivalColor))
                                                 : c.DayTextColor);
        drawPartText(p, shownFestival(cell.festival), FFtvRect.translated(r.topLeft()), FFtvCalStyle);
    };
    // Separate places show both texts. In a shared place the festival wins, and the lunar text
    // appears on days without one. With both styles csNone this first branch runs and neither
    // draws.
    if (FFtvRect.isEmpty() || FLunarCalStyle != FFtvCalStyle) {
        drawLunar();
        drawFestival();
    } else if (!cell.festival.isEmpty()) {
        drawFestival();
    } else {
        drawLunar();
    }
}

void TLssCalendar::drawPartText(QPainter& p, const QString& text, const QRect& part, TLssCalStyle style) {
    if (style == TLssCalStyle::csRight && FShowVertical) {
        const int lh = p.fontMetrics().height();
        // The first character ends at a third of the part: with a height of 26 and a line of 7 it
        // starts at 8 - 7 = 1, the next at 8 and 15. Characters after the third are dropped.
        int y = part.top() + part.height() / 3 - lh;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, text.size()); ++i, y += lh)
            p.drawText(QRect(part.left() + 2, y, part.width(), lh), Qt::AlignLeft | Qt::AlignTop,
                       text.mid(i, 1));
    } else if (style == TLssCalStyle::csRight) {
        p.drawText(part, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        p.drawText(part, Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

// ---- mouse and keyboard

int TLssCalendar::arrowAt(const QPoint& pos) const {
    if (!FShowArrow)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (FArrowRects[i].contains(pos))
            return i;
    return -1;
}

// Counts from the 1st and fits the day afterwards: 31 March plus one month is 30 April, and going
// back gives 30 March. A step past the range is ignored by setDate(), so the date stays.
void TLssCalendar::moveMonths(int months) {
    const QDate first = QDate(Year(), Month(), 1).addMonths(months);
    setDate(clampedDate(first.year(), first.month(), Day()));
}

// Negative positions are refused before dividing, since -5 / 42 is 0 in integers and would count
// as the first column; a zero cell size would divide by zero.
std::optional<QDate> TLssCalendar::dayAt(const QPoint& pos) const {
    // The cells are whole divisions of the size: the few pixels left over at the right and the
    // bottom belong to no day, and counting on past the seventh column would reach the next row.
    if (FCellWidth <= 0 || FCellHeight <= 0 || pos.x() < 0 || pos.y() < FDaysRect.top())
        return std::nullopt;
    // With 42 x 26 cells and the days starting at y 52, the point (130, 110) is column 3, row 2:
    // 17 days after the first date.
    const int col = pos.x() / FCellWidth;
    const int row = (pos.y() - FDaysRect.top()) / FCellHeight;
    if (col >= 7 || row >= 6)
        return std::nullopt;
    return FFirstDate.addDays(col + 7 * row);
}

void TLssCalendar::selectAt(const QPoint& pos) {
    const std::optional<QDate> day = dayAt(pos);
    if (day && *day != FViewDate) {
        // Stays set until the button is released, so each day crossed in a drag repaints its
        // cells.
        FNeedUpdate = true;
        setDate(*day);
    }
}

void TLssCalendar::mousePressEvent(QMouseEvent* e) {
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    // Days are tested first; the arrows lie in the title band, where dayAt() finds none.
    if (dayAt(pos)) {
        selectAt(pos);
        return;
    }
    constexpr int steps[] = {-12, -1, 1, 12};
    const int arrow = arrowAt(pos);
    if (arrow >= 0)
        moveMonths(steps[arrow]);
}

void TLssCalendar::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->buttons() & Qt::LeftButton)
        selectAt(pos);
    // Looked up again after selectAt(): dragging onto a day of a neighbouring month shifts the
    // grid, and another day may now be under the pointer.
    const std::optional<QDate> day = dayAt(pos);
    if (!day) {
        // Forgetting the cell makes the hint be built anew when the pointer returns to it.
        FOldViewRect = QRect();
        const int arrow = arrowAt(pos);
        if (arrow < 0) {
            CHint->hide();
            return;
        }
        const QString names[] = {u"上一年"_s, u"上一月"_s, u"下一月"_s, u"下一年"_s};
        CHint->setHintText(names[arrow]);
        CHint->SetPosition(e->globalPosition().toPoint());
        return;
    }
    const QRect cell = CellRect(*day);
    // While the pointer stays in one cell, the hint keeps its text and place.
    if (cell == FOldViewRect && CHint->isVisible())
        return;
    FOldViewRect = cell;
    CHint->setHintText(Calendar::HintText(*day, FFtvList, FUseISO8601));
    CHint->SetPosition(e->globalPosition().toPoint());
}

void TLssCalendar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        FNeedUpdate = false;
}

void TLssCalendar::leaveEvent(QEvent*) {
    CHint->hide();
    FOldViewRect = QRect();
}

bool TLssCalendar::event(QEvent* e) {
    // The arrow keys belong to the calendar, not to the focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up ||
            k->key() == Qt::Key_Down) {
            // Calling the handler directly and reporting the key as handled keeps it from the base
            // class's event handling.
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void TLssCalendar::keyPressEvent(QKeyEvent* e) {
    // Combinations with these modifiers are left to the base class, which passes them on to the
    // parent.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    FNeedUpdate = true;
    switch (e->key()) {
    case Qt::Key_PageUp:
        moveMonths(-1);
        break;
    case Qt::Key_PageDown:
        moveMonths(1);
        break;
    case Qt::Key_End:
        setDay(FViewDate.daysInMonth());
        break;
    case Qt::Key_Home:
        setDay(1);
        break;
    case Qt::Key_Left:
        setDate(FViewDate.addDays(-1));
        break;
    case Qt::Key_Up:
        setDate(FViewDate.addDays(-7));
        break;
    case Qt::Key_Right:
        setDate(FViewDate.addDays(1));
        break;
    case Qt::Key_Down:
        setDate(FViewDate.addDays(7));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        break;
    default:
        // The flag has to be cleared before this early return too, or a later setDate() from code
        // would still count as a pick by the user.
        FNeedUpdate = false;
        QWidget::keyPressEvent(e);
        return;
    }
    FNeedUpdate = false;
    e->accept();
}
