#include "kit/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// A title bar and borders as window managers draw them, used until the
// window's own frame is known (it is not before its first showing).
constexpr QMargins EstimatedFrame(8, 40, 8, 8);
// Below this a window is not worth having: a tiny screen gets it whole.
constexpr QSize Floor(320, 240);
// How long a shown window waits for the window manager to frame it: the
// frame arrives a moment after the window is mapped, and a platform without
// a window manager never sends one.
constexpr int FramePollMs = 20;
constexpr int FramePolls = 100;
constexpr int FrameSettledPolls = 10;

const char* const ScrolledBody = "ScrolledBody";

// The window's own resize work (a page fitted to the width, a clock placed
// by the edge) follows its body, which the scrolled area sizes after the
// window: each resize of the body is told to the window again.
class BodyResizeEcho final : public QObject {
public:
    BodyResizeEcho(QWidget* body, QWidget* window) : QObject(body), window_(window) {
        body->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && window_) {
            QResizeEvent echo(window_->size(), window_->size());
            QCoreApplication::sendEvent(window_, &echo);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

QMargins frameOf(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull())
            return known;
    }
    return EstimatedFrame;
}

bool frameKnown(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && !handle->frameMargins().isNull();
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

QSize leastOf(QWidget* window) {
    QLayout* layout = window->layout();
    return layout ? layout->totalMinimumSize() : QSize(0, 0);
}

// A window whose controls need more room than its screen has keeps them
// all: its body moves into a scrolled area, so the window itself can be
// as small as the screen and every box and button is still reached.
void scrollBodyIfTooLarge(QWidget* window, QSize room) {
    QLayout* layout = window->layout();
    if (!layout || window->property(ScrolledBody).toBool())
        return;
    layout->activate();
    const QSize least = layout->totalMinimumSize();
    if (least.width() <= room.width() && least.height() <= room.height())
        return;
    window->setProperty(ScrolledBody, true);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ScrolledBodyWidget"));
    // Takes the layout and the controls it holds from the window.
    body->setLayout(layout);
    auto* area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("ScrolledBodyArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(body);
    new BodyResizeEcho(body, window);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    const QSize minimum = window->minimumSize();
    if (minimum.width() > room.width() || minimum.height() > room.height())
        window->setMinimumSize(minimum.boundedTo(room));
}

void fitSize(QWidget* window) {
    const QSize size = window->size();
    const QSize fitted = FitOnScreen(size, window);
    scrollBodyIfTooLarge(window, FitOnScreen(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), window));
    if (fitted == size)
        return;
    if (window->minimumSize() == window->maximumSize()) {
        window->setFixedSize(fitted);
        return;
    }
    // A minimum the window set for itself gives way; its layout's does
    // not, so nothing in it is cut.
    const QSize least = leastOf(window);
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
    // A top-level window is moved by its frame's corner.
    window->move(placed.topLeft());
}

// Once the window manager has framed a shown window, the window is fitted
// again by that frame: its title bar is only then known to the pixel. The
// window manager may still place the window after framing it, so the fit is
// repeated until the frame has stayed on the screen for a while.
void fitWhenFramed(QWidget* window) {
    // A platform that knows the frame at once has placed the window by it.
    if (frameKnown(window))
        return;
    auto* timer = new QTimer(window);
    auto polls = std::make_shared<int>(0);
    auto settled = std::make_shared<int>(0);
    QPointer<QWidget> guard(window);
    QObject::connect(timer, &QTimer::timeout, window, [timer, polls, settled, guard] {
        if (!guard || !guard->isVisible() || ++*polls > FramePolls || *settled >= FrameSettledPolls) {
            timer->deleteLater();
            return;
        }
        if (!frameKnown(guard))
            return;
        const QRect before = guard->frameGeometry();
        FitWindowOnScreen(guard);
        *settled = guard->frameGeometry() == before ? *settled + 1 : 0;
    });
    timer->start(FramePollMs);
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
        // the window is kept on the screen, and again once it is framed.
        if (type == QEvent::Show && !w->testAttribute(Qt::WA_Moved)) {
            if (movable(w))
                fitSize(w);
            return false;
        }
        FitWindowOnScreen(w);
        if (type == QEvent::ShowToParent)
            fitWhenFramed(w);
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
    if (!window || !window->isWindow())
        return;
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    // A maximised window takes the screen's size, but never less than its
    // least, which must therefore fit too.
    if (!movable(window)) {
        scrollBodyIfTooLarge(window, FitOnScreen(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), window));
        return;
    }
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
