#include "purchase/logic/bill_remove.h"

#include "app/logic/savedlines.h"
#include "purchase/logic/buyback.h"

#include <QHash>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const BillTables Receipts{.header = u"rkd",
                          .number = u"rkid",
                          .lines = u"rkinfo",
                          .lineDate = u"rkrq",
                          .lineWarehouse = u"ck",
                          .lineSupplier = u"ghs",
                          .linePrice = u"jhj",
                          .lineSale = u"null",
                          .ledgerMark = u"rk",
                          .records = u"ghsyfkinfo",
                          .recordsBill = u"rkid",
                          .book = {},
                          .party = u"ghs",
                          .account = SupplierPayables};
const BillTables PurchaseReturns{.header = u"thd",
                                 .number = u"thid",
                                 .lines = u"thinfo",
                                 .lineDate = u"thrq",
                                 .lineWarehouse = u"ck",
                                 .lineSupplier = u"ghs",
                                 .linePrice = u"dj",
                                 .lineSale = u"null",
                                 .ledgerMark = u"tk",
                                 .records = u"ghsytkinfo",
                                 .recordsBill = u"djid",
                                 .book = u"ghsytk",
                                 .party = u"ghs",
                                 .account = SupplierRefunds};

QList<StockMove> moves(const QList<SavedLine>& lines) {
    QList<StockMove> m;
    for (const SavedLine& l : lines)
        m << l.move;
    return m;
}

} // namespace

SaveRefused RemovalRefused(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

Row ReadBillHeader(Db& db, const BillTables& bill, const QString& number) {
    const auto r = db.first(u"select * from %1 where %2=?"_s.arg(bill.header, bill.number), {number});
    if (!r)
        throw RemovalRefused(u"单据【%1】已不存在，可能已被删除！"_s.arg(number));
    return *r;
}

QList<SavedLine> ReadSavedLines(Db& db, const BillTables& bill, const QString& number) {
    QList<SavedLine> lines;
    const QString sql = u"select id, spbh, spmc, peijian, ys, dw, cd, ch_id, sl, zje, %4 as ck, %5 as ghs, "
                        u"%6 as dj, %7 as sale from %1 where %2=? and coalesce(%3,'')<>'' order by id"_s.arg(
                            SavedLinesOf(bill.lines).name, bill.number, bill.lineDate, bill.lineWarehouse, bill.lineSupplier,
                            bill.linePrice, bill.lineSale);
    for (const Row& r : db.query(sql, {number}).rows)
        lines.append(
            {r.integer(u"id"),
             {r.text(u"spbh"), r.text(u"spmc"), r.text(u"peijian"), r.text(u"ys"), r.text(u"dw"),
              r.text(u"cd"), r.text(u"ch_id").trimmed(), r.text(u"ck"), r.text(u"ghs"), r.integer(u"sl")},
             r.text(u"sale"),
             r.money(u"dj"),
             r.money(u"zje")});
    return lines;
}

void DeleteBillRows(Db& db, const BillTables& bill, const Row& header, const QList<SavedLine>& lines) {
    const QString number = header.text(bill.number);
    db.exec(u"delete from spzhd where djh=? and bj=?"_s, {number, bill.ledgerMark.toString()});
    db.exec(u"delete from djxh where djh=? and bj=?"_s, {number, bill.ledgerMark.toString()});
    db.exec(u"delete from %1 where %2=?"_s.arg(bill.records, bill.recordsBill), {number});
    if (!bill.book.isEmpty())
        db.exec(u"delete from %1 where djid=? and djlx='退货单'"_s.arg(bill.book), {number});
    for (const SavedLine& l : lines)
        db.exec(u"delete from %1 where id=?"_s.arg(bill.lines), {l.id});
    db.exec(u"delete from %1 where id=?"_s.arg(bill.header), {header.integer(u"id")});
    const RunningAccount& a = bill.account;
    TakeFromRunningAccount(
        db, a, header.text(bill.party),
        {header.money(a.dueColumn), header.money(a.doneColumn), header.money(a.openColumn), false});
}

void RefuseStockMovedOn(Db& db, const QList<StockMove>& out) {
    struct Holding {
        const StockMove* first;
        qint64 sl;
    };
    QHash<QString, Holding> wanted;
    QStringList order;
    for (const StockMove& m : out) {
        // "+" keeps the planner on the serial's index.
        if (m.serial() &&
            db.count(u"select count(*) from spch where ch_id=? and +spbh=? and +ck=? and +ghs=?"_s,
                     {m.chId, m.spbh, m.warehouse, m.supplier}) == 0)
            throw RemovalRefused(
                u"串号“%1”（商品编号：%2）已不在仓库“%3”中供货商“%4”的库存里，可能已售出、退货或调出，"
                u"不能删除本单据！"_s.arg(m.chId, m.spbh, m.warehouse, m.supplier));
        const QString key = m.spbh + u'\x1f' + m.warehouse + u'\x1f' + m.supplier;
        if (!wanted.contains(key)) {
            order << key;
            wanted.insert(key, {&m, 0});
        }
        wanted[key].sl += m.sl;
    }
    for (const QString& key : order) {
        const Holding& h = wanted[key];
        const qint64 held =
            db.scalar(u"select coalesce(sum(rksl),0) from sprkinfo where spbh=? and ck=? and ghs=?"_s,
                      {h.first->spbh, h.first->warehouse, h.first->supplier})
                .toLongLong();
        if (held < h.sl)
            throw RemovalRefused(u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存为%5，少于本单据的数量%6，"
                                 u"可能已售出、退货或调出，不能删除本单据！"_s.arg(
                                     h.first->spmc, h.first->spbh, h.first->warehouse, h.first->supplier,
                                     QString::number(held), QString::number(h.sl)));
    }
}

void TakeOutOfStock(Db& db, const StockMove& m) {
    if (m.serial())
        db.exec(u"delete from spch where ch_id=? and +spbh=? and +ck=? and +ghs=?"_s,
                {m.chId, m.spbh, m.warehouse, m.supplier});
    db.exec(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
            {m.sl, m.spbh, m.warehouse, m.supplier});
    db.exec(u"update kcxx set kcsl=kcsl-? where spbh=?"_s, {m.sl, m.spbh});
}

QList<MovedGoods> MovedBy(const QList<StockMove>& moves) {
    QList<MovedGoods> out;
    for (const StockMove& m : moves) {
        if (m.serial())
            out.append({m.spbh, m.spmc, m.chId, m.warehouse, m.supplier});
        out.append({m.spbh, m.spmc, {}, m.warehouse, m.supplier});
    }
    return out;
}

void DropUnusedHoldings(Db& db, const QList<MovedGoods>& moved) {
    for (const MovedGoods& g : moved) {
        if (!g.chId.isEmpty())
            continue;
        const QVariantList h{g.spbh, g.warehouse, g.supplier};
        if (db.first(u"select 1 from spzhd where spbh=? and ck=? and ghs=? limit 1"_s, h) ||
            db.first(
                u"select 1 from saved_dbinfo i join dbd d on d.dbid=i.dbid where i.spbh=? "
                u"and (d.dcck=? or d.drck=?) and i.ghs=? limit 1"_s,
                {g.spbh, g.warehouse, g.warehouse, g.supplier}) ||
            db.first(u"select 1 from saved_pddinfo i join pdd p on p.pddh=i.pddh where i.spbh=? and p.pdck=? and "
                     u"i.ghs=? limit 1"_s,
                     h))
            continue;
        db.exec(u"delete from sprkinfo where spbh=? and ck=? and ghs=? and rksl=0"_s, h);
    }
}

void PutBackIntoStock(Db& db, const StockMove& m, const QString& serialDate) {
    if (m.serial())
        db.exec(u"insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                u"values (?,?,?,?,?,?,?,?,?,?)"_s,
                {m.spbh, m.spmc, m.peijian, m.ys, m.dw, m.cd, m.chId, serialDate, m.warehouse, m.supplier});
    if (db.exec(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
                {m.sl, m.spbh, m.warehouse, m.supplier}) == 0)
        db.exec(
            u"insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) values (?,?,?,?,?,?,?,?,?)"_s,
            {m.spbh, m.spmc, m.peijian, m.ys, m.cd, m.dw, m.sl, m.warehouse, m.supplier});
    db.exec(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {m.sl, m.spbh});
}

QString SerialDateBefore(Db& db, QStringView mark, const QString& billNo, const StockMove& m,
                         const QString& fallbackDate) {
    const QVariant kept = db.scalar(u"select qrq from spzhd where ch_id=? and +spbh=? and +djh=? and +bj=? "
                                    u"order by id limit 1"_s,
                                    {m.chId, m.spbh, billNo, mark.toString()});
    if (!kept.isNull())
        return kept.toString();
    const QVariant received =
        db.scalar(u"select kdrq from spzhd where ch_id=? and +spbh=? and +bj='rk' order by id desc limit 1"_s,
                  {m.chId, m.spbh});
    return received.isNull() ? fallbackDate : received.toString();
}

CostRework PlanCostRework(Db& db, const QString& spbh, QStringView mark, const QString& billNo,
                          qint64 added) {
    CostRework plan{spbh, {}, std::nullopt};
    const bool receipt = mark == ReceiptMark;
    const qint64 order = BillOrder(db, mark, billNo);
    // The bill's own receipt rows and every receipt saved after it, in the
    // order written. The receipts are found from the bills saved since, never
    // from the goods item's years of rows before the bill.
    const QList<Row> rows =
        db.query(u"select z.id as id, z.djh as djh, z.dj as dj, z.sl as sl, z.zje as zje, z.qcbj as qcbj, "
                 u"z.qkcsl as qkcsl, ? as xh from spzhd z where z.djh=? and z.bj='rk' and +z.spbh=? and ?=1 "
                 u"union all select z.id, z.djh, z.dj, z.sl, z.zje, z.qcbj, z.qkcsl, x.id from djxh x "
                 u"cross join spzhd z on z.djh=x.djh and z.bj=x.bj where x.id>? and x.bj='rk' and +z.spbh=? "
                 u"order by 1"_s,
                 {order, billNo, spbh, receipt ? 1 : 0, order, spbh})
            .rows;
    const auto current = db.first(u"select cbj from kcxx where spbh=?"_s, {spbh});
    if (rows.isEmpty() || !current)
        return plan;
    if (receipt) {
        added = 0;
        for (const Row& r : rows)
            if (r.text(u"djh") == billNo)
                added += r.integer(u"sl");
    }

    const Currency now = current->money(u"cbj");
    // The chain as saved and the chain without the bill. What else moved the
    // cost between two receipts (a price protection, a cost set by hand) is
    // the gap between the cost a receipt met and the one the chain worked
    // out before it: the chain without the bill takes the same step there,
    // so the averages after it work from it too.
    Currency with = rows.front().money(u"qcbj"), without = with;
    std::optional<qint64> changedFrom; // the first receipt after which the cost is not what it was
    for (const Row& r : rows) {
        if (r.value(u"qkcsl").isNull()) {
            // Written before the ledger kept it: nothing to work from.
            plan.receipts.clear();
            return plan;
        }
        const Currency met = r.money(u"qcbj");
        without += met - with;
        with = met;
        const Currency price = r.money(u"dj"), amount = r.money(u"zje");
        const qint64 sl = r.integer(u"sl"), stock = r.integer(u"qkcsl");
        if (stock == 0)
            with = price;
        else if (stock + sl != 0)
            with = (amount + with * stock) / (sl + stock);
        if (receipt && r.text(u"djh") == billNo) {
            if (with != without && !changedFrom)
                changedFrom = order;
            continue;
        }

        const qint64 stockMet = stock - added;
        if (stockMet != 0 && stockMet + sl == 0)
            throw RemovalRefused(
                u"删除本单后，入库单“%1”入库时商品（编号：%2）的库存总数将为%3，入库%4后为0，无法计算成本价，"
                u"不能删除本单据！"_s.arg(r.text(u"djh"), spbh, QString::number(stockMet), QString::number(sl)));
        plan.receipts.append({r.integer(u"id"), without, stockMet});
        without = stockMet == 0 ? price : (amount + without * stockMet) / (sl + stockMet);
        if (with != without && !changedFrom)
            changedFrom = r.integer(u"xh");
    }
    // A sale, a sales return or a count saved since worked its profit or
    // value from the cost price of its day: that cost stays.
    if (changedFrom) {
        const auto used = LaterCostUse(db, spbh, *changedFrom);
        if (used)
            throw RemovalRefused(u"商品（编号：%1）的成本价在本单之后已被%2“%3”使用，不能删除本单据！"_s.arg(
                spbh, BillKindName(used->text(u"bj")), used->text(u"djh")));
    }
    // A price protection may take the cost below every price, below zero too.
    plan.cbj = without + (now - with);
    plan.noCbj = receipt && plan.receipts.isEmpty() && now == with && rows.front().isNull(u"qcbj");
    return plan;
}

std::optional<Row> LaterCostUse(Db& db, const QString& spbh, qint64 order, bool receipts) {
    const QString kinds = receipts ? u"'rk','xs','ts'"_s : u"'xs','ts'"_s;
    const auto ledger = db.first(u"select x.id as xh, z.bj as bj, z.djh as djh from djxh x cross join spzhd z "
                                 u"on z.djh=x.djh and z.bj=x.bj where x.id>? and x.bj in (%1) and +z.spbh=? "
                                 u"order by x.id limit 1"_s.arg(kinds),
                                 {order, spbh});
    const auto count = db.first(u"select x.id as xh, 'pd' as bj, x.djh as djh from djxh x cross join "
                                u"saved_pddinfo i on i.pddh=x.djh where x.id>? and x.id<? and x.bj='pd' and "
                                u"+i.spbh=? order by x.id limit 1"_s,
                                {order, ledger ? ledger->integer(u"xh") : std::numeric_limits<qint64>::max(),
                                 spbh});
    return count ? count : ledger;
}

void ApplyCostRework(Db& db, const CostRework& plan) {
    for (const CostRework::Receipt& r : plan.receipts)
        db.exec(u"update spzhd set qcbj=?, qkcsl=? where id=?"_s, {bindable(r.cbj), r.stock, r.id});
    if (plan.cbj)
        db.exec(u"update kcxx set cbj=? where spbh=?"_s,
                {plan.noCbj ? QVariant() : QVariant(bindable(*plan.cbj)), plan.spbh});
}

void RefuseStockUnderLaterProtection(Db& db, const QList<StockMove>& moves, QStringView mark,
                                     const QString& billNo, const QString& billDate) {
    QStringList codes;
    QHash<QString, qint64> taken;
    for (const StockMove& m : moves) {
        if (!codes.contains(m.spbh))
            codes << m.spbh;
        taken[m.spbh] += m.sl;
    }
    const qint64 order = BillOrder(db, mark, billNo);
    for (const QString& code : codes) {
        if (taken[code] <= 0)
            continue;
        // The protections after the bill, each with its place (0: saved
        // before the order was kept, then one on or after the bill's day).
        const QList<Row> protections =
            order > 0
                ? db.query(u"select x.id as xh, g.djid as djid, sum(g.sl) as sl from djxh x cross join "
                           u"saved_ghsjbinfo g on g.djid=x.djh where x.id>? and x.bj='jb' and +g.spbh=? "
                           u"group by x.id, g.djid order by x.id"_s,
                           {order, code})
                      .rows
                : db.query(u"select coalesce(x.id,0) as xh, g.djid as djid, sum(g.sl) as sl from "
                           u"saved_ghsjbinfo g left join djxh x on x.djh=g.djid and x.bj='jb' where g.spbh=? "
                           u"and (x.id>0 or g.kdrq>=?) group by g.djid order by g.id"_s,
                           {code, billDate})
                      .rows;
        if (protections.isEmpty())
            continue;
        const qint64 now = db.scalar(u"select kcsl from kcxx where spbh=?"_s, {code}).toLongLong();
        for (const Row& p : protections) {
            const qint64 place = p.integer(u"xh");
            // The stock when the protection was saved: today's, less what
            // the bills saved since put in (receipts and sales returns, a
            // count's gain) and plus what they took out. Transfers leave it.
            std::optional<qint64> then;
            if (place > 0)
                then =
                    now -
                    db.scalar(
                          u"select coalesce(sum(case when z.bj in ('rk','tk') then z.sl else -z.sl end),0) "
                          u"from djxh x cross join spzhd z on z.djh=x.djh and z.bj=x.bj where x.id>? and "
                          u"x.bj in ('rk','tk','xs','ts') and +z.spbh=?"_s,
                          {place, code})
                        .toLongLong() -
                    db.scalar(u"select coalesce(sum(i.yksl),0) from djxh x cross join saved_pddinfo i on "
                              u"i.pddh=x.djh where x.id>? and x.bj='pd' and +i.spbh=?"_s,
                              {place, code})
                        .toLongLong();
            if (then && *then - taken[code] >= p.integer(u"sl"))
                continue;
            throw RemovalRefused(
                u"商品（编号：%1）在本单之后已由价保单“%2”价保%3个，删除本单后价保时的库存将少于价保数量，"
                u"不能删除本单据！"_s.arg(code, p.text(u"djid"), p.text(u"sl")));
        }
    }
}

QList<CostRework> PlanCostReworks(Db& db, const QList<StockMove>& moves, int sign, QStringView mark,
                                  const QString& billNo) {
    QStringList codes;
    QHash<QString, qint64> added;
    for (const StockMove& m : moves) {
        if (!codes.contains(m.spbh))
            codes << m.spbh;
        added[m.spbh] += sign * m.sl;
    }
    QList<CostRework> plans;
    for (const QString& code : codes)
        plans << PlanCostRework(db, code, mark, billNo, added[code]);
    return plans;
}

void RemoveReceipt(Db& db, const QString& rkid) {
    Transaction tx(db);

    const Row header = ReadBillHeader(db, Receipts, rkid);
    const QList<SavedLine> lines = ReadSavedLines(db, Receipts, rkid);
    RefuseLaterMovements(db, ReceiptMark, rkid, header.text(u"rkrq"), MovedBy(moves(lines)));
    RefuseStockMovedOn(db, moves(lines));
    RefuseStockUnderLaterProtection(db, moves(lines), ReceiptMark, rkid, header.text(u"rkrq"));
    const QList<CostRework> costs = PlanCostReworks(db, moves(lines), +1, ReceiptMark, rkid);

    RecordRemoval(db, ReceiptMark, rkid, MovedBy(moves(lines)));
    QStringList codes;
    for (const SavedLine& l : lines) {
        TakeOutOfStock(db, l.move);
        if (!codes.contains(l.move.spbh))
            codes << l.move.spbh;
    }
    PutBackWithItsCustomer(db, rkid);
    for (const CostRework& c : costs)
        ApplyCostRework(db, c);
    DeleteBillRows(db, Receipts, header, lines);
    DropUnusedHoldings(db, MovedBy(moves(lines)));
    // The last purchase is the receipt saved last of those left, whatever its
    // date, as each save wrote its own; an item never received has none.
    for (const QString& code : codes) {
        const auto last =
            db.first(u"select dj, kdrq from spzhd where spbh=? and bj='rk' order by id desc limit 1"_s, {code});
        db.exec(u"update kcxx set zjjj=?, zjjhrq=? where spbh=?"_s,
                {last ? QVariant(bindable(last->money(u"dj"))) : QVariant(),
                 last ? last->value(u"kdrq") : QVariant(), code});
    }

    tx.commit();
}

void RemovePurchaseReturn(Db& db, const QString& thid) {
    Transaction tx(db);

    const Row header = ReadBillHeader(db, PurchaseReturns, thid);
    const QList<SavedLine> lines = ReadSavedLines(db, PurchaseReturns, thid);
    RefuseLaterMovements(db, PurchaseReturnMark, thid, header.text(u"thrq"), MovedBy(moves(lines)));
    const QList<CostRework> costs = PlanCostReworks(db, moves(lines), -1, PurchaseReturnMark, thid);

    RecordRemoval(db, PurchaseReturnMark, thid, MovedBy(moves(lines)));
    for (const SavedLine& l : lines)
        PutBackIntoStock(db, l.move,
                         l.move.serial()
                             ? SerialDateBefore(db, PurchaseReturnMark, thid, l.move, header.text(u"thrq"))
                             : QString());
    for (const CostRework& c : costs)
        ApplyCostRework(db, c);
    DeleteBillRows(db, PurchaseReturns, header, lines);
    DropUnusedHoldings(db, MovedBy(moves(lines)));

    tx.commit();
}
