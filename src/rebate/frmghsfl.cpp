/*
 * Turns the shared bill frame, picker and line dialog into the supplier rebate bill by handing
 * them texts, tables and functions. The bill window takes a configuration and a set of parts;
 * through the parts it reaches the picker, the line dialog, the part-payment dialog and the save
 * function. The picker is given the same line dialog, so a line is filled in the same way from
 * either window.
 */
#include "rebate/frmghsfl.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

// Built on the first call and kept until the program ends, so references into it stay valid for
// any window. The bill and its picker both come out of one PpWords, which keeps their side and
// draft table in step.
const PpBillConfigs& configs() {
    static const PpBillConfigs c = [] {
        PpWords w;
        w.side = &SupplierSide;
        w.rebate = true;
        w.objectName = u"frmghsfl"_s;
        w.series = SupplierRebateNo;
        w.drafts = SupplierRebateDrafts;
        w.columns = RebateLineColumns(u"返利数量"_s);
        w.partHint = u"供货商返利部分退款"_s;
        w.print = &RebateBillPrint;
        w.caption = u"供货商返利"_s;
        w.heading = u"供货商返利单"_s;
        w.numberCaption = u"返利单号："_s;
        w.gridHint = u"双击修改要返利的商品！单击鼠标右键，弹出快捷菜单！"_s;
        w.noLines = u"还没有选择要返利的明细商品！"_s;
        w.confirm = u"供货商返利单：%1，保存后将不能再修改，是否确认？"_s;
        w.closeQuestion = u"当前供货商返利单据还未保存，是否要保存？"_s;
        w.deleteAllEmpty = u"表格内没有要删除的返利明细商品！"_s;
        w.deleteAllQuestion = u"确实要删除所有返利明细商品？"_s;
        w.partEmpty = u"还没有选择好要返利的商品！"_s;
        w.printEmpty = u"没有要打印的返利明细数据！"_s;
        w.printPartyEmpty = u"请选择要返利的供货商！"_s;
        w.pickerCaption = u"选择供货商返利手机        (在第一个表格双击或按回车选取要返利的商品)"_s;
        w.pickerNoGoods = u"表格内没有要选择的返利手机！"_s;
        w.pickerOkEmpty = u"还没有选择要返利的手机，请在第一个表格内双击或按回车选取！"_s;
        w.pickerKeepQuestion = u"表格内所选要返利的手机是否保存？"_s;
        w.pickerDeleteQuestion = u"确实要删除当前返利手机？"_s;
        w.pickerDeleteAllQuestion = u"确实要删除所有选好的返利手机？"_s;
        // Held in a non-const local because one picker setting still has to change before the
        // result is frozen in the const static.
        PpBillConfigs made = MakePpBillConfigs(w);
        // A refused OK does not count: lines picked after it are asked about
        // when the picker closes any other way.
        made.picker.emptyOkConfirms = false;
        return made;
    }();
    return c;
}

// The values fill PpParts by position. %1 in the message stands for the supplier.
const PpParts& parts() {
    static const PpParts p{&SupplierSide,
                           u"从供货商“%1”中没有进货该商品！请重新选择供货商。"_s,
                           &ShowPicker<Tfrmghsfl_select>,
                           &ShowLineDialog<Tfrmghsfl_select_add>,
                           &saveSupplierRebate,
                           &NewPartDialog<Tfrmghsfl_bufenshoukuan>};
    return p;
}

// Filled by position, and neighbouring captions share a type, so two swapped texts would still
// compile. The draft table at the end has to be the one given to w.drafts, or the dialog would
// write lines to a table the bill does not read.
const RebateLineWords& lineWords() {
    static const RebateLineWords w{u"frmghsfl_select_add"_s, u"填写供货商返利商品信息"_s,
                                   u"型号规格："_s,          u"Lblrksl"_s,
                                   u"入库数量："_s,          u"rksl"_s,
                                   &ReceivedQuantity,        &AddRebateLine,
                                   &EditRebateLine,          &SupplierRebateDrafts};
    return w;
}

} // namespace

const BillConfig& RebateBillConfig() {
    return configs().bill;
}

Tfrmghsfl::Tfrmghsfl(QWidget* parent) : PpFrame(RebateBillConfig(), parts(), parent) {}

Tfrmghsfl_select::Tfrmghsfl_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(configs().picker, &ShowLineDialog<Tfrmghsfl_select_add>, context, parent) {}

Tfrmghsfl_select_add::Tfrmghsfl_select_add(const PpLineContext& context, QWidget* parent)
    : RebateLineDialog(lineWords(), context, parent) {}
