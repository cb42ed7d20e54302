#pragma once
// What a customer paid for a returnable sales line (`xsjl`) and what a
// sales return proposes to refund of it.
#include "kit/db/db.h"

#include <optional>

// One returnable row as its returns see it. A row without serial keeps
// what is left of it; what its saved returns took (`xsthjl`) is added back
// to give what was sold and paid. A serial's row goes when its piece comes
// back, so what is left of it is all of it.
struct SoldRow {
    qint64 id = 0;
    QString customer, saleNo, code, serial, supplier, salesman;
    Currency listPrice; // dj; the till keeps its discount only in the amount
    qint64 sold = 0, left = 0; // pieces
    Currency paid, unrefunded;

    bool hasSerial() const { return !serial.trimmed().isEmpty(); }
    // What was paid a piece, rounded once, half to even, as the till rounded
    // the amount it charged; a bill line without discount gives its price.
    Currency unitPrice() const;
    // The refund of `quantity` more pieces: the share of what was paid for
    // the pieces back so far (these included) less what earlier returns
    // refunded, so that a row returned in pieces never refunds more than
    // was paid, and exactly that once every piece is back.
    Currency refundFor(qint64 quantity) const;
    // Counts `quantity` pieces refunded with `amount` as returned.
    void takeBack(qint64 quantity, Currency amount);
};

std::optional<SoldRow> ReadSoldRow(Db& db, qint64 id);
// The same of many rows at once, in their order.
QList<std::optional<SoldRow>> ReadSoldRows(Db& db, const QList<qint64>& ids);
// The rows without serial of a sale's goods item, in id order.
QList<SoldRow> ReadSoldRows(Db& db, const QString& customer, const QString& saleNo, const QString& code);

// `sold` is an `xsjl` row (with its id).
Currency PaidUnitPrice(Db& db, const Row& sold);

// A return of `quantity` pieces of a sold line: the price its line dialog
// shows, and the amount it refunds while that price stands.
struct RefundProposal {
    Currency unitPrice, amount;
};
// Of the returnable row `soldRow`.
RefundProposal ProposedRefund(Db& db, qint64 soldRow, qint64 quantity);
// Of a line that names no row (one staged before lines named theirs): a
// serial's row, or the sale's rows without serial of the goods item taken
// in id order, as the save takes them.
RefundProposal ProposedRefund(Db& db, const QString& customer, const QString& saleNo, const QString& code,
                              const QString& serial, qint64 quantity);
