/*
 * Sets up the supplier price-protection bill on the shared frame, picker and line dialog. One set
 * of words yields the configurations of the bill window and of its picker, while the parts tell
 * the window which dialogs to open and which function saves the bill. The line dialog has its own
 * words, among them the functions that add and edit a draft line. These settings are created on
 * first use and then shared by later windows.
 */
#include "rebate/frmghsjb.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

// The lambda lets the words be assigned one by one and still end up in a const object. It runs on
// the first call only, so a text changed in the source takes effect at the next program start, not
// per window.
const PpBillConfigs& configs() {
    static const PpBillConfigs c = [] {
        PpWords w;
        w.side = &SupplierSide;
        // Has to agree with the choices further down: the price-protection columns, the save
        // function and the line dialog are all of the kind that is not a rebate.
        w.rebate = false;
        w.objectName = u"frmghsjb"_s;
        w.series = SupplierPriceProtectionNo;
        w.drafts = SupplierPriceProtectionDrafts;
        // The first two entries are column names, the other four are headings for old price, new
        // price, difference and total. lineWords() uses yjj and xjj as well, so renaming a column
        // means changing both places.
        w.columns = PriceProtectionLineColumns(
            {u"yjj"_s, u"xjj"_s, u"原单价"_s, u"现单价"_s, u"单价差"_s, u"价保总金额"_s});
        w.partHint = u"供货商价保部分退款"_s;
        w.print = &PriceProtectionBillPrint;
        w.caption = u"供货商价保"_s;
        w.heading = u"供货商价保单"_s;
        w.numberCaption = u"价保单号："_s;
        w.gridHint = u"双击修改要价保的商品！单击鼠标右键，弹出快捷菜单！"_s;
        w.noLines = u"还没有选择要价保的明细商品！"_s;
        w.confirm = u"供货商价保单：%1，保存后将不能再修改，是否确认？"_s;
        w.closeQuestion = u"当前供货商价保单据还未保存，是否要保存？"_s;
        w.deleteAllEmpty = u"表格内没有要删除的价保明细商品！"_s;
        w.deleteAllQuestion = u"确实要删除所有价保明细商品？"_s;
        w.partEmpty = u"还没有选择好要价保的商品！"_s;
        w.printEmpty = u"没有要打印的价保明细数据！"_s;
        w.printPartyEmpty = u"请选择价保供货商！"_s;
        w.pickerCaption = u"选择供货商价保手机        (在第一个表格双击或按回车选取要价保的商品)"_s;
        w.pickerNoGoods = u"表格内没有要选择的价保手机！"_s;
        w.pickerOkEmpty = u"还没有选择要价保的手机，请在第一个表格内双击或按回车选取！"_s;
        w.pickerKeepQuestion = u"表格内所选要价保的手机是否保存？"_s;
        w.pickerDeleteQuestion = u"确实要删除当前供货商价保手机？"_s;
        w.pickerDeleteAllQuestion = u"确实要删除所有选好的供货商价保手机？"_s;
        return MakePpBillConfigs(w);
    }();
    return c;
}

// The dialogs are passed as function addresses made from templates, so nothing is opened here. The
// part-payment dialog differs from the supplier rebate's, although both bills share SupplierSide.
const PpParts& parts() {
    static const PpParts p{&SupplierSide,
                           u"从供货商“%1”中没有进货有商品！请重新选择供货商。"_s,
                           &ShowPicker<Tfrmghsjb_select>,
                           &ShowLineDialog<Tfrmghsjb_select_add>,
                           &saveSupplierPriceProtection,
                           &NewPartDialog<Tfrmghsjb_bufentuikuan>};
    return p;
}

// A positional list in which texts, widget names and column names are all strings: the compiler
// cannot notice two of them changing places. The add and edit functions must belong to the draft
// table named last, which is also the one in w.drafts.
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
    return configs().bill;
}

Tfrmghsjb::Tfrmghsjb(QWidget* parent) : PpFrame(PriceProtectionBillConfig(), parts(), parent) {}

// The picker receives the line dialog directly instead of through parts(). If the dialog class is
// ever replaced, change it both here and there, or the bill window and the picker would open
// different ones.
Tfrmghsjb_select::Tfrmghsjb_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(configs().picker, &ShowLineDialog<Tfrmghsjb_select_add>, context, parent) {}

Tfrmghsjb_select_add::Tfrmghsjb_select_add(const PpLineContext& context, QWidget* parent)
    : PriceProtectionLineDialog(lineWords(), context, parent) {}
