#include "rebate/frmghsjb.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

const PpBillConfigs& configs() {
    static const PpBillConfigs c = [] {
        PpWords w;
        w.side = &SupplierSide;
        w.rebate = false;
        w.objectName = u"frmghsjb"_s;
        w.series = SupplierPriceProtectionNo;
        w.drafts = SupplierPriceProtectionDrafts;
        w.columns = PriceProtectionLineColumns(u"yjj"_s, u"xjj"_s, u"单价"_s, u"价保总金额"_s);
        w.partHint = u"供货商价保部分退款"_s;
        w.print = &PriceProtectionBillPrint;
        return MakePpBillConfigs(w);
    }();
    return c;
}

const PpParts& parts() {
    static const PpParts p{&SupplierSide,
                           u"从供货商“%1”中没有进货有商品！请重新选择供货商。"_s,
                           &ShowPicker<Tfrmghsjb_select>,
                           &ShowLineDialog<Tfrmghsjb_select_add>,
                           &saveSupplierPriceProtection,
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
    return configs().bill;
}

Tfrmghsjb::Tfrmghsjb(QWidget* parent) : PpFrame(PriceProtectionBillConfig(), parts(), parent) {}

Tfrmghsjb_select::Tfrmghsjb_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(configs().picker, &ShowLineDialog<Tfrmghsjb_select_add>, context, parent) {}

Tfrmghsjb_select_add::Tfrmghsjb_select_add(const PpLineContext& context, QWidget* parent)
    : PriceProtectionLineDialog(lineWords(), context, parent) {}
