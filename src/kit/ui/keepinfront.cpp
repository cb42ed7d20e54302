/*
 * Ties a dialog's minimised state to its owner's. A FrontKeeper filters the events of both
 * windows: the dialog's minimising is passed on to a visible owner or undone, and the owner's
 * return restores the dialog. It only watches, so both windows still handle their events, and it
 * does nothing while the dialog is hidden.
 */
#include "kit/ui/keepinfront.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

void bringBack(QWidget* dialog) {
    dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
}

class FrontKeeper final : public QObject {
public:
    FrontKeeper(QDialog* dialog, QWidget* owner) : QObject(dialog), dialog_(dialog), owner_(owner) {
        dialog->installEventFilter(this);
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!dialog_ || !owner_ || !dialog_->isVisible())
            return false;
        const QEvent::Type type = event->type();
        if (watched == dialog_ && type == QEvent::WindowStateChange && dialog_->isMinimized()) {
            if (owner_->isVisible() && !owner_->isMinimized())
                owner_->showMinimized();
            else if (!owner_->isVisible())
                // After the state change has been handled.
                QTimer::singleShot(0, dialog_, [d = dialog_] {
                    // Asked again, as the dialog may have been closed before the timer fires.
                    if (d && d->isVisible())
                        bringBack(d);
                });
        } else if (watched == owner_ && dialog_->isMinimized() &&
                   ((type == QEvent::WindowStateChange && !owner_->isMinimized()) ||
                    type == QEvent::WindowActivate || type == QEvent::Show)) {
            // The owner's own minimising is a state change too; the test above leaves it out, or
            // the dialog would spring back at once.
            bringBack(dialog_);
        }
        return false;
    }

private:
    QPointer<QDialog> dialog_;
    QPointer<QWidget> owner_;
};

} // namespace

// Call this before the dialog is shown: setParent() hides a visible one. The flags are handed on
// so that it stays a window.
void KeepInFrontOf(QDialog* dialog, QWidget* owner) {
    if (!dialog || !owner)
        return;
    // A window the dialog belongs to keeps it in front, as a dialog of its own.
    if (owner->isVisible() && dialog->parentWidget() != owner)
        dialog->setParent(owner, dialog->windowFlags());
    // The dialog owns the keeper as its QObject parent and deletes it.
    new FrontKeeper(dialog, owner);
}
