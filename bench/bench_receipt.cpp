// Saving a purchase receipt of 200 lines (100 with serials) into a shop that
// has years behind it: 100,000 goods items, 500,000 ledger rows and 200,000
// serials in stock, beside a shop that has almost nothing. The two times
// must be alike: every statement of the save finds its rows by an index.
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/receipt_save.h"
#include "support/support.h"

#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Lines = 200;
constexpr int SerialLines = 100;
const QDate Today(2024, 6, 1);
const QString Supplier = u"供货商7"_s;
const QString Warehouse = u"仓库1"_s;

struct ShopSize {
    int goods, ledger, serials, bills;
};
constexpr ShopSize Small{1000, 0, 0, 0};
constexpr ShopSize Big{100000, 500000, 200000, 25000};

// Rows made by the database itself from a counter, in one transaction.
void fill(Db& db, int rows, const QString& insertSelect) {
    if (rows > 0)
        db.exec(u"with recursive n(x) as (select 1 union all select x+1 from n where x<?) "_s + insertSelect,
                {rows});
}

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    int round = 0;
};

Shop& shop(const ShopSize& size) {
    static std::unique_ptr<Shop> shops[2];
    std::unique_ptr<Shop>& s = shops[size.goods == Big.goods ? 1 : 0];
    if (s)
        return *s;
    s = std::make_unique<Shop>();
    const QString path = s->dir.path() + u"/qymobile.db"_s;
    CreateDatabase(path, DatabasePassword(), SqlDir());
    s->db = std::make_unique<Db>(path, DatabasePassword());
    Db& db = *s->db;
    Transaction tx(db);
    fill(db, size.goods,
         u"insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, lbmc, kcsl, jj, sj, zjjj, zjjhrq, cbj) "
         u"select printf('SP%06d', x), '商品' || x, 'SP' || x, '', '台', '深圳', '手机', 20, 900, 1000, 900, "
         u"'2023-01-01', 900 from n"_s);
    fill(
        db, size.goods,
        u"insert into sprkinfo (spbh, spmc, ys, rksl, ck, ghs) "
        u"select printf('SP%06d', x), '商品' || x, '黑', 20, '仓库' || (x % 5), '供货商' || (x % 50) from n"_s);
    fill(db, size.bills,
         u"insert into rkd (rkid, rkrq, ghs, shck, fkfs, yfje, yf, rkjsr, czy) "
         u"select 'RK' || strftime('%Y%m%d', '2019-01-01', '+' || (x / 20) || ' days') || printf('%04d', x % "
         u"20 + 1), "
         u"date('2019-01-01', '+' || (x / 20) || ' days'), '供货商' || (x % 50), '仓库' || (x % 5), '现付', "
         u"18000, 18000, '张三', '系统管理员' from n"_s);
    fill(db, size.bills,
         u"insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, rkid) select 'FK' || substr(rkid, 3), rkrq, ghs, "
         u"yfje, rkid "
         u"from n join rkd on rkd.id = x"_s);
    fill(db, size.ledger,
         u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, jhj, sl, zje, ch_id, rkrq, ck, ghs) "
         u"select rkd.rkid, rkd.rkid || 'PC', printf('SP%06d', x % ? + 1), '商品', 900, 1, 900, "
         u"printf('IMEI%012d', x), rkd.rkrq, rkd.shck, rkd.ghs from n join rkd on rkd.id = (x - 1) / 20 + 1"_s
             .replace(u"x % ?"_s, u"x % %1"_s.arg(size.goods)));
    fill(db, size.ledger,
         u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, jsr, czy, ck, ghs, ch_id) "
         u"select 'rk', '采购入库', rkid, rkrq, spbh, spmc, jhj, sl, zje, '张三', '系统管理员', ck, ghs, "
         u"ch_id "
         u"from n join rkinfo on rkinfo.id = x"_s);
    fill(db, size.serials,
         u"insert into spch (spbh, spmc, ch_id, rq, ck, ghs) "
         u"select printf('SP%06d', x % 1000 + 1), '商品', printf('IMEI%012d', x), '2023-01-01', '仓库' || (x "
         u"% 5), "
         u"'供货商' || (x % 50) from n"_s);
    fill(db, 50, u"insert into ghsyfyt (ghs, yfje, yf) select '供货商' || (x - 1), 1000, 1000 from n"_s);
    tx.commit();
    return *s;
}

// The window's draft lines for the next receipt: 100 handsets of 10 models,
// one line per serial, and 100 accessory lines of 5 each.
std::pair<ReceiptHeader, QList<qint64>> nextReceipt(Shop& s) {
    Db& db = *s.db;
    const int round = ++s.round;
    ReceiptHeader h;
    h.date = Today;
    h.billNo = NextBillNo(db, ReceiptNo, Today);
    h.paymentNo = NextMoneyRecordNo(db, SupplierPaymentNo, Today);
    h.supplier = Supplier;
    h.warehouse = Warehouse;
    h.handler = u"张三"_s;
    h.paymentMode = PayOnAccount.toString();
    h.partPaid = u"1000"_s;
    h.computerName = u"BENCH"_s;
    h.operatorName = u"系统管理员"_s;
    const QString key = DraftKey(h.billNo, h.computerName);
    QList<qint64> ids;
    for (int i = 0; i < Lines; ++i) {
        const bool serial = i < SerialLines;
        const QString code = u"SP%1"_s.arg(serial ? i % 10 + 1 : 100 + i, 6, 10, QChar(u'0'));
        const Currency price = serial ? Currency(950) : Currency(12);
        const qint64 qty = serial ? 1 : 5;
        db.exec(u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, ys, dw, cd, jhj, sl, zje, ch_id) "
                u"values (?, ?, ?, '商品', '白', '台', '深圳', ?, ?, ?, ?)"_s,
                {h.billNo, key, code, bindable(price), qty, bindable(price * qty),
                 serial ? u"NEW%1-%2"_s.arg(round).arg(i) : QString()});
        ids << db.lastInsertId();
    }
    return {h, ids};
}

int traceStatement(unsigned, void* ctx, void* stmt, void*) {
    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
    return 0;
}

// Runs one save with its statements traced: the table scans their plans
// show, and how many transactions it committed.
void checkPlans(benchmark::State& state, Shop& s) {
    Db& db = *s.db;
    auto [h, ids] = nextReceipt(s);
    QStringList statements;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, traceStatement, &statements);
    saveReceipt(db, h, ids);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    int scans = 0;
    int commits = 0;
    statements.removeDuplicates();
    for (const QString& sql : statements) {
        if (sql.startsWith(u"COMMIT"_s))
            ++commits;
        if (sql.startsWith(u"BEGIN"_s) || sql.startsWith(u"COMMIT"_s))
            continue;
        for (const Row& r : db.query(u"EXPLAIN QUERY PLAN "_s + sql, QVariantList(sql.count(u'?'))).rows)
            if (r.text(u"detail").startsWith(u"SCAN"_s)) {
                ++scans;
                state.SkipWithError(("table scan: " + sql.toStdString()).c_str());
            }
    }
    state.counters["table_scans"] = scans;
    state.counters["commits"] = commits;
}

void BM_SaveReceipt(benchmark::State& state) {
    Shop& s = shop(state.range(0) ? Big : Small);
    checkPlans(state, s);
    for (auto _ : state) {
        state.PauseTiming();
        auto [h, ids] = nextReceipt(s);
        state.ResumeTiming();
        saveReceipt(*s.db, h, ids);
    }
    state.counters["goods"] = static_cast<double>(s.db->count(u"select count(*) from kcxx"_s));
    state.counters["ledger_rows"] = static_cast<double>(s.db->count(u"select count(*) from spzhd"_s));
    state.counters["serials"] = static_cast<double>(s.db->count(u"select count(*) from spch"_s));
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_SaveReceipt)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
