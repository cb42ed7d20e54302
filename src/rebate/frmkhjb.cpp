#include "rebate/frmkhjb.h"

#include "purchase/partpayment.h"

using namespace Qt::StringLiterals;

namespace {

const PpBillConfigs& configs() {
    static const PpBillConfigs c = [] {
        PpWords w;
        w.side = &CustomerSide;
        w.rebate = false;
        w.objectName = u"frmkhjb"_s;
        w.series = CustomerPriceProtectionNo;
        w.drafts = CustomerPriceProtectionDrafts;
        w.columns = PriceProtectionLineColumns(u"ysj"_s, u"xsj"_s, u"售价"_s, u"总金额"_s);
        w.partHint = u"客户价保款部分支付"_s;
        w.print = &CustomerPriceProtectionBillPrint;
        return MakePpBillConfigs(w);
    }();
    return c;
}

const PpParts& parts() {
    static const PpParts p{&CustomerSide,
                           u"客户“%1”没有购买过该商品！请重新选择客户。"_s,
                           &ShowPicker<Tfrmkhjb_select>,
                           &ShowLineDialog<Tfrmkhjb_select_add>,
                           &saveCustomerPriceProtection,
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
    return configs().bill;
}

Tfrmkhjb::Tfrmkhjb(QWidget* parent) : PpFrame(CustomerPriceProtectionBillConfig(), parts(), parent) {}

Tfrmkhjb_select::Tfrmkhjb_select(const PpLineContext& context, QWidget* parent)
    : PpPicker(configs().picker, &ShowLineDialog<Tfrmkhjb_select_add>, context, parent) {}

Tfrmkhjb_select_add::Tfrmkhjb_select_add(const PpLineContext& context, QWidget* parent)
    : PriceProtectionLineDialog(lineWords(), context, parent) {}
