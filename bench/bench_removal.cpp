// Removing a bill of every kind from its list, on a goods item with no
// earlier ledger rows and with 20,000 and 80,000 of them (receipts and
// sales, each with its place in the save order), and the look for later
// movements alone, also for a receipt saved before those 80,000 bills. A
// removal asks about what came after its bill, so the times at each size
// must be alike. Then a receipt that moved the cost price with 20,000 and
// 80,000 receipts saved after it: of other goods the removal reads none of
// them; of its own goods in another holding it works each again. Last, old
// receipts of the five-year shop.
#include "app/logic/dm.h"
#include "bigshop.h"
#include "purchase/logic/bill_remove.h"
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

// ---- A receipt with years of bills saved after it -----------------------------

struct LaterShop {
    std::unique_ptr<Shop> shop;
    std::unique_ptr<shop::ShopDriver> driver;
    QString timed;
};

// G1's first receipt (5 at 10), the receipt timed (2 at 12, which moves the
// cost price), and `later` receipts of one saved after them: of G2
// (`sameGoods` false), or of G1 from 乙, another holding, so that the
// removal goes and works each of them again.
LaterShop& laterShop(bool sameGoods, int later) {
    static std::map<std::pair<bool, int>, LaterShop> shops;
    LaterShop& s = shops[{sameGoods, later}];
    if (s.shop)
        return s;
    s.shop = MakeShop(ShopSize{0, 0, 0, 0, 0});
    s.driver = std::make_unique<shop::ShopDriver>(*s.shop->db, removals::Pc);
    s.driver->seedShop();
    s.driver->receive(removals::Supplier, {{removals::Code, "10", 5}}, {}, BenchToday);
    s.timed = s.driver->receive(removals::Supplier, {{removals::Code, "12", 2}}, {}, BenchToday);
    removals::AddLaterReceipts(*s.shop->db, later, sameGoods ? removals::Code : u"G2"_s,
                               sameGoods ? u"乙"_s : removals::Supplier, BenchToday.addDays(1));
    return s;
}

void BM_RemovalBeforeHistory(benchmark::State& state) {
    const bool sameGoods = state.range(0) == 1;
    LaterShop& s = laterShop(sameGoods, int(state.range(1)));
    Db& db = *s.shop->db;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Taken back after each round: the receipt stays before the history.
            Transaction apart(db);
            state.ResumeTiming();
            RemoveReceipt(db, s.timed);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(state.range(1)) + (sameGoods
                                                         ? " later receipts of its goods in another holding"
                                                         : " later receipts of other goods"));
}
BENCHMARK(BM_RemovalBeforeHistory)
    ->ArgsProduct({{0, 1}, {0, 20000, BusyRows}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---- Old receipts of the five-year shop --------------------------------------

struct OldReceipt {
    QString rkid;
    qint64 after = 0;   // bills saved after it
    QString replacedBy; // the goods item of the one line it is given, when given one
};

// 0: the receipt saved first (every bill of the five years after it); 1:
// the oldest whose handsets and holdings nothing saved after it moved, so
// that its removal goes on to the cost price. 2 and 3: the receipt saved
// first given one line that moves the cost price, 13 at 10 into a holding
// nothing else moved, of the goods item that has no other row (2) or of the
// accessory received next (3), which has years of rows after it.
const OldReceipt& oldReceipt(Db& db, int which) {
    static std::map<int, OldReceipt> found;
    if (found.contains(which))
        return found[which];
    const QString unmoved =
        u"not exists (select 1 from spzhd r where r.djh=x.djh and r.bj='rk' and ((r.ch_id is not null and "
        u"exists (select 1 from spzhd y where y.ch_id=r.ch_id and y.id>r.id)) or (r.ch_id is null and exists "
        u"(select 1 from spzhd y where y.spbh=r.spbh and y.ck=r.ck and y.ghs=r.ghs and y.id>r.id and "
        u"y.djh<>r.djh))))"_s;
    const Row r =
        *db.first(u"select x.djh as djh, x.id as xh, (select count(*) from djxh y where y.id>x.id) as "
                  u"after from djxh x where x.bj='rk' and "_s +
                  (which == 1 ? unmoved : u"1"_s) + u" order by x.id limit 1"_s);
    OldReceipt o{r.text(u"djh"), r.integer(u"after"), {}};
    const QString supplier = db.scalar(u"select ghs from rkd where rkid=?"_s, {o.rkid}).toString();
    if (which == 2)
        o.replacedBy =
            db.scalar(
                  u"select spbh from kcxx k where not exists (select 1 from spzhd z where z.spbh=k.spbh)"_s)
                .toString();
    if (which == 3)
        o.replacedBy = db.scalar(u"select spbh from spzhd where bj='rk' and ch_id is null and ghs<>? and "
                                 u"djh<>? order by id limit 1"_s,
                                 {supplier, o.rkid})
                           .toString();
    return found[which] = o;
}

// The receipt's lines become one line of `code`, as if it had been saved so.
void giveOneLine(Db& db, const QString& rkid, const QString& code) {
    const Row h = *db.first(u"select rkrq, ghs, shck from rkd where rkid=?"_s, {rkid});
    const qint64 id = db.scalar(u"select min(id) from spzhd where djh=? and bj='rk'"_s, {rkid}).toLongLong();
    const QString name = db.scalar(u"select spmc from kcxx where spbh=?"_s, {code}).toString();
    db.exec(u"delete from spzhd where djh=? and bj='rk'"_s, {rkid});
    db.exec(u"delete from rkinfo where rkid=?"_s, {rkid});
    const QVariantList line{rkid, h.value(u"rkrq"), code, name, h.value(u"shck"), h.value(u"ghs")};
    db.exec(u"insert into spzhd (id, bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, ck, ghs, qcbj, qkcsl) "
            u"values (?, 'rk', '采购入库', ?, ?, ?, ?, 10, 13, 130, ?, ?, null, 0)"_s,
            QVariantList{id} + line);
    db.exec(u"insert into rkinfo (rkid, rkid_bak, rkrq, spbh, spmc, jhj, sl, zje, ck, ghs) "
            u"values (?, ?||'PC', ?, ?, ?, 10, 13, 130, ?, ?)"_s,
            QVariantList{rkid} + line);
    db.exec(u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values (?, ?, 13, ?, ?)"_s,
            {code, name, h.value(u"shck"), h.value(u"ghs")});
    db.exec(u"update kcxx set kcsl=kcsl+13 where spbh=?"_s, {code});
}

void BM_RemovalOnTheFiveYearShop(benchmark::State& state) {
    static Db db(BigShopPath(), DatabasePassword());
    const OldReceipt& receipt = oldReceipt(db, int(state.range(0)));
    QString outcome = u"removed"_s;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Taken back after each round.
            Transaction apart(db);
            if (!receipt.replacedBy.isEmpty())
                giveOneLine(db, receipt.rkid, receipt.replacedBy);
            state.ResumeTiming();
            try {
                RemoveReceipt(db, receipt.rkid);
            } catch (const SaveRefused& e) {
                outcome = e.text();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const QString given =
        receipt.replacedBy.isEmpty() ? QString() : u" (one line of %1)"_s.arg(receipt.replacedBy);
    state.SetLabel(
        (receipt.rkid + given + u", %1 bills after it: "_s.arg(receipt.after) + outcome).toStdString());
}
BENCHMARK(BM_RemovalOnTheFiveYearShop)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
