#include "purchase/logic/bill_remove.h"

#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

SaveRefused refusal(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

// A saved line of a purchase bill with what its removal needs.
struct PurchaseLine {
    qint64 id = 0;
    StockMove move;
    Currency zje;
};

// Only saved lines: another computer's draft can carry the same number until
// its own save moves it on, and a draft has no date yet.
QList<PurchaseLine> readSavedLines(Db& db, QStringView table, QStringView numberColumn,
                                   QStringView dateColumn, const QString& number) {
    QList<PurchaseLine> lines;
    for (const Row& r :
         db.query(u"select id, spbh, spmc, peijian, ys, dw, cd, ch_id, ck, ghs, sl, zje from %1 "
                  u"where %2=? and coalesce(%3,'')<>'' order by id"_s.arg(table, numberColumn, dateColumn),
                  {number})
             .rows)
        lines.append(
            {r.integer(u"id"),
             {r.text(u"spbh"), r.text(u"spmc"), r.text(u"peijian"), r.text(u"ys"), r.text(u"dw"),
              r.text(u"cd"), r.text(u"ch_id").trimmed(), r.text(u"ck"), r.text(u"ghs"), r.integer(u"sl")},
             r.money(u"zje")});
    return lines;
}

QList<StockMove> moves(const QList<PurchaseLine>& lines) {
    QList<StockMove> m;
    for (const PurchaseLine& l : lines)
        m << l.move;
    return m;
}

void deleteRows(Db& db, QStringView table, const QList<PurchaseLine>& lines) {
    for (const PurchaseLine& l : lines)
        db.exec(u"delete from %1 where id=?"_s.arg(table), {l.id});
}

BillMoney headerMoney(const Row& header, QStringView due, QStringView done, QStringView open) {
    return {header.money(due), header.money(done), header.money(open), false};
}

// The receipt's line raised the moving average from the stock before it;
// going back needs that stock to be above 0, else there is no cost to go
// back to and the cost price stays.
void takeBackCostPrice(Db& db, const PurchaseLine& l) {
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

Row ReadBillHeader(Db& db, QStringView table, QStringView numberColumn, const QString& number) {
    const auto r = db.first(u"select * from %1 where %2=?"_s.arg(table, numberColumn), {number});
    if (!r)
        throw refusal(u"单据【%1】已不存在，可能已被删除！"_s.arg(number));
    return *r;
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
            throw refusal(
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
            throw refusal(u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存为%5，少于本单据的数量%6，"
                          u"可能已售出、退货或调出，不能删除本单据！"_s.arg(
                              h.first->spmc, h.first->spbh, h.first->warehouse, h.first->supplier,
                              QString::number(held), QString::number(h.sl)));
    }
}

void RefuseSerialsBackInStock(Db& db, const QList<StockMove>& in) {
    for (const StockMove& m : in)
        if (m.serial() &&
            db.count(u"select count(*) from spch where ch_id=? and +spbh=?"_s, {m.chId, m.spbh}) > 0)
            throw refusal(u"串号“%1”（商品编号：%2）已重新入库，不能删除本单据！"_s.arg(m.chId, m.spbh));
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

    const Row header = ReadBillHeader(db, u"rkd", u"rkid", rkid);
    const QList<PurchaseLine> lines = readSavedLines(db, u"rkinfo", u"rkid", u"rkrq", rkid);
    RefuseStockMovedOn(db, moves(lines));

    // Backwards: each line's cost goes back from the stock the later lines left.
    QStringList codes;
    for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
        takeBackCostPrice(db, *l);
        TakeOutOfStock(db, l->move);
        if (!codes.contains(l->move.spbh))
            codes << l->move.spbh;
    }
    db.exec(u"delete from spzhd where djh=? and bj='rk'"_s, {rkid});
    // The last purchase is the newest receipt left; an item never received has none.
    for (const QString& code : codes) {
        const auto last = db.first(
            u"select dj, kdrq from spzhd where spbh=? and bj='rk' order by kdrq desc, id desc limit 1"_s,
            {code});
        db.exec(u"update kcxx set zjjj=?, zjjhrq=? where spbh=?"_s,
                {last ? QVariant(bindable(last->money(u"dj"))) : QVariant(),
                 last ? last->value(u"kdrq") : QVariant(), code});
    }

    db.exec(u"delete from ghsyfkinfo where rkid=?"_s, {rkid});
    TakeFromRunningAccount(db, SupplierPayables, header.text(u"ghs"),
                           headerMoney(header, u"yfje", u"yf", u"wfje"));
    deleteRows(db, u"rkinfo", lines);
    db.exec(u"delete from rkd where id=?"_s, {header.integer(u"id")});

    tx.commit();
}

void RemovePurchaseReturn(Db& db, const QString& thid) {
    Transaction tx(db);

    const Row header = ReadBillHeader(db, u"thd", u"thid", thid);
    const QList<PurchaseLine> lines = readSavedLines(db, u"thinfo", u"thid", u"thrq", thid);
    RefuseSerialsBackInStock(db, moves(lines));

    for (const PurchaseLine& l : lines)
        PutBackIntoStock(db, l.move, header.text(u"thrq"));
    db.exec(u"delete from spzhd where djh=? and bj='tk'"_s, {thid});
    db.exec(u"delete from ghsytkinfo where djid=?"_s, {thid});
    db.exec(u"delete from ghsytk where djid=? and djlx='退货单'"_s, {thid});
    TakeFromRunningAccount(db, SupplierRefunds, header.text(u"ghs"),
                           headerMoney(header, u"ytje", u"yt", u"wtje"));
    deleteRows(db, u"thinfo", lines);
    db.exec(u"delete from thd where id=?"_s, {header.integer(u"id")});

    tx.commit();
}
