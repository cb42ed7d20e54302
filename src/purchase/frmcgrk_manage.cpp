/*
 * Describes the purchase receipt list as data: the tables and fields it reads, how they are shown,
 * and what settling, payment records, removal, printing, export and search use. ReceiptListShape
 * builds the shape once, and ReceiptListConfig turns it into the ListConfig that the list window
 * is constructed with. Actions come in as function addresses and template instances, such as
 * RemoveReceipt, so changing how the list acts mostly means changing which function or text is
 * named here.
 */
#include "purchase/frmcgrk_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/moneyhistory.h"

using namespace Qt::StringLiterals;

const BillListShape& ReceiptListShape() {
    static const BillListShape shape = [] {
        BillListShape s;
        s.caption = u"采购入库单管理     (红色行表示“挂帐”)"_s;
        s.size = QSize(819, 492);
        s.hint = u"双击未付款的入库单所在行进行付款操作！"_s;
        s.permissions = u"cggl_cgrk_manage"_s;
        s.headerTable = u"rkd"_s;
        // The role columns and the display columns below pick from these names, so a field renamed
        // here has to be renamed there as well.
        s.headerFields = {u"rkid"_s, u"rkrq"_s, u"ghs"_s,   u"fkfs"_s, u"shck"_s, u"yfje"_s,
                          u"yf"_s,   u"wfje"_s, u"rkjsr"_s, u"czy"_s,  u"bz"_s};
        // Maps the receipt's own field names to roles that the return list fills with other names:
        // the amount still open is wfje here and wtje there.
        s.numberColumn = u"rkid"_s;
        s.dateColumn = u"rkrq"_s;
        s.partyColumn = u"ghs"_s;
        s.modeColumn = u"fkfs"_s;
        s.dueColumn = u"yfje"_s;
        s.doneColumn = u"yf"_s;
        s.openColumn = u"wfje"_s;
        s.columns = {BillNumberColumn(u"rkid"_s, u"入库单号"_s, u"单据合计："_s),
                     BillCountColumn(u"rkrq"_s, u"入库日期"_s, 80),
                     BillTextColumn(u"ghs"_s, u"供货商"_s, 150),
                     BillTextColumn(u"fkfs"_s, u"付款方式"_s, 60, true),
                     BillTextColumn(u"shck"_s, u"收货仓库"_s, 120),
                     BillMoneyColumn(u"yfje"_s, u"应付金额"_s, 70),
                     BillMoneyColumn(u"yf"_s, u"已付金额"_s, 70),
                     BillMoneyColumn(u"wfje"_s, u"未付金额"_s, 70)};
        s.columns << BillTailColumns(u"rkjsr"_s);

        // The search criteria further down use the same SavedReceiptLines view, so the list and
        // its search work on one line table.
        s.lineTable = SavedReceiptLines.view();
        s.lineFields = {u"rkid"_s, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s, u"ch_id"_s,
                        u"jhj"_s,  u"sl"_s,   u"zje"_s,  u"dw"_s,      u"cd"_s};
        // Designated initialisers must follow the order in which the members are declared; a
        // member left out keeps its default.
        s.lineColumns = BillLineColumns({.numberField = u"rkid"_s,
                                         .numberTitle = u"入库单号"_s,
                                         .serialCentred = true,
                                         .priceField = u"jhj"_s,
                                         .priceTitle = u"进货价"_s});

        s.settle = BillSettleAction{.name = u"TBtnFukuan"_s,
                                    .caption = u"付款(&F)"_s,
                                    .hint = u"给供货商付款"_s,
                                    .permission = u"cggl_cgrk_manage_fukuan"_s,
                                    .kind = SettleKind::SupplierPayment,
                                    .fourthColumn = u"shck"_s,
                                    .emptyMessage = u"表格内没有要付款的入库单数据！"_s,
                                    .doneMessage = u"该笔入库单已经付过款了！"_s};
        s.records = BillRecordsAction{.name = u"TBtnFukuan_history"_s,
                                      .caption = u"付款记录(&I)"_s,
                                      .hint = u"查看当前选中入库单的付款历史记录"_s,
                                      .emptyMessage = u"没有采购入库单据！"_s,
                                      .show = &ShowMoneyHistory<Tfrmcgrk_fk_history>};
        // Each line check pairs a key with its refusal text, where %1 is the goods number and %2
        // the goods name. In the question %1 stands for the bill.
        s.removal = {
            .hint = u"删除当前选中的入库单据！"_s,
            .emptyMessage = u"没有要删除的入库单据！"_s,
            .lineChecks =
                {{u"tk"_s,
                  u"商品编号：%1，商品名称：%2 已产生了采购退货业务，\n\n暂时不能删除与该商品相关的入库单！"_s},
                 {u"xs"_s,
                  u"商品编号：%1，商品名称：%2 已产生了销售出库业务，\n\n暂时不能删除与该商品相关的入库单！"_s}},
            .question =
                u"如删除本单据，将会一并删除与本单据相关联的付款记录，\n\n确实要删除本单据【%1】吗？"_s,
            .remove = &RemoveReceipt};

        s.billPrint = &ReceiptBillPrint;
        s.printOne = {u"cgrkmanage_print"_s, u"打印单个入库单"_s};
        s.printAll = {u"cgrkmanage_printall"_s, u"打印所有入库单"_s};
        s.designOne.caption = u"设计单个入库单"_s;
        s.designAll.caption = u"设计所有入库单"_s;
        s.printAllTemplate = u"cgrkd_all.rmf"_s;
        s.exporting.confirmQuestion = u"确实要导出采购入库单数据到EXCEL文件吗？"_s;
        s.exporting.fileName = u"采购入库单"_s;

        s.search.groupCaption = u"采购入库查询"_s;
        // Header columns carry the rkd prefix because the line table has an rkid field too, and a
        // bare name could be ambiguous once line criteria are added.
        s.search.criteria = {
            {u"入库单号"_s, u"rkd.rkid"_s},
            NameCriterion(u"供货商"_s, u"rkd.ghs"_s, SupplierNamesSql()),
            NameCriterion(u"收货仓库"_s, u"rkd.shck"_s, WarehouseNamesSql()),
            {.caption = u"入库日期"_s, .column = u"rkd.rkrq"_s, .kind = Criterion::Kind::Dates},
            PayModeCriterion(u"付款方式"_s, u"rkd.fkfs"_s),
            NameCriterion(u"经手人"_s, u"rkd.rkjsr"_s, u"select xm from ygxx order by id"_s)};
        s.search.criteria << BillLineCriteria(u"rkd"_s, SavedReceiptLines.view());
        s.makeSearch = BillSearchDialog<Tfrmcgrk_manage_search>();
        return s;
    }();
    return shape;
}

// Calling ReceiptListShape() in the initialiser makes sure the shape exists before the
// configuration is derived from it, whichever function is called first.
const ListConfig& ReceiptListConfig() {
    static const ListConfig config = BillListConfig(ReceiptListShape());
    return config;
}
