#pragma once
// Settling the open amount of one bill: the money record, the party's
// running account, the bill's book row and, on the refund side, its twin,
// in one transaction. Every settle dialog (from the account books and the
// bill lists alike) goes through here.
#include "kit/db/db.h"

#include <QDate>
#include <QString>

enum class SettleKind {
    SupplierPayment,    // a purchase receipt (rkd)
    SupplierRefund,     // a refunds-due book row (ghsytk) with its twin (thd or ghsjbfldtemp)
    CustomerCollection, // a sales-out bill (xsd)
    CustomerPayment,    // a customer payables row (khyfk) with its twin (xsthd or khjbfldtemp)
};

struct Settlement {
    SettleKind kind = SettleKind::SupplierPayment;
    QString billNo;   // rkid, djid, xsid or djid: the same number on the bill and its book row
    QString recordNo; // the money-record number shown when the dialog opened
    QString handler;
    QString remark;
    Currency amount; // as entered; the open amount's two-decimal figure settles the exact open amount
};

struct Settled {
    QString recordNo; // as written (moved on when another record took the shown one)
    Currency amount;  // as written
    Currency open;    // left open on the bill afterwards
    bool inFull = false;
};

// The words a settlement of the kind is refused with (caption "提示"): the
// bill is no longer on account, the amount is above what is open, the bill
// no longer exists.
struct SettleTexts {
    QString notOpen;
    QString aboveOpen;
    QString gone;
};
SettleTexts SettleTextsOf(SettleKind kind);

// Checks before its first write that the bill is still on account and open
// by at least the amount (SaveRefused with the member's message otherwise),
// then writes everything or nothing. The record carries `today`.
Settled SettleBill(Db& db, const Settlement& settlement, const QDate& today);
