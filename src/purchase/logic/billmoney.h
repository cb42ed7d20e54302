#pragma once
// The money of a bill as every save with money works it out before its first
// write, and the party's running account it adds to afterwards. The receipt
// and return, the sales bills and the rebate bills all go through here.
#include "kit/db/db.h"

#include <QString>
#include <QStringView>

// The part settled now, checked as money against the bill's total: blank is
// 0; a text that is no amount (a negative one included) and a part above the
// total (`aboveTotal`, caption "错误") throw SaveRefused.
Currency CheckPartPaid(const QString& text, Currency total,
                       const QString& aboveTotal = QStringLiteral("部分付款金额不能大于总应付金额！"));

// What a bill is due, what its mode settles now (all of it in cash, the part
// on account) and what stays open; cash writes a money record also for a
// total of 0, on account only for a part above 0.
struct BillMoney {
    Currency due;
    Currency settled;
    Currency open;
    bool record = false;
};
// Throws std::invalid_argument on a mode other than PayCash or PayOnAccount,
// and SaveRefused as CheckPartPaid does.
BillMoney SplitBillMoney(const QString& mode, const QString& partText, Currency total,
                         const QString& aboveTotal);

// A party's running totals: due, done and open. The names are joined into
// the statements, so they come from the constants below only.
struct RunningAccount {
    QStringView table;
    QStringView partyColumn;
    QStringView dueColumn;
    QStringView doneColumn;
    QStringView openColumn;
};

inline constexpr RunningAccount SupplierPayables{u"ghsyfyt", u"ghs", u"yfje", u"yf", u"wfje"};
inline constexpr RunningAccount SupplierRefunds{u"ghsyfyt", u"ghs", u"ytje", u"yt", u"wtje"};
inline constexpr RunningAccount CustomerReceivables{u"khysyf", u"khmc", u"ysje", u"ys", u"wsje"};
inline constexpr RunningAccount CustomerPayables{u"khysyf", u"khmc", u"yfje", u"yf", u"wfje"};

// Adds the bill's money to the party's row of the account, creating the row
// when the party has none.
void AddToRunningAccount(Db& db, const RunningAccount& account, const QString& party, const BillMoney& money);

// A settlement of `amount` on a bill whose money was `bill` before it: moves
// the amount from open to done on the party's row; a party without a row
// gets one holding the bill's due and the bill's done and open after it.
void SettleRunningAccount(Db& db, const RunningAccount& account, const QString& party, Currency amount,
                          const BillMoney& bill);

// A removed bill's money out of the party's row again: what its save and any
// later settlements added, i.e. the bill's due, done and open as they stand.
void TakeFromRunningAccount(Db& db, const RunningAccount& account, const QString& party,
                            const BillMoney& money);

// A supplier bill that the supplier owes money back on (a return, price
// protection, a rebate), as its save ends: the refund record of what comes
// back now when the money calls for one (`ghsytkinfo`, dated with the bill),
// the refunds-due book row of its type (`ghsytk`) and the supplier's running
// account.
struct SupplierRefundDue {
    QString bookType; // "退货单", "价保单", "返利单"
    QString billNo;
    QString refundNo; // the record's number, used only with a record
    QString date;     // yyyy-MM-dd
    QString supplier;
    QString mode;
    QString handler;
    QString operatorName;
    QString remark;
};
void WriteSupplierRefundDue(Db& db, const SupplierRefundDue& bill, const BillMoney& money);
