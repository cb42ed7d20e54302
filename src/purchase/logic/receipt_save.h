#pragma once
// The save of a purchase receipt: in one transaction the serials into stock
// (`spch`) and off the customer who had them (buyback.h), each goods item's
// stock, last purchase and moving-average cost (`kcxx`), the stock holdings
// (`sprkinfo`), the ledger (`spzhd`), the lines (`rkinfo`, from draft to
// final), the header (`rkd`), the payment record (`ghsyfkinfo`) and the
// supplier's running account (`ghsyfyt`).
#include "kit/db/db.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/paymode.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

// What the receipt window holds when it saves. Texts are trimmed by the save.
struct ReceiptHeader {
    QString billNo;    // shown number
    QString paymentNo; // shown payment-record number
    QDate date;
    QString supplier;
    QString warehouse;
    QString handler;
    QString paymentMode; // PayCash or PayOnAccount
    QString remark;
    QString partPaid = QStringLiteral("0"); // the part paid now, as typed
    QString computerName;
    QString operatorName; // CurrentOperator
};

struct ReceiptSaved {
    QString billNo;    // the number saved under (a taken one is replaced)
    QString paymentNo; // empty when no payment record was written
    Currency total;
};

// Saves the receipt whose lines are the draft rows `lineIds`, in the order
// the window shows them. Every refusal (no lines, part paid, a cost price
// that cannot be computed, no number left for the day) comes as SaveRefused
// before anything is written; a database fault as DbError after the
// transaction has been rolled back. Commits before it returns (or leaves
// the commit to the caller's open transaction).
ReceiptSaved saveReceipt(Db& db, const ReceiptHeader& header, const QList<qint64>& lineIds);
