#pragma once
// Supplier price protection and supplier rebates: the money a supplier owes
// back on goods it sold us. Both bills keep their lines as drafts under the
// bill's draft key until the save; the save writes, in one transaction, the
// lines made final, the header, the combined-list row (`ghsjbfldtemp`), the
// refund record (`ghsytkinfo`) when money comes back at once, the
// refunds-due book row (`ghsytk`) and the supplier's running account
// (`ghsyfyt`). Price protection also lowers each goods item's cost price by
// its line's unit difference. The list's removal takes all of it back.
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"

#include <QDate>
#include <QString>

#include <optional>

// The line tables. Lines are written by the line dialogs below, never
// staged; the price column is the old unit price (price protection) and the
// rebate per unit.
inline constexpr DraftTable SupplierPriceProtectionDrafts{u"ghsjbinfo", u"djid", u"djid_bak", u"zje", u"yjj"};
inline constexpr DraftTable SupplierRebateDrafts{u"ghsflinfo", u"djid", u"djid_bak", u"zje", u"dj"};

// The kinds in the combined list (`ghsjbfldtemp.djlx`) and in the
// refunds-due book (`ghsytk.djlx`).
inline constexpr QStringView PriceProtectionKind = u"价保";
inline constexpr QStringView RebateKind = u"返利";
inline constexpr QStringView PriceProtectionBookKind = u"价保单";
inline constexpr QStringView RebateBookKind = u"返利单";

// What the bill window holds when it saves, supplier or customer bill
// alike. Texts are trimmed by the save.
struct PpBillHeader {
    QString billNo;  // shown number, "GJB...", "GFL...", "KJB..." or "KFL..."
    QString moneyNo; // shown money-record number: refund "TK..." or payment "FK..."
    QDate date;
    QString party; // supplier or customer
    QString handler;
    QString remark;
    QString mode;                           // PayCash or PayOnAccount
    QString partText = QStringLiteral("0"); // the part settled now, as typed
    QString computerName;                   // the draft key is DraftKey(billNo, computerName)
    QString operatorName;                   // CurrentOperator
};

struct PpBillSaved {
    QString billNo;  // the number saved under (a taken one is moved on)
    QString moneyNo; // empty when no money record was written
    Currency total;
    Currency settled; // refunded or paid now
    Currency open;    // left open
};

using SupplierPpHeader = PpBillHeader;
using SupplierPpSaved = PpBillSaved;

// The messages of the save's own refusals.
inline const QString NegativeTotalOnAccount =
    QStringLiteral("价保总金额已经是负数了，供货商不能再退款给您！");
inline const QString PartAboveTotal = QStringLiteral("部分退款金额不能大于总应退金额！");

// Saves the bill whose lines are all draft lines under the header's draft
// key, in the order entered. Refusals come as SaveRefused before the first
// write: no lines, a total below zero on account (it could never be
// settled), a part refunded now that is no amount or above a total above 0,
// a protected quantity above its goods item's stock as it stands at the save
// (another computer may have sold some since the line was entered), no
// number left for the day. A bill on account with nothing left open is
// saved as paid in full ("现付"). A database fault comes as DbError after
// the roll-back.
SupplierPpSaved saveSupplierPriceProtection(Db& db, const SupplierPpHeader& header);
SupplierPpSaved saveSupplierRebate(Db& db, const SupplierPpHeader& header);

// Refuses (SaveRefused), as the save does, the first draft line under the
// key of either kind (told apart by its line table `drafts`) whose new price,
// rebate per unit or rebate amount is below zero: the window asks before it
// weighs the total such a line makes negative.
void RefuseSupplierPpLinesBelowZero(Db& db, const DraftTable& drafts, const QString& draftKey);

// Removes a saved bill of either kind (told apart by its combined-list row),
// refunded or not: its cost-price changes, lines, header, combined-list row,
// book row, refund records and its amounts in the supplier's running
// account, all read inside the removal's transaction. Refused (SaveRefused,
// warning) when the bill is gone.
void removeSupplierPpBill(Db& db, const QString& billNo);

// ---- Line dialog rules -----------------------------------------------------

// A price-protection line: the unit difference old − new and the amount
// quantity × difference. A new price at or above the old gives 0 or less.
struct PpLineMoney {
    Currency difference;
    Currency amount;
};
PpLineMoney PriceProtectionLineMoney(Currency oldPrice, Currency newPrice, qint64 quantity);

// The stock of a goods item (`kcxx.kcsl`), 0 without a row.
qint64 GoodsStock(Db& db, const QString& spbh);

// The refusal of a protected quantity, or none: 0 gives "价保数量不能为0！",
// above the stock "价保数量不能大于库存数量！".
std::optional<QString> PriceProtectionQuantityRefusal(qint64 quantity, qint64 stock);

// A rebate line's amount as the dialog shows and stores it: quantity × rebate
// per unit, rounded to the cent (half to the even cent). At the top of the
// range, where that cent lies past what the file keeps, the amount is kept
// to 0.0001 as it is: a figure the file keeps is never refused for its
// rounding.
Currency RebateLineAmount(qint64 quantity, Currency perUnit);

// Whether the supplier has received goods at all (`rkinfo.ghs`).
bool SupplierHasReceipts(Db& db, const QString& supplier);
// What the shop received from the supplier of the goods code, over all dates.
qint64 ReceivedQuantity(Db& db, const QString& supplier, const QString& spbh);

// The goods of a line as the picker's row gives them.
struct PpGoods {
    QString spbh, spmc, peijian, ys, dw, cd;
};

// The draft line of the goods code and supplier under the key, if any: a
// goods code is picked once per bill.
std::optional<qint64> DraftLineOf(Db& db, const DraftTable& drafts, const QString& draftKey,
                                  const QString& spbh, const QString& supplier);

// Appends a draft line; returns its id. The old price is the receipt line's
// purchase price and stays as picked. The adds and edits refuse as the line
// dialogs do (SaveRefused with the dialog's message and caption): a quantity
// of 0, a protected quantity above the stock, goods already in the bill.
qint64 AddPriceProtectionLine(Db& db, const QString& billNo, const QString& draftKey, const QString& supplier,
                              const PpGoods& goods, Currency oldPrice, Currency newPrice, qint64 quantity);
// Rewrites a line's new price and quantity, its difference and amount from
// its stored old price.
void EditPriceProtectionLine(Db& db, qint64 lineId, Currency newPrice, qint64 quantity);

qint64 AddRebateLine(Db& db, const QString& billNo, const QString& draftKey, const QString& supplier,
                     const PpGoods& goods, qint64 quantity, Currency perUnit);
void EditRebateLine(Db& db, qint64 lineId, qint64 quantity, Currency perUnit);
