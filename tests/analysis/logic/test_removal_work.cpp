// A removal asks about what was saved after its bill: the movements since,
// the receipts worked again, the bills that took the cost since, the last
// purchase. A goods item with years of ledger rows before the bill must not
// make it read them; the steps of the database's machine show what it read.
#include "support/logic/queryplan.h"
#include "support/logic/removalkinds.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

const QDate Day(2018, 10, 9);

// A shop whose G1 has `history` earlier ledger rows, and the stock every
// kind acts on; each removal leaves it as the save before it found it.
struct HistoryShop {
    explicit HistoryShop(int history) {
        driver.seedShop();
        removals::AddLedgerHistory(db(), history, Day);
        removals::AddStock(driver, Day);
    }
    Db& db() { return program.db(); }
    // The steps removing a new bill of the kind takes.
    qint64 removalSteps(const removals::Kind& kind) {
        const QString no = kind.save(driver, db(), Day);
        return VmSteps(db(), [&] { kind.remove(db(), no); });
    }

    TempProgram program;
    shop::ShopDriver driver{program.db(), removals::Pc};
};

TEST(RemovalWork, DoesNotGrowWithTheGoodsItemsHistoryBeforeTheBill) {
    HistoryShop quietShop(0), busyShop(2000);
    for (const removals::Kind& kind : removals::Kinds()) {
        SCOPED_TRACE(kind.name);
        const qint64 quiet = quietShop.removalSteps(kind);
        const qint64 busy = busyShop.removalSteps(kind);
        EXPECT_LE(busy, quiet + quiet / 10) << "no history: " << quiet << ", 2,000 rows: " << busy;
    }
}

} // namespace
