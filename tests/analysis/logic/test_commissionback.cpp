// The commission a sold line earned comes back with its returns: random
// sales of accessories and handsets, each sold line taken back in random
// pieces, the goods item's rates set anew and its cost moved by a receipt
// at another price before every return, now and then the newest return of
// a line removed and its pieces taken back again. Every return row's total
// is its parts', no part or total of a return has the sale's sign, no line
// gives back more than it earned, and once all of a line is back each part
// and the total net to exactly 0; the shop checker finds the shop sound.
#include "analysis/logic/invariants.h"
#include "app/logic/datamaint.h"
#include "app/logic/password.h"
#include "sales/logic/paidprice.h"
#include "sales/logic/sales_remove.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QDir>

#include <array>
#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Sold(2019, 3, 1);
const char16_t* const Parts[] = {u"gdtcje", u"sjtcje", u"lrtcje", u"ztcje"};
using Amounts = std::array<Currency, 4>;

Amounts amountsOf(const Row& r) {
    return {r.money(Parts[0]), r.money(Parts[1]), r.money(Parts[2]), r.money(Parts[3])};
}

// QY_COMMISSION_SALES sets the number of sales for a longer run.
TEST(CommissionBackTest, RandomReturnsWithRatesAndCostsEditedBeforeEach) {
    const int salesWanted = qEnvironmentVariableIsSet("QY_COMMISSION_SALES")
                                ? qEnvironmentVariableIntValue("QY_COMMISSION_SALES")
                                : 60;
    TempProgram program;
    Db& db = program.db();
    db.exec(u"pragma synchronous=off"_s);
    ShopDriver shop{db};
    shop.seedShop();
    std::mt19937 rng(76);
    const auto draw = [&](qint64 lo, qint64 hi) {
        return std::uniform_int_distribution<qint64>(lo, hi)(rng);
    };
    // Rates of up to two decimals, now and then 0; prices about the cost,
    // some with four decimals.
    const auto rate = [&](qint64 top) {
        return draw(1, 4) == 1 ? Currency() : Currency::fromRaw(draw(0, top) * 100);
    };
    const auto setRates = [&](const QString& code) {
        db.exec(u"update kcxx set gdtc=?, sjtc=?, lrtc=? where spbh=?"_s,
                {bindable(rate(1000)), bindable(rate(500)), bindable(rate(2000)), code});
    };
    const auto price = [&] {
        return Currency::fromRaw(draw(1, 3) == 1 ? draw(1, 1500000) : draw(1, 150) * 10000);
    };
    const QStringList accessories{u"G1"_s, u"G2"_s, u"G3"_s};
    for (const QString& supplier : {u"甲"_s, u"乙"_s})
        shop.receive(supplier, {{u"G1"_s, "50", 100000}, {u"G2"_s, "40", 100000}, {u"G3"_s, "60", 100000}},
                     {}, Sold);

    struct Line {
        qint64 soldRow = 0, earnedRow = 0; // its returnable row and its sale's commission row
        QString sale, code, serial;
        qint64 left = 0;
        QStringList returns; // standing, in the order saved
    };
    QList<Line> lines;
    int handsets = 0;
    for (int s = 0; s < salesWanted; ++s) {
        QList<Goods> goods;
        for (qint64 n = draw(1, 3); n > 0; --n) {
            const QString code = accessories[draw(0, 2)];
            setRates(code);
            goods.append({code,
                          price(),
                          draw(1, 3) == 1 ? draw(1, 3) : draw(1, 40),
                          {},
                          draw(1, 2) == 1 ? u"甲"_s : u"乙"_s});
        }
        if (draw(1, 3) == 1) {
            const QString serial = u"SN-%1"_s.arg(++handsets);
            shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, serial}}, {}, Sold);
            setRates(u"P1"_s);
            goods.append({u"P1"_s, price() + Currency(800), 1, serial});
        }
        const QString sale = shop.sell(goods, {}, Sold);
        const QList<Row> sold =
            db.query(u"select id, spbh, ch_id, sl from xsjl where xsid=? order by id"_s, {sale}).rows;
        const QList<Row> earned =
            db.query(u"select id from ygz_tc_info where dh=? order by id"_s, {sale}).rows;
        ASSERT_EQ(sold.size(), earned.size());
        for (qsizetype i = 0; i < sold.size(); ++i)
            lines.append({sold[i].integer(u"id"),
                          earned[i].integer(u"id"),
                          sale,
                          sold[i].text(u"spbh"),
                          sold[i].text(u"ch_id"),
                          sold[i].integer(u"sl"),
                          {}});
    }

    int returns = 0, removed = 0, receipts = 0;
    QDate day = Sold;
    for (qsizetype open = lines.size(); open > 0;) {
        Line& l = lines[draw(0, lines.size() - 1)];
        if (l.left == 0)
            continue;
        day = day.addDays(draw(0, 1));
        // The goods item's rates and cost are not what they were at the sale.
        setRates(l.code);
        shop.receive(draw(1, 2) == 1 ? u"甲"_s : u"乙"_s,
                     {{l.code, price(), 1, l.code == u"P1"_s ? u"SN-cost-%1"_s.arg(++receipts) : QString()}},
                     {}, day);
        const qint64 q = l.serial.isEmpty() ? (draw(1, 3) == 1 ? l.left : draw(1, l.left)) : 1;
        const RefundProposal p = ProposedRefund(db, l.soldRow, q);
        const QString no = shop.takeBack(
            l.sale,
            {{l.code, p.unitPrice, q, l.serial, u"甲"_s, p.amount, l.serial.isEmpty() ? l.soldRow : 0}}, {},
            day);
        ++returns;
        if (draw(1, 8) == 1) {
            RemoveSalesReturn(db, no);
            ++removed;
            continue;
        }
        l.returns << no;
        l.left -= q;
        open -= l.left == 0 ? 1 : 0;
    }

    // Each line's returns against what its sale earned.
    int returnRows = 0, totalNotParts = 0, roundingPassedOn = 0, ofTheSalesSign = 0, beyondEarned = 0,
        notNetted = 0;
    std::int64_t widest = 0; // the largest total apart from its parts, in ten-thousandths
    for (const Line& l : lines) {
        const Amounts earned = amountsOf(*db.first(u"select * from ygz_tc_info where id=?"_s, {l.earnedRow}));
        const Currency rounding = earned[3] - earned[0] - earned[1] - earned[2];
        Amounts back{};
        for (qsizetype i = 0; i < l.returns.size(); ++i) {
            const Amounts row =
                amountsOf(*db.first(u"select * from ygz_tc_info where dh=?"_s, {l.returns[i]}));
            ++returnRows;
            // The last return of a line all back takes back the sale's total,
            // which may be a rounding unit off its parts.
            const Currency off = row[3] - row[0] - row[1] - row[2];
            widest = std::max(widest, std::abs(off.raw()));
            roundingPassedOn += off.isZero() ? 0 : 1;
            totalNotParts +=
                off != (i + 1 == l.returns.size() && l.left == 0 ? -rounding : Currency()) ? 1 : 0;
            bool sign = false, beyond = false;
            for (int k = 0; k < 4; ++k) {
                back[k] -= row[k];
                const Currency e = earned[k];
                sign |= e > Currency()   ? row[k] > Currency()
                        : e < Currency() ? row[k] < Currency()
                                         : !row[k].isZero();
                beyond |= e >= Currency() ? back[k] < Currency() || back[k] > e
                                          : back[k] > Currency() || back[k] < e;
            }
            ofTheSalesSign += sign;
            beyondEarned += beyond;
        }
        notNetted += l.left == 0 && back != earned ? 1 : 0;
    }
    const QString figures =
        u"%1 sold lines, %2 returns saved (%3 removed again), %4 return rows; totals apart "
        u"from their parts %5 (%6 the last return of a line passing on its sale's rounding, "
        u"by at most %7), parts or totals of the sale's sign %8, taken back beyond what was "
        u"earned %9, lines all back not netting to 0 %10"_s.arg(lines.size())
            .arg(returns)
            .arg(removed)
            .arg(returnRows)
            .arg(totalNotParts)
            .arg(roundingPassedOn)
            .arg(Currency::fromRaw(widest).toString())
            .arg(ofTheSalesSign)
            .arg(beyondEarned)
            .arg(notNetted);
    RecordProperty("commission back", figures.toStdString());
    std::cout << "commission back: " << figures.toStdString() << std::endl;
    EXPECT_GT(removed, 0);
    EXPECT_EQ(totalNotParts, 0);
    EXPECT_EQ(ofTheSalesSign, 0);
    EXPECT_EQ(beyondEarned, 0);
    EXPECT_EQ(notNetted, 0);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

// One sale of G1 from two holdings (two sold lines), taken back by return
// lines that name no sold line, so that one return line comes back from
// both. The first sold line (2 at 6.025, cost 6, 0.5% of amount and of
// profit) earned 0 / 0.0602 / 0.0002 and a total of 0.0605, rounded once
// from its exact parts: the return that brings its last piece back takes
// that total with it. The shop checker works every row out again and stays
// quiet, and every part nets to 0.
TEST(CommissionBackTest, ReturnLinesOverTwoSoldLinesLeaveTheShopSound) {
    TempProgram program;
    Db& db = program.db();
    ShopDriver shop{db};
    shop.seedShop();
    for (const QString& supplier : {u"甲"_s, u"乙"_s})
        shop.receive(supplier, {{u"G1"_s, "6", 10}}, {}, Sold);
    db.exec(u"update kcxx set gdtc=0, sjtc=0.5, lrtc=0.5 where spbh='G1'"_s);
    const QString sale = shop.sell({{u"G1"_s, "6.025", 2, {}, u"甲"_s}, {u"G1"_s, "6.025", 3, {}, u"乙"_s}}, {}, Sold);
    const Amounts first = amountsOf(*db.first(u"select * from ygz_tc_info where dh=? order by id"_s, {sale}));
    ASSERT_EQ(first[3] - first[0] - first[1] - first[2], Currency::fromRaw(1));
    db.exec(u"update kcxx set sjtc=3, lrtc=0 where spbh='G1'"_s);
    for (qint64 q : {1, 3, 1})
        shop.takeBack(sale, {{u"G1"_s, "6.025", q}}, {}, Sold.addDays(1));
    Amounts net{};
    for (const Row& r : db.query(u"select * from ygz_tc_info where +spbh='G1'"_s).rows)
        for (int k = 0; k < 4; ++k)
            net[k] += amountsOf(r)[k];
    EXPECT_EQ(net, Amounts{});
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

// A file of the version before removals noted the holdings they changed:
// G1, with a fixed commission of 3, 1.3% of the amount and 7% of the
// profit, received at 0.067 and 4 sold at 0.2323, two pieces taken back
// one at a time under that version's rule, which took the fixed part back
// whole with the first return: 3 / 0.003 / 0.0116 / 3.0146, then
// 0 / 0.003 / 0.0115 / 0.0146. That version kept neither the removals'
// records nor the salesmen's totals. Opened by this version, which
// upgrades it in place, or brought into this version's file by a restore,
// the shop is sound as it was saved; the last two pieces taken back now
// bring every part to 0.
TEST(CommissionBackTest, ReturnsSavedUnderAnEarlierRuleStaySoundInAnUpgradedOrRestoredFile) {
    const auto took = [](std::int64_t fixed, std::int64_t onSales, std::int64_t onProfit, std::int64_t total) {
        return Amounts{Currency::fromRaw(fixed), Currency::fromRaw(onSales), Currency::fromRaw(onProfit),
                       Currency::fromRaw(total)};
    };
    const std::array<Amounts, 2> tookBack{took(30000, 30, 116, 30146), took(0, 30, 115, 146)};
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored" : "upgraded in place");
        // Restored here is the older version's file put in place of this
        // one's; a shop on a server is upgraded in place only.
        if (restored && OnTestServer())
            continue;
        TempProgram older;
        QString sale, first;
        {
            Db& db = older.db();
            ShopDriver shop{db};
            shop.seedShop();
            db.exec(u"update kcxx set gdtc=3, sjtc=1.3, lrtc=7 where spbh='G1'"_s);
            shop.receive(u"甲"_s, {{u"G1"_s, "0.067", 4}}, {}, Sold);
            sale = shop.sell({{u"G1"_s, "0.2323", 4}}, {}, Sold);
            for (const Amounts& amounts : tookBack) {
                const QString back = shop.takeBack(sale, {{u"G1"_s, "0.2323", 1}}, {}, Sold.addDays(1));
                if (first.isEmpty())
                    first = back;
                QVariantList part, row;
                for (const Currency& c : amounts) {
                    part << bindable(c);
                    row << bindable(-c);
                }
                db.exec(u"update xsthjl set gdtcje=?, sjtcje=?, lrtcje=?, ztcje=? where tsid=?"_s, part << back);
                db.exec(u"update ygz_tc_info set gdtcje=?, sjtcje=?, lrtcje=?, ztcje=? where dh=?"_s, row << back);
            }
            db.execScript(uR"(
                drop trigger ygz_tc_jsr_insert;
                drop trigger ygz_tc_jsr_delete;
                drop trigger ygz_tc_jsr_update;
                drop view ygz_tc_jsr_change;
                drop table ygz_tc_jsr;
                drop table djsc;
                drop table tempygb_fill;
            )"_s);
            older.dm().disconnect();
        }
        TempProgram now;
        if (restored) {
            const QString backups = now.dir() + u"backup/"_s;
            QDir().mkpath(backups);
            RestoreDatabase(older.dbPath(), now.dbPath(), DatabasePassword(), backups, Sold.addDays(2));
        } else
            older.dm().connect();
        Db& db = restored ? now.db() : older.db();
        ASSERT_EQ(db.count(u"select count(*) from djsc where bj='sj'"_s), 1);
        EXPECT_EQ(CheckShopInvariants(db), QStringList());
        // Whatever the rule, no return takes back more than the sale earned.
        db.exec(u"savepoint beyond"_s);
        db.exec(u"update xsthjl set gdtcje=gdtcje+1, ztcje=ztcje+1 where tsid=?"_s, {first});
        db.exec(u"update ygz_tc_info set gdtcje=gdtcje-1, ztcje=ztcje-1 where dh=?"_s, {first});
        const QString found = CheckShopInvariants(db).join(u'\n');
        db.exec(u"rollback to beyond"_s);
        db.exec(u"release beyond"_s);
        EXPECT_TRUE(found.contains(u"(%1/G1): took back gdtcje/sjtcje/lrtcje/ztcje 4/0.003/0.0116/4.0146 with the "
                                   u"parts before it, its sale earned 3/0.0121/0.0463/3.0584"_s.arg(sale)))
            << found.toStdString();
        ShopDriver shop{db};
        for (int piece = 3; piece <= 4; ++piece) {
            shop.takeBack(sale, {{u"G1"_s, "0.2323", 1}}, {}, Sold.addDays(2));
            EXPECT_EQ(CheckShopInvariants(db), QStringList()) << piece;
        }
        Amounts net{};
        for (const Row& r : db.query(u"select * from ygz_tc_info where +spbh='G1'"_s).rows)
            for (int k = 0; k < 4; ++k)
                net[k] += amountsOf(r)[k];
        EXPECT_EQ(net, Amounts{});
    }
}

} // namespace
