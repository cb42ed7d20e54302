#include "rebate/frmkhfl.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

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
        w.modeCaption = u"付款方式："_s;
        w.print = &CustomerRebateBillPrint;
        return MakePpBillConfigs(w);
    }();
    return c;
}

const PpParts& parts() {
    static const PpParts p{&CustomerSide,
                           u"客户“%1”没有购买过商品！请重新选择客户。"_s,
                           &ShowPicker<Tfrmkhfl_select>,
                           &ShowLineDialog<Tfrmkhfl_select_add>,
                           &saveCustomerRebate,
                           &NewPartDialog<Tfrmkhfl_bufenzhifu>};
    return p;
}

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
