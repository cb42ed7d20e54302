/*
 * Describes the list of saved sales-out bills as data: one shape names the tables, columns,
 * buttons, texts, prints and search criteria, and the common bill list does the work.
 * SalesOutListConfig turns the shape into the configuration the window is built with. Column names
 * tie the parts together, so a renamed field has to change in the field lists, the grid columns,
 * the roles and the criteria alike.
 */
#include "sales/frmxsck_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "purchase/moneyhistory.h"
#include "sales/logic/sales_remove.h"

using namespace Qt::StringLiterals;

const BillListShape& SalesOutListShape() {
    // The lambda runs once, at the first call; the shape then lives as long as the program, and so
    // do references to it.
    static const BillListShape shape = [] {
        BillListShape s;
        s.caption = u"销售出库单管理     (红色行表示“挂帐”)"_s;
        s.size = QSize(819, 492);
        s.hint = u"双击未收款的销售单所在行进行收款操作！"_s;
        s.permissions = u"xsgl_xsck_manage"_s;
        s.headerTable = u"xsd"_s;
        // A column shown in the grid or given a role below has to be among the fields read here.
        s.headerFields = {u"xsid"_s, u"xsrq"_s, u"chck"_s, u"fkfs"_s,  u"khmc"_s, u"xslx"_s,
                          u"ysje"_s, u"ys"_s,   u"wsje"_s, u"xsjsr"_s, u"czy"_s,  u"bz"_s};
        s.numberColumn = u"xsid"_s;
        s.dateColumn = u"xsrq"_s;
        s.partyColumn = u"khmc"_s;
        s.modeColumn = u"fkfs"_s;
        // These three give the common list its money roles: ysje is the amount due, ys the amount
        // received and wsje what is still open.
        s.dueColumn = u"ysje"_s;
        s.doneColumn = u"ys"_s;
        s.openColumn = u"wsje"_s;
        s.columns = {BillNumberColumn(u"xsid"_s, u"销售单号"_s, u"单据合计："_s),
                     BillCountColumn(u"xsrq"_s, u"销售日期"_s, 80),
                     BillTextColumn(u"chck"_s, u"出货仓库"_s, 120),
                     BillTextColumn(u"fkfs"_s, u"付款方式"_s, 60, true),
                     BillTextColumn(u"khmc"_s, u"客户名称"_s, 150),
                     BillTextColumn(u"xslx"_s, u"销售类型"_s, 66, true),
                     BillMoneyColumn(u"ysje"_s, u"应收金额"_s, 70),
                     BillMoneyColumn(u"ys"_s, u"已收金额"_s, 70),
                     BillMoneyColumn(u"wsje"_s, u"未收金额"_s, 70)};
        s.columns << BillTailColumns(u"xsjsr"_s);

        // The supplier and warehouse of each line are read for the printed bill.
        s.lineTable = SavedSalesLines.view();
        s.lineFields = {u"xsid"_s, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s,  u"ch_id"_s, u"dj"_s,
                        u"sl"_s,   u"zje"_s,  u"dw"_s,   u"cd"_s,      u"ghs"_s, u"chck"_s};
        s.lineColumns = BillLineColumns({.numberField = u"xsid"_s,
                                         .numberTitle = u"销售单号"_s,
                                         .nameWidth = 130,
                                         .priceField = u"dj"_s,
                                         .priceTitle = u"单价"_s});

        // Collecting needs its own permission beside the one for the list. A bill with nothing
        // left to collect gets doneMessage instead of the collection dialog.
        s.settle = BillSettleAction{.name = u"TBtnShouKuan"_s,
                                    .caption = u"收款(&K)"_s,
                                    .hint = u"收取客户的销售款"_s,
                                    .permission = u"xsgl_xsck_manage_shoukuan"_s,
                                    .kind = SettleKind::CustomerCollection,
                                    .fourthColumn = u"chck"_s,
                                    .emptyMessage = u"表格内没有要收款的销售出库单数据！"_s,
                                    .doneMessage = u"该笔销售出库单已经收过款了！"_s};
        s.records = BillRecordsAction{.name = u"TBtnShouKuan_History"_s,
                                      .caption = u"收款记录(&I)"_s,
                                      .hint = u"查看当前选中销售单的收款历史记录"_s,
                                      .emptyMessage = u"没有销售出库单据！"_s,
                                      .show = &ShowMoneyHistory<Tfrmxsck_sk_history>};
        // The line check on ts comes with a message naming the goods code as %1 and the goods name
        // as %2: a sale whose goods have been returned is not deleted. The question warns that the
        // collection records go with the bill, and RemoveSalesOut does the removal.
        s.removal = {
            .hint = u"删除当前选中的销售单据！"_s,
            .emptyMessage = u"没有要删除的销售出库单据！"_s,
            .lineChecks =
                {{u"ts"_s,
                  u"商品编号：%1，商品名称：%2 已产生了销售退货业务，\n\n暂时不能删除与该商品相关的销售出库单！"_s}},
            .question =
                u"如删除本单据，将会一并删除与本单据相关联的收款记录，\n\n确实要删除本单据【%1】吗？"_s,
            .remove = &RemoveSalesOut};

        // The same print definition as in the sales-out window, so a bill printed later follows
        // the one printed at the sale.
        s.billPrint = &SalesOutBillPrint;
        s.printOne = {u"xsckmanage_print"_s, u"打印单个销售单"_s};
        s.printAll = {u"xsckmanage_printall"_s, u"打印所有销售单"_s};
        s.designOne.caption = u"设计单个销售单"_s;
        s.designAll.caption = u"设计所有销售单"_s;
        s.printAllTemplate = u"xsckd_all.rmf"_s;
        s.exporting.confirmQuestion = u"确实要导出销售出库单数据到EXCEL文件吗？"_s;
        s.exporting.fileName = u"销售出库单"_s;

        s.search.groupCaption = u"销售出库查询"_s;
        // The columns carry the table name xsd because the line criteria added below bring in a
        // second source with fields of the same name, such as xsid and chck. The sale types
        // offered must be the words the bill window saves.
        s.search.criteria = {
            {u"销售单号"_s, u"xsd.xsid"_s},
            NameCriterion(u"客户名称"_s, u"xsd.khmc"_s, CustomerNamesSql()),
            NameCriterion(u"出货仓库"_s, u"xsd.chck"_s, WarehouseNamesSql()),
            {.caption = u"销售日期"_s, .column = u"xsd.xsrq"_s, .kind = Criterion::Kind::Dates},
            PayModeCriterion(u"付款方式"_s, u"xsd.fkfs"_s),
            {.caption = u"销售类型"_s,
             .column = u"xsd.xslx"_s,
             .kind = Criterion::Kind::Choice,
             .items = {u"零售"_s, u"批发"_s}},
            NameCriterion(u"经手人"_s, u"xsd.xsjsr"_s, EmployeeNamesSql())};
        // Takes the same view as lineTable above, so the search looks at the lines the list shows.
        s.search.criteria << BillLineCriteria(u"xsd"_s, SavedSalesLines.view());
        s.makeSearch = BillSearchDialog<Tfrmxsck_manage_search>();
        return s;
    }();
    return shape;
}

const ListConfig& SalesOutListConfig() {
    static const ListConfig config = BillListConfig(SalesOutListShape());
    return config;
}
