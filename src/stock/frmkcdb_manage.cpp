/*
 * Describes the list of saved transfers as data for the generic two-mode list. One mode shows a
 * row per transfer with its lines in a second grid, the other a row per line with the header
 * fields repeated. makeShape joins both grids with the search, printing, export and delete
 * settings and passes the whole through FinishModeList. The result is built once and shared by the
 * windows that use it.
 */
#include "stock/frmkcdb_manage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billlist.h"
#include "purchase/billprint.h"
#include "stock/frmkcdb.h"
#include "stock/logic/transfer_remove.h"

using namespace Qt::StringLiterals;

namespace {

GridColumn centred(const QString& field, const QString& title, int width) {
    return BillTextColumn(field, title, width, true);
}

// The goods of a line after its code, in both modes.
QList<GridColumn> lineGoodsColumns() {
    // The goods code is left out because the modes treat it differently: the lines under a bill
    // count their rows in its footer, while the detail mode counts them under the date.
    return {BillTextColumn(u"spmc"_s, u"商品名称"_s, 120),
            BillTextColumn(u"peijian"_s, u"附带配件"_s, 100),
            centred(u"ys"_s, u"颜色"_s, 56),
            BillTextColumn(u"ch_id"_s, u"串号"_s, 110),
            {.field = u"sl"_s,
             .title = u"数量"_s,
             .width = 46,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::sum()},
            centred(u"dw"_s, u"单位"_s, 46),
            centred(u"cd"_s, u"产地"_s, 66)};
}

ListConfig makeBills() {
    ListConfig c;
    c.caption = u"库存调拨单管理"_s;
    c.resizable = true;
    c.size = QSize(819, 492);
    // The first column carries the footer's label and the second the number of rows, so the label
    // and the figure stand side by side.
    c.columns = {BillNumberColumn(u"dbid"_s, u"调拨单号"_s, u"单据合计："_s),
                 BillCountColumn(u"dbrq"_s, u"调拨日期"_s, 80), BillTextColumn(u"dcck"_s, u"调出仓库"_s, 110),
                 BillTextColumn(u"drck"_s, u"调入仓库"_s, 110)};
    c.columns << BillTailColumns(u"jsr"_s);

    DetailGrid d;
    // This select has no where clause and by itself reads the lines of all transfers; dbid is the
    // column that ties a line to its bill.
    d.select = u"select dbid,spbh,spmc,peijian,ys,ch_id,sl,dw,cd,ghs from "_s + SavedTransferLines.view();
    d.columns = {BillNumberColumn(u"dbid"_s, u"调拨单号"_s, u"商品合计："_s),
                 BillCountColumn(u"spbh"_s, u"商品编号"_s, 78)};
    d.columns << lineGoodsColumns();
    c.detail = d;
    return c;
}

ListGrid makeDetails() {
    ListGrid g;
    // arg replaces every %1 with the same table name. The text stops after the from list, so by
    // itself it pairs each header with each line: 3 headers and 5 lines would give 15 rows. The
    // tie on dbid is not part of it.
    g.select = u"select dbd.dbid as dbid,dbd.dbrq as dbrq,dbd.dcck as dcck,dbd.drck as drck,%1.spbh as spbh,"
               u"%1.spmc as spmc,%1.peijian as peijian,%1.ys as ys,%1.ch_id as ch_id,%1.sl as sl,%1.dw as dw,"
               u"%1.cd as cd,dbd.jsr as jsr,dbd.czy as czy,dbd.bz as bz from dbd,%1"_s.arg(SavedTransferLines.name);
    g.columns = {BillNumberColumn(u"dbid"_s, u"调拨单号"_s, u"合计："_s),
                 BillCountColumn(u"dbrq"_s, u"调拨日期"_s, 80), BillTextColumn(u"dcck"_s, u"调出仓库"_s, 100),
                 BillTextColumn(u"drck"_s, u"调入仓库"_s, 100), centred(u"spbh"_s, u"商品编号"_s, 78)};
    g.columns << lineGoodsColumns();
    g.columns << BillTailColumns(u"jsr"_s);
    g.exporting = {.emptyMessage = u"表格内没有要导出的库存调拨数据！"_s,
                   .confirmQuestion = u"确实要导出库存调拨数据到EXCEL文件吗？"_s,
                   .confirmFirst = true,
                   .fileName = u"库存调拨数据"_s};
    g.printing = {u"kcdbd_info.rmf"_s, u"表格内没有要打印的调拨详细数据！"_s, u"    单据总数："_s, true};
    return g;
}

CriterionSearchConfig makeSearch() {
    CriterionSearchConfig c;
    c.groupCaption = u"库存调拨查询"_s;
    c.comboName = u"Cmbtj"_s;
    // The columns carry their table's name because the detail mode reads two tables that both have
    // a dbid, and a bare dbid would be ambiguous there.
    c.criteria = {
        {u"调拨单号"_s, u"dbd.dbid"_s},
        NameCriterion(u"调出仓库"_s, u"dbd.dcck"_s, WarehouseNamesSql()),
        NameCriterion(u"调入仓库"_s, u"dbd.drck"_s, WarehouseNamesSql()),
        {.caption = u"调拨日期"_s, .column = u"dbd.dbrq"_s, .kind = Criterion::Kind::Dates},
        NameCriterion(u"经手人"_s, u"dbd.jsr"_s, EmployeeNamesSql()),
    };
    // Appended between the two lists, so the goods criteria come after the handler and before the
    // serial.
    c.criteria << BillGoodsCriteria(SavedTransferLines.view());
    c.criteria << QList<Criterion>{
        {u"串号"_s, SavedTransferLines.view() + u".ch_id"_s, Criterion::Kind::Serial},
        NameCriterion(u"操作员"_s, u"dbd.czy"_s, OperatorNamesSql()),
        {u"备注"_s, u"dbd.bz"_s},
    };
    return c;
}

ModeListShape makeShape() {
    ModeListShape s;
    s.headerTable = u"dbd"_s;
    s.lineTable = SavedTransferLines.view();
    s.numberColumn = u"dbid"_s;
    // There must be no spaces after the commas: split keeps them, and "dbid, dbrq" would give a
    // field name that starts with a blank.
    s.headerFields = u"dbid,dbrq,dcck,drck,jsr,czy,bz"_s.split(u',');
    s.list = makeBills();
    s.details = makeDetails();
    s.search = makeSearch();
    s.makeSearch = BillSearchDialog<Tfrmkcdb_manage_search>();

    s.billPrint = &TransferBillPrint();
    s.printOne = {u"pop_printsingle"_s, u"打印单个调拨单"_s};
    s.printAll = {u"pop_printall"_s, u"打印所有调拨单"_s};
    s.printDetails = {u"pop_print_dbinfo"_s, u"打印调拨详单数据"_s};
    s.printAllGrid = {u"kcdbd_all.rmf"_s, u"表格内没有要打印的调拨单数据！"_s, u"    单据总数："_s, true};
    // Each design entry names a template that is also printed from: the single bill's in
    // TransferBillPrint, the bill list's in printAllGrid, the details' in makeDetails. Rename a
    // template in both places, or the designer edits a file that is no longer printed. The queries
    // are pointers to members, so no TDM object is needed while the shape is built.
    s.designs = {ModeListDesign(u"pop_designer_dbd"_s, u"设计调拨单报表"_s, u"kcdbd.rmf"_s,
                                u"ckgl_kcdb_manage_designer_dbd"_s, &TDM::FDQuery2),
                 ModeListDesign(u"pop_designer_dbdall"_s, u"设计调拨单报表总表"_s, u"kcdbd_all.rmf"_s,
                                u"ckgl_kcdb_manage_designer_dbdhz"_s, &TDM::FDQuery1),
                 ModeListDesign(u"pop_designer_dbdinfo"_s, u"设计调拨详单报表"_s, u"kcdbd_info.rmf"_s,
                                u"ckgl_kcdb_manage_designer_dbdinfo"_s, &TDM::FDQuery3)};
    s.billExport = {.emptyMessage = u"表格内没有要导出的库存调拨单数据！"_s,
                    .confirmQuestion = u"确实要导出库存调拨数据到EXCEL文件吗？"_s,
                    .confirmFirst = true,
                    .fileName = u"库存调拨数据"_s};

    s.deletePermission = u"ckgl_kcdb_manage_delete"_s;
    // A row in detail mode is one line of a transfer, while a delete takes the whole bill, hence
    // the request to switch modes first.
    s.deleteInDetailMode = u"请点击左上角按钮，切换到“单据模式”下再删除！"_s;
    s.deleteEmpty = u"没有要删除库存调拨单数据！"_s;
    s.deleteQuestion = u"确实要删除本库存调拨单【%1】的数据吗？"_s;
    s.remove = removeTransfer;
    // Comes last because it works on the shape as filled so far; a field set on s afterwards could
    // be missed in the result.
    return FinishModeList(s);
}

} // namespace

// The first call builds the shape and later calls return the same object, so the reference given
// to ModeList stays valid for the life of the window.
const ModeListShape& TransferListShape() {
    static const ModeListShape shape = makeShape();
    return shape;
}

Tfrmkcdb_manage::Tfrmkcdb_manage(QWidget* parent) : ModeList(TransferListShape(), parent) {}
