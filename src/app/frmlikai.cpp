/*
 * Keeps the program locked until the current operator's password is given or the user chooses to
 * close. The leaving_ flag decides every exit: reject and closeEvent do nothing until one of the
 * two button handlers has set it. The first show fills in the operator and decides the reminder.
 */
#include "app/frmlikai.h"

#include "app/banner.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/logic/signin.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/msg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Tfrmlikai::Tfrmlikai(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(QStringLiteral("暂时离开，系统锁定..."));
    // A title without any buttons: the two buttons below are the only ways out.
    MakeFixedDialog(this, TitleButtons::None);

    EdtUserName = new QLineEdit(this);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    // The name is shown but cannot be edited, so only the operator who locked the screen can
    // unlock it.
    EdtUserName->setEnabled(false);
    SignInForm form = BuildSignInForm(
        this, EdtUserName,
        {QStringLiteral("操 作 员"), QStringLiteral("密    码"), QStringLiteral("EdtPass"),
         // Whoever stands at the locked computer is not told the password.
         QStringLiteral("管理员仍在使用初始密码，请及时修改。"),
         QStringLiteral("LblHint"), QStringLiteral("关闭(&C)"), QStringLiteral("CloseBtn")});
    EdtPass = form.password;
    LblHint = form.hint;
    SureBtn = form.sure;
    CloseBtn = form.leave;

    setTabOrder(EdtPass, SureBtn);
    setTabOrder(SureBtn, CloseBtn);

    connect(SureBtn, &QPushButton::clicked, this, &Tfrmlikai::sureClicked);
    connect(CloseBtn, &QPushButton::clicked, this, &Tfrmlikai::closeClicked);
}

void Tfrmlikai::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Only the first show prepares the window; later ones keep its position and contents.
    if (prepared_)
        return;
    prepared_ = true;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    EdtUserName->setText(CurrentOperator);
    EdtPass->setFocus();
    try {
        LblHint->setVisible(HasInitialPassword(ConnectedDb(), EdtUserName->text().trimmed()));
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
    }
}

void Tfrmlikai::reject() {
    // Esc and every close request land here; only "关闭(&C)" may leave.
    if (leaving_)
        BaseDialog::reject();
}

void Tfrmlikai::closeEvent(QCloseEvent* event) {
    // A close request that gets past reject is stopped here; ignoring the event keeps the window
    // open.
    if (!leaving_) {
        event->ignore();
        return;
    }
    BaseDialog::closeEvent(event);
}

// A wrong password and a failed lookup both return with leaving_ still false, so the screen stays
// locked.
void Tfrmlikai::sureClicked() {
    try {
        if (!CheckOperatorPassword(ConnectedDb(), EdtUserName->text().trimmed(), EdtPass->text())) {
            Msg::warning(QStringLiteral("请输入正确的登陆密码解除锁定！"), QStringLiteral("密码错误"));
            EdtPass->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
        return;
    }
    ShowAfterUnlock = true;
    // Set before accept(), so that a close event arriving from here on is let through.
    leaving_ = true;
    accept();
}

void Tfrmlikai::closeClicked() {
    // Has to come before reject(), which would otherwise be swallowed by the override above and
    // leave the window open on a closed connection.
    leaving_ = true;
    if (DM && DM->connected())
        DM->disconnect();
    reject();
}
