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
    PpWords w;
    w.side = &SupplierSide;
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
    return PpConfig(w);
}

PickerConfig makePickerConfig() {
    PickerConfig c = PpPickerConfig(SupplierPriceProtectionDrafts, SupplierSide);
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

const PpParts& parts() {
    static const PpParts p{
        &SupplierSide,
        u"从供货商“%1”中没有进货有商品！请重新选择供货商。"_s,
        &ShowPicker<Tfrmghsjb_select>,
        &ShowLineDialog<Tfrmghsjb_select_add>,
        [](Db& db, const PpEntry& e) { saveSupplierPriceProtection(db, SupplierHeader(e)); },
        &NewPartDialog<Tfrmghsjb_bufentuikuan>};
    return p;
}

const PriceProtectionLineWords& lineWords() {
    static const PriceProtectionLineWords w{u"frmghsjb_select_add"_s,
                                            u"填写供货商价保商品信息"_s,
                                            u"Lblyjj"_s,
                                            u"原 单 价："_s,
                                            u"Edtxjj"_s,
                                            u"现 单 价："_s,
                                            u"Lbljjc"_s,
                                            u"单 价 差："_s,
                                            u"jhj"_s,
                                            u"yjj"_s,
                                            u"xjj"_s,
                                            true,
                                            u"价保数量不能为0！"_s,
                                            &AddPriceProtectionLine,
                                            &EditPriceProtectionLine,
                                            &SupplierPriceProtectionDrafts};
    return w;
}

} // namespace

const BillConfig& PriceProtectionBillConfig() {
    static const BillConfig c = makeConfig();
    return c;
}

Tfrmghsjb::Tfrmghsjb(QWidget* parent) : PpFrame(PriceProtectionBillConfig(), parts(), parent) {}

Tfrmghsjb_select::Tfrmghsjb_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(pickerConfig(), &ShowLineDialog<Tfrmghsjb_select_add>, context, parent) {}

Tfrmghsjb_select_add::Tfrmghsjb_select_add(const PpLineContext& context, QWidget* parent)
    : PriceProtectionLineDialog(lineWords(), context, parent) {}
