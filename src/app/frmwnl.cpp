/*
 * Builds a window filled by one calendar control and keeps two of its fonts at fixed sizes. The
 * constructor configures the control and connects its laidOut signal to fixFontSizes, so the sizes
 * are set again after a layout. Showing the window centres it, selects today and gives the
 * calendar the focus.
 */
#include "app/frmwnl.h"

#include "app/lsscalendar.h"
#include "kit/ui/widgets.h"

#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tfrmwnl::Tfrmwnl(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmwnl"_s);
    setWindowTitle(u"万年历查询"_s);
    setFont(QFont(u"宋体"_s, 9));
    resize(Scaled(QSize(631, 419)));

    auto* panel = new QWidget(this);
    panel->setObjectName(u"Panel1"_s);
    LssCalendar1 = new TLssCalendar(panel);
    // The stored lists carry no colours: every festival is drawn in black.
    LssCalendar1->setFtvList(TFestivalList::defaults(0));
    LssCalendar1->setLunarCalStyle(TLssCalStyle::csRight);
    LssCalendar1->setFtvCalStyle(TLssCalStyle::csBottom);
    LssCalendar1->setVerticalScale(4);
    LssCalendar1->setHorizonScale(2.5);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(LssCalendar1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    // Every new layout fits the fonts to the cells; the window keeps two sizes of its own.
    connect(LssCalendar1, &TLssCalendar::laidOut, this, &Tfrmwnl::fixFontSizes);
}

void Tfrmwnl::fixFontSizes() {
    TLssCalColors& c = LssCalendar1->CalColors();
    c.WeekTextFont.setPointSize(18);
    c.LunarTextFont.setPointSize(12);
    LssCalendar1->update();
}

void Tfrmwnl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Returning here keeps the date the user has picked and the place the window was moved to.
    if (event->spontaneous())
        return;
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    LssCalendar1->setDate(QDate::currentDate());
    fixFontSizes();
    LssCalendar1->setFocus();
}
