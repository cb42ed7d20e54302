#include "kit/ui/keysahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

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
        auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent moved(type, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                        key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QApplication::sendEvent(focus, &moved);
        return true;
    }

private:
    QPointer<QWidget> left_;
};

} // namespace

void KeysFollowFocusFrom(QWidget* left) {
    if (left)
        new KeysAhead(left);
}
