#include "app/frmlogin.h"

#include "app/banner.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/logic/signin.h"
#include "kit/os/os.h"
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
#include <QVBoxLayout>

namespace {

Db& connectedDb() {
    if (!DM || !DM->connected())
        throw DbError(QStringLiteral("数据库没有连接。"));
    return DM->db();
}

} // namespace

SignInDialog::SignInDialog(const QString& caption, QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(caption);
    // A fixed frame with the system menu only: no minimise, no maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));

    auto* userLabel = new QLabel(QStringLiteral("操 作 员:"), group);
    UserCmb = new QComboBox(group);
    UserCmb->setObjectName(QStringLiteral("UserCmb"));
    UserCmb->setEditable(false);
    UserCmb->setMinimumWidth(180);
    userLabel->setBuddy(UserCmb);

    auto* passLabel = new QLabel(QStringLiteral("密    码:"), group);
    PasswordEdt = new QLineEdit(group);
    PasswordEdt->setObjectName(QStringLiteral("PasswordEdt"));
    PasswordEdt->setEchoMode(QLineEdit::Password);
    PasswordEdt->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    passLabel->setBuddy(PasswordEdt);

    Lblhint = new QLabel(
        QStringLiteral("操作员初始密码为：%1，请及时修改。").arg(QString::fromUtf16(InitialPassword)), group);
    Lblhint->setObjectName(QStringLiteral("Lblhint"));
    Lblhint->setStyleSheet(QStringLiteral("color: red;"));
    QSizePolicy keep = Lblhint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Lblhint->setSizePolicy(keep);
    Lblhint->hide();

    SureBtn = new QPushButton(QStringLiteral("确定(&O)"), group);
    SureBtn->setObjectName(QStringLiteral("SureBtn"));
    BitBtn1 = new QPushButton(QStringLiteral("取消(&C)"), group);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* grid = new QGridLayout(group);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(UserCmb, 0, 1);
    grid->addWidget(passLabel, 1, 0);
    grid->addWidget(PasswordEdt, 1, 1);
    grid->addWidget(Lblhint, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SureBtn);
    buttons->addWidget(BitBtn1);
    grid->addLayout(buttons, 3, 0, 1, 2);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 8);
    top->addWidget(new SignInBanner(this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(group);
    top->addLayout(body);
    top->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(UserCmb, PasswordEdt);
    setTabOrder(PasswordEdt, SureBtn);
    setTabOrder(SureBtn, BitBtn1);

    connect(SureBtn, &QPushButton::clicked, this, &SignInDialog::sureClicked);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void SignInDialog::listOperators() {
    UserCmb->clear();
    UserCmb->addItems(OperatorNames(connectedDb()));
    if (UserCmb->count() > 0)
        UserCmb->setCurrentIndex(0);
}

void SignInDialog::decideReminder() {
    Lblhint->setVisible(HasInitialPassword(connectedDb(), UserCmb->currentText().trimmed()));
}

void SignInDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (prepared_)
        return;
    prepared_ = true;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    try {
        prepare();
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
    }
}

void SignInDialog::keyPressEvent(QKeyEvent* event) {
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

void SignInDialog::sureClicked() {
    try {
        const QString name = UserCmb->currentText().trimmed();
        if (!CheckOperatorPassword(connectedDb(), name, PasswordEdt->text())) {
            Msg::warning(QStringLiteral("请输入正确的登陆密码！"), QStringLiteral("密码错误"));
            PasswordEdt->setFocus();
            PasswordEdt->selectAll();
            return;
        }
        CurrentOperator = name;
        ShowAfterUnlock = false;
        accepted_ = true;
        accept();
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
    }
}

Tfrmlogin::Tfrmlogin(QWidget* parent) : SignInDialog(QStringLiteral("操作员登陆"), parent) {}

void Tfrmlogin::prepare() {
    // The program formats dates itself, so no user-wide date setting is touched.
    QDir dir(ProgramDir());
    dir.mkpath(QStringLiteral("backup"));
    dir.mkpath(QStringLiteral("Excel"));
    if (DM && !DM->connected())
        DM->connect();
    listOperators();
    PasswordKey = PasswordKeySetting();
    decideReminder();
    if (!UserCmb->currentText().isEmpty())
        PasswordEdt->setFocus();
}

Tfrmrelogin::Tfrmrelogin(QWidget* parent) : SignInDialog(QStringLiteral("更换操作员重新登陆"), parent) {}

void Tfrmrelogin::prepare() {
    listOperators();
    decideReminder();
}
