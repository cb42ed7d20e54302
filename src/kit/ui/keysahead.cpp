#include "kit/ui/keysahead.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBasicTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QShortcutEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

// The key sent anew to the control (or window) it belongs to.
void passOn(const QKeyEvent& key, QObject* to) {
    QKeyEvent moved(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    QApplication::sendEvent(to, &moved);
}

class KeysAhead final : public QObject {
public:
    explicit KeysAhead(QWidget* left) : QObject(left), left_(left) {
        left->installEventFilter(this);
        for (QWidget* inner : left->findChildren<QWidget*>())
            inner->installEventFilter(this);
        // Posted behind every key queued so far: those are through when it runs.
        QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !left_ ||
            QApplication::activePopupWidget())
            return false;
        QWidget* focus = left_->window()->focusWidget();
        // Still with the box (the move was refused, the box took the focus
        // back), or gone from the window: the key stays where it was sent.
        if (!focus || focus == left_ || left_->isAncestorOf(focus) || !focus->isEnabled() || watched == focus)
            return false;
        passOn(*static_cast<QKeyEvent*>(event), focus);
        return true;
    }

private:
    QPointer<QWidget> left_;
};

class BoxKeys;

// The keys of the box closed last, kept hidden until no key can come for
// it any more: one at a time, for the one before has had its keys by the
// time another box shows.
QPointer<BoxKeys>& keptBox() {
    static QPointer<BoxKeys> keys;
    return keys;
}

// A window in front, other than `box`: the active one, else the one a
// modal window keeps in front.
QWidget* windowInFront(const QWidget* box = nullptr) {
    for (QWidget* w : {QApplication::activeWindow(), QApplication::activeModalWidget()})
        if (w && w != box && w->isVisible())
            return w;
    return nullptr;
}

class BoxKeys final : public QObject {
public:
    explicit BoxKeys(QDialog* box) : QObject(box), box_(box), returnTo_(WindowUnderBoxes()) {
        QPointer<BoxKeys>& kept = keptBox();
        if (kept && kept->box_ && !kept->box_->isAncestorOf(box))
            kept->box_->deleteLater();
        kept = this;
        // Filtering the application sees the key whichever control of the
        // box it is for; the filter goes with the box.
        qApp->installEventFilter(this);
    }

    QWidget* returnTo() const { return returnTo_; }

    // Posted behind the caller's focus move, so the keys find the box it chose.
    void returned() { QMetaObject::invokeMethod(this, &BoxKeys::handOn, Qt::QueuedConnection); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() || !box_ ||
            box_->isVisible())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w == box_ || box_->isAncestorOf(w)) {
            // The release of the key that closed the box goes nowhere.
            if (type == QEvent::KeyPress)
                pressed_.insert(key->key());
            else if (!pressed_.remove(key->key()))
                return true;
        } else if (handedOn_ || (kept_.empty() && inOtherModal(w))) {
            return false;
        }
        // A key that reached the window below before the caller has moved
        // the focus (the box's loop ran the keys queued behind the one that
        // closed it) waits for that move, behind those the box keeps.
        std::unique_ptr<QKeyEvent> copy(key->clone());
        if (handedOn_)
            send(*copy);
        else
            kept_.push_back(std::move(copy));
        return true;
    }

private:
    // In a modal window opened since, which takes its own keys.
    bool inOtherModal(const QWidget* w) const {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == box_ || !modal->isVisible())
            return false;
        for (; w; w = w->parentWidget())
            if (w == modal)
                return true;
        return false;
    }

    void handOn() {
        handedOn_ = true;
        std::vector<std::unique_ptr<QKeyEvent>> keys;
        keys.swap(kept_);
        for (const auto& key : keys)
            send(*key);
        // Once another window has the focus, the keys typed go there: the box
        // gets none after what was already on its way to it.
        const auto elsewhere = [this] {
            const QWindow* focus = QGuiApplication::focusWindow();
            return focus && box_ && focus != box_->windowHandle();
        };
        if (elsewhere()) {
            box_->deleteLater();
            return;
        }
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, elsewhere] {
            if (elsewhere())
                box_->deleteLater();
        });
    }

    void send(const QKeyEvent& key) {
        QWidget* window = windowInFront(box_);
        if (!window)
            window = returnTo_;
        if (!window)
            return;
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        if (focus->isVisible() && focus->isEnabled())
            passOn(key, focus);
    }

    QPointer<QDialog> box_;
    QPointer<QWidget> returnTo_;
    QSet<int> pressed_;
    std::vector<std::unique_ptr<QKeyEvent>> kept_;
    bool handedOn_ = false;
};

// Set on a window while Qt keeps it behind a modal one: Qt drops the keys
// that the window system gives it.
const char* const BlockedProperty = "keysBlockedByModal";

bool blockedByModal(const QWindow* w) {
    return w && w->property(BlockedProperty).toBool();
}

// The widget whose platform window `window` is.
QWidget* widgetOf(const QWindow* window) {
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// `w` or one of its parents, across windows, is `ancestor`.
bool under(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The window whose button an Alt key is clicking, while the click runs.
QPointer<QWindow>& clickingWindow() {
    static QPointer<QWindow> window;
    return window;
}

class KeyOrder final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut:
            return pressNow(watched, *static_cast<QShortcutEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (watched->isWindowType())
                return toModal(static_cast<QWindow*>(watched), key);
            if (event->type() == QEvent::KeyPress && watched->isWidgetType())
                return answerBox(static_cast<QWidget*>(watched), key);
            return false;
        }
        default:
            return false;
        }
    }

private:
    // A button's own Alt key clicks it now rather than after a press shown
    // for a moment, during which the keys typed behind it would run first.
    static bool pressNow(QObject* watched, const QShortcutEvent& shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || shortcut.isAmbiguous() || button->shortcut() != shortcut.key() || !button->isEnabled())
            return false;
        // Until the click is done (its action may wait a moment before the
        // box it brings shows), the keys typed behind wait for it.
        QPointer<QWindow>& acting = clickingWindow();
        const QPointer<QWindow> outer = acting;
        acting = button->window()->windowHandle();
        button->click();
        acting = outer;
        return true;
    }

    // A key queued for a window that a modal one now keeps behind was typed
    // ahead for the modal window.
    static bool toModal(QWindow* target, const QKeyEvent& key) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || modal->windowHandle() == target)
            return false;
        const QWidget* owner = widgetOf(target);
        if (!owner || under(owner, modal))
            return false;
        // A window-modal dialog keeps only its own parents behind it.
        if (modal->windowModality() == Qt::WindowModal && !under(modal, owner))
            return false;
        passOn(key, modal->windowHandle());
        return true;
    }

    // Y or N answers a question at once, as Enter and Esc do.
    static bool answerBox(QWidget* w, const QKeyEvent& key) {
        auto* box = qobject_cast<QMessageBox*>(w->window());
        if (!box || !box->isVisible() ||
            (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        // Once per key: not again as it travels to the box's parents.
        if (w != (box->focusWidget() ? box->focusWidget() : box))
            return false;
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons) {
            const QKeySequence shortcut = b->shortcut();
            if (!shortcut.isEmpty() && shortcut[0].key() == key.key() && b->isEnabled()) {
                b->click();
                return true;
            }
        }
        return false;
    }
};

QWindow* windowOfId(xcb_window_t id) {
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* w : windows)
        if (w->handle() && w->winId() == id)
            return w;
    return nullptr;
}

// On X a key goes to the window that has the X server's focus, and Qt takes
// in every key the server has sent before it acts on the first. A key that
// opens a message box leaves the keys typed behind it queued for the window
// below, which the box now keeps behind it: Qt drops them there. A box gets
// the X focus only once the window manager has mapped and focused it, and
// keys typed meanwhile come for the window below too.
// So a key is let through only once Qt has acted on the one before: the
// others are held here, and each is sent again through the server once its
// window can take it. A key belongs to the window it was typed into: it
// waits for that window, or while a modal window keeps it behind, for the
// modal one to have the focus, however long the window manager takes. A box
// or dialog closed meanwhile hands its keys to the window it went back to;
// the keys of a window gone otherwise are dropped, never handed to the
// window that has the focus next.
class HeldKeys final : public QObject, public QAbstractNativeEventFilter {
public:
    HeldKeys(xcb_connection_t* x, QObject* parent) : QObject(parent), x_(x) {
        qApp->installEventFilter(this);
        // The held keys are sent through a window of our own, which is there
        // when they come back whatever window has gone meanwhile.
        courier_ = xcb_generate_id(x);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        xcb_create_window(x, XCB_COPY_FROM_PARENT, courier_, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &HeldKeys::loopWaits);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & 0x7f) {
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            followFocus(*reinterpret_cast<const xcb_focus_in_event_t*>(e));
            return false;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            break;
        default:
            return false;
        }
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(e);
        const bool back = (e->response_type & 0x80) && sent_;
        if (back)
            sent_ = false;
        else if (!held_.empty() || sent_ || inQt_) {
            held_.push_back(key);
            check_.start(CheckMs, this);
            return true;
        }
        // The one sent again is back, or one typed with none held: Qt takes
        // it where it would go now, unless its window cannot take it yet.
        bool gone = false;
        QWindow* to = sendTo(key, gone);
        if (gone) {
            check_.start(CheckMs, this);
            return true;
        }
        if (!to || to != target(key.event)) {
            if (back)
                held_.push_front(key);
            else
                held_.push_back(key);
            check_.start(CheckMs, this);
            return true;
        }
        letThrough();
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            if (watched->isWindowType())
                watched->setProperty(BlockedProperty, event->type() == QEvent::WindowBlocked);
            break;
        case QEvent::Show:
        case QEvent::Hide:
            noteHandOver(watched, event->type() == QEvent::Hide);
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The key let through has reached a window: what it does (a box
            // it opens) is done or under way before the next one comes.
            if (watched->isWindowType())
                inQt_ = false;
            break;
        default:
            break;
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != check_.timerId() || inQt_ || sent_)
            return;
        while (!held_.empty()) {
            bool gone = false;
            QWindow* to = sendTo(held_.front(), gone);
            if (gone) {
                held_.pop_front();
                continue;
            }
            if (!to)
                return;
            xcb_key_press_event_t key = held_.front();
            held_.pop_front();
            key.response_type &= 0x7f;
            key.event = static_cast<xcb_window_t>(to->winId());
            key.child = XCB_NONE;
            xcb_send_event(x_, 0, courier_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
            xcb_flush(x_);
            sent_ = true;
            return;
        }
        check_.stop();
    }

private:
    static constexpr int CheckMs = 5;

    void letThrough() {
        inQt_ = true;
        loopsInQt_ = 0;
        if (!held_.empty())
            check_.start(CheckMs, this);
    }

    // A key that Qt takes in but hands to no window (an input method's own
    // key) holds up the others only until Qt has been round its loop with
    // what it took in: a key that reaches a window does so by then.
    void loopWaits() {
        if (inQt_ && ++loopsInQt_ >= 2)
            inQt_ = false;
    }

    // A box or dialog that closes hands the keys still coming for it to the
    // window it belongs to; shown again, it takes them itself.
    void noteHandOver(QObject* watched, bool hidden) {
        if (!watched->isWidgetType())
            return;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->windowHandle())
            return;
        const auto id = static_cast<xcb_window_t>(w->windowHandle()->winId());
        handedTo_.erase(id);
        for (auto it = handedTo_.begin(); it != handedTo_.end();)
            it = it->second ? std::next(it) : handedTo_.erase(it);
        QWidget* parent = w->parentWidget();
        if (hidden && parent && parent->window()->windowHandle())
            handedTo_[id] = parent->window()->windowHandle();
    }

    // The window a key typed into `id` belongs to now: that window while it
    // shows, else the one a box closed meanwhile went back to; none once
    // that is gone too.
    QWindow* ownerOf(xcb_window_t id) const {
        for (std::size_t hops = 0; hops <= handedTo_.size(); ++hops) {
            QWindow* w = windowOfId(id);
            if (w && w->isVisible())
                return w;
            const auto it = handedTo_.find(id);
            if (it == handedTo_.end() || !it->second || !it->second->handle())
                return nullptr;
            id = static_cast<xcb_window_t>(it->second->winId());
        }
        return nullptr;
    }

    // `front`, with the focus, is a modal window that keeps `owner` behind
    // it, or a window of such a one.
    static bool keepsBehind(const QWindow* front, const QWindow* owner) {
        const QWidget* behind = widgetOf(owner);
        for (const QWidget* w = widgetOf(front); w;
             w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            if (w->windowModality() == Qt::ApplicationModal)
                return true;
            if (w->windowModality() == Qt::WindowModal && under(w, behind))
                return true;
        }
        return false;
    }

    // Where a key goes now: the window it was typed into, once no other has
    // the focus; while a modal window keeps that one behind it, the modal
    // one, once it has the focus. Nowhere yet while the window waits for
    // the window manager; `gone` once the window is.
    QWindow* sendTo(const xcb_key_press_event_t& key, bool& gone) const {
        QWindow* owner = ownerOf(key.event);
        gone = !owner;
        if (!owner)
            return nullptr;
        QWindow* focus = focus_;
        if (blockedByModal(owner))
            return focus && focus->isVisible() && !blockedByModal(focus) && keepsBehind(focus, owner)
                       ? focus
                       : nullptr;
        // A window still acting on an Alt key takes the keys typed behind
        // once it has done, or once a box it brings keeps it behind.
        if (owner == clickingWindow())
            return nullptr;
        return !focus || focus == owner || !focus->isVisible() ? owner : nullptr;
    }

    // Qt's own note of the window with the X focus, which gets every key: a
    // blocked window's focus goes to its modal window, and a focus merely
    // under the pointer does not count.
    void followFocus(const xcb_focus_in_event_t& e) {
        if (e.detail == XCB_NOTIFY_DETAIL_POINTER)
            return;
        if ((e.response_type & 0x7f) == XCB_FOCUS_OUT) {
            focus_ = nullptr;
            return;
        }
        QWindow* w = windowOfId(e.event);
        if (w && !blockedByModal(w))
            focus_ = w;
        if (!held_.empty())
            check_.start(CheckMs, this);
    }

    // Where Qt sends a key: the window with the focus, else the one the
    // server reported it for.
    QWindow* target(xcb_window_t reportedFor) const {
        return focus_ ? focus_.data() : windowOfId(reportedFor);
    }

    xcb_connection_t* x_;
    xcb_window_t courier_ = XCB_NONE;
    QPointer<QWindow> focus_;
    std::deque<xcb_key_press_event_t> held_;
    // Closed windows that hand their keys on, by X window.
    std::map<xcb_window_t, QPointer<QWindow>> handedTo_;
    bool inQt_ = false;
    int loopsInQt_ = 0;
    bool sent_ = false;
    QBasicTimer check_;
};

} // namespace

void KeepKeysInOrder() {
    const QString name = QStringLiteral("KeyOrder");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* order = new KeyOrder(qApp);
    order->setObjectName(name);
    qApp->installEventFilter(order);
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* x = native ? native->connection() : nullptr)
        qApp->installNativeEventFilter(new HeldKeys(x, order));
}

QWidget* WindowUnderBoxes() {
    if (QWidget* w = windowInFront())
        return w;
    if (const BoxKeys* kept = keptBox())
        return kept->returnTo();
    return nullptr;
}

void KeysFollowFocusFrom(QWidget* left) {
    if (left)
        new KeysAhead(left);
}

KeysBehindBox::KeysBehindBox(QDialog* box) : keeper_(box ? new BoxKeys(box) : nullptr) {}

KeysBehindBox::~KeysBehindBox() {
    if (auto* keys = static_cast<BoxKeys*>(keeper_.data()))
        keys->returned();
}
