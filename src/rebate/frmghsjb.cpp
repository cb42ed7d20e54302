#include "rebate/frmghsjb.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/partpayment.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

const auto centre = Qt::AlignCenter;
const auto left = Qt::AlignLeft | Qt::AlignVCenter;
const auto right = Qt::AlignRight | Qt::AlignVCenter;

// The protected lines, in the bill window and in the picker.
QList<GridColumn> lineColumns() {
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"yjj"_s, u"原单价"_s, 70, right, u"###0.00"_s},
        {u"xjj"_s, u"现单价"_s, 70, right, u"###0.00"_s},
        {u"djc"_s, u"单价差"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, u"价保数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"价保总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
    };
}

BillConfig makeConfig() {
    SupplierPpWords w;
    w.objectName = u"frmghsjb"_s;
    w.caption = u"供货商价保"_s;
    w.heading = u"供货商价保单"_s;
    w.numberName = u"Lbljbdh"_s;
    w.numberCaption = u"价保单号："_s;
    w.series = SupplierPriceProtectionNo;
    w.drafts = SupplierPriceProtectionDrafts;
    w.columns = lineColumns();
    w.gridHint = u"双击修改要价保的商品！单击鼠标右键，弹出快捷菜单！"_s;
    w.partHint = u"供货商价保部分退款"_s;
    w.noLines = u"还没有选择要价保的明细商品！"_s;
    w.confirm = u"供货商价保单：%1，保存后将不能再修改，是否确认？"_s;
    w.closeQuestion = u"当前供货商价保单据还未保存，是否要保存？"_s;
    w.deleteAllEmpty = u"表格内没有要删除的价保明细商品！"_s;
    w.deleteAllQuestion = u"确实要删除所有价保明细商品？"_s;
    w.partEmpty = u"还没有选择好要价保的商品！"_s;
    w.printEmpty = u"没有要打印的价保明细数据！"_s;
    w.print = &PriceProtectionBillPrint;
    return SupplierPpConfig(w);
}

PickerConfig makePickerConfig() {
    PickerConfig c = SupplierPpPickerConfig(SupplierPriceProtectionDrafts);
    c.objectName = u"frmghsjb_select"_s;
    c.caption = u"选择供货商价保手机        (双击第一个表格选取要价保的商品)"_s;
    c.goodsSelect = u"select id,rkid,rkrq,spbh,spmc,peijian,ys,sl,jhj,dw,cd from rkinfo"_s;
    c.goodsOrder = u"order by id"_s;
    c.goodsColumns = {
        {u"rkid"_s, u"入库单号"_s, 110, centre, {}, GridFooter::label(u"合计："_s)},
        {u"rkrq"_s, u"入库日期"_s, 80, centre, {}, GridFooter::count()},
        {u"spbh"_s, u"商品编号"_s, 80, centre},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"sl"_s, u"入库数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"jhj"_s, u"进货单价"_s, 70, right, u"###0.00"_s},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
    c.lineColumns = lineColumns();
    c.noGoods = u"表格内没有要选择的价保手机！"_s;
    c.editEmpty = u"没有可修改的价保明细商品！"_s;
    c.deleteQuestion = u"确实要删除当前供货商价保手机？"_s;
    c.deleteAllQuestion = u"确实要删除所有选好的供货商价保手机？"_s;
    c.okEmpty = u"还没有选择要价保的手机，请在第一个表格内双击选取！"_s;
    c.keepQuestion = u"表格内所选要价保的手机是否保存？"_s;
    return c;
}

const PickerConfig& pickerConfig() {
    static const PickerConfig c = makePickerConfig();
    return c;
}

const SupplierPpParts& parts() {
    static const SupplierPpParts p{u"从供货商“%1”中没有进货有商品！请重新选择供货商。"_s,
                                   &ShowPicker<Tfrmghsjb_select>, &ShowLineDialog<Tfrmghsjb_select_add>,
                                   &saveSupplierPriceProtection, &NewPartDialog<Tfrmghsjb_bufentuikuan>};
    return p;
}

} // namespace

const BillConfig& PriceProtectionBillConfig() {
    static const BillConfig c = makeConfig();
    return c;
}

Tfrmghsjb::Tfrmghsjb(QWidget* parent) : SupplierPpFrame(PriceProtectionBillConfig(), parts(), parent) {}

Tfrmghsjb_select::Tfrmghsjb_select(const PpLineContext& context, QWidget* parent)
    : SupplierPpPicker(pickerConfig(), &ShowLineDialog<Tfrmghsjb_select_add>, context, parent) {}

Tfrmghsjb_select_add::Tfrmghsjb_select_add(const PpLineContext& context, QWidget* parent)
    : SupplierLineDialog(context, u"frmghsjb_select_add"_s, u"填写供货商价保商品信息"_s, parent) {
    Lbldqkc = MakeValueLabel(this, u"Lbldqkc"_s);
    Lblyjj = MakeValueLabel(this, u"Lblyjj"_s);
    Lbljjc = MakeValueLabel(this, u"Lbljjc"_s);
    Lbljjc->setText(u"0.00"_s);
    Edtxjj = NewAmountBox(u"Edtxjj"_s, u"0"_s, this);
    Edtjbsl = NewQuantityBox(u"Edtjbsl"_s, this);
    layOut(u"价保商品信息"_s, u"附带配件："_s,
           {{u"库存数量："_s, Lbldqkc},
            {u"原 单 价："_s, Lblyjj},
            {u"现 单 价："_s, Edtxjj},
            {u"单 价 差："_s, Lbljjc},
            {u"价保数量："_s, Edtjbsl}});
    setTabOrder(Edtxjj, Edtjbsl);
    Edtjbsl->installEventFilter(this);
    connect(Edtxjj, &QLineEdit::textChanged, this, &Tfrmghsjb_select_add::showDifference);
}

void Tfrmghsjb_select_add::fillFromPicked(const Row& receiptLine) {
    setGoods(receiptLine);
    oldPrice_ = receiptLine.money(u"jhj");
    stock_ = GoodsStock(DM->db(), receiptLine.text(u"spbh"));
    Lbldqkc->setText(QString::number(stock_));
    Lblyjj->setText(oldPrice_.toString());
    Edtxjj->setText(oldPrice_.toString());
    Edtjbsl->setText(u"1"_s);
}

void Tfrmghsjb_select_add::fillFromLine(const Row& line) {
    setGoods(line);
    setLineId(line.integer(u"id"));
    oldPrice_ = line.money(u"yjj");
    stock_ = GoodsStock(DM->db(), line.text(u"spbh"));
    Lbldqkc->setText(QString::number(stock_));
    Lblyjj->setText(oldPrice_.toString());
    Edtxjj->setText(line.money(u"xjj").toString());
    Edtjbsl->setText(QString::number(line.integer(u"sl")));
    Lbljjc->setText(line.money(u"djc").toString2());
}

void Tfrmghsjb_select_add::showDifference() {
    if (const auto price = Edtxjj->money())
        Lbljjc->setText((oldPrice_ - *price).toString2());
}

bool Tfrmghsjb_select_add::eventFilter(QObject* watched, QEvent* event) {
    if (leaves(watched, Edtjbsl, event)) {
        oneForNothing(Edtjbsl);
        const auto quantity = Edtjbsl->whole();
        if (quantity && *quantity > stock_) {
            Msg::warning(u"价保数量不能大于库存数量！"_s, u"提示"_s);
            Edtjbsl->setFocus();
        }
    }
    return SupplierLineDialog::eventFilter(watched, event);
}

std::optional<qint64> Tfrmghsjb_select_add::checkedQuantity() {
    const auto quantity = Edtjbsl->whole();
    if (!quantity) {
        Msg::error(NotWholeMessage(), u"提示"_s);
        Edtjbsl->setFocus();
        return std::nullopt;
    }
    if (const auto refusal = PriceProtectionQuantityRefusal(*quantity, stock_)) {
        if (*quantity == 0)
            Msg::info(*refusal, u"提示"_s);
        else
            Msg::warning(*refusal, u"提示"_s);
        Edtjbsl->setFocus();
        return std::nullopt;
    }
    return quantity;
}

void Tfrmghsjb_select_add::confirm() {
    const auto quantity = checkedQuantity();
    if (!quantity)
        return;
    const auto newPrice = CheckedLinePrice(Edtxjj);
    if (!newPrice)
        return;
    if (lineId()) {
        EditPriceProtectionLine(DM->db(), *lineId(), *newPrice, *quantity);
    } else {
        if (pickedBefore(PriceProtectionKind.toString()))
            return;
        AddPriceProtectionLine(DM->db(), context().billNo, context().draftKey, context().supplier, goods(),
                               oldPrice_, *newPrice, *quantity);
    }
    accept();
}
