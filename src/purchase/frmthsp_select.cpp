/*
 * Adapts the picker frame to purchase returns, where the upper table lists holdings of one
 * supplier in one warehouse. The globals CgthPickSupplier, CgthPickWarehouse and CgthPickBillNo
 * must be set beforehand: the first two limit the holdings and serials offered, the third names
 * the return that receives the staged lines. The overrides work out how much may still go back and
 * pass it to the entry and edit dialogs.
 */
#include "purchase/frmthsp_select.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/frmthsp_select_add.h"
#include "purchase/frmthsp_select_edit.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/return_save.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeReturnPickerConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Starts from the common holdings setup, so the assignments have to follow this line to take
    // effect over its values.
    PickerConfig c = HoldingPickerConfig();
    c.objectName = u"frmthsp_select"_s;
    c.caption = u"选择退货商品      (在第一个表格双击或按回车选取要退货的商品)"_s;
    // Names two tables without joining them; the join on spbh comes from fixedCondition. Without
    // that condition each holding would be paired with every row of kcxx.
    c.goodsSelect =
        u"select sprkinfo.spbh,sprkinfo.spmc,sprkinfo.peijian,sprkinfo.ys,sprkinfo.dw,sprkinfo.cd,"
        "sprkinfo.rksl,kcxx.cbj,kcxx.zjjhrq from sprkinfo,kcxx"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"rksl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"cbj"_s, u"平均进价"_s, 70, right, u"###0.00"_s},
        {u"zjjhrq"_s, u"最近进货日期"_s, 90, centre},
    };
    c.editEmpty = u"没有要修改退货明细商品！"_s;
    c.duplicateSerial = u"选择的退货商品中有重复串号：%1，请检查！"_s;
    return c;
}

} // namespace

const PickerConfig& ReturnPickerConfig() {
    static const PickerConfig config = makeReturnPickerConfig();
    return config;
}

Tfrmthsp_select::Tfrmthsp_select(QWidget* parent) : PickerFrame(ReturnPickerConfig(), parent) {}

// The bound values follow the order of the question marks, supplier first and warehouse second.
SearchCondition Tfrmthsp_select::fixedCondition() const {
    return {u"sprkinfo.ghs=? and sprkinfo.ck=? and sprkinfo.spbh=kcxx.spbh"_s,
            {CgthPickSupplier, CgthPickWarehouse}};
}

// Offers a holding for return with the quantity not yet taken up. A holding of 10 with 2 staged
// and 3 already on the return leaves 5 available.
void Tfrmthsp_select::pickGoods(const Row& holding) {
    if (holding.integer(u"rksl") <= 0) {
        Msg::warning(u"该商品没有库存了，不能再退货！"_s, u"提醒"_s);
        return;
    }
    Db& db = DM->db();
    ReturnLineValues v = StockLineValuesOf(holding);
    // What is neither staged now nor on the return already.
    v.available = holding.integer(u"rksl") - ReturnStaged(db, v.spbh) - ReturnDrafted(db, v.spbh);
    v.price = ProposedReturnPrice(holding.money(u"cbj")).toString();
    QStringList serials;
    // Lists serials of this supplier and warehouse only, to match the holding. The parameters here
    // run goods, warehouse, supplier, so the last two are in the opposite order to fixedCondition.
    for (const Row& r : db.query(u"select ch_id from spch where spbh=? and ck=? and ghs=? order by id"_s,
                                 {v.spbh, CgthPickWarehouse, CgthPickSupplier})
                            .rows)
        serials << r.text(u"ch_id");
    Tfrmthsp_select_add dlg(this);
    dlg.fill(v);
    dlg.setSerials(serials);
    OpenModal(dlg);
}

void Tfrmthsp_select::editLine(const Row& line) {
    // Set before the dialog opens so that OK writes to the staged row and not to the return's
    // draft line.
    ThspEditFromBill = false;
    Db& db = DM->db();
    ReturnLineValues v = StockLineValuesOf(line);
    // The staged lines are counted by the dialog's OK.
    v.available = ReturnHolding(db, v.spbh) - ReturnDrafted(db, v.spbh);
    // Editing keeps the price already on the line instead of proposing one from the average cost
    // again.
    v.price = line.money(u"jhj").toString();
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    Tfrmthsp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmthsp_select::copyStaged() {
    CopyStagedLines(DM->db(), ReturnDrafts, CgthPickBillNo, DraftKey(CgthPickBillNo, computer()), computer());
}
