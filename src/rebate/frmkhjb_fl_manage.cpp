/*
 * Configures the list window that shows customer price-protection and rebate bills together, with
 * payment, payment history, search, printing and deletion. words() collects the names and
 * functions, configs() derives the list, its shape, the rebate settings and the history from them,
 * and the accessors return references to the results. The history dialog and the list window thus
 * rest on one description, built when first asked for.
 */
#include "rebate/frmkhjb_fl_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/ppframe.h"

using namespace Qt::StringLiterals;

namespace {

// Filling a local object and returning it allows the result to be const. No setting can be altered
// while windows are using it.
const PpManageWords& words() {
    static const PpManageWords w = [] {
        PpManageWords m;
        m.partyTitle = u"客户名称"_s;
        m.prefix = u"khjbfl"_s;
        m.headerTable = u"khjbfldtemp"_s;
        m.partyColumn = u"khmc"_s;
        m.modeColumn = u"fkfs"_s;
        // Amount due, amount paid and amount still open. The customer tables in the rebate logic
        // name the same three columns, and bills are saved under those names, so the two places
        // must agree.
        m.dueColumn = u"yfje"_s;
        m.doneColumn = u"yf"_s;
        m.openColumn = u"wfje"_s;
        m.modeTitle = u"付款方式"_s;
        m.dueTitle = u"应付金额"_s;
        m.doneTitle = u"已付金额"_s;
        m.openTitle = u"未付金额"_s;
        m.hint = u"双击未付款的单据所在行进行付款操作！"_s;
        m.partyItems = CustomerNamesSql();
        // Price-protection and rebate lines live in different tables although their bills share
        // one header table, so the window is told about both.
        m.ppLineTable = SavedCustomerPpLines.view();
        m.rebateLineTable = SavedCustomerRebateLines.view();
        m.prices = {BillMoneyColumn(u"ysj"_s, u"原售价"_s, 62, false),
                    BillMoneyColumn(u"xsj"_s, u"现售价"_s, 62, false),
                    BillMoneyColumn(u"djc"_s, u"售价差"_s, 62, false)};
        m.rebateAccessoriesTitle = u"型号规格"_s;
        m.ppPrint = &CustomerPriceProtectionBillPrint;
        m.rebatePrint = &CustomerRebateBillPrint;
        m.settle = BillSettleAction{.name = u"TBtnFukuan"_s,
                                    .caption = u"付款(&F)"_s,
                                    .hint = u"给客户付款"_s,
                                    .permission = u"jbfl_khjbfl_manage_fk"_s,
                                    .kind = SettleKind::CustomerPayment,
                                    .dialog = u"Tfrmkhyfk_fk"_s,
                                    .fourthColumn = u"djlx"_s,
                                    .emptyMessage = u"表格内没有要付款的单据！"_s,
                                    .doneMessage = u"该单据已经付过款了！"_s};
        m.recordsHint = u"查看当前选中单据的付款历史记录"_s;
        // Stored without being run, so words() is complete by the time a user asks for records. A
        // direct call at this point would enter the unfinished static again.
        m.showRecords = [](const QString& billNo, QWidget* parent) {
            return ShowPpMoneyRecords<Tfrmkhjbfl_fk_history>(words(), billNo, parent);
        };
        // Receives only a bill number. The function behind it passes both bill kinds on, so the
        // list need not tell it whether the bill is a price protection or a rebate.
        m.remove = &removeCustomerPpBill;
        m.recordsCaption = u"付款记录(&I)"_s;
        m.caption = u"客户价保、返利综合查询     (红色行表示“挂帐”)"_s;
        m.noBills = u"没有客户价保、返利单据，无法查询！"_s;
        m.noRecords = u"该客户价保、返利单没有付款记录！"_s;
        m.deleteEmpty = u"没有要删除的客户价保、返利单数据！"_s;
        // %1 is replaced by the bill number. The question announces that linked payment records
        // are deleted as well, so keep it in line with the removal function.
        m.deleteQuestion =
            u"如删除本单据，将会一并删除与本单据相关联的付款记录，\n\n确实要删除本单据【%1】吗？"_s;
        m.printEmpty = u"表格内没有要打印的客户价保、返利单据！"_s;
        m.exportQuestion = u"确实要导出客户价保、返利单数据到EXCEL文件吗？"_s;
        m.exportFileName = u"客户价保返利数据"_s;
        m.searchGroup = u"客户价保、返利查询"_s;
        m.historyCaption = u"客户价保、返利付款记录"_s;
        m.historyFooter = u"付款单合计："_s;
        m.historyExportQuestion = u"确实要导出客户价保、返利付款数据到EXCEL文件吗？"_s;
        m.historyFileName = u"客户价保、返利付款记录"_s;
        return m;
    }();
    return w;
}

// Derived from words() once. The accessors below return parts of this object, which therefore has
// to outlive the windows; as a static it does.
const PpManageConfigs& configs() {
    static const PpManageConfigs c =
        MakePpManageConfigs(words(), MoneyHistoryKind::SalesReturnPayments, u"khjbfl_fkinfo.rmf"_s,
                            BillSearchDialog<Tfrmkhjb_fl_manage_search>());
    return c;
}

} // namespace

const BillListShape& CustomerPpListShape() {
    return configs().shape;
}

const ListConfig& CustomerPpListConfig() {
    return configs().list;
}

const MoneyHistory& CustomerPpPaymentHistory() {
    return configs().history;
}

// Rebate settings are passed beside the list configuration because the rows can be of either kind.
Tfrmkhjb_fl_manage::Tfrmkhjb_fl_manage(QWidget* parent)
    : PpManageWindow(CustomerPpListConfig(), configs().rebate, parent) {}
