// Older shops whose goods items have more counts and price protections than
// the upgrade replays, upgraded and judged by the shop checker.
#include "analysis/logic/invariants.h"
#include "app/logic/upgrade.h"
#include "kit/db/db.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

int pick(std::mt19937& rng, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// A stretch of one accessory's bills from two suppliers: receipts, sales,
// returns, counts listed some bills before they are saved, and price
// protections, dated back a few days now and then.
void olderLife(Db& db, ShopDriver& shop, std::mt19937& rng, int bills) {
    const QString code = u"G1"_s;
    const QStringList suppliers{u"甲"_s, u"乙"_s};
    QDate day(2025, 3, 1);
    const auto dated = [&] { return day.addDays(-pick(rng, 3)); };
    const auto stockOf = [&](const QString& supplier) {
        const auto r =
            db.first(u"select rksl from sprkinfo where spbh=? and ck=? and ghs=?"_s, {code, Store, supplier});
        return r ? r->integer(u"rksl") : qint64(0);
    };
    const auto price = [&] { return Currency(85 + pick(rng, 10)) + Currency::fromRaw(pick(rng, 10000)); };
    struct Listed {
        qint64 line;
        int saveAt;
    };
    QList<Listed> listed;
    for (int i = 0; i < bills; ++i) {
        if (i % 2 == 0)
            day = day.addDays(1);
        for (auto it = listed.begin(); it != listed.end();)
            if (it->saveAt <= i) {
                try {
                    shop.saveCount(it->line, dated(), Store, u"PC-A"_s);
                } catch (const SaveRefused&) {
                }
                it = listed.erase(it);
            } else {
                ++it;
            }
        const QString supplier = suppliers[pick(rng, 2)];
        const qint64 held = stockOf(supplier);
        const int kind = i == 0 ? 0 : pick(rng, 10);
        try {
            if (kind < 3 || held == 0) {
                shop.receive(supplier, {{code, price(), 1 + pick(rng, 12), {}, supplier}}, {}, dated());
            } else if (kind < 6) {
                shop.sell({{code, "120", 1 + pick(rng, int(std::min<qint64>(held, 6))), {}, supplier}}, {},
                          dated());
            } else if (kind < 8) {
                const auto r =
                    db.first(u"select jhj from rkinfo where spbh=? and ghs=? order by id desc limit 1"_s,
                             {code, supplier});
                const qint64 stock =
                    db.first(u"select kcsl from kcxx where spbh=?"_s, {code})->integer(u"kcsl");
                shop.supplierPp(true, supplier, {code, u"配件乙"_s, {}, {}, u"个"_s, {}}, r->money(u"jhj"),
                                Currency::fromRaw(Currency::Scale + pick(rng, 4 * Currency::Scale)),
                                1 + pick(rng, int(std::min<qint64>(stock, 5))), {}, dated());
            } else if (kind < 9) {
                const qint64 line = shop.listCount(
                    code, supplier, std::max<qint64>(0, held + pick(rng, 5) - 2), dated(), Store, u"PC-A"_s);
                if (line)
                    listed.push_back({line, i + pick(rng, 4)});
            } else {
                shop.returnToSupplier(
                    supplier, {{code, price(), 1 + pick(rng, int(std::min<qint64>(held, 3))), {}, supplier}},
                    {}, dated());
            }
        } catch (const SaveRefused&) {
        }
    }
    for (const Listed& l : listed)
        try {
            shop.saveCount(l.line, dated(), Store, u"PC-A"_s);
        } catch (const SaveRefused&) {
        }
}

// Older shops of one accessory, each upgraded in place: every bill the
// upgrade gave a span was truly saved between the bills of the ledger
// around its span (a count listed before the span closes: the cost it kept
// may place its save after bills that came after its listing), and the
// checker finds the shop sound. Seeds 17 and 21 have counts whose cost rests on several price
// protections saved elsewhere in their spans than the upgrade put them;
// in 117 and 1004 the standings of those bills outgrow the checker's
// breadth, and the true one must not be the one it lets go; in 1716 the
// standings it keeps first hold not.
// QY_OLDER_SHOPS and QY_OLDER_FIRST make a longer search instead.
TEST(OlderSpans, UpgradedShopsAreSoundToTheChecker) {
    if (OnTestServer())
        GTEST_SKIP() << "an older file is upgraded as a file";
    QList<unsigned> seeds{16, 17, 18, 19, 20, 21, 117, 1004, 1716};
    if (qEnvironmentVariableIsSet("QY_OLDER_SHOPS")) {
        const unsigned first = qEnvironmentVariableIsSet("QY_OLDER_FIRST")
                                   ? unsigned(qEnvironmentVariableIntValue("QY_OLDER_FIRST"))
                                   : 16;
        seeds.clear();
        for (int k = 0; k < qEnvironmentVariableIntValue("QY_OLDER_SHOPS"); ++k)
            seeds << first + unsigned(k);
    }
    for (const unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        TempProgram program;
        Db& db = program.db();
        db.exec(u"pragma synchronous=off"_s);
        ShopDriver shop(db);
        shop.seedShop();
        std::mt19937 rng(seed);
        olderLife(db, shop, rng, 30 + pick(rng, 30));
        ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
        // The true order: each bill, and where each count was listed.
        QList<QString> truth; // bj and djh
        QHash<qint64, int> truePlace;
        for (const Row& r :
             db.query(u"select id, bj, djh from djxh where djh is not null order by id"_s).rows) {
            truePlace.insert(r.integer(u"id"), int(truth.size()));
            truth.push_back(r.text(u"bj") + r.text(u"djh"));
        }
        QHash<QString, qint64> listedAfter; // a count's first listing, after the bill at that place
        for (const Row& r : db.query(u"select pddh, min(pdxh) as x from pddinfo group by pddh"_s).rows)
            listedAfter.insert(u"pd"_s + r.text(u"pddh"), r.integer(u"x"));

        MakeSavedBeforeTheOrder(db, OlderFile::Unordered);
        ASSERT_TRUE(UpgradeDatabase(db));
        QHash<QString, qint64> newPlace;
        QHash<QString, std::pair<qint64, qint64>> spans;
        for (const Row& r : db.query(u"select id, bj, djh, zq, zh from djxh where djh is not null"_s).rows) {
            newPlace.insert(r.text(u"bj") + r.text(u"djh"), r.integer(u"id"));
            if (!r.isNull(u"zh"))
                spans.insert(r.text(u"bj") + r.text(u"djh"), {r.integer(u"zq"), r.integer(u"zh")});
        }
        const auto ledger = [](const QString& key) {
            return key.startsWith(u"rk") || key.startsWith(u"tk") || key.startsWith(u"xs") ||
                   key.startsWith(u"ts");
        };
        // The new places of the ledger bills truly saved last before truth[at] and first from it on.
        const auto around = [&](int at) {
            qint64 before = 0, after = std::numeric_limits<qint64>::max();
            for (int k = at - 1; k >= 0; --k)
                if (ledger(truth[k])) {
                    before = newPlace.value(truth[k]);
                    break;
                }
            for (int k = at; k < truth.size(); ++k)
                if (ledger(truth[k])) {
                    after = newPlace.value(truth[k]);
                    break;
                }
            return std::pair{before, after};
        };
        const auto within = [&](const QString& what, int at, std::pair<qint64, qint64> span, bool saved) {
            const auto [before, after] = around(at);
            EXPECT_TRUE(before < span.second && (after > span.first || !saved))
                << qPrintable(what) << " between places " << before << " and " << after << ", its span "
                << span.first << "-" << span.second;
        };
        for (int at = 0; at < truth.size(); ++at) {
            const auto span = spans.constFind(truth[at]);
            if (span == spans.cend())
                continue;
            within(truth[at] + u" saved"_s, at, *span, true);
            if (const auto listed = listedAfter.constFind(truth[at]); listed != listedAfter.cend())
                within(truth[at] + u" listed"_s, truePlace.value(*listed, -1) + 1, *span, false);
        }
        EXPECT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
    }
}

// A count listed in the morning and saved after the day's sales took the
// goods item below its book quantity and a receipt changed its cost: the
// cost it kept says it was saved after that receipt, while its book was
// held only before. The checker must not take the span of its save for
// where it was listed.
TEST(OlderSpans, ACountListedBeforeItsSpanIsSound) {
    if (OnTestServer())
        GTEST_SKIP() << "an older file is upgraded as a file";
    TempProgram program;
    Db& db = program.db();
    ShopDriver shop(db);
    shop.seedShop();
    const QDate day(2025, 3, 3);
    shop.receive(u"甲"_s, {{u"G1"_s, "80", 20, {}, u"甲"_s}}, {}, day);
    const qint64 line = shop.listCount(u"G1"_s, u"甲"_s, 19, day, Store, u"PC-A"_s);
    ASSERT_NE(line, 0);
    shop.sell({{u"G1"_s, "120", 15, {}, u"甲"_s}}, {}, day);
    shop.receive(u"甲"_s, {{u"G1"_s, "90", 3, {}, u"甲"_s}}, {}, day);
    shop.saveCount(line, day, Store, u"PC-A"_s);
    shop.sell({{u"G1"_s, "120", 2, {}, u"甲"_s}}, {}, day);
    ASSERT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");

    MakeSavedBeforeTheOrder(db, OlderFile::Unordered);
    ASSERT_TRUE(UpgradeDatabase(db));
    EXPECT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "");
}

} // namespace
