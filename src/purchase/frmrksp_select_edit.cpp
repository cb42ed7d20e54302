/*
 * Edits one existing line of a receipt, adding a serial box to the shared form and holding to the
 * rule that a line with a serial has quantity 1. The rule is applied when the dialog appears, when
 * the serial box is left and again at OK. OK then writes to the current row of the dataset chosen
 * by RkspEditFromBill, so that row must stay current while the dialog is open.
 */
#include "purchase/frmrksp_select_edit.h"

#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/text/serial.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/linefields.h"
#include "purchase/logic/drafts.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

Tfrmrksp_select_edit::Tfrmrksp_select_edit(QWidget* parent)
    : ReceiptLineDialog(u"修改入库商品信息"_s, parent) {
    setObjectName(u"frmrksp_select_edit"_s);
    Edtch = new QLineEdit(this);
    Edtch->setObjectName(u"Edtch"_s);
    SelectAllOnClick(Edtch);
    auto* caption = new QLabel(u"手机串号："_s, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int row = form_->rowCount();
    form_->addWidget(caption, row, 0);
    form_->addWidget(Edtch, row, 1, 1, 3);
    setTabOrder(Edtjhsl, Edtch);
    setTabOrder(Edtch, Btnok);
    Edtch->installEventFilter(this);
}

// Must run before the dialog is shown, because showEvent decides from the serial text whether the
// quantity is locked.
void Tfrmrksp_select_edit::fill(const ReceiptLineValues& values) {
    ReceiptLineDialog::fill(values);
    Edtch->setText(values.serial);
}

void Tfrmrksp_select_edit::showEvent(QShowEvent* event) {
    ReceiptLineDialog::showEvent(event);
    // A serial line is one item.
    const bool serial = !Edtch->text().trimmed().isEmpty();
    if (serial)
        Edtjhsl->setText(u"1"_s);
    // The lock is decided only on showing; a serial typed later is handled by the event filter and
    // by OK. The button colour makes the locked box look unavailable.
    Edtjhsl->setReadOnly(serial);
    QPalette p = Edtjhsl->palette();
    p.setColor(QPalette::Base, palette().color(serial ? QPalette::Button : QPalette::Base));
    Edtjhsl->setPalette(p);
}

bool Tfrmrksp_select_edit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edtch && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup does not count as leaving the box. A
        // quantity that cannot be read counts as 0 here and is left for checkedQuantity to judge.
        // With a serial typed and quantity 3, tabbing away warns and sets 1.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !Edtch->text().trimmed().isEmpty() && Edtjhsl->whole().value_or(0) > 1) {
            Msg::warning(u"一个串号只能对应一个进货数量，现进货数量将自动调整为：1"_s, u"提示"_s);
            Edtjhsl->setText(u"1"_s);
        }
    }
    return ReceiptLineDialog::eventFilter(watched, event);
}

void Tfrmrksp_select_edit::ok() {
    DataSet& rows = RkspEditFromBill ? *DM->FDQuery1 : *DM->FDQy_Temp;
    bool posted = false;
    Msg::guard([&] {
        const QString serial = NormalSerial(Edtch->text());
        if (!serial.isEmpty()) {
            // Repeats the adjustment without a message, since OK can be triggered from the
            // keyboard while the serial box still has the focus.
            if (Edtjhsl->whole().value_or(0) > 1)
                Edtjhsl->setText(u"1"_s);
            // The line's own serial is not looked up again.
            if (serial != NormalSerial(rows.currentRow().text(u"ch_id")) && FirstSerialInStock(DM->db(), {serial})) {
                Msg::info(u"您输入的串号：%1与数据库中已经重复！请检查。"_s.arg(serial), u"提示"_s);
                Edtch->setFocus();
                return;
            }
            // Runs for an unchanged serial too, unlike the stock lookup before it. An empty text
            // means there is no fault.
            if (const QString fault = NewSerialFault(DM->db(), {serial}); !fault.isEmpty()) {
                Msg::info(fault, u"提示"_s);
                Edtch->setFocus();
                return;
            }
        } else if (!Msg::yesNo(u"确实不输入串号吗？"_s, u"提示"_s)) {
            return;
        }
        // Price and quantity are read after the serial step because that step may just have set
        // the quantity to 1.
        const auto price = checkedPrice();
        if (!price)
            return;
        const auto quantity = checkedQuantity();
        if (!quantity || !checkedAmount(*price, *quantity))
            return;
        rows.edit();
        rows.setValue(u"peijian", Edtpeijian->text().trimmed());
        rows.setValue(u"ys", Cmbys->currentText().trimmed());
        rows.setValue(u"jhj", bindable(*price));
        rows.setValue(u"sl", *quantity);
        // The amount is always derived again from the two boxes: 12.50 times 4 stores 50.00.
        rows.setValue(u"zje", bindable(*price * *quantity));
        // Written even when empty, so clearing the box and confirming removes the serial from the
        // line.
        rows.setValue(u"ch_id", serial);
        try {
            rows.post();
        } catch (...) {
            // Takes the row out of edit mode and restores its old values before the guard reports
            // the error; the dialog stays open.
            rows.cancel();
            throw;
        }
        posted = true;
    });
    if (posted)
        accept();
}
