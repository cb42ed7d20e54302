#pragma once
// The ledger rows the cost replay reads, gathered by the copied fields' walk
// of the ledger, which the checker runs before it with nothing written
// between: the ledger is by far the largest table of a shop, and reading it
// once less is a good part of both rules' time.
#include "kit/db/cells.h"

#include <QStringList>

#include <memory>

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
    LedgerRows& gathered() { return *rows_; }

private:
    std::unique_ptr<LedgerRows> rows_;
};

} // namespace invariants
