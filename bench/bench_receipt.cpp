// Saving a purchase receipt of 200 lines (100 with serials) into a shop that
// has years behind it: 100,000 goods items, 500,000 ledger rows, 200,000
// serials in stock and 500,000 sales lines, beside a shop that has almost
// nothing. The two times must be alike: every statement of the save finds
// its rows by an index. Each is printed over the same rows written bare
// after the run.
#include "purchase/logic/billno.h"
#include "purchase/logic/receipt_save.h"
#include "limit.h"
#include "shop.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Lines = 200;
constexpr int SerialLines = 100;
const QDate Today = BenchToday;
const QString Supplier = u"供货商7"_s;
const QString Warehouse = u"仓库1"_s;

// The window's draft lines for the next receipt: 100 handsets of 10 models,
// one line per serial, and 100 accessory lines of 5 each.
std::pair<ReceiptHeader, QList<qint64>> nextReceipt(Shop& s) {
    Db& db = *s.db;
    // The round number goes into every serial (NEW3-17), so no two receipts of a shop bring the
    // same one.
    const int round = ++s.round;
    ReceiptHeader h;
    h.date = Today;
    h.billNo = NextBillNo(db, ReceiptNo, Today);
    h.paymentNo = NextMoneyRecordNo(db, SupplierPaymentNo, Today);
    h.supplier = Supplier;
    h.warehouse = Warehouse;
    h.handler = u"张三"_s;
    // With 1000 part paid, the receipt needs a payment row and leaves the rest owing: 100 * 950 +
    // 100 * 60 = 101,000, less 1000, is 100,000.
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

void BM_SaveReceipt(benchmark::State& state) {
    Shop& s = CachedShop(state.range(0) != 0);
    {
        auto [h, ids] = nextReceipt(s);
        // The plan check has a receipt to itself, apart from those timed. h and ids are captured
        // explicitly because names from a structured binding cannot be captured by a plain [&]
        // before C++20.
        CheckPlans(state, *s.db, [&, &h = h, &ids = ids] { saveReceipt(*s.db, h, ids); });
    }
    for (auto _ : state) {
        // Numbering the bill and inserting its 200 drafts is not part of the save, so the clock
        // stands still meanwhile.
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
// The iteration count is fixed because every round leaves its receipt in the shop: 30 rounds add
// 30 * 200 = 6000 ledger rows at either size.
BENCHMARK(BM_SaveReceipt)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond)->Iterations(30);

// The limit of a save: the rows it writes, written by prepared statements
// straight on the connection in one transaction. What the save reads to
// decide them (the lines, cost prices, whether a holding or an account
// exists) is worked out beforehand, outside the time.
struct BareLine {
    qint64 id = 0;
    Text spbh, spmc, peijian, ys, dw, cd, chId;
    double jhj = 0, zje = 0, cost = 0;
    qint64 sl = 0;
    bool serial = false;
    // True only for the receipt's first line of a code that has no sprkinfo row yet; later lines
    // of that code add to the row this one inserts.
    bool newHolding = false;
};

// What planReceipt hands to writeBare: values already converted and choices already made, so that
// writing needs no query.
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
    // None of the receipt is written while it is planned, so the effect of earlier lines is
    // carried here. The database is read once per code, and later lines of the code use these
    // running values.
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
        // Moving average: 4 in stock at 900 and one more at 950 give (950 + 900 * 4) / (1 + 4) =
        // 910. With a stock of zero there is nothing to average and the purchase price is taken.
        const Currency cost = item.stock == 0 ? jhj : (zje + item.cost * item.stock) / (l.sl + item.stock);
        l.cost = cost.toDouble();
        // The goods update hits every kcxx row of the code, so the summed stock rises once per
        // row: 5 pieces on two rows add 10, and a code without a row stays at 0.
        item.stock += l.sl * item.rows;
        // Without a row the update stores no cost, so the next line must still see the old one.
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
    // Cash settles the whole total, whatever amount CheckPartPaid returned.
    const Currency paid = h.paymentMode.trimmed() == PayCash ? total : part;
    b.total = total.toDouble();
    b.paid = paid.toDouble();
    b.unpaid = (total - paid).toDouble();
    // A cash receipt gets its payment row even when the total is zero; any other mode only when
    // something was paid.
    b.paymentRecord = h.paymentMode.trimmed() == PayCash || part > Currency();
    b.newAccount = db.count(u"select count(*) from ghsyfyt where ghs=?"_s, {h.supplier.trimmed()}) == 0;
    return b;
}

// Prepared once for a connection and reused for every receipt, so preparing stays out of the timed
// writes.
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

// Replays a plan made against the same database just before. The costs were worked out line by
// line, so the lines must be written in the planned order: the last update of a code leaves its
// final cost.
void writeBare(BareStatements& s, const BareReceipt& b) {
    s.begin.run();
    for (const BareLine& l : b.lines) {
        if (l.serial)
            s.serial.text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.dw).text(l.cd).text(l.chId)
                .text(b.date).text(b.warehouse).text(b.supplier).run();
        s.goods.integer(l.sl).text(b.date).number(l.jhj).number(l.cost).text(l.spbh).run();
        // Here cd comes before dw, as in this statement's column list; the serial and ledger
        // inserts have dw first.
        if (l.newHolding)
            s.newHolding.text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.cd).text(l.dw).integer(l.sl)
                .text(b.warehouse).text(b.supplier).run();
        else
            s.addHolding.integer(l.sl).text(l.spbh).text(b.warehouse).text(b.supplier).run();
        // Everything but ch_id is bound here; the next statement adds the serial, or NULL rather
        // than an empty text for accessories, and only then runs the insert.
        s.ledger.text(b.billNo).text(b.date).text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.dw)
            .text(l.cd).number(l.jhj).integer(l.sl).number(l.zje).text(b.handler).text(b.operatorName)
            .text(b.warehouse).text(b.supplier);
        (l.serial ? s.ledger.text(l.chId) : s.ledger.null()).run();
        // The draft row already exists, so it is updated in place, with its id bound last for the
        // where clause.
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
    // One commit covers the whole receipt, so its cost is paid once and falls inside the timing.
    s.commit.run();
}

// The limit is only a limit when it writes what the save writes: one
// receipt saved on one new shop and written bare on its twin must leave the
// same rows. The second receipt adds to the holdings and the account that
// the first created.
bool bareWritesSameRows(benchmark::State& state) {
    auto saved = MakeShop(SmallShop);
    auto bare = MakeShop(SmallShop);
    // Declared after the shop, so destroyed before the connection it was prepared on.
    BareStatements statements(bare->db->handle());
    // A receipt is saved only from a supplier in the list.
    for (Shop* s : {saved.get(), bare.get()})
        s->db->exec(u"insert into ghsxx (ghsmc) values ('新供货商')"_s);
    // Each shop counts its own rounds, so the same pass names the same serials in both.
    for (int i = 0; i < 2; ++i) {
        {
            auto [h, ids] = nextReceipt(*saved);
            // The draft rows carry no supplier, so changing the header is enough.
            h.supplier = u"新供货商"_s;
            saveReceipt(*saved->db, h, ids);
        }
        auto [h, ids] = nextReceipt(*bare);
        h.supplier = u"新供货商"_s;
        writeBare(statements, planReceipt(*bare->db, h, ids));
    }
    // One entry for each table the bare statements write. A new write needs its table added here,
    // or a difference in it goes unseen.
    const auto tables = {"spch", "kcxx", "sprkinfo", "spzhd", "rkinfo", "rkd", "ghsyfkinfo", "ghsyfyt"};
    return SameRows(state, WrittenRows(*saved->db, tables), WrittenRows(*bare->db, tables));
}

void BM_BareReceiptWrites(benchmark::State& state) {
    // When the rows differ there is no limit to measure, so the benchmark ends before its loop.
    if (!bareWritesSameRows(state))
        return;
    Shop& s = CachedShop(state.range(0) != 0);
    BareStatements statements(s.db->handle());
    for (auto _ : state) {
        state.PauseTiming();
        auto [h, ids] = nextReceipt(s);
        // Planned afresh each round, since the previous receipt changed the stock, costs and
        // holdings that the plan reads.
        const BareReceipt b = planReceipt(*s.db, h, ids);
        state.ResumeTiming();
        writeBare(statements, b);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_BareReceiptWrites)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond)->Iterations(30);
[[maybe_unused]] const bool saveLimit = CompareWithLimit("BM_SaveReceipt", "BM_BareReceiptWrites");

} // namespace
