#include "app/banner.h"

#include "app/logic/dm.h"

#include <QLinearGradient>
#include <QPainter>

SignInBanner::SignInBanner(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

void SignInBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0.0, QColor(0x0b, 0x3d, 0x91));
    g.setColorAt(1.0, QColor(0x3f, 0xa9, 0xf5));
    p.fillRect(rect(), g);

    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(rect().translated(2, 2), Qt::AlignCenter, QString::fromUtf16(ProductTitle));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QString::fromUtf16(ProductTitle));
}
