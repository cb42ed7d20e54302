// A removal asks about what was saved after its bill: the movements since,
// the receipts worked again, the bills that took the cost since, the last
// purchase. A goods item with years of ledger rows before the bill must not
// make it read them, nor years of bills of other goods saved after it; the
// steps of the database's machine show what it read.
#include "support/logic/queryplan.h"
#include "support/logic/pgserver.h"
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
    // The steps removing a new bill of the kind takes, with `later` receipts
    // of G2 saved after it; all of it taken back after.
    qint64 removalSteps(const removals::Kind& kind, int later = 0) {
        Transaction apart(db());
        const QString no = kind.save(driver, db(), Day);
        removals::AddLaterReceipts(db(), later, u"G2"_s, removals::Supplier, Day);
        return VmSteps(db(), [&] { kind.remove(db(), no); });
    }

    TempProgram program;
    shop::ShopDriver driver{program.db(), removals::Pc};
};

TEST(RemovalWork, DoesNotGrowWithTheGoodsItemsHistoryBeforeTheBill) {
    if (OnTestServer())
        GTEST_SKIP() << "counts the file engine's own steps";
    HistoryShop quietShop(0), busyShop(2000);
    for (const removals::Kind& kind : removals::Kinds()) {
        SCOPED_TRACE(kind.name);
        const qint64 quiet = quietShop.removalSteps(kind);
        const qint64 busy = busyShop.removalSteps(kind);
        EXPECT_LE(busy, quiet + quiet / 10) << "no history: " << quiet << ", 2,000 rows: " << busy;
    }
}

TEST(RemovalWork, DoesNotGrowWithTheBillsOfOtherGoodsSavedAfterIt) {
    if (OnTestServer())
        GTEST_SKIP() << "counts the file engine's own steps";
    HistoryShop shop(0);
    for (const removals::Kind& kind : removals::Kinds()) {
        SCOPED_TRACE(kind.name);
        const qint64 quiet = shop.removalSteps(kind, 1);
        const qint64 busy = shop.removalSteps(kind, 2000);
        EXPECT_LE(busy, quiet + quiet / 10) << "one bill after: " << quiet << ", 2,000 bills after: " << busy;
    }
}

// What was saved after the bill is read from the goods item's own rows on
// its indexes: its ledger rows from the first saved after the bill (each
// bill's place found by its number), its counts and price protections by
// the item. The save order itself is walked only to the first later bill
// with ledger rows. Saved after each bill: G1 received from 乙 and its price
// protected, so that the cost is worked again and its later uses asked.
TEST(RemovalWork, ReadsWhatWasSavedAfterTheBillOnTheGoodsItemsIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    HistoryShop shop(0);
    QStringList statements;
    for (const removals::Kind& kind : removals::Kinds()) {
        Transaction apart(shop.db());
        const QString no = kind.save(shop.driver, shop.db(), Day);
        removals::AddLaterReceipts(shop.db(), 3, removals::Code, u"乙"_s, Day);
        shop.driver.supplierPp(true, u"乙"_s, removals::Goods, Currency(10), Currency(9), 1, {}, Day);
        statements << TracedStatements(shop.db(), [&] {
            try {
                kind.remove(shop.db(), no);
            } catch (const SaveRefused&) {
            }
        });
    }
    statements.removeDuplicates();
    int sinceTheBill = 0;
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList plan = PlanDetails(shop.db(), sql);
        EXPECT_EQ(SlowPlanLines(shop.db(), sql), QStringList());
        const bool firstLater = sql.contains(u"from djxh x where x.id>? and exists"_s);
        const bool byItem = sql.contains(u"saved_pddinfo i cross join djxh x"_s) ||
                            sql.contains(u"saved_ghsjbinfo g cross join djxh x"_s);
        for (const QString& detail : plan) {
            if (detail.contains(u"TABLE djxh AS x"_s) && !firstLater) {
                EXPECT_TRUE(detail.contains(u"(djh=? AND bj=?"_s)) << detail.toStdString();
            }
            if (sql.contains(u"z.id>=?"_s) && detail.contains(u"TABLE spzhd AS z"_s)) {
                ++sinceTheBill;
                EXPECT_TRUE(detail.contains(u"(spbh=? AND bj=? AND rowid>?)"_s) ||
                            detail.contains(u"(spbh=? AND ck=? AND ghs=? AND id>?)"_s))
                    << detail.toStdString();
            }
            if (byItem && (detail.contains(u"TABLE pddinfo"_s) || detail.contains(u"TABLE ghsjbinfo"_s))) {
                EXPECT_TRUE(detail.contains(u"spbh=?"_s)) << detail.toStdString();
            }
        }
    }
    // The later receipts, the later uses of the cost, the stock since a protection.
    EXPECT_GE(sinceTheBill, 3);
}

} // namespace
