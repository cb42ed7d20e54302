// The first opening of the five-year shop as an earlier version saved it:
// the upgrade from the version before the newest indexes (what the operator
// waits for after updating the program), and from a version that kept no
// save order (every bill is given its place, and the indexes and columns
// added since are made). Each run upgrades a fresh copy; the notice's texts
// are counted and the steps' times printed, as the operator sees them.
#include "app/logic/dm.h"
#include "app/logic/upgrade.h"
#include "bigshop.h"
#include "kit/db/db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// What the version before the newest indexes lacked.
const QString PreviousVersion = uR"(
    drop index idx_spzhd_holding_id;
    drop index idx_spzhd_kh_bj_zje;
    drop index idx_spzhd_ghs_bj_zje;
    drop index idx_djsc_bj;
)"_s;

// What a version that kept no save order lacked besides: the order, the
// removals' notes, and what a receipt's, a sale's and a count's rows keep
// for a removal since.
const QString BeforeTheOrder = PreviousVersion + uR"(
    drop table djxh;
    drop table djsc;
    delete from sqlite_sequence where name='djxh';
    update spzhd set qcbj=null, qkcsl=null, qrq=null;
    update pddinfo set pdxh=null;
)"_s;

void BM_UpgradeOlderFile(benchmark::State& state) {
    const QString script = state.range(0) == 0 ? PreviousVersion : BeforeTheOrder;
    const QString shop = BigShopPath(5);
    const QString copy = shop + u".older"_s;
    int notices = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        if (!QFile::copy(shop, copy)) {
            state.SkipWithError("the shop was not copied");
            return;
        }
        {
            Db older(copy, DatabasePassword());
            older.execScript(script);
        }
        Db db(copy, DatabasePassword());
        QElapsedTimer clock;
        QString step;
        qint64 stepStarted = 0;
        notices = steps = 0;
        static const QRegularExpression stepText(u"第 (\\d+) 步（共 \\d+ 步）：([^\\n]*)……"_s);
        const UpgradeNotice notice = [&](const QString& text) {
            ++notices;
            const auto m = stepText.match(text);
            const QString now = m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : QString();
            if (now == step)
                return;
            if (!step.isEmpty())
                std::fprintf(stderr, "  %6.2f s  %s\n", (clock.elapsed() - stepStarted) / 1e3, qPrintable(step));
            step = now;
            stepStarted = clock.elapsed();
            steps += !now.isEmpty();
        };
        state.ResumeTiming();
        clock.start();
        UpgradeDatabase(db, notice);
        state.PauseTiming();
        std::fprintf(stderr, "upgrade %s: %.1f s\n", state.range(0) == 0 ? "previous version" : "before the order",
                     clock.elapsed() / 1e3);
        state.ResumeTiming();
    }
    QFile::remove(copy);
    state.counters["steps"] = steps;
    state.counters["notices"] = notices;
}

BENCHMARK(BM_UpgradeOlderFile)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
