/*
 * Sets up the customer price-protection bill on the shared frame, picker and line dialog. The
 * words describe the bill and its picker, the parts connect the window to its dialogs and to the
 * save function, and the line words connect the dialog to the functions that write draft lines.
 * Those functions and the save function lead to the customer price-protection table in the rebate
 * logic, so column names used here have to match the ones there.
 */
#include "rebate/frmkhjb.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

// Runs its lambda on the first call and returns the same object from then on. Since the object is
// const and shared, a window that needs a different text cannot change it here for itself.
const PpBillConfigs& configs() {
    static const PpBillConfigs c = [] {
        PpWords w;
        w.side = &CustomerSide;
        // Marks the bill as price protection. The columns, print function, drafts and number
        // series set around it belong to that kind and have to change together with it.
        w.rebate = false;
        w.objectName = u"frmkhjb"_s;
        w.series = CustomerPriceProtectionNo;
        w.drafts = CustomerPriceProtectionDrafts;
        // ysj and xsj are the old and new sale price columns. The same names appear in
        // lineWords(), in the rebate logic's price-protection table and in the price columns of
        // the combined customer list; a rename has to reach all of them.
        w.columns = PriceProtectionLineColumns(
            {u"ysj"_s, u"xsj"_s, u"原售价"_s, u"现售价"_s, u"售价差"_s, u"总金额"_s});
        w.partHint = u"客户价保款部分支付"_s;
        w.print = &CustomerPriceProtectionBillPrint;
        w.caption = u"客户价保"_s;
        w.heading = u"客户价保单"_s;
        w.numberCaption = u"价保单号："_s;
        w.gridHint = u"双击修改要价保的商品！单击鼠标右键，弹出快捷菜单！"_s;
        w.noLines = u"还没有选择要价保的明细商品！"_s;
        w.confirm = u"客户价保单：%1，保存后将不能再修改，是否确认？"_s;
        w.closeQuestion = u"当前客户价保单据还未保存，是否要保存？"_s;
        w.deleteAllEmpty = u"表格内没有要删除的价保明细商品！"_s;
        w.deleteAllQuestion = u"确实要删除所有价保明细商品？"_s;
        w.partEmpty = u"还没有选择好要价保的商品！"_s;
        w.printEmpty = u"没有要打印的价保明细数据！"_s;
        w.printPartyEmpty = u"请选择要价保的客户！"_s;
        w.pickerCaption = u"选择客户价保手机        (在第一个表格双击或按回车选取要价保的商品)"_s;
        w.pickerNoGoods = u"表格内没有要选择的价保手机！"_s;
        w.pickerOkEmpty = u"还没有选择要价保的手机，请在第一个表格内双击或按回车选取！"_s;
        w.pickerKeepQuestion = u"表格内所选要价保的手机是否保存？"_s;
        w.pickerDeleteQuestion = u"确实要删除当前客户价保手机？"_s;
        w.pickerDeleteAllQuestion = u"确实要删除所有选好的客户价保手机？"_s;
        return MakePpBillConfigs(w);
    }();
    return c;
}

// The message is for a customer without matching sales, with %1 standing for the customer. The
// save function is called through this table, so the window itself needs no knowledge of the
// customer tables.
const PpParts& parts() {
    static const PpParts p{&CustomerSide,
                           u"客户“%1”没有购买过该商品！请重新选择客户。"_s,
                           &ShowPicker<Tfrmkhjb_select>,
                           &ShowLineDialog<Tfrmkhjb_select_add>,
                           &saveCustomerPriceProtection,
                           &NewPartDialog<Tfrmkhjb_bufenzhifu>};
    return p;
}

// Matched to the members by position. Where the supplier dialog starts from jhj, this one names
// dj, and the flag after the column names is false here but true there. Take care when copying
// from the supplier form: the lists have the same length and types, so a leftover supplier value
// still compiles.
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
    return configs().bill;
}

Tfrmkhjb::Tfrmkhjb(QWidget* parent) : PpFrame(CustomerPriceProtectionBillConfig(), parts(), parent) {}

// Uses the picker half of the configuration, while the bill window uses the other half. Both come
// from the same words, so the picker works with the draft table of the bill it was opened for.
Tfrmkhjb_select::Tfrmkhjb_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(configs().picker, &ShowLineDialog<Tfrmkhjb_select_add>, context, parent) {}

Tfrmkhjb_select_add::Tfrmkhjb_select_add(const PpLineContext& context, QWidget* parent)
    : PriceProtectionLineDialog(lineWords(), context, parent) {}
