#include "kit/ui/waitnotice.h"

#include "kit/db/db.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {

QPointer<QLabel>& notice() {
    static QPointer<QLabel> label;
    return label;
}

// The window the operator works in: the modal one on top, else the active one.
QWidget* frontWindow() {
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// A wait met while the window paints itself is not painted over.
bool painting(QWidget* window) {
    if (window->testAttribute(Qt::WA_WState_InPaintEvent))
        return true;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QWidget* w) { return w->testAttribute(Qt::WA_WState_InPaintEvent); });
}

void endNotice() {
    QPointer<QLabel>& label = notice();
    if (!label)
        return;
    QPointer<QWidget> window = label->window();
    delete label.data();
    if (window && window->isVisible() && !painting(window))
        window->repaint();
}

void hear(const Db::Wait& wait) {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (wait.over) {
        endNotice();
        return;
    }
    QWidget* window = frontWindow();
    if (!window || !window->isVisible() || painting(window))
        return;
    QPointer<QLabel>& label = notice();
    if (label && label->window() != window)
        delete label.data();
    if (!label) {
        label = new QLabel(window);
        label->setObjectName(QStringLiteral("WaitNotice"));
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setLineWidth(2);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setMargin(Scaled(12));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
    }
    label->setText(WaitNoticeText(wait.ms, wait.leftMs, wait.readers));
    label->setFixedWidth(std::max(1, std::min(window->width() - Scaled(16), Scaled(400))));
    label->adjustSize();
    label->move((window->width() - label->width()) / 2, (window->height() - label->height()) / 2);
    label->raise();
    label->show();
    // The whole window, so that what a closed question left on the screen
    // goes too; the notice itself as well, since a child shown just now is
    // not yet part of the window's repaint.
    window->repaint();
    label->repaint();
}

} // namespace

void ShowLastingWaits() {
    Db::watchWaits(&hear);
}

QString WaitNoticeText(qint64 ms, qint64 leftMs, bool readers) {
    const qint64 seconds = ms / 1000;
    const qint64 left = std::max<qint64>(0, (leftMs + 999) / 1000);
    return (readers ? BusyReading : BusySaving) +
           QStringLiteral("，本机正在等待它完成，请稍候……\n已等待 %1 秒，最多再等 %2 秒。").arg(seconds).arg(left);
}
