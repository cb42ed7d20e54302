/*
 * Works out refunds from stored sale rows by first rebuilding each row as it stood before any
 * return. The readers select rows of `xsjl`, and `soldRowsOf` turns them into `SoldRow` values,
 * adding the recorded returns back in. The price and refund arithmetic then runs on those values
 * in memory, and nothing here writes to the database. Both `ProposedRefund` forms end in that
 * arithmetic, one for a known row and one that first finds the rows.
 */
#include "sales/logic/paidprice.h"

#include "app/logic/serials.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString SoldRowColumns = u"id, khmc, xsid, spbh, ch_id, ghs, xsjsr, dj, sl, zje"_s;

const QString ReturnedOfRow = u"select j.sl as sl, j.zje as zje "
                              u"from xsthjl j join xsthinfo t on t.id=j.thmxid "
                              u"where j.xsjlid=? and trim(coalesce(t.ch_id,''))=''"_s;

SoldRow soldRowWithout(const Row& r) {
    SoldRow s;
    s.id = r.integer(u"id");
    s.customer = r.text(u"khmc");
    s.saleNo = r.text(u"xsid");
    s.code = r.text(u"spbh");
    s.serial = r.text(u"ch_id").trimmed();
    s.supplier = r.text(u"ghs");
    s.salesman = r.text(u"xsjsr");
    s.listPrice = r.money(u"dj");
    s.sold = s.left = r.integer(u"sl");
    s.paid = s.unrefunded = r.money(u"zje");
    return s;
}

// A refund made at another price than the one paid does not move what was
// paid. The parts kept for a serial's row name an id that a later row may
// take again, and count for none. Row by row: a sum of the stored REALs
// drifts from the exact one. The returns of every row are read at once.
QList<SoldRow> soldRowsOf(Db& db, const QList<Row>& rows) {
    QList<SoldRow> out;
    QList<QVariantList> each;
    for (const Row& r : rows) {
        out << soldRowWithout(r);
        if (!out.back().hasSerial())
            each.append(QVariantList{out.back().id});
    }
    const QList<Result> returned = db.queryEach(ReturnedOfRow, each);
    // Results pair with rows by position, so `next` advances only for rows without serial, the
    // same test that filled `each`.
    qsizetype next = 0;
    for (SoldRow& s : out) {
        if (s.hasSerial())
            continue;
        for (const Row& back : returned[next++].rows) {
            // Only `sold` and `paid` grow; `left` and `unrefunded` keep the row's present figures.
            // With 3 pieces at 270 left and a return of 2 for 180, the row was 5 pieces for 450.
            s.sold += back.integer(u"sl");
            s.paid += back.money(u"zje");
        }
    }
    return out;
}

} // namespace

Currency SoldRow::unitPrice() const {
    return sold <= 0 ? listPrice : paid / sold;
}

Currency SoldRow::refundFor(qint64 quantity) const {
    if (sold <= 0 || quantity <= 0)
        return unitPrice() * quantity;
    // Capped at `sold`, so asking for more than is left refunds only the remainder.
    const qint64 back = std::min(sold, sold - left + quantity);
    // Working from the running total absorbs rounding. Three pieces paid 100 refund 33.3333, then
    // 66.6667 - 33.3333 = 33.3334, then 100 - 66.6667 = 33.3333. Where earlier refunds exceed the
    // share, the result is zero, not negative.
    return std::max(Currency(), paid * back / sold - (paid - unrefunded));
}

// `sold` and `paid` stay as they are, so the unit price holds while the next `refundFor` counts
// these pieces as back.
void SoldRow::takeBack(qint64 quantity, Currency amount) {
    left -= quantity;
    unrefunded -= amount;
}

std::optional<SoldRow> ReadSoldRow(Db& db, qint64 id) {
    if (const auto r = db.first(u"select "_s + SoldRowColumns + u" from xsjl where id=?"_s, {id}))
        return soldRowsOf(db, {*r}).front();
    return std::nullopt;
}

QList<std::optional<SoldRow>> ReadSoldRows(Db& db, const QList<qint64>& ids) {
    QList<QVariantList> each;
    for (qint64 id : ids)
        each.append(QVariantList{id});
    QList<Row> found;
    QList<bool> there;
    for (const Result& r : db.queryEach(u"select "_s + SoldRowColumns + u" from xsjl where id=?"_s, each)) {
        there << !r.empty();
        if (!r.empty())
            found << r.rows.front();
    }
    const QList<SoldRow> rows = soldRowsOf(db, found);
    QList<std::optional<SoldRow>> out;
    // `rows` holds found rows only; with the second of three ids missing, the answers are
    // `rows[0]`, nothing, `rows[1]`.
    qsizetype next = 0;
    for (bool is : there)
        out << (is ? std::optional<SoldRow>(rows[next++]) : std::nullopt);
    return out;
}

QList<SoldRow> ReadSoldRows(Db& db, const QString& customer, const QString& saleNo, const QString& code) {
    // The unary plus keeps SQLite from using an index on `khmc`, leaving the search to the other
    // columns.
    return soldRowsOf(db, db.query(u"select "_s + SoldRowColumns +
                                       u" from xsjl where xsid=? and spbh=? and +khmc=? "
                                       u"and trim(coalesce(ch_id,''))='' order by id"_s,
                                   {saleNo, code, customer})
                              .rows);
}

// Falls back to the list price when the row no longer exists.
Currency PaidUnitPrice(Db& db, const Row& sold) {
    if (const auto s = ReadSoldRow(db, sold.integer(u"id")))
        return s->unitPrice();
    return sold.money(u"dj");
}

RefundProposal ProposedRefund(Db& db, qint64 soldRow, qint64 quantity) {
    const auto s = ReadSoldRow(db, soldRow);
    if (!s)
        return {};
    return {s->unitPrice(), s->refundFor(quantity)};
}

RefundProposal ProposedRefund(Db& db, const QString& customer, const QString& saleNo, const QString& code,
                              const QString& serial, qint64 quantity) {
    if (!serial.trimmed().isEmpty()) {
        const auto r = db.first(u"select id from xsjl where "_s + SerialIs(u"ch_id") +
                                    u" and +xsid=? and +spbh=? and +khmc=? order by id limit 1"_s,
                                SerialParamsOf(serial) + QVariantList{saleNo, code, customer});
        return r ? ProposedRefund(db, r->integer(u"id"), quantity) : RefundProposal{};
    }
    QList<SoldRow> rows = ReadSoldRows(db, customer, saleNo, code);
    if (rows.isEmpty())
        return {};
    // The first row's price is shown even where later rows were paid at another. Returning 4 from
    // rows with 2 left at 10 and 1 left at 8, none returned before, gives 20 + 8, plus 10 for the
    // extra piece: 38.
    RefundProposal p{rows.front().unitPrice(), {}};
    for (SoldRow& s : rows) {
        const qint64 take = std::min(quantity, std::max<qint64>(0, s.left));
        if (take <= 0)
            continue;
        p.amount += s.refundFor(take);
        quantity -= take;
    }
    // Pieces beyond what is left are priced as paid.
    return {p.unitPrice, p.amount + p.unitPrice * quantity};
}
