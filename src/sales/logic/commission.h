#pragma once
// The salesman's commission on one sales line (`ygz_tc_info`), shared by the
// sales-out bill, the point of sale and the sales return.
#include "kit/db/db.h"

#include <QHash>
#include <QList>

#include <QStringList>
#include <optional>

#include <QDate>
#include <QString>

// The goods item's commission terms (`kcxx`): a fixed amount per line, and
// percentages of the line amount and of the line profit; its cost price.
struct CommissionRates {
    Currency fixed;      // gdtc
    Currency onSales;    // sjtc, percent
    Currency onProfit;   // lrtc, percent
    Currency costPrice;  // cbj
};

struct CommissionAmounts {
    Currency profit;   // lr = zje - sl * cbj
    Currency fixed;    // gdtcje, once per line whatever the quantity
    Currency onSales;  // sjtcje
    Currency onProfit; // lrtcje
    Currency total;    // ztcje, rounded once from the unrounded parts
};

// Products and quotients are taken exactly from the stored values and
// rounded once to 0.0001, half to even.
CommissionAmounts ComputeCommission(const CommissionRates& rates, qint64 quantity, Currency amount);

// One sales line as it is credited.
struct CommissionLine {
    QDate date;
    QString warehouse;
    QString employee; // who is credited
    QString customer;
    QString billNo;
    QString code;        // spbh
    QString name;        // spmc
    QString accessories; // peijian
    QString colour;      // ys
    qint64 quantity = 0; // as sold, positive
    Currency price;      // dj
    Currency amount;     // zje, as sold, positive
};

// A return takes the commission back: quantity, amount, profit and every
// commission amount are written negated; the unit price stays positive.
enum class CommissionSign { Sale, Return };

// Refuses (MoneyOverflow) a line of the goods item whose profit or
// commission the file cannot keep exactly, naming the figure and the rate
// or cost price it was worked from: those are what the operator mends, not
// the line. Every save that credits a line asks before its first write.
void RefuseCommissionPastRange(const CommissionRates& rates, const QString& code, const QString& name,
                               qint64 quantity, Currency amount);

// Appends the line's row at the goods item's rates and cost price (as
// ReadCommissionRates read them); returns what it wrote (before the sign).
CommissionAmounts AppendCommissionRow(Db& db, const CommissionLine& line, const CommissionRates& rates,
                                      CommissionSign sign = CommissionSign::Sale);
// The same at the rates it reads first.
CommissionAmounts AppendCommissionRow(Db& db, const CommissionLine& line,
                                      CommissionSign sign = CommissionSign::Sale);

// The goods item's rates and cost price now; none for a goods item gone
// from the catalogue, which earns nothing and costs nothing.
CommissionRates ReadCommissionRates(Db& db, const QString& code);
// The same of many goods items at once, by code.
QHash<QString, CommissionRates> ReadCommissionRates(Db& db, const QStringList& codes);
// Appends the line's row with amounts worked out elsewhere (`amounts`
// before the sign, `rates` those they were worked from).
void WriteCommissionRow(Db& db, const CommissionLine& line, const CommissionRates& rates,
                        const CommissionAmounts& amounts, CommissionSign sign);

// The part of a returned line that comes back from one returnable sales line
// (`xsjl` row `soldRow`), and that line as it was sold.
struct ReturnedPortion {
    qint64 soldRow = 0;
    bool serial = false;
    QString saleNo, code, salesman;
    qint64 soldQuantity = 0; // as sold, returns before this one included
    Currency paid;           // as sold
    qint64 quantity = 0;     // coming back now
    Currency profit;         // what is refunded now less quantity * cbj, the cost price now
};

// What a return takes back of the commission its sold line earned, and the
// rates that commission was worked out with.
struct CommissionBack {
    CommissionAmounts amounts; // signed as what the sale earned; `profit` the portion's
    CommissionRates rates;     // the sale row's, or the rates now where it kept none
};

// A sold line's returns are worked together, as its refunds are: once k of
// its n pieces are back, each part (the fixed amount included) and the total
// have been taken back by k/n of what the sale's row earned there, rounded
// once, and this return takes that less what the earlier ones took. The
// total taken back so far is what the parts have taken; with the last piece
// it is the sale's own total, which may differ from its parts by their
// rounding. Rates or costs edited since do not enter: no return gives any
// part back to the salesman (each is 0 or of the sale's sign), all of them
// together never take back more than the sale earned, and once every piece
// is back each part and the total net to exactly 0. A sale whose row is not
// found is taken to have earned what the rates now give.
CommissionBack CommissionTakenBack(Db& db, const CommissionRates& now, const ReturnedPortion& portion);

// What a sold line's commission rows say: the sale's row, if found, and the
// parts its earlier returns (of goods without serials) took, in the order
// they were saved, each with what it kept (none for one saved before parts
// were kept). A return saving several parts of one sold line adds each.
struct CommissionHistory {
    struct Part {
        qint64 quantity = 0;
        std::optional<CommissionAmounts> kept;
    };
    std::optional<CommissionAmounts> earned;
    std::optional<CommissionRates> earnedRates; // without a cost price; none where the row kept none
    QList<Part> returned;
};
// The histories of the sold lines of `portions`, in their order, read at once.
QList<CommissionHistory> ReadCommissionHistories(Db& db, const QList<ReturnedPortion>& portions);
// The same as above, from a history read before.
CommissionBack CommissionTakenBack(const CommissionRates& now, const ReturnedPortion& portion,
                                   const CommissionHistory& history);
