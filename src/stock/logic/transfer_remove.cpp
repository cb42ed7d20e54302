#include "stock/logic/transfer_remove.h"

#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/movementcheck.h"
#include "stock/logic/transfer_moves.h"
#include "stock/logic/transfer_save.h"

using namespace Qt::StringLiterals;

void removeTransfer(Db& db, const QString& billNo) {
    Transaction tx(db);

    const auto bill = db.first(u"select dcck, drck, dbrq from dbd where dbid=?"_s, {billNo});
    if (!bill)
        throw SaveRefused(u"库存调拨单【%1】已不存在，请刷新后再试。"_s.arg(billNo));
    const QString source = bill->text(u"dcck");
    const QString destination = bill->text(u"drck");
    // Another computer's draft lines can carry the same number until its own
    // save moves them on; they have no date yet and are not this bill's.
    QList<qint64> ids;
    for (const Row& r : db.query(u"select id from saved_dbinfo where dbid=? order by id"_s, {billNo}).rows)
        ids << r.integer(u"id");
    const QList<DraftLine> lines =
        ReadBillLines(db, TransferDrafts, ids, u"调拨明细（id %1）已不存在。"_s, true);

    // Nothing saved after it may have moved its serials or holdings (a
    // handset moved on and back stands on the bills between); and only what
    // is still where the transfer put it can go back.
    QList<MovedGoods> moved;
    for (const DraftLine& l : lines) {
        if (l.serial())
            moved.append({l.spbh, l.spmc, l.chId, destination, l.ghs});
        moved.append({l.spbh, l.spmc, {}, source, l.ghs});
        moved.append({l.spbh, l.spmc, {}, destination, l.ghs});
    }
    RefuseLaterMovements(db, TransferMark, billNo, bill->text(u"dbrq"), moved);
    RefuseSerialsNotIn(
        db, lines, destination,
        u"串号“%1”（商品编号：%2）已不在调入仓库“%3”中，可能已售出或调出，不能删除本调拨单！"_s);
    RefuseShortHoldings(
        db, lines, destination,
        u"商品“%1”（编号：%2）在调入仓库“%3”中供货商“%4”的库存为%5，少于调回数量%6，不能删除本调拨单！"_s);

    RecordRemoval(db, TransferMark, billNo, moved);
    for (const DraftLine& l : lines)
        MoveTransferLine(db, l, destination, source);
    db.write(u"delete from dbinfo where id in (select id from saved_dbinfo where dbid=?)"_s, {billNo});
    db.write(u"delete from dbd where dbid=?"_s, {billNo});
    db.write(u"delete from djxh where djh=? and bj=?"_s, {billNo, TransferMark.toString()});
    DropUnusedHoldings(db, moved);

    tx.commit();
}
