#include "kit/ui/keysahead.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>
#include <private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <xcb/xcb.h>

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using WindowSystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;
using KeyEvent = QWindowSystemInterfacePrivate::KeyEvent;

// The widget whose platform window `window` is.
QWidget* widgetOf(const QWindow* window) {
    if (!window)
        return nullptr;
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

// The modal window that keeps `window` behind it, if any.
QWidget* modalInFrontOf(QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window || !modal->isVisible() || !modal->windowHandle() || under(window, modal))
        return nullptr;
    // A window-modal dialog keeps only its own parents behind it.
    if (modal->windowModality() == Qt::WindowModal && !under(modal, window))
        return nullptr;
    return modal;
}

// A key, or a click, wheel turn, context-menu request or change of the
// active window that came while keys typed before it still waited.
struct QueuedInput {
    std::unique_ptr<WindowSystemEvent> event;
    QPointer<QWidget> window; // the window a key was typed into
    const QObject* windowId;  // the same, once that has gone
    bool key() const { return event->type == QWindowSystemInterfacePrivate::Key; }
};

// A copy of the input that waits behind keys, none of any other kind.
std::unique_ptr<WindowSystemEvent> waitingCopy(const WindowSystemEvent* e) {
    using P = QWindowSystemInterfacePrivate;
    switch (e->type) {
    case P::Mouse:
        return std::make_unique<P::MouseEvent>(*static_cast<const P::MouseEvent*>(e));
    case P::Wheel:
        return std::make_unique<P::WheelEvent>(*static_cast<const P::WheelEvent*>(e));
#ifndef QT_NO_CONTEXTMENU
    case P::ContextMenu:
        return std::make_unique<P::ContextMenuEvent>(*static_cast<const P::ContextMenuEvent*>(e));
#endif
    case P::ActivatedWindow:
        return std::make_unique<P::ActivatedWindowEvent>(*static_cast<const P::ActivatedWindowEvent*>(e));
    default:
        return nullptr;
    }
}

// The window an input other than a key is for.
QWindow* windowOf(const WindowSystemEvent* e) {
    using P = QWindowSystemInterfacePrivate;
    switch (e->type) {
    case P::Mouse:
    case P::Wheel:
        return static_cast<const P::UserEvent*>(e)->window;
#ifndef QT_NO_CONTEXTMENU
    case P::ContextMenu:
        return static_cast<const P::ContextMenuEvent*>(e)->window;
#endif
    case P::ActivatedWindow:
        return static_cast<const P::ActivatedWindowEvent*>(e)->activated;
    default:
        return nullptr;
    }
}

// Qt drops a key that comes for a window a modal one keeps behind before
// any event filter sees it, so the keys are taken where the window system
// hands them in, ahead of Qt's own handling, and handed back to that
// handling once their window can take them.
class KeyQueue final : public QObject, public QWindowSystemEventHandler, public QAbstractNativeEventFilter {
public:
    KeyQueue() {
        setObjectName(QStringLiteral("KeyQueue"));
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }
    ~KeyQueue() override {
        QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this);
        qApp->removeNativeEventFilter(this);
    }

    // A key the X server gave a window of ours that has closed since (a
    // menu's, typed behind the Return that picked from it, while the menu
    // held the keyboard): Qt drops the keys of a window whose own is gone,
    // so it comes in as typed into the window that one went back to, and
    // from there goes where that window's keys go.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        const int kind = e->response_type & ~0x80;
        // Qt has handled the event before this one.
        unstamp();
        if (kind == XCB_FOCUS_OUT)
            return leftBehindABox(reinterpret_cast<xcb_focus_out_event_t*>(e)->event);
        if (kind == XCB_MAP_NOTIFY)
            stampActivation(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(e);
        const auto closed = closedWindows_.find(key->event);
        if (closed == closedWindows_.end())
            return false;
        // Still there, hidden (a box kept for the keys behind it): Qt hands
        // its keys in, and the queue places them.
        const auto* self = qobject_cast<const QWidget*>(closed->second.self.data());
        if (self && self->windowHandle() && self->windowHandle()->handle() &&
            self->windowHandle()->winId() == key->event)
            return false;
        QWidget* back = closed->second.backTo;
        if (back && !back->isVisible())
            back = wentBackFrom(back);
        if (back && back->isVisible() && back->windowHandle())
            key->event = xcb_window_t(back->winId());
        return false;
    }

    // The keyboard leaving a window a modal box keeps behind: Qt would ask
    // the window manager to activate the box, taking the keyboard back from
    // the program the operator has moved to. Kept from Qt; the box takes
    // the keyboard again when the operator comes back to the window.
    static bool leftBehindABox(xcb_window_t x) {
        QWidget* widget = widgetOf(windowWithId(x));
        return widget && modalInFrontOf(widget) != nullptr;
    }

    // Qt asks the window manager to activate a modal window once the news of
    // its mapping comes in. On a busy machine that comes late, after the
    // operator may have answered the box and moved to another program, and
    // the window manager (openbox) takes the keyboard from that program for
    // it, whatever time the request carries. While Qt handles the mapping,
    // it asks the X server instead, with the time of the last event the
    // program has seen: the server ignores it once the focus has moved since.
    void stampActivation(xcb_window_t x) {
        QWindow* window = windowWithId(x);
        if (!window || !window->isModal() || !window->isVisible())
            return;
        Qt::WindowFlags& flags = QWindowPrivate::get(window)->windowFlags;
        if (flags & Qt::X11BypassWindowManagerHint)
            return;
        flags |= Qt::X11BypassWindowManagerHint;
        stamped_ = window;
        // Should no event follow soon.
        QMetaObject::invokeMethod(this, &KeyQueue::unstamp, Qt::QueuedConnection);
    }

    void unstamp() {
        if (stamped_)
            QWindowPrivate::get(stamped_)->windowFlags &= ~Qt::X11BypassWindowManagerHint;
        stamped_ = nullptr;
    }

    static QWindow* windowWithId(xcb_window_t x) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* w : windows)
            if (w->handle() && xcb_window_t(w->winId()) == x)
                return w;
        return nullptr;
    }

    bool sendEvent(WindowSystemEvent* e) override {
        if (e->type != QWindowSystemInterfacePrivate::Key) {
            // A click, a wheel turn, a context menu asked for (the Menu key
            // asks before its own key comes) or the focus moving: after the
            // keys typed before it, or the click acts on a form without
            // them and a menu swallows them.
            std::unique_ptr<WindowSystemEvent> copy = keys_.empty() ? nullptr : waitingCopy(e);
            if (!copy)
                return QWindowSystemEventHandler::sendEvent(e);
            keys_.push_back({std::move(copy), nullptr, nullptr});
            schedule();
            return true;
        }
        auto* key = static_cast<KeyEvent*>(e);
        QWindow* to = key->nullWindow() ? QGuiApplication::focusWindow() : key->window.data();
        QWidget* window = widgetOf(to);
        if (!window)
            return QWindowSystemEventHandler::sendEvent(e);
        keys_.push_back({std::make_unique<KeyEvent>(*key), window, window});
        schedule();
        return true;
    }

    int waiting() const { return int(keys_.size()); }

    // A message box's caller has moved the focus: what the box got after
    // closing goes there now.
    static void callerDone(QWidget* box) {
        box->setProperty(AwaitCallerProperty, false);
        if (KeyQueue* q = qApp->findChild<KeyQueue*>(QStringLiteral("KeyQueue"), Qt::FindDirectChildrenOnly))
            q->schedule();
    }
    static constexpr const char* AwaitCallerProperty = "keysAwaitCaller";

    void wait(int by) {
        waits_ += by;
        schedule();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != PumpEvent)
            return QObject::event(e);
        posted_ = false;
        pump();
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut:
            return pressNow(watched, *static_cast<QShortcutEvent*>(event));
        case QEvent::KeyPress:
            return watched->isWidgetType() &&
                   answerBox(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                shownOrHidden(static_cast<QWidget*>(watched), event->type() == QEvent::Show);
            return false;
        default:
            return false;
        }
    }

private:
    static constexpr const char* FocusBackProperty = "keysFocusBack";
    static constexpr QEvent::Type PumpEvent = QEvent::Type(QEvent::User + 0x4b59);

    // Posted, so that it runs in whatever loop runs next: a box's or a
    // menu's own loop gets the keys meant for it.
    void schedule() {
        if (posted_ || keys_.empty())
            return;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(PumpEvent));
    }

    // One key at a time, each in a round of the loop of its own: what it
    // does (a box it opens, an action it posts) comes before the next one is
    // looked at.
    void pump() {
        while (!keys_.empty() && waits_ == 0) {
            if (!keys_.front().key()) {
                QueuedInput input = std::move(keys_.front());
                keys_.pop_front();
                // A window closed meanwhile takes no click; the focus
                // leaving the program has no window.
                QWindow* window = windowOf(input.event.get());
                if (!window && input.event->type != QWindowSystemInterfacePrivate::ActivatedWindow)
                    continue;
                deliver(*input.event, widgetOf(window));
                return;
            }
            bool gone = false;
            QWidget* to = receiver(keys_.front(), gone);
            if (gone) {
                keys_.pop_front();
                continue;
            }
            if (!to)
                return;
            QueuedInput key = std::move(keys_.front());
            keys_.pop_front();
            deliverKey(static_cast<KeyEvent&>(*key.event), to);
            return;
        }
        if (keys_.empty())
            forgetGone();
    }

    // Where the key goes now: its window, or the window it went back to if
    // it has closed; a menu open takes it, and a modal box in front takes
    // it for the window it keeps behind. None yet while that window still
    // acts on an earlier key; `gone` once no window is left for it.
    QWidget* receiver(const QueuedInput& key, bool& gone) const {
        QWidget* w = key.window;
        const QObject* id = key.windowId;
        // Typed behind the key that closed a message box: for where its
        // caller puts the focus next.
        if (w && !w->isVisible() && w->property(AwaitCallerProperty).toBool())
            return nullptr;
        if (!w || !w->isVisible())
            w = wentBackFrom(w ? w : id);
        if (!w || !w->isVisible() || !w->windowHandle()) {
            gone = true;
            return nullptr;
        }
        if (QWidget* menu = QApplication::activePopupWidget())
            return menu;
        if (QWidget* modal = modalInFrontOf(w))
            w = modal;
        for (const QPointer<QWidget>& acting : busy_)
            if (acting == w)
                return nullptr;
        return w;
    }

    // The window a closed one went back to, or the one that went back to
    // if it has closed too; none once the trail ends.
    QWidget* wentBackFrom(const QObject* closed) const {
        QWidget* w = nullptr;
        for (std::size_t hops = 0; hops <= wentBackTo_.size(); ++hops) {
            const auto it = wentBackTo_.find(closed);
            w = it == wentBackTo_.end() ? nullptr : it->second.backTo.data();
            if (!w || w->isVisible())
                break;
            closed = w;
        }
        return w;
    }

    void deliverKey(KeyEvent& key, QWidget* to) {
        // A window the window manager has not activated yet matches its Alt
        // keys (and keys without text) only once Qt counts it the active
        // one. Made so only for such a key, and only while the keyboard is
        // still the program's: Qt asks the window manager to activate it,
        // which would take the keyboard from another program the operator
        // has moved to since.
        const bool shortcut = key.keyType == QEvent::KeyPress &&
                              ((key.modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) ||
                               key.unicode.isEmpty() || !key.unicode.at(0).isPrint());
        if (shortcut && to != QApplication::activePopupWidget() && QApplication::activeWindow() != to &&
            keyboardIsOurs())
            QApplication::setActiveWindow(to);
        key.window = to->windowHandle();
        keyTime() = key.timestamp;
        struct Stamp {
            ~Stamp() { keyTime() = 0; }
        } stamp;
        deliver(key, to);
    }

    // The window system's time of the key being handed on, 0 between keys.
    static unsigned long& keyTime() {
        static unsigned long time = 0;
        return time;
    }

    // The X server gives the keyboard to one of the program's windows (the
    // program's own view of it lags behind the keys it still holds).
    static bool keyboardIsOurs() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* x = x11 ? x11->connection() : nullptr;
        if (!x)
            return true;
        return windowWithId(focusOf(x)) != nullptr;
    }

    // `to` acts on the input meanwhile: the keys typed behind wait for it,
    // or go to the box or menu the input brings.
    void deliver(WindowSystemEvent& input, QWidget* to) {
        busy_.emplace_back(to);
        struct Done {
            KeyQueue* q;
            ~Done() {
                q->busy_.pop_back();
                q->schedule();
            }
        } done{this};
        QWindowSystemEventHandler::sendEvent(&input);
    }

    void shownOrHidden(QWidget* window, bool shown) {
        if (shown) {
            wentBackTo_.erase(window);
            if (window->windowHandle())
                closedWindows_.erase(xcb_window_t(window->winId()));
            if (QWindow* handle = window->windowHandle();
                handle && !handle->property(FocusBackProperty).toBool()) {
                handle->setProperty(FocusBackProperty, true);
                connect(handle, &QWindow::visibleChanged, this, [handle](bool visible) {
                    if (!visible)
                        focusBackFrom(handle);
                });
            }
            // A box or menu that takes the keys its window holds.
            schedule();
            return;
        }
        QWidget* parent = window->parentWidget();
        if (parent && parent->window() != window) {
            wentBackTo_[window] = {window, parent->window()};
            if (window->windowHandle())
                closedWindows_[xcb_window_t(window->winId())] = {window, parent->window()};
        }
        // Windows gone long ago take no more keys: past a few hundred, those
        // gone are forgotten.
        if (closedWindows_.size() > 256)
            for (auto it = closedWindows_.begin(); it != closedWindows_.end();)
                it = it->second.self ? std::next(it) : closedWindows_.erase(it);
    }

    // A window closing with the keyboard's focus hands it to the window it
    // goes back to before it goes: the window manager would do so only a
    // moment later, and the keys typed meanwhile would reach no window. Only
    // while the X server still gives it the keyboard: the operator may have
    // moved to another program meanwhile (the program's own view of the
    // focus comes behind the keys it still holds), whose keys stay there.
    static void focusBackFrom(QWindow* closing) {
        const QWidget* window = widgetOf(closing);
        const QWidget* parent = window ? window->parentWidget() : nullptr;
        parent = parent ? parent->window() : nullptr;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* x = x11 ? x11->connection() : nullptr;
        if (!parent || !parent->isVisible() || !parent->windowHandle() || !x || !closing->handle())
            return;
        const xcb_window_t self = xcb_window_t(closing->winId());
        // No other program's request is carried out meanwhile: a window
        // manager's late one to give the closing window the keyboard finds
        // it unmapped and fails, rather than landing on it a moment before
        // it goes and leaving the keys typed next to nobody.
        xcb_grab_server(x);
        struct Ungrab {
            xcb_connection_t* x;
            xcb_window_t self;
            ~Ungrab() {
                xcb_unmap_window(x, self);
                xcb_ungrab_server(x);
                xcb_flush(x);
            }
        } ungrab{x, self};
        if (focusOf(x) != self)
            return;
        // Stamped with the time of the key being handed on (the one that
        // closes the window): should the focus have moved after it (the
        // operator clicked another program meanwhile), the server ignores it.
        const xcb_window_t to = xcb_window_t(parent->winId());
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, to,
                            keyTime() ? xcb_timestamp_t(keyTime()) : xcb_timestamp_t(XCB_CURRENT_TIME));
        if (!keyTime())
            return;
        // Ignored, yet the closing window still has the keyboard: the window
        // manager gave it after the key was typed (typed ahead of the box it
        // closes), and nobody has taken it since. Handed on as it is now, or
        // the keys typed next fall between the window going and the window
        // manager choosing another.
        if (focusOf(x) == self)
            xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, to, XCB_CURRENT_TIME);
    }

    static xcb_window_t focusOf(xcb_connection_t* x) {
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
        const xcb_window_t at = focus ? focus->focus : XCB_NONE;
        free(focus);
        return at;
    }

    void forgetGone() {
        for (auto it = wentBackTo_.begin(); it != wentBackTo_.end();)
            it = it->second.self ? std::next(it) : wentBackTo_.erase(it);
    }

    // A button's own Alt key clicks it now rather than after a press shown
    // for a moment, during which the keys typed behind it would run first.
    static bool pressNow(QObject* watched, const QShortcutEvent& shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || shortcut.isAmbiguous() || button->shortcut() != shortcut.key() || !button->isEnabled())
            return false;
        button->click();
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

    struct BackTo {
        QPointer<QObject> self;
        QPointer<QWidget> backTo;
    };

    std::deque<QueuedInput> keys_;
    // The windows acting on a key, innermost last.
    std::vector<QPointer<QWidget>> busy_;
    // Closed windows and the window each went back to.
    std::unordered_map<const QObject*, BackTo> wentBackTo_;
    // The same by the X window each had.
    std::unordered_map<xcb_window_t, BackTo> closedWindows_;
    // The modal window whose mapping Qt is handling.
    QPointer<QWindow> stamped_;
    int waits_ = 0;
    bool posted_ = false;
};

KeyQueue* queue() {
    return qApp ? qApp->findChild<KeyQueue*>(QStringLiteral("KeyQueue"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

class BoxKeys;

// The box closed last, kept hidden until no key can come for it any more:
// one at a time, for the one before has had its keys by the time another
// box shows.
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
        box->setProperty(KeyQueue::AwaitCallerProperty, true);
        QPointer<BoxKeys>& kept = keptBox();
        if (kept && kept->box_ && !kept->box_->isAncestorOf(box))
            kept->box_->deleteLater();
        kept = this;
    }

    QWidget* returnTo() const { return returnTo_; }

    void returned() {
        // Posted behind the caller's focus move, so the keys find the box it chose.
        QMetaObject::invokeMethod(
            this, [this] { KeyQueue::callerDone(box_); }, Qt::QueuedConnection);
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

private:
    QPointer<QDialog> box_;
    QPointer<QWidget> returnTo_;
};

} // namespace

void KeepKeysInOrder() {
    if (qApp && !queue())
        (new KeyQueue)->setParent(qApp);
}

int KeysWaiting() {
    const KeyQueue* q = queue();
    return q ? q->waiting() : 0;
}

QWidget* WindowUnderBoxes() {
    if (QWidget* w = windowInFront())
        return w;
    if (const BoxKeys* kept = keptBox())
        return kept->returnTo();
    return nullptr;
}

KeysBehindBox::KeysBehindBox(QDialog* box) : keeper_(box ? new BoxKeys(box) : nullptr) {}

KeysBehindBox::~KeysBehindBox() {
    if (auto* keys = static_cast<BoxKeys*>(keeper_.data()))
        keys->returned();
}

KeysWait::KeysWait() {
    if (KeyQueue* q = queue())
        q->wait(1);
}

KeysWait::~KeysWait() {
    if (KeyQueue* q = queue())
        q->wait(-1);
}
