#pragma once
// Every kind of bill that a list removes, saved on the accessory G1 by the
// shop driver and removed again, and the years of ledger rows G1 may have
// before it and the bills saved after it: what the removal benchmark times
// and the test of a removal's work shares. Needs the shop driver's library.
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/movementcheck.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/logic/supplier_pp.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/shopdriver.h"

#include <functional>
#include <optional>
#include <vector>

namespace removals {

using namespace Qt::StringLiterals;

inline const QString Pc = u"PC-A"_s; // the computer the drivers are made for
inline const QString Code = u"G1"_s;
inline const QString Supplier = u"甲"_s;
inline const PpGoods Goods{Code, u"配件乙"_s, {}, {}, u"个"_s, {}};

// `rows` ledger rows of G1 in 总仓 from 甲 on the days before `day`: a
// receipt of one into no stock and a sale of it, in turn, each bill with
// its place in the save order. Written as the saves write them, without
// their bills: only what a removal reads of the history.
inline void AddLedgerHistory(Db& db, int rows, const QDate& day) {
    Transaction t(db);
    for (int i = 0; i < rows; ++i) {
        const bool receipt = i % 2 == 0;
        const QString djh = (receipt ? u"RKH%1"_s : u"XSH%1"_s).arg(i, 6, 10, QChar(u'0'));
        db.exec(u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, lr, ck, ghs, kh, qcbj, "
                u"qkcsl) values (?, ?, ?, ?, ?, '配件乙', 10, ?, ?, 0, ?, ?, ?, 10, ?)"_s,
                {receipt ? u"rk"_s : u"xs"_s, receipt ? u"入库单"_s : u"销售单"_s, djh,
                 day.addDays(-1 - (rows - i) / 40).toString(u"yyyy-MM-dd"_s), Code, receipt ? 1 : -1,
                 receipt ? 10 : -10, shop::Store, Supplier, receipt ? QString() : shop::Customer,
                 receipt ? QVariant(0) : QVariant()});
        RecordBillOrder(db, receipt ? ReceiptMark : SalesMark, djh);
    }
    db.exec(u"update kcxx set cbj=10 where spbh=?"_s, {Code});
    t.commit();
}

// `rows` receipts of one `code` from `supplier` into 总仓 saved after
// everything there is, on the days from `day` on, each with its place in the
// save order and the cost and stock it met; the goods item's stock and cost
// and the holding as they leave them. Written as the saves write them,
// without their bills: only what a removal reads of the history.
inline void AddLaterReceipts(Db& db, int rows, const QString& code, const QString& supplier,
                             const QDate& day) {
    if (rows == 0)
        return;
    Transaction t(db);
    const Row item = *db.first(u"select kcsl, cbj from kcxx where spbh=?"_s, {code});
    qint64 stock = item.integer(u"kcsl");
    std::optional<Currency> cost;
    if (!item.isNull(u"cbj"))
        cost = item.money(u"cbj");
    for (int i = 0; i < rows; ++i) {
        const QString djh = u"RKL%1"_s.arg(i, 6, 10, QChar(u'0'));
        db.exec(u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, ck, ghs, qcbj, qkcsl) "
                u"values ('rk', '采购入库', ?, ?, ?, '配件', 10, 1, 10, ?, ?, ?, ?)"_s,
                {djh, day.addDays(i / 40).toString(u"yyyy-MM-dd"_s), code, shop::Store, supplier,
                 cost ? bindable(*cost) : QVariant(), stock});
        RecordBillOrder(db, ReceiptMark, djh);
        cost = stock == 0 ? Currency(10) : (Currency(10) + cost.value_or(Currency()) * stock) / (stock + 1);
        ++stock;
    }
    db.exec(u"update kcxx set kcsl=?, cbj=? where spbh=?"_s, {stock, bindable(*cost), code});
    if (db.exec(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
                {rows, code, shop::Store, supplier}) == 0)
        db.exec(u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values (?, '配件', ?, ?, ?)"_s,
                {code, rows, shop::Store, supplier});
    t.commit();
}

// What every kind needs on `day`: 100 of G1 received from 甲 and one sold.
inline void AddStock(shop::ShopDriver& d, const QDate& day) {
    d.receive(Supplier, {{Code, "10", 100}}, {}, day);
    d.sell({{Code, "20", 1}}, {}, day);
}

// A kind of bill: its save on `day` (returns the number saved) and its removal.
struct Kind {
    const char* name;
    std::function<QString(shop::ShopDriver&, Db&, const QDate&)> save;
    void (*remove)(Db&, const QString&);
};

inline QString CustomerPp(shop::ShopDriver& d, Db& db, const QDate& day, bool protection) {
    const PpBillHeader h = d.ppHeader(protection ? CustomerPriceProtectionNo : CustomerRebateNo,
                                      CustomerPaymentNo, shop::Customer, {}, day);
    const QString key = DraftKey(h.billNo, h.computerName);
    if (protection) {
        AddCustomerPriceProtectionLine(db, h.billNo, key, shop::Customer, Goods, Currency(20), Currency(19), 1);
        return saveCustomerPriceProtection(db, h).billNo;
    }
    AddCustomerRebateLine(db, h.billNo, key, shop::Customer, Goods, 1, Currency(1));
    return saveCustomerRebate(db, h).billNo;
}

inline const std::vector<Kind>& Kinds() {
    using shop::ShopDriver;
    static const std::vector<Kind> k = {
        {"receipt",
         [](ShopDriver& d, Db&, const QDate& day) { return d.receive(Supplier, {{Code, "12", 2}}, {}, day); },
         &RemoveReceipt},
        {"purchase return",
         [](ShopDriver& d, Db&, const QDate& day) {
             return d.returnToSupplier(Supplier, {{Code, "10", 1}}, {}, day);
         },
         &RemovePurchaseReturn},
        {"sale", [](ShopDriver& d, Db&, const QDate& day) { return d.sell({{Code, "20", 1}}, {}, day); },
         &RemoveSalesOut},
        {"till sale",
         [](ShopDriver& d, Db& db, const QDate& day) {
             const QString no = NextPosSaleNo(db, day, Pc);
             d.enter(no, Code);
             return d.checkout(no, day);
         },
         &RemoveSalesOut},
        {"sales return",
         [](ShopDriver& d, Db& db, const QDate& day) {
             const QString sale = db.scalar(u"select xsid from xsd order by id limit 1"_s).toString();
             return d.takeBack(sale, {{Code, "20", 1}}, {}, day);
         },
         &RemoveSalesReturn},
        {"transfer", [](ShopDriver& d, Db&, const QDate& day) { return d.transfer({{Code, "0", 1}}, day); },
         &removeTransfer},
        {"count",
         [](ShopDriver& d, Db& db, const QDate& day) {
             const qint64 held = db.scalar(u"select rksl from sprkinfo where spbh=? and ck=? and ghs=?"_s,
                                           {Code, shop::Store, Supplier})
                                     .toLongLong();
             return d.stocktake(Code, Supplier, held - 1, day);
         },
         &removeStocktaking},
        {"supplier price protection",
         [](ShopDriver& d, Db&, const QDate& day) {
             return d.supplierPp(true, Supplier, Goods, Currency(10), Currency(9), 1, {}, day);
         },
         &removeSupplierPpBill},
        {"supplier rebate",
         [](ShopDriver& d, Db&, const QDate& day) {
             return d.supplierPp(false, Supplier, Goods, Currency(), Currency(1), 1, {}, day);
         },
         &removeSupplierPpBill},
        {"customer price protection",
         [](ShopDriver& d, Db& db, const QDate& day) { return CustomerPp(d, db, day, true); },
         &removeCustomerPpBill},
        {"customer rebate",
         [](ShopDriver& d, Db& db, const QDate& day) { return CustomerPp(d, db, day, false); },
         &removeCustomerPpBill},
    };
    return k;
}

} // namespace removals
