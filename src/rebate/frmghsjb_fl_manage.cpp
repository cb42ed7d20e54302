/*
 * Configures the list window that shows supplier price-protection and rebate bills together, with
 * its refund action, refund history, search, printing and deletion. Data flows one way: words()
 * names the tables, columns, texts and functions, configs() turns them into the list, its shape,
 * the rebate settings and the history, and the accessors hand those out. The window and the
 * history dialog read their setup from these shared objects, which are built on first use.
 */
#include "rebate/frmghsjb_fl_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "rebate/logic/supplier_pp.h"
#include "rebate/ppframe.h"

using namespace Qt::StringLiterals;

namespace {

// Created once and returned by reference. configs() and the refund history action both read this
// object, so the list and its history dialog speak of the same tables and columns.
const PpManageWords& words() {
    static const PpManageWords w = [] {
        PpManageWords m;
        m.partyTitle = u"供货商名称"_s;
        m.prefix = u"ghsjbfl"_s;
        m.headerTable = u"ghsjbfldtemp"_s;
        m.partyColumn = u"ghsmc"_s;
        m.modeColumn = u"tkfs"_s;
        // The three amounts are the refund due, the part already refunded and the part still open.
        // Their headings are set separately below and must stay in this order of meaning.
        m.dueColumn = u"ytje"_s;
        m.doneColumn = u"yt"_s;
        m.openColumn = u"wtje"_s;
        m.modeTitle = u"退款方式"_s;
        m.dueTitle = u"应退金额"_s;
        m.doneTitle = u"已退金额"_s;
        m.openTitle = u"未退金额"_s;
        m.hint = u"双击未退款的单据所在行进行退款操作！"_s;
        m.partyItems = SupplierNamesSql();
        // The list mixes two kinds of bill in one header table, but their lines are saved in
        // separate tables, so both are needed to show the lines of whichever bill is selected.
        m.ppLineTable = SavedSupplierPpLines.view();
        m.rebateLineTable = SavedSupplierRebateLines.view();
        // Old price, new price and difference exist for price-protection lines. The names yjj and
        // xjj are those the supplier price-protection bill uses for its own grid.
        m.prices = {BillMoneyColumn(u"yjj"_s, u"原单价"_s, 62, false),
                    BillMoneyColumn(u"xjj"_s, u"现单价"_s, 62, false),
                    BillMoneyColumn(u"djc"_s, u"单价差"_s, 62, false)};
        m.rebateAccessoriesTitle = u"附带配件"_s;
        m.ppPrint = &PriceProtectionBillPrint;
        m.rebatePrint = &RebateBillPrint;
        // Designated initializers must follow the order in which BillSettleAction declares its
        // members; a member left out takes its default. The ampersand in the caption makes T the
        // shortcut key, so other buttons of the window should not claim the same letter.
        m.settle = BillSettleAction{.name = u"TBtnTuikuan"_s,
                                    .caption = u"退款(&T)"_s,
                                    .hint = u"供货商退款"_s,
                                    .permission = u"jbfl_ghsjbfl_manage_tk"_s,
                                    .kind = SettleKind::SupplierRefund,
                                    .dialog = u"Tfrmghsytk_tk"_s,
                                    .fourthColumn = u"djlx"_s,
                                    .emptyMessage = u"表格内没有要退款的单据！"_s,
                                    .doneMessage = u"该单据已经退过款了！"_s};
        m.recordsHint = u"供货商退款记录"_s;
        // Calling words() in here is fine because the lambda is only stored now and runs later.
        // Calling it directly while w is still being built would re-enter the initialization of
        // the same static, which is undefined behaviour.
        m.showRecords = [](const QString& billNo, QWidget* parent) {
            return ShowPpMoneyRecords<Tfrmghsjbfl_tk_history>(words(), billNo, parent);
        };
        m.remove = &removeSupplierPpBill;
        m.recordsCaption = u"退款记录(&I)"_s;
        m.caption = u"供货商价保、返利综合查询     (红色行表示“挂帐”)"_s;
        m.noBills = u"没有供货商价保、返利单据，无法查询！"_s;
        m.noRecords = u"该供货商价保、返利单没有退款记录！"_s;
        m.deleteEmpty = u"没有要删除的供货商价保、返利单数据！"_s;
        // %1 takes the bill number. The text warns that the linked refund records go too, so it
        // has to stay true to what the function in m.remove does.
        m.deleteQuestion =
            u"如删除本单据，将会一并删除与本单据相关联的退款记录，\n\n确实要删除本单据【%1】吗？"_s;
        m.printEmpty = u"表格内没有要打印的供货商价保、返利单据！"_s;
        m.exportQuestion = u"确实要导出供货商价保、返利单数据到EXCEL文件吗？"_s;
        m.exportFileName = u"供货商价保返利数据"_s;
        m.searchGroup = u"供货商价保、返利查询"_s;
        m.historyCaption = u"供货商价保、返利退款记录"_s;
        m.historyFooter = u"退款单合计："_s;
        m.historyExportQuestion = u"确实要导出供货商价保、返利退款数据到EXCEL文件吗？"_s;
        m.historyFileName = u"供货商价保、返利退款记录"_s;
        return m;
    }();
    return w;
}

// Calling words() as an argument completes that object before this one is built. The search dialog
// class is fixed here through the template argument, the history class in words().
const PpManageConfigs& configs() {
    static const PpManageConfigs c =
        MakePpManageConfigs(words(), MoneyHistoryKind::ReturnRefunds, u"ghsjbfl_tkinfo.rmf"_s,
                            BillSearchDialog<Tfrmghsjb_fl_manage_search>());
    return c;
}

} // namespace

const BillListShape& SupplierPpListShape() {
    return configs().shape;
}

const ListConfig& SupplierPpListConfig() {
    return configs().list;
}

const MoneyHistory& SupplierPpRefundHistory() {
    return configs().history;
}

// The base takes the list configuration and, apart from it, the settings for rebate bills, since
// one window serves both kinds.
Tfrmghsjb_fl_manage::Tfrmghsjb_fl_manage(QWidget* parent)
    : PpManageWindow(SupplierPpListConfig(), configs().rebate, parent) {}
