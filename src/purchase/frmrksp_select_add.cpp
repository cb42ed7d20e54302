#include "purchase/frmrksp_select_add.h"

#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/linefields.h"
#include "purchase/logic/serialmemo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

Tfrmrksp_select_add::Tfrmrksp_select_add(QWidget* parent) : ReceiptLineDialog(u"填写入库信息"_s, parent) {
    setObjectName(u"frmrksp_select_add"_s);
    MeoCh = new QPlainTextEdit(this);
    MeoCh->setObjectName(u"MeoCh"_s);
    MeoCh->setToolTip(u"请在此栏内输入要入库的手机串号"_s);
    MeoCh->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MeoCh->setTabChangesFocus(true);
    MeoCh->setMinimumHeight(110);
    auto* caption = new QLabel(u"进货手机串号：\n(一个串号占一行，用回车换行)"_s, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    const int row = form_->rowCount();
    form_->addWidget(caption, row, 0, 1, 1);
    form_->addWidget(MeoCh, row, 1, 1, 3);

    setTabOrder(Edtjhsl, MeoCh);
    setTabOrder(MeoCh, Btnok);
    FollowSerialMemo(MeoCh, Edtjhsl);
}

void Tfrmrksp_select_add::ok() {
    const auto price = checkedPrice();
    if (!price)
        return;
    const auto quantity = checkedQuantity();
    if (!quantity)
        return;
    const QStringList serials = MemoLines(MeoCh->toPlainText());
    try {
        if (!CheckSerialMemo(serials, Edtjhsl))
            return;
        if (serials.isEmpty() && !Msg::yesNo(u"确实不输入串号吗？"_s, u"提示"_s))
            return;
        DataSet& staged = *DM->FDQy_Temp;
        auto stage = [&](qint64 sl, const QString& serial) {
            staged.append();
            staged.setValue(u"spbh", Lblspbh->text());
            staged.setValue(u"spmc", Lblspmc->text());
            staged.setValue(u"peijian", Edtpeijian->text().trimmed());
            staged.setValue(u"ys", Cmbys->currentText().trimmed());
            staged.setValue(u"dw", Lbldw->text());
            staged.setValue(u"cd", Lblcd->text());
            staged.setValue(u"jhj", bindable(*price));
            staged.setValue(u"sl", sl);
            staged.setValue(u"zje", bindable(*price * sl));
            if (!serial.isEmpty())
                staged.setValue(u"ch_id", serial);
            staged.post();
        };
        // All the serials of the line or none of them.
        try {
            Transaction tx(DM->db());
            if (serials.isEmpty())
                stage(*quantity, {});
            for (const QString& s : serials)
                stage(1, s.trimmed());
            tx.commit();
        } catch (const DbError&) {
            // Rolled back: the staged grid drops what it had taken.
            staged.cancel();
            staged.refresh();
            throw;
        }
    } catch (const DbError& e) {
        Msg::error(e.text());
        return;
    }
    accept();
}
