/*
 * Checks the stock value list, the cost price behind it and the serials of an item, each test on
 * its own temporary database. A filter becomes a condition, the condition becomes the text of a
 * statement, and the same condition supplies the parameters to run it with. Quantities stand per
 * holding in sprkinfo and the cost price per item in kcxx, so a test changes one table and watches
 * the cost worked out from both. The last test looks at query plans instead of rows and is skipped
 * on the test server.
 */
#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"
#include "stock/logic/stockvalue.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

// P1 at cost 12.3456 in 主仓 with no origin, P1 in 分仓 sold out, P2 with a
// quote in its name, and a holding of a goods code the catalogue lost.
class StockValueTest : public ::testing::Test {
protected:
    // Two of the four holdings must stay out of each expected list: the one in 分仓 has quantity 0
    // and P9 has no row in kcxx. The others give 5 × 12.3456 = 61.728, listed as 61.73, and 2 ×
    // 100 = 200.00.
    void SetUp() override {
        db().execScript(uR"(
            insert into kcxx (spbh, spmc, kcsl, cbj) values ('P1', '手机甲', 5, 12.3456), ('P2', 'O''N', 2, 100);
            insert into sprkinfo (spbh, spmc, ys, cd, ck, ghs, rksl) values
                ('P1', '手机甲', '黑', null, '主仓', 'S1', 5),
                ('P1', '手机甲', '黑', '国产', '分仓', 'S1', 0),
                ('P2', 'O''N', null, '国产', '东仓', 'S2', 2),
                ('P9', '旧机', '白', '国产', '主仓', 'S1', 4);
        )"_s);
    }
    Db& db() { return program.db(); }

    // Takes only the text from the condition, so the caller has to pass c.params of the same
    // condition when running it. An empty condition leaves just the fixed part and needs no
    // parameters.
    QString statement(const SearchCondition& c) {
        return FilteredQuery(StockValueSelect, c.where, StockValueFixed, StockValueOrder);
    }
    // Goods code and warehouse of each listed holding, with its stock cost.
    QStringList listed(const StockFilter& filter) {
        const SearchCondition c = StockValueCondition(filter);
        QStringList out;
        for (const Row& r : db().query(statement(c), c.params).rows)
            out << r.text(u"spbh") + u'@' + r.text(u"ck") + u'=' + r.money(u"kccb").toString2();
        out.sort(); // the list has no order of its own
        return out;
    }

    TempProgram program;
};

TEST_F(StockValueTest, ListsHoldingsThatHoldGoodsFilteredByTheBoxesFilled) {
    struct Case {
        const char* what;
        StockFilter filter;
        QStringList found;
    };
    const Case cases[] = {
        // An empty box asks nothing, so the holding without an origin or a colour stays.
        {"every box empty", {}, {u"P1@主仓=61.73"_s, u"P2@东仓=200.00"_s}},
        {"blanks only", {u" "_s, {}, {}, u"  "_s}, {u"P1@主仓=61.73"_s, u"P2@东仓=200.00"_s}},
        {"part of an origin", {.cd = u"国"_s}, {u"P2@东仓=200.00"_s}},
        {"a colour leaves out holdings without one", {.ys = u"黑"_s}, {u"P1@主仓=61.73"_s}},
        {"warehouse and supplier", {.ck = u"主"_s, .ghs = u"S1"_s}, {u"P1@主仓=61.73"_s}},
        {"a quote is looked for", {.spmc = u"O'N"_s}, {u"P2@东仓=200.00"_s}},
        {"nothing matches", {.spbh = u"P3"_s}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(c.filter), c.found);
    }
}

// Zero is a valid price and differs from no price: "0" gives Currency(), while an empty text gives
// nullopt. Signs, exponents and thousands separators are refused rather than read in part, so
// "1,000" never turns into 1.
TEST_F(StockValueTest, CostPriceTextIsAPlainNonNegativeAmount) {
    const struct {
        const char16_t* typed;
        std::optional<Currency> value;
    } cases[] = {
        {u"12.5", Currency::parse(u"12.5")},
        {u"0", Currency()},
        {u" 3 ", Currency::parse(u"3")},
        {u"1.2.3", std::nullopt},
        {u"-1", std::nullopt},
        {u"", std::nullopt},
        {u"1e3", std::nullopt},
        {u"1,000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        EXPECT_EQ(ParseCostPrice(QString::fromUtf16(c.typed)), c.value);
    }
}

TEST_F(StockValueTest, ACostPriceChangesTheValueOfEveryHoldingOfTheItem) {
    // A second holding of P1 shows that one write to kcxx revalues both: 3 × 12.5 = 37.50 and 5 ×
    // 12.5 = 62.50.
    db().exec(u"insert into sprkinfo (spbh, spmc, ck, ghs, rksl) values ('P1', '手机甲', '东仓', 'S2', 3)"_s);
    SetCostPrice(db(), u"P1"_s, *Currency::parse(u"12.5"));
    EXPECT_EQ(listed({.spbh = u"P1"_s}), (QStringList{u"P1@东仓=37.50"_s, u"P1@主仓=62.50"_s}));
    EXPECT_EQ(db().scalar(u"select cbj from kcxx where spbh='P1'"_s).toDouble(), 12.5);

    // Taken after the successful change, so the comparison at the end covers both refused writes.
    const QString before = TablesSnapshot(db(), {"kcxx", "sprkinfo"});
    EXPECT_THROW(SetCostPrice(db(), u"P404"_s, Currency()), SaveRefused);
    // A cost price the box takes but the file cannot keep exactly.
    try {
        // One raw step above the largest amount that can be stored. The try block is there because
        // the message is checked as well as the type, and it has to name the item.
        SetCostPrice(db(), u"P1"_s, Currency::fromRaw(Currency::MaxStoredRaw + 1));
        ADD_FAILURE() << "saved";
    } catch (const MoneyOverflow& e) {
        EXPECT_TRUE(e.text().startsWith(u"商品〖P1〗的成本价"_s)) << e.text().toStdString();
    }
    EXPECT_EQ(TablesSnapshot(db(), {"kcxx", "sprkinfo"}), before);
}

// A cost near the largest the file keeps: the product and the sum of the
// holdings' costs stay exact to the ten-thousandth.
TEST_F(StockValueTest, AStockCostIsTheExactProduct) {
    db().execScript(uR"(
        insert into kcxx (spbh, spmc, kcsl) values ('P3', '大机', 7);
        insert into sprkinfo (spbh, spmc, ck, ghs, rksl) values ('P3', '大机', '主仓', 'S1', 3),
            ('P3', '大机', '东仓', 'S2', 4);
    )"_s);
    // Counted in ten-thousandths, three of these make 16492674416639997, an odd number above 2^53
    // that a double cannot hold. The total checked below is 7 × 549755813887.9999 written out, so
    // it does not lean on the multiplication under test.
    const Currency cbj = *Currency::parse(u"549755813887.9999");
    SetCostPrice(db(), u"P3"_s, cbj);
    const SearchCondition c = StockValueCondition({.spbh = u"P3"_s});
    const Result rows = db().query(statement(c), c.params);
    // Stops here on a wrong count, since the loop would pass without checking anything on an empty
    // result.
    ASSERT_EQ(rows.rows.size(), 2);
    Currency total;
    for (const Row& r : rows.rows) {
        EXPECT_EQ(r.money(u"kccb"), cbj * r.integer(u"rksl"));
        total += r.money(u"kccb");
    }
    EXPECT_EQ(total.toString(), u"3848290697215.9993"_s);
}

TEST_F(StockValueTest, SerialsAreThoseOfTheItemInTheWarehouseFromAnySupplier) {
    db().execScript(uR"(
        insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'A1', '主仓', 'S1'), ('P1', 'A2', '分仓', 'S1'),
            ('P1', 'A3', '主仓', 'S2'), ('P2', 'B1', '主仓', 'S1');
    )"_s);
    // A3 comes from another supplier and still counts; A2 lies in another warehouse and B1 belongs
    // to another item.
    EXPECT_EQ(SerialsInWarehouse(db(), u"P1"_s, u"主仓"_s), (QStringList{u"A1"_s, u"A3"_s}));
    // A null warehouse name matches no serial; it does not mean every warehouse.
    EXPECT_EQ(SerialsInWarehouse(db(), u"P1"_s, QString()), QStringList());
}

TEST_F(StockValueTest, StatementsFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const SearchCondition c = StockValueCondition({.ck = u"主"_s});
    // Runs the list both unfiltered and filtered, because the added condition may change the plan,
    // and traces the price update along with them.
    const QStringList statements = TracedStatements(db(), [&] {
        db().query(statement({}));
        db().query(statement(c), c.params);
        SetCostPrice(db(), u"P1"_s, Currency());
    });
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
