// The shop checker on the shops of one, two and five years: it runs after
// every step of the random years and the crash runs, so its time must grow
// with the rows, not with rows times rows. Each shop is one the program
// could have written, so the findings must be none.
#include "analysis/logic/invariants.h"
#include "analysis/logic/invariants_rules.h"
#include "app/logic/dm.h"
#include "bigshop.h"
#include "kit/db/db.h"
#include "kit/db/pragmascope.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

namespace {

void BM_CheckShop(benchmark::State& state) {
    const int years = int(state.range(0));
    Db db(BigShopPath(years), DatabasePassword());
    QStringList found;
    for (auto _ : state)
        found = CheckShopInvariants(db);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["findings"] = double(found.size());
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
    for (const QString& f : found.mid(0, 20))
        std::fprintf(stderr, "%d years: %s\n", years, qPrintable(f));
}

BENCHMARK(BM_CheckShop)->Arg(1)->Arg(2)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

// The file's check that the checker runs first, beside the database's own
// full check, which looks every row up in every index, and its quick form,
// which leaves the indexes against their tables out.
void BM_FileCheck(benchmark::State& state) {
    Db db(BigShopPath(int(state.range(0))), DatabasePassword());
    const PragmaScope cache(db, QStringLiteral("cache_size"), -262144); // as the checker has it
    QStringList found;
    for (auto _ : state) {
        if (state.range(1) == 0)
            invariants::fileIntegrity(db, found);
        else
            benchmark::DoNotOptimize(db.query(state.range(1) == 1 ? QStringLiteral("pragma integrity_check")
                                                                  : QStringLiteral("pragma quick_check")));
    }
    state.counters["findings"] = double(found.size());
}

// 0: the checker's, 1: integrity_check, 2: quick_check.
BENCHMARK(BM_FileCheck)->ArgsProduct({{1, 2, 5}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
