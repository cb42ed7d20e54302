// Every sum an enquiry, a ranking or the purchase-sales-stock summary shows
// is the exact sum of its rows, near the top of the range the file keeps
// exactly too: each figure of every row, read as the window reads it, against
// the rows it stands for, each read as money and added in Currency here.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/topofrange.h"
#include "app/logic/savedlines.h"
#include "kit/db/dataset.h"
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

QList<Case> cases() {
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
         CustomerAccount(u"界3"_s),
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
         LedgerSummary(CustomerSalesView, u"界3"_s, {}),
         u"spbh"_s,
         {{u"zje"_s, u"select zje from spzhd where bj in ('xs','ts') and kh='界3' and spbh=?"_s}}},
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
        << rankings("rankings of two days in a warehouse", TwoDaysInTheBranch);
    return all;
}

TEST(ExactSumsTest, EveryFigureNearTheTopOfTheRangeIsTheExactSumOfItsRows) {
    TempProgram program;
    Db& db = program.db();
    BuildTopOfRangeShop(db, Customers);
    // Read on the windows' own reading threads, with their own connections.
    DataSet shown(db);
    int checked = 0, nearTop = 0, past = 0;
    QStringList off;
    for (const Case& c : cases()) {
        shown.reload(c.statement.sql, c.statement.params);
        ASSERT_GT(shown.rowCount(), 0) << c.name;
        QHash<QString, Currency> footers;
        QSet<QString> pastTheRange; // columns with a figure past what a double holds
        for (const Row& row : shown.rows()) {
            const QVariantList params = c.before + QVariantList{row.value(c.key)};
            QHash<QString, Currency> exact;
            for (const Figure& f : c.figures) {
                const QString& column = f.column;
                const Currency sum = ExactSumOfRows(db, f.rows, params);
                exact[column] = sum;
                footers[column] += sum;
                if (!sum.storable()) {
                    // Past what a double holds to four places: the nearest one.
                    ++past;
                    pastTheRange.insert(column);
                    EXPECT_LE(std::abs(row.value(column).toDouble() - sum.toDouble()), 1e-3) << c.name;
                    continue;
                }
                ++checked;
                nearTop += sum.raw() >= NearTheTop ? 1 : 0;
                if (row.money(column) != sum)
                    off << u"%1, %2 %3: %4 shown, %5 exact"_s.arg(QString::fromUtf8(c.name), row.text(c.key), column,
                                                                 row.money(column).toString(), sum.toString());
            }
            for (const Margin& m : c.margins) {
                const Currency profit = exact.value(m.profit);
                const Currency amount = exact.value(m.amount);
                if (amount.isZero())
                    continue;
                ++checked;
                const double margin = static_cast<double>(profit.raw()) / static_cast<double>(amount.raw()) * 100;
                EXPECT_DOUBLE_EQ(row.value(m.column).toDouble(), margin)
                    << c.name << " " << row.text(c.key).toStdString();
            }
        }
        // The footers add the figures shown, whatever their size.
        for (auto it = footers.cbegin(); it != footers.cend(); ++it) {
            if (pastTheRange.contains(it.key()))
                continue;
            ++checked;
            if (shown.sum(it.key()) != it.value())
                off << u"%1, footer %2: %3 shown, %4 exact"_s.arg(QString::fromUtf8(c.name), it.key(),
                                                                  shown.sum(it.key()).toString(),
                                                                  it.value().toString());
        }
    }
    EXPECT_TRUE(off.isEmpty()) << off.size() << " of " << checked << " figures off:\n"
                               << off.join(u'\n').toStdString();
    // The sweep met figures near the top: every customer's, supplier's and goods item's.
    EXPECT_GE(nearTop, 100);
    RecordProperty("figures", checked);
    RecordProperty("near_top", nearTop);
    RecordProperty("past_the_range", past);
}

} // namespace
