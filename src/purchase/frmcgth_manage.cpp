/*
 * Describes the purchase return list as data, from the header and line tables to settling, refund
 * records, removal, printing, export and search. PurchaseReturnListShape builds the shape on its
 * first call, and PurchaseReturnListConfig derives from it the ListConfig that the window's
 * constructor uses. The shared list code gets the return's own behaviour as function addresses and
 * dialog types, so this code runs no refund or removal itself.
 */
#include "purchase/frmcgth_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/moneyhistory.h"

using namespace Qt::StringLiterals;

// The static is filled once by the lambda, so callers share one constant object and may keep the
// reference. A change to the lambda's settings applies to all of them.
const BillListShape& PurchaseReturnListShape() {
    static const BillListShape shape = [] {
        BillListShape s;
        s.caption = u"采购退货单管理     (红色行表示“挂帐”)"_s;
        s.size = QSize(784, 449);
        s.hint = u"双击未退款的退货单所在行进行退款操作！"_s;
        s.permissions = u"cggl_cgth_manage"_s;
        s.headerTable = u"thd"_s;
        // Fields have to be listed here to be available to the roles and columns below; for
        // example, wtje is both the open amount's role and a column.
        s.headerFields = {u"thid"_s, u"thrq"_s, u"ghs"_s,   u"tkfs"_s, u"thck"_s, u"ytje"_s,
                          u"yt"_s,   u"wtje"_s, u"thjsr"_s, u"czy"_s,  u"bz"_s};
        s.numberColumn = u"thid"_s;
        s.dateColumn = u"thrq"_s;
        s.partyColumn = u"ghs"_s;
        s.modeColumn = u"tkfs"_s;
        s.dueColumn = u"ytje"_s;
        s.doneColumn = u"yt"_s;
        s.openColumn = u"wtje"_s;
        s.columns = {BillNumberColumn(u"thid"_s, u"退货单号"_s, u"单据合计："_s, true),
                     BillCountColumn(u"thrq"_s, u"退货日期"_s, 80),
                     BillTextColumn(u"ghs"_s, u"供货商"_s, 150),
                     BillTextColumn(u"tkfs"_s, u"退款方式"_s, 60, true),
                     BillTextColumn(u"thck"_s, u"退货仓库"_s, 120),
                     BillMoneyColumn(u"ytje"_s, u"应退金额"_s, 70),
                     BillMoneyColumn(u"yt"_s, u"已退金额"_s, 70),
                     BillMoneyColumn(u"wtje"_s, u"未退金额"_s, 70)};
        // The handler's field is passed in because its name differs between bills: thjsr here,
        // rkjsr on receipts.
        s.columns << BillTailColumns(u"thjsr"_s);

        s.lineTable = SavedReturnLines.view();
        s.lineFields = {u"thid"_s, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s, u"ch_id"_s,
                        u"dj"_s,   u"sl"_s,   u"zje"_s,  u"dw"_s,      u"cd"_s};
        // The price of a return line is in dj, where a receipt line uses jhj, so the field is
        // named along with its title. Members not named here keep their defaults.
        s.lineColumns = BillLineColumns({.numberField = u"thid"_s,
                                         .numberTitle = u"退货单号"_s,
                                         .numberCentred = true,
                                         .nameWidth = 130,
                                         .priceField = u"dj"_s,
                                         .priceTitle = u"单价"_s,
                                         .priceWidth = 62});

        // The fourth value is the fixed text 退货单, where the receipt list names a column instead.
        // The kind selects a supplier refund, not a payment.
        s.settle = BillSettleAction{.name = u"TBtnTuikuan"_s,
                                    .caption = u"退款(&T)"_s,
                                    .hint = u"采购退货供货商退款"_s,
                                    .permission = u"cggl_cgth_manage_tuikuan"_s,
                                    .kind = SettleKind::SupplierRefund,
                                    .fourthText = u"退货单"_s,
                                    .emptyMessage = u"表格内没有要退款的退货单数据！"_s,
                                    .doneMessage = u"该笔退货单已经退过款了！"_s};
        s.records = BillRecordsAction{.name = u"TBtnTuikuan_History"_s,
                                      .caption = u"退款记录(&I)"_s,
                                      .hint = u"查看当前选中退货单的退款历史记录"_s,
                                      .emptyMessage = u"没有采购退货单据！"_s,
                                      .show = &ShowMoneyHistory<Tfrmcgth_tk_history>};
        // No line checks are listed, so no goods line brings a refusal text of its own here,
        // unlike on receipts. The question warns that the refund records go with the return, and
        // %1 in it stands for the bill.
        s.removal = {
            .hint = u"删除当前选中的退货单据！"_s,
            .emptyMessage = u"没有要删除的退货单据！"_s,
            .lineChecks = {},
            .question =
                u"如删除本单据，将会一并删除与本单据相关联的退款记录，\n\n确实要删除本单据【%1】吗？"_s,
            .remove = &RemovePurchaseReturn};

        s.billPrint = &ReturnBillPrint;
        s.printOne = {u"cgthmanage_print"_s, u"打印单个退货单"_s};
        s.printAll = {u"cgthmanage_printall"_s, u"打印所有退货单"_s};
        s.designOne.caption = u"设计单个退货单"_s;
        s.designAll.caption = u"设计所有退货单"_s;
        s.printAllTemplate = u"cgthd_all.rmf"_s;
        s.exporting.confirmQuestion = u"确实要导出采购退货单数据到EXCEL文件吗？"_s;
        s.exporting.fileName = u"采购退货单"_s;

        s.search.groupCaption = u"采购退货查询"_s;
        s.search.comboName = u"Cmbtkfs"_s;
        // The thd prefix keeps header fields apart from those of the line table, which has a thid
        // of its own.
        s.search.criteria = {
            {u"退货单号"_s, u"thd.thid"_s},
            NameCriterion(u"供货商"_s, u"thd.ghs"_s, SupplierNamesSql()),
            NameCriterion(u"退货仓库"_s, u"thd.thck"_s, WarehouseNamesSql()),
            {.caption = u"退货日期"_s, .column = u"thd.thrq"_s, .kind = Criterion::Kind::Dates},
            PayModeCriterion(u"退款方式"_s, u"thd.tkfs"_s),
            NameCriterion(u"经手人"_s, u"thd.thjsr"_s, EmployeeNamesSql())};
        s.search.criteria << BillLineCriteria(u"thd"_s, SavedReturnLines.view());
        // The dialog type is given as a template argument, so the shape holds what is needed to
        // make the search dialog without creating one now.
        s.makeSearch = BillSearchDialog<Tfrmcgth_manage_search>();
        return s;
    }();
    return shape;
}

// Building the configuration calls PurchaseReturnListShape() first, so the order in which the two
// functions are first used doesn't matter.
const ListConfig& PurchaseReturnListConfig() {
    static const ListConfig config = BillListConfig(PurchaseReturnListShape());
    return config;
}
