// Every sum an enquiry, a ranking or the purchase-sales-stock summary shows
// is the exact sum of its rows, near the top of the range the file keeps
// exactly and past it too, in both signs: each figure of every row, read as
// the window reads it, against the rows it stands for, each read as money
// and added in Currency here.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/invariants.h"
#include "analysis/logic/topofrange.h"
#include "app/logic/savedlines.h"
#include "kit/db/dataset.h"
#include "kit/db/moneysum.h"
#include "sales/logic/sales_remove.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Customers = 16;
// 4e11, in ten-thousandths.
constexpr qint64 NearTheTop = 400000000000LL * Currency::Scale;

// A figure of the statement's rows and the select of the rows it sums, the
// row's key bound last. A second column of the select multiplies the first.
struct Figure {
    QString column;
    QString rows;
};

// A margin: the summed profit over the summed amount, times 100.
struct Margin {
    QString column, profit, amount;
};

struct Case {
    const char* name;
    Statement statement;
    QString key;
    QList<Figure> figures;
    QVariantList before = {}; // bound before the key in every select of rows
    QList<Margin> margins = {};
};

const RankingCriteria TwoDays{true, QDate(2024, 1, 10), QDate(2024, 1, 11), {}, {}};
const RankingCriteria TwoDaysInTheBranch{true, QDate(2024, 1, 10), QDate(2024, 1, 11), shop::Branch, {}};
const RankingCriteria TheYear{true, QDate(2024, 1, 1), QDate(2024, 12, 31), {}, {}};
const RankingCriteria TheYearInTheStore{true, QDate(2024, 1, 1), QDate(2024, 12, 31), shop::Store, {}};

QList<Figure> rankingFigures(const QString& match, bool dated, bool commission) {
    QStringList columns{u"zje"_s, u"lr"_s};
    if (commission)
        columns << u"gdtcje"_s << u"sjtcje"_s << u"lrtcje"_s << u"ztcje"_s;
    QList<Figure> out;
    for (const QString& c : columns)
        out << Figure{c, u"select %1 from ygz_tc_info where %2%3=?"_s.arg(
                             c, dated ? u"rq between ? and ? and (?='' or chck=?) and "_s : QString(), match)};
    return out;
}

QVariantList rangeParams(const RankingCriteria& r) {
    return {r.from.toString(u"yyyy-MM-dd"_s), r.to.toString(u"yyyy-MM-dd"_s), r.warehouse, r.warehouse};
}

QList<Figure> customerAccountFigures() {
    QList<Figure> out;
    for (const auto& [column, rows] : CustomerAccountRows())
        out << Figure{column, rows};
    return out;
}

// `customer` is the one customer some cases name.
QList<Case> cases(const QString& customer) {
    const Margin margin{u"mll"_s, u"lr"_s, u"zje"_s};
    const auto rankings = [&](const char* name, const RankingCriteria& r) {
        const QVariantList before = r.dated ? rangeParams(r) : QVariantList{};
        return QList<Case>{
            {name, Ranking(RankingKind::Goods, r, 30), u"spbh"_s, rankingFigures(u"spbh"_s, r.dated, true), before},
            {name, Ranking(RankingKind::Customers, r, 30), u"khmc"_s, rankingFigures(u"khmc"_s, r.dated, false),
             before, {margin}},
            {name, Ranking(RankingKind::Salesmen, r, 30), u"xm"_s, rankingFigures(u"jsr"_s, r.dated, true), before,
             {margin}},
        };
    };
    QList<Case> all{
        {"customer accounts", CustomerAccount({}), u"khmc"_s, customerAccountFigures()},
        {"one customer's account",
         CustomerAccount(customer),
         u"khmc"_s,
         {{u"xszje"_s, u"select zje from spzhd where bj='xs' and kh=?"_s},
          {u"yszje"_s, u"select ysje from khysyf where khmc=?"_s}}},
        {"supplier accounts",
         SupplierAccount({}),
         u"ghsmc"_s,
         {{u"xszje"_s, u"select zje from spzhd where bj='xs' and ghs=?"_s},
          {u"tszje"_s, u"select zje from spzhd where bj='ts' and ghs=?"_s},
          {u"xs_ts_zje"_s, u"select zje from spzhd where bj in ('xs','ts') and ghs=?"_s},
          {u"jhzje"_s, u"select yfje from ghsyfyt where ghs=?"_s},
          {u"yfzje"_s, u"select yf from ghsyfyt where ghs=?"_s},
          {u"wfzje"_s, u"select wfje from ghsyfyt where ghs=?"_s},
          {u"thzje"_s, u"select ytje from ghsyfyt where ghs=?"_s},
          {u"ytzje"_s, u"select yt from ghsyfyt where ghs=?"_s},
          {u"wtzje"_s, u"select wtje from ghsyfyt where ghs=?"_s}}},
        {"customer purchases per goods item",
         LedgerSummary(CustomerSalesView, {}, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('xs','ts') and spbh=?"_s},
          {u"lr"_s, u"select lr from spzhd where bj in ('xs','ts') and spbh=?"_s}}},
        {"one customer's purchases per goods item",
         LedgerSummary(CustomerSalesView, customer, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('xs','ts') and kh=? and spbh=?"_s}},
         {customer}},
        {"supplies per goods item",
         LedgerSummary(SupplierSupplyView, {}, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('rk','tk') and spbh=?"_s}}},
        {"sales of a supplier's goods per goods item",
         LedgerSummary(SupplierSalesView, {}, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('xs','ts') and spbh=?"_s},
          {u"lr"_s, u"select lr from spzhd where bj in ('xs','ts') and spbh=?"_s}}},
        {"goods purchases",
         GoodsSummary(PurchaseLedger, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('rk','tk') and spbh=?"_s}}},
        {"goods sales",
         GoodsSummary(SalesLedger, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('xs','ts') and spbh=?"_s},
          {u"lr"_s, u"select lr from spzhd where bj in ('xs','ts') and spbh=?"_s}}},
        {"goods sales of a month",
         GoodsSummary(SalesLedger, SearchWhereBuilder()
                                       .dateRange(u"kdrq"_s, QDate(2024, 1, 1), QDate(2024, 1, 31))
                                       .result()),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where kdrq between '2024-01-01' and '2024-01-31' and "
                   u"bj in ('xs','ts') and spbh=?"_s}}},
        {"purchase-sales-stock summary",
         StockSummary({}),
         u"spbh"_s,
         {{u"kccb"_s, u"select cbj, kcsl from kcxx where spbh=?"_s},
          {u"jhzje"_s, u"select zje from saved_rkinfo where spbh=?"_s},
          {u"thzje"_s, u"select zje from saved_thinfo where spbh=?"_s},
          {u"xszje"_s, u"select zje from saved_xsinfo where spbh=?"_s},
          {u"tszje"_s, u"select zje from saved_xsthinfo where spbh=?"_s},
          {u"xslr"_s, u"select lr from ygz_tc_info where spbh=?"_s}}},
        {"employee sales bills",
         EmployeeBillList(EmployeeBills::Sales, {}),
         u"djh"_s,
         {{u"lr"_s, u"select lr from spzhd where djh=?"_s}}},
    };
    all << rankings("rankings", {}) << rankings("rankings of two days", TwoDays)
        << rankings("rankings of two days in a warehouse", TwoDaysInTheBranch)
        << rankings("rankings of the year", TheYear)
        << rankings("rankings of the year in a warehouse", TheYearInTheStore);
    return all;
}

struct Sweep {
    int checked = 0; // figures and footers compared with their rows
    int nearTop = 0; // of them within the range, from 4e11 up
    int past = 0;    // of them past the range, either sign
    int pastNegative = 0;
    QStringList off;
};

// Every figure and footer of every case against the exact sums of its rows.
Sweep SweepFigures(Db& db, const QString& customer) {
    // Read on the windows' own reading threads, with their own connections.
    DataSet shown(db);
    Sweep out;
    const auto compare = [&](const char* name, const QString& what, Currency figure, Currency exact) {
        ++out.checked;
        out.nearTop += exact.raw() >= NearTheTop && exact.storable() ? 1 : 0;
        out.past += exact.storable() ? 0 : 1;
        out.pastNegative += !exact.storable() && exact < Currency() ? 1 : 0;
        if (figure != exact)
            out.off << u"%1, %2: %3 shown, %4 exact"_s.arg(QString::fromUtf8(name), what, figure.toString(),
                                                           exact.toString());
    };
    for (const Case& c : cases(customer)) {
        shown.reload(c.statement.sql, c.statement.params);
        EXPECT_GT(shown.rowCount(), 0) << c.name;
        QHash<QString, Currency> footers;
        for (const Row& row : shown.rows()) {
            const QVariantList params = c.before + QVariantList{row.value(c.key)};
            QHash<QString, Currency> exact;
            for (const Figure& f : c.figures) {
                const Currency sum = ExactSumOfRows(db, f.rows, params);
                exact[f.column] = sum;
                footers[f.column] += sum;
                compare(c.name, row.text(c.key) + u' ' + f.column, row.money(f.column), sum);
            }
            for (const Margin& m : c.margins) {
                const Currency profit = exact.value(m.profit);
                const Currency amount = exact.value(m.amount);
                if (amount.isZero())
                    continue;
                ++out.checked;
                const double margin = static_cast<double>(profit.raw()) / static_cast<double>(amount.raw()) * 100;
                EXPECT_DOUBLE_EQ(row.value(m.column).toDouble(), margin)
                    << c.name << " " << row.text(c.key).toStdString();
            }
        }
        // The footers add the figures shown, whatever their size.
        for (auto it = footers.cbegin(); it != footers.cend(); ++it)
            compare(c.name, u"footer "_s + it.key(), shown.sum(it.key()), it.value());
    }
    return out;
}

TEST(ExactSumsTest, EveryFigureNearTheTopOfTheRangeIsTheExactSumOfItsRows) {
    TempProgram program;
    Db& db = program.db();
    BuildTopOfRangeShop(db, Customers);
    const Sweep sweep = SweepFigures(db, u"界3"_s);
    EXPECT_TRUE(sweep.off.isEmpty()) << sweep.off.size() << " of " << sweep.checked << " figures off:\n"
                                     << sweep.off.join(u'\n').toStdString();
    // The sweep met figures near the top: every customer's, supplier's and goods item's.
    EXPECT_GE(sweep.nearTop, 100);
    RecordProperty("figures", sweep.checked);
    RecordProperty("near_top", sweep.nearTop);
    RecordProperty("past_the_range", sweep.past);
}

// Sums of figures each within the range, and of accounts each within it,
// pass it: a goods item's sales, purchases, returns and profit, a salesman's
// figures, a bill's profit, and the footers over them, of either sign.
TEST(ExactSumsTest, SumsPastTheRangeAreExactInBothSigns) {
    TempProgram program;
    Db& db = program.db();
    BuildPastTheRangeShop(db, 3, 2);
    ASSERT_EQ(CheckShopInvariants(db), QStringList());
    const Sweep sweep = SweepFigures(db, u"越11"_s);
    EXPECT_TRUE(sweep.off.isEmpty()) << sweep.off.size() << " of " << sweep.checked << " figures off ("
                                     << sweep.past << " past the range):\n"
                                     << sweep.off.join(u'\n').toStdString();
    EXPECT_GE(sweep.past, 100);
    EXPECT_GE(sweep.pastNegative, 20);
    RecordProperty("figures", sweep.checked);
    RecordProperty("past_the_range", sweep.past);
    RecordProperty("past_the_range_negative", sweep.pastNegative);
    RecordProperty("off", static_cast<int>(sweep.off.size()));
}

// A salesman's commission passes what the program computes and comes back,
// through saves and removals: a sale of 1678 lines of goods that earn the
// largest fixed commission the file keeps, a return of one line, its
// removal and another return. His kept figures stay exact at every step:
// past the limit the ranking says so instead of showing a figure off, and
// back within it shows the exact sum. The checker reports nothing.
TEST(ExactSumsTest, ASalesmansCommissionCrossesTheLimitBothWaysAndStaysExact) {
    TempProgram program;
    Db& db = program.db();
    // Every save joins one transaction: one commit for the whole shop.
    Transaction t(db);
    shop::ShopDriver d(db);
    d.seedShop();
    const Currency top = Currency::fromRaw(Currency::MaxStoredRaw);
    db.exec(u"update kcxx set gdtc=? where spbh='G3'"_s, {bindable(top)});
    const QDate day(2024, 5, 6);
    d.receive(u"甲"_s, {{u"G3"_s, "1", 1700}}, {}, day);
    QList<shop::Goods> lines;
    for (int i = 0; i < 1678; ++i)
        lines.append({u"G3"_s, "1", 1});
    const QString sale = d.sell(lines, {}, day);
    const Statement ranking = Ranking(RankingKind::Salesmen, {}, 10);
    const auto commission = [&]() -> std::optional<Currency> {
        // A statement that fails ends a server's transaction: the query is
        // taken back alone.
        db.exec(u"savepoint ranking"_s);
        std::optional<Currency> found;
        try {
            for (const Row& r : db.query(ranking.sql, ranking.params).rows)
                if (r.text(u"xm") == u"李四"_s)
                    found = r.money(u"ztcje");
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(MoneySumTooLargeText())) << e.text().toStdString();
            db.exec(u"rollback to ranking"_s);
        }
        db.exec(u"release ranking"_s);
        return found;
    };
    EXPECT_EQ(commission(), std::nullopt);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
    // A return takes one line's commission back.
    const QString back = d.takeBack(sale, {{u"G3"_s, "1", 1}}, {}, day.addDays(1));
    EXPECT_EQ(commission(), top * 1677);
    RemoveSalesReturn(db, back);
    EXPECT_EQ(commission(), std::nullopt);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
    d.takeBack(sale, {{u"G3"_s, "1", 1}}, {}, day.addDays(2));
    EXPECT_EQ(commission(), top * 1677);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
    t.commit();
}

} // namespace
