/*
 * Describes the list of saved sales returns as data for the shared bill list: the header and line
 * tables, their columns, the payment and deletion actions, printing, export and search.
 * `SalesReturnListConfig` turns that description into the configuration of the list. Both are
 * built once, on first use, and returned by reference, so they stay valid and unchanged while the
 * program runs. Most of the entries refer to fields by name, so a renamed field has to be changed
 * wherever it appears here.
 */
#include "sales/frmxsth_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "purchase/moneyhistory.h"
#include "sales/logic/sales_remove.h"

using namespace Qt::StringLiterals;

const BillListShape& SalesReturnListShape() {
    static const BillListShape shape = [] {
        BillListShape s;
        s.caption = u"销售退货单管理     (红色行表示“挂帐”)"_s;
        s.size = QSize(788, 442);
        s.hint = u"双击未付款的销售退货单所在行进行付款操作！"_s;
        s.permissions = u"xsgl_xsth_manage"_s;
        s.headerTable = u"xsthd"_s;
        // The number, date, party, payment and amount columns named below are all among these
        // fields; a field shown in the list has to be read here first.
        s.headerFields = {u"tsid"_s, u"tsrq"_s, u"khmc"_s,  u"shck"_s, u"fkfs"_s, u"yfje"_s,
                          u"yf"_s,   u"wfje"_s, u"tsjsr"_s, u"czy"_s,  u"bz"_s};
        s.numberColumn = u"tsid"_s;
        s.dateColumn = u"tsrq"_s;
        s.partyColumn = u"khmc"_s;
        s.modeColumn = u"fkfs"_s;
        // These three tell the list which amounts are owed, already paid and still unpaid. On a
        // return the shop is the one who owes, so they are amounts payable to the customer.
        s.dueColumn = u"yfje"_s;
        s.doneColumn = u"yf"_s;
        s.openColumn = u"wfje"_s;
        s.columns = {BillNumberColumn(u"tsid"_s, u"销售退货单号"_s, u"单据合计："_s),
                     BillCountColumn(u"tsrq"_s, u"退售日期"_s, 80),
                     BillTextColumn(u"khmc"_s, u"退货客户名称"_s, 130),
                     BillTextColumn(u"shck"_s, u"收货仓库"_s, 120),
                     BillTextColumn(u"fkfs"_s, u"付款方式"_s, 60, true),
                     BillMoneyColumn(u"yfje"_s, u"应付金额"_s, 70),
                     BillMoneyColumn(u"yf"_s, u"已付金额"_s, 70),
                     BillMoneyColumn(u"wfje"_s, u"未付金额"_s, 70)};
        // The trailing columns are shared by the bill lists; only the handler's field differs,
        // here `tsjsr`.
        s.columns << BillTailColumns(u"tsjsr"_s);

        // The sale each line came from is read for the printed return.
        s.lineTable = SavedSalesReturnLines.view();
        // `tsid` is read with each line as well, since it says which return the line belongs to.
        s.lineFields = {u"tsid"_s, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s, u"ch_id"_s,
                        u"dj"_s,   u"sl"_s,   u"zje"_s,  u"dw"_s,      u"cd"_s, u"xsid"_s};
        s.lineColumns = BillLineColumns({.numberField = u"tsid"_s,
                                         .numberTitle = u"销售退货单号"_s,
                                         .codeWidth = 86,
                                         .priceField = u"dj"_s,
                                         .priceTitle = u"单价"_s,
                                         .priceWidth = 60,
                                         .quantityWidth = 42});

        // Settling a return pays the customer, hence the customer payment kind, and it has a
        // permission of its own besides the list's.
        s.settle = BillSettleAction{.name = u"TBtnfukuan"_s,
                                    .caption = u"付款(&F)"_s,
                                    .hint = u"给客户付款"_s,
                                    .permission = u"xsgl_xsth_manage_fukuan"_s,
                                    .kind = SettleKind::CustomerPayment,
                                    .fourthText = u"退货单"_s,
                                    .emptyMessage = u"表格内没有要付款的销售退货单数据！"_s,
                                    .doneMessage = u"该笔销售退货单已经付过款了！"_s};
        // The template argument chooses the history window, so the shared function opens the one
        // for refunds.
        s.records = BillRecordsAction{.name = u"TBtnfukuan_History"_s,
                                      .caption = u"付款记录(&I)"_s,
                                      .hint = u"查看当前选中销售退货单的付款历史记录"_s,
                                      .emptyMessage = u"没有销售退货单据！"_s,
                                      .show = &ShowMoneyHistory<Tfrmxsth_fk_history>};
        // No line checks are listed for this bill. The question warns that the payment records
        // tied to the return go with it, and its %1 stands for the bill.
        s.removal = {
            .hint = u"删除当前选中的销售退货单据！"_s,
            .emptyMessage = u"没有要删除的销售退货单据！"_s,
            .lineChecks = {},
            .question =
                u"如删除本单据，将会一并删除与本单据相关联的付款记录，\n\n确实要删除本单据【%1】吗？"_s,
            .remove = &RemoveSalesReturn};

        // The same print description serves the return window, so a return printed from either
        // place is described alike.
        s.billPrint = &SalesReturnBillPrint;
        s.printOne = {u"cgthmanage_print"_s, u"打印单个销售退货单"_s};
        s.printAll = {u"cgthmanage_printall"_s, u"打印所有销售退货单"_s};
        s.designOne.caption = u"设计单个销售退货单"_s;
        s.designAll.caption = u"设计所有销售退货单"_s;
        s.printAllTemplate = u"xsthd_all.rmf"_s;
        s.exporting.confirmQuestion = u"确实要导出销售退货单数据到EXCEL文件吗？"_s;
        s.exporting.fileName = u"销售退货单"_s;

        s.search.groupCaption = u"销售退货查询"_s;
        // The columns carry their table's name, which keeps them unambiguous when a search also
        // involves the line view, where `tsid` occurs too.
        s.search.criteria = {
            {u"退售单号"_s, u"xsthd.tsid"_s},
            NameCriterion(u"客户名称"_s, u"xsthd.khmc"_s, CustomerNamesSql()),
            NameCriterion(u"收货仓库"_s, u"xsthd.shck"_s, WarehouseNamesSql()),
            {.caption = u"退售日期"_s, .column = u"xsthd.tsrq"_s, .kind = Criterion::Kind::Dates},
            PayModeCriterion(u"付款方式"_s, u"xsthd.fkfs"_s),
            NameCriterion(u"经手人"_s, u"xsthd.tsjsr"_s, EmployeeNamesSql())};
        // Adds criteria on the goods lines, so that a return can also be found by what it
        // contains.
        s.search.criteria << BillLineCriteria(u"xsthd"_s, SavedSalesReturnLines.view());
        s.makeSearch = BillSearchDialog<Tfrmxsth_manage_search>();
        return s;
    }();
    return shape;
}

const ListConfig& SalesReturnListConfig() {
    // Asking for the shape here builds it first if nothing has used it yet, so callers need not
    // keep to any order.
    static const ListConfig config = BillListConfig(SalesReturnListShape());
    return config;
}
