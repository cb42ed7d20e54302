#include "kit/ui/screenfit.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBasicTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// A title bar and borders as window managers draw them, used until the
// window's own frame is known (it is not before its first showing).
constexpr QMargins EstimatedFrame(8, 40, 8, 8);
// Below this a window is not worth having: a tiny screen gets it whole.
constexpr QSize Floor(320, 240);
// How often a shown window looks for the frame the window manager gives it:
// often at first, for it usually comes a moment after the window is mapped,
// then seldom, for as long as the window is shown.
constexpr int FramePollMs = 20;
constexpr int FramePolls = 100;
constexpr int SlowFramePollMs = 250;
constexpr int FrameSettledPolls = 10;
constexpr int MostCorrections = 20;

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

xcb_connection_t* x11() {
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// Whether the operator holds a mouse button down: a window moved meanwhile
// is being dragged and goes where it is put. On X the window manager takes
// the press on the frame, so only the server knows of it.
bool pointerHeld(const QWidget* window) {
    xcb_connection_t* c = x11();
    if (!c)
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    xcb_query_pointer_reply_t* r =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, static_cast<xcb_window_t>(window->winId())), nullptr);
    constexpr uint16_t buttons =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    const bool held = r && (r->mask & buttons);
    std::free(r);
    return held;
}

// Where the window's inside is on the X screen now, as the server has it
// (ahead of what the program has been told).
std::optional<QPoint> serverPosition(const QWidget* window) {
    xcb_connection_t* c = x11();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window->winId()), root, 0, 0), nullptr);
    std::optional<QPoint> at;
    if (r)
        at = QPoint(r->dst_x, r->dst_y);
    std::free(r);
    return at;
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
    // Moving the controls puts them in the order of the layout, whatever tab
    // order the window gave them: it is put back below.
    QWidgetList stops;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops << w;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ScrolledBodyWidget"));
    // Takes the layout and the controls it holds from the window.
    body->setLayout(layout);
    auto* area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("ScrolledBodyArea"));
    // A frame around the controls, not a stop of Tab.
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(body);
    new BodyResizeEcho(body, window);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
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

// Keeps a shown top-level window placed by its frame for as long as it is
// shown. The window manager frames a window a moment after it is mapped
// (seconds later on a busy machine) and may place it again after the program
// placed it by an earlier guess, or by a frame it no longer has: so the window
// is fitted again whenever the window system reports it moved or resized,
// and looked at on a timer while its frame is still to come. No wait here has
// a deadline that a slow window manager could pass: a move is the operator's
// only while the operator drags the window or the window manager holds it for
// the operator, never for how long ago the window was shown.
class FrameKeeper final : public QObject {
public:
    explicit FrameKeeper(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("FrameKeeper"));
        window->installEventFilter(this);
    }

    static FrameKeeper* of(QWidget* window) {
        auto* keeper = find(window);
        return keeper ? keeper : new FrameKeeper(window);
    }
    static FrameKeeper* find(QWidget* window) {
        return window->findChild<FrameKeeper*>(QStringLiteral("FrameKeeper"), Qt::FindDirectChildrenOnly);
    }

    void shown() {
        corrections_ = 0;
        polls_ = 0;
        settled_ = 0;
        placed_ = false;
        grabbed_ = false;
        leftAt_.reset();
        if (!frameKnown(window_))
            poll_.start(FramePollMs, this);
    }

    // The window manager took the keyboard from the window: the operator
    // moves or sizes it by its frame (or by the keys). It tells the window
    // where it went once it lets go.
    void grabbed() { grabbed_ = true; }
    void released() {
        grabbed_ = false;
        leftAt_ = serverPosition(window_);
    }
    void focusMoved() { grabbed_ = false; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
            // A window the operator drags partly off the screen stays where
            // it is put; one the window manager moves, however late, is fitted.
            if (event->spontaneous() && window_->isVisible() && operatorsMove()) {
                poll_.stop();
                check_.stop();
                break;
            }
            [[fallthrough]];
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // What the window system reports: the window manager framed,
            // placed or sized the window. Fitted once the report is handled.
            if (event->spontaneous() && window_->isVisible())
                check_.start(0, this);
            break;
        case QEvent::Hide:
            poll_.stop();
            check_.stop();
            grabbed_ = false;
            break;
        default:
            break;
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == check_.timerId()) {
            check_.stop();
            fit();
        } else if (event->timerId() == poll_.timerId()) {
            if (frameKnown(window_)) {
                // Fitted by the frame until it has stayed on the screen for
                // a few looks: the window manager may place the window just
                // after framing it without the window system telling it.
                const QRect before = window_->frameGeometry();
                fit();
                settled_ = window_->frameGeometry() == before ? settled_ + 1 : 0;
                if (settled_ >= FrameSettledPolls)
                    poll_.stop();
            } else if (++polls_ == FramePolls) {
                // Without a window manager on X the frame never comes; a
                // platform without frames has none to wait for.
                if (QGuiApplication::platformName() == QStringLiteral("xcb"))
                    poll_.start(SlowFramePollMs, this);
                else
                    poll_.stop();
            }
        }
    }

private:
    // Once placed by its frame, the window is the operator's to move: while
    // a mouse button is held (a window manager that reports a drag as it
    // goes), while the window manager holds the window, and to where it was
    // when the window manager let go (one that reports it only then).
    bool operatorsMove() {
        if (!placed_)
            return false;
        if (grabbed_ || pointerHeld(window_))
            return true;
        return leftAt_ && serverPosition(window_) == leftAt_;
    }

    void fit() {
        if (!window_->isVisible() || corrections_ >= MostCorrections)
            return;
        const QRect before = window_->frameGeometry();
        FitWindowOnScreen(window_);
        if (window_->frameGeometry() != before)
            ++corrections_;
        // Placed by its real frame: from now on the operator may move it.
        placed_ = placed_ || frameKnown(window_);
    }

    QWidget* window_;
    QBasicTimer poll_;
    QBasicTimer check_;
    int polls_ = 0;
    int settled_ = 0;
    bool placed_ = false;
    bool grabbed_ = false;
    std::optional<QPoint> leftAt_;
    // A window manager that keeps putting a window back where it does not
    // fit is let be, rather than fought without end.
    int corrections_ = 0;
};

// Tells a window's keeper when the window manager grabs the keyboard from
// it, as it does while the operator moves or sizes the window, and lets go:
// only X says so, in the mode of the focus events.
class GrabWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = e->response_type & 0x7f;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        // Focus in and out events share one layout.
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        if (f->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        QWidget* window = QWidget::find(WId(f->event));
        FrameKeeper* keeper = window && window->isWindow() ? FrameKeeper::find(window) : nullptr;
        if (!keeper)
            return false;
        if (kind == XCB_FOCUS_OUT && f->mode == XCB_NOTIFY_MODE_GRAB)
            keeper->grabbed();
        else if (kind == XCB_FOCUS_IN && f->mode == XCB_NOTIFY_MODE_UNGRAB)
            keeper->released();
        else
            keeper->focusMoved();
        return false;
    }
};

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
            FrameKeeper::of(w)->shown();
        return false;
    }
};

// Fits a work area's child window whenever the area's visible part changes
// size. A size the user gave the child is kept where it fits; otherwise the
// child takes its own size again once the area has room for it.
class AreaKeeper final : public QObject {
public:
    AreaKeeper(QMdiSubWindow* sub, QMdiArea* area) : QObject(sub), sub_(sub), area_(area) {
        area->viewport()->installEventFilter(this);
        sub->installEventFilter(this);
    }

    void fit() {
        if (!area_ || !sub_->isVisible())
            return;
        const QSize room = area_->viewport()->size();
        if (room.isEmpty())
            return;
        const bool resizedByUser = fitted_.isValid() && sub_->size() != fitted_;
        const QSize size = (resizedByUser ? sub_->size() : sub_->sizeHint()).boundedTo(room);
        QPoint at = sub_->pos();
        at.setX(std::clamp(at.x(), 0, room.width() - size.width()));
        at.setY(std::clamp(at.y(), 0, room.height() - size.height()));
        fitted_ = size;
        sub_->setGeometry(QRect(at, size));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == sub_ && event->type() == QEvent::Show) ||
            (area_ && watched == area_->viewport() && event->type() == QEvent::Resize))
            fit();
        return false;
    }

private:
    QMdiSubWindow* sub_;
    QPointer<QMdiArea> area_;
    QSize fitted_;
};

} // namespace

void KeepInArea(QMdiSubWindow* sub) {
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    (new AreaKeeper(sub, area))->fit();
}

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
    if (x11()) {
        static GrabWatch grabs;
        qApp->installNativeEventFilter(&grabs);
    }
}
