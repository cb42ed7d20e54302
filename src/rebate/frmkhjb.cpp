#include "rebate/frmkhjb.h"

#include "purchase/partpayment.h"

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
        {u"ysj"_s, u"原售价"_s, 70, right, u"###0.00"_s},
        {u"xsj"_s, u"现售价"_s, 70, right, u"###0.00"_s},
        {u"djc"_s, u"售价差"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, u"价保数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
    };
}

BillConfig makeConfig() {
    PpWords w;
    w.side = &CustomerSide;
    w.objectName = u"frmkhjb"_s;
    w.caption = u"客户价保"_s;
    w.heading = u"客户价保单"_s;
    w.numberName = u"Lbljbdh"_s;
    w.numberCaption = u"价保单号："_s;
    w.series = CustomerPriceProtectionNo;
    w.drafts = CustomerPriceProtectionDrafts;
    w.columns = lineColumns();
    w.gridHint = u"双击修改要价保的商品！单击鼠标右键，弹出快捷菜单！"_s;
    w.partHint = u"客户价保款部分支付"_s;
    w.noLines = u"还没有选择要价保的明细商品！"_s;
    w.confirm = u"客户价保单：%1，保存后将不能再修改，是否确认？"_s;
    w.closeQuestion = u"当前客户价保单据还未保存，是否要保存？"_s;
    w.deleteAllEmpty = u"表格内没有要删除的价保明细商品！"_s;
    w.deleteAllQuestion = u"确实要删除所有价保明细商品？"_s;
    w.partEmpty = u"还没有选择好要价保的商品！"_s;
    w.printEmpty = u"没有要打印的价保明细数据！"_s;
    w.print = &CustomerPriceProtectionBillPrint;
    return PpConfig(w);
}

PickerConfig makePickerConfig() {
    PickerConfig c = PpPickerConfig(CustomerPriceProtectionDrafts, CustomerSide);
    c.objectName = u"frmkhjb_select"_s;
    c.caption = u"选择客户价保手机        (双击第一个表格选取要价保的商品)"_s;
    c.goodsSelect = u"select id,xsid,xsrq,spbh,spmc,peijian,ys,sl,dj,dw,cd from xsinfo"_s;
    c.goodsOrder = u"order by id"_s;
    c.goodsColumns = {
        {u"xsid"_s, u"销售单号"_s, 110, centre, {}, GridFooter::label(u"合计："_s)},
        {u"xsrq"_s, u"销售日期"_s, 80, centre, {}, GridFooter::count()},
        {u"spbh"_s, u"商品编号"_s, 80, centre},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"sl"_s, u"销售数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"dj"_s, u"销售单价"_s, 70, right, u"###0.00"_s},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
    c.lineColumns = lineColumns();
    c.noGoods = u"表格内没有要选择的价保手机！"_s;
    c.editEmpty = u"没有要修改的价保明细商品！"_s;
    c.deleteQuestion = u"确实要删除当前客户价保手机？"_s;
    c.deleteAllQuestion = u"确实要删除所有选好的客户价保手机？"_s;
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
        &CustomerSide,
        u"客户“%1”没有购买过该商品！请重新选择客户。"_s,
        &ShowPicker<Tfrmkhjb_select>,
        &ShowLineDialog<Tfrmkhjb_select_add>,
        [](Db& db, const PpEntry& e) { saveCustomerPriceProtection(db, CustomerHeader(e)); },
        &NewPartDialog<Tfrmkhjb_bufenzhifu>};
    return p;
}

const PriceProtectionLineWords& lineWords() {
    static const PriceProtectionLineWords w{u"frmkhjb_select_add"_s,
                                            u"填写客户价保商品信息"_s,
                                            u"Lblysj"_s,
                                            u"原 售 价："_s,
                                            u"Edtxsj"_s,
                                            u"现 售 价："_s,
                                            u"Lblsjc"_s,
                                            u"售 价 差："_s,
                                            u"dj"_s,
                                            u"ysj"_s,
                                            u"xsj"_s,
                                            false,
                                            u"价保手机数量不能为0！"_s,
                                            &AddCustomerPriceProtectionLine,
                                            &EditCustomerPriceProtectionLine,
                                            &CustomerPriceProtectionDrafts};
    return w;
}

} // namespace

const BillConfig& CustomerPriceProtectionBillConfig() {
    static const BillConfig c = makeConfig();
    return c;
}

Tfrmkhjb::Tfrmkhjb(QWidget* parent) : PpFrame(CustomerPriceProtectionBillConfig(), parts(), parent) {}

Tfrmkhjb_select::Tfrmkhjb_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(pickerConfig(), &ShowLineDialog<Tfrmkhjb_select_add>, context, parent) {}

Tfrmkhjb_select_add::Tfrmkhjb_select_add(const PpLineContext& context, QWidget* parent)
    : PriceProtectionLineDialog(lineWords(), context, parent) {}
