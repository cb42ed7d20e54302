#pragma once
// The data-maintenance windows: backup into a chosen folder
// (`Tfrmdatabackup`), restore of a copy (`Tfrmdatarestore`) and the
// initialisation that empties the business tables (`Tfrmdataclearall`).
// The work itself is app/logic/datamaint.
#include "kit/ui/basedialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class Tfrmdatabackup : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmdatabackup(QWidget* parent = nullptr);
    void PathSearchBtnClick();
    void BackBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* BackPathEdt;
    QToolButton* PathSearchBtn;
    QLabel* Lbllastback;
    QProgressBar* ProgressBar1;
    QPushButton* BackBtn;
    QPushButton* CancelBtn;
};

class Tfrmdatarestore : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmdatarestore(QWidget* parent = nullptr);
    void PathSearchBtnClick();
    void BackBtnClick();
    // What ends the program after a restore; tests put in their own.
    static void setProgramEnder(std::function<void()> ender);

private:
    QLineEdit* RestorePathEdt;
    QToolButton* PathSearchBtn;
    QProgressBar* ProgressBar1;
    QPushButton* BackBtn;
    QPushButton* CancelBtn;
};

class Tfrmdataclearall : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmdataclearall(QWidget* parent = nullptr);
    void BitBtn1Click();

private:
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
