#include "sales/formkeys.h"

#include "kit/ui/keysahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

FormKeys::FormKeys(QWidget* form, Handler handler)
    : QObject(form), form_(form), handler_(std::move(handler)) {
    // Filtering the application catches the key whichever control (or a
    // combo's inner edit) has it; the filter goes with the window.
    qApp->installEventFilter(this);
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // A dialog opened on top is a window of its own and keeps its keys.
    if (w->window() != form_)
        return false;
    // Once per key: a key the control leaves unused travels on to its
    // parents, which are not asked again.
    QWidget* focus = form_->focusWidget();
    if (w != (focus ? focus : form_))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!handler_(*key, w))
        return false;
    // Enter walked on: what was typed behind it goes along.
    if (enter && form_->focusWidget() != w)
        KeysFollowFocusFrom(w);
    return true;
}
