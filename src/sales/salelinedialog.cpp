/*
 * Supplies what turns the general stock line dialogs into sales ones: captions, messages, and a
 * function telling how much of a holding the sale has already taken. The window context sits in
 * globals, which the quantity queries and the configuration read when they are used, so it must be
 * set before a dialog opens.
 */
#include "sales/salelinedialog.h"

#include "kit/os/os.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "sales/frmxssp_select_xsinfo.h"

using namespace Qt::StringLiterals;

QString XsckPickWarehouse;
QString XsckPickBillNo;
bool XsckPickWholesale = false;
bool XsspEditFromBill = false;

// Built from the globals at each call, so the key follows a change of bill number.
QString SalesDraftKey() {
    return DraftKey(XsckPickBillNo, LocalComputerName());
}

qint64 SalesStagedFrom(Db& db, const QString& code, const QString& supplier) {
    // A sum over no rows is null in SQL; the case turns that into 0. StagedOwn brings the third
    // placeholder, filled with the computer name.
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from templssp where spbh=? and ghs=? and "_s +
            StagedOwn,
        {code, supplier, LocalComputerName()});
}

qint64 SalesDraftedFrom(Db& db, const QString& code, const QString& supplier) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from xsinfo where spbh=? and ghs=? "
        "and xsid_bak=?"_s,
        {code, supplier, SalesDraftKey()});
}

const StockLineConfig& SaleLineConfig() {
    // Built on the first call and shared from then on, so nothing that varies between bills may be
    // copied into it.
    static const StockLineConfig c = [] {
        StockLineConfig s;
        s.availableBox = u"Lbldqkc"_s;
        s.availableCaption = u"当前库存："_s;
        s.priceBox = u"Edtxsjg"_s;
        s.priceCaption = u"销售单价："_s;
        s.quantityBox = u"Edtxssl"_s;
        s.quantityCaption = u"销售数量："_s;
        s.warnBelowCost = true;

        s.entryName = u"frmxssp_select_add"_s;
        s.entryCaption = u"填写销售商品信息"_s;
        s.serialBoxCaption = u"直接输入要售出的手机串号："_s;
        s.serialListCaption = u"请在下表内选择要售出的手机串号："_s;
        s.historyButton = u"该商品销售记录(&H)"_s;
        s.historyTip = u"点击查看该商品销售历史记录！"_s;
        s.openHistory = OpenSalesHistory;
        s.nothingToTick = u"没有要选取的欲售出手机串号！"_s;
        s.nothingToUntick = u"没有要取消的欲售出手机串号！"_s;
        s.zeroQuantity = u"销售数量不能为0！"_s;
        s.overStock = u"销售数量不能大于库存数量！"_s;
        s.noSerialTicked = u"请选择要售出的手机串号！"_s;
        s.serialCountDiffers = u"选取销售的手机串号数量与销售手机数量不相等！"_s;
        s.focusListOnCountDiffers = false;

        s.editName = u"frmxssp_select_edit"_s;
        s.editCaption = u"修改销售商品信息"_s;
        s.editSerialCaption = u"销售手机串号："_s;
        s.emptyQuantity = u"销售数量不能为空！"_s;
        s.serialNotHeld = u"您输入的串号：%1 在数据库中不存在，不能销售！"_s;
        s.overStockWithOthers = u"本次销售数量与已销售数量之和不能大于当前库存数量！"_s;

        // Addresses, not values: the configuration is built once, and a copy would freeze the flag
        // and warehouse of the first bill.
        s.editFromBill = &XsspEditFromBill;
        s.warehouse = &XsckPickWarehouse;
        // The flag picks the table to add up. With 2 pieces staged and 3 on the draft, editing a
        // bill line gives 3 and editing a staged line gives 2.
        s.linesOfHolding = [](Db& db, const QString& code, const QString& supplier, bool fromBill) {
            return fromBill ? SalesDraftedFrom(db, code, supplier) : SalesStagedFrom(db, code, supplier);
        };
        return s;
    }();
    return c;
}
