#include "kit/ui/modal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Qt makes the first auto-default push button of a dialog its default when
// the dialog is shown, so Enter in a control that leaves the key unused (a
// grid, a label) would press that button. With the guard only a button made
// default on purpose, or the button that has the focus, answers Enter.
class EnterGuard : public QObject {
public:
    explicit EnterGuard(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog_)
            return false;
        if (event->type() == QEvent::Show) {
            // Before QDialog picks its default: a button that is no default
            // by now is not made one.
            for (QPushButton* b : dialog_.findChildren<QPushButton*>())
                if (b->window() == &dialog_ && !b->isDefault())
                    b->setAutoDefault(false);
        } else if (event->type() == QEvent::KeyPress) {
            // Enter that the focused control left unused: a focused button
            // is pressed, as before, and nothing else.
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* button = qobject_cast<QPushButton*>(dialog_.focusWidget());
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button && !button->isDefault() &&
                button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return false;
    }

private:
    QDialog& dialog_;
};

void keepEnterOffButtons(QDialog& dialog) {
    if (dialog.property("enterGuard").toBool())
        return;
    dialog.setProperty("enterGuard", true);
    new EnterGuard(dialog);
}

ModalHandler& modalHandler() {
    static ModalHandler h;
    return h;
}
} // namespace

void setModalHandler(ModalHandler handler) {
    modalHandler() = std::move(handler);
}

int OpenModal(QDialog& dialog) {
    keepEnterOffButtons(dialog);
    if (modalHandler()) {
        // The handler may install another while it runs (a dialog opening a
        // dialog), so call a copy.
        ModalHandler h = modalHandler();
        return h(dialog);
    }
    return dialog.exec();
}
