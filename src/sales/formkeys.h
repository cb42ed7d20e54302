#pragma once
// The point of sale's windows see every key before the control that has the
// focus: F-keys, Space, Delete and the numeric pad act wherever the cashier
// is typing. A FormKeys object, child of the window, hands each key press
// aimed at a control of that window to the handler first, with the control
// (the form itself when nothing has the focus); a handler that returns true
// has used the key and the control never sees it.
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

class FormKeys : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent& key, QWidget* focus)>;
    FormKeys(QWidget* form, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    Handler handler_;
};
