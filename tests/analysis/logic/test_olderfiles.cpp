// A file a version that kept no save order saved, opened or restored by
// this one: its bills get their places from their rows, and the shop
// checker judges them as every other bill.
#include "analysis/logic/invariants.h"
#include "app/logic/datamaint.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

QStringList saveOrder(Db& db) {
    QStringList out;
    for (const Row& r : db.query(u"select bj, djh from djxh where djh is not null order by id"_s).rows)
        out << r.text(u"bj") + u' ' + r.text(u"djh");
    return out;
}

// Months of receipts, returns, sales at the counter and the till, sales
// returns, transfers and counts, some of them dated a day or two back.
void runShop(Db& db, unsigned seed) {
    db.exec(u"pragma synchronous=off"_s);
    ShopDriver shop(db);
    shop.seedShop();
    shop.backDating = 2;
    std::mt19937 rng(seed);
    for (int i = 0; i < 240; ++i)
        shop.randomStockAction(rng, QDate(2019, 1, 1).addDays(i / 3));
}

TEST(SavedBeforeTheOrder, AShopIsJudgedOnceOpenedOrRestored) {
    for (const bool restored : {false, true})
        for (const unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << (restored ? "restored, seed " : "opened, seed ") << seed);
            TempProgram program;
            runShop(program.db(), seed);
            const QStringList saved = saveOrder(program.db());
            if (restored) {
                // A backup the older version made, restored over this version's file.
                const QString backup = RunManualBackup(program.db(), program.dir(), QDateTime(QDate(2019, 6, 1), {}));
                {
                    Db older(backup, DatabasePassword());
                    MakeSavedBeforeTheOrder(older);
                }
                QDir().mkpath(program.dir() + u"backup/"_s);
                RestoreDatabase(backup, program.dbPath(), DatabasePassword(), program.dir() + u"backup/"_s,
                                QDate(2019, 6, 1));
            } else {
                MakeSavedBeforeTheOrder(program.db());
            }
            program.dm().disconnect();
            program.dm().connect();
            // Every bill has its place; those of the ledger in the order saved.
            const QStringList placed = saveOrder(program.db());
            EXPECT_EQ(QSet<QString>(placed.begin(), placed.end()), QSet<QString>(saved.begin(), saved.end()));
            const auto ledger = [](const QStringList& order) {
                return order.filter(QRegularExpression(u"^(rk|tk|xs|ts) "_s));
            };
            EXPECT_EQ(ledger(placed), ledger(saved));
            EXPECT_EQ(CheckShopInvariants(program.db()), QStringList());
        }
}

// A file opened with bills that lost their places, as no opening of this
// version leaves one: they are judged before every bill with a place, in
// the order of their rows, and the receipts after them average over the
// stock they left.
TEST(SavedBeforeTheOrder, BillsWithoutAPlaceAreJudgedAndNeverThrow) {
    TempProgram program;
    ShopDriver shop(program.db());
    shop.seedShop();
    const QDate day(2019, 3, 1);
    const QString first = shop.receive(u"甲"_s, {{u"G1"_s, "6", 5}}, {}, day);
    shop.sell({{u"G1"_s, "20", 5}}, {}, day);
    shop.receive(u"甲"_s, {{u"G1"_s, "7", 5}}, {}, day);
    program.db().exec(u"delete from djxh where djh=?"_s, {first});
    QStringList found;
    ASSERT_NO_THROW(found = CheckShopInvariants(program.db()));
    EXPECT_EQ(found, QStringList());
}

} // namespace
