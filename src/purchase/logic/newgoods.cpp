/*
 * Puts a new goods item into the catalogue and enters its draft lines in the same transaction,
 * leaving stock and cost price for saveReceipt to set.
 */
#include "purchase/logic/newgoods.h"

#include "kit/text/serial.h"

using namespace Qt::StringLiterals;

bool AddNewGoodsWithDrafts(Db& db, const GoodsItem& item, const NewGoodsLine& line, const QString& billNo,
                           const QString& draftKey) {
    // The check and the rows in one transaction: another computer adding the
    // same code meanwhile waits, then finds it taken.
    Transaction tx(db);
    db.nameSave(u"新增商品并加入单据"_s);
    if (GoodsCodeExists(db, item.spbh))
        return false;
    // The column list leaves out cbj: lineCosts reads a null there as no cost price yet, and with
    // stock 0 the first receipt's price becomes the cost.
    db.write(
        u"insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, bxsj, lbmc, kcsl, jj, sj, pfj, kcsx, kcxx, "
        u"gdtc, sjtc, lrtc, bz) values (?,?,?,?,?,?,?,?,0,?,?,?,?,?,?,?,?,?)"_s,
        {item.spbh, item.spmc, item.pyjm, item.peijian, item.dw, item.cd, item.bxsj, item.lbmc,
         bindable(item.jj), bindable(item.sj), bindable(item.pfj), item.kcsx, item.kcxx, bindable(item.gdtc),
         bindable(item.sjtc), bindable(item.lrtc), item.bz});
    const QString insert =
        u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, peijian, dw, cd, ys, jhj, sl, zje, ch_id) "
        u"values (?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    // The line total is worked out here, so 3 pieces at 100 store 300; a null serial marks goods
    // counted by quantity.
    auto draft = [&](qint64 quantity, const QVariant& serial) {
        db.write(insert, {billNo, draftKey, item.spbh, item.spmc, item.peijian, item.dw, item.cd, line.colour,
                          bindable(line.price), quantity, bindable(line.price * quantity), serial});
    };
    if (line.serials.isEmpty())
        draft(line.quantity, QVariant());
    // With serials given, line.quantity is ignored: three serials make three rows of 1.
    for (const QString& serial : line.serials)
        draft(1, NormalSerial(serial));
    tx.commit();
    return true;
}
