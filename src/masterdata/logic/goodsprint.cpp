/*
 * Refills kcxx_temp from kcxx with one insert per id, so the rows are copied in the order of the
 * list.
 */
#include "masterdata/logic/goodsprint.h"

QList<qint64> FillKcxxTemp(Db& db, const QList<qint64>& kcxxIds) {
    if (db.count(QStringLiteral("select count(*) as temp_count from kcxx_temp")) > 0)
        db.exec(QStringLiteral("delete from kcxx_temp"));
    const QString copy = QStringLiteral(
        "insert into kcxx_temp (spbh,spmc,pyjm,peijian,dw,cd,bxsj,lbmc,kcsl,jj,sj,pfj,zjjj,zjjhrq,cbj,"
        "kcsx,kcxx,gdtc,sjtc,lrtc,bz) "
        "select spbh,spmc,pyjm,peijian,dw,cd,bxsj,lbmc,kcsl,jj,sj,pfj,zjjj,zjjhrq,cbj,"
        "kcsx,kcxx,gdtc,sjtc,lrtc,bz from kcxx where id=?");
    // An id whose insert copies no row has no goods item and is collected here.
    QList<qint64> gone;
    for (qint64 id : kcxxIds)
        if (db.exec(copy, {id}) == 0)
            gone << id;
    return gone;
}
