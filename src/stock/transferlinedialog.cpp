/*
 * Supplies what is particular to transfers in the stock line dialogs: texts, refusals and the
 * count of goods already taken from a holding. The two dialog classes add no behaviour and pass
 * one shared configuration to their bases. That configuration points at the context variables
 * defined here, so these must be set before a dialog opens. Draft lines are found by the
 * transfer's draft key, staged lines by this computer's name.
 */
#include "stock/transferlinedialog.h"

#include "app/logic/serials.h"
#include "kit/os/os.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"

using namespace Qt::StringLiterals;

QString DbSourceWarehouse;
QString DbBillNo;
bool DbLineEditInBill = false;

// Built anew at each call, so it follows a change of DbBillNo at once.
QString TransferDraftKey() {
    return DraftKey(DbBillNo, LocalComputerName());
}

namespace {

// Quantity of goods item `code` from the holding of `supplier`: on the
// transfer's draft lines, or staged in the picker.
qint64 linesOfHolding(Db& db, const QString& code, const QString& supplier, bool fromBill) {
    if (fromBill)
        return db.count(u"select (case when count(*)>0 then sum(sl) else 0 end) from dbinfo "
                        u"where spbh=? and ghs=? and dbid_bak=?"_s,
                        {code, supplier, TransferDraftKey()});
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from templssp where spbh=? and ghs=? and "_s +
            StagedOwn,
        {code, supplier, LocalComputerName()});
}

// The serial's parameters go first because SerialIs stands first in the statement; the
// placeholders are filled by position.
bool onBill(Db& db, const QString& code, const QString& serial) {
    return db.count(u"select count(*) from dbinfo where "_s + SerialIs(u"ch_id") +
                        u" and spbh=? and dbid_bak=?"_s,
                    SerialParamsOf(serial) + QVariantList{code, TransferDraftKey()}) > 0;
}

bool staged(Db& db, const QString& code, const QString& serial) {
    return db.count(u"select count(*) from templssp where "_s + SerialIs(u"ch_id") + u" and spbh=? and "_s +
                        StagedOwn,
                    SerialParamsOf(serial) + QVariantList{code, LocalComputerName()}) > 0;
}

QString entryRefusal(Db& db, const StockLineValues& goods, const QStringList& serials) {
    for (const QString& serial : serials) {
        if (onBill(db, goods.spbh, serial))
            return u"串号：%1 的商品已经选过了，不能再反复选择！"_s.arg(serial);
        if (staged(db, goods.spbh, serial))
            return u"串号：%1 的商品已经选中了，不能再重新选择！"_s.arg(serial);
    }
    // Goods without a serial are matched by code, name and supplier, so the same goods from
    // another supplier can still be staged.
    if (serials.isEmpty() &&
        db.count(u"select count(*) from templssp where spbh=? and spmc=? and ghs=? and "_s + StagedOwn,
                 {goods.spbh, goods.spmc, goods.supplier, LocalComputerName()}) > 0)
        return u"商品编号：%1，名称：%2 \r\n\r\n已经选中了，不能再重新选择！您可以修改其调拨数量。"_s.arg(
            goods.spbh, goods.spmc);
    return {};
}

// An empty result accepts the serial. A serial already staged is refused just for a staged line,
// while one on the bill is refused in both cases.
QString editRefusal(Db& db, const QString& code, const QString&, const QString& serial, bool fromBill) {
    if (!fromBill && staged(db, code, serial))
        return u"这个串号已经在准备调拨栏里了，不能重复调拨！"_s;
    if (onBill(db, code, serial))
        return u"这个串号已经在调拨栏内了，不能重复调拨！"_s;
    return {};
}

} // namespace

// Built at the first call and shared by both dialogs from then on.
const StockLineConfig& TransferLineConfig() {
    static const StockLineConfig c = [] {
        StockLineConfig s;
        s.supplierCaption = u"供 货 商："_s;
        s.availableBox = u"Lbldqkc"_s;
        s.availableCaption = u"当前库存："_s;
        s.quantityBox = u"Edtdbsl"_s;
        s.quantityCaption = u"调拨数量："_s;

        s.entryName = u"frmdbsp_select_add"_s;
        s.entryCaption = u"填写调拨商品信息"_s;
        s.serialBoxCaption = u"直接输入要调拨的手机串号："_s;
        s.serialListCaption = u"请在下表内选择要调拨的手机串号："_s;
        s.tickSingleSerial = true;
        s.nothingToTick = u"没有要选取的欲调拨手机串号！"_s;
        s.nothingToUntick = u"没有要取消的欲调拨手机串号！"_s;
        s.zeroQuantity = u"调拨数量不能为0！"_s;
        s.overStock = u"调拨数量不能大于库存数量！"_s;
        s.noSerialTicked = u"请选择要调拨的手机串号！"_s;
        s.serialCountDiffers = u"选取调拨的手机串号数量与调拨手机数量不相等！"_s;
        s.entryRefusal = entryRefusal;

        s.editName = u"frmdbsp_select_edit"_s;
        s.editCaption = u"修改调拨商品信息"_s;
        s.editSerialCaption = u"调拨手机串号："_s;
        s.emptyQuantity = u"调拨数量不能为空！"_s;
        s.serialNotHeld = u"您输入的串号：%1 在数据库中不存在，不能调拨！"_s;
        s.overStockWithOthers = u"本次调拨数量与已调拨数量之和不能大于当前库存数量！"_s;
        s.previousSerialName = u"Lblchushi_chuanhao"_s;
        s.serialRequired =
            u"如果不输入串号，而之前又选择有串号，那么本次不输入\r\n\r\n串号将可能导致软件出现错误！"_s;
        s.editRefusal = editRefusal;

        // Addresses are stored and not values, because the configuration is built once while the
        // context changes with each opening.
        s.editFromBill = &DbLineEditInBill;
        s.warehouse = &DbSourceWarehouse;
        s.linesOfHolding = linesOfHolding;
        return s;
    }();
    return c;
}

Tfrmdbsp_select_add::Tfrmdbsp_select_add(QWidget* parent)
    : StockLineEntryDialog(TransferLineConfig(), parent) {}

Tfrmdbsp_select_edit::Tfrmdbsp_select_edit(QWidget* parent)
    : StockLineEditDialog(TransferLineConfig(), parent) {}
