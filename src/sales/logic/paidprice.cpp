#include "sales/logic/paidprice.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A sold line as its returns see it: the sale's rows of the goods item
// without serial (a return takes from them in turn, whatever supplier each
// was sold from), or the row of one serial.
struct SoldLine {
    Currency listPrice;
    qint64 sold = 0, left = 0; // pieces
    Currency paid, unrefunded;
};

SoldLine soldLine(Db& db, const QString& customer, const QString& saleNo, const QString& code,
                  const QString& serial) {
    const bool withSerial = !serial.trimmed().isEmpty();
    const QString rows = u"from xsjl where khmc=? and xsid=? and spbh=? and "_s +
                         (withSerial ? u"ch_id=?"_s : u"trim(coalesce(ch_id,''))=''"_s);
    QVariantList params{customer, saleNo, code};
    if (withSerial)
        params << serial.trimmed();
    const Row r = *db.first(u"select coalesce(sum(sl),0) as sl, coalesce(sum(zje),0) as zje, "
                            u"(select dj "_s +
                                rows + u" order by id limit 1) as dj "_s + rows,
                            params + params);
    SoldLine l{r.money(u"dj"), r.integer(u"sl"), r.integer(u"sl"), r.money(u"zje"), r.money(u"zje")};
    // The till keeps its discount (a percentage per line) only in the line
    // amount; `dj` stays its list price. What was paid is what is left of
    // the line plus what saved returns took from it, so a refund made at
    // another price does not move it. A serial's row goes when its piece
    // comes back, so what is left of it is all of it; the parts kept for a
    // serial's row name an id that a later row may take again, and count
    // for none.
    if (!withSerial) {
        const Row back = *db.first(
            u"select coalesce(sum(j.sl),0) as sl, coalesce(sum(j.zje),0) as zje from xsthjl j "
            u"join xsthinfo t on t.id=j.thmxid where j.xsjlid in (select id "_s +
                rows + u") and t.xsid=? and t.spbh=? and trim(coalesce(t.ch_id,''))=''"_s,
            params + QVariantList{saleNo, code});
        l.sold += back.integer(u"sl");
        l.paid += back.money(u"zje");
    }
    return l;
}

Currency unitPrice(const SoldLine& l) {
    if (l.sold <= 0)
        return l.listPrice;
    // Rounded once, half to even, as the till rounded the amount it charged;
    // a bill line without discount comes back to its price exactly.
    return l.paid / l.sold;
}

} // namespace

Currency PaidUnitPrice(Db& db, const Row& sold) {
    return unitPrice(soldLine(db, sold.text(u"khmc"), sold.text(u"xsid"), sold.text(u"spbh"),
                              sold.text(u"ch_id")));
}

RefundProposal ProposedRefund(Db& db, const QString& customer, const QString& saleNo, const QString& code,
                              const QString& serial, qint64 quantity) {
    const SoldLine l = soldLine(db, customer, saleNo, code, serial);
    const Currency price = unitPrice(l);
    if (l.sold <= 0 || quantity <= 0)
        return {price, price * quantity};
    const qint64 back = std::min(l.sold, l.sold - l.left + quantity);
    const Currency refunded = l.paid - l.unrefunded;
    return {price, std::max(Currency(), l.paid * back / l.sold - refunded)};
}
