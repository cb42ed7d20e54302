/*
 * Keeps the return being worked on in four globals and gives the stock line dialogs its names,
 * messages and counting rule. The configuration is built once but holds pointers to the globals,
 * so later changes to them still take effect. The quantity functions read the same globals at each
 * call, which is why the return window has to set them first.
 */
#include "purchase/returnlinedialog.h"

#include "kit/os/os.h"
#include "purchase/frmrksp_select_rkinfo.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"

using namespace Qt::StringLiterals;

QString CgthPickBillNo;
QString CgthPickWarehouse;
QString CgthPickSupplier;
bool ThspEditFromBill = false;

qint64 ReturnHolding(Db& db, const QString& code) {
    return HoldingQuantity(db, code, CgthPickSupplier, CgthPickWarehouse);
}

qint64 ReturnStaged(Db& db, const QString& code) {
    return StagedQuantity(db, code, LocalComputerName());
}

// Draft lines are found by a key made of the return number and this computer's name, staged lines
// by the computer's name alone.
qint64 ReturnDrafted(Db& db, const QString& code) {
    return DraftedQuantity(db, ReturnDrafts, code, DraftKey(CgthPickBillNo, LocalComputerName()));
}

const StockLineConfig& ReturnLineConfig() {
    static const StockLineConfig c = [] {
        StockLineConfig r;
        r.availableBox = u"Lblkcsl"_s;
        r.availableCaption = u"库存数量："_s;
        r.priceBox = u"Edtthjg"_s;
        r.priceCaption = u"退货单价："_s;
        r.quantityBox = u"Edtthsl"_s;
        r.quantityCaption = u"退货数量："_s;

        r.entryName = u"frmthsp_select_add"_s;
        r.entryCaption = u"填写退货商品信息"_s;
        r.serialBoxCaption = u"直接输入要退货的手机串号："_s;
        r.serialListCaption = u"请在下表内选择退货手机串号："_s;
        r.serialBoxFirst = true;
        r.historyButton = u"该商品进货记录(&H)"_s;
        r.openHistory = OpenPurchaseHistory;
        r.nothingToTick = u"没有要选取的退货手机串号！"_s;
        r.nothingToUntick = u"没有要取消的退货手机串号！"_s;
        r.zeroQuantity = u"退货数量不能为0！"_s;
        r.overStock = u"退货数量不能大于库存数量！"_s;
        r.noSerialTicked = u"请选择要退货的手机串号！"_s;
        r.serialCountDiffers = u"选取退货的手机串号数量与退货手机数量不相等！"_s;

        r.editName = u"frmthsp_select_edit"_s;
        r.editCaption = u"修改退货商品信息"_s;
        r.editSerialCaption = u"退货手机串号："_s;
        r.emptyQuantity = u"退货数量不能为空！"_s;
        r.serialNotHeld = u"您输入的串号：%1 与该商品信息不对应，\r\n\r\n请核查仓库、供货商等信息！"_s;
        r.overStockWithOthers = u"本次退货数量与已退货数量之和不能大于库存数量！"_s;

        // Addresses, not values: the dialogs see what the globals hold when they read them, not
        // what they held when this was built.
        r.editFromBill = &ThspEditFromBill;
        r.warehouse = &CgthPickWarehouse;
        r.supplier = &CgthPickSupplier;
        // The return takes from one supplier's holding only.
        r.linesOfHolding = [](Db& db, const QString& code, const QString&, bool fromBill) {
            // The count must come from the same set of lines as the one being edited, because the
            // edit dialog subtracts that line's old quantity from it.
            return fromBill ? ReturnDrafted(db, code) : ReturnStaged(db, code);
        };
        return r;
    }();
    return c;
}
