// Workbooks the goods import may be handed, read in this process as the
// bounded child reads them: every file of the folder named by QY_SHEET_DIR
// (tools/mk_crafted_sheets.py DIR --full writes the crafted and the largest
// admitted shapes there), one benchmark each, counting the rows read or
// the refusal. Peak memory: run one filter at a time under /usr/bin/time -v.
#include "kit/xlsx/sheetreader.h"

#include <QDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

bool isGoodsHeader(const QString& h) {
    static const QStringList goods = {u"商品编号"_s, u"商品名称"_s, u"类别名称"_s, u"预设进价"_s, u"预设售价"_s,
                                      u"预设批发价"_s, u"库存上限"_s, u"库存下限"_s, u"备注"_s};
    return goods.contains(h);
}

[[maybe_unused]] const bool registered = [] {
    const QString folder = qEnvironmentVariable("QY_SHEET_DIR");
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        benchmark::RegisterBenchmark(("BM_SheetRead/" + name.toStdString()).c_str(),
                                     [path](benchmark::State& state) {
                                         for (auto _ : state) {
                                             try {
                                                 state.counters["rows"] = double(
                                                     ReadFirstSheet(path, isGoodsHeader).size());
                                             } catch (const std::runtime_error&) {
                                                 state.counters["refused"] = 1;
                                             }
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

} // namespace
