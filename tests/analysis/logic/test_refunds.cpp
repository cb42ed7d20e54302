// A till line sold at a discount and taken back in pieces: each return
// proposes its share of what was paid, so that the refunds never pass what
// was paid and add up to exactly that once every piece is back. Hand-worked
// lines first, then random lines split at random.
#include "analysis/logic/invariants.h"
#include "sales/logic/paidprice.h"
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
        shop.receive(u"甲"_s, {{u"G1"_s, "0.01", 1000000}}, {}, Oct8);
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

// Random lines: a price of up to four places, a quantity, a discount of one
// decimal; each split at random into returns. Before the last piece the
// refunds stay within what was paid; with it they are exactly that.
TEST_F(RefundsTest, RandomLinesSplitAtRandomRefundExactlyWhatWasPaid) {
    std::mt19937 rng(47);
    const auto draw = [&](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
    int lines = 0, returns = 0;
    for (int i = 0; i < 300; ++i) {
        const Currency price = Currency::fromRaw(draw(1, 3) == 1 ? draw(1, 999999) : draw(1, 9999) * 100);
        const qint64 qty = draw(1, 3) == 1 ? draw(1, 5) : draw(1, 1000);
        const Currency discount = Currency::fromRaw(draw(500, 1000) * 1000);
        const QString sale = sellAtTheTill(price, qty, discount);
        SCOPED_TRACE(u"%1 × %2 at %3%"_s.arg(qty).arg(price.toString(), discount.toString()).toStdString());
        const Currency paidForLine = paid(sale);
        Currency refunded;
        for (qint64 left = qty; left > 0;) {
            const qint64 q = draw(1, 3) == 1 ? left : draw(1, left);
            refunded += takeBack(sale, q, Oct9.addDays(1));
            left -= q;
            ++returns;
            ASSERT_LE(refunded, paidForLine);
        }
        ASSERT_EQ(refunded, paidForLine);
        ASSERT_TRUE(storedExactly(sale));
        ++lines;
    }
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    RecordProperty("refund splits", u"%1 lines, %2 returns"_s.arg(lines).arg(returns).toStdString());
    std::cout << "refund splits: " << lines << " lines, " << returns << " returns" << std::endl;
}

} // namespace
