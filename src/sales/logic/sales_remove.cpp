#include "sales/logic/sales_remove.h"

#include "app/logic/serials.h"

#include "kit/db/moneysum.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/movementcheck.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const BillTables Sales{.header = u"xsd",
                       .number = u"xsid",
                       .lines = u"xsinfo",
                       .lineDate = u"xsrq",
                       .lineWarehouse = u"chck",
                       .lineSupplier = u"ghs",
                       .linePrice = u"dj",
                       .lineSale = u"null",
                       .ledgerMark = u"xs",
                       .records = u"khyskinfo",
                       .recordsBill = u"xsid",
                       .book = {},
                       .party = u"khmc",
                       .account = CustomerReceivables};
const BillTables SalesReturns{.header = u"xsthd",
                              .number = u"tsid",
                              .lines = u"xsthinfo",
                              .lineDate = u"tsrq",
                              .lineWarehouse = u"shck",
                              .lineSupplier = u"null",
                              .linePrice = u"dj",
                              .lineSale = u"xsid",
                              .ledgerMark = u"ts",
                              .records = u"khyfkinfo",
                              .recordsBill = u"djid",
                              .book = u"khyfk",
                              .party = u"khmc",
                              .account = CustomerPayables};

SaveRefused returnedAlready(const StockMove& m) {
    return SaveRefused(
        u"商品编号：%1，商品名称：%2 已产生了销售退货业务，\n\n暂时不能删除与该商品相关的销售出库单！"_s.arg(
            m.spbh, m.spmc),
        u"提示"_s, SaveRefused::Kind::Error);
}

// Whatever came back of the sale shows in its returnable lines: a serial's
// row is gone, a line without serial has less left than was sold. A
// serial's row that a receipt took off when it bought the handset back is
// no return: the movement check names that receipt.
void refuseReturned(Db& db, const QString& xsid, const QList<SavedLine>& lines) {
    QHash<QString, qint64> sold; // goods code -> quantity of its lines without serial
    QList<const SavedLine*> firstOfCode;
    for (const SavedLine& l : lines) {
        if (l.move.serial()) {
            const QVariantList same = SerialParamsOf(l.move.chId) + QVariantList{xsid, l.move.spbh};
            if (db.count(u"select count(*) from xsjl where "_s + SerialIs(u"ch_id") +
                             u" and +xsid=? and +spbh=?"_s,
                         same) == 0 &&
                db.count(u"select count(*) from hgjl where "_s + SerialIs(u"ch_id") +
                             u" and +xsid=? and +spbh=? and +bm='xsjl'"_s,
                         same) == 0)
                throw returnedAlready(l.move);
            continue;
        }
        if (!sold.contains(l.move.spbh))
            firstOfCode << &l;
        sold[l.move.spbh] += l.move.sl;
    }
    for (const SavedLine* l : firstOfCode)
        if (db.scalar(
                  u"select coalesce(sum(sl),0) from xsjl where xsid=? and spbh=? and trim(coalesce(ch_id,''))=''"_s,
                  {xsid, l->move.spbh})
                .toLongLong() != sold[l->move.spbh])
            throw returnedAlready(l->move);
}

// The part of a returned line given back to one returnable sales line.
struct Portion {
    qint64 soldId = 0;
    QString supplier;
    qint64 sl = 0;
    Currency zje;
};

struct ReturnedLine {
    SavedLine line;
    Row sale;                // the sale's line of a serial
    qint64 soldId = 0;       // a serial's returnable row as it was, while that id is free
    QList<Portion> portions; // lines without serial, in the order of the sold lines' ids
};

// The return took each line without serial from the sale's rows without
// serial in id order, each row at most what was left of it. What a row gave
// is what was sold on it (the sale's lines of its supplier, in order) less
// what is left; the newest return gave last, so it is given back from the
// last rows, and its amounts split as the return split them.
void assignPortions(Db& db, QList<ReturnedLine>& lines, const QString& customer) {
    struct Sold {
        qint64 id;
        QString supplier;
        qint64 given;
    };
    QHash<QPair<QString, QString>, QList<Sold>> rows; // (sale, goods code) -> its rows
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        SavedLine& l = it->line;
        if (l.move.serial())
            continue;
        const QPair<QString, QString> key{l.sale, l.move.spbh};
        if (!rows.contains(key)) {
            QHash<QString, QList<qint64>> soldBySupplier;
            for (const Row& r :
                 db.query(u"select ghs, sl from saved_xsinfo where xsid=? and spbh=? and "
                          u"trim(coalesce(ch_id,''))='' and coalesce(xsrq,'')<>'' order by id"_s,
                          {l.sale, l.move.spbh})
                     .rows)
                soldBySupplier[r.text(u"ghs")] << r.integer(u"sl");
            QList<Sold> sold;
            for (const Row& r : db.query(u"select id, ghs, sl from xsjl where xsid=? and spbh=? and +khmc=? "
                                         u"and trim(coalesce(ch_id,''))='' order by id"_s,
                                         {l.sale, l.move.spbh, customer})
                                    .rows) {
                QList<qint64>& q = soldBySupplier[r.text(u"ghs")];
                const qint64 original = q.isEmpty() ? r.integer(u"sl") : q.takeFirst();
                sold.append({r.integer(u"id"), r.text(u"ghs"), qMax<qint64>(0, original - r.integer(u"sl"))});
            }
            if (sold.isEmpty())
                throw RemovalRefused(
                    u"销售单“%1”中已没有商品“%2”（编号：%3）的销售记录，不能删除本退货单！"_s.arg(
                        l.sale, l.move.spmc, l.move.spbh));
            rows.insert(key, sold);
        }

        QList<Sold>& sold = rows[key];
        QList<Portion> portions;
        qint64 toGive = l.move.sl;
        for (auto s = sold.rbegin(); s != sold.rend() && toGive > 0; ++s) {
            const qint64 give = qMin(toGive, s->given);
            if (give <= 0)
                continue;
            s->given -= give;
            toGive -= give;
            portions.prepend({s->id, s->supplier, give, {}});
        }
        if (toGive > 0)
            throw RemovalRefused(
                u"销售单“%1”中商品“%2”（编号：%3）的可退记录与本退货单不符，不能删除本退货单！"_s.arg(
                    l.sale, l.move.spmc, l.move.spbh));
        // A line of no quantity took its amount from the first row.
        if (portions.isEmpty())
            portions.append({sold.front().id, sold.front().supplier, 0, {}});
        Currency amountLeft = l.zje;
        for (int i = 0; i < portions.size(); ++i) {
            portions[i].zje = i + 1 == portions.size() ? amountLeft : l.price * portions[i].sl;
            amountLeft -= portions[i].zje;
        }
        it->portions = portions;
    }
}

// A later return of a sold line rests on the earlier ones: it took back the
// commission and the refund they left, and a line naming no row took from
// the rows they left, in id order. Removing an earlier one would leave it
// as it was worked, not as it would have been, so the removal is refused
// while a return of the same sold rows saved after it stands (returns are
// removed newest first). A later line depends on this return when it took
// from a row this return took from, or named no row of the same sale and
// goods item.
void refuseLaterReturnsOfTheSameLines(Db& db, const QString& tsid, const QString& tsrq,
                                      const QString& customer, const QList<ReturnedLine>& lines) {
    const qint64 order = BillOrder(db, SalesReturnMark, tsid);
    const auto savedAfter = [&](const QString& other, const QString& otherDate) {
        const qint64 o = BillOrder(db, SalesReturnMark, other);
        if (order > 0 && o > 0)
            return o > order;
        // Saved before the order was kept: one with a place came later; of
        // two without, one dated earlier is taken as saved earlier.
        if (order > 0)
            return false;
        return o > 0 || otherDate >= tsrq;
    };
    QSet<QString> asked;
    for (const ReturnedLine& r : lines) {
        const StockMove& m = r.line.move;
        if (m.serial() || asked.contains(r.line.sale + u'\x1f' + m.spbh))
            continue;
        asked.insert(r.line.sale + u'\x1f' + m.spbh);
        QSet<qint64> taken;
        for (const ReturnedLine& same : lines)
            if (!same.line.move.serial() && same.line.sale == r.line.sale && same.line.move.spbh == m.spbh)
                for (const Portion& p : same.portions)
                    taken.insert(p.soldId);
        for (const Row& o : db.query(u"select tsid, tsrq, coalesce(xsjlid,0) as xsjlid from saved_xsthinfo "
                                     u"where xsid=? and +spbh=? and +khmc=? and trim(coalesce(ch_id,''))='' "
                                     u"and +tsid<>? order by id"_s,
                                     {r.line.sale, m.spbh, customer, tsid})
                                .rows) {
            const qint64 named = o.integer(u"xsjlid");
            if ((named == 0 || taken.contains(named)) && savedAfter(o.text(u"tsid"), o.text(u"tsrq")))
                throw RemovalRefused(
                    u"商品“%1”（编号：%2）在销售单“%3”中的同一销售记录在本单之后又有销售退货单“%4”，"
                    u"请先删除该退货单，不能删除本单据！"_s.arg(m.spmc, m.spbh, r.line.sale,
                                                                o.text(u"tsid")));
        }
    }
}

} // namespace

void RemoveSalesOut(Db& db, const QString& xsid) {
    Transaction tx(db);

    const Row header = ReadBillHeader(db, Sales, xsid);
    const QList<SavedLine> lines = ReadSavedLines(db, Sales, xsid);
    refuseReturned(db, xsid, lines);
    QList<StockMove> moves;
    for (const SavedLine& l : lines)
        moves << l.move;
    RefuseLaterMovements(db, SalesMark, xsid, header.text(u"xsrq"), MovedBy(moves));
    const QList<CostRework> costs = PlanCostReworks(db, moves, -1, SalesMark, xsid);

    const QStringList dates = SerialDatesBefore(db, SalesMark, xsid, lines, header.text(u"xsrq"));
    RecordRemoval(db, SalesMark, xsid, MovedBy(moves));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SavedLine& l = lines[i];
        PutBackIntoStock(db, l.move, dates[i]);
        if (l.move.serial())
            db.write(u"delete from xsspinfo where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +xsid=?"_s,
                     SerialParamsOf(l.move.chId) + QVariantList{l.move.spbh, xsid});
    }
    for (const CostRework& c : costs)
        ApplyCostRework(db, c);
    db.write(u"delete from xsjl where xsid=?"_s, {xsid});
    db.write(u"delete from ygz_tc_info where dh=?"_s, {xsid});
    DeleteBillRows(db, Sales, header, lines);
    DropUnusedHoldings(db, MovedBy(moves));

    tx.commit();
}

// The parts the save recorded for the return's lines, by line id; empty for
// a return saved before they were kept.
static QHash<qint64, QList<Portion>> recordedPortions(Db& db, const QString& tsid) {
    QHash<qint64, QList<Portion>> parts;
    for (const Row& r :
         db.query(u"select thmxid, xsjlid, ghs, sl, zje from xsthjl where tsid=? order by id"_s, {tsid}).rows)
        parts[r.integer(u"thmxid")].append(
            {r.integer(u"xsjlid"), r.text(u"ghs"), r.integer(u"sl"), r.money(u"zje")});
    return parts;
}

void RemoveSalesReturn(Db& db, const QString& tsid) {
    Transaction tx(db);

    const Row header = ReadBillHeader(db, SalesReturns, tsid);
    const QString customer = header.text(u"khmc");
    const QString warehouse = header.text(u"shck");
    QList<ReturnedLine> lines;
    for (const SavedLine& l : ReadSavedLines(db, SalesReturns, tsid))
        lines.append({l, {}, 0, {}});

    // Everything that can refuse the removal comes before the first write.
    // First what was saved after it, judged on the serials and holdings the
    // return moved.
    const QHash<qint64, QList<Portion>> recorded = recordedPortions(db, tsid);
    if (recorded.isEmpty())
        assignPortions(db, lines, customer);
    else
        for (ReturnedLine& r : lines)
            if (!r.line.move.serial())
                r.portions = recorded.value(r.line.id);
    refuseLaterReturnsOfTheSameLines(db, tsid, header.text(u"tsrq"), customer, lines);
    QList<StockMove> moved;
    for (ReturnedLine& r : lines) {
        StockMove m = r.line.move;
        if (m.serial()) {
            m.supplier = db.scalar(u"select ghs from spzhd where "_s + SerialIs(u"ch_id") +
                                       u" and +djh=? and +bj='ts'"_s,
                                   SerialParamsOf(m.chId) << tsid)
                             .toString();
            moved << m;
        }
        for (const Portion& p : r.portions) {
            m.supplier = p.supplier;
            m.sl = p.sl;
            moved << m;
        }
    }
    RefuseLaterMovements(db, SalesReturnMark, tsid, header.text(u"tsrq"), MovedBy(moved));

    QList<StockMove> out;
    for (ReturnedLine& r : lines) {
        StockMove& m = r.line.move;
        if (!m.serial())
            continue;
        const auto inStock =
            db.first(u"select ghs from spch where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +ck=?"_s,
                     SerialParamsOf(m.chId) + QVariantList{m.spbh, warehouse});
        if (!inStock)
            throw RemovalRefused(
                u"串号“%1”（商品编号：%2）已不在仓库“%3”的库存里，可能已再次售出或调出，不能删除本退货单！"_s
                    .arg(m.chId, m.spbh, warehouse));
        m.supplier = inStock->text(u"ghs");
        // The returnable row the save deleted, when it was recorded.
        const QList<Portion> own = recorded.value(r.line.id);
        const qint64 ownId = own.isEmpty() ? 0 : own.front().soldId;
        const auto sale =
            db.first(u"select s.*, (select count(*) from xsjl where id=?) as taken from "
                     u"saved_xsinfo s where "_s +
                         SerialIs(u"s.ch_id") +
                         u" and +s.xsid=? and +s.spbh=? and coalesce(s.xsrq,'')<>'' order by s.id "
                         u"limit 1"_s,
                     QVariantList{ownId} + SerialParamsOf(m.chId) + QVariantList{r.line.sale, m.spbh});
        if (!sale)
            throw RemovalRefused(
                u"销售单“%1”中已没有串号“%2”（商品编号：%3）的销售明细，不能删除本退货单！"_s.arg(
                    r.line.sale, m.chId, m.spbh));
        r.sale = *sale;
        r.soldId = ownId != 0 && sale->integer(u"taken") == 0 ? ownId : 0;
        out << m;
    }
    for (const ReturnedLine& r : lines)
        for (const Portion& p : r.portions) {
            StockMove m = r.line.move;
            m.supplier = p.supplier;
            m.sl = p.sl;
            out << m;
        }
    RefuseStockMovedOn(db, out);
    RefuseStockUnderLaterProtection(db, out, SalesReturnMark, tsid, header.text(u"tsrq"));
    const QList<CostRework> costs = PlanCostReworks(db, out, +1, SalesReturnMark, tsid);

    RecordRemoval(db, SalesReturnMark, tsid, MovedBy(moved));
    for (const ReturnedLine& r : lines) {
        const StockMove& m = r.line.move;
        if (m.serial()) {
            TakeOutOfStock(db, m);
            // Sold again as the sale sold it (its texts as the save wrote them,
            // never null), its returnable line by the sale's operator, under
            // the id it had, so that the return picker lists it where it was.
            const Row& s = r.sale;
            const QString operatorName =
                db.scalar(u"select czy from xsd where xsid=?"_s, {s.text(u"xsid")}).toString();
            db.write(u"insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, "
                     u"cd, ch_id, dj) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                     {s.text(u"xsid"), s.text(u"xsrq"), s.text(u"xsjsr"), s.text(u"khmc"), s.text(u"chck"),
                      s.text(u"spbh"), s.text(u"spmc"), s.text(u"peijian"), s.text(u"ys"), s.text(u"dw"),
                      s.text(u"cd"), s.text(u"ch_id"), bindable(s.money(u"dj"))});
            const bool ownId = r.soldId != 0;
            QVariantList values;
            if (ownId)
                values << r.soldId;
            values << s.text(u"xsid") << s.text(u"xsrq") << s.text(u"xsjsr") << s.text(u"khmc")
                   << s.text(u"chck") << s.text(u"spbh") << s.text(u"spmc") << s.text(u"peijian")
                   << s.text(u"ys") << s.text(u"dw") << s.text(u"cd") << s.text(u"ch_id")
                   << bindable(s.money(u"dj")) << s.integer(u"sl") << bindable(s.money(u"zje"))
                   << operatorName << s.text(u"ghs");
            db.write(
                u"insert into xsjl (%1xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, "
                u"dj, sl, zje, czy, ghs) values (%2?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s.arg(
                    ownId ? u"id, "_s : QString(), ownId ? u"?,"_s : QString()),
                values);
            continue;
        }
        for (const Portion& p : r.portions) {
            StockMove part = m;
            part.supplier = p.supplier;
            part.sl = p.sl;
            TakeOutOfStock(db, part);
            db.write(u"update xsjl set sl=sl+? where id=?"_s, {p.sl, p.soldId});
            AddToMoney(db, u"xsjl", u"id", p.soldId, {{u"zje", p.zje}});
        }
    }
    for (const CostRework& c : costs)
        ApplyCostRework(db, c);
    db.write(u"delete from ygz_tc_info where dh=?"_s, {tsid});
    db.write(u"delete from xsthjl where tsid=?"_s, {tsid});
    QList<SavedLine> saved;
    for (const ReturnedLine& r : lines)
        saved << r.line;
    DeleteBillRows(db, SalesReturns, header, saved);
    DropUnusedHoldings(db, MovedBy(moved));

    tx.commit();
}
