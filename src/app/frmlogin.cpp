/*
 * Signs an operator in, at program start or when the operator changes. SignInDialog holds the
 * form, the password check and the key handling; its two subclasses supply only prepare, which
 * runs at the first show. A successful check records the name in CurrentOperator and accepts the
 * dialog, while a failed one leaves both as they were.
 */
#include "app/frmlogin.h"

#include "app/banner.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/logic/signin.h"
#include "kit/os/os.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/msg.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

SignInDialog::SignInDialog(const QString& caption, QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(caption);
    // A fixed frame with the system menu only: no minimise, no maximise.
    MakeFixedDialog(this);

    UserCmb = new QComboBox(this);
    UserCmb->setObjectName(QStringLiteral("UserCmb"));
    UserCmb->setEditable(false);
    SignInForm form = BuildSignInForm(
        this, UserCmb,
        {QStringLiteral("操 作 员:"), QStringLiteral("密    码:"), QStringLiteral("PasswordEdt"),
         // Says that the password is still the initial one, never what it is.
         QStringLiteral("操作员仍在使用初始密码，请及时修改。"),
         QStringLiteral("Lblhint"), QStringLiteral("取消(&C)"), QStringLiteral("BitBtn1")});
    PasswordEdt = form.password;
    Lblhint = form.hint;
    SureBtn = form.sure;
    BitBtn1 = form.leave;

    setTabOrder(UserCmb, PasswordEdt);
    setTabOrder(PasswordEdt, SureBtn);
    setTabOrder(SureBtn, BitBtn1);

    connect(SureBtn, &QPushButton::clicked, this, &SignInDialog::sureClicked);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

// Cleared first, so a second call does not double the names. With no operators the box stays empty
// and its current text is an empty string.
void SignInDialog::listOperators() {
    UserCmb->clear();
    UserCmb->addItems(OperatorNames(ConnectedDb()));
    if (UserCmb->count() > 0)
        UserCmb->setCurrentIndex(0);
}

// Judges the name selected at the moment of the call, so listOperators has to run first.
void SignInDialog::decideReminder() {
    Lblhint->setVisible(HasInitialPassword(ConnectedDb(), UserCmb->currentText().trimmed()));
}

void SignInDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (prepared_)
        return;
    // Set before prepare() runs, so a failed preparation is reported once and not repeated at the
    // next show.
    prepared_ = true;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    try {
        // Called from here and not from the constructor, where a virtual call would not yet reach
        // the subclass.
        prepare();
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
    }
}

void SignInDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in the operator box moves on to the password, and Enter in the password signs in. Left
    // to the dialog, the key could press the default button while the password is still empty.
    // With the focus elsewhere the usual handling applies.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == UserCmb) {
            PasswordEdt->setFocus();
            return;
        }
        if (focusWidget() == PasswordEdt) {
            sureClicked();
            return;
        }
    }
    BaseDialog::keyPressEvent(event);
}

void SignInDialog::changeEvent(QEvent* event) {
    BaseDialog::changeEvent(event);
    // A fixed dialog has no minimise, but some window managers offer one in
    // the window's menu whatever it asks; minimised, the sign-in would leave
    // nothing of the program on the screen, so it comes straight back.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isMinimized()) {
                showNormal();
                raise();
                activateWindow();
            }
        });
}

void SignInDialog::sureClicked() {
    try {
        const QString name = UserCmb->currentText().trimmed();
        if (!CheckOperatorPassword(ConnectedDb(), name, PasswordEdt->text())) {
            Msg::warning(QStringLiteral("请输入正确的登陆密码！"), QStringLiteral("密码错误"));
            PasswordEdt->setFocus();
            // With the old entry selected, the next key typed replaces it.
            PasswordEdt->selectAll();
            return;
        }
        CurrentOperator = name;
        // The lock screen sets this flag to true when it is unlocked; a fresh sign-in starts with
        // it off.
        ShowAfterUnlock = false;
        accepted_ = true;
        accept();
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
    }
}

Tfrmlogin::Tfrmlogin(QWidget* parent) : SignInDialog(QStringLiteral("操作员登陆"), parent) {}

// The connection must be open before the operators are listed, and the list filled before the
// reminder is decided. An exception from any step skips the rest and is reported by showEvent.
void Tfrmlogin::prepare() {
    // The program formats dates itself, so no user-wide date setting is touched.
    QDir dir(ProgramDir());
    // Both folders are made if absent; existing ones are left as they are.
    dir.mkpath(QStringLiteral("backup"));
    dir.mkpath(QStringLiteral("Excel"));
    if (DM && !DM->connected())
        DM->connect();
    listOperators();
    PasswordKey = PasswordKeySetting();
    decideReminder();
    // With an operator already selected, the password is the only thing left to type.
    if (!UserCmb->currentText().isEmpty())
        PasswordEdt->setFocus();
}

Tfrmrelogin::Tfrmrelogin(QWidget* parent) : SignInDialog(QStringLiteral("更换操作员重新登陆"), parent) {}

// Runs while the program is already working, so it makes no folders and opens no connection, but
// relies on the one in use.
void Tfrmrelogin::prepare() {
    listOperators();
    decideReminder();
}
