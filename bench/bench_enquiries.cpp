// The enquiries on a big shop: 1,000,000 ledger rows, 1,000,000 commission
// rows, 20,000 goods, 5,000 customers, 200 employees. Each ranking, the
// purchase-sales-stock summary, the sales per goods item (goods and customer
// enquiries) and each account page is opened into its dataset as the window
// does, and printed after the run over its statement stepped bare on the
// same database.
#include "analysis/logic/enquiries.h"
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "limit.h"
#include "support/logic/support.h"

#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The counts also wire the rows together, since row r takes each party by remainder. With these
// numbers an item gets 50 ledger rows, a customer 200, a supplier 10,000 and an employee 5,000.
// Goods is a multiple of Suppliers, so r % Goods % Suppliers equals r % Suppliers and a ledger row
// names the supplier its item was stocked from; a count that is no multiple would break that
// match.
constexpr int Goods = 20000, Customers = 5000, Employees = 200, Suppliers = 100;
constexpr int Rows = 1000000;

// Built on the first call and shared by the benchmarks after it. The directory is declared before
// the database because statics are destroyed in reverse order: the connection closes first, then
// its folder is removed.
Db& enquiryDb() {
    static QTemporaryDir dir;
    static std::unique_ptr<Db> db = [] {
        const QString path = dir.path() + u"/qymobile.db"_s;
        CreateDatabase(path, DatabasePassword(), SqlDir());
        auto d = std::make_unique<Db>(path, DatabasePassword());
        // One transaction spans the two million and more inserts; without it SQLite would commit
        // each one by itself.
        Transaction tx(*d);
        for (int i = 0; i < Goods; ++i) {
            // Zero-padded to five digits, so item 7 is G00007. The ledger loop builds its codes
            // with the same format, and the two must stay alike for the rows to join.
            const QString code = u"G%1"_s.arg(i, 5, 10, QChar(u'0'));
            d->exec(u"insert into kcxx (spbh,spmc,peijian,kcsl,cbj) values (?,?,'',?,500)"_s,
                    {code, u"商品%1"_s.arg(i), i % 7});
            d->exec(
                u"insert into sprkinfo (spbh,spmc,peijian,ys,rksl,ck,ghs) values (?,?,'','黑',?,'主仓',?)"_s,
                {code, u"商品%1"_s.arg(i), i % 7, u"供货商%1"_s.arg(i % Suppliers)});
        }
        for (int i = 0; i < Customers; ++i) {
            d->exec(u"insert into khxx (khmc,pyjm) values (?,'K')"_s, {u"客户%1"_s.arg(i)});
            d->exec(u"insert into khysyf (khmc,ysje,ys,wsje,yfje,yf,wfje) values (?,100,50,50,0,0,0)"_s,
                    {u"客户%1"_s.arg(i)});
        }
        for (int i = 0; i < Suppliers; ++i) {
            d->exec(u"insert into ghsxx (ghsmc,pyjm) values (?,'G')"_s, {u"供货商%1"_s.arg(i)});
            d->exec(u"insert into ghsyfyt (ghs,yfje,yf,wfje,ytje,yt,wtje) values (?,100,50,50,0,0,0)"_s,
                    {u"供货商%1"_s.arg(i)});
        }
        for (int i = 0; i < Employees; ++i)
            d->exec(u"insert into ygxx (gh,xm,pyjm) values (?,?,'Y')"_s,
                    {u"%1"_s.arg(i, 4, 10, QChar(u'0')), u"员工%1"_s.arg(i)});
        // A cycle of six in which half the rows are xs. Because Goods and the cycle length are
        // both even, even-numbered items meet rk, xs and xs, while odd-numbered ones meet xs, ts
        // and tk.
        const char* codes[] = {"rk", "xs", "xs", "ts", "xs", "tk"};
        for (int r = 0; r < Rows; ++r) {
            const QString code = QString::fromLatin1(codes[r % 6]);
            // Both return kinds carry a negative quantity, amount and profit, so that plain sums
            // over the ledger come out net.
            const bool back = code == u"ts"_s || code == u"tk"_s;
            const QString goods = u"G%1"_s.arg(r % Goods, 5, 10, QChar(u'0'));
            // Month and day both follow r: row 30 falls on 2023-07-03. Days stop at 28, so the
            // date exists in every month.
            const QString date =
                u"2023-%1-%2"_s.arg(r % 12 + 1, 2, 10, QChar(u'0')).arg(r % 28 + 1, 2, 10, QChar(u'0'));
            // Three consecutive rows share a bill number: rows 0 to 2 are D0, rows 3 to 5 are D1.
            d->exec(u"insert into spzhd (bj,djlx,djh,kdrq,spbh,spmc,dj,sl,zje,lr,ck,ghs,kh,jsr) "
                    u"values (?,'',?,?,?,'',1000,?,?,?,'主仓',?,?,?)"_s,
                    {code, u"D%1"_s.arg(r / 3), date, goods, back ? -1 : 1, back ? -1000 : 1000,
                     back ? -200 : 200, u"供货商%1"_s.arg(r % Suppliers), u"客户%1"_s.arg(r % Customers),
                     u"员工%1"_s.arg(r % Employees)});
            // Every ninth row, starting with row 0, is negative. The last figure is the sum of the
            // three before it, 1 + 2 + 3 = 6.
            d->exec(
                u"insert into ygz_tc_info (yf,rq,chck,jsr,khmc,spbh,sl,dj,zje,lr,gdtcje,sjtcje,lrtcje,ztcje) "
                u"values (?,?,'主仓',?,?,?,?,1000,?,?,1,2,3,6)"_s,
                {date.left(7), date, u"员工%1"_s.arg(r % Employees), u"客户%1"_s.arg(r % Customers), goods,
                 r % 9 ? 1 : -1, r % 9 ? 1000 : -1000, r % 9 ? 200 : -200});
        }
        tx.commit();
        // Gives SQLite's planner statistics on the filled tables. Both sides of each comparison
        // run on this connection, so they plan with the same figures.
        d->exec(u"analyze"_s);
        return d;
    }();
    return *db;
}

// What the window opens: the statement into a dataset.
void openFigure(benchmark::State& state, const std::function<Statement()>& make) {
    // Fetched before the loop, so that building the shop on first use stays out of the timing.
    Db& db = enquiryDb();
    DataSet rows(db);
    for (auto _ : state) {
        rows.close();
        // The statement is made twice here, once for its text and once for its values, inside the
        // timed loop; the bare side makes it once beforehand.
        rows.open(make().sql, make().params);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

// The limit: the same statement prepared once and stepped with the C API.
void bareLimit(benchmark::State& state, const std::function<Statement()>& make) {
    Db& db = enquiryDb();
    const Statement s = make();
    const QByteArray sql = s.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so these bytes must outlive
    // the stepping. Integers get an entry too, which keeps the index in step with the parameters.
    QList<QByteArray> texts;
    for (const QVariant& p : s.params)
        texts << p.toString().toUtf8();
    qint64 n = 0;
    for (auto _ : state) {
        // A statement that has been stepped must be reset before it can be bound again.
        sqlite3_reset(st);
        for (int i = 0; i < s.params.size(); ++i) {
            if (s.params[i].typeId() == QMetaType::Int)
                sqlite3_bind_int(st, i + 1, s.params[i].toInt());
            else
                sqlite3_bind_text(st, i + 1, texts[i].constData(), static_cast<int>(texts[i].size()),
                                  SQLITE_STATIC);
        }
        // Rows are counted but no column is read, so this is the cost of finding the rows without
        // fetching their values.
        while (sqlite3_step(st) == SQLITE_ROW)
            ++n;
    }
    benchmark::DoNotOptimize(n);
    sqlite3_finalize(st);
}

// Holds a maker instead of a finished statement, so nothing is built until a benchmark runs.
struct Figure {
    const char* name;
    std::function<Statement()> make;
};

const Figure figures[] = {
    {"GoodsRanking", [] { return Ranking(RankingKind::Goods, {}, 30); }},
    {"CustomerRanking", [] { return Ranking(RankingKind::Customers, {}, 10); }},
    {"SalesmanRanking", [] { return Ranking(RankingKind::Salesmen, {}, 10); }},
    {"DatedGoodsRanking",
     [] {
         // March holds 83,334 of the ledger rows, dated from the 3rd to the 27th, so the end days
         // of the range cut nothing off. Every ledger row is in this one warehouse, so naming it
         // drops none.
         return Ranking(RankingKind::Goods, {true, QDate(2023, 3, 1), QDate(2023, 3, 31), u"主仓"_s, {}}, 30);
     }},
    {"DatedSalesmanRanking",
     [] {
         return Ranking(RankingKind::Salesmen, {true, QDate(2023, 3, 1), QDate(2023, 3, 31), {}, {}}, 10);
     }},
    {"StockSummary", [] { return StockSummary({}); }},
    {"GoodsSalesSummary", [] { return GoodsSummary(SalesLedger, {}); }},
    {"CustomerPurchasesSummary", [] { return LedgerSummary(CustomerSalesView, {}, {}); }},
    {"CustomerAccounts", [] { return CustomerAccount({}); }},
    {"SupplierAccounts", [] { return SupplierAccount({}); }},
    {"OneCustomerAccount", [] { return CustomerAccount(u"客户17"_s); }},
};

// Runs during static initialisation, before main starts the benchmarks, and after the table above
// because that is defined earlier in the file. The value itself is a mere carrier for the call.
[[maybe_unused]] const bool registered = [] {
    for (const Figure& f : figures) {
        const std::string open = std::string("BM_Open") + f.name, bare = std::string("BM_Bare") + f.name;
        // Each lambda keeps its own copy of the maker, as it is called long after this loop has
        // ended.
        benchmark::RegisterBenchmark(open.c_str(), [make = f.make](benchmark::State& s) {
            openFigure(s, make);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bare.c_str(), [make = f.make](benchmark::State& s) {
            bareLimit(s, make);
        })->Unit(benchmark::kMillisecond);
        // Pairs the two by name, so these strings must be exactly the registered ones.
        CompareWithLimit(open, bare);
    }
    return true;
}();

} // namespace
