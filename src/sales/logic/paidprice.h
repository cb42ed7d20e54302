#pragma once
// What a customer paid for a returnable sales line (`xsjl`) and what a
// sales return proposes to refund of it.
#include "kit/db/db.h"

// `sold` is the `xsjl` row (khmc, xsid, spbh, ch_id, dj, sl, zje). A line of
// a sales-out bill gives its price; a till line its price after the till's
// discount, exact to four places.
Currency PaidUnitPrice(Db& db, const Row& sold);

// A return of `quantity` pieces of a sold line: the price its line dialog
// shows, and the amount it refunds while that price stands. The amount is
// the share of what was paid for the pieces returned so far (this return
// included) less what earlier returns refunded, so that a line returned in
// pieces never refunds more than was paid, and exactly that once every
// piece is back.
struct RefundProposal {
    Currency unitPrice, amount;
};
RefundProposal ProposedRefund(Db& db, const QString& customer, const QString& saleNo, const QString& code,
                              const QString& serial, qint64 quantity);
