/*
 * Binds the supplier side to the shared bill code: constant descriptions name the tables, columns,
 * number series and messages, and the entry points pass them to the bodies in pp_bill.cpp. A line
 * is first added or edited as a draft, then the save makes the drafts under the header's key
 * final, and the removal takes a saved bill back. The arithmetic and stock rules here are called
 * back by those shared bodies, so changing one affects both the line entry and the save.
 */
#include "rebate/logic/supplier_pp.h"

#include "app/logic/savedlines.h"
#include "rebate/logic/pp_bill.h"

using namespace Qt::StringLiterals;

namespace {

// Filled by position, and neighbouring members share a type: two swapped column names would still
// compile and reach the SQL statements.
const PpPartyTables Suppliers{u"ghsmc",
                              u"tkfs",
                              u"ghsjbfldtemp",
                              u"ytje",
                              u"yt",
                              u"wtje",
                              SupplierRefundNo,
                              SupplierRefundBooks,
                              NegativeTotalOnAccount,
                              PartAboveTotal,
                              u"ghsxx",
                              u"请选择供货商！",
                              u"所填写的供货商不存在！"};

// The two `true` values are lowersCost and checksStock: saving takes each line's difference off
// `kcxx.cbj`, and quantities are held against the stock both at entry and at save.
const PpBillTables PriceProtection{Suppliers,
                                   SupplierPriceProtectionDrafts,
                                   SupplierPriceProtectionNo,
                                   u"ghsjbd",
                                   u"jbid",
                                   u"jbrq",
                                   PriceProtectionKind,
                                   PriceProtectionBookKind,
                                   u"yjj",
                                   u"xjj",
                                   true,
                                   true,
                                   u"价保数量不能为0！",
                                   u"还没有选择要价保的明细商品！",
                                   u"商品编号：%1，名称：%2 \r\r已经选中了，请直接修改其价保信息！",
                                   u"请选择退款方式！"};
// The empty price columns mark this as a rebate: the shared code then reads the draft table's own
// price column and applies the rebate checks.
const PpBillTables Rebate{Suppliers,
                          SupplierRebateDrafts,
                          SupplierRebateNo,
                          u"ghsfld",
                          u"flid",
                          u"flrq",
                          RebateKind,
                          RebateBookKind,
                          {},
                          {},
                          false,
                          false,
                          u"返利手机数量不能为0！",
                          u"还没有选择要返利的明细商品！",
                          u"商品编号：%1，名称：%2 \r\r已经选中了，请直接修改其返利信息！",
                          u"请选择退款方式！"};

} // namespace

SupplierPpSaved saveSupplierPriceProtection(Db& db, const SupplierPpHeader& header) {
    return SavePpBill(db, PriceProtection, header);
}

SupplierPpSaved saveSupplierRebate(Db& db, const SupplierPpHeader& header) {
    return SavePpBill(db, Rebate, header);
}

void removeSupplierPpBill(Db& db, const QString& billNo) {
    // Both descriptions go along because the number alone does not tell the kind; the
    // combined-list row's `djlx` picks one.
    RemovePpBill(db, Suppliers, {&PriceProtection, &Rebate}, billNo);
}

void RefuseSupplierPpLinesBelowZero(Db& db, const DraftTable& drafts, const QString& draftKey) {
    RefusePpLinesBelowZero(db, {&PriceProtection, &Rebate}, drafts, draftKey);
}

PpLineMoney PriceProtectionLineMoney(Currency oldPrice, Currency newPrice, qint64 quantity) {
    // From 100 to 80 for 3 units gives a difference of 20 and an amount of 60; a price rise makes
    // both negative. The difference stays per unit because the save takes it off the unit cost
    // once per line.
    const Currency difference = oldPrice - newPrice;
    return {difference, difference * quantity};
}

qint64 GoodsStock(Db& db, const QString& spbh) {
    // Goods without a stock row give a null value, which converts to 0.
    return db.scalar(u"select kcsl from kcxx where spbh=?"_s, {spbh}).toLongLong();
}

std::optional<QString> PriceProtectionQuantityRefusal(qint64 quantity, qint64 stock) {
    if (quantity == 0)
        return u"价保数量不能为0！"_s;
    // The whole stock may be protected: with 5 in stock, 5 passes and 6 is refused.
    if (quantity > stock)
        return u"价保数量不能大于库存数量！"_s;
    return std::nullopt;
}

Currency RebateLineAmount(qint64 quantity, Currency perUnit) {
    const Currency exact = perUnit * quantity;
    const Currency cents = exact.rounded(2);
    // Near the storage limit rounding up can leave the range, so the exact product is kept
    // instead.
    return cents.storable() ? cents : exact;
}

bool SupplierHasReceipts(Db& db, const QString& supplier) {
    return db.first(u"select 1 from %1 where ghs=? limit 1"_s.arg(SavedReceiptLines.name), {supplier}).has_value();
}

qint64 ReceivedQuantity(Db& db, const QString& supplier, const QString& spbh) {
    // SQL's sum over no rows is NULL, hence the case that yields 0.
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from %1 where ghs=? and spbh=?"_s.arg(
            SavedReceiptLines.name),
        {supplier, spbh});
}

std::optional<qint64> DraftLineOf(Db& db, const DraftTable& drafts, const QString& draftKey,
                                  const QString& spbh, const QString& supplier) {
    return PpDraftLineOf(db, Suppliers, drafts, draftKey, spbh, supplier);
}

qint64 AddPriceProtectionLine(Db& db, const QString& billNo, const QString& draftKey, const QString& supplier,
                              const PpGoods& goods, Currency oldPrice, Currency newPrice, qint64 quantity) {
    return AddPpPriceLine(db, PriceProtection, billNo, draftKey, supplier, goods, oldPrice, newPrice,
                          quantity);
}

void EditPriceProtectionLine(Db& db, qint64 lineId, Currency newPrice, qint64 quantity) {
    EditPpPriceLine(db, PriceProtection, lineId, newPrice, quantity);
}

qint64 AddRebateLine(Db& db, const QString& billNo, const QString& draftKey, const QString& supplier,
                     const PpGoods& goods, qint64 quantity, Currency perUnit) {
    return AddPpRebateLine(db, Rebate, billNo, draftKey, supplier, goods, quantity, perUnit);
}

void EditRebateLine(Db& db, qint64 lineId, qint64 quantity, Currency perUnit) {
    // No stock check applies here; only a quantity of 0 is refused before the figures are checked.
    EditPpRebateLine(db, Rebate, lineId, quantity, perUnit);
}
