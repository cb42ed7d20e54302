// Saving a purchase receipt of 200 lines (100 with serials) into a shop that
// has years behind it: 100,000 goods items, 500,000 ledger rows and 200,000
// serials in stock, beside a shop that has almost nothing. The two times
// must be alike: every statement of the save finds its rows by an index.
// Each is printed over the same rows written bare after the run.
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/receipt_save.h"
#include "support/support.h"
#include "limit.h"

#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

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

std::unique_ptr<Shop> makeShop(const ShopSize& size) {
    auto s = std::make_unique<Shop>();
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
    return s;
}

Shop& shop(const ShopSize& size) {
    static std::unique_ptr<Shop> shops[2];
    std::unique_ptr<Shop>& s = shops[size.goods == Big.goods ? 1 : 0];
    if (!s)
        s = makeShop(size);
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

// The limit of a save: the rows it writes, written by prepared statements
// straight on the connection in one transaction. What the save reads to
// decide them (the lines, cost prices, whether a holding or an account
// exists) is worked out beforehand, outside the time.
struct Text {
    QByteArray utf8;
    Text() = default;
    Text(const QString& s) : utf8(s.toUtf8()) {}
};

struct BareLine {
    qint64 id = 0;
    Text spbh, spmc, peijian, ys, dw, cd, chId;
    double jhj = 0, zje = 0, cost = 0;
    qint64 sl = 0;
    bool serial = false;
    bool newHolding = false;
};

struct BareReceipt {
    Text billNo, key, paymentNo, date, supplier, warehouse, handler, mode, remark, operatorName;
    double total = 0, paid = 0, unpaid = 0;
    bool paymentRecord = false;
    bool newAccount = false;
    std::vector<BareLine> lines;
};

// The same reads and rules as the save, made before the clock runs.
BareReceipt planReceipt(Db& db, const ReceiptHeader& h, const QList<qint64>& ids) {
    BareReceipt b;
    b.billNo = h.billNo;
    b.key = h.billNo + h.computerName;
    b.paymentNo = h.paymentNo;
    b.date = h.date.toString(u"yyyy-MM-dd"_s);
    b.supplier = h.supplier.trimmed();
    b.warehouse = h.warehouse.trimmed();
    b.handler = h.handler.trimmed();
    b.mode = h.paymentMode.trimmed();
    b.remark = h.remark.trimmed();
    b.operatorName = h.operatorName;
    struct Item {
        qint64 stock = 0, rows = 0;
        Currency cost;
    };
    std::map<QString, Item> items;
    std::set<QString> holdings;
    Currency total;
    for (qint64 id : ids) {
        const Row r = *db.first(u"select * from rkinfo where id=?"_s, {id});
        BareLine l;
        l.id = id;
        const QString code = r.text(u"spbh");
        l.spbh = code;
        l.spmc = r.text(u"spmc");
        l.peijian = r.text(u"peijian");
        l.ys = r.text(u"ys");
        l.dw = r.text(u"dw");
        l.cd = r.text(u"cd");
        l.chId = r.text(u"ch_id");
        l.serial = !r.text(u"ch_id").trimmed().isEmpty();
        const Currency jhj = r.money(u"jhj");
        const Currency zje = r.money(u"zje");
        l.jhj = jhj.toDouble();
        l.zje = zje.toDouble();
        l.sl = r.integer(u"sl");
        total += zje;
        auto [it, added] = items.try_emplace(code);
        Item& item = it->second;
        if (added) {
            const Row k = *db.first(u"select count(*) as n, coalesce(sum(kcsl),0) as s, "
                                    u"(select cbj from kcxx where spbh=?) as c from kcxx where spbh=?"_s,
                                    {code, code});
            item = {k.integer(u"s"), k.integer(u"n"), k.money(u"c")};
        }
        const Currency cost = item.stock == 0 ? jhj : (zje + item.cost * item.stock) / (l.sl + item.stock);
        l.cost = cost.toDouble();
        item.stock += l.sl * item.rows;
        if (item.rows > 0)
            item.cost = cost;
        // One warehouse and one supplier per receipt: the code names the holding.
        if (!holdings.contains(code)) {
            l.newHolding = db.count(u"select count(*) from sprkinfo where spbh=? and ck=? and ghs=?"_s,
                                    {code, h.warehouse.trimmed(), h.supplier.trimmed()}) == 0;
            holdings.insert(code);
        }
        b.lines.push_back(l);
    }
    const Currency part = CheckPartPaid(h.partPaid, total);
    const Currency paid = h.paymentMode.trimmed() == PayCash ? total : part;
    b.total = total.toDouble();
    b.paid = paid.toDouble();
    b.unpaid = (total - paid).toDouble();
    b.paymentRecord = h.paymentMode.trimmed() == PayCash || part > Currency();
    b.newAccount = db.count(u"select count(*) from ghsyfyt where ghs=?"_s, {h.supplier.trimmed()}) == 0;
    return b;
}

// One prepared statement, bound by position.
class Bare {
public:
    Bare(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Bare() { sqlite3_finalize(st_); }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;

    Bare& text(const Text& t) {
        sqlite3_bind_text(st_, ++n_, t.utf8.isNull() ? "" : t.utf8.constData(), static_cast<int>(t.utf8.size()),
                          SQLITE_STATIC);
        return *this;
    }
    Bare& null() {
        sqlite3_bind_null(st_, ++n_);
        return *this;
    }
    Bare& number(double d) {
        sqlite3_bind_double(st_, ++n_, d);
        return *this;
    }
    Bare& integer(qint64 i) {
        sqlite3_bind_int64(st_, ++n_, i);
        return *this;
    }
    // Runs it; returns the rows changed.
    int run() {
        n_ = 0;
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)));
        return sqlite3_changes(db_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
};

struct BareStatements {
    explicit BareStatements(sqlite3* db)
        : begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
          serial(db, "insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                     "values (?,?,?,?,?,?,?,?,?,?)"),
          goods(db, "update kcxx set kcsl=kcsl+?, zjjhrq=?, zjjj=?, cbj=? where spbh=?"),
          addHolding(db, "update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"),
          newHolding(db, "insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) "
                         "values (?,?,?,?,?,?,?,?,?)"),
          ledger(db, "insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, jsr, "
                     "czy, ck, ghs, ch_id) values ('rk','采购入库',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          line(db, "update rkinfo set rkid=?, rkid_bak=?, rkrq=?, rkjsr=?, czy=?, ck=?, ghs=? where id=?"),
          header(db, "insert into rkd (rkid, rkrq, rkjsr, ghs, shck, fkfs, czy, bz, yfje, yf, wfje) "
                     "values (?,?,?,?,?,?,?,?,?,?,?)"),
          payment(db, "insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, jsr, czy, bz, rkid) values (?,?,?,?,?,?,?,?)"),
          addAccount(db, "update ghsyfyt set yfje=yfje+?, yf=yf+?, wfje=wfje+? where ghs=?"),
          newAccount(db, "insert into ghsyfyt (ghs, yfje, yf, wfje) values (?,?,?,?)") {}
    Bare begin, commit, serial, goods, addHolding, newHolding, ledger, line, header, payment, addAccount,
        newAccount;
};

void writeBare(BareStatements& s, const BareReceipt& b) {
    s.begin.run();
    for (const BareLine& l : b.lines) {
        if (l.serial)
            s.serial.text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.dw).text(l.cd).text(l.chId)
                .text(b.date).text(b.warehouse).text(b.supplier).run();
        s.goods.integer(l.sl).text(b.date).number(l.jhj).number(l.cost).text(l.spbh).run();
        if (l.newHolding)
            s.newHolding.text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.cd).text(l.dw).integer(l.sl)
                .text(b.warehouse).text(b.supplier).run();
        else
            s.addHolding.integer(l.sl).text(l.spbh).text(b.warehouse).text(b.supplier).run();
        s.ledger.text(b.billNo).text(b.date).text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.dw)
            .text(l.cd).number(l.jhj).integer(l.sl).number(l.zje).text(b.handler).text(b.operatorName)
            .text(b.warehouse).text(b.supplier);
        (l.serial ? s.ledger.text(l.chId) : s.ledger.null()).run();
        s.line.text(b.billNo).text(b.key).text(b.date).text(b.handler).text(b.operatorName).text(b.warehouse)
            .text(b.supplier).integer(l.id).run();
    }
    s.header.text(b.billNo).text(b.date).text(b.handler).text(b.supplier).text(b.warehouse).text(b.mode)
        .text(b.operatorName).text(b.remark).number(b.total).number(b.paid).number(b.unpaid).run();
    if (b.paymentRecord)
        s.payment.text(b.paymentNo).text(b.date).text(b.supplier).number(b.paid).text(b.handler)
            .text(b.operatorName).text(b.remark).text(b.billNo).run();
    if (b.newAccount)
        s.newAccount.text(b.supplier).number(b.total).number(b.paid).number(b.unpaid).run();
    else
        s.addAccount.number(b.total).number(b.paid).number(b.unpaid).text(b.supplier).run();
    s.commit.run();
}

// Every row of the tables a save writes, as text with the type of each value.
QStringList written(Db& db) {
    QStringList out;
    for (const char* table : {"spch", "kcxx", "sprkinfo", "spzhd", "rkinfo", "rkd", "ghsyfkinfo", "ghsyfyt"})
        for (const Row& r : db.query(u"select * from %1 order by id"_s.arg(QLatin1StringView(table))).rows) {
            QString line = QString::fromLatin1(table);
            for (const QVariant& v : r.values())
                line += u'|' + QString::fromLatin1(v.typeName() ? v.typeName() : "null") + u':' + v.toString();
            out << line;
        }
    return out;
}

// The limit is only a limit when it writes what the save writes: one
// receipt saved on one new shop and written bare on its twin must leave the
// same rows. The second receipt adds to the holdings and the account that
// the first created.
bool bareWritesSameRows(benchmark::State& state) {
    auto saved = makeShop(Small);
    auto bare = makeShop(Small);
    BareStatements statements(bare->db->handle());
    for (int i = 0; i < 2; ++i) {
        {
            auto [h, ids] = nextReceipt(*saved);
            h.supplier = u"新供货商"_s;
            saveReceipt(*saved->db, h, ids);
        }
        auto [h, ids] = nextReceipt(*bare);
        h.supplier = u"新供货商"_s;
        writeBare(statements, planReceipt(*bare->db, h, ids));
    }
    const QStringList a = written(*saved->db);
    const QStringList b = written(*bare->db);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i)) {
            state.SkipWithError(("the bare writes differ from the save:\n" + a.value(i).toStdString() + "\n" +
                                 b.value(i).toStdString())
                                    .c_str());
            return false;
        }
    return true;
}

void BM_BareReceiptWrites(benchmark::State& state) {
    if (!bareWritesSameRows(state))
        return;
    Shop& s = shop(state.range(0) ? Big : Small);
    BareStatements statements(s.db->handle());
    for (auto _ : state) {
        state.PauseTiming();
        auto [h, ids] = nextReceipt(s);
        const BareReceipt b = planReceipt(*s.db, h, ids);
        state.ResumeTiming();
        writeBare(statements, b);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_BareReceiptWrites)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond)->Iterations(30);
[[maybe_unused]] const bool saveLimit = CompareWithLimit("BM_SaveReceipt", "BM_BareReceiptWrites");

} // namespace
