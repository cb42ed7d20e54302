/*
 * Saves a stock transfer and adds picked goods to its draft. The save works in one transaction
 * that runs from trimmed texts through the checks to the stock moves, and the header row in dbd is
 * written after its lines. A SaveRefused thrown on the way skips the commit. The picker's copy has
 * to come first, since the save reads the draft rows it leaves in dbinfo.
 */
#include "stock/logic/transfer_save.h"

#include "kit/db/saverefused.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/movementcheck.h"
#include "stock/logic/transfer_moves.h"

using namespace Qt::StringLiterals;

QString saveTransfer(Db& db, const TransferHeader& header, const QList<qint64>& lineIds) {
    const QString source = header.source.trimmed();
    const QString destination = header.destination.trimmed();
    const QString handler = header.handler.trimmed();
    const QString remark = header.remark.trimmed();
    const QString date = header.date.toString(u"yyyy-MM-dd"_s);

    Transaction tx(db);
    db.nameSave(u"保存库存调拨单"_s);

    // Everything that can refuse the bill comes before the first write.
    if (source.isEmpty())
        throw SaveRefused(u"请选择要调出的仓库！"_s);
    if (destination.isEmpty())
        throw SaveRefused(u"请选择要调入的仓库！"_s);
    // Compared after trimming, so "A " and "A" count as the same warehouse.
    if (source == destination)
        throw SaveRefused(u"调出仓库与调入仓库不能相同！"_s);
    // Both warehouses, checked by the window, may have been removed or
    // renamed by another computer since.
    const QList<DraftLine> lines = ReadDraftLines(
        db, TransferDrafts, lineIds, u"调拨明细（id %1）已不存在，请重新打开调拨单。"_s, true,
        {{u"ckxx", u"ckmc", source, u"请选择要调出的仓库！"_s, u"所填写的仓库不存在！"_s},
         {u"ckxx", u"ckmc", destination, u"请选择要调入的仓库！"_s, u"所填写的仓库不存在！"_s}});
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择调拨明细商品！"_s);
    RefuseGoodsGone(db, lines);
    QStringList serials;
    // One entry per draft line; a line without a serial adds a null string.
    for (const DraftLine& l : lines)
        serials << (l.serial() ? l.chId : QString());
    if (const auto dup = FirstDuplicateSerial(serials))
        throw SaveRefused(u"选择的调拨商品中有重复串号：%1，请检查！"_s.arg(*dup));
    RefuseSerialsNotIn(db, lines, source,
                       u"串号“%1”（商品编号：%2）已不在调出仓库“%3”中，可能已售出或调出，不能保存！"_s);
    RefuseShortHoldings(
        db, lines, source,
        u"商品“%1”（编号：%2）在调出仓库“%3”中供货商“%4”的库存为%5，少于调拨数量%6，不能保存！"_s);
    RefuseTakenOutBeforeArrival(db, lines, source, header.date);
    RefuseBroughtInBeforeLeaving(db, lines, header.date);

    // The number may change here, so the key and all rows below use billNo; header.billNo may
    // already belong to another bill.
    const QString billNo = BumpBillNoIfTaken(db, TransferNo, header.billNo);
    const QString finalKey = DraftKey(billNo, header.computerName);

    for (const DraftLine& l : lines) {
        MoveTransferLine(db, l, source, destination);
        WriteSavedLine(db, TransferDrafts.table, u"dbid=?, dbid_bak=?, dbrq=?, jsr=?, czy=?"_s,
                       {billNo, finalKey, date, handler, header.operatorName}, l);
    }
    db.write(u"insert into dbd (dbid, dbrq, dcck, drck, jsr, bz, czy) values (?,?,?,?,?,?,?)"_s,
             {billNo, date, source, destination, handler, remark, header.operatorName});
    RecordBillOrder(db, TransferMark, billNo);

    tx.commit();
    return billNo;
}

int CopyTransferPicks(Db& db, const QString& billNo, const QString& draftKey, const QString& source,
                      const QString& computer) {
    Transaction tx(db);
    db.nameSave(u"把选好的商品加入调拨单"_s);
    const int copied = CopyStagedLines(db, TransferDrafts, billNo, draftKey, computer);
    // Rows that already have a source keep it, so goods picked earlier from another warehouse
    // under the same draft key are not relabelled.
    db.write(u"update dbinfo set dcck=? where dbid_bak=? and dcck is null"_s, {source.trimmed(), draftKey});
    tx.commit();
    return copied;
}
