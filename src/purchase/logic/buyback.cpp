/*
 * Moves a serial's sold records out of the tables in SoldRecordTables into hgjl and back, using
 * the receipt number, source table name (bm) and old id (yid) kept there to return each row.
 */
#include "purchase/logic/buyback.h"

#include "app/logic/serials.h"
#include "app/logic/soldrecords.h"

using namespace Qt::StringLiterals;

void TakeOffItsCustomer(Db& db, const QString& rkid, const QString& chId) {
    for (const SoldRecordTable& r : SoldRecordTables) {
        db.write(
            u"insert into hgjl (rkid, bm, yid, %2) select ?, '%1', id, %2 from %1 where %3 order by id"_s.arg(
                r.table, r.columns, SerialIs(u"ch_id")),
            QVariantList{rkid} + SerialParamsOf(chId));
        // Uses the same condition as the copy, so it must come second.
        db.write(u"delete from %1 where %2"_s.arg(r.table, SerialIs(u"ch_id")), SerialParamsOf(chId));
    }
}

void PutBackWithItsCustomer(Db& db, const QString& rkid) {
    // An old id taken in the meantime is replaced by null instead of clashing.
    for (const SoldRecordTable& r : SoldRecordTables)
        db.write(u"insert into %1 (id, %2) select case when exists (select 1 from %1 t where t.id=h.yid) "
                 u"then null "
                 u"else h.yid end, %2 from hgjl h where h.rkid=? and h.bm='%1' order by h.id"_s.arg(
                     r.table, r.columns),
                 {rkid});
    db.write(u"delete from hgjl where rkid=?"_s, {rkid});
}
