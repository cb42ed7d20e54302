#pragma once
// The save of a sales return: in one transaction the returned serials back
// into stock (`xsspinfo` into `spch`), the stock holdings (`sprkinfo`) and
// each goods item's stock (`kcxx`), the lines (`xsthinfo`, from draft to
// final), the negated commission rows (`ygz_tc_info`), the ledger (`spzhd`),
// the returnable sales lines (`xsjl`), the header (`xsthd`), the refund
// record (`khyfkinfo`), the customer payables book (`khyfk`) and the
// customer's running account (`khysyf`).
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/paymode.h"

#include <QDate>
#include <QList>
#include <QString>

// The sales return's draft lines; a staged line's price goes into `dj`. The
// lines carry no supplier: the save takes it from the returnable row
// (`xsjl`) each names.
inline constexpr DraftTable SalesReturnDrafts{u"xsthinfo",           u"tsid", u"tsid_bak", u"zje", u"dj",
                                              u"gmjsr, chck, xsid, xsjlid", u"jsr, ckmc, djh, xsjlid"};

// What the sales return window holds when it saves. Texts are trimmed by the save.
struct SalesReturnHeader {
    QString billNo;   // shown number, "TS"...
    QString refundNo; // shown refund-record number, "FK"... (`khyfkinfo`)
    QDate date;
    QString customer;
    QString warehouse; // receiving warehouse
    QString handler;
    QString paymentMode; // PayCash or PayOnAccount
    QString remark;
    QString partRefunded = QStringLiteral("0"); // refunded now, as typed
    QString computerName;
    QString operatorName; // CurrentOperator
};

struct SalesReturnSaved {
    QString billNo;   // the number saved under (a taken one is replaced)
    QString refundNo; // empty when no refund record was written
    Currency total;
};

// Saves the sales return whose lines are the draft rows `lineIds`, in the
// order the window shows them. Every refusal (the customer or the receiving
// warehouse no longer in its list, no lines, part refunded, a
// serial repeated, already back in stock or last moved by anything but the
// sale to this customer it is returned from, a sold line gone or with less
// left to return than the lines return, a line priced as paid whose rows
// have meanwhile less left to refund, no number left for the day) comes as
// SaveRefused before anything is written; a database fault as DbError after
// the transaction has been rolled back. Commits before it returns (or leaves
// the commit to the caller's open transaction).
SalesReturnSaved saveSalesReturn(Db& db, const SalesReturnHeader& header, const QList<qint64>& lineIds);
