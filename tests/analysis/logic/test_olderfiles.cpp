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
// returns, transfers, counts and (one in fourteen) price protections, some
// of them dated up to `backDating` days back.
struct Older {
    unsigned seed;
    int backDating;
    bool protections;
};

void runShop(Db& db, const Older& c) {
    db.exec(u"pragma synchronous=off"_s);
    ShopDriver shop(db);
    shop.seedShop();
    shop.backDating = c.backDating;
    std::mt19937 rng(c.seed);
    for (int i = 0; i < (c.protections ? 300 : 240); ++i) {
        const QDate date = QDate(2019, 1, 1).addDays(i / 3);
        if (!c.protections)
            shop.randomStockAction(rng, date);
        else if (std::uniform_int_distribution<int>(0, 13)(rng) == 0)
            shop.randomActionOf(rng, date, u"supplier pp"_s);
        else
            shop.randomStockAction(rng, date);
    }
}

TEST(SavedBeforeTheOrder, AShopIsJudgedOnceOpenedOrRestored) {
    // Shops whose receipts the upgrade could not replay to the goods item's
    // kept cost among them (bills dated far back, protections between), and
    // one whose counts hold their kept cost only after a few more ledger
    // bills, before a transfer dated earlier that brings their goods in; and
    // one whose sale of a handset waits on a transfer such a count held back;
    // and one whose count holds only a week past its date.
    const Older shops[] = {{1, 2, false}, {2, 2, false},  {1, 5, true},  {12, 5, true},
                           {20, 6, true}, {27, 3, false}, {67, 6, false}};
    for (const bool restored : {false, true})
        for (const Older& c : shops) {
            SCOPED_TRACE(testing::Message() << (restored ? "restored, seed " : "opened, seed ") << c.seed
                                            << ", dated back " << c.backDating << (c.protections ? ", protections" : ""));
            TempProgram program;
            runShop(program.db(), c);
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

// Receipts whose cost and stock before them the upgrade could not work out
// keep none: one given 0 for both would have a removal put back a cost of
// 0. Planted on the first and the last such receipt of each shop.
TEST(SavedBeforeTheOrder, AReceiptTheUpgradeLeftEmptyGivenZerosIsNamed) {
    int planted = 0;
    for (const Older& c : {Older{1, 5, true}, Older{12, 5, true}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        TempProgram program;
        runShop(program.db(), c);
        MakeSavedBeforeTheOrder(program.db());
        program.dm().disconnect();
        program.dm().connect();
        Db& db = program.db();
        ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
        const Result left = db.query(u"select min(id) as id from spzhd where bj='rk' and qkcsl is null union "
                                     u"select max(id) from spzhd where bj='rk' and qkcsl is null"_s);
        for (const Row& r : left.rows) {
            if (r.isNull(u"id"))
                continue;
            ++planted;
            db.exec(u"savepoint planted"_s);
            db.exec(u"update spzhd set qcbj=0, qkcsl=0 where id=?"_s, {r.value(u"id")});
            const QString found = CheckShopInvariants(db).join(u'\n');
            db.exec(u"rollback to planted"_s);
            db.exec(u"release planted"_s);
            EXPECT_TRUE(found.contains(u"spzhd %1 "_s.arg(r.text(u"id")))) << r.text(u"id").toStdString() << ": "
                                                                           << found.toStdString();
        }
    }
    EXPECT_GT(planted, 0);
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
