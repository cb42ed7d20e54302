// Removing a bill of every kind from its list, on a goods item with no
// earlier ledger rows and with 20,000 and 80,000 of them (receipts and
// sales, each with its place in the save order), and the look for later
// movements alone, also for a receipt saved before those 80,000 bills. A
// removal asks about what came after its bill, so the times at each size
// must be alike.
#include "purchase/logic/movementcheck.h"
#include "shop.h"
#include "support/logic/removalkinds.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int BusyRows = 80000;

QString receiptDate(Db& db, const QString& rkid) {
    return db.scalar(u"select kdrq from spzhd where djh=? and bj='rk'"_s, {rkid}).toString();
}

Shop& shopWithHistory() {
    static std::unique_ptr<Shop> shop = [] {
        auto s = MakeShop(SmallShop);
        Db& db = *s->db;
        Transaction t(db);
        // Received years ago, before every sale of BUSY.
        db.exec(u"insert into spzhd (bj, djh, kdrq, spbh, ck, ghs, sl) values ('rk', 'RK-OLD', ?, 'OLD', "
                u"'总仓', '甲', 5)"_s,
                {BenchToday.addDays(-1 - BusyRows / 40).toString(u"yyyy-MM-dd"_s)});
        RecordBillOrder(db, ReceiptMark, u"RK-OLD"_s);
        for (int i = 0; i < BusyRows; ++i) {
            const QString no = u"XS%1"_s.arg(i);
            db.exec(u"insert into spzhd (bj, djh, kdrq, spbh, ck, ghs, sl) values ('xs', ?, ?, 'BUSY', "
                    u"'总仓', '甲', -1)"_s,
                    {no, BenchToday.addDays(-BusyRows / 40 + i / 40).toString(u"yyyy-MM-dd"_s)});
            RecordBillOrder(db, SalesMark, no);
        }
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
    static const QString Codes[] = {u"QUIET"_s, u"BUSY"_s, u"OLD"_s};
    const QString& code = Codes[state.range(0)];
    const QString date = receiptDate(*s.db, u"RK-"_s + code);
    const QList<MovedGoods> moved{{code, u"商品"_s, {}, u"总仓"_s, u"甲"_s}};
    for (auto _ : state)
        RefuseLaterMovements(*s.db, ReceiptMark, u"RK-"_s + code, date, moved);
    static const char* Labels[] = {"one ledger row", "80,000 ledger rows", "80,000 bills saved after it"};
    state.SetLabel(Labels[state.range(0)]);
}
BENCHMARK(BM_LaterMovementCheck)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- Every removal on a goods item with years behind it -----------------------

struct RemovalShop {
    std::unique_ptr<Shop> shop;
    std::unique_ptr<shop::ShopDriver> driver;
};

// The driver's shop with `rows` earlier ledger rows of G1, and the stock
// every kind of bill acts on; one of each size, shared by the kinds, since
// each removal leaves it as its save found it.
RemovalShop& removalShop(int rows) {
    static std::map<int, RemovalShop> shops;
    RemovalShop& s = shops[rows];
    if (!s.shop) {
        s.shop = MakeShop(ShopSize{0, 0, 0, 0, 0});
        s.driver = std::make_unique<shop::ShopDriver>(*s.shop->db, removals::Pc);
        s.driver->seedShop();
        removals::AddLedgerHistory(*s.shop->db, rows, BenchToday);
        removals::AddStock(*s.driver, BenchToday);
    }
    return s;
}

void BM_Removal(benchmark::State& state, const removals::Kind* kind) {
    RemovalShop& s = removalShop(int(state.range(0)));
    Db& db = *s.shop->db;
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = kind->save(*s.driver, db, BenchToday);
        state.ResumeTiming();
        kind->remove(db, no);
    }
    state.SetLabel(std::to_string(state.range(0)) + " earlier ledger rows");
}

[[maybe_unused]] const bool registered = [] {
    for (const removals::Kind& kind : removals::Kinds())
        benchmark::RegisterBenchmark((std::string("BM_Removal/") + kind.name).c_str(), BM_Removal, &kind)
            ->Arg(0)
            ->Arg(20000)
            ->Arg(BusyRows)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
