#pragma once
// The save of a purchase return: in one transaction the serials out of stock
// (`spch`), each goods item's stock (`kcxx`, cost price unchanged), the stock
// holdings (`sprkinfo`), the ledger (`spzhd`, negated), the lines (`thinfo`,
// from draft to final), the header (`thd`), the refund record
// (`ghsytkinfo`), its book row (`ghsytk`) and the supplier's running account
// (`ghsyfyt`).
#include "kit/db/db.h"
#include "purchase/logic/paymode.h"

#include <QDate>
#include <QList>
#include <QString>

// What the return window holds when it saves. Texts are trimmed by the save.
struct ReturnHeader {
    QString billNo;   // shown number, "TH"...
    QString refundNo; // shown refund-record number, "TK"...
    QDate date;
    QString supplier;
    QString warehouse;
    QString handler;
    QString paymentMode; // PayCash or PayOnAccount
    QString remark;
    QString partRefunded = QStringLiteral("0"); // the part refunded now, as typed
    QString computerName;
    QString operatorName; // CurrentOperator
};

struct ReturnSaved {
    QString billNo;   // the number saved under (a taken one is replaced)
    QString refundNo; // empty when no refund record was written
    Currency total;
};

// The return price proposed for goods at `cost`: the cost price, but never
// below 0 (price protections can push a cost price under 0).
Currency ProposedReturnPrice(Currency cost);

// Saves the return whose lines are the draft rows `lineIds` (ReturnDrafts),
// in the order the window shows them. Every refusal (no lines, part
// refunded, a line priced below 0, a serial or holding no longer in stock, no number left for the
// day) comes as SaveRefused before anything is written; a database fault as
// DbError after the transaction has been rolled back.
ReturnSaved saveReturn(Db& db, const ReturnHeader& header, const QList<qint64>& lineIds);
