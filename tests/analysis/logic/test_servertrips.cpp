// A save on a server waits for the server's answer a few times, however many
// lines its bill has: a network between the computer and the server
// multiplies each wait by its latency, with the save lock held. Each kind of
// save, removal and settlement, a till's line and its checkout are held to
// the waits they reach, counted at the connection, so that no change adds
// them back unseen.
#include "support/logic/pgserver.h"
#include "support/logic/removalkinds.h"
#include "support/logic/savekinds.h"
#include "support/logic/support.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate Day(2018, 10, 9);

// Counts the round trips of what it is given; of a driver's save, from the
// driver's beforeSave on.
struct TripsShop {
    TripsShop() {
        driver.beforeSave = [this] { saveFrom = db().roundTrips(); };
    }
    Db& db() { return program.db(); }
    qint64 ofSave(const std::function<void()>& act) {
        saveFrom = db().roundTrips();
        act();
        return db().roundTrips() - saveFrom;
    }

    TempProgram program;
    shop::ShopDriver driver{program.db(), removals::Pc};
    qint64 saveFrom = 0;
};

TEST(ServerTrips, SavesOfTenLinesInAFewRoundTrips) {
    if (!OnTestServer())
        GTEST_SKIP() << "the file has no round trips";
    struct Held {
        const char* name;
        qint64 most;
    };
    // A bill of handsets reads the older writings of its serials once; a
    // save that reads nothing before its commit takes its transaction's id
    // in a round trip of its own, for a commit whose answer is lost.
    const Held held[] = {
        {"receipt of 10 handsets", 11},     {"receipt of 10 goods lines", 8},
        {"sale of 10 handsets", 15},        {"sale of 10 goods lines", 11},
        {"sale of one line", 11},           {"sales return of 10 lines", 18},
        {"purchase return of 10 lines", 8}, {"transfer of 10 lines", 5},
        {"count of a holding", 18},         {"settlement of a sale on account", 6},
        {"supplier price protection", 10},  {"till line entered", 8},
        {"till checkout of 10 lines", 17},
    };
    TripsShop shop;
    savekinds::Rounds rounds(shop.driver, shop.db(), Day);
    ASSERT_EQ(std::size(held), rounds.kinds().size());
    for (size_t k = 0; k < rounds.kinds().size(); ++k) {
        const savekinds::Rounds::Kind& kind = rounds.kinds()[k];
        ASSERT_STREQ(kind.name, held[k].name);
        const qint64 trips = shop.ofSave(kind.run);
        EXPECT_LE(trips, held[k].most) << kind.name << ": " << trips << " round trips";
    }
}

// Every kind of bill the lists remove, of one line, saved and removed again.
TEST(ServerTrips, EveryKindSavedAndRemovedInAFewRoundTrips) {
    if (!OnTestServer())
        GTEST_SKIP() << "the file has no round trips";
    struct Most {
        qint64 save, removal;
    };
    // In the order of removals::Kinds().
    const Most most[] = {{8, 21},  {8, 14},  {11, 15}, {14, 15}, {14, 21}, {5, 17},
                         {18, 19}, {10, 10}, {7, 4},   {12, 4},  {12, 4}};
    ASSERT_EQ(std::size(most), removals::Kinds().size());
    TripsShop shop;
    shop.driver.seedShop();
    removals::AddStock(shop.driver, Day);
    for (size_t k = 0; k < removals::Kinds().size(); ++k) {
        const removals::Kind& kind = removals::Kinds()[k];
        QString no;
        const qint64 save = shop.ofSave([&] { no = kind.save(shop.driver, shop.db(), Day); });
        const qint64 removal = shop.ofSave([&] { kind.remove(shop.db(), no); });
        EXPECT_LE(save, most[k].save) << kind.name << " saved in " << save << " round trips";
        EXPECT_LE(removal, most[k].removal) << kind.name << " removed in " << removal << " round trips";
    }
}

} // namespace
