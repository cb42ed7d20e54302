#pragma once
// The one body behind the four price-protection and rebate bills (supplier
// and customer): their save, their removal from the combined list and their
// line writes, configured by a description of the tables. Used by
// supplier_pp.cpp and customer_pp.cpp only.
#include "kit/db/db.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "rebate/logic/supplier_pp.h"

#include <QDate>
#include <QString>

#include <optional>

// What sets a supplier bill apart from a customer one. Names are joined into
// the statements, so they come from constants only.
struct PpPartyTables {
    QStringView party; // the party column of the lines, the header and the combined list
    QStringView mode;  // the header's and the combined list's mode column
    QStringView combo; // the combined list
    QStringView comboDue, comboDone, comboOpen;
    const BillSeries& records; // the money records' numbers
    const DueBooks& books;
    const QString& negativeOnAccount;
    const QString& partAboveTotal;
    QStringView list;         // the parties' list, whose name column is `party` too
    const char16_t* unnamed;  // the header names no party
    const char16_t* unlisted; // the party is no longer in its list
};

// What sets one bill apart on its side.
struct PpBillTables {
    const PpPartyTables& side;
    const DraftTable& drafts;
    const BillSeries& series;
    QStringView header, headerNumber, headerDate;
    QStringView listKind, bookKind;
    QStringView oldPrice,
        newPrice;     // price protection: the line's old and new unit prices; empty for a rebate
    bool lowersCost;  // supplier price protection moves the cost price by each line's difference
    bool checksStock; // a protected quantity above the stock is refused
    const char16_t* zeroQuantity;
    const char16_t* noLines;
    const char16_t* picked; // %1 code, %2 name: the goods are in the bill already
    const char16_t* noMode; // the header has no payment mode
    // What a refusal calls a price protection line's new price and its
    // difference from the old, as the line dialog captions them.
    const char16_t* newPriceWord = u"现单价";
    const char16_t* differenceWord = u"单价差";
};

PpBillSaved SavePpBill(Db& db, const PpBillTables& bill, const PpBillHeader& header);

// Refuses, as the save does, the first draft line under the key whose
// price (or rebate) is below zero, of the bill among `bills` whose lines
// `drafts` holds.
void RefusePpLinesBelowZero(Db& db, std::initializer_list<const PpBillTables*> bills, const DraftTable& drafts,
                            const QString& draftKey);

// Removes a saved bill of the side, its kind told by its combined-list row
// among `bills`.
void RemovePpBill(Db& db, const PpPartyTables& side, std::initializer_list<const PpBillTables*> bills,
                  const QString& billNo);

std::optional<qint64> PpDraftLineOf(Db& db, const PpPartyTables& side, const DraftTable& drafts,
                                    const QString& draftKey, const QString& spbh, const QString& party);

qint64 AddPpPriceLine(Db& db, const PpBillTables& bill, const QString& billNo, const QString& draftKey,
                      const QString& party, const PpGoods& goods, Currency oldPrice, Currency newPrice,
                      qint64 quantity);
void EditPpPriceLine(Db& db, const PpBillTables& bill, qint64 lineId, Currency newPrice, qint64 quantity);
qint64 AddPpRebateLine(Db& db, const PpBillTables& bill, const QString& billNo, const QString& draftKey,
                       const QString& party, const PpGoods& goods, qint64 quantity, Currency perUnit);
void EditPpRebateLine(Db& db, const PpBillTables& bill, qint64 lineId, qint64 quantity, Currency perUnit);
