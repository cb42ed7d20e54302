#include "app/frmlikai.h"

#include "app/banner.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/logic/signin.h"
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

namespace {

Db& connectedDb() {
    if (!DM || !DM->connected())
        throw DbError(QStringLiteral("数据库没有连接。"));
    return DM->db();
}

} // namespace

Tfrmlikai::Tfrmlikai(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(QStringLiteral("暂时离开，系统锁定..."));
    // A title without any buttons: the two buttons below are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));

    auto* userLabel = new QLabel(QStringLiteral("操 作 员"), group);
    EdtUserName = new QLineEdit(group);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    EdtUserName->setEnabled(false);
    EdtUserName->setMinimumWidth(180);

    auto* passLabel = new QLabel(QStringLiteral("密    码"), group);
    EdtPass = new QLineEdit(group);
    EdtPass->setObjectName(QStringLiteral("EdtPass"));
    EdtPass->setEchoMode(QLineEdit::Password);
    EdtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    passLabel->setBuddy(EdtPass);

    LblHint = new QLabel(
        QStringLiteral("管理员初始密码为：%1，请及时修改。").arg(QString::fromUtf16(InitialPassword)), group);
    LblHint->setObjectName(QStringLiteral("LblHint"));
    LblHint->setStyleSheet(QStringLiteral("color: red;"));
    QSizePolicy keep = LblHint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    LblHint->setSizePolicy(keep);
    LblHint->hide();

    SureBtn = new QPushButton(QStringLiteral("确定(&O)"), group);
    SureBtn->setObjectName(QStringLiteral("SureBtn"));
    CloseBtn = new QPushButton(QStringLiteral("关闭(&C)"), group);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto* grid = new QGridLayout(group);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(EdtUserName, 0, 1);
    grid->addWidget(passLabel, 1, 0);
    grid->addWidget(EdtPass, 1, 1);
    grid->addWidget(LblHint, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SureBtn);
    buttons->addWidget(CloseBtn);
    grid->addLayout(buttons, 3, 0, 1, 2);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 8);
    top->addWidget(new SignInBanner(this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(group);
    top->addLayout(body);
    top->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtPass, SureBtn);
    setTabOrder(SureBtn, CloseBtn);

    connect(SureBtn, &QPushButton::clicked, this, &Tfrmlikai::sureClicked);
    connect(CloseBtn, &QPushButton::clicked, this, &Tfrmlikai::closeClicked);
}

void Tfrmlikai::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (prepared_)
        return;
    prepared_ = true;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    EdtUserName->setText(CurrentOperator);
    EdtPass->setFocus();
    try {
        LblHint->setVisible(HasInitialPassword(connectedDb(), EdtUserName->text().trimmed()));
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
    if (!leaving_) {
        event->ignore();
        return;
    }
    BaseDialog::closeEvent(event);
}

void Tfrmlikai::sureClicked() {
    try {
        if (!CheckOperatorPassword(connectedDb(), EdtUserName->text().trimmed(), EdtPass->text())) {
            Msg::warning(QStringLiteral("请输入正确的登陆密码解除锁定！"), QStringLiteral("密码错误"));
            EdtPass->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        Msg::error(QString::fromStdString(e.what()));
        return;
    }
    ShowAfterUnlock = true;
    leaving_ = true;
    accept();
}

void Tfrmlikai::closeClicked() {
    leaving_ = true;
    if (DM && DM->connected())
        DM->disconnect();
    reject();
}
