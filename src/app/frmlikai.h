#pragma once
// The lock screen: the main window stays hidden until the current
// operator's password is typed again. Only its two buttons leave it;
// Esc, Alt+F4 and the window manager's close are refused.
// Accepted: unlocked (`ShowAfterUnlock` set). Rejected: "关闭(&C)" was
// pressed, the connection is closed and the caller ends the program.
#include "kit/ui/basedialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmlikai : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmlikai(QWidget* parent = nullptr);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void sureClicked();
    void closeClicked();

    QLineEdit* EdtUserName;
    QLineEdit* EdtPass;
    QLabel* LblHint;
    QPushButton* SureBtn;
    QPushButton* CloseBtn;
    bool prepared_ = false;
    bool leaving_ = false;
};
