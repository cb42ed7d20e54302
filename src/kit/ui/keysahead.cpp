#include "kit/ui/keysahead.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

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
        if (!focus || focus == left_ || left_->isAncestorOf(focus) || !focus->isEnabled() ||
            watched == focus)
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
        button->click();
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

} // namespace

void KeepKeysInOrder() {
    const QString name = QStringLiteral("KeyOrder");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* order = new KeyOrder(qApp);
    order->setObjectName(name);
    qApp->installEventFilter(order);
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
