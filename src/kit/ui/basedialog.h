#pragma once
// The base of the entry dialogs: Enter moves to the next control (on a
// button it presses it), Esc closes.
#include <QApplication>
#include <QDialog>

class BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Shows the hourglass while a query runs.
class HourglassGuard {
public:
    HourglassGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassGuard() { QApplication::restoreOverrideCursor(); }
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;
};
