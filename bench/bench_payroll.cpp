// Generating a month's payroll for 200 employees over a commission ledger of
// 1,000,000 rows (50 months of 20,000), printed after the run over the two
// aggregate queries per employee stepped bare, and over those sums with the
// same rows written and committed bare (the commit's syncs to disk weigh
// most of a generation's time).
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "limit.h"
#include "payroll/logic/payroll.h"
#include "shop.h"
#include "support/logic/support.h"

#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Employees = 200;
constexpr int Months = 50;
constexpr int LedgerRows = 1000000;
// Month index 29 of the ledger: 2020 + 29 / 12 = 2022 and 29 % 12 + 1 = 6. The fifty indexes run
// from January 2020 to February 2024.
const QString Month = u"2022-06"_s;

// Pads to four digits, so 7 gives 0007. Bonus rows find their employee by this number, commission
// rows by the name below.
QString employeeNo(int i) {
    return u"%1"_s.arg(i, 4, 10, QChar(u'0'));
}
QString employeeName(int i) {
    return u"员工%1"_s.arg(i);
}

// Built on the first call and shared by the three benchmarks, so rows one of them writes are there
// for the next. Statics are destroyed in reverse order, so the Db goes before the directory that
// holds its file.
Db& payrollDb() {
    static QTemporaryDir dir;
    static std::unique_ptr<Db> db = [] {
        const QString path = dir.path() + u"/qymobile.db"_s;
        CreateDatabase(path, DatabasePassword(), SqlDir());
        auto d = std::make_unique<Db>(path, DatabasePassword());
        // One transaction for the whole fill; otherwise each of more than a million inserts would
        // be a commit of its own.
        Transaction tx(*d);
        for (int i = 0; i < Employees; ++i)
            d->exec(u"insert into ygxx (gh,xm,jbgz,btgz) values (?,?,3000,200)"_s,
                    {employeeNo(i), employeeName(i)});
        // A few salesmen have left: their rows count nowhere.
        for (int r = 0; r < LedgerRows; ++r) {
            // The month comes from r % 50 and the name from r % 210. These share the factor 10, so
            // month 29 meets only names whose number ends in 9: rows 29, 79, 129 and so on.
            const int month = r % Months;
            const QString yf = PayMonth(2020 + month / 12, month % 12 + 1);
            // Every 17th row has sl, lr and ztcje negative, so the commission sums mix both signs.
            const bool back = r % 17 == 0;
            d->exec(
                u"insert into ygz_tc_info (yf,rq,jsr,spbh,sl,dj,zje,lr,ztcje) values (?,?,?,'G1',?,1000,1000,?,?)"_s,
                {yf, yf + u"-15"_s, employeeName(r % (Employees + 10)), back ? -1 : 1, back ? -200 : 200,
                 back ? -12.5 : 12.5});
        }
        // Ten rows per employee. Employee 0 gets i = 0, 200, ... 1800, of which four divide by 3,
        // so the bonus sum is 6 * 50 - 4 * 20 = 220; employee 1 has three such rows and gets 290.
        for (int i = 0; i < Employees * 10; ++i)
            d->exec(u"insert into ygz_jc_info (rq,jcrq,gh,je) values (?,?,?,?)"_s,
                    {Month, Month + u"-03"_s, employeeNo(i % Employees), i % 3 ? 50 : -20});
        tx.commit();
        return d;
    }();
    return *db;
}

void BM_GeneratePayroll(benchmark::State& state) {
    // Fetched before the loop, so building the database stays outside the timing. Each round then
    // generates the same month again.
    Db& db = payrollDb();
    for (auto _ : state)
        GeneratePayroll(db, Month);
    state.SetItemsProcessed(state.iterations() * Employees);
}
BENCHMARK(BM_GeneratePayroll)->Unit(benchmark::kMillisecond);

// The limit: per employee the bonus sum and the commission sum, prepared
// once and stepped with the C API.
void BM_PayrollSumsBare(benchmark::State& state) {
    Db& db = payrollDb();
    sqlite3_stmt* bonus = nullptr;
    sqlite3_stmt* commission = nullptr;
    // A sum over no rows is NULL in SQL; the count test turns that into 0. An aggregate without
    // group by yields one row even for an employee who has none.
    sqlite3_prepare_v2(
        db.handle(),
        "select (case when count(*)>0 then sum(je) else 0 end) from ygz_jc_info where gh=? and rq=?", -1,
        &bonus, nullptr);
    sqlite3_prepare_v2(
        db.handle(),
        "select (case when count(*)>0 then sum(ztcje) else 0 end) from ygz_tc_info where jsr=? and yf=?", -1,
        &commission, nullptr);
    // The bindings below are SQLITE_STATIC, so SQLite keeps pointers into these bytes: both lists
    // must stay alive and unchanged while the statements are stepped.
    QList<QByteArray> numbers, names;
    for (int i = 0; i < Employees; ++i) {
        numbers << employeeNo(i).toUtf8();
        names << employeeName(i).toUtf8();
    }
    const QByteArray month = Month.toUtf8();
    double total = 0;
    for (auto _ : state) {
        for (int i = 0; i < Employees; ++i) {
            for (auto [st, key] : {std::pair{bonus, &numbers[i]}, std::pair{commission, &names[i]}}) {
                // A statement that has been stepped takes no new bindings until it is reset.
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, key->constData(), static_cast<int>(key->size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 2, month.constData(), static_cast<int>(month.size()), SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW)
                    total += sqlite3_column_double(st, 0);
            }
        }
    }
    benchmark::DoNotOptimize(total);
    sqlite3_finalize(bonus);
    sqlite3_finalize(commission);
    state.SetItemsProcessed(state.iterations() * Employees);
}
BENCHMARK(BM_PayrollSumsBare)->Unit(benchmark::kMillisecond);
// Runs during static initialisation. The benchmarks are named by text, so renaming a function
// means changing it here as well.
[[maybe_unused]] const bool payrollLimit = CompareWithLimit("BM_GeneratePayroll", "BM_PayrollSumsBare");

// The sums as above, with the month's old rows deleted, a line per employee
// and the totals row inserted, in one transaction, all bare.
void BM_PayrollWrittenBare(benchmark::State& state) {
    Db& db = payrollDb();
    sqlite3* h = db.handle();
    Bare begin(h, "begin"), commit(h, "commit");
    Bare dropTotals(h, "delete from ygz where yf=?"), dropLines(h, "delete from ygz_info where yf=?");
    Bare line(h, "insert into ygz_info (yf,gh,xm,jbgz,btgz,jcje,tcje,hjje) values (?,?,?,?,?,?,?,?)");
    Bare totals(h, "insert into ygz (yf,jbgz,btgz,jcje,tcje,hjje) values (?,?,?,?,?,?)");
    sqlite3_stmt* staff = nullptr;
    sqlite3_stmt* bonus = nullptr;
    sqlite3_stmt* commission = nullptr;
    sqlite3_prepare_v2(h, "select gh,xm,jbgz,btgz from ygxx", -1, &staff, nullptr);
    sqlite3_prepare_v2(
        h, "select (case when count(*)>0 then sum(je) else 0 end) from ygz_jc_info where gh=? and rq=?", -1,
        &bonus, nullptr);
    sqlite3_prepare_v2(
        h, "select (case when count(*)>0 then sum(ztcje) else 0 end) from ygz_tc_info where jsr=? and yf=?",
        -1, &commission, nullptr);
    const Text month(Month);
    // The key points into the current staff row, memory that SQLite owns and may reuse at the next
    // step, so it is copied (SQLITE_TRANSIENT). The month outlives the loop and is bound without a
    // copy.
    auto sum = [&](sqlite3_stmt* st, const unsigned char* key, int size) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, reinterpret_cast<const char*>(key), size, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, month.utf8.constData(), static_cast<int>(month.utf8.size()), SQLITE_STATIC);
        return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0.0;
    };
    for (auto _ : state) {
        begin.run();
        // Without these deletes each round would add another 200 lines and one more totals row for
        // the month.
        dropTotals.text(month).run();
        dropLines.text(month).run();
        double all[5] = {};
        sqlite3_reset(staff);
        // The cursor on ygxx stays open while lines go into ygz_info; the loop writes nothing to
        // the table it reads.
        while (sqlite3_step(staff) == SQLITE_ROW) {
            const Text gh(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(staff, 0))));
            const Text xm(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(staff, 1))));
            const double parts[4] = {
                sqlite3_column_double(staff, 2), sqlite3_column_double(staff, 3),
                sum(bonus, sqlite3_column_text(staff, 0), sqlite3_column_bytes(staff, 0)),
                sum(commission, sqlite3_column_text(staff, 1), sqlite3_column_bytes(staff, 1))};
            // Employee 0 gets 3000 + 200 + 220 + 0 = 3420, having no commission rows in this
            // month.
            const double total = parts[0] + parts[1] + parts[2] + parts[3];
            // The calls carry no parameter index, so their order must follow the column list of
            // the insert.
            line.text(month)
                .text(gh)
                .text(xm)
                .number(parts[0])
                .number(parts[1])
                .number(parts[2])
                .number(parts[3])
                .number(total)
                .run();
            for (int i = 0; i < 4; ++i)
                all[i] += parts[i];
            all[4] += total;
        }
        totals.text(month).number(all[0]).number(all[1]).number(all[2]).number(all[3]).number(all[4]).run();
        commit.run();
    }
    sqlite3_finalize(staff);
    sqlite3_finalize(bonus);
    sqlite3_finalize(commission);
    state.SetItemsProcessed(state.iterations() * Employees);
}
BENCHMARK(BM_PayrollWrittenBare)->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool payrollWrittenLimit =
    CompareWithLimit("BM_GeneratePayroll", "BM_PayrollWrittenBare");

} // namespace
