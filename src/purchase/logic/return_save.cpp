#include "purchase/logic/return_save.h"

#include "app/logic/serials.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/movementcheck.h"

#include <QHash>

#include <algorithm>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The lines were picked from stock that may have moved since (a sale, a
// transfer, another return of the same handset): what is returned must
// still be here, from this supplier, in this warehouse. Gives each serial's
// date in stock, for a removal of the return to put back.
QHash<QString, QVariant> refuseGoodsNoLongerHeld(Db& db, const QList<DraftLine>& lines,
                                                 const QString& warehouse, const QString& supplier) {
    QStringList serials;
    for (const DraftLine& l : lines)
        serials << (l.serial() ? l.chId : QString());
    if (const auto dup = FirstDuplicateSerial(serials))
        throw SaveRefused(u"选择的退货商品中有重复串号：%1，请检查！"_s.arg(*dup));

    QHash<QString, qint64> wanted; // goods code -> quantity of all its lines
    QStringList order;
    QList<const DraftLine*> withSerial;
    QList<QVariantList> each;
    for (const DraftLine& l : lines) {
        if (l.serial()) {
            withSerial << &l;
            each.append(SerialParamsOf(l.chId) + QVariantList{l.spbh, warehouse, supplier});
        }
        if (!wanted.contains(l.spbh))
            order << l.spbh;
        wanted[l.spbh] += l.sl;
    }
    // "+" keeps the planner on the serial's index: one model in one
    // warehouse can have thousands of handsets in stock.
    const QList<Result> inStock = db.queryEach(
        u"select rq from spch where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +ck=? and +ghs=?"_s, each);
    QHash<QString, QVariant> since;
    for (qsizetype i = 0; i < withSerial.size(); ++i) {
        const DraftLine& l = *withSerial[i];
        if (inStock[i].empty())
            throw SaveRefused(
                u"串号“%1”（商品编号：%2）已不在仓库“%3”中供货商“%4”的库存里，可能已售出或调出，不能保存！"_s
                    .arg(l.chId, l.spbh, warehouse, supplier),
                u"错误"_s, SaveRefused::Kind::Warning);
        since.insert(l.chId, inStock[i].rows.front().value(0));
    }
    QList<QVariantList> holdings;
    for (const QString& code : order)
        holdings.append(QVariantList{code, warehouse, supplier});
    const QList<Result> held = db.queryEach(u"select count(*) as n, coalesce(sum(rksl),0) as s from sprkinfo "
                                            u"where spbh=? and ck=? and ghs=?"_s,
                                            holdings);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& code = order[i];
        const Row* r = &held[i].rows.front();
        const qint64 have = r->integer(u"s");
        if (r->integer(u"n") == 0 || have < wanted[code]) {
            const DraftLine& l =
                *std::find_if(lines.begin(), lines.end(), [&](const DraftLine& x) { return x.spbh == code; });
            throw SaveRefused(
                u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存为%5，少于退货数量%6，不能保存！"_s.arg(
                    l.spmc, code, warehouse, supplier, QString::number(r->integer(u"n") ? have : 0),
                    QString::number(wanted[code])),
                u"错误"_s, SaveRefused::Kind::Warning);
        }
    }
    return since;
}

} // namespace

Currency ProposedReturnPrice(Currency cost) {
    return std::max(cost, Currency());
}

ReturnSaved saveReturn(Db& db, const ReturnHeader& header, const QList<qint64>& lineIds) {
    const QString supplier = header.supplier.trimmed();
    const QString warehouse = header.warehouse.trimmed();
    const QString handler = header.handler.trimmed();
    const QString mode = header.paymentMode.trimmed();
    const QString remark = header.remark.trimmed();
    const QString date = header.date.toString(u"yyyy-MM-dd"_s);

    Transaction tx(db);

    // Everything that can refuse the bill comes before the first write. The
    // supplier and the warehouse, checked by the window, may have been
    // removed or renamed by another computer since.
    const QList<DraftLine> lines =
        ReadDraftLines(db, ReturnDrafts, lineIds, u"退货明细（id %1）已不存在，请重新打开退货单。"_s, false,
                       {{u"ghsxx", u"ghsmc", supplier, u"请选择供货商！"_s, u"所填写的供货商不存在！"_s},
                        {u"ckxx", u"ckmc", warehouse, u"请选择退货仓库！"_s, u"所填写的仓库不存在！"_s}});
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择要退货的明细商品！"_s);
    // A negative price would book the goods out with a positive amount.
    const Currency total = LinesTotal(lines, u"退货单价"_s);
    const BillMoney money =
        SplitBillMoney(mode, header.partRefunded, total, u"部分退款金额不能大于总应退金额！"_s);
    RefuseGoodsGone(db, lines);
    const QHash<QString, QVariant> serialDates = refuseGoodsNoLongerHeld(db, lines, warehouse, supplier);
    RefuseTakenOutBeforeArrival(db, lines, warehouse, header.date);
    RefuseMoneyDuePastRange(db, SupplierRefundBooks, supplier, money);

    ReturnSaved saved;
    saved.total = total;
    saved.billNo = BumpBillNoIfTaken(db, PurchaseReturnNo, header.billNo);
    if (money.record)
        saved.refundNo = BumpBillNoIfTaken(db, SupplierRefundNo, header.refundNo);
    const QString finalKey = DraftKey(saved.billNo, header.computerName);

    for (const DraftLine& l : lines) {
        // The serial's date in stock, for a removal of the return to put back.
        const QVariant serialDate = l.serial() ? serialDates.value(l.chId) : QVariant();
        if (l.serial())
            db.write(u"delete from spch where "_s + SerialIs(u"ch_id") +
                         u" and +spbh=? and +ck=? and +ghs=?"_s,
                     SerialParamsOf(l.chId) + QVariantList{l.spbh, warehouse, supplier});
        db.write(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
                 {l.sl, l.spbh, warehouse, supplier});
        // A return leaves the cost price and the last purchase as they are.
        db.write(u"update kcxx set kcsl=kcsl-? where spbh=?"_s, {l.sl, l.spbh});

        // Quantity and amount negated so that the ledger sums give net figures.
        db.write(
            u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, jsr, "
            u"czy, ck, ghs, ch_id, qrq) values ('tk','采购退货',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {saved.billNo, date, l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, bindable(l.price), -l.sl,
             bindable(-l.zje), handler, header.operatorName, warehouse, supplier,
             l.serial() ? QVariant(l.chId) : QVariant(), serialDate});

        WriteSavedLine(db, ReturnDrafts.table, u"thid=?, thid_bak=?, thrq=?, thjsr=?, czy=?, ck=?, ghs=?"_s,
                       {saved.billNo, finalKey, date, handler, header.operatorName, warehouse, supplier}, l);
    }

    db.write(u"insert into thd (thid, thrq, thjsr, ghs, thck, tkfs, czy, bz, ytje, yt, wtje) "
             u"values (?,?,?,?,?,?,?,?,?,?,?)"_s,
             {saved.billNo, date, handler, supplier, warehouse, money.mode, header.operatorName, remark,
              bindable(money.due), bindable(money.settled), bindable(money.open)});

    WriteSupplierRefundDue(db,
                           {u"退货单"_s, saved.billNo, saved.refundNo, date, supplier, money.mode, handler,
                            header.operatorName, remark},
                           money);
    RecordBillOrder(db, PurchaseReturnMark, saved.billNo);

    tx.commit();
    return saved;
}
