#include "stock/frmkcdb_manage.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/ui/msg.h"
#include "purchase/billlist.h"
#include "purchase/billprint.h"
#include "stock/frmkcdb.h"
#include "stock/logic/transfer_remove.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

const QString BillModeOnly = u"请点击左上角按钮，切换到“单据模式”下再打印！"_s;

GridColumn centred(const QString& field, const QString& title, int width) {
    return BillTextColumn(field, title, width, true);
}

// The goods of a line after its code, in both modes.
QList<GridColumn> lineGoodsColumns() {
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

template <class F> std::function<void(ListWindow&)> onList(F member) {
    return [member](ListWindow& w) { (static_cast<Tfrmkcdb_manage&>(w).*member)(); };
}

ListConfig makeTransferListConfig() {
    ListConfig c;
    c.caption = u"库存调拨单管理"_s;
    c.resizable = true;
    c.size = QSize(819, 492);
    c.name = u"DBGridEh1"_s;
    c.data = &TDM::FDQuery1;
    c.table = u"dbd"_s;
    c.select = u"select dbid,dbrq,dcck,drck,jsr,czy,bz from dbd"_s;
    c.order = u"order by dbid desc"_s;
    c.key = u"dbid"_s;
    c.columns = {BillNumberColumn(u"dbid"_s, u"调拨单号"_s, u"单据合计："_s),
                 BillCountColumn(u"dbrq"_s, u"调拨日期"_s, 80), BillTextColumn(u"dcck"_s, u"调出仓库"_s, 110),
                 BillTextColumn(u"drck"_s, u"调入仓库"_s, 110)};
    c.columns << BillTailColumns(u"jsr"_s);

    DetailGrid d;
    d.name = u"DBGridEh2"_s;
    d.data = &TDM::FDQuery2;
    d.table = u"dbinfo"_s;
    d.select = u"select dbid,spbh,spmc,peijian,ys,ch_id,sl,dw,cd,ghs from dbinfo"_s;
    d.order = u"order by id"_s;
    d.masterColumn = u"dbid"_s;
    d.column = u"dbid"_s;
    d.columns = {BillNumberColumn(u"dbid"_s, u"调拨单号"_s, u"商品合计："_s),
                 BillCountColumn(u"spbh"_s, u"商品编号"_s, 78)};
    d.columns << lineGoodsColumns();
    c.detail = d;

    ListTool change{.name = u"TBtnChange"_s, .caption = u"切换显示模式"_s};
    change.menu = {
        {.name = u"pop_show_danju"_s, .caption = u"单据模式"_s, .run = onList(&Tfrmkcdb_manage::showBills)},
        {.name = u"pop_show_xiangxi"_s,
         .caption = u"详细模式"_s,
         .run = onList(&Tfrmkcdb_manage::showDetails)}};
    ListTool print{.name = u"TBtnPrint"_s, .caption = u"报表打印(&P)"_s};
    print.menu = {{.name = u"pop_printsingle"_s,
                   .caption = u"打印单个调拨单"_s,
                   .run = onList(&Tfrmkcdb_manage::printOne)},
                  {.name = u"pop_printall"_s,
                   .caption = u"打印所有调拨单"_s,
                   .run = onList(&Tfrmkcdb_manage::printAll)},
                  {.name = u"pop_print_dbinfo"_s,
                   .caption = u"打印调拨详单数据"_s,
                   .run = onList(&Tfrmkcdb_manage::printDetails)}};
    auto design = [](const QString& name, const QString& caption, const QString& file,
                     const QString& permission, DataRole rows) {
        const ReportDesign member{file, permission, DesignOrder::PermissionFirst};
        return ListTool{.name = name, .caption = caption, .run = [member, rows](ListWindow& w) {
                            DesignReportTemplate(member, &w, &RoleDataSet(rows));
                        }};
    };
    ListTool designer{.name = u"TBtnDesigner"_s, .caption = u"报表设计(&G)"_s};
    designer.menu = {design(u"pop_designer_dbd"_s, u"设计调拨单报表"_s, u"kcdbd.rmf"_s,
                            u"ckgl_kcdb_manage_designer_dbd"_s, &TDM::FDQuery2),
                     design(u"pop_designer_dbdall"_s, u"设计调拨单报表总表"_s, u"kcdbd_all.rmf"_s,
                            u"ckgl_kcdb_manage_designer_dbdhz"_s, &TDM::FDQuery1),
                     design(u"pop_designer_dbdinfo"_s, u"设计调拨详单报表"_s, u"kcdbd_info.rmf"_s,
                            u"ckgl_kcdb_manage_designer_dbdinfo"_s, &TDM::FDQuery3)};

    c.tools = {change,
               Separator(),
               SearchTool(),
               {.name = u"TBtnRefresh"_s, .caption = u"刷新(&R)"_s, .run = onList(&Tfrmkcdb_manage::reload)},
               {.name = u"TBtnDelete"_s,
                .caption = u"删除(&D)"_s,
                .run = onList(&Tfrmkcdb_manage::removeCurrent),
                .permission = u"ckgl_kcdb_manage_delete"_s},
               Separator(),
               {.name = u"TBtnExport"_s,
                .caption = u"导出Excel(&E)"_s,
                .run = onList(&Tfrmkcdb_manage::exportShown)},
               print,
               designer,
               Separator(),
               CloseTool()};
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        auto& list = static_cast<Tfrmkcdb_manage&>(w);
        return new Tfrmkcdb_manage_search(
            TransferSearchConfig(),
            [&list](const SearchCondition& condition) { return list.applyTransferSearch(condition); }, &w);
    };
    return c;
}

ListGrid makeDetailGrid() {
    ListGrid g;
    g.name = u"DBGridEh3"_s;
    g.data = &TDM::FDQuery3;
    g.select = u"select dbd.dbid,dbd.dbrq,dbd.dcck,dbd.drck,dbinfo.spbh,dbinfo.spmc,dbinfo.peijian,dbinfo.ys,"
               u"dbinfo.ch_id,dbinfo.sl,dbinfo.dw,dbinfo.cd,dbd.jsr,dbd.czy,dbd.bz from dbd,dbinfo"_s;
    g.fixed = {u"dbd.dbid=dbinfo.dbid"_s};
    g.order = u"order by dbd.dbid desc, dbinfo.id"_s;
    g.key = u"dbid"_s;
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

CriterionSearchConfig makeSearchConfig() {
    CriterionSearchConfig c;
    c.groupCaption = u"库存调拨查询"_s;
    c.comboName = u"Cmbtj"_s;
    c.criteria = {
        {u"调拨单号"_s, u"dbd.dbid"_s},
        NameCriterion(u"调出仓库"_s, u"dbd.dcck"_s, u"select ckmc from ckxx order by id"_s),
        NameCriterion(u"调入仓库"_s, u"dbd.drck"_s, u"select ckmc from ckxx order by id"_s),
        {.caption = u"调拨日期"_s, .column = u"dbd.dbrq"_s, .kind = Criterion::Kind::Dates},
        NameCriterion(u"经手人"_s, u"dbd.jsr"_s, u"select xm from ygxx order by gh"_s),
        {u"商品编号"_s, u"dbinfo.spbh"_s},
        {u"商品名称"_s, u"dbinfo.spmc"_s},
        {u"附带配件"_s, u"dbinfo.peijian"_s},
        NameCriterion(u"颜色"_s, u"dbinfo.ys"_s, u"select ysmc from ys order by id"_s),
        NameCriterion(u"单位"_s, u"dbinfo.dw"_s, u"select dwmc from jldw order by id"_s),
        {u"产地"_s, u"dbinfo.cd"_s},
        {u"串号"_s, u"dbinfo.ch_id"_s},
        NameCriterion(u"操作员"_s, u"dbd.czy"_s, u"select czy from operator order by id"_s),
        {u"备注"_s, u"dbd.bz"_s},
    };
    return c;
}

// The bills as a search lists them: those with a line matching, once each.
ListGrid searchedBills() {
    ListGrid g = TransferListConfig();
    g.select =
        u"select distinct dbd.dbid,dbd.dbrq,dbd.dcck,dbd.drck,dbd.jsr,dbd.czy,dbd.bz from dbd,dbinfo"_s;
    g.fixed = {u"dbd.dbid=dbinfo.dbid"_s};
    g.order = u"order by dbd.dbid desc"_s;
    return g;
}

GridExport billExport() {
    return {.emptyMessage = u"表格内没有要导出的库存调拨单数据！"_s,
            .confirmQuestion = u"确实要导出库存调拨数据到EXCEL文件吗？"_s,
            .confirmFirst = true,
            .fileName = u"库存调拨数据"_s};
}

} // namespace

const ListConfig& TransferListConfig() {
    static const ListConfig config = makeTransferListConfig();
    return config;
}

const ListGrid& TransferDetailGrid() {
    static const ListGrid grid = makeDetailGrid();
    return grid;
}

const CriterionSearchConfig& TransferSearchConfig() {
    static const CriterionSearchConfig config = makeSearchConfig();
    return config;
}

Tfrmkcdb_manage::Tfrmkcdb_manage(QWidget* parent) : ListWindow(TransferListConfig(), parent) {
    const ListGrid& spec = TransferDetailGrid();
    DBGridEh3 = new DataGrid(this);
    DBGridEh3->setObjectName(spec.name);
    DBGridEh3->setColumns(spec.columns);
    DBGridEh3->setDataSet(&RoleDataSet(spec.data));
    DBGridEh3->hide();
    addAboveGrids(DBGridEh3);
}

void Tfrmkcdb_manage::showEvent(QShowEvent* event) {
    ListWindow::showEvent(event);
    if (!detailsLoaded_) {
        detailsLoaded_ = true;
        LoadGrid(TransferDetailGrid());
    }
}

void Tfrmkcdb_manage::done(int result) {
    DBGridEh3->clearSort();
    RoleDataSet(TransferDetailGrid().data).close();
    ListWindow::done(result);
}

void Tfrmkcdb_manage::setMode(bool details) {
    detailMode_ = details;
    // The bill grid and its lines share one splitter.
    grid()->parentWidget()->setVisible(!details);
    DBGridEh3->setVisible(details);
}

void Tfrmkcdb_manage::showBills() {
    if (!detailMode_) {
        Msg::info(u"已经是单据模式显示了！"_s, u"提示"_s);
        return;
    }
    setMode(false);
}

void Tfrmkcdb_manage::showDetails() {
    if (detailMode_) {
        Msg::info(u"已经是详细模式显示了！"_s, u"提示"_s);
        return;
    }
    setMode(true);
}

void Tfrmkcdb_manage::reload() {
    if (detailMode_)
        LoadGrid(TransferDetailGrid());
    else
        load();
}

bool Tfrmkcdb_manage::applyTransferSearch(const SearchCondition& condition) {
    return LoadGrid(TransferDetailGrid(), condition) && LoadGrid(searchedBills(), condition);
}

void Tfrmkcdb_manage::removeCurrent() {
    if (detailMode_) {
        Msg::warning(u"请点击左上角按钮，切换到“单据模式”下再删除！"_s, u"提示"_s);
        return;
    }
    if (!hasRows()) {
        Msg::info(u"没有要删除库存调拨单数据！"_s, u"提示"_s);
        return;
    }
    const QString number = list().currentRow().text(u"dbid");
    if (!Msg::yesNo(u"确实要删除本库存调拨单【%1】的数据吗？"_s.arg(number), u"提示"_s))
        return;
    if (!Msg::guard([&] {
            HourglassGuard hourglass;
            removeTransfer(DM->db(), number);
        }))
        return;
    Msg::info(u"单据删除成功！"_s, u"提示"_s);
    // The same queries again: a search in force stays.
    Msg::guard([this] {
        list().refresh();
        DataSet& details = RoleDataSet(TransferDetailGrid().data);
        if (details.isOpen())
            details.refresh();
    });
}

void Tfrmkcdb_manage::printOne() {
    if (detailMode_) {
        Msg::info(BillModeOnly, u"提示"_s);
        return;
    }
    if (!hasRows()) {
        Msg::info(TransferBillPrint().emptyList, u"提示"_s);
        return;
    }
    // The saved transfer prints on the entry window's template, from its row.
    const Row bill = list().currentRow();
    DraftBill d;
    d.number = bill.text(u"dbid");
    d.remark = bill.text(u"bz");
    d.payment = false;
    for (const BillPrintColumn& c : TransferBillPrint().headerMemos)
        d.memos.append({c.memo, bill.text(c.column)});
    Msg::guard([&] {
        PrintDraftBillReport(TransferBillPrint(), d, *DM->FDQuery2, this,
                             [&](Report& r) { r.setMemo(u"Meo_czy", bill.text(u"czy")); });
    });
}

void Tfrmkcdb_manage::printAll() {
    if (detailMode_) {
        Msg::info(BillModeOnly, u"提示"_s);
        return;
    }
    Msg::guard([&] {
        PrintGridReport(list(),
                        {u"kcdbd_all.rmf"_s, u"表格内没有要打印的调拨单数据！"_s, u"    单据总数："_s, true},
                        this);
    });
}

void Tfrmkcdb_manage::printDetails() {
    if (!detailMode_) {
        Msg::info(u"请点击左上角按钮，切换到“详细模式”下再打印！"_s, u"提示"_s);
        return;
    }
    Msg::guard([&] {
        PrintGridReport(RoleDataSet(TransferDetailGrid().data), TransferDetailGrid().printing, this);
    });
}

void Tfrmkcdb_manage::exportShown() {
    Msg::guard([&] {
        if (detailMode_)
            ExportGridToExcel(*DBGridEh3, TransferDetailGrid().exporting);
        else
            ExportGridToExcel(*grid(), billExport());
    });
}
