/*
 * Builds a read-only dialog for a list of serials under the details of their goods; setSerials
 * fills it and can be called again, each call replacing what was shown.
 */
#include "stock/frmkcdb_chinfo.h"

#include "kit/ui/widgets.h"
#include "purchase/lineform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tfrmkcdb_chinfo::Tfrmkcdb_chinfo(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmkcdb_chinfo"_s);
    setWindowTitle(u"手机串号信息"_s);
    resize(Scaled(QSize(440, 420)));
    auto* group = new QGroupBox(u"商品信息"_s, this);
    goods_ = GoodsLabels::make(group);
    LayOutLineForm(group, goods_.cells(), goods_.cd);
    Lbl_ch = new QLabel(this);
    Lbl_ch->setObjectName(u"Lbl_ch"_s);
    Lbl_ch->setStyleSheet(u"color: red"_s);
    MeoCh = new QPlainTextEdit(this);
    MeoCh->setObjectName(u"MeoCh"_s);
    MeoCh->setReadOnly(true);
    MeoCh->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* close = new QPushButton(u"关闭(&C)"_s, this);
    close->setObjectName(u"Btnclose"_s);
    // There is nothing to confirm, so closing ends the dialog with the rejected result, just as
    // Escape does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(Lbl_ch);
    // The stretch of 1 gives the extra height of an enlarged window to the serials.
    layout->addWidget(MeoCh, 1);
    layout->addLayout(buttons);
}

// Puts one serial on each line: two serials make two lines, and an empty list empties the box.
void Tfrmkcdb_chinfo::setSerials(const Goods& goods, const QString& warehouse, const QStringList& serials) {
    goods_.show(goods);
    Lbl_ch->setText(u"【%1】里的串号信息："_s.arg(warehouse));
    MeoCh->setPlainText(serials.join(u'\n'));
}
