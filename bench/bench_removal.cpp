// The look for later movements that every removal makes before it writes,
// for the newest receipt of a goods item with years of ledger rows in its
// holding (80,000) and for that of a quiet item. The two times must be
// alike: the holding is read from the bill's day on.
#include "purchase/logic/movementcheck.h"
#include "shop.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int BusyRows = 80000;

Shop& shopWithHistory() {
    static std::unique_ptr<Shop> shop = [] {
        auto s = MakeShop(SmallShop);
        Db& db = *s->db;
        Transaction t(db);
        for (int i = 0; i < BusyRows; ++i)
            db.exec(u"insert into spzhd (bj, djh, kdrq, spbh, ck, ghs, sl) values ('xs', ?, ?, 'BUSY', "
                    u"'总仓', '甲', -1)"_s,
                    {u"XS%1"_s.arg(i), BenchToday.addDays(-1 - i / 40).toString(u"yyyy-MM-dd"_s)});
        for (const QString& code : {u"BUSY"_s, u"QUIET"_s}) {
            db.exec(u"insert into spzhd (bj, djh, kdrq, spbh, ck, ghs, sl) values ('rk', ?, ?, ?, '总仓', "
                    u"'甲', 5)"_s,
                    {u"RK-"_s + code, BenchToday.toString(u"yyyy-MM-dd"_s), code});
            RecordBillOrder(db, ReceiptMark, u"RK-"_s + code);
        }
        t.commit();
        return s;
    }();
    return *shop;
}

void BM_LaterMovementCheck(benchmark::State& state) {
    Shop& s = shopWithHistory();
    const QString code = state.range(0) ? u"BUSY"_s : u"QUIET"_s;
    const QList<MovedGoods> moved{{code, u"商品"_s, {}, u"总仓"_s, u"甲"_s}};
    for (auto _ : state)
        RefuseLaterMovements(*s.db, ReceiptMark, u"RK-"_s + code, BenchToday.toString(u"yyyy-MM-dd"_s), moved);
    state.SetLabel(state.range(0) ? "80,000 ledger rows" : "one ledger row");
}
BENCHMARK(BM_LaterMovementCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
