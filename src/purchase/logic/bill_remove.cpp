#include "purchase/logic/bill_remove.h"

#include "app/logic/savedlines.h"

#include <QHash>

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

// The receipt's line raised the moving average from the stock before it;
// going back needs that stock to be above 0, else there is no cost to go
// back to and the cost price stays.
void takeBackCostPrice(Db& db, const SavedLine& l) {
    const auto r = db.first(u"select coalesce(sum(kcsl),0) as s, (select cbj from kcxx where spbh=?) as cbj "
                            u"from kcxx where spbh=?"_s,
                            {l.move.spbh, l.move.spbh});
    const qint64 before = r->integer(u"s") - l.move.sl;
    if (before <= 0)
        return;
    const Currency cost = (r->money(u"cbj") * r->integer(u"s") - l.zje) / before;
    db.exec(u"update kcxx set cbj=? where spbh=?"_s, {bindable(cost), l.move.spbh});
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
    db.exec(u"delete from %1 where %2=?"_s.arg(bill.records, bill.recordsBill), {number});
    if (!bill.book.isEmpty())
        db.exec(u"delete from %1 where djid=? and djlx='退货单'"_s.arg(bill.book), {number});
    const RunningAccount& a = bill.account;
    TakeFromRunningAccount(
        db, a, header.text(bill.party),
        {header.money(a.dueColumn), header.money(a.doneColumn), header.money(a.openColumn), false});
    for (const SavedLine& l : lines)
        db.exec(u"delete from %1 where id=?"_s.arg(bill.lines), {l.id});
    db.exec(u"delete from %1 where id=?"_s.arg(bill.header), {header.integer(u"id")});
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

void RefuseSerialsBackInStock(Db& db, const QList<StockMove>& in) {
    for (const StockMove& m : in)
        if (m.serial() &&
            db.count(u"select count(*) from spch where ch_id=? and +spbh=?"_s, {m.chId, m.spbh}) > 0)
            throw RemovalRefused(
                u"串号“%1”（商品编号：%2）已重新入库，不能删除本单据！"_s.arg(m.chId, m.spbh));
}

void TakeOutOfStock(Db& db, const StockMove& m) {
    if (m.serial())
        db.exec(u"delete from spch where ch_id=? and +spbh=? and +ck=? and +ghs=?"_s,
                {m.chId, m.spbh, m.warehouse, m.supplier});
    db.exec(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
            {m.sl, m.spbh, m.warehouse, m.supplier});
    db.exec(u"update kcxx set kcsl=kcsl-? where spbh=?"_s, {m.sl, m.spbh});
}

void PutBackIntoStock(Db& db, const StockMove& m, const QString& fallbackDate) {
    if (m.serial()) {
        // The date a serial carries in stock is the day it was received.
        const QVariant received = db.scalar(
            u"select kdrq from spzhd where ch_id=? and +spbh=? and +bj='rk' order by id desc limit 1"_s,
            {m.chId, m.spbh});
        db.exec(u"insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                u"values (?,?,?,?,?,?,?,?,?,?)"_s,
                {m.spbh, m.spmc, m.peijian, m.ys, m.dw, m.cd, m.chId,
                 received.isNull() ? QVariant(fallbackDate) : received, m.warehouse, m.supplier});
    }
    if (db.exec(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
                {m.sl, m.spbh, m.warehouse, m.supplier}) == 0)
        db.exec(
            u"insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) values (?,?,?,?,?,?,?,?,?)"_s,
            {m.spbh, m.spmc, m.peijian, m.ys, m.cd, m.dw, m.sl, m.warehouse, m.supplier});
    db.exec(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {m.sl, m.spbh});
}

void RemoveReceipt(Db& db, const QString& rkid) {
    Transaction tx(db);

    const Row header = ReadBillHeader(db, Receipts, rkid);
    const QList<SavedLine> lines = ReadSavedLines(db, Receipts, rkid);
    RefuseStockMovedOn(db, moves(lines));
    // A handset sold and taken back, or returned and received again, since
    // stands on those later bills: taking it out here would leave them
    // pointing at a handset that never came in.
    for (const SavedLine& l : lines)
        if (l.move.serial() && db.first(u"select 1 from spzhd where ch_id=? and id > "
                                        u"(select max(id) from spzhd where ch_id=? and djh=? and bj='rk')"_s,
                                        {l.move.chId, l.move.chId, rkid}))
            throw RemovalRefused(
                u"串号“%1”（商品编号：%2）在本单之后已被售出、退回或再次入库，不能删除本单据！"_s.arg(
                    l.move.chId, l.move.spbh));

    // Backwards: each line's cost goes back from the stock the later lines left.
    QStringList codes;
    for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
        takeBackCostPrice(db, *l);
        TakeOutOfStock(db, l->move);
        if (!codes.contains(l->move.spbh))
            codes << l->move.spbh;
    }
    DeleteBillRows(db, Receipts, header, lines);
    // The last purchase is the newest receipt left; an item never received has none.
    for (const QString& code : codes) {
        const auto last = db.first(
            u"select dj, kdrq from spzhd where spbh=? and bj='rk' order by kdrq desc, id desc limit 1"_s,
            {code});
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
    RefuseSerialsBackInStock(db, moves(lines));

    for (const SavedLine& l : lines)
        PutBackIntoStock(db, l.move, header.text(u"thrq"));
    DeleteBillRows(db, PurchaseReturns, header, lines);

    tx.commit();
}
