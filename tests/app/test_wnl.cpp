// The perpetual calendar window and its control: today on show, the window's own font sizes,
// the keyboard, the mouse on days and arrows, the ends of the range and the hint.
#include "app/frmwnl.h"
#include "app/lsscalendar.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/widgets.h"
#include "support/support.h"

#include <QKeyEvent>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

void mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void clickAt(QWidget* w, const QPoint& at) {
    mouse(w, QEvent::MouseButtonPress, at);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

class Wnl : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        Settle();
        cal = window.calendar();
    }
    Tfrmwnl window;
    TLssCalendar* cal = nullptr;
};

TEST_F(Wnl, OpensOnTodayWithTheWindowsLayoutAndFontSizes) {
    EXPECT_EQ(window.windowTitle(), u"万年历查询"_s);
    // Its size, as far as the screen holds it.
    EXPECT_EQ(window.size(), FitOnScreen(Scaled(QSize(631, 419)), &window));
    EXPECT_EQ(cal->objectName(), u"LssCalendar1"_s);
    EXPECT_EQ(cal->size(), window.size());
    EXPECT_EQ(cal->Date(), QDate::currentDate());
    EXPECT_EQ(cal->CalColors().WeekTextFont.pointSize(), 18);
    EXPECT_EQ(cal->CalColors().LunarTextFont.pointSize(), 12);
    // Lunar text in a right-hand column, festivals along the bottom, scales 2.5 and 4.
    const int cw = window.width() / 7, ch = window.height() / 8;
    const int aw = qRound(cw / 2.5), ah = qRound(ch / 4.0);
    EXPECT_EQ(cal->LunarRect(), QRect(cw - aw, 0, aw, ch - ah));
    EXPECT_EQ(cal->FtvRect(), QRect(0, ch - ah, cw, ah));
    EXPECT_EQ(cal->SolarRect(), QRect(0, 0, cw - aw, ch - ah));
    // Festivals carry no colour of their own in the window.
    int color = NoColor;
    EXPECT_EQ(cal->FtvList().GetSolarFtv(QDate(2020, 10, 1), color), u"国际音乐日"_s);
    EXPECT_EQ(color, 0);

    window.resize(700, 500);
    Settle();
    EXPECT_EQ(cal->CalColors().WeekTextFont.pointSize(), 18);
    EXPECT_EQ(cal->CalColors().LunarTextFont.pointSize(), 12);

    // Enter on the calendar is its click and keeps the window; Esc there closes it.
    int clicks = 0;
    QObject::connect(cal, &TLssCalendar::clicked, [&] { ++clicks; });
    press(cal, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isVisible());
    press(cal, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Wnl, KeysMoveTheSelectedDate) {
    struct Case {
        QDate from;
        int key;
        QDate to;
    } cases[] = {
        {QDate(2023, 1, 31), Qt::Key_PageDown, QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), Qt::Key_PageDown, QDate(2024, 2, 29)},
        {QDate(2023, 3, 31), Qt::Key_PageUp, QDate(2023, 2, 28)},
        {QDate(2023, 2, 10), Qt::Key_End, QDate(2023, 2, 28)},
        {QDate(2023, 2, 10), Qt::Key_Home, QDate(2023, 2, 1)},
        {QDate(2023, 3, 1), Qt::Key_Left, QDate(2023, 2, 28)},
        {QDate(2023, 3, 1), Qt::Key_Up, QDate(2023, 2, 22)},
        {QDate(2023, 2, 28), Qt::Key_Right, QDate(2023, 3, 1)},
        {QDate(2023, 2, 28), Qt::Key_Down, QDate(2023, 3, 7)},
        {QDate(2100, 12, 31), Qt::Key_Right, QDate(2100, 12, 31)},
        {QDate(1900, 1, 1), Qt::Key_PageUp, QDate(1900, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        cal->setDate(c.from);
        press(cal, c.key);
        EXPECT_EQ(cal->Date(), c.to);
    }
    // With Shift, Ctrl or Alt held a key does nothing.
    cal->setDate(QDate(2023, 2, 10));
    press(cal, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(cal->Date(), QDate(2023, 2, 10));
}

TEST_F(Wnl, ClicksSelectDaysAndArrowsMoveMonthsWithinTheRange) {
    // 2023-01-01 is a Sunday, so the grid starts a week before it.
    cal->setDate(QDate(2023, 1, 15));
    EXPECT_EQ(cal->FirstDate(), QDate(2022, 12, 25));
    clickAt(cal, cal->CellRect(QDate(2023, 1, 20)).center());
    EXPECT_EQ(cal->Date(), QDate(2023, 1, 20));
    clickAt(cal, cal->CellRect(QDate(2023, 2, 3)).center());
    EXPECT_EQ(cal->Date(), QDate(2023, 2, 3));
    EXPECT_EQ(cal->FirstDate(), QDate(2023, 1, 29));

    // Previous year, previous month, next month, next year from 2024-03-31.
    const QDate after[] = {QDate(2023, 3, 31), QDate(2024, 2, 29), QDate(2024, 4, 30), QDate(2025, 3, 31)};
    for (int i = 0; i < 4; ++i) {
        cal->setDate(QDate(2024, 3, 31));
        clickAt(cal, cal->ArrowRect(i).center());
        EXPECT_EQ(cal->Date(), after[i]) << i;
    }
    // 》 in December 2100 leaves the date where it is.
    cal->setDate(QDate(2100, 12, 5));
    clickAt(cal, cal->ArrowRect(3).center());
    EXPECT_EQ(cal->Date(), QDate(2100, 12, 5));
    // Dates outside 1900..2100 are refused.
    cal->setDate(QDate(2101, 1, 1));
    EXPECT_EQ(cal->Date(), QDate(2100, 12, 5));
    cal->setYear(2300);
    EXPECT_EQ(cal->Date(), QDate(2100, 12, 5));
    cal->setMonth(13);
    EXPECT_EQ(cal->Date(), QDate(2100, 12, 5));
    cal->setMonth(2);
    EXPECT_EQ(cal->Date(), QDate(2100, 2, 5));
}

TEST_F(Wnl, PixelsBesideTheSixWeeksNameNoDay) {
    // 636 x 420: cells of 90 x 52, so 6 pixels to the right of the last column and 4 under the
    // last row belong to no cell; a click or the pointer there must not reach a day of another row.
    window.resize(636, 420);
    Settle();
    ASSERT_EQ(cal->size(), QSize(636, 420));
    cal->setDate(QDate(2023, 1, 15));
    const QRect lastCell = cal->CellRect(cal->FirstDate().addDays(41));
    ASSERT_LT(lastCell.right(), cal->width() - 1);
    ASSERT_LT(lastCell.bottom(), cal->height() - 1);
    const QRect sat1 = cal->CellRect(cal->FirstDate().addDays(6));
    for (const QPoint at :
         {QPoint(cal->width() - 1, sat1.center().y()), QPoint(lastCell.center().x(), cal->height() - 1)}) {
        SCOPED_TRACE(at.x() * 1000 + at.y());
        clickAt(cal, at);
        EXPECT_EQ(cal->Date(), QDate(2023, 1, 15));
        mouse(cal, QEvent::MouseMove, at, Qt::NoButton);
        EXPECT_FALSE(cal->hint()->isVisible());
    }

    // A window shrunk below one pixel a cell has no cells at all.
    window.resize(5, 5);
    cal->resize(5, 5);
    Settle();
    mouse(cal, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton);
    clickAt(cal, QPoint(2, 2));
    EXPECT_EQ(cal->Date(), QDate(2023, 1, 15));
}

TEST_F(Wnl, HintDescribesTheDayUnderThePointer) {
    cal->setDate(QDate(2019, 3, 1));
    mouse(cal, QEvent::MouseMove, cal->CellRect(QDate(2019, 3, 20)).center(), Qt::NoButton);
    ASSERT_TRUE(cal->hint()->isVisible());
    EXPECT_EQ(
        cal->hint()->hintText(),
        u"公元= 2019年3月20日 星期三  第12周\n农历= 二零一九年二月十四\n干支= 己亥(猪)年丁卯月丙辰日"_s);
    mouse(cal, QEvent::MouseMove, cal->ArrowRect(2).center(), Qt::NoButton);
    EXPECT_EQ(cal->hint()->hintText(), u"下一月"_s);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cal, &leave);
    EXPECT_FALSE(cal->hint()->isVisible());
}

TEST_F(Wnl, LongFestivalsEndInAnEllipsis) {
    const int n = cal->MaxFtvLen();
    ASSERT_GT(n, 2);
    const QString longText(n + 1, u'节');
    EXPECT_EQ(cal->shownFestival(longText), QString(n - 2, u'节') + u'…');
    EXPECT_EQ(cal->shownFestival(QString(n, u'节')), QString(n, u'节'));
}

} // namespace
