#include "purchase/returnlinedialog.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/linefields.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString CgthPickBillNo;
QString CgthPickWarehouse;
QString CgthPickSupplier;
bool ThspEditFromBill = false;

qint64 ReturnHolding(Db& db, const QString& code) {
    return HoldingQuantity(db, code, CgthPickSupplier, CgthPickWarehouse);
}

qint64 ReturnStaged(Db& db, const QString& code) {
    return StagedQuantity(db, code);
}

qint64 ReturnDrafted(Db& db, const QString& code) {
    return DraftedQuantity(db, ReturnDrafts, code, DraftKey(CgthPickBillNo, LocalComputerName()));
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

ReturnLineDialog::ReturnLineDialog(const QString& caption, const QString& quantityDefault, QWidget* parent)
    : BaseDialog(parent) {
    setWindowTitle(caption);
    auto* group = new QGroupBox(u"商品信息"_s, this);
    Lblspbh = value(group, u"Lblspbh"_s);
    Lblspmc = value(group, u"Lblspmc"_s);
    Lblpeijian = value(group, u"Lblpeijian"_s);
    Lblys = value(group, u"Lblys"_s);
    Lbldw = value(group, u"Lbldw"_s);
    Lblcd = value(group, u"Lblcd"_s);
    Lblkcsl = value(group, u"Lblkcsl"_s);
    QFont bold = Lblkcsl->font();
    bold.setBold(true);
    Lblkcsl->setFont(bold);
    Lblkcsl->setStyleSheet(u"color: red;"_s);
    Edtthjg = MakePriceBox(group, u"Edtthjg"_s);
    if (quantityDefault.isEmpty()) {
        // The edit dialog keeps a blank quantity blank: its OK names it.
        Edtthsl = new NumberBox(NumberBox::Kind::Whole, QString(), group);
        Edtthsl->setObjectName(u"Edtthsl"_s);
        Edtthsl->setInvalidMessage(u"输入的不是整数！请检查。"_s);
        Edtthsl->setSelectAllOnClick(true);
    } else {
        Edtthsl = MakeQuantityBox(group, u"Edtthsl"_s);
    }

    form_ = new QGridLayout(group);
    form_->setHorizontalSpacing(8);
    form_->setVerticalSpacing(8);
    const struct {
        const char16_t* caption;
        QWidget* box;
    } cells[] = {
        {u"商品编号：", Lblspbh}, {u"商品名称：", Lblspmc}, {u"附带配件：", Lblpeijian},
        {u"颜　　色：", Lblys},   {u"单　　位：", Lbldw},   {u"产　　地：", Lblcd},
        {u"库存数量：", Lblkcsl}, {u"退货单价：", Edtthjg}, {u"退货数量：", Edtthsl},
    };
    int i = 0;
    for (const auto& c : cells) {
        const int row = i / 2, col = (i % 2) * 2;
        auto* label = new QLabel(QString::fromUtf16(c.caption), group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form_->addWidget(label, row, col);
        form_->addWidget(c.box, row, col + 1);
        // The line's own values start on a row of their own.
        i += c.box == Lblkcsl ? 2 : 1;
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

void ReturnLineDialog::fill(const ReturnLineValues& v) {
    Lblspbh->setText(v.spbh);
    Lblspmc->setText(v.spmc);
    Lblpeijian->setText(v.peijian);
    Lblys->setText(v.ys);
    Lbldw->setText(v.dw);
    Lblcd->setText(v.cd);
    Lblkcsl->setText(QString::number(v.available));
    Edtthjg->setText(v.price);
    Edtthsl->setText(v.quantity);
}

void ReturnLineDialog::done(int result) {
    DM->FDQuery9->close();
    DM->FDQuery7->close();
    BaseDialog::done(result);
}

qint64 ReturnLineDialog::available() const {
    return Lblkcsl->text().toLongLong();
}

std::optional<Currency> ReturnLineDialog::checkedPrice() {
    if (Edtthjg->text().trimmed().isEmpty())
        Edtthjg->setText(u"0"_s);
    const auto price = Edtthjg->money();
    if (!price || *price < Currency()) {
        Msg::error(Edtthjg->invalidMessage(), u"提示"_s);
        Edtthjg->setFocus();
        return std::nullopt;
    }
    return price;
}

void ReturnLineDialog::stage(Currency price, qint64 quantity, const QString& serial) {
    DataSet& lines = *DM->FDQy_Temp;
    lines.append();
    lines.setValue(u"spbh", Lblspbh->text());
    lines.setValue(u"spmc", Lblspmc->text());
    lines.setValue(u"peijian", Lblpeijian->text());
    lines.setValue(u"ys", Lblys->text());
    lines.setValue(u"dw", Lbldw->text());
    lines.setValue(u"cd", Lblcd->text());
    lines.setValue(u"jhj", bindable(price));
    lines.setValue(u"sl", quantity);
    lines.setValue(u"zje", bindable(price * quantity));
    if (!serial.isEmpty())
        lines.setValue(u"ch_id", serial);
    try {
        lines.post();
    } catch (...) {
        lines.cancel();
        throw;
    }
}
