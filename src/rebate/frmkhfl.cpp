/*
 * Sets up the customer rebate bill: the same frame, picker and rebate line dialog as on the
 * supplier side, but with customer texts, sold instead of received quantities, and money paid out
 * instead of refunded. The bill window reaches its dialogs and the save function through a table
 * of parts, and the line dialog reaches the draft table through its own words. The settings are
 * built at first use and shared afterwards.
 */
#include "rebate/frmkhfl.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

// The returned reference stays valid until the program ends. Both the exported bill configuration
// and the picker's constructor read from this one object.
const PpBillConfigs& configs() {
    static const PpBillConfigs c = [] {
        PpWords w;
        w.side = &CustomerSide;
        w.rebate = true;
        w.objectName = u"frmkhfl"_s;
        w.series = CustomerRebateNo;
        w.drafts = CustomerRebateDrafts;
        w.columns = RebateLineColumns(u"返利数量"_s);
        w.partHint = u"客户返利款部分支付"_s;
        // This caption and the party hint below are set for this bill alone; the customer
        // price-protection bill leaves both at their PpWords defaults.
        w.modeCaption = u"付款方式："_s;
        w.partyHint = u"输入客户名称拼音简码快速定位"_s;
        w.print = &CustomerRebateBillPrint;
        w.caption = u"客户返利"_s;
        w.heading = u"客户返利单"_s;
        w.numberCaption = u"返利单号："_s;
        w.gridHint = u"双击修改要返利的商品！单击鼠标右键，弹出快捷菜单！"_s;
        w.noLines = u"还没有选择要返利的明细商品！"_s;
        w.confirm = u"客户返利单：%1，保存后将不能再修改，是否确认？"_s;
        w.closeQuestion = u"当前客户返利单据还未保存，是否要保存？"_s;
        w.deleteAllEmpty = u"表格内没有要删除的返利明细商品！"_s;
        w.deleteAllQuestion = u"确实要删除所有返利明细商品？"_s;
        w.partEmpty = u"还没有选择好要返利的商品！"_s;
        w.printEmpty = u"没有要打印的返利明细数据！"_s;
        w.printPartyEmpty = u"请选择要返利的客户名称！"_s;
        w.pickerCaption = u"选择客户返利手机        (在第一个表格双击或按回车选取要返利的商品)"_s;
        w.pickerNoGoods = u"表格内没有要选择的返利手机！"_s;
        w.pickerOkEmpty = u"还没有选择要返利的手机，请在第一个表格内双击或按回车选取！"_s;
        w.pickerKeepQuestion = u"表格内所选要返利的手机是否保存？"_s;
        w.pickerDeleteQuestion = u"确实要删除当前返利手机？"_s;
        w.pickerDeleteAllQuestion = u"确实要删除所有选好的返利手机？"_s;
        // Returned unchanged, so the picker keeps the emptyOkConfirms value that MakePpBillConfigs
        // chooses. The supplier rebate bill switches it off.
        return MakePpBillConfigs(w);
    }();
    return c;
}

// Side, picker, line dialog, save function and part-payment dialog must all be the customer rebate
// ones. Function addresses of the same signature are interchangeable to the compiler, so a
// supplier function put here by mistake could go unnoticed.
const PpParts& parts() {
    static const PpParts p{&CustomerSide,
                           u"客户“%1”没有购买过商品！请重新选择客户。"_s,
                           &ShowPicker<Tfrmkhfl_select>,
                           &ShowLineDialog<Tfrmkhfl_select_add>,
                           &saveCustomerRebate,
                           &NewPartDialog<Tfrmkhfl_bufenzhifu>};
    return p;
}

// SoldQuantity supplies the figure shown beside the sales caption: the sum over the customer's
// saved sales lines of the goods code, or 0 without any. The add and edit functions write to
// CustomerRebateDrafts, the table the bill is configured with.
const RebateLineWords& lineWords() {
    static const RebateLineWords w{u"frmkhfl_select_add"_s, u"填写客户返利商品信息"_s,
                                   u"附带配件："_s,         u"Lblxssl"_s,
                                   u"销售数量："_s,         u"xssl"_s,
                                   &SoldQuantity,           &AddCustomerRebateLine,
                                   &EditCustomerRebateLine, &CustomerRebateDrafts};
    return w;
}

} // namespace

const BillConfig& CustomerRebateBillConfig() {
    return configs().bill;
}

Tfrmkhfl::Tfrmkhfl(QWidget* parent) : PpFrame(CustomerRebateBillConfig(), parts(), parent) {}

Tfrmkhfl_select::Tfrmkhfl_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(configs().picker, &ShowLineDialog<Tfrmkhfl_select_add>, context, parent) {}

Tfrmkhfl_select_add::Tfrmkhfl_select_add(const PpLineContext& context, QWidget* parent)
    : RebateLineDialog(lineWords(), context, parent) {}
