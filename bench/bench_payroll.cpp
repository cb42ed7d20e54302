// Generating a month's payroll for 200 employees over a commission ledger of
// 1,000,000 rows (50 months of 20,000), printed after the run over the two
// aggregate queries per employee stepped bare: generation adds little more
// than the sums themselves.
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "limit.h"
#include "payroll/logic/payroll.h"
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
const QString Month = u"2022-06"_s;

QString employeeNo(int i) {
    return u"%1"_s.arg(i, 4, 10, QChar(u'0'));
}
QString employeeName(int i) {
    return u"员工%1"_s.arg(i);
}

Db& payrollDb() {
    static QTemporaryDir dir;
    static std::unique_ptr<Db> db = [] {
        const QString path = dir.path() + u"/qymobile.db"_s;
        CreateDatabase(path, DatabasePassword(), SqlDir());
        auto d = std::make_unique<Db>(path, DatabasePassword());
        Transaction tx(*d);
        for (int i = 0; i < Employees; ++i)
            d->exec(u"insert into ygxx (gh,xm,jbgz,btgz) values (?,?,3000,200)"_s,
                    {employeeNo(i), employeeName(i)});
        // A few salesmen have left: their rows count nowhere.
        for (int r = 0; r < LedgerRows; ++r) {
            const int month = r % Months;
            const QString yf = PayMonth(2020 + month / 12, month % 12 + 1);
            const bool back = r % 17 == 0;
            d->exec(
                u"insert into ygz_tc_info (yf,rq,jsr,spbh,sl,dj,zje,lr,ztcje) values (?,?,?,'G1',?,1000,1000,?,?)"_s,
                {yf, yf + u"-15"_s, employeeName(r % (Employees + 10)), back ? -1 : 1, back ? -200 : 200,
                 back ? -12.5 : 12.5});
        }
        for (int i = 0; i < Employees * 10; ++i)
            d->exec(u"insert into ygz_jc_info (rq,jcrq,gh,je) values (?,?,?,?)"_s,
                    {Month, Month + u"-03"_s, employeeNo(i % Employees), i % 3 ? 50 : -20});
        tx.commit();
        return d;
    }();
    return *db;
}

void BM_GeneratePayroll(benchmark::State& state) {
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
    sqlite3_prepare_v2(
        db.handle(),
        "select (case when count(*)>0 then sum(je) else 0 end) from ygz_jc_info where gh=? and rq=?", -1,
        &bonus, nullptr);
    sqlite3_prepare_v2(
        db.handle(),
        "select (case when count(*)>0 then sum(ztcje) else 0 end) from ygz_tc_info where jsr=? and yf=?", -1,
        &commission, nullptr);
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
[[maybe_unused]] const bool payrollLimit = CompareWithLimit("BM_GeneratePayroll", "BM_PayrollSumsBare");

} // namespace
