#pragma once
// The ledger rows the cost replay reads, gathered by the copied fields' walk
// of the ledger that comes just before it: the ledger is by far the largest
// table of a shop, and reading it once less is a good part of both rules' time.
#include "kit/db/cells.h"

#include <QStringList>

#include <memory>
#include <utility>

namespace invariants {

struct LedgerRows;

class LedgerGathering {
public:
    explicit LedgerGathering(Db& db);
    ~LedgerGathering();
    LedgerGathering(const LedgerGathering&) = delete;
    LedgerGathering& operator=(const LedgerGathering&) = delete;

    // What a walk of the ledger (alias c) adds to its select, and the rows it
    // must include.
    static QStringList columns();
    static QString rows();
    // Each row of the walk, the added columns from `at` on.
    void take(const Cells& c, int at);
    // Hands the rows to the next cost replay on this connection, if nothing
    // is written before it.
    void keep();

private:
    Db& db_;
    std::pair<qint64, qint64> state_;
    std::unique_ptr<LedgerRows> rows_;
};

} // namespace invariants
