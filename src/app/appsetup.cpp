/*
 * Prepares the application object once and draws the program's icon. SetUpApplication loads the
 * Chinese words, sets the icon and then switches on the window and keyboard helpers. The icon
 * comes from ProgramIcon, which has handset paint the same drawing at seven sizes.
 */
#include "app/appsetup.h"

#include "kit/ui/datebox.h"
#include "kit/ui/keysahead.h"
#include "kit/ui/qtwords.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/waitnotice.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap handset(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 64 by 64 grid. At size 16 the scale is 0.25, so the 36 by 60
    // body comes out 9 by 15 pixels.
    p.scale(size / 64.0, size / 64.0);
    // The body, the screen, the earpiece and the key below the screen.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x8C));
    p.drawRoundedRect(QRectF(14, 2, 36, 60), 7, 7);
    QLinearGradient glass(0, 10, 0, 50);
    glass.setColorAt(0, QColor(0xDF, 0xF0, 0xFF));
    glass.setColorAt(1, QColor(0x9C, 0xCB, 0xF2));
    p.setBrush(glass);
    p.drawRoundedRect(QRectF(18, 10, 28, 40), 2, 2);
    p.setBrush(QColor(0xC8, 0xD8, 0xEC));
    p.drawRoundedRect(QRectF(26, 5, 12, 2.4), 1.2, 1.2);
    p.drawEllipse(QPointF(32, 56), 3.2, 3.2);
    // A price tag on the screen: the shop's business.
    QPainterPath tag;
    tag.moveTo(24, 24);
    tag.lineTo(34, 24);
    tag.lineTo(40, 30);
    tag.lineTo(34, 36);
    tag.lineTo(24, 36);
    tag.closeSubpath();
    p.setBrush(QColor(0xD9, 0x3A, 0x2B));
    p.drawPath(tag);
    p.setBrush(QColor(0xFF, 0xF4, 0xE0));
    p.drawEllipse(QPointF(34.5, 30), 1.8, 1.8);
    return pixmap;
}

} // namespace

// Needs a living application object, since Qt cannot make pixmaps before one exists.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(handset(size));
    return icon;
}

void SetUpApplication(QApplication& app) {
    LoadQtChinese();
    app.setWindowIcon(ProgramIcon());
    KeepWindowsOnScreen();
    ShowLastingWaits();
    OpenCalendarsByKey();
    KeepKeysInOrder();
}
