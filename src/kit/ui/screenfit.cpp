#include "kit/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// A title bar and borders as window managers draw them, used until the
// window's own frame is known (it is not before its first showing).
constexpr QMargins EstimatedFrame(8, 40, 8, 8);
// Below this a window is not worth having: a tiny screen gets it whole.
constexpr QSize Floor(320, 240);

QMargins frameOf(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull())
            return known;
    }
    return EstimatedFrame;
}

const QScreen* screenOf(const QWidget* window) {
    // A window not yet shown opens on its parent's screen.
    if (const QWidget* parent = window->parentWidget())
        return parent->window()->screen();
    return window->screen();
}

bool movable(const QWidget* window) {
    return window->isWindow() && !window->isMaximized() && !window->isFullScreen();
}

void fitSize(QWidget* window) {
    const QSize size = window->size();
    const QSize fitted = FitOnScreen(size, window);
    if (fitted == size)
        return;
    if (window->minimumSize() == window->maximumSize()) {
        window->setFixedSize(fitted);
        return;
    }
    // A minimum the window set for itself gives way; its layout's does
    // not, so nothing in it is cut.
    const QSize least = window->layout() ? window->layout()->totalMinimumSize() : QSize(0, 0);
    const QSize minimum = window->minimumSize();
    if (minimum.width() > fitted.width() || minimum.height() > fitted.height())
        window->setMinimumSize(minimum.boundedTo(fitted.expandedTo(least)));
    window->resize(fitted);
}

// Moves the window so that its frame lies on the available area: centred
// there when it lay partly outside.
void keepOnScreen(QWidget* window, const QRect& available) {
    const QMargins m = frameOf(window);
    const QRect frame = window->geometry().marginsAdded(m);
    if (available.contains(frame))
        return;
    QRect placed(QPoint(), frame.size());
    placed.moveCenter(available.center());
    // Larger than the area: its title bar and left edge stay on it.
    placed.moveTop(std::max(placed.top(), available.top()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    window->move(placed.topLeft());
}

class ScreenKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::ShowToParent) || !watched->isWidgetType() ||
            event->spontaneous())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType kind = w->windowType();
        if (!w->isWindow() || (kind != Qt::Dialog && kind != Qt::Window && kind != Qt::Sheet))
            return false;
        // Before the show a dialog's own placing (centred on its parent or
        // the screen) is still to come and needs its final size; after it,
        // the window is kept on the screen.
        if (type == QEvent::Show && !w->testAttribute(Qt::WA_Moved)) {
            if (movable(w))
                fitSize(w);
            return false;
        }
        FitWindowOnScreen(w);
        return false;
    }
};

} // namespace

QSize ScreenRoom(const QWidget* window) {
    const QScreen* screen = window ? screenOf(window) : QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins m = window ? frameOf(window) : EstimatedFrame;
    return screen->availableGeometry().size().shrunkBy(m);
}

QSize FitOnScreen(QSize size, const QWidget* window) {
    return size.boundedTo(ScreenRoom(window).expandedTo(Floor));
}

void FitWindowOnScreen(QWidget* window) {
    if (!window || !movable(window))
        return;
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    fitSize(window);
    keepOnScreen(window, screen->availableGeometry());
}

void KeepWindowsOnScreen() {
    const QString name = QStringLiteral("ScreenKeeper");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* keeper = new ScreenKeeper(qApp);
    keeper->setObjectName(name);
    qApp->installEventFilter(keeper);
}
