/*
 * Extends the receipt line form with a serial memo and turns the filled form into staged rows.
 * While the user types, the memo drives the quantity box; OK then checks price, quantity and
 * amount, next the serials, and finally appends the rows to FDQy_Temp in one transaction. OK
 * closes the dialog only after the commit, so a refusal or a database error leaves the input on
 * screen.
 */
#include "purchase/frmrksp_select_add.h"

#include "app/logic/dm.h"
#include "kit/text/serial.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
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
    // Tab has to leave the memo, or it would be typed into a serial and the tab order set below
    // would stop here.
    MeoCh->setTabChangesFocus(true);
    MeoCh->setMinimumHeight(Scaled(110));
    auto* caption = new QLabel(u"进货手机串号：\n(一个串号占一行，用回车换行)"_s, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Read once before adding anything: the first addWidget makes the grid grow, and a second
    // rowCount() would put the memo one row below its caption.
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
    if (!quantity || !checkedAmount(*price, *quantity))
        return;
    const QStringList serials = MemoLines(MeoCh->toPlainText());
    // A return inside the guarded lambda leaves only the lambda, so this flag tells the code after
    // it whether the rows were really committed.
    bool staged = false;
    Msg::guard([&] {
        if (!CheckSerialMemo(serials, Edtjhsl))
            return;
        if (serials.isEmpty() && !Msg::yesNo(u"确实不输入串号吗？"_s, u"提示"_s))
            return;
        DataSet& lines = *DM->FDQy_Temp;
        // Appends one row with its own amount. At a price of 1200, three serials give three rows
        // of quantity 1 and amount 1200, while no serials and quantity 3 give one row of amount
        // 3600.
        auto stage = [&](qint64 sl, const QString& serial) {
            lines.append();
            lines.setValue(u"spbh", Lblspbh->text());
            lines.setValue(u"spmc", Lblspmc->text());
            lines.setValue(u"peijian", Edtpeijian->text().trimmed());
            lines.setValue(u"ys", Cmbys->currentText().trimmed());
            lines.setValue(u"dw", Lbldw->text());
            lines.setValue(u"cd", Lblcd->text());
            lines.setValue(u"jhj", bindable(*price));
            lines.setValue(u"sl", sl);
            lines.setValue(u"zje", bindable(*price * sl));
            if (!serial.isEmpty())
                lines.setValue(u"ch_id", serial);
            try {
                lines.post();
            } catch (...) {
                // Drops the unposted row so the dataset does not stay in insert mode, then lets
                // the error travel on past the transaction to the guard.
                lines.cancel();
                throw;
            }
        };
        // All the serials of the line or none of them: a failed post rolls
        // back, and the staged grid drops what it had taken with it.
        Transaction tx(DM->db());
        DM->db().nameSave(u"选择商品"_s);
        if (serials.isEmpty())
            stage(*quantity, {});
        for (const QString& s : serials)
            stage(1, NormalSerial(s));
        tx.commit();
        staged = true;
    });
    if (staged)
        accept();
}
