#include "rebate/frmghsfl.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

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
        return MakePpBillConfigs(w);
    }();
    return c;
}

const PpParts& parts() {
    static const PpParts p{&SupplierSide,
                           u"从供货商“%1”中没有进货该商品！请重新选择供货商。"_s,
                           &ShowPicker<Tfrmghsfl_select>,
                           &ShowLineDialog<Tfrmghsfl_select_add>,
                           &saveSupplierRebate,
                           &NewPartDialog<Tfrmghsfl_bufenshoukuan>};
    return p;
}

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
