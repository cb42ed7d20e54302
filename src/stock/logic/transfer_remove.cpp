#include "stock/logic/transfer_remove.h"

#include "kit/db/saverefused.h"
#include "stock/logic/transfer_moves.h"
#include "stock/logic/transfer_save.h"

using namespace Qt::StringLiterals;

void removeTransfer(Db& db, const QString& billNo) {
    Transaction tx(db);

    const auto bill = db.first(u"select dcck, drck from dbd where dbid=?"_s, {billNo});
    if (!bill)
        throw SaveRefused(u"库存调拨单【%1】已不存在，请刷新后再试。"_s.arg(billNo));
    const QString source = bill->text(u"dcck");
    const QString destination = bill->text(u"drck");
    // Another computer's draft lines can carry the same number until its own
    // save moves them on; they have no date yet and are not this bill's.
    QList<qint64> ids;
    for (const Row& r :
         db.query(u"select id from saved_dbinfo where dbid=? order by id"_s, {billNo}).rows)
        ids << r.integer(u"id");
    const QList<DraftLine> lines =
        ReadDraftLines(db, TransferDrafts, ids, u"调拨明细（id %1）已不存在。"_s, true);

    // Only what is still where the transfer put it can go back.
    RefuseSerialsNotIn(
        db, lines, destination,
        u"串号“%1”（商品编号：%2）已不在调入仓库“%3”中，可能已售出或调出，不能删除本调拨单！"_s);
    // A serial a later transfer moved on and back stands where that one put
    // it: taking this one back would leave it where no movement did.
    for (const DraftLine& l : lines)
        if (l.serial() && db.first(u"select 1 from saved_dbinfo where ch_id=? and id>?"_s,
                                   {l.chId.trimmed(), l.id}))
            throw SaveRefused(u"串号“%1”（商品编号：%2）在本调拨单之后又被调拨过，不能删除本调拨单！"_s.arg(
                                  l.chId.trimmed(), l.spbh),
                              u"错误"_s, SaveRefused::Kind::Warning);
    // A serial sold or returned from the destination and brought back in
    // since stands where that bill put it. Dates go only to the day: a
    // ledger row there on the transfer's own day counts as later.
    for (const DraftLine& l : lines)
        if (l.serial() && db.first(u"select 1 from spzhd z join dbd d on d.dbid=? where z.ch_id=? and "
                                   u"z.ck=? and z.kdrq>=d.dbrq"_s,
                                   {billNo, l.chId.trimmed(), destination}))
            throw SaveRefused(u"串号“%1”（商品编号：%2）在本调拨单之后又有出入库业务，不能删除本调拨单！"_s.arg(
                                  l.chId.trimmed(), l.spbh),
                              u"错误"_s, SaveRefused::Kind::Warning);
    RefuseShortHoldings(
        db, lines, destination,
        u"商品“%1”（编号：%2）在调入仓库“%3”中供货商“%4”的库存为%5，少于调回数量%6，不能删除本调拨单！"_s);

    for (const DraftLine& l : lines)
        MoveTransferLine(db, l, destination, source);
    db.exec(u"delete from dbinfo where id in (select id from saved_dbinfo where dbid=?)"_s, {billNo});
    db.exec(u"delete from dbd where dbid=?"_s, {billNo});

    tx.commit();
}
