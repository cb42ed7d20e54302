#pragma once
// The shop checker's rules and the small helpers they share, split over
// invariants.cpp (figures recomputed from their rows), invariants_copies.cpp
// (fields copied from a bill onto its lines, books and records),
// invariants_cost.cpp (cost prices and profits replayed in save order) and
// invariants_records.cpp (the rows beside the bills).
#include "kit/db/db.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace invariants {

inline QString S(const char* s) {
    return QString::fromUtf8(s);
}

inline QString joined(std::initializer_list<QString> parts) {
    return QStringList(parts).join(u'/');
}

// Lines saved are the rows with their date set; another computer's drafts
// carry the bill's number too, but no date.
inline QString dated(const char* column) {
    return QStringLiteral("coalesce(%1,'')<>''").arg(S(column));
}

// n / d to the nearest whole number, an exact half to the even one. The
// checker's own: it calls none of the commission code it judges.
inline qint64 roundHalfEven(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        q -= 1;
        r += d;
    }
    if (2 * r > d || (2 * r == d && (q & 1) != 0))
        q += 1;
    return static_cast<qint64>(q);
}

// Orders the parts of sales returns (xsthjl, under `alias`) as their returns
// were saved: each took its share of what its sold line earned and was paid
// with the parts saved before it. A return without a place in the save
// order was saved before the order was kept, before every one that has.
inline QString partsInSaveOrder(const char* alias) {
    return QStringLiteral("(select min(x.id) from djxh x where x.djh=%1.tsid and x.bj='ts'), %1.id")
        .arg(S(alias));
}

class LedgerGathering;

// The copied fields' walk of the ledger gathers the rows the cost replay
// after it reads.
void copiedFields(Db& db, QStringList& out, LedgerGathering& ledger);
void storedTotals(Db& db, QStringList& out);
void costReplay(Db& db, QStringList& out, LedgerGathering& ledger);
// invariants_records.cpp: pay, repairs, the till, names, save order, record
// numbers, the days handsets came and went, returns after their sales and
// by their customers, the parts of sales returns, count markers, the
// settings row and the modes price protections and rebates were saved with,
// and every figure within what the file keeps exactly;
// invariants_employeebills.cpp: the employee bill list's rows, also while
// it is written in slices.
void payRules(Db& db, QStringList& out);
void repairRules(Db& db, QStringList& out);
void tillRules(Db& db, QStringList& out);
// invariants_checkouts.cpp: the checkouts' identities and the ticket books.
void checkoutIdentities(Db& db, QStringList& out);
void nameRules(Db& db, QStringList& out);
void settingsRow(Db& db, QStringList& out);
void countMarkers(Db& db, QStringList& out);
// invariants_spans.cpp: the spans of places an upgrade gave the bills whose
// place their rows leave open.
void spanRules(Db& db, QStringList& out);
void ppModes(Db& db, QStringList& out);
void recordRules(Db& db, QStringList& out);
void serialArrivals(Db& db, QStringList& out);
void returnsAfterSales(Db& db, QStringList& out);
void returnParts(Db& db, QStringList& out);
void employeeBillRows(Db& db, QStringList& out);
void figuresInRange(Db& db, QStringList& out);
// invariants_soldrows.cpp: a handset's sold rows and the records a receipt
// that bought it back keeps, against the line of the sale that sold it.
void soldRowsAgainstTheirSale(Db& db, QStringList& out);
// invariants_integrity.cpp: the file's pages, records and indexes as the
// database judges them, and the walk of every index against its table that
// tells whether the database's slow full check must run.
void fileIntegrity(Db& db, QStringList& out);
bool indexesAgree(Db& db);
// The save order's sequence; none while the file has no row of it.
std::optional<qint64> saveOrderSequence(Db& db);
// invariants_history.cpp: the save order's removals and marks, and each
// count line's book against its holding at the place it was read.
// The place of the newest upgrade in place; 0 for none. What was saved below
// it was saved by an earlier version, under that version's rules.
qint64 newestUpgrade(Db& db);
// The places of every upgrade in place, in order.
std::vector<qint64> upgradePlaces(Db& db);
void removalRecords(Db& db, QStringList& out);
void countBooks(Db& db, QStringList& out);

} // namespace invariants
