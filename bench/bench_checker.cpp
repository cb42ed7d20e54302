// The shop checker on the shops of one, two and five years: it runs after
// every step of the random years and the crash runs, so its time must grow
// with the rows, not with rows times rows. Each shop is one the program
// could have written, so the findings must be none.
#include "analysis/logic/invariants.h"
#include "app/logic/dm.h"
#include "bigshop.h"
#include "kit/db/db.h"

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

} // namespace
