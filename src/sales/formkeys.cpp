#include "sales/formkeys.h"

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
    return handler_(*static_cast<QKeyEvent*>(event), w);
}
