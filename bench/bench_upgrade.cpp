// The first opening of the five-year shop as an earlier version saved it:
// the upgrade from the version before the newest indexes (what the operator
// waits for after updating the program), and from a version that kept no
// save order (every bill is given its place, and the indexes and columns
// added since are made). Each run upgrades a fresh copy; the steps' times are
// printed as the operator sees them, with the wall and CPU time, the peak
// memory and the longest the notice stood still.
#include "app/logic/dm.h"
#include "app/logic/soldrecords.h"
#include "app/logic/upgrade.h"
#include "bigshop.h"
#include "kit/db/db.h"
#include "support/logic/support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The five-year shop as an earlier version wrote it: that version's whole
// schema (bench/older, as the version shipped it: tables, columns, indexes
// and triggers), every row of its tables as the shop holds them, and the sold
// records that version still kept of handsets bought back. Kept beside the
// shop, since it takes minutes.
QString olderShop(const QString& shop, const QString& version) {
    const QString path = shop + u'.' + version + u".db"_s;
    if (QFile::exists(path) && QFileInfo(path).lastModified() > QFileInfo(shop).lastModified())
        return path;
    QFile file(SqlDir() + u"/../bench/older/schema-"_s + version + u".sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(u"no schema of the version "_s + version);
    const QString building = path + u".building"_s;
    QFile::remove(building);
    {
        Db db(building, DatabasePassword(), Db::Mode::Create);
        db.exec(u"pragma synchronous=off"_s);
        db.execScript(QString::fromUtf8(file.readAll()));
        // The rows go in first, and the indexes and triggers are made over them.
        QStringList after;
        for (const Row& r : db.query(u"select type, name, sql from sqlite_master where type in ('index','trigger') "
                                     u"and sql is not null order by type, rowid"_s)
                                .rows) {
            after << r.text(u"sql");
            db.execScript(u"drop %1 %2"_s.arg(r.text(u"type"), r.text(u"name")));
        }
        db.exec(u"attach database ? as shop key ?"_s, {shop, DatabasePassword()});
        const auto columns = [&](const QString& schema, const QString& table) {
            QSet<QString> names;
            for (const Row& c : db.query(u"pragma %1.table_info(%2)"_s.arg(schema, table)).rows)
                names << c.text(u"name").toLower();
            return names;
        };
        QString copy = u"begin;\n"_s;
        for (const Row& t : db.query(u"select name from main.sqlite_master where type='table' and name not like "
                                     u"'sqlite_%' order by rowid"_s)
                                .rows) {
            const QString table = t.text(u"name");
            const QSet<QString> have = columns(u"shop"_s, table);
            if (have.isEmpty())
                continue;
            QStringList kept;
            for (const Row& c : db.query(u"pragma main.table_info(%1)"_s.arg(table)).rows)
                if (have.contains(c.text(u"name").toLower()))
                    kept << c.text(u"name");
            copy += u"insert into main.%1 (%2) select %2 from shop.%1;\n"_s.arg(table, kept.join(u','));
        }
        // What a later version moved out of the sold records when a receipt
        // bought the handset back, and which that version left where it was.
        if (columns(u"main"_s, u"hgjl"_s).isEmpty())
            for (const SoldRecordTable& r : SoldRecordTables)
                copy += u"insert into main.%1 (id, %2) select yid, %2 from shop.hgjl where bm='%1' and yid is not "
                        u"null;\n"_s.arg(r.table, r.columns);
        if (db.count(u"select count(*) from main.sqlite_master where name='sqlite_sequence'"_s) > 0)
            copy += u"update main.sqlite_sequence set seq=max(seq, coalesce((select s.seq from shop.sqlite_sequence s "
                    u"where s.name=main.sqlite_sequence.name),0));\n"_s;
        copy += u"commit;"_s;
        db.execScript(copy);
        db.exec(u"detach database shop"_s);
        db.execScript(u"begin;\n"_s + after.join(u";\n"_s) + u";\ncommit;"_s);
    }
    QFile::remove(path);
    QFile::rename(building, path);
    return path;
}

// The process's peak resident memory since the last reset, in MB.
double peakMb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(u"VmHWM:\\s*(\\d+)"_s);
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toDouble() / 1024;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the upgrade made of the file, in a few figures to compare between
// runs: the kept totals, the bills' places and the sold records.
void printFigures(Db& db) {
    const char* const figures[] = {
        "select count(*), total(n), total(sl), total(zje_w), total(zje_r), total(zje_h), total(lr_w), total(ztcje_w), "
        "total(ztcje_r) from ygz_tc_jsr",
        "select count(*), total(n), total(sl), total(zje_w), total(zje_r), total(lr_w), total(lr_h) from ygz_tc_kh",
        "select count(*), total(yid), total(length(rkid)), total(zje) from hgjl",
        "select count(*), total(id), total(zq), total(zh), total(id*length(djh)), total(id*length(bj)) from djxh",
        "select count(*), total(id), total(qcbj), total(qkcsl) from spzhd",
        "select count(*), total(id) from xsjl", "select count(*), total(id) from xsspinfo"};
    for (const char* sql : figures) {
        QStringList values;
        const Row row = db.query(QString::fromLatin1(sql)).rows.value(0);
        for (const QVariant& v : row.values())
            values << v.toString();
        std::fprintf(stderr, "  %s\n    = %s\n", sql, qPrintable(values.join(u", "_s)));
    }
}

// Arg: 0 the version before the newest indexes, 1 the version before the save order.
void BM_UpgradeOlderFile(benchmark::State& state) {
    const bool unordered = state.range(0) == 1;
    const QString older = olderShop(BigShopPath(5), unordered ? u"unordered"_s : u"previous"_s);
    const QString copy = older + u".copy"_s;
    int notices = 0, steps = 0;
    double cpu = 0, peak = 0, still = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        if (!QFile::copy(older, copy)) {
            state.SkipWithError("the older shop was not copied");
            return;
        }
        Db db(copy, DatabasePassword());
        QElapsedTimer clock;
        QString step, shown, stillOn;
        qint64 stepStarted = 0, shownAt = 0, longest = 0;
        double stepCpu = 0;
        notices = steps = 0;
        static const QRegularExpression stepText(u"第 (\\d+) 步（共 \\d+ 步）：([^\\n]*)……"_s);
        const UpgradeNotice notice = [&](const QString& text) {
            ++notices;
            // The notice stands still while its text does not change.
            if (text != shown) {
                if (clock.elapsed() - shownAt > longest) {
                    longest = clock.elapsed() - shownAt;
                    stillOn = shown;
                }
                shown = text;
                shownAt = clock.elapsed();
            }
            const auto m = stepText.match(text);
            const QString now = m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : QString();
            if (now == step)
                return;
            if (!step.isEmpty())
                std::fprintf(stderr, "  %6.2f s  %6.2f s CPU  %s\n", (clock.elapsed() - stepStarted) / 1e3,
                             cpuSeconds() - stepCpu, qPrintable(step));
            step = now;
            stepStarted = clock.elapsed();
            stepCpu = cpuSeconds();
            steps += !now.isEmpty();
        };
        QFile clear(u"/proc/self/clear_refs"_s);
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // the peak counts from here
        clear.close();
        const double cpuBefore = cpuSeconds();
        state.ResumeTiming();
        clock.start();
        UpgradeDatabase(db, notice);
        state.PauseTiming();
        cpu = cpuSeconds() - cpuBefore;
        peak = peakMb();
        still = longest / 1e3;
        std::fprintf(stderr, "upgrade %s: %.1f s, %.1f s CPU, peak %.0f MB, notice still at most %.1f s on \"%s\"\n",
                     unordered ? "before the order" : "previous version", clock.elapsed() / 1e3, cpu, peak, still,
                     qPrintable(QString(stillOn).replace(u'\n', u' ')));
        printFigures(db);
        state.ResumeTiming();
    }
    QFile::remove(copy);
    state.counters["steps"] = steps;
    state.counters["notices"] = notices;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_MB"] = peak;
    state.counters["still_s"] = still;
}

BENCHMARK(BM_UpgradeOlderFile)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
