/*
 * Adapts the shared picker to stock transfers: the upper list shows holdings of the source
 * warehouse, the lower one the lines staged so far. Picking a holding or editing a staged line
 * gathers its values and opens a modal dialog on them; copyStaged() finally hands the picks to the
 * transfer's draft. The source warehouse and bill number are globals read at each step, so they
 * must be set before the picker opens and stay put while it is in use.
 */
#include "stock/frmdbsp_select.h"

#include "app/logic/dm.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/logic/drafts.h"
#include "stock/logic/transfer_save.h"
#include "stock/transferlinedialog.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeTransferPickerConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    // Starts from the configuration shared by pickers over holdings; whatever is not assigned
    // below keeps its value from there.
    PickerConfig c = HoldingPickerConfig();
    c.objectName = u"frmdbsp_select"_s;
    c.caption = u"选择调拨商品      (在第一个表格双击或按回车选取要调拨的商品)"_s;
    // Showing all lists holdings whose goods item is gone too; the initials
    // come from the goods item where there is one. The stock check box and
    // the search list only what a transfer can move: a holding without its
    // goods item would be refused at the save.
    c.goodsSelect = u"select sprkinfo.*, kcxx.pyjm from sprkinfo left join kcxx on kcxx.spbh=sprkinfo.spbh"_s;
    c.pickableCondition = u"kcxx.spbh is not null"_s;
    c.goodsOrder = u"order by sprkinfo.id"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"rksl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"ck"_s, u"所在仓库"_s, 90, left},
        {u"ghs"_s, u"供货商"_s, 110, left},
    };
    c.lineColumns = {
        {u"ch_id"_s, u"串号"_s, 130, left, {}, GridFooter::label(u"合计："_s)},
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::count()},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"ghs"_s, u"供货商"_s, 110, left},
    };
    c.noGoods = u"表格内没有要选择调拨的商品！"_s;
    c.editEmpty = u"没有要修改库存调拨明细商品！"_s;
    c.duplicateSerial = u"选择的调拨商品中有重复串号：%1，请检查！"_s;
    c.keepQuestion = u"表格内所选调拨商品是否要保存？"_s;
    return c;
}

} // namespace

const PickerConfig& TransferPickerConfig() {
    static const PickerConfig config = makeTransferPickerConfig();
    return config;
}

Tfrmdbsp_select::Tfrmdbsp_select(QWidget* parent) : PickerFrame(TransferPickerConfig(), parent) {}

// Limits the goods list to the source warehouse. The column carries its table name because the
// select joins two tables, and the value is bound when this is called, not when the configuration
// was built.
SearchCondition Tfrmdbsp_select::fixedCondition() const {
    return {u"sprkinfo.ck=?"_s, {DbSourceWarehouse}};
}

void Tfrmdbsp_select::pickGoods(const Row& holding) {
    // An empty holding stops here, before the serials are queried or a dialog opens.
    if (holding.integer(u"rksl") == 0) {
        Msg::warning(u"库存数量为0，无法调拨！"_s, u"错误"_s);
        return;
    }
    StockLineValues v = StockLineValuesOf(holding, true);
    v.available = holding.integer(u"rksl");
    QStringList serials;
    // All three keys are needed: the same article may lie in another warehouse or come from
    // another supplier, and those handsets are not part of this holding. Goods without serials
    // give an empty list, and the dialog still opens.
    for (const Row& r : DM->db()
                            .query(u"select ch_id from spch where spbh=? and ck=? and ghs=? order by id"_s,
                                   {v.spbh, DbSourceWarehouse, v.supplier})
                            .rows)
        serials << r.text(u"ch_id");
    Tfrmdbsp_select_add dlg(this);
    dlg.fill(v);
    dlg.setSerials(serials);
    OpenModal(dlg);
}

void Tfrmdbsp_select::editLine(const Row& line) {
    // Set before the dialog is built, since the flag is global and may still be true from editing
    // a line of the bill.
    DbLineEditInBill = false;
    StockLineValues v = StockLineValuesOf(line, true);
    // A staged line carries its own quantity, sl, and not that of the holding, so the stock is
    // looked up again. With 2 staged from a holding of 5, the dialog gets 5 as available and 2 as
    // the quantity.
    v.available = HoldingQuantity(DM->db(), v.spbh, v.supplier, DbSourceWarehouse);
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    Tfrmdbsp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmdbsp_select::copyStaged() {
    // The computer name tells whose picks to copy, and the draft key says under which draft they
    // are filed.
    CopyTransferPicks(DM->db(), DbBillNo, TransferDraftKey(), DbSourceWarehouse, computer());
}
