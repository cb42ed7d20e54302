// Saving a sales-out bill of 200 lines (100 handsets with serials) into the
// shop with years behind it (500,000 sales lines among the rest), beside a
// shop that has almost nothing, each printed over the same rows written
// bare after the run: every statement finds its rows by an index.
#include "purchase/logic/billno.h"
#include "sales/logic/commission.h"
#include "sales/logic/sales_save.h"
#include "limit.h"
#include "shop.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Times saving one 200-line sale through saveSalesOut, then the same rows written by ready-made
// statements, on a small and a big shop. Both sides start from nextSale, which stocks the shop
// once, puts fresh handsets in stock and leaves draft lines; a save uses these up, so each round
// needs its own. On the bare side planSale does the reading and turns the drafts into plain
// values, and writeBare then only binds and runs. The stock flag and the round counter live in the
// Shop, so they carry on across rounds. Before the bare timing starts, bareWritesSameRows compares
// the two paths on twin shops.
constexpr int Lines = 200;
constexpr int SerialLines = 100;
const QString Supplier = u"供货商S"_s;
const QString Warehouse = u"仓库1"_s;
const QString Customer = u"客户7"_s;
// A round takes 10 of each handset model and 5 of each accessory, so this lasts a million rounds
// without restocking.
constexpr qint64 SalesStock = 10000000;

QString goodsCode(int line) {
    return u"SP%1"_s.arg(line < SerialLines ? line % 10 + 1 : 100 + line, 6, 10, QChar(u'0'));
}

// The supplier's holdings that the sales are picked from, deep enough for
// every round.
void stockForSales(Shop& s) {
    if (s.salesStock)
        return;
    Transaction tx(*s.db);
    for (int i = 0; i < Lines; ++i)
        if (i < 10 || i >= SerialLines) {
            s.db->exec(u"insert into sprkinfo (spbh, spmc, ys, rksl, ck, ghs) values (?, '商品', '黑', ?, ?, ?)"_s,
                       {goodsCode(i), SalesStock, Warehouse, Supplier});
            // The total stock stays the sum of the holdings, for the receipts saved into the same shop.
            s.db->exec(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {SalesStock, goodsCode(i)});
        }
    tx.commit();
    // Set only after the commit, so a failed stocking is not taken for a finished one.
    s.salesStock = true;
}

// The window's draft lines for the next sale, their handsets put in stock
// first: 100 handsets of 10 models, one line per serial, and 100 accessory
// lines of 5 each.
std::pair<SalesHeader, QList<qint64>> nextSale(Shop& s) {
    stockForSales(s);
    Db& db = *s.db;
    // The round goes into every serial (SALE3-0 to SALE3-99 in round 3), so serials never repeat
    // within a shop, and two shops at the same round get the same ones.
    const int round = ++s.round;
    SalesHeader h;
    h.date = BenchToday;
    h.billNo = NextBillNo(db, SalesNo, BenchToday);
    h.collectionNo = NextMoneyRecordNo(db, CustomerCollectionNo, BenchToday);
    h.customer = Customer;
    h.warehouse = Warehouse;
    h.handler = u"李四"_s;
    h.paymentMode = PayOnAccount.toString();
    h.saleType = SaleRetail;
    h.partCollected = u"1000"_s;
    h.computerName = u"BENCH"_s;
    h.operatorName = u"系统管理员"_s;
    // Kept in xsid_bak of each draft line, beside the bill number in xsid.
    const QString key = DraftKey(h.billNo, h.computerName);
    QList<qint64> ids;
    Transaction tx(db);
    for (int i = 0; i < Lines; ++i) {
        const bool serial = i < SerialLines;
        const QString code = goodsCode(i);
        const QString chId = serial ? u"SALE%1-%2"_s.arg(round).arg(i) : QString();
        if (serial)
            db.exec(u"insert into spch (spbh, spmc, ch_id, rq, ck, ghs) values (?, '商品', ?, '2024-05-01', ?, ?)"_s,
                    {code, chId, Warehouse, Supplier});
        // A bill comes to 100 x 1200 + 100 x 5 x 15 = 127,500; with 1000 collected, 126,500 stays
        // open on the customer's account.
        const Currency price = serial ? Currency(1200) : Currency(15);
        const qint64 qty = serial ? 1 : 5;
        db.exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, ys, dw, cd, dj, sl, zje, ch_id, ghs) "
                u"values (?, ?, ?, '商品', '白', '台', '深圳', ?, ?, ?, ?, ?)"_s,
                {h.billNo, key, code, bindable(price), qty, bindable(price * qty), chId, Supplier});
        // The ids are in line order, which is also the order in which planSale reads the lines and
        // writeBare writes them.
        ids << db.lastInsertId();
    }
    tx.commit();
    return {h, ids};
}

void BM_SaveSale(benchmark::State& state) {
    Shop& s = CachedShop(state.range(0) != 0);
    {
        // The plan check gets a sale of its own, outside the timed loop. The captures give h and
        // ids new names because a C++17 lambda cannot capture structured bindings directly.
        auto [h, ids] = nextSale(s);
        CheckPlans(state, *s.db, [&, &h = h, &ids = ids] { saveSalesOut(*s.db, h, ids); });
    }
    for (auto _ : state) {
        // Drafting and stocking are set-up and stay off the clock; only the save is timed.
        state.PauseTiming();
        auto [h, ids] = nextSale(s);
        state.ResumeTiming();
        saveSalesOut(*s.db, h, ids);
    }
    state.counters["sales_lines"] = static_cast<double>(s.db->count(u"select count(*) from xsinfo"_s));
    state.SetItemsProcessed(state.iterations() * Lines);
}
// Every round adds 200 sales lines, so the shop grows as it is measured. The count is fixed, and
// the same as for the bare writes, to let both grow alike.
BENCHMARK(BM_SaveSale)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond)->Iterations(30);

// The limit of a save: the rows it writes, written by prepared statements
// straight on the connection in one transaction. What the save reads to
// decide them (the lines, the commission terms, whether an account exists)
// and checks (serials and holdings still there) is done beforehand,
// outside the time.
struct BareLine {
    // Amounts are held as doubles and texts as Text, ready to bind, so that no conversion of them
    // falls into the timed writes.
    qint64 id = 0;
    Text spbh, spmc, peijian, ys, dw, cd, chId;
    double dj = 0, zje = 0;
    qint64 sl = 0;
    bool serial = false;
    CommissionAmounts commission;
};

// One supplier serves the whole bill: planSale keeps that of the last line, which is enough
// because nextSale gives every line the same one.
struct BareSale {
    Text billNo, key, collectionNo, date, month, customer, warehouse, handler, mode, saleType, remark,
        operatorName, supplier;
    double total = 0, collected = 0, open = 0;
    bool collectionRecord = false;
    bool newAccount = false;
    std::vector<BareLine> lines;
};

// Must run after the drafts are written and after the previous sale is finished, since it reads
// both the lines and whether the account exists. The ids, the goods codes and the collected amount
// are dereferenced unchecked, so each must be there and parse.
BareSale planSale(Db& db, const SalesHeader& h, const QList<qint64>& ids) {
    BareSale b;
    b.billNo = h.billNo;
    b.key = h.billNo + h.computerName;
    b.collectionNo = h.collectionNo;
    b.date = h.date.toString(u"yyyy-MM-dd"_s);
    b.month = h.date.toString(u"yyyy-MM"_s);
    b.customer = h.customer.trimmed();
    b.warehouse = h.warehouse.trimmed();
    b.handler = h.handler.trimmed();
    b.mode = h.paymentMode.trimmed();
    b.saleType = h.saleType.trimmed();
    b.remark = h.remark.trimmed();
    b.operatorName = h.operatorName;
    std::map<QString, CommissionRates> rates;
    Currency total;
    for (qint64 id : ids) {
        const Row r = *db.first(u"select * from xsinfo where id=?"_s, {id});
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
        // A serial of blanks counts as none, yet chId keeps the text untrimmed as stored.
        l.serial = !r.text(u"ch_id").trimmed().isEmpty();
        b.supplier = r.text(u"ghs");
        const Currency zje = r.money(u"zje");
        l.dj = r.money(u"dj").toDouble();
        l.zje = zje.toDouble();
        l.sl = r.integer(u"sl");
        total += zje;
        // The terms are read once per code: 110 reads for the 200 lines, as ten models cover the
        // first hundred.
        auto [it, added] = rates.try_emplace(code);
        if (added) {
            const Row k = *db.first(u"select gdtc, sjtc, lrtc, cbj from kcxx where spbh=?"_s, {code});
            it->second = {k.money(u"gdtc"), k.money(u"sjtc"), k.money(u"lrtc"), k.money(u"cbj")};
        }
        l.commission = ComputeCommission(it->second, l.sl, zje);
        b.lines.push_back(l);
    }
    const Currency part = *Currency::parse(h.partCollected);
    // Cash collects the whole total whatever partCollected says; any other mode collects just that
    // part. On account with 1000 of 127,500, collected is 1000 and open 126,500.
    const Currency collected = b.mode.utf8 == PayCash.toUtf8() ? total : part;
    b.total = total.toDouble();
    b.collected = collected.toDouble();
    b.open = (total - collected).toDouble();
    // Without cash, a bill with nothing collected gets no collection record.
    b.collectionRecord = b.mode.utf8 == PayCash.toUtf8() || part > Currency();
    b.newAccount = db.count(u"select count(*) from khysyf where khmc=?"_s, {h.customer.trimmed()}) == 0;
    return b;
}

struct BareStatements {
    // The order of the question marks is the order of the binding calls in writeBare, so a column
    // added here needs its call at the same place there. The unary plus in the first delete keeps
    // SQLite from using an index on spbh or ck, which leaves ch_id to find the row.
    explicit BareStatements(sqlite3* db)
        : begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
          unstock(db, "delete from spch where ch_id=? and +spbh=? and +ck=?"),
          sold(db, "insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, dj) "
                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          holding(db, "update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"),
          goods(db, "update kcxx set kcsl=kcsl-? where spbh=?"),
          line(db, "update xsinfo set xsid=?, xsid_bak=?, xsrq=?, xsjsr=?, czy=?, chck=?, khmc=? where id=?"),
          commission(db, "insert into ygz_tc_info (yf, rq, chck, jsr, khmc, spbh, spmc, peijian, ys, sl, dj, zje, "
                         "lr, gdtcje, sjtcje, lrtcje, ztcje, dh) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          ledger(db, "insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, lr, "
                     "jsr, czy, ck, kh, ch_id, ghs) values ('xs','销售出库',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          returnable(db, "insert into xsjl (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, "
                         "dj, sl, zje, czy, ghs) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          header(db, "insert into xsd (xsid, xsrq, xsjsr, khmc, chck, fkfs, xslx, ysje, ys, wsje, czy, bz) "
                     "values (?,?,?,?,?,?,?,?,?,?,?,?)"),
          record(db, "insert into khyskinfo (skid, skrq, khmc, skje, jsr, czy, bz, xsid) values (?,?,?,?,?,?,?,?)"),
          addAccount(db, "update khysyf set ysje=ysje+?, ys=ys+?, wsje=wsje+? where khmc=?"),
          newAccount(db, "insert into khysyf (khmc, ysje, ys, wsje) values (?,?,?,?)") {}
    Bare begin, commit, unstock, sold, holding, goods, line, commission, ledger, returnable, header, record,
        addAccount, newAccount;
};

// A serial line takes eight statements and an accessory line six, so a bill is 1400 of them plus
// three for header, collection record and account, all in one transaction.
void writeBare(BareStatements& s, const BareSale& b) {
    s.begin.run();
    for (const BareLine& l : b.lines) {
        if (l.serial) {
            s.unstock.text(l.chId).text(l.spbh).text(b.warehouse).run();
            s.sold.text(b.billNo).text(b.date).text(b.handler).text(b.customer).text(b.warehouse).text(l.spbh)
                .text(l.spmc).text(l.peijian).text(l.ys).text(l.dw).text(l.cd).text(l.chId).number(l.dj).run();
        }
        s.holding.integer(l.sl).text(l.spbh).text(b.warehouse).text(b.supplier).run();
        s.goods.integer(l.sl).text(l.spbh).run();
        s.line.text(b.billNo).text(b.key).text(b.date).text(b.handler).text(b.operatorName).text(b.warehouse)
            .text(b.customer).integer(l.id).run();
        const CommissionAmounts& c = l.commission;
        s.commission.text(b.month).text(b.date).text(b.warehouse).text(b.handler).text(b.customer).text(l.spbh)
            .text(l.spmc).text(l.peijian).text(l.ys).integer(l.sl).number(l.dj).number(l.zje)
            .number(c.profit.toDouble()).number(c.fixed.toDouble()).number(c.onSales.toDouble())
            .number(c.onProfit.toDouble()).number(c.total.toDouble()).text(b.billNo).run();
        // The two leading columns are literals in the SQL, so binding starts at djh. The chain
        // stops before ch_id, where a line without a serial binds null, and goes on with the
        // supplier in the next statement, which also runs it.
        s.ledger.text(b.billNo).text(b.date).text(l.spbh).text(l.spmc).text(l.peijian).text(l.ys).text(l.dw)
            .text(l.cd).number(l.dj).integer(l.sl).number(l.zje).number(c.profit.toDouble()).text(b.handler)
            .text(b.operatorName).text(b.warehouse).text(b.customer);
        (l.serial ? s.ledger.text(l.chId) : s.ledger.null()).text(b.supplier).run();
        s.returnable.text(b.billNo).text(b.date).text(b.handler).text(b.customer).text(b.warehouse).text(l.spbh)
            .text(l.spmc).text(l.peijian).text(l.ys).text(l.dw).text(l.cd);
        (l.serial ? s.returnable.text(l.chId) : s.returnable.null())
            .number(l.dj).integer(l.sl).number(l.zje).text(b.operatorName).text(b.supplier).run();
    }
    s.header.text(b.billNo).text(b.date).text(b.handler).text(b.customer).text(b.warehouse).text(b.mode)
        .text(b.saleType).number(b.total).number(b.collected).number(b.open).text(b.operatorName).text(b.remark)
        .run();
    if (b.collectionRecord)
        s.record.text(b.collectionNo).text(b.date).text(b.customer).number(b.collected).text(b.handler)
            .text(b.operatorName).text(b.remark).text(b.billNo).run();
    // The insert sets the three balances and the update adds to them; choosing wrongly would give
    // the customer a second row or update none.
    if (b.newAccount)
        s.newAccount.text(b.customer).number(b.total).number(b.collected).number(b.open).run();
    else
        s.addAccount.number(b.total).number(b.collected).number(b.open).text(b.customer).run();
    s.commit.run();
}

// The limit is only a limit when it writes what the save writes: two sales
// saved on one new shop and written bare on its twin must leave the same
// rows. The second adds to the customer's account that the first created.
bool bareWritesSameRows(benchmark::State& state) {
    auto saved = MakeShop(SmallShop);
    auto bare = MakeShop(SmallShop);
    // Declared after the shops, so the statements are destroyed before the connection they were
    // prepared on.
    BareStatements statements(bare->db->handle());
    // Both shops go through nextSale equally often, which keeps their rounds, and with them the
    // serials, in step.
    for (int i = 0; i < 2; ++i) {
        {
            auto [h, ids] = nextSale(*saved);
            saveSalesOut(*saved->db, h, ids);
        }
        auto [h, ids] = nextSale(*bare);
        writeBare(statements, planSale(*bare->db, h, ids));
    }
    // These are the eleven tables writeBare touches; a table written there but not listed here
    // would go uncompared.
    const auto tables = {"spch",   "xsspinfo", "sprkinfo", "kcxx", "xsinfo",   "ygz_tc_info",
                         "spzhd", "xsjl",     "xsd",      "khyskinfo", "khysyf"};
    return SameRows(state, WrittenRows(*saved->db, tables), WrittenRows(*bare->db, tables));
}

void BM_BareSaleWrites(benchmark::State& state) {
    // On a difference no round is timed, so no figure is given for writes that do not match the
    // save.
    if (!bareWritesSameRows(state))
        return;
    Shop& s = CachedShop(state.range(0) != 0);
    // Prepared once for all rounds, so preparing them is not part of the time.
    BareStatements statements(s.db->handle());
    for (auto _ : state) {
        state.PauseTiming();
        auto [h, ids] = nextSale(s);
        const BareSale b = planSale(*s.db, h, ids);
        state.ResumeTiming();
        writeBare(statements, b);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_BareSaleWrites)->Arg(0)->Arg(1)->ArgName("big")->Unit(benchmark::kMillisecond)->Iterations(30);
// Runs while the program's globals are initialised, ahead of main. The two names are plain strings
// and must follow if either function is renamed.
[[maybe_unused]] const bool saveLimit = CompareWithLimit("BM_SaveSale", "BM_BareSaleWrites");

} // namespace
