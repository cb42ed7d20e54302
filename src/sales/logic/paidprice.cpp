#include "sales/logic/paidprice.h"

using namespace Qt::StringLiterals;

Currency PaidUnitPrice(Db& db, const Row& sold) {
    // The till keeps its discount (a percentage per line) only in the line
    // amount; `dj` stays its list price. What was paid for a piece is the
    // amount over the quantity of the line as it was sold: what is left of
    // it plus what saved returns took from it, so a refund made at another
    // price does not move it. A serial's row goes when its piece comes back,
    // so what is left of it is all of it; the parts kept for a serial's row
    // name an id that a later row may take again, and count for none.
    qint64 sl = sold.integer(u"sl");
    Currency zje = sold.money(u"zje");
    if (sold.text(u"ch_id").trimmed().isEmpty()) {
        const auto back =
            db.first(u"select coalesce(sum(j.sl),0) as sl, coalesce(sum(j.zje),0) as zje from xsthjl j "
                     u"join xsthinfo t on t.id=j.thmxid where j.xsjlid=? and t.xsid=? and t.spbh=? and "
                     u"trim(coalesce(t.ch_id,''))=''"_s,
                     {sold.integer(u"id"), sold.text(u"xsid"), sold.text(u"spbh")});
        sl += back->integer(u"sl");
        zje += back->money(u"zje");
    }
    if (sl <= 0)
        return sold.money(u"dj");
    // Rounded once, half to even, as the till rounded the amount it charged;
    // a bill line without discount comes back to its price exactly.
    return zje / sl;
}
