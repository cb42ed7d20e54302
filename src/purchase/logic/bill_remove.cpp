#include "purchase/logic/bill_remove.h"
#include "purchase/logic/drafts.h"

#include "app/logic/savedlines.h"
#include "app/logic/serials.h"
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
        lines.append({r.integer(u"id"),
                      {r.text(u"spbh"), r.text(u"spmc"), r.text(u"peijian"), r.text(u"ys"), r.text(u"dw"),
                       r.text(u"cd"), r.text(u"ch_id"), r.text(u"ck"), r.text(u"ghs"), r.integer(u"sl")},
                      r.text(u"sale"),
                      r.money(u"dj"),
                      r.money(u"zje")});
    return lines;
}

void DeleteBillRows(Db& db, const BillTables& bill, const Row& header, const QList<SavedLine>& lines) {
    const QString number = header.text(bill.number);
    db.write(u"delete from spzhd where djh=? and bj=?"_s, {number, bill.ledgerMark.toString()});
    db.write(u"delete from djxh where djh=? and bj=?"_s, {number, bill.ledgerMark.toString()});
    db.write(u"delete from %1 where %2=?"_s.arg(bill.records, bill.recordsBill), {number});
    if (!bill.book.isEmpty())
        db.write(u"delete from %1 where djid=? and djlx='退货单'"_s.arg(bill.book), {number});
    for (const SavedLine& l : lines)
        db.write(u"delete from %1 where id=?"_s.arg(bill.lines), {l.id});
    db.write(u"delete from %1 where id=?"_s.arg(bill.header), {header.integer(u"id")});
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
            db.count(u"select count(*) from spch where "_s + SerialIs(u"ch_id") +
                         u" and +spbh=? and +ck=? and +ghs=?"_s,
                     SerialParamsOf(m.chId) + QVariantList{m.spbh, m.warehouse, m.supplier}) == 0)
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
        db.write(u"delete from spch where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +ck=? and +ghs=?"_s,
                 SerialParamsOf(m.chId) + QVariantList{m.spbh, m.warehouse, m.supplier});
    db.write(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
             {m.sl, m.spbh, m.warehouse, m.supplier});
    db.write(u"update kcxx set kcsl=kcsl-? where spbh=?"_s, {m.sl, m.spbh});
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
            db.first(u"select 1 from saved_dbinfo i join dbd d on d.dbid=i.dbid where i.spbh=? "
                     u"and (d.dcck=? or d.drck=?) and i.ghs=? limit 1"_s,
                     {g.spbh, g.warehouse, g.warehouse, g.supplier}) ||
            db.first(
                u"select 1 from saved_pddinfo i join pdd p on p.pddh=i.pddh where i.spbh=? and p.pdck=? and "
                u"i.ghs=? limit 1"_s,
                h))
            continue;
        db.write(u"delete from sprkinfo where spbh=? and ck=? and ghs=? and rksl=0"_s, h);
    }
}

void PutBackIntoStock(Db& db, const StockMove& m, const QString& serialDate) {
    if (m.serial())
        db.write(u"insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                 u"values (?,?,?,?,?,?,?,?,?,?)"_s,
                 {m.spbh, m.spmc, m.peijian, m.ys, m.dw, m.cd, m.chId, serialDate, m.warehouse, m.supplier});
    AddToHolding(db, m, m.sl, m.warehouse, m.supplier);
    db.write(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {m.sl, m.spbh});
}

namespace {

// The date the serial of `m` carried in stock before the bill took it out.
QString serialDateBefore(Db& db, QStringView mark, const QString& billNo, const StockMove& m,
                         const QString& fallbackDate) {
    const QVariant kept = db.scalar(u"select qrq from spzhd where "_s + SerialIs(u"ch_id") +
                                        u" and +spbh=? and +djh=? and +bj=? order by id limit 1"_s,
                                    SerialParamsOf(m.chId) + QVariantList{m.spbh, billNo, mark.toString()});
    if (!kept.isNull())
        return kept.toString();
    // A bill of an older version kept no date: the handset carried the day
    // of the last bill that brought it in before this one. A receipt dates
    // it with its own date; a sales return with the day it was entered,
    // which may not be its date and which the older version kept nowhere
    // once the handset left again. A transfer leaves the date as it is.
    const auto came = db.first(
        u"select bj, djh, kdrq from spzhd where "_s + SerialIs(u"ch_id") +
            u" and +spbh=? and +bj in ('rk','ts') and id<(select coalesce(min(id),0) from spzhd where "_s +
            SerialIs(u"ch_id") + u" and +spbh=? and +djh=? and +bj=?) order by id desc limit 1"_s,
        SerialParamsOf(m.chId) + QVariantList{m.spbh} + SerialParamsOf(m.chId) +
            QVariantList{m.spbh, billNo, mark.toString()});
    if (!came)
        return fallbackDate;
    if (came->text(u"bj") == SalesReturnMark)
        throw SaveRefused(
            u"本单由旧版本保存，旧版本没有记下串号“%1”（商品编号：%2）经销售退货单“%3”退回库存的日期，"
            u"删除本单后无法还原该串号在库存中的日期，不能删除本单据！如需更正，请另开单据冲抵。"_s.arg(
                m.chId, m.spbh, came->text(u"djh")),
            u"错误"_s, SaveRefused::Kind::Warning);
    return came->text(u"kdrq");
}

} // namespace

QStringList SerialDatesBefore(Db& db, QStringView mark, const QString& billNo, const QList<SavedLine>& lines,
                              const QString& fallbackDate) {
    QStringList dates;
    for (const SavedLine& l : lines)
        dates << (l.move.serial() ? serialDateBefore(db, mark, billNo, l.move, fallbackDate) : QString());
    return dates;
}

namespace {

using Cost = std::optional<Currency>; // none: the goods item has no cost price

Cost costOf(const Row& r, QStringView column) {
    return r.isNull(column) ? Cost() : Cost(r.money(column));
}

// The receipt rows of the goods item that its bills saved after place
// `order` wrote, in the order written, each with its place (xh): read on
// the item's index from the first ledger row saved after the place.
QList<Row> receiptsSavedAfter(Db& db, const QString& spbh, qint64 order) {
    const auto from = FirstLedgerRowAfter(db, order);
    if (!from)
        return {};
    return db
        .query(u"select z.id as id, z.djh as djh, z.dj as dj, z.sl as sl, z.zje as zje, z.qcbj as qcbj, "
               u"z.qkcsl as qkcsl, x.id as xh from spzhd z cross join djxh x on x.djh=z.djh and x.bj=z.bj "
               u"where z.spbh=? and z.bj='rk' and z.id>=? and x.id>? order by z.id"_s,
               {spbh, *from, order})
        .rows;
}

} // namespace

CostRework PlanCostRework(Db& db, const QString& spbh, QStringView mark, const QString& billNo,
                          qint64 added) {
    CostRework plan{spbh, {}, false, std::nullopt};
    const bool receipt = mark == ReceiptMark;
    const OrderPlace place = BillPlace(db, mark, billNo);
    const qint64 order = place.place;
    // The bill's own receipt rows and every receipt of the item saved after it.
    QList<Row> rows;
    if (receipt)
        rows =
            db.query(u"select id, djh, dj, sl, zje, qcbj, qkcsl, ? as xh from spzhd where djh=? and bj='rk' "
                     u"and +spbh=? order by id"_s,
                     {order, billNo, spbh})
                .rows;
    // A count of an older version whose place is not known may have come
    // before any receipt that may follow it: each of those is worked again.
    rows += receiptsSavedAfter(db, spbh, place.earliest);
    const auto current = db.first(u"select cbj from kcxx where spbh=?"_s, {spbh});
    if (rows.isEmpty() || !current)
        return plan;
    if (receipt) {
        added = 0;
        for (const Row& r : rows)
            if (r.text(u"djh") == billNo)
                added += r.integer(u"sl");
    }

    // The chain as saved and the chain without the bill. What else moved the
    // cost between two receipts (a price protection, a cost set by hand) is
    // the gap between the cost a receipt met and the one the chain worked
    // out before it: the chain without the bill takes the same step there,
    // so the averages after it work from it too. A cost of none stays none
    // under a step, as the price protection leaves it.
    Cost with = costOf(rows.front(), u"qcbj"), without = with;
    const auto meet = [&](const Cost& met) {
        if (!met || !with)
            without = met;
        else if (without)
            *without += *met - *with;
        with = met;
    };
    const auto average = [](const Cost& before, qint64 stock, const Row& r) -> Cost {
        const qint64 sl = r.integer(u"sl");
        if (stock == 0)
            return r.money(u"dj");
        if (stock + sl == 0)
            return before;
        return (r.money(u"zje") + before.value_or(Currency()) * stock) / (sl + stock);
    };
    std::optional<qint64> changedFrom; // the first receipt after which the cost is not what it was
    for (const Row& r : rows) {
        if (r.value(u"qkcsl").isNull())
            // Written by an older version that kept no cost or stock before a
            // receipt, and the upgrade could not be sure of them: any cost put
            // back would be a guess.
            throw RemovalRefused(
                u"%1由旧版本保存，没有记下入库前商品（编号：%2）的成本价和库存数量，"
                u"无法算出删除本单后的成本价，不能删除本单据！"_s.arg(
                    r.text(u"djh") == billNo && receipt ? u"本单"_s : u"入库单“%1”"_s.arg(r.text(u"djh")),
                    spbh));
        meet(costOf(r, u"qcbj"));
        const qint64 sl = r.integer(u"sl"), stock = r.integer(u"qkcsl");
        with = average(with, stock, r);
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
        without = average(without, stockMet, r);
        if (with != without && !changedFrom)
            changedFrom = r.integer(u"xh");
    }
    // A sale, a sales return or a count saved since worked its profit or
    // value from the cost price of its day: that cost stays.
    if (changedFrom) {
        const OrderPlace from = *changedFrom == order ? place
                                                      : OrderPlace{ReceiptMark.toString(), *changedFrom,
                                                                   *changedFrom, *changedFrom};
        if (const auto used = LaterCostUse(db, spbh, from))
            RefuseLaterCostUse(db, place, spbh, *used);
    }
    // A price protection may take the cost below every price, below zero too.
    meet(costOf(*current, u"cbj"));
    plan.setsCbj = true;
    plan.cbj = without;
    return plan;
}

void RefuseLaterCostUse(Db& db, const OrderPlace& bill, const QString& spbh, const Row& used) {
    RefuseUnlessSurelyAfter(db, bill, used.text(u"bj"), used.text(u"djh"),
                            u"两张单据都用到商品（编号：%1）的成本价"_s.arg(spbh));
    throw RemovalRefused(u"商品（编号：%1）的成本价在本单之后已被%2“%3”使用，不能删除本单据！"_s.arg(
        spbh, BillKindName(used.text(u"bj")), used.text(u"djh")));
}

std::optional<Row> LaterCostUse(Db& db, const QString& spbh, const OrderPlace& after, bool receipts) {
    const qint64 order = after.earliest;
    // The first of each kind on the item's index, the earliest of them.
    std::optional<Row> ledger;
    if (const auto from = FirstLedgerRowAfter(db, order))
        for (const QString& kind :
             receipts ? QStringList{u"rk"_s, u"xs"_s, u"ts"_s} : QStringList{u"xs"_s, u"ts"_s})
            if (const auto r =
                    db.first(u"select x.id as xh, z.bj as bj, z.djh as djh from spzhd z cross join "
                             u"djxh x on x.djh=z.djh and x.bj=z.bj where z.spbh=? and z.bj=? and "
                             u"z.id>=? and x.id>? order by z.id limit 1"_s,
                             {spbh, kind, *from, order});
                r && (!ledger || r->integer(u"xh") < ledger->integer(u"xh")))
                ledger = r;
    // Counts write no ledger rows: the item's count lines, each with its
    // place, or the latest place it may have had; a count keeps its place
    // among counts.
    const auto count = db.first(
        u"select x.id as xh, 'pd' as bj, x.djh as djh from saved_pddinfo i cross join "
        u"djxh x on x.djh=i.pddh and x.bj='pd' where i.spbh=? and (case when x.bj=? then x.id>? else "
        u"coalesce(x.zh,x.id)>? end) and x.id<? order by x.id limit 1"_s,
        {spbh, after.mark, after.place, order,
         ledger ? ledger->integer(u"xh") : std::numeric_limits<qint64>::max()});
    return count ? count : ledger;
}

void ApplyCostRework(Db& db, const CostRework& plan) {
    for (const CostRework::Receipt& r : plan.receipts)
        db.write(u"update spzhd set qcbj=?, qkcsl=? where id=?"_s,
                 {r.cbj ? bindable(*r.cbj) : QVariant(), r.stock, r.id});
    if (plan.setsCbj)
        db.write(u"update kcxx set cbj=? where spbh=?"_s,
                 {plan.cbj ? bindable(*plan.cbj) : QVariant(), plan.spbh});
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
    const OrderPlace bill = BillPlace(db, mark, billNo);
    const qint64 order = bill.place;
    for (const QString& code : codes) {
        if (taken[code] <= 0)
            continue;
        // The protections after the bill, each with its place (0: saved
        // before the order was kept, then one on or after the bill's day).
        const QList<Row> protections =
            order > 0
                ? db.query(
                        u"select x.id as xh, g.djid as djid, sum(g.sl) as sl from saved_ghsjbinfo g cross "
                        u"join djxh x on x.djh=g.djid and x.bj='jb' where g.spbh=? and coalesce(x.zh,x.id)>? "
                        u"group by x.id, g.djid order by x.id"_s,
                        {code, bill.earliest})
                      .rows
                // A bill has one place at most: max() only names it.
                : db.query(u"select coalesce(max(x.id),0) as xh, g.djid as djid, sum(g.sl) as sl from "
                           u"saved_ghsjbinfo g left join djxh x on x.djh=g.djid and x.bj='jb' where g.spbh=? "
                           u"and (x.id>0 or g.kdrq>=?) group by g.djid order by min(g.id)"_s,
                           {code, billDate})
                      .rows;
        if (protections.isEmpty())
            continue;
        const qint64 now = db.scalar(u"select kcsl from kcxx where spbh=?"_s, {code}).toLongLong();
        for (const Row& p : protections) {
            const qint64 place = p.integer(u"xh");
            // The stock of its day is not known where its place is not.
            if (place > 0 && !BillPlace(db, PriceProtectionMark, p.text(u"djid")).known())
                throw UnknownOrderRefused(
                    bill, PriceProtectionMark, p.text(u"djid"),
                    u"它价保了商品（编号：%1）%2个，价保时的库存随两张单据的先后而变"_s.arg(code,
                                                                                            p.text(u"sl")));
            // The stock when the protection was saved: today's, less what
            // the bills saved since put in (receipts and sales returns, a
            // count's gain) and plus what they took out. Transfers leave it.
            // Read from the item's own rows since, on its indexes.
            std::optional<qint64> then;
            if (place > 0) {
                then =
                    now - db.scalar(u"select coalesce(sum(i.yksl),0) from saved_pddinfo i cross join djxh x "
                                    u"on x.djh=i.pddh and x.bj='pd' where i.spbh=? and x.id>?"_s,
                                    {code, place})
                              .toLongLong();
                if (const auto from = FirstLedgerRowAfter(db, place))
                    *then -=
                        db.scalar(
                              u"select coalesce(sum(case when z.bj in ('rk','tk') then z.sl else -z.sl "
                              u"end),0) from spzhd z cross join djxh x on x.djh=z.djh and x.bj=z.bj "
                              u"where z.spbh=? and z.bj in ('rk','tk','xs','ts') and z.id>=? and x.id>?"_s,
                              {code, *from, place})
                            .toLongLong();
            }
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
        const auto last = db.first(
            u"select dj, kdrq from spzhd where spbh=? and bj='rk' order by id desc limit 1"_s, {code});
        db.write(u"update kcxx set zjjj=?, zjjhrq=? where spbh=?"_s,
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

    const QStringList dates = SerialDatesBefore(db, PurchaseReturnMark, thid, lines, header.text(u"thrq"));
    RecordRemoval(db, PurchaseReturnMark, thid, MovedBy(moves(lines)));
    for (qsizetype i = 0; i < lines.size(); ++i)
        PutBackIntoStock(db, lines[i].move, dates[i]);
    for (const CostRework& c : costs)
        ApplyCostRework(db, c);
    DeleteBillRows(db, PurchaseReturns, header, lines);
    DropUnusedHoldings(db, MovedBy(moves(lines)));

    tx.commit();
}
