#include "rebate/frmghsfl.h"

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

QList<GridColumn> goodsColumns(const QString& quantityTitle) {
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dj"_s, u"返利单价"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, quantityTitle, 60, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"返利总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
    };
}

BillConfig makeConfig() {
    SupplierPpWords w;
    w.objectName = u"frmghsfl"_s;
    w.caption = u"供货商返利"_s;
    w.heading = u"供货商返利单"_s;
    w.numberName = u"Lblfldh"_s;
    w.numberCaption = u"返利单号："_s;
    w.series = SupplierRebateNo;
    w.drafts = SupplierRebateDrafts;
    w.columns = goodsColumns(u"返利数量"_s);
    w.gridHint = u"双击修改要返利的商品！单击鼠标右键，弹出快捷菜单！"_s;
    w.partHint = u"供货商返利部分退款"_s;
    w.noLines = u"还没有选择要返利的明细商品！"_s;
    w.confirm = u"供货商返利单：%1，保存后将不能再修改，是否确认？"_s;
    w.closeQuestion = u"当前供货商返利单据还未保存，是否要保存？"_s;
    w.deleteAllEmpty = u"表格内没有要删除的返利明细商品！"_s;
    w.deleteAllQuestion = u"确实要删除所有返利明细商品？"_s;
    w.partEmpty = u"还没有选择好要返利的商品！"_s;
    w.printEmpty = u"没有要打印的返利明细数据！"_s;
    w.print = &RebateBillPrint;
    return SupplierPpConfig(w);
}

PickerConfig makePickerConfig() {
    PickerConfig c = SupplierPpPickerConfig(SupplierRebateDrafts);
    c.objectName = u"frmghsfl_select"_s;
    c.caption = u"选择供货商返利手机        (双击第一个表格选取要返利的商品)"_s;
    // One row per goods code: what the supplier delivered of it in the range.
    c.goodsSelect = u"select spbh,spmc,peijian,ys,cd,dw,"
                    u"(case when count(*)>0 then sum(sl) else 0 end) as rksl,"
                    u"(case when count(*)>0 then sum(zje) else 0 end) as rkzje,ghs from rkinfo"_s;
    c.goodsOrder = u"group by spbh order by spbh"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"rksl"_s, u"入库数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"rkzje"_s, u"入库总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"ghs"_s, u"供货商"_s, 120, left},
    };
    c.lineColumns = goodsColumns(u"数量"_s);
    c.lineColumns << GridColumn{u"cd"_s, u"产地"_s, 66, centre};
    c.noGoods = u"表格内没有要选择的返利手机！"_s;
    c.editEmpty = u"表格内没有要修改的商品明细！"_s;
    c.deleteQuestion = u"确实要删除当前返利手机？"_s;
    c.deleteAllQuestion = u"确实要删除所有选好的返利手机？"_s;
    c.okEmpty = u"还没有选择要返利的手机，请在第一个表格内双击选取！"_s;
    c.keepQuestion = u"表格内所选要返利的手机是否保存？"_s;
    return c;
}

const PickerConfig& pickerConfig() {
    static const PickerConfig c = makePickerConfig();
    return c;
}

QLabel* redBold(QLabel* label) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(u"color: red;"_s);
    return label;
}

const SupplierPpParts& parts() {
    static const SupplierPpParts p{u"从供货商“%1”中没有进货该商品！请重新选择供货商。"_s,
                                   &ShowPicker<Tfrmghsfl_select>, &ShowLineDialog<Tfrmghsfl_select_add>,
                                   &saveSupplierRebate, &NewPartDialog<Tfrmghsfl_bufenshoukuan>};
    return p;
}

} // namespace

const BillConfig& RebateBillConfig() {
    static const BillConfig c = makeConfig();
    return c;
}

Tfrmghsfl::Tfrmghsfl(QWidget* parent) : SupplierPpFrame(RebateBillConfig(), parts(), parent) {}

Tfrmghsfl_select::Tfrmghsfl_select(const PpLineContext& context, QWidget* parent)
    : SupplierPpPicker(pickerConfig(), &ShowLineDialog<Tfrmghsfl_select_add>, context, parent) {}

Tfrmghsfl_select_add::Tfrmghsfl_select_add(const PpLineContext& context, QWidget* parent)
    : SupplierLineDialog(context, u"frmghsfl_select_add"_s, u"填写供货商返利商品信息"_s, parent) {
    Lblrksl = redBold(MakeValueLabel(this, u"Lblrksl"_s));
    Lblzje = redBold(MakeValueLabel(this, u"Lblzje"_s));
    Lblzje->setText(u"0.00"_s);
    Edtflsl = NewQuantityBox(u"Edtflsl"_s, this);
    Edtfldj = NewAmountBox(u"Edtfldj"_s, u"0"_s, this);
    layOut(u"返利商品信息"_s, u"型号规格："_s,
           {{u"入库数量："_s, Lblrksl},
            {u"数    量："_s, Edtflsl},
            {u"返利单价："_s, Edtfldj},
            {u"总 金 额："_s, Lblzje}});
    setTabOrder(Edtflsl, Edtfldj);
    Edtflsl->installEventFilter(this);
    connect(Edtflsl, &QLineEdit::textChanged, this, &Tfrmghsfl_select_add::showAmount);
    connect(Edtfldj, &QLineEdit::textChanged, this, &Tfrmghsfl_select_add::showAmount);
}

void Tfrmghsfl_select_add::fillFromPicked(const Row& goods) {
    setGoods(goods);
    Lblrksl->setText(QString::number(goods.integer(u"rksl")));
    Edtflsl->setText(u"1"_s);
    Edtfldj->setText(u"0"_s);
    Lblzje->setText(u"0.00"_s);
}

void Tfrmghsfl_select_add::fillFromLine(const Row& line) {
    setGoods(line);
    setLineId(line.integer(u"id"));
    Lblrksl->setText(QString::number(ReceivedQuantity(DM->db(), context().supplier, line.text(u"spbh"))));
    Edtflsl->setText(QString::number(line.integer(u"sl")));
    // Shown, and stored again on OK, with two decimals.
    Edtfldj->setText(line.money(u"dj").toString2());
    Lblzje->setText(line.money(u"zje").toString2());
}

void Tfrmghsfl_select_add::showAmount() {
    const auto quantity = Edtflsl->whole();
    const auto perUnit = Edtfldj->money();
    if (quantity && perUnit)
        Lblzje->setText(RebateLineAmount(*quantity, *perUnit).toString2());
}

bool Tfrmghsfl_select_add::eventFilter(QObject* watched, QEvent* event) {
    if (leaves(watched, Edtflsl, event))
        oneForNothing(Edtflsl);
    return SupplierLineDialog::eventFilter(watched, event);
}

void Tfrmghsfl_select_add::confirm() {
    const auto quantity = Edtflsl->whole();
    if (!quantity) {
        Msg::error(NotWholeMessage(), u"提示"_s);
        Edtflsl->setFocus();
        return;
    }
    if (*quantity == 0) {
        Msg::info(u"返利手机数量不能为0！"_s, u"提示"_s);
        Edtflsl->setFocus();
        return;
    }
    const auto perUnit = CheckedLinePrice(Edtfldj);
    if (!perUnit)
        return;
    if (lineId()) {
        EditRebateLine(DM->db(), *lineId(), *quantity, *perUnit);
    } else {
        if (pickedBefore(RebateKind.toString()))
            return;
        AddRebateLine(DM->db(), context().billNo, context().draftKey, context().supplier, goods(), *quantity,
                      *perUnit);
    }
    accept();
}
