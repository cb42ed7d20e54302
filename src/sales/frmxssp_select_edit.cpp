#include "sales/frmxssp_select_edit.h"

#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/linefields.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

Tfrmxssp_select_edit::Tfrmxssp_select_edit(QWidget* parent)
    : SaleLineDialog(u"修改销售商品信息"_s, QString(), parent) {
    setObjectName(u"frmxssp_select_edit"_s);
    Edtch = new QLineEdit(this);
    Edtch->setObjectName(u"Edtch"_s);
    SelectAllOnClick(Edtch);
    Lblch = new QLabel(this);
    Lblch->setObjectName(u"Lblch"_s);
    Lblch->hide();
    auto* caption = new QLabel(u"销售手机串号："_s, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int row = form_->rowCount();
    form_->addWidget(caption, row, 0);
    form_->addWidget(Edtch, row, 1, 1, 3);
    setTabOrder(Edtxsjg, Edtxssl);
    setTabOrder(Edtxssl, Edtch);
    setTabOrder(Edtch, Btnok);
    Edtxssl->installEventFilter(this);
}

void Tfrmxssp_select_edit::fill(const SaleLineValues& values) {
    SaleLineDialog::fill(values);
    Edtch->setText(values.serial);
    Lblch->setText(values.serial);
}

bool Tfrmxssp_select_edit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edtxssl && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const auto quantity = Edtxssl->whole();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && quantity &&
            *quantity > available()) {
            Msg::info(u"销售数量不能大于库存数量！"_s, u"提示"_s);
            Edtxssl->setFocus();
        }
    }
    return SaleLineDialog::eventFilter(watched, event);
}

void Tfrmxssp_select_edit::ok() {
    DataSet& rows = XsspEditFromBill ? *DM->FDQuery1 : *DM->FDQy_Temp;
    bool posted = false;
    Msg::guard([&] {
        if (Edtxssl->text().trimmed().isEmpty()) {
            Msg::info(u"销售数量不能为空！"_s, u"提示"_s);
            Edtxssl->setFocus();
            return;
        }
        auto quantity = Edtxssl->whole();
        if (!quantity) {
            Msg::error(Edtxssl->invalidMessage(), u"提示"_s);
            Edtxssl->setFocus();
            return;
        }
        if (*quantity == 0) {
            Msg::info(u"销售数量不能为0！"_s, u"提示"_s);
            Edtxssl->setFocus();
            return;
        }
        const QString serial = Edtch->text().trimmed();
        const QString previous = Lblch->text().trimmed();
        const QString code = Lblspbh->text();
        if (serial.isEmpty() && previous.isEmpty()) {
            if (!Msg::yesNo(u"确实不输入串号吗？"_s, u"提示"_s))
                return;
        } else if (serial.isEmpty()) {
            Msg::error(
                u"如果不输入串号，而之前入库又有串号，那么本次不输入\r\n\r\n串号将可能导致软件出现错误！"_s,
                u"提示"_s);
            return;
        } else {
            // A serial line is one handset.
            if (*quantity > 1) {
                Edtxssl->setText(u"1"_s);
                quantity = 1;
            }
            // Another supplier's handset would lower the wrong holding and
            // send a later return to the wrong supplier.
            if (serial != previous &&
                DM->db().count(u"select count(*) as CH_Count from spch where ch_id=? and ck=? and spbh=? and "
                               "ghs=?"_s,
                               {serial, XsckPickWarehouse, code, supplier()}) == 0) {
                Msg::warning(u"您输入的串号：%1 在数据库中不存在，不能销售！"_s.arg(serial), u"提示"_s);
                Edtch->setFocus();
                return;
            }
        }
        if (available() < *quantity) {
            Msg::info(u"销售数量不能大于库存数量！"_s, u"提示"_s);
            Edtxssl->setFocus();
            return;
        }
        // The other lines taken from the same holding.
        const qint64 others = (XsspEditFromBill ? SalesDraftedFrom(DM->db(), code, supplier())
                                                : SalesStagedFrom(DM->db(), code, supplier())) -
                              rows.currentRow().integer(u"sl");
        if (available() < others + *quantity) {
            Msg::info(u"本次销售数量与已销售数量之和不能大于当前库存数量！"_s, u"提醒"_s);
            Edtxssl->setFocus();
            return;
        }
        const auto price = checkedPrice();
        if (!price)
            return;
        rows.edit();
        rows.setValue(XsspEditFromBill ? u"dj" : u"jhj", bindable(*price));
        rows.setValue(u"sl", *quantity);
        rows.setValue(u"zje", bindable(*price * *quantity));
        rows.setValue(u"ch_id", serial);
        try {
            rows.post();
        } catch (...) {
            rows.cancel();
            throw;
        }
        posted = true;
    });
    if (posted)
        accept();
}
