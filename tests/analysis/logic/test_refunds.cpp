// A till line sold at a discount and taken back in pieces: each return
// proposes its share of what was paid, so that the refunds never pass what
// was paid and add up to exactly that once every piece is back. Hand-worked
// lines first, then random sales split at random, on two computers.
#include "analysis/logic/invariants.h"
#include "sales/logic/paidprice.h"
#include "kit/db/saverefused.h"
#include "sales/logic/pos.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Oct8(2018, 10, 8), Oct9(2018, 10, 9);

class RefundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().exec(u"pragma synchronous=off"_s);
        shop.seedShop();
        // A fixed commission and rates that round: the returns take back
        // what the sales earned, to the last ten-thousandth.
        db().exec(u"update kcxx set gdtc=2, sjtc=1.5, lrtc=10 where spbh='G1'"_s);
        shop.receive(u"甲"_s, {{u"G1"_s, "0.01", 1000000}}, {}, Oct8);
        shop.receive(u"乙"_s, {{u"G1"_s, "0.01", 1000000}}, {}, Oct8);
    }
    Db& db() { return program.db(); }

    // A till sale of one line of G1; returns its number.
    QString sellAtTheTill(Currency price, qint64 qty, Currency discount) {
        const QString till = NextPosSaleNo(db(), Oct9, u"PC-A"_s);
        EXPECT_EQ(shop.enter(till, u"G1"_s), QString());
        const qint64 line = db().scalar(u"select id from temp_xsinfo where xsid=?"_s, {till}).toLongLong();
        SetPosPrice(db(), line, price);
        SetPosDiscount(db(), line, discount);
        EXPECT_EQ(SetPosQuantity(db(), line, qty, Store), std::nullopt);
        return shop.checkout(till, Oct9);
    }
    Currency paid(const QString& sale) {
        return db().first(u"select zje from xsinfo where xsid=?"_s, {sale})->money(u"zje");
    }
    // Takes back `qty` pieces at the proposed amount; returns that amount.
    Currency takeBack(const QString& sale, qint64 qty, const QDate& date) {
        const RefundProposal p = ProposedRefund(db(), Customer, sale, u"G1"_s, {}, qty);
        shop.takeBack(sale, {{u"G1"_s, p.unitPrice, qty, {}, u"甲"_s, p.amount}}, {}, date);
        return p.amount;
    }
    // The returnable line is stored as exact four-place money, no binary tail.
    bool storedExactly(const QString& sale) {
        return db().scalar(u"select count(*) from xsjl where xsid=? and zje<>round(zje,4)"_s, {sale}).toLongLong() ==
               0;
    }
    TempProgram program;
    ShopDriver shop{program.db()};
};

struct PiecesCase {
    const char* name;
    const char *price, *discount;
    qint64 qty;
    QList<qint64> pieces;
    const char* paid;
};

class RefundPiecesTest : public RefundsTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(RefundPiecesTest, RefundExactlyWhatWasPaid) {
    const PiecesCase& c = GetParam();
    const QString sale = sellAtTheTill(*Currency::parse(QString::fromLatin1(c.price)), c.qty,
                                       *Currency::parse(QString::fromLatin1(c.discount)));
    ASSERT_EQ(paid(sale), *Currency::parse(QString::fromLatin1(c.paid)));
    Currency refunded;
    for (qint64 q : c.pieces) {
        refunded += takeBack(sale, q, Oct9.addDays(1));
        EXPECT_LE(refunded, paid(sale));
        EXPECT_TRUE(storedExactly(sale));
    }
    EXPECT_EQ(refunded, paid(sale));
    EXPECT_EQ(db().first(u"select zje from xsjl where xsid=?"_s, {sale})->money(u"zje"), Currency());
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

const PiecesCase PiecesCases[] = {
    {"ThreeOneByOne", "19.99", "85.5", 3, {1, 1, 1}, "51.2744"},
    {"ThreeAtOnce", "19.99", "85.5", 3, {3}, "51.2744"},
    {"ThreeHundredInTwo", "0.07", "50.5", 300, {100, 200}, "10.605"},
    {"AThousandInThree", "0.03", "50.5", 1000, {1, 333, 666}, "15.15"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefundPiecesTest, ::testing::ValuesIn(PiecesCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Random sales: till lines at a price of up to four places, a quantity and
// a discount of one decimal, and sales-out bills holding G1 from both
// suppliers at two prices. Every returnable row is taken back in random
// pieces, each refunded at what its row proposes, some on a second computer,
// some priced on both computers before either saves (the later save is
// refused when what is left to refund has changed, and priced again). The
// refunds of a row never pass what it was paid and end at exactly that; a
// row with nothing left holds nothing; the commission taken back ends at
// exactly what the sale earned, never beyond it on the way, the rates
// raised half way included. QY_REFUND_SALES
// sets the number of sales for a longer run (400 give some 1,400 returns).
TEST_F(RefundsTest, RandomSalesReturnedInPiecesOnTwoComputers) {
    const int salesWanted = qEnvironmentVariableIsSet("QY_REFUND_SALES")
                                ? qEnvironmentVariableIntValue("QY_REFUND_SALES")
                                : 150;
    std::mt19937 rng(47);
    const auto draw = [&](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
    const auto price = [&] { return Currency::fromRaw(draw(1, 3) == 1 ? draw(1, 999999) : draw(1, 9999) * 100); };
    const auto quantity = [&] { return draw(1, 3) == 1 ? draw(1, 5) : draw(1, 1000); };
    const std::unique_ptr<Db> otherOwn = db().another();
    Db& otherDb = *otherOwn;
    ShopDriver other{otherDb, u"PC-B"_s};

    struct Sold {
        qint64 id, earnedRow; // the returnable row and its sale's commission row
        Currency paid, refunded;
        qint64 left;
        QStringList returns;
    };
    QList<Sold> rows;
    const auto soldRows = [&](const QString& sale) {
        const QList<Row> xsjl = db().query(u"select id, sl, zje from xsjl where xsid=? order by id"_s, {sale}).rows;
        const QList<Row> tc = db().query(u"select id from ygz_tc_info where dh=? order by id"_s, {sale}).rows;
        ASSERT_EQ(xsjl.size(), tc.size());
        for (qsizetype i = 0; i < xsjl.size(); ++i)
            rows.append({xsjl[i].integer(u"id"), tc[i].integer(u"id"), xsjl[i].money(u"zje"), {},
                         xsjl[i].integer(u"sl"), {}});
    };
    int sales = 0;
    for (; sales < salesWanted; ++sales) {
        if (draw(1, 2) == 1) {
            soldRows(sellAtTheTill(price(), quantity(), Currency::fromRaw(draw(500, 1000) * 1000)));
        } else {
            soldRows(shop.sell({{u"G1"_s, price(), quantity(), {}, u"甲"_s}, {u"G1"_s, price(), quantity(), {}, u"乙"_s}},
                               {}, Oct9));
        }
    }

    // Takes `qty` pieces of the row back on `on` at `proposed`; false when refused.
    int returns = 0, refused = 0, overRefunds = 0;
    const auto takeBack = [&](ShopDriver& on, Sold& r, qint64 qty, const RefundProposal& proposed) {
        const Row sold = *db().first(u"select xsid from xsjl where id=?"_s, {r.id});
        Goods g{u"G1"_s, proposed.unitPrice, qty, {}, u"甲"_s, proposed.amount, r.id};
        try {
            r.returns << on.takeBack(sold.text(u"xsid"), {g}, {}, Oct9.addDays(1));
        } catch (const SaveRefused&) {
            db().exec(u"delete from xsthinfo where coalesce(tsrq,'')=''"_s);
            ++refused;
            return false;
        }
        r.refunded += proposed.amount;
        r.left -= qty;
        ++returns;
        overRefunds += r.refunded > r.paid ? 1 : 0;
        return true;
    };
    bool raised = false;
    for (qsizetype open = rows.size(); open > 0;) {
        // Half way the goods item's rates are raised: the returns after take
        // back no more than the sales earned at the rates before.
        if (!raised && open <= rows.size() / 2) {
            db().exec(u"update kcxx set gdtc=3, sjtc=2.5, lrtc=12 where spbh='G1'"_s);
            raised = true;
        }
        Sold& r = rows[draw(0, rows.size() - 1)];
        if (r.left == 0)
            continue;
        const qint64 q = draw(1, 3) == 1 ? r.left : draw(1, r.left);
        const int how = int(draw(1, 6));
        if (how == 1 && r.left - q > 0) {
            // Both computers price a return before either saves.
            const qint64 q2 = draw(1, r.left - q);
            const RefundProposal onA = ProposedRefund(db(), r.id, q), onB = ProposedRefund(otherDb, r.id, q2);
            takeBack(shop, r, q, onA);
            if (!takeBack(other, r, q2, onB))
                takeBack(other, r, q2, ProposedRefund(otherDb, r.id, q2));
        } else {
            Db& on = how == 2 ? otherDb : db();
            takeBack(how == 2 ? other : shop, r, q, ProposedRefund(on, r.id, q));
        }
        if (r.left == 0)
            --open;
    }

    // What each row's returns took back of what its sale earned, part by part.
    int beyondEarned = 0, notAllBack = 0;
    const char16_t* parts[] = {u"gdtcje", u"sjtcje", u"lrtcje", u"ztcje"};
    for (const Sold& r : rows) {
        EXPECT_EQ(r.refunded, r.paid);
        const Row earned = *db().first(u"select * from ygz_tc_info where id=?"_s, {r.earnedRow});
        Currency back[4];
        for (const QString& no : r.returns) {
            const Row t = *db().first(u"select * from ygz_tc_info where dh=?"_s, {no});
            for (int i = 0; i < 4; ++i)
                back[i] -= t.money(parts[i]);
        }
        bool beyond = false, differs = false;
        for (int i = 0; i < 4; ++i) {
            const Currency e = earned.money(parts[i]);
            beyond |= e >= Currency() ? (back[i] < Currency() || back[i] > e) : (back[i] > Currency() || back[i] < e);
            differs |= back[i] != e;
        }
        beyondEarned += beyond;
        notAllBack += differs;
    }
    const qint64 leftWithAmount =
        db().count(u"select count(*) from xsjl where sl=0 and round(zje,4)<>0"_s);
    const QString figures = u"%1 sales, %2 returnable rows, %3 returns (%4 refused as priced before the other "
                            u"computer saved); over-refunds %5, commission taken back beyond earned %6, not "
                            u"all back %7, rows at quantity 0 with an amount %8"_s
                                .arg(sales)
                                .arg(rows.size())
                                .arg(returns)
                                .arg(refused)
                                .arg(overRefunds)
                                .arg(beyondEarned)
                                .arg(notAllBack)
                                .arg(leftWithAmount);
    RecordProperty("refund pieces", figures.toStdString());
    std::cout << "refund pieces: " << figures.toStdString() << std::endl;
    EXPECT_GE(returns, sales);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(overRefunds, 0);
    EXPECT_EQ(beyondEarned, 0);
    EXPECT_EQ(notAllBack, 0);
    EXPECT_EQ(leftWithAmount, 0);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

} // namespace
