#include "purchase/logic/receipt_save.h"

#include "app/logic/serials.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/buyback.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/movementcheck.h"

#include <QHash>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// What the goods item stood at before the line: the ledger keeps it, so that
// removing the receipt can put the cost price back.
struct CostBefore {
    QVariant cbj; // null for an item that never had one
    qint64 stock = 0;
};

// A line's new moving-average cost and what its item stood at before it.
struct LineCost {
    Currency cost;
    CostBefore before;
};

// The moving average over the stock before each line, rounded once. A
// stock of -S receiving S leaves nothing to divide by, and a stock below
// zero can move the average past what the file keeps: refuse the bill
// before anything is written, naming the item. Lines of one item build on
// each other, as they do in the save, so each item's stock and cost are
// read once and carried from line to line as the save's writes move them.
QList<LineCost> lineCosts(Db& db, const QList<DraftLine>& lines) {
    struct Stock {
        qint64 total = 0;
        qint64 rows = 0; // the stock update adds to every row of the code
        Currency cost;
        bool costless = true; // no cost price yet
    };
    QStringList codes;
    QList<QVariantList> each;
    for (const DraftLine& l : lines)
        if (!codes.contains(l.spbh)) {
            codes << l.spbh;
            each.append(QVariantList{l.spbh, l.spbh});
        }
    const QList<Result> read =
        db.queryEach(u"select count(*) as n, coalesce(sum(kcsl),0) as s, "
                     u"(select cbj from kcxx where spbh=?) as cbj from kcxx where spbh=?"_s,
                     each);
    QHash<QString, Stock> stocks;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const Row& r = read[i].rows.front();
        stocks.insert(codes[i], {r.integer(u"s"), r.integer(u"n"), r.money(u"cbj"), r.isNull(u"cbj")});
    }
    QList<LineCost> out;
    out.reserve(lines.size());
    int row = 0;
    for (const DraftLine& l : lines) {
        ++row;
        Stock& s = stocks[l.spbh];
        if (s.total != 0 && s.total + l.sl == 0)
            throw SaveRefused(
                u"商品“%1”（编号：%2）的库存总数为%3，入库%4后为0，无法计算成本价，不能保存！"_s.arg(
                    l.spmc, l.spbh, QString::number(s.total), QString::number(l.sl)),
                u"错误"_s, SaveRefused::Kind::Warning);
        LineCost c;
        c.before = {s.costless ? QVariant() : QVariant(bindable(s.cost)), s.total};
        s.cost = KeptFigure(
            GoodsNamed(l.spmc, l.spbh, row) + u"入库后的成本价"_s,
            [&] { return s.total == 0 ? l.price : (l.zje + s.cost * s.total) / (l.sl + s.total); },
            u"没有保存，请检查该行的进货价格和数量（该商品入库前的库存总数为%1，成本价为%2）。"_s.arg(
                QString::number(s.total), s.cost.toString()));
        c.cost = s.cost;
        s.costless = s.costless && s.rows == 0;
        s.total += l.sl * s.rows;
        out.append(c);
    }
    return out;
}

// A handset is in stock once: named on two lines it would come in twice;
// another computer may have received it, or taken it back, since its line
// was entered.
void refuseSerialsInStock(Db& db, const QList<DraftLine>& lines) {
    QStringList serials;
    for (const DraftLine& l : lines)
        serials << (l.serial() ? l.chId : QString());
    if (const auto dup = FirstDuplicateSerial(serials))
        throw SaveRefused(u"选择的入库商品中有重复串号：%1，请检查！"_s.arg(*dup));
    if (const auto inStock = FirstSerialInStock(db, serials))
        throw SaveRefused(u"串号“%1”已在库存中，不能保存！"_s.arg(*inStock), u"错误"_s,
                          SaveRefused::Kind::Warning);
    // A handset new to the shop comes in under a serial a person can tell
    // from every other.
    RefuseNewSerialFaults(db, serials);
}

} // namespace

ReceiptSaved saveReceipt(Db& db, const ReceiptHeader& header, const QList<qint64>& lineIds) {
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
        ReadDraftLines(db, ReceiptDrafts, lineIds, u"入库明细（id %1）已不存在，请重新打开入库单。"_s, false,
                       {{u"ghsxx", u"ghsmc", supplier, u"请选择供货商！"_s, u"所填写的供货商不存在！"_s},
                        {u"ckxx", u"ckmc", warehouse, u"请选择收货仓库！"_s, u"所填写的仓库不存在！"_s}});
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择入库明细商品！"_s);
    const Currency total = LinesTotal(lines, u"进货价格"_s);
    const BillMoney money =
        SplitBillMoney(mode, header.partPaid, total, u"部分付款金额不能大于总应付金额！"_s);
    const QList<LineCost> costs = lineCosts(db, lines);
    RefuseGoodsGone(db, lines);
    refuseSerialsInStock(db, lines);
    RefuseBroughtInBeforeLeaving(db, lines, header.date);
    RefuseRunningAccountPastRange(db, SupplierPayables, supplier, money);

    ReceiptSaved saved;
    saved.total = total;
    saved.billNo = BumpBillNoIfTaken(db, ReceiptNo, header.billNo);
    if (money.record)
        saved.paymentNo = BumpBillNoIfTaken(db, SupplierPaymentNo, header.paymentNo);
    const QString finalKey = saved.billNo + header.computerName;

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DraftLine& l = lines[i];
        if (l.serial()) {
            db.write(u"insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                     u"values (?,?,?,?,?,?,?,?,?,?)"_s,
                     {l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, l.chId, date, warehouse, supplier});
            // A handset sold here and bought back is no longer its customer's.
            TakeOffItsCustomer(db, saved.billNo, l.chId);
        }

        const LineCost& c = costs[i];
        db.write(u"update kcxx set kcsl=kcsl+?, zjjhrq=?, zjjj=?, cbj=? where spbh=?"_s,
                 {l.sl, date, bindable(l.price), bindable(c.cost), l.spbh});

        AddToHolding(db, l, l.sl, warehouse, supplier);

        db.write(
            u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, jsr, "
            u"czy, "
            u"ck, ghs, ch_id, qcbj, qkcsl) values ('rk','采购入库',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {saved.billNo, date, l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, bindable(l.price), l.sl,
             bindable(l.zje), handler, header.operatorName, warehouse, supplier,
             l.serial() ? QVariant(l.chId) : QVariant(), c.before.cbj, c.before.stock});

        WriteSavedLine(db, ReceiptDrafts.table, u"rkid=?, rkid_bak=?, rkrq=?, rkjsr=?, czy=?, ck=?, ghs=?"_s,
                       {saved.billNo, finalKey, date, handler, header.operatorName, warehouse, supplier}, l);
    }

    db.write(u"insert into rkd (rkid, rkrq, rkjsr, ghs, shck, fkfs, czy, bz, yfje, yf, wfje) "
             u"values (?,?,?,?,?,?,?,?,?,?,?)"_s,
             {saved.billNo, date, handler, supplier, warehouse, money.mode, header.operatorName, remark,
              bindable(money.due), bindable(money.settled), bindable(money.open)});

    if (money.record)
        db.write(
            u"insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, jsr, czy, bz, rkid) values (?,?,?,?,?,?,?,?)"_s,
            {saved.paymentNo, date, supplier, bindable(money.settled), handler, header.operatorName, remark,
             saved.billNo});

    AddToRunningAccount(db, SupplierPayables, supplier, money);
    RecordBillOrder(db, ReceiptMark, saved.billNo);

    tx.commit();
    return saved;
}
