/*
 * Books a sales bill in two layers. WriteSalesOut checks the lines against current stock, then
 * moves the stock and writes the commission, ledger, returnable rows, header and money. It opens
 * no transaction and leaves storing the bill's own lines to a callback. saveSalesOut supplies both
 * for a bill built from draft rows: it opens the transaction, reads the drafts, turns them into
 * saved lines through the callback and commits. Checks come before writes throughout, and later
 * steps use the bill number settled between the two, which may differ from the one the window
 * showed.
 */
#include "sales/logic/sales_save.h"

#include "app/logic/serials.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/movementcheck.h"
#include "sales/logic/commission.h"
#include "sales/logic/pos.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The lines were picked from stock that may have moved since (another sale,
// a transfer, a purchase return): a handset sold twice cannot be undone, so
// what is sold must still be here, in the holding it was picked from.
void refuseGoodsNoLongerHeld(Db& db, const QList<DraftLine>& lines, const QString& warehouse) {
    QStringList serials;
    // A line without serial goes in as an empty string, so whatever its chId holds is not compared
    // as a serial.
    for (const DraftLine& l : lines)
        serials << (l.serial() ? l.chId : QString());
    if (const auto dup = FirstDuplicateSerial(serials))
        throw SaveRefused(u"选择的销售商品中有重复串号：%1，请检查！"_s.arg(*dup));

    // Filled in step with `each`, so held[i] answers for withSerial[i]. The pointers refer into
    // `lines`, which must not change while they are in use.
    QList<const DraftLine*> withSerial;
    QList<QVariantList> each;
    for (const DraftLine& l : lines)
        if (l.serial()) {
            withSerial << &l;
            each.append(SerialParamsOf(l.chId) + QVariantList{l.spbh, warehouse, l.ghs});
        }
    // "+" keeps the planner on the serial's index: one model in one
    // warehouse can have thousands of handsets in stock.
    const QList<Result> held = db.queryEach(u"select count(*) from spch where "_s + SerialIs(u"ch_id") +
                                                u" and +spbh=? and +ck=? and +ghs=?"_s,
                                            each);
    // A count gives one row even when nothing matches, so front() is valid here and zero means the
    // handset is no longer in that warehouse under that supplier.
    for (qsizetype i = 0; i < withSerial.size(); ++i) {
        const DraftLine& l = *withSerial[i];
        if (held[i].rows.front().value(0).toLongLong() == 0)
            throw SaveRefused(
                u"串号“%1”（商品编号：%2）已不在仓库“%3”中供货商“%4”的库存里，可能已售出或调出，不能保存！"_s
                    .arg(l.chId, l.spbh, warehouse, l.ghs),
                u"错误"_s, SaveRefused::Kind::Warning);
    }
    // The lines of one holding, summed.
    if (const auto s = FirstShortHolding(db, lines, warehouse))
        throw SaveRefused(
            u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存为%5，少于销售数量%6，不能保存！"_s.arg(
                s->spmc, s->spbh, warehouse, s->ghs, QString::number(s->held), QString::number(s->wanted)),
            u"错误"_s, SaveRefused::Kind::Warning);
}

} // namespace

// Expects the caller to hold an open transaction, since it writes many tables and neither begins
// nor commits one. The names in the header are trimmed here, so stock is matched and rows are
// written under the same spelling. Returns the numbers actually used; collectionNo stays empty
// when no collection record is written.
SalesSaved WriteSalesOut(Db& db, const SalesHeader& header, const QList<DraftLine>& lines,
                         const SalesLineWriter& writeLine) {
    const QString customer = header.customer.trimmed();
    const QString warehouse = header.warehouse.trimmed();
    const QString handler = header.handler.trimmed();
    const QString mode = header.paymentMode.trimmed();
    const QString saleType = header.saleType.trimmed();
    const QString remark = header.remark.trimmed();
    const QString date = header.date.toString(u"yyyy-MM-dd"_s);

    // Everything that can refuse the bill comes before the first write. A
    // price below zero would sell goods for money paid out.
    const Currency total = LinesTotal(lines, u"销售单价"_s);
    const BillMoney money =
        SplitBillMoney(mode, header.partCollected, total, u"部分收款金额不能大于总应收金额！"_s);
    RefuseGoodsGone(db, lines);
    refuseGoodsNoLongerHeld(db, lines, warehouse);
    RefuseTakenOutBeforeArrival(db, lines, warehouse, header.date);
    QStringList codes;
    for (const DraftLine& l : lines)
        codes << l.spbh;
    // Read once: the sale moves no goods item's rates nor its cost price.
    const QHash<QString, CommissionRates> rates = ReadCommissionRates(db, codes);
    // AppendCommissionRow runs inside the write loop below, so amounts out of range have to be
    // refused here, while nothing has been written yet.
    for (const DraftLine& l : lines)
        RefuseCommissionPastRange(rates.value(l.spbh), l.spbh, l.spmc, l.sl, l.zje);
    RefuseRunningAccountPastRange(db, CustomerReceivables, customer, money);

    SalesSaved saved;
    saved.total = total;
    // A number already taken is replaced, so everything below must use saved.billNo and not
    // header.billNo; otherwise stock, ledger and header could stand under different bills.
    saved.billNo = BumpBillNoIfTaken(db, SalesNo, header.billNo);
    if (money.record)
        saved.collectionNo = BumpBillNoIfTaken(db, CustomerCollectionNo, header.collectionNo);

    // Each serial's date in stock, for a removal of the sale to put back.
    QList<QVariantList> serials;
    // One entry for each line with a serial, in line order. The write loop walks the answers with
    // nextSerial under the same condition, so both conditions must change together. For lines
    // serial, plain, serial there are two answers: the first line takes index 0, the plain line
    // takes none, the third takes index 1.
    for (const DraftLine& l : lines)
        if (l.serial())
            serials.append(SerialParamsOf(l.chId) + QVariantList{l.spbh, warehouse});
    const QString held = u"spch where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +ck=?"_s;
    // Must be read before the loop, which deletes these very rows from spch and their dates with
    // them.
    const QList<Result> inStockSince = db.queryEach(u"select rq from "_s + held, serials);
    qsizetype nextSerial = 0;
    for (const DraftLine& l : lines) {
        const QVariant serial = l.serial() ? QVariant(l.chId) : QVariant();
        QVariant serialDate;
        if (l.serial()) {
            const Result& since = inStockSince[nextSerial++];
            serialDate = since.empty() ? QVariant() : since.rows.front().value(0);
        }
        if (l.serial()) {
            // The supplier is not part of this match; refuseGoodsNoLongerHeld has already found
            // the serial under the line's supplier. The handset then moves to xsspinfo, from which
            // a return deletes it when it puts it back into spch.
            db.write(u"delete from "_s + held, SerialParamsOf(l.chId) + QVariantList{l.spbh, warehouse});
            db.write(u"insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, "
                     u"ch_id, dj) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                     {saved.billNo, date, handler, customer, warehouse, l.spbh, l.spmc, l.peijian, l.ys, l.dw,
                      l.cd, l.chId, bindable(l.price)});
        }
        // Each line subtracts on its own, so the earlier check has to work on sums: lines of 3 and
        // 4 from a holding of 6 would each fit, but are refused together as 7.
        db.write(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
                 {l.sl, l.spbh, warehouse, l.ghs});
        // A sale leaves the cost price as it is.
        db.write(u"update kcxx set kcsl=kcsl-? where spbh=?"_s, {l.sl, l.spbh});

        // Called once per line with the final bill number, inside the caller's transaction; an
        // exception thrown from it abandons the whole bill.
        writeLine(l, saved.billNo);

        // Comes before the ledger row because that row stores the profit worked out here.
        const CommissionAmounts c =
            AppendCommissionRow(db,
                                {header.date, warehouse, handler, customer, saved.billNo, l.spbh, l.spmc,
                                 l.peijian, l.ys, l.sl, l.price, l.zje},
                                rates.value(l.spbh));

        // Quantities and amounts are positive for a sale; a return writes them negated. The return
        // save also compares bj, djh and kh of a handset's latest row with the sale it is returned
        // from, so these must hold this bill's number and the trimmed customer.
        db.write(
            u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, lr, "
            u"jsr, czy, ck, kh, ch_id, ghs, qrq) values ('xs','销售出库',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {saved.billNo, date, l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, bindable(l.price), l.sl,
             bindable(l.zje), bindable(c.profit), handler, header.operatorName, warehouse, customer, serial,
             l.ghs, serialDate});

        // What can still be returned. A row without serial starts with the full quantity and
        // amount, and returns lower both: 5 pieces sold for 500, less a return of 2 for 200,
        // leaves 3 and 300. A row with a serial is deleted when the handset comes back.
        db.write(
            u"insert into xsjl (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, dj, "
            u"sl, zje, czy, ghs) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {saved.billNo, date, handler, customer, warehouse, l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd,
             serial, bindable(l.price), l.sl, bindable(l.zje), header.operatorName, l.ghs});
    }

    db.write(u"insert into xsd (xsid, xsrq, xsjsr, khmc, chck, fkfs, xslx, ysje, ys, wsje, czy, bz, jzid) "
             u"values (?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
             {saved.billNo, date, handler, customer, warehouse, money.mode, saleType, bindable(money.due),
              bindable(money.settled), bindable(money.open), header.operatorName, remark,
              header.checkout.isEmpty() ? QVariant() : QVariant(header.checkout)});

    if (money.record)
        db.write(
            u"insert into khyskinfo (skid, skrq, khmc, skje, jsr, czy, bz, xsid) values (?,?,?,?,?,?,?,?)"_s,
            {saved.collectionNo, date, customer, bindable(money.settled), handler, header.operatorName,
             remark, saved.billNo});

    // The matching range check ran before the first write, with the same account, customer and
    // money; keep the two calls in agreement.
    AddToRunningAccount(db, CustomerReceivables, customer, money);
    RecordBillOrder(db, SalesMark, saved.billNo);
    return saved;
}

// Each entry pairs the text for a name left empty with the text for one not in its list. The names
// are trimmed just as WriteSalesOut trims them, so the name checked is the name saved.
QList<ListedName> SalesOutNames(const SalesHeader& header) {
    return {{u"khxx", u"khmc", header.customer.trimmed(), u"请选择或填写客户名称！"_s,
             u"所填写的客户名称未登记，请在下拉列表中选取或点击“新增”按钮录入！"_s, u"提醒"_s,
             SaveRefused::Kind::Information},
            {u"ckxx", u"ckmc", header.warehouse.trimmed(), u"请选择出货仓库！"_s, u"所填写的仓库不存在！"_s}};
}

SalesSaved saveSalesOut(Db& db, const SalesHeader& header, const QList<qint64>& lineIds) {
    Transaction tx(db);
    const QList<DraftLine> lines =
        ReadDraftLines(db, SalesDrafts, lineIds, u"销售明细（id %1）已不存在，请重新打开销售出库单。"_s, true,
                       SalesOutNames(header));
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择销售明细商品！"_s);

    const QString warehouse = header.warehouse.trimmed();
    const QString handler = header.handler.trimmed();
    const QString customer = header.customer.trimmed();
    const QString date = header.date.toString(u"yyyy-MM-dd"_s);
    // The draft rows become the bill's lines.
    const SalesSaved saved = WriteSalesOut(db, header, lines, [&](const DraftLine& l, const QString& billNo) {
        // Both the number and the draft key are built from the billNo passed in, not from the
        // header, so a replaced number reaches the lines too.
        WriteSavedLine(db, SalesDrafts.table, u"xsid=?, xsid_bak=?, xsrq=?, xsjsr=?, czy=?, chck=?, khmc=?"_s,
                       {billNo, DraftKey(billNo, header.computerName), date, handler, header.operatorName,
                        warehouse, customer},
                       l);
    });
    // The till of this computer keeps nothing under a number saved here.
    MovePosRowsOffSavedNumber(db, saved.billNo, header.computerName);
    // Last on purpose: an exception from any step above leaves before the commit, so no part of
    // the bill is kept.
    tx.commit();
    return saved;
}
