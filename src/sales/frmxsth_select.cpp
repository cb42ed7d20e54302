/*
 * Sets up the picker from one configuration and moves goods through it in two steps. A sold line
 * picked above, or a staged line picked below, is turned into SoldLineValues and handed to a modal
 * Tfrmxsth_select_add, which does the writing to the staging. On confirmation copyStaged turns the
 * staged lines into draft lines. XsthPickCustomer and XsthPickBillNo must be set beforehand,
 * because the query condition and the draft copy read them when they run.
 */
#include "sales/frmxsth_select.h"

#include "app/logic/dm.h"
#include "kit/ui/modal.h"
#include "masterdata/logic/namelists.h"
#include "purchase/logic/drafts.h"
#include "sales/frmxsth_select_add.h"
#include "sales/logic/sales_return_save.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeSalesReturnPickerConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    PickerConfig c;
    c.objectName = u"frmxsth_select"_s;
    c.caption = u"选择销售退货商品     (在第一个表格双击或按回车选取要退货的商品)"_s;
    PickerSearchBox warehouse = SearchBox(u"Cmbchck"_s, u"出货仓库："_s, u"chck"_s);
    warehouse.listSql = WarehouseNamesSql();
    warehouse.locate = LocateKind::WarehouseInitials;
    warehouse.locateHint = u"输入仓库拼音简码快速定位"_s;
    warehouse.quoteMessage = u"仓库名称栏里不能出现引号，否则无法快速查找！"_s;
    PickerSearchBox colour = SearchBox(u"Cmbys"_s, u"颜　　色："_s, u"ys"_s);
    colour.listSql = ColourNamesSql();
    colour.locate = LocateKind::ColourInitials;
    colour.locateHint = u"输入颜色拼音简码快速定位"_s;
    colour.quoteMessage = u"颜色名称栏里不能出现引号，否则无法快速查找！"_s;
    PickerSearchBox serial = SearchBox(u"Edtch"_s, u"串　　号："_s, u"ch_id"_s);
    // Marks this box as a serial search, unlike the plain text boxes around it.
    serial.serial = true;
    c.searchBoxes = {
        SearchBox(u"Edtspbh"_s, u"商品编号："_s, u"spbh"_s),
        SearchBox(u"Edtspmc"_s, u"商品名称："_s, u"spmc"_s),
        warehouse,
        SearchBox(u"Edtpeijian"_s, u"附带配件："_s, u"peijian"_s),
        colour,
        serial,
    };
    // Lines returned in full stay listed with quantity 0.
    c.goodsTable = u"xsjl"_s;
    // Carries no customer filter of its own; that restriction comes from fixedCondition.
    c.goodsSelect = u"select * from xsjl"_s;
    c.goodsOrder = u"order by id"_s;
    c.goodsColumns = {
        {u"xsid"_s, u"销售单号"_s, 110, centre, {}, GridFooter::label(u"合计："_s)},
        {u"xsrq"_s, u"销售日期"_s, 80, centre, {}, GridFooter::count()},
        {u"spbh"_s, u"商品编号"_s, 80, centre},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"ch_id"_s, u"串号"_s, 130, left},
        {u"dj"_s, u"单价"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"khmc"_s, u"购买客户"_s, 90, left},
        {u"chck"_s, u"出货仓库"_s, 80, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"xsjsr"_s, u"购买经手人"_s, 80, centre},
        {u"czy"_s, u"操作员"_s, 70, centre},
    };
    c.staging = true;
    c.lineColumns = PickedLineColumns(u"单价"_s);
    c.serialColumn = u"ch_id"_s;
    c.noGoods = u"表格内没有要选择的商品！"_s;
    c.editEmpty = u"没有要修改销售退货明细商品！"_s;
    c.deleteEmpty = u"表格里没有可删除的明细数据！"_s;
    c.duplicateSerial = u"选择的退货商品中有重复串号：%1，请检查！"_s;
    c.okEmpty = u"还没有选择明细商品，请在第一个表格内双击或按回车选取！"_s;
    c.keepQuestion = u"表格内所选商品是否要保存？"_s;
    return c;
}

} // namespace

const PickerConfig& SalesReturnPickerConfig() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every picker opened later.
    static const PickerConfig config = makeSalesReturnPickerConfig();
    return config;
}

Tfrmxsth_select::Tfrmxsth_select(QWidget* parent) : PickerFrame(SalesReturnPickerConfig(), parent) {}

// Binds the customer as a parameter, so quotes in a name cannot break the SQL. The value is read
// on each call, not when the picker is built.
SearchCondition Tfrmxsth_select::fixedCondition() const {
    return {u"khmc=?"_s, {XsthPickCustomer}};
}

// The mode flags are set before the dialog opens, because its showEvent and ok() read them. They
// need no reset here: the dialog clears all three in done().
void Tfrmxsth_select::pickGoods(const Row& sold) {
    XsthAddFromPicker = true;
    XsthEditFromPicker = false;
    XsthEditFromBill = false;
    Tfrmxsth_select_add dlg(this);
    dlg.fillSold(SoldLineOf(sold));
    OpenModal(dlg);
}

// Staged lines hold the refund price in jhj and the sale number in djh, hence the two column
// names. The dialog writes to the current row of DM->FDQy_Temp rather than to the row passed here,
// so the two must be the same line.
void Tfrmxsth_select::editLine(const Row& line) {
    XsthAddFromPicker = false;
    XsthEditFromPicker = true;
    XsthEditFromBill = false;
    Tfrmxsth_select_add dlg(this);
    dlg.fillSold(PickedLineOf(line, u"jhj"_s, u"djh"_s));
    OpenModal(dlg);
}

void Tfrmxsth_select::copyStaged() {
    // Each line keeps its sale: the save takes the goods back into the
    // holding it left and the commission back from the salesman.
    CopyStagedLines(DM->db(), SalesReturnDrafts, XsthPickBillNo, SalesReturnDraftKey(), computer());
}
