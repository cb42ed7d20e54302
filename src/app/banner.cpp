/*
 * Paints the product banner and builds the form that the sign-in and lock windows have in common.
 * BuildSignInForm takes the operator widget from the caller, makes the other controls, lays
 * everything out under a banner and hands back pointers to what the caller must connect. It
 * connects no signals itself, so each window decides what its buttons do.
 */
#include "app/banner.h"

#include "app/logic/dm.h"
#include "kit/ui/widgets.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

SignInBanner::SignInBanner(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is pinned to the hint's 72 while the width may grow, so the banner spans whatever
    // width the dialog takes.
    setFixedHeight(sizeHint().height());
}

void SignInBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0.0, QColor(0x0b, 0x3d, 0x91));
    g.setColorAt(1.0, QColor(0x3f, 0xa9, 0xf5));
    p.fillRect(rect(), g);

    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    p.setFont(f);
    // The title is drawn twice: first in translucent black, 2 pixels right and down, then in white
    // on top. Swapping the two would lay the shadow over the letters.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(rect().translated(2, 2), Qt::AlignCenter, QString::fromUtf16(ProductTitle));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QString::fromUtf16(ProductTitle));
}

// The dialog must not have a layout yet, because one is installed here. The widgets belong to the
// group box and so to the dialog; the returned pointers own nothing.
SignInForm BuildSignInForm(QDialog* dialog, QWidget* userBox, const SignInFormText& text) {
    auto* group = new QGroupBox(dialog);
    group->setObjectName(QStringLiteral("GroupBox1"));
    userBox->setParent(group);
    userBox->setMinimumWidth(Scaled(180));
    auto* userLabel = new QLabel(text.userCaption, group);
    userLabel->setBuddy(userBox);

    SignInForm form{};
    auto* passLabel = new QLabel(text.passCaption, group);
    form.password = new QLineEdit(group);
    form.password->setObjectName(text.passName);
    form.password->setEchoMode(QLineEdit::Password);
    form.password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    passLabel->setBuddy(form.password);

    form.hint = new QLabel(text.hint, group);
    form.hint->setObjectName(text.hintName);
    form.hint->setStyleSheet(QStringLiteral("color: red;"));
    QSizePolicy keep = form.hint->sizePolicy();
    // The reminder's row keeps its height while hidden, so showing it later does not change the
    // size of the fixed dialog.
    keep.setRetainSizeWhenHidden(true);
    form.hint->setSizePolicy(keep);
    form.hint->hide();

    form.sure = new QPushButton(QStringLiteral("确定(&O)"), group);
    form.sure->setObjectName(QStringLiteral("SureBtn"));
    form.leave = new QPushButton(text.leaveCaption, group);
    form.leave->setObjectName(text.leaveName);

    auto* grid = new QGridLayout(group);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(userBox, 0, 1);
    grid->addWidget(passLabel, 1, 0);
    grid->addWidget(form.password, 1, 1);
    grid->addWidget(form.hint, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(form.sure);
    buttons->addWidget(form.leave);
    grid->addLayout(buttons, 3, 0, 1, 2);

    auto* top = new QVBoxLayout(dialog);
    top->setContentsMargins(0, 0, 0, 8);
    top->addWidget(new SignInBanner(dialog));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(group);
    top->addLayout(body);
    top->setSizeConstraint(QLayout::SetFixedSize);
    return form;
}
