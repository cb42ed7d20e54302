#pragma once
// Customer price protection and customer rebates: the money the shop owes a
// customer on goods it sold. The same bills as the supplier side
// (supplier_pp.h) with the money running the other way: the save writes, in
// one transaction, the lines made final, the header (`khjbd` / `khfld`), the
// combined-list row (`khjbfldtemp`), the payment record (`khyfkinfo`, the
// customer payment sequence) when money is paid at once, the payables book
// row (`khyfk`) and the customer's running account (`khysyf`). No stock or
// cost price moves. The combined list's removal takes all of it back; its
// payments go through SettleBill with SettleKind::CustomerPayment.
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"
#include "rebate/logic/supplier_pp.h"

#include <QDate>
#include <QString>

#include <optional>

// The line tables; the price column is the old sale price (price
// protection) and the rebate per unit.
inline constexpr DraftTable CustomerPriceProtectionDrafts{u"khjbinfo", u"djid", u"djid_bak", u"zje", u"ysj"};
inline constexpr DraftTable CustomerRebateDrafts{u"khflinfo", u"djid", u"djid_bak", u"zje", u"dj"};

// The kinds in the combined list (`khjbfldtemp.djlx`) and the payables book
// (`khyfk.djlx`) are the supplier side's: PriceProtectionKind, RebateKind,
// PriceProtectionBookKind, RebateBookKind.

// The header and the result are the supplier bills' (PpBillHeader,
// PpBillSaved): the party is the customer, the money record a payment.
using CustomerPpHeader = PpBillHeader;
using CustomerPpSaved = PpBillSaved;

// The messages of the save's own refusals.
inline const QString CustomerNegativeTotalOnAccount =
    QStringLiteral("价保总金额已经是负数了，不能再付款给客户了！");
inline const QString CustomerPartAboveTotal = QStringLiteral("部分付款金额不能大于总应付金额！");

// Saves the bill whose lines are all draft lines under the header's draft
// key, in the order entered. Refusals come as SaveRefused before the first
// write: no lines, a total below zero on account (it could never be paid),
// a part paid now that is no amount or above a total above 0. A bill on
// account with nothing left open is saved as paid in full ("现付"); a
// negative total paid at once is saved with its negative payment record. A
// database fault comes as DbError after the roll-back.
CustomerPpSaved saveCustomerPriceProtection(Db& db, const CustomerPpHeader& header);
CustomerPpSaved saveCustomerRebate(Db& db, const CustomerPpHeader& header);

// The same as RefuseSupplierPpLinesBelowZero, of the customer's bills.
void RefuseCustomerPpLinesBelowZero(Db& db, const DraftTable& drafts, const QString& draftKey);

// Removes a saved bill of either kind (told apart by its combined-list row),
// paid or not: its lines, header, combined-list row, book row, payment
// records and its amounts in the customer's running account, all read
// inside the removal's transaction. Refused (RemovalRefused) when the bill
// is gone.
void removeCustomerPpBill(Db& db, const QString& billNo);

// ---- Line rules ------------------------------------------------------------
// The money of a price-protection line is PriceProtectionLineMoney (old sale
// price − new, × quantity), of a rebate line RebateLineAmount (quantity ×
// rebate per unit, to the cent, half to even): supplier_pp.h.

// Whether the customer has bought anything at all (`xsinfo.khmc`).
bool CustomerHasSales(Db& db, const QString& customer);
// What the customer bought of the goods code, over all dates.
qint64 SoldQuantity(Db& db, const QString& customer, const QString& spbh);

// The draft line of the goods code and customer under the key, if any: a
// goods code is picked once per bill.
std::optional<qint64> CustomerDraftLineOf(Db& db, const DraftTable& drafts, const QString& draftKey,
                                          const QString& spbh, const QString& customer);

// Appends a draft line; returns its id. The old price is the sales line's
// unit price and stays as picked. The adds and edits refuse as the line
// dialogs do (SaveRefused with the dialog's message and caption): a
// quantity of 0, goods already in the bill. The quantity may exceed what
// was sold and what is in stock.
qint64 AddCustomerPriceProtectionLine(Db& db, const QString& billNo, const QString& draftKey,
                                      const QString& customer, const PpGoods& goods, Currency oldPrice,
                                      Currency newPrice, qint64 quantity);
// Rewrites a line's new price and quantity, its difference and amount from
// its stored old price.
void EditCustomerPriceProtectionLine(Db& db, qint64 lineId, Currency newPrice, qint64 quantity);

qint64 AddCustomerRebateLine(Db& db, const QString& billNo, const QString& draftKey, const QString& customer,
                             const PpGoods& goods, qint64 quantity, Currency perUnit);
void EditCustomerRebateLine(Db& db, qint64 lineId, qint64 quantity, Currency perUnit);
