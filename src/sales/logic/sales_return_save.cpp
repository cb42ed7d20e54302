#include "sales/logic/sales_return_save.h"

#include "app/logic/savedlines.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/movementcheck.h"
#include "sales/logic/commission.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The part of a returned line taken from one returnable sales line (`xsjl`).
struct Portion {
    qint64 soldId = 0;
    QString supplier;
    qint64 sl = 0;
    Currency zje;
};

struct Line {
    qint64 id = 0;
    QString spbh, spmc, peijian, ys, dw, cd, chId, gmjsr, xsid;
    Currency dj, zje;
    qint64 sl = 0;
    QList<Portion> portions; // in the order of the sold lines' ids; one for a serial
    bool serial() const { return !chId.trimmed().isEmpty(); }
};

QList<Line> readLines(Db& db, const QList<qint64>& ids) {
    QList<Line> lines;
    lines.reserve(ids.size());
    for (qint64 id : ids) {
        // Only a line not saved yet: an id the window still holds after a
        // restore may name another return's saved line.
        const auto r = db.first(u"select spbh, spmc, peijian, ys, dw, cd, ch_id, gmjsr, xsid, dj, zje, sl "
                                u"from xsthinfo where id=? and "_s + SavedSalesReturnLines.draft(),
                                {id});
        if (!r)
            throw DbError(u"销售退货明细（id %1）已不存在，请重新打开销售退货单。"_s.arg(id));
        Line l{id,
               r->text(u"spbh"),
               r->text(u"spmc"),
               r->text(u"peijian"),
               r->text(u"ys"),
               r->text(u"dw"),
               r->text(u"cd"),
               r->text(u"ch_id").trimmed(),
               r->text(u"gmjsr"),
               r->text(u"xsid"),
               r->money(u"dj"),
               r->money(u"zje"),
               r->integer(u"sl"),
               {}};
        lines.append(l);
    }
    return lines;
}

SaveRefused refusal(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

// Singles out the sold lines each returned line comes back from, refusing
// what was returned already (by another draft or computer): a serial must
// still be with the customer and its returnable line still there; lines
// without serial of one sale and goods item share what is left of that
// sale's rows without serial, taken in id order, each row at most its own
// quantity, so stock goes back to the supplier each row was sold from.
void assignSoldLines(Db& db, QList<Line>& lines, const QString& customer) {
    QStringList serials;
    for (const Line& l : lines)
        serials << l.chId;
    if (const auto dup = FirstDuplicateSerial(serials))
        throw SaveRefused(u"选择的退货商品中有重复串号：%1，请检查！"_s.arg(*dup));

    struct Sold {
        qint64 id;
        QString supplier;
        qint64 left;
    };
    QHash<QPair<QString, QString>, QList<Sold>> unserialised; // (sale, goods code) -> rows left
    QHash<QPair<QString, QString>, qint64> wanted;
    for (const Line& l : lines)
        if (!l.serial())
            wanted[{l.xsid, l.spbh}] += l.sl;

    for (Line& l : lines) {
        if (l.serial()) {
            if (db.count(u"select count(*) from spch where ch_id=? and +spbh=?"_s, {l.chId, l.spbh}) > 0)
                throw refusal(
                    u"串号“%1”（商品编号：%2）已在库存中，可能已经退货，不能保存！"_s.arg(l.chId, l.spbh));
            const auto r =
                db.first(u"select id, ghs from xsjl where ch_id=? and +xsid=? and +spbh=? and +khmc=? "
                         u"order by id limit 1"_s,
                         {l.chId, l.xsid, l.spbh, customer});
            if (!r)
                throw refusal(
                    u"串号“%1”（商品编号：%2）在客户“%3”的销售单“%4”中已没有可退记录，不能保存！"_s.arg(
                        l.chId, l.spbh, customer, l.xsid));
            l.portions = {{r->integer(u"id"), r->text(u"ghs"), l.sl, l.zje}};
            continue;
        }

        const QPair<QString, QString> key{l.xsid, l.spbh};
        if (!unserialised.contains(key)) {
            QList<Sold> rows;
            qint64 left = 0;
            for (const Row& r : db.query(u"select id, ghs, sl from xsjl where xsid=? and spbh=? and +khmc=? "
                                         u"and trim(coalesce(ch_id,''))='' order by id"_s,
                                         {l.xsid, l.spbh, customer})
                                    .rows) {
                rows.append({r.integer(u"id"), r.text(u"ghs"), r.integer(u"sl")});
                left += qMax<qint64>(0, r.integer(u"sl"));
            }
            if (rows.isEmpty())
                throw refusal(u"商品“%1”（编号：%2）在客户“%3”的销售单“%4”中已没有可退记录，不能保存！"_s.arg(
                    l.spmc, l.spbh, customer, l.xsid));
            if (left < wanted[key])
                throw refusal(
                    u"商品“%1”（编号：%2）在销售单“%3”中的可退数量为%4，少于退货数量%5，不能保存！"_s.arg(
                        l.spmc, l.spbh, l.xsid, QString::number(left), QString::number(wanted[key])));
            unserialised.insert(key, rows);
        }

        // The amount follows the quantity at the line's price; the last part takes what rounding leaves.
        QList<Sold>& rows = unserialised[key];
        qint64 toTake = l.sl;
        Currency amountLeft = l.zje;
        for (Sold& s : rows) {
            if (toTake <= 0)
                break;
            const qint64 take = qMin(toTake, s.left);
            if (take <= 0)
                continue;
            s.left -= take;
            toTake -= take;
            const Currency part = toTake == 0 ? amountLeft : l.dj * take;
            amountLeft -= part;
            l.portions.append({s.id, s.supplier, take, part});
        }
        // A line of no quantity still needs a holding to name in the ledger.
        if (l.portions.isEmpty())
            l.portions.append({rows.front().id, rows.front().supplier, 0, l.zje});
    }
}

} // namespace

SalesReturnSaved saveSalesReturn(Db& db, const SalesReturnHeader& header, const QList<qint64>& lineIds) {
    const QString customer = header.customer.trimmed();
    const QString warehouse = header.warehouse.trimmed();
    const QString handler = header.handler.trimmed();
    const QString mode = header.paymentMode.trimmed();
    const QString remark = header.remark.trimmed();
    const QString date = header.date.toString(u"yyyy-MM-dd"_s);
    // A serial back in stock is dated by the day it came back, not the bill date.
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);

    Transaction tx(db);

    // Everything that can refuse the return comes before the first write.
    QList<Line> lines = readLines(db, lineIds);
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择销售退货明细商品！"_s);
    Currency total;
    for (const Line& l : lines)
        total += l.zje;
    const BillMoney money =
        SplitBillMoney(mode, header.partRefunded, total, u"部分付款金额不能大于总应付金额！"_s);
    assignSoldLines(db, lines, customer);

    SalesReturnSaved saved;
    saved.total = total;
    saved.billNo = BumpBillNoIfTaken(db, SalesReturnNo, header.billNo);
    if (money.record)
        saved.refundNo = BumpBillNoIfTaken(db, CustomerPaymentNo, header.refundNo);
    const QString finalKey = DraftKey(saved.billNo, header.computerName);

    for (const Line& l : lines) {
        const QString supplier = l.portions.front().supplier;
        if (l.serial()) {
            db.exec(u"insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                    u"values (?,?,?,?,?,?,?,?,?,?)"_s,
                    {l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, l.chId, today, warehouse, supplier});
            db.exec(u"delete from xsspinfo where ch_id=? and +spbh=?"_s, {l.chId, l.spbh});
        }

        for (const Portion& p : l.portions)
            if (db.exec(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
                        {p.sl, l.spbh, warehouse, p.supplier}) == 0)
                db.exec(u"insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) "
                        u"values (?,?,?,?,?,?,?,?,?)"_s,
                        {l.spbh, l.spmc, l.peijian, l.ys, l.cd, l.dw, p.sl, warehouse, p.supplier});
        // A return leaves the cost price as it is.
        db.exec(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {l.sl, l.spbh});

        db.exec(
            u"update xsthinfo set tsid=?, tsid_bak=?, tsrq=?, thjsr=?, czy=?, shck=?, khmc=? where id=?"_s,
            {saved.billNo, finalKey, date, handler, header.operatorName, warehouse, customer, l.id});

        // The commission goes back from the salesman of the sale.
        const CommissionAmounts c =
            AppendCommissionRow(db,
                                {header.date, warehouse, l.gmjsr, customer, saved.billNo, l.spbh, l.spmc,
                                 l.peijian, l.ys, l.sl, l.dj, l.zje},
                                CommissionSign::Return);

        // One ledger row per portion, under the supplier whose holding it went
        // back into: the ledger and the holdings agree per supplier. The
        // line's cost splits with the quantity; the last portion takes the rest.
        const Currency cost = l.zje - c.profit;
        Currency profitLeft = c.profit;
        for (qsizetype i = 0; i < l.portions.size(); ++i) {
            const Portion& p = l.portions[i];
            const Currency profit =
                i + 1 == l.portions.size() ? profitLeft : p.zje - cost * p.sl / (l.sl ? l.sl : 1);
            profitLeft -= profit;
            db.exec(
                u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, lr, "
                u"jsr, czy, ck, kh, ch_id, ghs) values ('ts','销售退货',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                {saved.billNo, date, l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, bindable(l.dj), -p.sl,
                 bindable(-p.zje), bindable(-profit), handler, header.operatorName, warehouse, customer,
                 l.serial() ? QVariant(l.chId) : QVariant(), p.supplier});
        }

        if (l.serial())
            db.exec(u"delete from xsjl where id=?"_s, {l.portions.front().soldId});
        else
            // The row stays at 0 when all of it has come back.
            for (const Portion& p : l.portions)
                db.exec(u"update xsjl set sl=sl-?, zje=round(zje-?,4) where id=?"_s,
                        {p.sl, bindable(p.zje), p.soldId});
    }

    // Which returnable lines each line came from, for a removal to give back.
    for (const Line& l : lines)
        for (const Portion& p : l.portions)
            db.exec(u"insert into xsthjl (tsid, thmxid, xsjlid, ghs, sl, zje) values (?,?,?,?,?,?)"_s,
                    {saved.billNo, l.id, p.soldId, p.supplier, p.sl, bindable(p.zje)});
    RecordBillOrder(db, SalesReturnMark, saved.billNo);

    db.exec(u"insert into xsthd (tsid, tsrq, tsjsr, khmc, shck, fkfs, yfje, yf, wfje, czy, bz) "
            u"values (?,?,?,?,?,?,?,?,?,?,?)"_s,
            {saved.billNo, date, handler, customer, warehouse, money.mode, bindable(money.due),
             bindable(money.settled), bindable(money.open), header.operatorName, remark});

    WriteCustomerPaymentDue(db,
                            {.bookType = u"退货单"_s,
                             .billNo = saved.billNo,
                             .recordNo = saved.refundNo,
                             .date = date,
                             .party = customer,
                             .mode = money.mode,
                             .handler = handler,
                             .operatorName = header.operatorName,
                             .remark = remark},
                            money);

    tx.commit();
    return saved;
}
