/*
 * Builds the form for one purchase line and checks what is typed on it, leaving the storing to the
 * subclass's ok(). fill() puts the opener's values into the boxes, and the first show event then
 * loads the colour list around the colour already filled in. The three checked functions serve
 * ok(): each returns nothing once a check has failed, so ok() has only to stop there.
 * ReceiptLineValuesOf turns a stored line into the values that fill() takes.
 */
#include "purchase/receiptlinedialog.h"

#include "app/logic/dm.h"
#include "kit/ui/moneybox.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "masterdata/logic/goods.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"
#include "purchase/frmrksp_select_rkinfo.h"
#include "purchase/linefields.h"
#include "purchase/lineform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReceiptLineDialog::ReceiptLineDialog(const QString& caption, QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(caption);
    auto* group = new QGroupBox(u"商品信息"_s, this);
    Lblspbh = MakeValueLabel(group, u"Lblspbh"_s);
    Lblspmc = MakeValueLabel(group, u"Lblspmc"_s);
    Edtpeijian = new QLineEdit(group);
    Edtpeijian->setObjectName(u"Edtpeijian"_s);
    SelectAllOnClick(Edtpeijian);
    Cmbys = new QComboBox(group);
    Cmbys->setObjectName(u"Cmbys"_s);
    Cmbys->setEditable(true);
    // Without this, Enter would add the typed colour to the list. A colour that is not in the list
    // stays as plain text of the box.
    Cmbys->setInsertPolicy(QComboBox::NoInsert);
    Cmbys->setToolTip(u"输入颜色的首拼快速定位"_s);
    SelectAllOnClick(Cmbys->lineEdit());
    Lbldw = MakeValueLabel(group, u"Lbldw"_s);
    Lblcd = MakeValueLabel(group, u"Lblcd"_s);
    Lbldqkc = MakeValueLabel(group, u"Lbldqkc"_s);
    Lblscjj = MakeValueLabel(group, u"Lblscjj"_s);
    Lblscjhrq = MakeValueLabel(group, u"Lblscjhrq"_s);
    Edtjhjg = MakePriceBox(group, u"Edtjhjg"_s);
    Edtjhsl = MakeQuantityBox(group, u"Edtjhsl"_s);

    form_ = LayOutLineForm(group,
                           {
                               {u"商品编号："_s, Lblspbh},
                               {u"商品名称："_s, Lblspmc},
                               {u"附带配件："_s, Edtpeijian},
                               {u"颜　　色："_s, Cmbys},
                               {u"单　　位："_s, Lbldw},
                               {u"产　　地："_s, Lblcd},
                               {u"当前库存："_s, Lbldqkc},
                               {u"上次进价："_s, Lblscjj},
                               {u"上次进货日期："_s, Lblscjhrq},
                               {u"进货价格："_s, Edtjhjg},
                               {u"进货数量："_s, Edtjhsl},
                           },
                           Lblscjhrq);

    Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    BtnJhinfo = new QPushButton(u"该商品进货记录(&H)"_s, this);
    BtnJhinfo->setObjectName(u"BtnJhinfo"_s);
    Btnclose = new QPushButton(u"取消(&C)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);
    buttons_ = new QHBoxLayout;
    buttons_->addWidget(BtnJhinfo);
    buttons_->addStretch();
    buttons_->addWidget(Btnok);
    buttons_->addWidget(Btnclose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons_);

    AttachQuickLocate({LocateKind::ColourInitials, Cmbys, u"颜色名称栏里不能出现引号，否则无法快速查找！"_s,
                       u"定位失败"_s, nullptr, nullptr, nullptr});
    // ok() is virtual and runs at the click, so the subclass decides whether the dialog is
    // accepted. Cancel rejects without running any check.
    connect(Btnok, &QPushButton::clicked, this, [this] { ok(); });
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnJhinfo, &QPushButton::clicked, this,
            [this] { OpenPurchaseHistory(Lblspbh->text(), Lblspmc->text(), this); });
}

// The colour goes in as edit text because the list behind it may still be empty; this works only
// while the box is editable.
void ReceiptLineDialog::fill(const ReceiptLineValues& v) {
    Lblspbh->setText(v.spbh);
    Lblspmc->setText(v.spmc);
    Edtpeijian->setText(v.peijian);
    Cmbys->setEditText(v.ys);
    Lbldw->setText(v.dw);
    Lblcd->setText(v.cd);
    Lbldqkc->setText(v.stock);
    Lblscjj->setText(v.lastPrice);
    Lblscjhrq->setText(v.lastDate);
    SetMoneyText(Edtjhjg, v.price);
    Edtjhsl->setText(v.quantity);
}

void ReceiptLineDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Qt can send a show event more than once for the same dialog, and only the first one loads
    // the colours. The flag is set before the query, so a load that fails is not repeated at a
    // later show.
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([&] {
        // Clearing the list also clears the text, and the first item added to an empty combo box
        // becomes the current one. The colour is therefore saved first, the selection removed, and
        // the text put back last; a colour missing from the list survives this way.
        const QString colour = Cmbys->currentText();
        Cmbys->clear();
        for (const Row& r : DM->db().query(ColourNamesSql()).rows)
            Cmbys->addItem(r.text(u"ysmc"));
        Cmbys->setCurrentIndex(-1);
        Cmbys->setEditText(colour);
    });
}

void ReceiptLineDialog::done(int result) {
    // accept() and reject() both end in done(), so the two datasets on DM are closed however the
    // dialog ends.
    DM->FDQuery9->close();
    DM->FDQuery7->close();
    BaseDialog::done(result);
}

std::optional<Currency> ReceiptLineDialog::checkedPrice() {
    return CheckedLinePrice(Edtjhjg);
}

std::optional<Currency> ReceiptLineDialog::checkedAmount(Currency price, qint64 quantity) {
    return CheckedLineAmount(
        {GoodsNamed(Lblspmc->text(), Lblspbh->text()), Edtjhjg, u"进货价格"_s, u"进货数量"_s}, price,
        quantity);
}

std::optional<qint64> ReceiptLineDialog::checkedQuantity() {
    const QString t = Edtjhsl->text().trimmed();
    // A blank box or a plain 0 is changed to 1 in the box itself, so the operator sees the figure
    // that is used. Whatever else does not read as a whole number of at least 1, such as -2, is
    // refused and the focus returns to the box.
    if (t.isEmpty() || t == u"0"_s)
        Edtjhsl->setText(u"1"_s);
    const auto quantity = Edtjhsl->whole();
    if (!quantity || *quantity < 1) {
        Msg::error(Edtjhsl->invalidMessage(), u"提示"_s);
        Edtjhsl->setFocus();
        return std::nullopt;
    }
    return quantity;
}

ReceiptLineValues ReceiptLineValuesOf(Db& db, const Row& line) {
    ReceiptLineValues v;
    v.spbh = line.text(u"spbh");
    v.spmc = line.text(u"spmc");
    v.peijian = line.text(u"peijian");
    v.ys = line.text(u"ys");
    v.dw = line.text(u"dw");
    v.cd = line.text(u"cd");
    v.serial = line.text(u"ch_id");
    // The price goes back into an edit box, so it is not cut to two decimals as the last price,
    // which is only displayed, is below.
    v.price = line.money(u"jhj").toString();
    v.quantity = QString::number(line.integer(u"sl"));
    // A goods item no longer in kcxx leaves stock, last price and last date blank, not 0; the
    // line's own values are still returned.
    if (const auto item =
            db.first(QStringLiteral("select zjjj,zjjhrq,kcsl from kcxx where spbh=?"), {v.spbh})) {
        v.stock = QString::number(item->integer(u"kcsl"));
        v.lastPrice = item->money(u"zjjj").toString2();
        v.lastDate = item->text(u"zjjhrq");
    }
    return v;
}
