#pragma once
// Signing in: the login at start-up (`Tfrmlogin`) and the change of
// operator later on (`Tfrmrelogin`) are one dialog with two show routines.
// Accepted means an operator was accepted and is now `CurrentOperator`;
// the caller shows the dialog through OpenModal and acts on the result.
#include "kit/ui/basedialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SignInDialog : public BaseDialog {
    Q_OBJECT
public:
    // True once OK has accepted an operator.
    bool loginAccepted() const { return accepted_; }

protected:
    SignInDialog(const QString& caption, QWidget* parent);
    // The work of the first show; runs inside the dialog's error guard.
    virtual void prepare() = 0;
    // Lists the operators in id order and preselects the first.
    void listOperators();
    // The reminder follows the preselected operator only: choosing another
    // one later does not change it.
    void decideReminder();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    QComboBox* UserCmb;
    QLineEdit* PasswordEdt;
    QLabel* Lblhint;
    QPushButton* SureBtn;
    QPushButton* BitBtn1;

private:
    void sureClicked();
    bool prepared_ = false;
    bool accepted_ = false;
};

// Rejected means the operator gave up signing in: the program ends.
class Tfrmlogin : public SignInDialog {
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget* parent = nullptr);

protected:
    void prepare() override;
};

// Rejected keeps the operator who was signed in.
class Tfrmrelogin : public SignInDialog {
    Q_OBJECT
public:
    explicit Tfrmrelogin(QWidget* parent = nullptr);

protected:
    void prepare() override;
};
