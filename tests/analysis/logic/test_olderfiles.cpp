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
#include <vector>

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
    shop.randomStockDays(rng, QDate(2019, 1, 1), c.protections ? 300 : 240, c.protections ? 14 : 0);
}

// The shop of `c` as the version from before the save order would have left
// it, opened by this one, or (`restored`) restored from a backup that
// version made. The save order the shop was written in goes to `saved`.
void upgradedShop(TempProgram& program, const Older& c, bool restored, QStringList* saved = nullptr,
                  OlderFile kind = OlderFile::Unordered) {
    runShop(program.db(), c);
    if (saved)
        *saved = saveOrder(program.db());
    if (restored) {
        const QString backup = RunManualBackup(program.db(), program.dir(), QDateTime(QDate(2019, 6, 1), {}));
        {
            Db older(backup, DatabasePassword());
            MakeSavedBeforeTheOrder(older, kind);
        }
        QDir().mkpath(program.dir() + u"backup/"_s);
        RestoreShop(program.db(), backup, DatabasePassword(), program.dir() + u"backup/"_s, QDate(2019, 6, 1));
    } else {
        MakeSavedBeforeTheOrder(program.db(), kind);
    }
    program.dm().disconnect();
    program.dm().connect();
}

// Plants `update` on each row of `rows` in turn, taken back after the
// check: the checker must name that row of `table`. Returns the rows planted.
int expectPlantedNamed(Db& db, const Result& rows, const QString& update, const QString& table) {
    int planted = 0;
    for (const Row& r : rows.rows) {
        if (r.isNull(u"id"))
            continue;
        ++planted;
        db.exec(u"savepoint planted"_s);
        db.exec(update, {r.value(u"id")});
        const QString found = CheckShopInvariants(db).join(u'\n');
        db.exec(u"rollback to planted"_s);
        db.exec(u"release planted"_s);
        EXPECT_TRUE(found.contains(u"%1 %2 "_s.arg(table, r.text(u"id"))))
            << r.text(u"id").toStdString() << ": " << found.toStdString();
    }
    return planted;
}

TEST(SavedBeforeTheOrder, AShopIsJudgedOnceOpenedOrRestored) {
    // Shops whose receipts the upgrade could not replay to the goods item's
    // kept cost among them (bills dated far back, protections between), and
    // one whose counts hold their kept cost only after a few more ledger
    // bills, before a transfer dated earlier that brings their goods in; and
    // one whose sale of a handset waits on a transfer such a count held back;
    // and one whose count holds only a week past its date. And two whose
    // counts the upgrade placed where their cost does not hold, within their
    // spans: one counted after a receipt it was placed before; one whose two
    // counts rest on a protection dated later but saved before that receipt.
    const Older shops[] = {{1, 2, false},  {2, 2, false},  {1, 5, true},    {12, 5, true}, {20, 6, true},
                           {27, 3, false}, {67, 6, false}, {163, 6, false}, {126, 4, true}};
    for (const bool restored : {false, true})
        for (const Older& c : shops) {
            SCOPED_TRACE(testing::Message()
                         << (restored ? "restored, seed " : "opened, seed ") << c.seed << ", dated back "
                         << c.backDating << (c.protections ? ", protections" : ""));
            TempProgram program;
            QStringList saved;
            upgradedShop(program, c, restored, &saved);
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

// Shops of a run of seeds, each made in its own way by its seed: with
// protections or without, bills dated back up to a week, opened or
// restored.
TEST(SavedBeforeTheOrder, ShopsOfARunOfSeedsAreSound) {
    for (unsigned seed = 1; seed <= 32; ++seed) {
        const Older c{seed, int(seed % 7), seed % 2 == 1};
        const bool restored = seed % 3 == 0;
        SCOPED_TRACE(testing::Message() << (restored ? "restored, seed " : "opened, seed ") << c.seed);
        TempProgram program;
        upgradedShop(program, c, restored);
        EXPECT_EQ(CheckShopInvariants(program.db()), QStringList());
    }
}

// Files whose places alone were lost keep each count line's place when
// listed, in the order as it truly was: a count the upgrade placed within a
// span is judged by its span, and a line listed past it is named.
TEST(SavedBeforeTheOrder, CountsListedWithinTheirSpansAreSoundAndOnePastItIsNamed) {
    int planted = 0;
    for (const Older& c : {Older{1, 1, true}, Older{2, 2, false}, Older{4, 4, false}, Older{5, 5, true}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        TempProgram program;
        upgradedShop(program, c, c.seed % 2 == 0, nullptr, OlderFile::PlacesEmptied);
        Db& db = program.db();
        ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
        const Result lines = db.query(
            u"select min(i.id) as id from pddinfo i join djxh x on x.djh=i.pddh and x.bj='pd' where x.zh is "
            u"not null and i.pdxh is not null union select max(i.id) from pddinfo i join djxh x on "
            u"x.djh=i.pddh and x.bj='pd' where x.zh is not null and i.pdxh is not null"_s);
        planted += expectPlantedNamed(
            db, lines, u"update pddinfo set pdxh=(select zh from djxh where bj='pd' and djh=pddh) where id=?"_s,
            u"pddinfo"_s);
    }
    EXPECT_GT(planted, 0);
}

// A count the upgrade could not place keeps the cost it was listed at, which
// some place of its span gives: one that no place gives is named, also where
// the counts and protections around it could each have been elsewhere.
TEST(SavedBeforeTheOrder, ACountsCostNoPlaceOfItsSpanGivesIsNamed) {
    int planted = 0;
    for (const Older& c : {Older{163, 6, false}, Older{126, 4, true}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        TempProgram program;
        upgradedShop(program, c, false);
        Db& db = program.db();
        ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
        const Result lines = db.query(
            u"select min(i.id) as id from pddinfo i join djxh x on x.djh=i.pddh and x.bj='pd' where x.zh is "
            u"not null "
            u"union select max(i.id) from pddinfo i join djxh x on x.djh=i.pddh and x.bj='pd' where x.zh is not null"_s);
        planted += expectPlantedNamed(db, lines, u"update pddinfo set cbj=cbj+1, ykje=ykje+yksl where id=?"_s,
                                      u"pddinfo"_s);
    }
    EXPECT_GT(planted, 0);
}

// A cost no place of its span gives, planted on a count's line, or on a
// goods item whose receipts the upgrade left without the cost before them,
// is named: seed 11's count of an empty holding, its span opening before
// its goods' first receipt (where the goods item had no cost and a line
// listed kept 0), and seed 29's, whose goods' counts and protections stand
// in more ways than the checker tries: there a cost beyond every one its
// goods can have held is named.
TEST(SavedBeforeTheOrder, ACostNoPlaceOfTheSpansGivesIsNamed) {
    struct Planted {
        const char* update;
        const char* named;
    };
    struct Case {
        Older shop;
        std::vector<Planted> planted;
    };
#define RAISED_COUNT(goods, by)                                                                              \
    {                                                                                                        \
        "update pddinfo set cbj=cbj+" by ", ykje=ykje+yksl*" by                                              \
        " where pddh='PD201901070001' and spbh='" goods "'",                                                 \
            "(PD201901070001): cbj "                                                                         \
    }
    const Case cases[] = {
        {{11, 4, true}, {RAISED_COUNT("G2", "0.01"), RAISED_COUNT("G2", "1"), RAISED_COUNT("G2", "100000")}},
        {{29, 1, true},
         {RAISED_COUNT("G1", "1"),
          RAISED_COUNT("G1", "100000"),
          {"update kcxx set cbj=cbj+100000 where spbh='G1'", "kcxx G1: cbj "}}},
    };
#undef RAISED_COUNT
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.shop.seed);
        TempProgram program;
        upgradedShop(program, c.shop, false);
        Db& db = program.db();
        ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
        for (const Planted& p : c.planted) {
            db.exec(u"savepoint planted"_s);
            ASSERT_EQ(db.exec(QString::fromUtf8(p.update)), 1) << p.update;
            const QString found = CheckShopInvariants(db).join(u'\n');
            db.exec(u"rollback to planted"_s);
            db.exec(u"release planted"_s);
            EXPECT_TRUE(found.contains(QString::fromUtf8(p.named)))
                << p.update << ": " << found.toStdString();
        }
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
        upgradedShop(program, c, false);
        Db& db = program.db();
        ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
        const Result left = db.query(u"select min(id) as id from spzhd where bj='rk' and qkcsl is null union "
                                     u"select max(id) from spzhd where bj='rk' and qkcsl is null"_s);
        planted += expectPlantedNamed(db, left, u"update spzhd set qcbj=0, qkcsl=0 where id=?"_s, u"spzhd"_s);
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
