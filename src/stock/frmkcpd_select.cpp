/*
 * Sets up the shared picker frame for choosing goods to count, and opens the counted-quantity
 * dialog for a holding or for a line already drafted. The configuration is built once and shared
 * between openings, while what changes from one opening to the next, the draft key and the
 * warehouse, comes through the virtual overrides. pickGoods and editLine set the two PdLine flags,
 * fill the dialog from the row they are given, and refresh the lower grid once it is accepted.
 */
#include "stock/frmkcpd_select.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/ui/modal.h"
#include "stock/frmkcpd_pd.h"
#include "stock/logic/stocktaking_lines.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeStocktakingPickerConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Fields not assigned below keep the value that HoldingPickerConfig gave them, so a change
    // there reaches this picker too.
    PickerConfig c = HoldingPickerConfig();
    c.objectName = u"frmkcpd_select"_s;
    c.caption = u"选择要盘点的商品        (在第一个表格双击或按回车选取要盘点的商品)"_s;
    // Holdings of quantity 0 or below are listed too: they may be counted.
    c.goodsSelect =
        u"select sprkinfo.id,sprkinfo.spbh,sprkinfo.spmc,sprkinfo.peijian,sprkinfo.ys,sprkinfo.dw,"
        u"sprkinfo.cd,kcxx.cbj,sprkinfo.rksl,sprkinfo.ck,sprkinfo.ghs,"_s +
        SavedOrderColumn() + u" from sprkinfo,kcxx"_s;
    c.goodsOrder = u"order by sprkinfo.id"_s;
    c.goodsHint = u"双击或按回车选取商品，单击鼠标右键，弹出快捷菜单！"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"cbj"_s, u"平均进价"_s, 70, right, u"###0.00"_s},
        {u"rksl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"ck"_s, u"盘点仓库"_s, 90, left},
        {u"ghs"_s, u"供货商"_s, 110, left},
    };
    c.staging = false;
    c.drafts = StocktakingDrafts;
    // Undoes the serial column taken over from HoldingPickerConfig: the lines are counted by
    // quantity, and the columns set next include no serial.
    c.serialColumn.clear();
    c.lineColumns = CountedLineColumns();
    c.lineColumns << GridColumn{u"ghs"_s, u"供货商"_s, 110, left}
                  << GridColumn{u"dw"_s, u"单位"_s, 46, centre} << GridColumn{u"cd"_s, u"产地"_s, 66, centre};
    c.noGoods = u"表格内没有要选择的盘点商品！"_s;
    c.editEmpty = u"没有要修改库存盘点明细商品！"_s;
    c.deleteEmpty = u"没有要删除的明细数据！"_s;
    c.deleteQuestion = u"确实要删除当前要盘点的商品？"_s;
    c.deleteAllQuestion = u"确实要删除所有选好的要盘点的商品？"_s;
    c.okEmpty = u"还没有选择要盘点的商品，请在第一个表格内双击或按回车选取！"_s;
    c.keepQuestion = u"表格内所选要盘点的商品是否保存？"_s;
    return c;
}

} // namespace

// Returned by value, so a caller can append its own columns, as the picker does with ghs, dw and
// cd, without changing what others get.
QList<GridColumn> CountedLineColumns() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"cbj"_s, u"成本价"_s, 70, right, u"###0.00"_s},
        {u"kcsl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"pdsl"_s, u"盘点数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"yksl"_s, u"盈亏数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"ykje"_s, u"盈亏金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
    };
}

// Built on the first call and kept until the program ends, so the reference handed to PickerFrame
// stays valid.
const PickerConfig& StocktakingPickerConfig() {
    static const PickerConfig config = makeStocktakingPickerConfig();
    return config;
}

Tfrmkcpd_select::Tfrmkcpd_select(QWidget* parent) : PickerFrame(StocktakingPickerConfig(), parent) {}

QString Tfrmkcpd_select::draftKey() const {
    return StocktakingDraftKey();
}

// goodsSelect names sprkinfo and kcxx side by side, and the spbh equality here is what pairs a
// holding with its cost price; without it every holding would be combined with every kcxx row.
// PdWarehouse is read at the call, so the shared configuration does not fix the warehouse.
SearchCondition Tfrmkcpd_select::fixedCondition() const {
    return {u"sprkinfo.ck=? and sprkinfo.spbh=kcxx.spbh"_s, {PdWarehouse}};
}

void Tfrmkcpd_select::pickGoods(const Row& holding) {
    // Both flags outlive this call, so they are set afresh before the dialog is constructed;
    // otherwise the value left by an earlier editLine would still hold.
    PdLineAddFromPicker = true;
    PdLineEditInBill = false;
    Tfrmkcpd_pd dlg(this);
    dlg.fillFromHolding(holding);
    if (OpenModal(dlg) == QDialog::Accepted)
        lines().refresh();
}

void Tfrmkcpd_select::editLine(const Row& line) {
    PdLineAddFromPicker = false;
    PdLineEditInBill = false;
    Tfrmkcpd_pd dlg(this);
    dlg.fillFromLine(line);
    if (OpenModal(dlg) == QDialog::Accepted)
        lines().refresh();
}
