/*
 * Picks stock holdings of the shipping warehouse for a sales-out bill and stages them as lines to
 * sell. The configuration supplies the select and the columns, and `fixedCondition` adds the
 * warehouse and the join to the goods table. A picked holding opens the entry dialog and a staged
 * line the edit dialog, each filled with the price and the quantity still available. Confirming
 * copies the staged lines to the bill. The warehouse, bill number and price kind come from shared
 * XsckPick values, which must be set before the picker is used.
 */
#include "sales/frmxssp_select.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/logic/drafts.h"
#include "sales/frmxssp_select_add.h"
#include "sales/frmxssp_select_edit.h"
#include "sales/logic/sales_save.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeSalesPickerConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Starts from the general holding picker, so whatever is not set here keeps that picker's
    // value.
    PickerConfig c = HoldingPickerConfig();
    c.objectName = u"frmxssp_select"_s;
    c.caption = u"选择销售商品   (在第一个表格双击或按回车选取要销售的商品)"_s;
    // There is no join condition in this text; `fixedCondition` brings it. Without it each holding
    // would be paired with every row of kcxx.
    c.goodsSelect = u"select sprkinfo.spbh,sprkinfo.spmc,sprkinfo.peijian,sprkinfo.ys,\n"
                    "sprkinfo.dw,sprkinfo.cd,kcxx.bxsj,sprkinfo.rksl,kcxx.sj,kcxx.pfj,\n"
                    "kcxx.zjjhrq,sprkinfo.ghs from sprkinfo,kcxx"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"bxsj"_s, u"保修时间(月)"_s, 80, centre, u"##个月"_s},
        {u"rksl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"sj"_s, u"预设售价"_s, 70, right, u"###0.00"_s},
        {u"pfj"_s, u"预设批发价"_s, 70, right, u"###0.00"_s},
        {u"zjjhrq"_s, u"最近进货日期"_s, 90, centre},
        {u"ghs"_s, u"供货商"_s, 110, left},
    };
    c.editEmpty = u"没有要修改销售明细商品！"_s;
    c.duplicateSerial = u"选择的销售商品中有重复串号：%1，请检查！"_s;
    return c;
}

} // namespace

const PickerConfig& SalesPickerConfig() {
    static const PickerConfig config = makeSalesPickerConfig();
    return config;
}

Tfrmxssp_select::Tfrmxssp_select(QWidget* parent) : PickerFrame(SalesPickerConfig(), parent) {}

SearchCondition Tfrmxssp_select::fixedCondition() const {
    return {u"sprkinfo.ck=? and sprkinfo.spbh=kcxx.spbh"_s, {XsckPickWarehouse}};
}

void Tfrmxssp_select::pickGoods(const Row& holding) {
    // A holding without stock is refused before any dialog opens.
    if (holding.integer(u"rksl") <= 0) {
        Msg::info(u"库存数量为0，暂时不能售出！"_s, u"提示"_s);
        return;
    }
    Db& db = DM->db();
    // With 10 in the holding, 3 of the goods item staged on this computer and 2 already on the
    // bill, 5 are available.
    SaleLineValues v = StockLineValuesOf(holding, true);
    // What is neither staged now nor on the bill already, from any holding
    // of the goods item.
    v.available = holding.integer(u"rksl") - StagedQuantity(db, v.spbh, computer()) -
                  DraftedQuantity(db, SalesDrafts, v.spbh, SalesDraftKey());
    // The suggested price is the wholesale one or the retail one, depending on how the bill sells.
    v.price = holding.money(XsckPickWholesale ? u"pfj" : u"sj").toString();
    QStringList serials;
    // Only serials of this very holding are offered: same goods item, same warehouse and same
    // supplier.
    for (const Row& r : db.query(u"select ch_id from spch where spbh=? and ck=? and ghs=? order by id"_s,
                                 {v.spbh, XsckPickWarehouse, v.supplier})
                            .rows)
        serials << r.text(u"ch_id");
    Tfrmxssp_select_add dlg(this);
    dlg.fill(v);
    dlg.setSerials(serials);
    OpenModal(dlg);
}

void Tfrmxssp_select::editLine(const Row& line) {
    // The edit dialog also serves the bill's own lines, so it must be told that this one is a
    // staged line.
    XsspEditFromBill = false;
    Db& db = DM->db();
    // With 8 in the holding and 3 of them drafted on the bill, the dialog gets 5 as available.
    SaleLineValues v = StockLineValuesOf(line, true);
    // The staged line's own holding, less what the bill takes from it; the
    // dialog's OK counts the staged lines of that holding.
    v.available =
        HoldingQuantity(db, v.spbh, v.supplier, XsckPickWarehouse) - SalesDraftedFrom(db, v.spbh, v.supplier);
    // A staged line carries its selling price in `jhj`.
    v.price = PriceBoxText(line.money(u"jhj"));
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    Tfrmxssp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmxssp_select::copyStaged() {
    // Each line keeps the supplier of its holding: the save lowers that
    // holding and a later return goes back to it.
    CopyStagedLines(DM->db(), SalesDrafts, XsckPickBillNo, SalesDraftKey(), computer());
}
