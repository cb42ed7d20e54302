/*
 * Describes the list of saved stocktaking bills as data for the shared two-mode list window. One
 * mode lists the bills with a detail grid of their lines, the other lists lines joined with the
 * header fields of their bill. makeShape gathers both modes with the search, printing, export and
 * delete settings, and FinishModeList completes the result. The window's constructor does nothing
 * but hand over the finished shape, so a change in behaviour is mostly a change of the values
 * here.
 */
#include "stock/frmkcpdmanage.h"

#include "app/logic/savedlines.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billlist.h"
#include "purchase/billprint.h"
#include "stock/frmkcpd.h"
#include "stock/logic/stocktaking_remove.h"

using namespace Qt::StringLiterals;

namespace {

GridColumn centred(const QString& field, const QString& title, int width) {
    return BillTextColumn(field, title, width, true);
}

GridColumn quantity(const QString& field, const QString& title) {
    return {.field = field,
            .title = title,
            .width = 60,
            .alignment = Qt::AlignCenter,
            .footer = GridFooter::sum()};
}

// The goods and the count of a line after its code, in both modes.
QList<GridColumn> lineCountColumns() {
    // These field names must be returned by both selects: the detail grid of makeBills reads them
    // under their own names, and makeDetails gives them the same names as aliases. A column added
    // here therefore needs a field in both.
    return {BillTextColumn(u"spmc"_s, u"商品名称"_s, 120),
            BillTextColumn(u"peijian"_s, u"附带配件"_s, 100),
            centred(u"ys"_s, u"颜色"_s, 56),
            BillMoneyColumn(u"cbj"_s, u"平均进价"_s, 70, false),
            quantity(u"kcsl"_s, u"库存数量"_s),
            quantity(u"pdsl"_s, u"盘点数量"_s),
            quantity(u"yksl"_s, u"盈亏数量"_s),
            BillMoneyColumn(u"ykje"_s, u"盈亏金额"_s, 80)};
}

ListConfig makeBills() {
    ListConfig c;
    c.caption = u"库存盘点单管理"_s;
    c.resizable = true;
    c.size = QSize(819, 492);
    c.columns = {BillNumberColumn(u"pddh"_s, u"盘点单号"_s, u"单据合计："_s),
                 BillCountColumn(u"pdrq"_s, u"盘点日期"_s, 80),
                 BillTextColumn(u"pdck"_s, u"盘点仓库"_s, 110),
                 centred(u"pdr"_s, u"盘点人"_s, 70),
                 centred(u"czy"_s, u"操作员"_s, 70),
                 BillTextColumn(u"bz"_s, u"备注"_s, 150)};

    DetailGrid d;
    d.select = u"select pddh,spbh,spmc,peijian,ys,cbj,kcsl,pdsl,yksl,ykje,cd,dw,ghs from "_s +
               SavedStocktakingLines.view();
    d.columns = {BillNumberColumn(u"pddh"_s, u"盘点单号"_s, u"商品合计："_s),
                 BillCountColumn(u"spbh"_s, u"商品编号"_s, 78)};
    d.columns << lineCountColumns() << centred(u"cd"_s, u"产地"_s, 66) << centred(u"dw"_s, u"单位"_s, 46);
    c.detail = d;
    return c;
}

ListGrid makeDetails() {
    ListGrid g;
    // The arg call replaces every %1 with the line table's name, which serves both in the from
    // clause and as the prefix of the line fields. The aliases bring the qualified fields back to
    // the bare names that the grid columns use. The condition tying a line to its bill is not part
    // of this text.
    g.select =
        u"select pdd.pddh as pddh,pdd.pdrq as pdrq,pdd.pdck as pdck,%1.spbh as spbh,%1.spmc as spmc,"
        u"%1.peijian as peijian,%1.ys as ys,%1.cbj as cbj,%1.kcsl as kcsl,%1.pdsl as pdsl,%1.yksl as yksl,"
        u"%1.ykje as ykje,%1.dw as dw,%1.cd as cd,pdd.pdr as pdr,pdd.czy as czy,pdd.bz as bz "
        u"from pdd,%1"_s.arg(SavedStocktakingLines.name);
    g.columns = {BillNumberColumn(u"pddh"_s, u"盘点单号"_s, u"合计："_s),
                 BillCountColumn(u"pdrq"_s, u"盘点日期"_s, 80), BillTextColumn(u"pdck"_s, u"盘点仓库"_s, 100),
                 centred(u"spbh"_s, u"商品编号"_s, 78)};
    g.columns << lineCountColumns();
    g.columns << centred(u"dw"_s, u"单位"_s, 46) << centred(u"cd"_s, u"产地"_s, 66)
              << centred(u"pdr"_s, u"盘点人"_s, 70) << centred(u"czy"_s, u"操作员"_s, 70)
              << BillTextColumn(u"bz"_s, u"备注"_s, 150);
    g.exporting = {.emptyMessage = u"表格内没有要导出的库存盘点数据！"_s,
                   .confirmQuestion = u"确实要导出盘点数据到EXCEL文件吗？"_s,
                   .confirmFirst = true,
                   .fileName = u"库存盘点数据"_s};
    g.printing = {u"kcpdd_info.rmf"_s, u"表格内没有要打印的盘点详细数据！"_s, u"    单据总数："_s, true};
    return g;
}

CriterionSearchConfig makeSearch() {
    CriterionSearchConfig c;
    c.groupCaption = u"库存盘点查询"_s;
    c.comboName = u"Cmbtj"_s;
    // The columns carry the pdd prefix because the detail select joins the bill table with the
    // line table, where a bare pddh could mean either one. The order of the entries is the order
    // of the criteria, which is why the goods criteria are appended before the operator and the
    // remark.
    c.criteria = {
        {u"盘点单号"_s, u"pdd.pddh"_s},
        {.caption = u"盘点日期"_s, .column = u"pdd.pdrq"_s, .kind = Criterion::Kind::Dates},
        NameCriterion(u"盘点仓库"_s, u"pdd.pdck"_s, WarehouseNamesSql()),
        NameCriterion(u"盘点人"_s, u"pdd.pdr"_s, EmployeeNamesSql()),
    };
    c.criteria << BillGoodsCriteria(SavedStocktakingLines.view());
    c.criteria << QList<Criterion>{
        NameCriterion(u"操作员"_s, u"pdd.czy"_s, OperatorNamesSql()),
        {u"备注"_s, u"pdd.bz"_s},
    };
    return c;
}

ModeListShape makeShape() {
    ModeListShape s;
    s.headerTable = u"pdd"_s;
    s.lineTable = SavedStocktakingLines.view();
    s.numberColumn = u"pddh"_s;
    // Split at the bare comma, so the text must hold no spaces: "pddh, pdrq" would yield a field
    // named " pdrq" with a leading blank.
    s.headerFields = u"pddh,pdrq,pdck,pdr,czy,bz"_s.split(u',');
    s.list = makeBills();
    s.details = makeDetails();
    s.search = makeSearch();
    s.makeSearch = BillSearchDialog<Tfrmkcpdmanage_search>();

    // The shape keeps an address, so StocktakingBillPrint must return a reference to an object
    // that lives as long as the shape does.
    s.billPrint = &StocktakingBillPrint();
    s.printOne = {u"pop_printsingle"_s, u"打印单个盘点单"_s};
    s.printAll = {u"pop_printall"_s, u"打印所有盘点单"_s};
    s.printDetails = {u"pop_print_pddinfo"_s, u"打印盘点详单数据"_s};
    s.printAllGrid = {u"kcpdd_all.rmf"_s, u"表格内没有要打印的盘点单数据！"_s, u"    单据总数："_s, true};
    // The report files named here must stay the same as those used for printing: kcpdd_all.rmf
    // also stands in printAllGrid and kcpdd_info.rmf in makeDetails. If one side is renamed alone,
    // the user designs a report that is not the one printed. The datasets are given as member
    // pointers, so building the shape does not touch the data module itself.
    s.designs = {ModeListDesign(u"pop_designer_pdd"_s, u"设计盘点单报表"_s, u"kcpdd.rmf"_s,
                                u"ckgl_kcpd_manage_designer_pdd"_s, &TDM::FDQuery2),
                 ModeListDesign(u"pop_designer_pddall"_s, u"设计盘点单报表总表"_s, u"kcpdd_all.rmf"_s,
                                u"ckgl_kcpd_manage_designer_pddhz"_s, &TDM::FDQuery1),
                 ModeListDesign(u"pop_designer_pddinfo"_s, u"设计盘点详单报表"_s, u"kcpdd_info.rmf"_s,
                                u"ckgl_kcpd_manage_designer_pddinfo"_s, &TDM::FDQuery3)};
    // The same texts and file name stand in the exporting part of makeDetails, so a new wording
    // has to be entered in both places to keep the two modes alike.
    s.billExport = {.emptyMessage = u"表格内没有要导出的库存盘点数据！"_s,
                    .confirmQuestion = u"确实要导出盘点数据到EXCEL文件吗？"_s,
                    .confirmFirst = true,
                    .fileName = u"库存盘点数据"_s};
    s.wrongModeIcon = Msg::Icon::Warning;

    s.deletePermission = u"ckgl_kcpd_manage_delete"_s;
    s.deleteInDetailMode = u"请点击左上角按钮，切换到“单据模式”下再删除盘点单！"_s;
    s.deleteEmpty = u"没有要删除盘点单数据！"_s;
    s.deleteQuestion = u"确实要删除本库存盘点单【%1】的数据吗？"_s;
    s.remove = removeStocktaking;
    // The value to use is the one FinishModeList returns, not s as filled in above.
    return FinishModeList(s);
}

} // namespace

// The shape is built on the first call and shared by later windows, so nothing that depends on a
// single window may be put into it.
const ModeListShape& StocktakingListShape() {
    static const ModeListShape shape = makeShape();
    return shape;
}

Tfrmkcpdmanage::Tfrmkcpdmanage(QWidget* parent) : ModeList(StocktakingListShape(), parent) {}
