#include "sales/salelinedialog.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/linefields.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "sales/logic/sales_save.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString XsckPickWarehouse;
QString XsckPickBillNo;
bool XsckPickWholesale = false;
bool XsspEditFromBill = false;

QString SalesDraftKey() {
    return DraftKey(XsckPickBillNo, LocalComputerName());
}

qint64 SalesStagedFrom(Db& db, const QString& code, const QString& supplier) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from templssp where spbh=? and ghs=?"_s,
        {code, supplier});
}

qint64 SalesDraftedFrom(Db& db, const QString& code, const QString& supplier) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from xsinfo where spbh=? and ghs=? "
        "and xsid_bak=?"_s,
        {code, supplier, SalesDraftKey()});
}

namespace {

QLabel* value(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(120);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

SaleLineDialog::SaleLineDialog(const QString& caption, const QString& quantityDefault, QWidget* parent)
    : BaseDialog(parent) {
    setWindowTitle(caption);
    auto* group = new QGroupBox(u"商品信息"_s, this);
    Lblspbh = value(group, u"Lblspbh"_s);
    Lblspmc = value(group, u"Lblspmc"_s);
    Lblpeijian = value(group, u"Lblpeijian"_s);
    Lblys = value(group, u"Lblys"_s);
    Lbldw = value(group, u"Lbldw"_s);
    Lblcd = value(group, u"Lblcd"_s);
    Lbldqkc = value(group, u"Lbldqkc"_s);
    QFont bold = Lbldqkc->font();
    bold.setBold(true);
    Lbldqkc->setFont(bold);
    Lbldqkc->setStyleSheet(u"color: red;"_s);
    Edtxsjg = MakePriceBox(group, u"Edtxsjg"_s);
    if (quantityDefault.isEmpty()) {
        // The edit dialog keeps a blank quantity blank: its OK names it.
        Edtxssl = new NumberBox(NumberBox::Kind::Whole, QString(), group);
        Edtxssl->setObjectName(u"Edtxssl"_s);
        Edtxssl->setInvalidMessage(u"输入的不是整数！请检查。"_s);
        Edtxssl->setSelectAllOnClick(true);
    } else {
        Edtxssl = MakeQuantityBox(group, u"Edtxssl"_s);
    }
    Edtxsjg->installEventFilter(this);

    form_ = new QGridLayout(group);
    form_->setHorizontalSpacing(8);
    form_->setVerticalSpacing(8);
    const struct {
        const char16_t* caption;
        QWidget* box;
    } cells[] = {
        {u"商品编号：", Lblspbh}, {u"商品名称：", Lblspmc}, {u"附带配件：", Lblpeijian},
        {u"颜　　色：", Lblys},   {u"单　　位：", Lbldw},   {u"产　　地：", Lblcd},
        {u"当前库存：", Lbldqkc}, {u"销售单价：", Edtxsjg}, {u"销售数量：", Edtxssl},
    };
    int i = 0;
    for (const auto& c : cells) {
        const int row = i / 2, col = (i % 2) * 2;
        auto* label = new QLabel(QString::fromUtf16(c.caption), group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form_->addWidget(label, row, col);
        form_->addWidget(c.box, row, col + 1);
        // The line's own values start on a row of their own.
        i += c.box == Lbldqkc ? 2 : 1;
    }
    form_->setColumnStretch(1, 1);
    form_->setColumnStretch(3, 1);

    Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    Btnclose = new QPushButton(u"取消(&C)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(Btnok);
    buttons_->addWidget(Btnclose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons_);

    connect(Btnok, &QPushButton::clicked, this, [this] { ok(); });
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

void SaleLineDialog::fill(const SaleLineValues& v) {
    Lblspbh->setText(v.spbh);
    Lblspmc->setText(v.spmc);
    Lblpeijian->setText(v.peijian);
    Lblys->setText(v.ys);
    Lbldw->setText(v.dw);
    Lblcd->setText(v.cd);
    Lbldqkc->setText(QString::number(v.available));
    Edtxsjg->setText(v.price);
    Edtxssl->setText(v.quantity);
    supplier_ = v.supplier;
}

bool SaleLineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edtxsjg && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            warnBelowCost();
    }
    return BaseDialog::eventFilter(watched, event);
}

void SaleLineDialog::warnBelowCost() {
    const QString text = Edtxsjg->text().trimmed();
    const auto price = text.isEmpty() ? std::optional<Currency>(Currency()) : Edtxsjg->money();
    if (!price)
        return; // the box refuses it itself
    Msg::guard([&] {
        const auto cost = DM->db().first(u"select cbj from kcxx where spbh=?"_s, {Lblspbh->text()});
        if (cost && *price < cost->money(u"cbj"))
            Msg::info(u"提醒：当前这个销售单价低于成本价！"_s, u"提醒"_s);
    });
}

void SaleLineDialog::done(int result) {
    DM->FDQuery9->close();
    DM->FDQuery7->close();
    BaseDialog::done(result);
}

qint64 SaleLineDialog::available() const {
    return Lbldqkc->text().toLongLong();
}

std::optional<Currency> SaleLineDialog::checkedPrice() {
    if (Edtxsjg->text().trimmed().isEmpty())
        Edtxsjg->setText(u"0"_s);
    const auto price = Edtxsjg->money();
    if (!price || *price < Currency()) {
        Msg::error(Edtxsjg->invalidMessage(), u"提示"_s);
        Edtxsjg->setFocus();
        return std::nullopt;
    }
    return price;
}
