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
// total of 0, on account only for a part above 0. `mode` is the mode the bill
// is saved with: on account with nothing left open it is cash, as a
// settlement in full leaves a bill.
struct BillMoney {
    Currency due;
    Currency settled;
    Currency open;
    bool record = false;
    QString mode = {};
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

// Refuses (SaveRefused, caption "错误", naming the party) money that would
// take the party's running totals of the account past what the file keeps
// exactly: every save calls it with its bill's money before its first
// write, and the writes below check again what they add or take.
void RefuseRunningAccountPastRange(Db& db, const RunningAccount& account, const QString& party,
                                   const BillMoney& money);

// Adds the bill's money to the party's row of the account, creating the row
// when the party has none.
void AddToRunningAccount(Db& db, const RunningAccount& account, const QString& party, const BillMoney& money);

// A settlement of `amount` on a bill whose money was `bill` before it: moves
// the amount from open to done on the party's row; a party without a row
// gets one holding the bill's due and the bill's done and open after it.
void SettleRunningAccount(Db& db, const RunningAccount& account, const QString& party, Currency amount,
                          const BillMoney& bill);

// The refusal above for such a settlement, before the settlement's first
// write.
void RefuseSettlementPastRange(Db& db, const RunningAccount& account, const QString& party, Currency amount,
                               const BillMoney& bill);

// A removed bill's money out of the party's row again: what its save and any
// later settlements added, i.e. the bill's due, done and open as they stand.
// Called once the bill's header and book row are gone: a party left with no
// bill loses its row.
void TakeFromRunningAccount(Db& db, const RunningAccount& account, const QString& party,
                            const BillMoney& money);

// A bill that the shop is owed or owes money on, as its save ends: the money
// record of what is settled now when the money calls for one (dated with
// the bill), the book row of its type and the party's running account.
struct MoneyDue {
    QString bookType; // "退货单", "价保单", "返利单"
    QString billNo;
    QString recordNo; // the record's number, used only with a record
    QString date;     // yyyy-MM-dd
    QString party;
    QString mode;
    QString handler;
    QString operatorName;
    QString remark;
};
using SupplierRefundDue = MoneyDue;

// Where one side writes: the record table (number, date, party, amount,
// jsr, czy, bz, djid), the book (djlx, djid, kdrq, party, mode, due, done,
// open, jsr, czy, bz) and the running account. Names are joined into the
// statements, so they come from the constants below only.
struct DueBooks {
    QStringView recordTable, recordNumber, recordDate, recordParty, recordAmount;
    QStringView book, bookParty, bookMode, bookDue, bookDone, bookOpen;
    const RunningAccount* account;
};
// What suppliers owe back (`ghsytkinfo`, `ghsytk`) and what the shop owes
// customers (`khyfkinfo`, `khyfk`).
inline constexpr DueBooks SupplierRefundBooks{u"ghsytkinfo", u"tkid",   u"tkrq", u"ghs",
                                              u"tkje",       u"ghsytk", u"ghs",  u"tkfs",
                                              u"ytje",       u"yt",     u"wtje", &SupplierRefunds};
inline constexpr DueBooks CustomerPaymentBooks{u"khyfkinfo", u"fkid",  u"fkrq", u"khmc",
                                               u"fkje",      u"khyfk", u"khmc", u"fkfs",
                                               u"yfje",      u"yf",    u"wfje", &CustomerPayables};

void WriteMoneyDue(Db& db, const DueBooks& books, const MoneyDue& bill, const BillMoney& money);
// The same refusal for what WriteMoneyDue will add, before the first write.
inline void RefuseMoneyDuePastRange(Db& db, const DueBooks& books, const QString& party,
                                    const BillMoney& money) {
    RefuseRunningAccountPastRange(db, *books.account, party, money);
}
inline void WriteSupplierRefundDue(Db& db, const SupplierRefundDue& bill, const BillMoney& money) {
    WriteMoneyDue(db, SupplierRefundBooks, bill, money);
}
inline void WriteCustomerPaymentDue(Db& db, const MoneyDue& bill, const BillMoney& money) {
    WriteMoneyDue(db, CustomerPaymentBooks, bill, money);
}
