#include "sales/logic/sales_return_save.h"

#include "app/logic/savedlines.h"
#include "app/logic/serials.h"
#include "kit/db/moneysum.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/movementcheck.h"
#include "sales/logic/commission.h"
#include "sales/logic/paidprice.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The part of a returned line taken from one returnable sales line (`xsjl`).
struct Portion {
    SoldRow sold; // as it was before this part came back
    qint64 sl = 0;
    Currency zje, lr;
    CommissionAmounts takenBack;
};

struct Line {
    qint64 id = 0;
    QString spbh, spmc, peijian, ys, dw, cd, chId, gmjsr, xsid;
    Currency dj, zje;
    qint64 sl = 0;
    qint64 soldRow = 0;      // the returnable row it was picked from, 0 when it names none
    QList<Portion> portions; // in the order of the sold lines' ids; one for a serial
    QString draftChId;       // as the draft row holds it; chId as the shop keeps the handset
    bool serial() const { return !chId.trimmed().isEmpty(); }
};

SaveRefused refusal(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

// The customer and the receiving warehouse the window checked may have been
// removed or renamed by another computer since: the return would be owed to,
// and its stock kept in, a name no entry has.
QList<ListedName> namesOfReturn(const QString& customer, const QString& warehouse) {
    return {{u"khxx", u"khmc", customer, u"请选择客户名称！"_s,
             u"客户“%1”已不存在，可能已被其他电脑删除或改名。"
             u"请删除所有明细，重新选择客户后再选取要退货的商品！"_s.arg(customer)},
            {u"ckxx", u"ckmc", warehouse, u"请选择收货仓库！"_s,
             u"收货仓库“%1”已不存在，可能已被其他电脑删除或改名，请重新选择收货仓库！"_s.arg(warehouse)}};
}

// The draft lines, read with the check of the names the return is saved under.
QList<Line> readLines(Db& db, const QList<qint64>& ids, const QString& customer, const QString& warehouse) {
    QList<Line> lines;
    lines.reserve(ids.size());
    const QList<ListedName> names = namesOfReturn(customer, warehouse);
    QList<Select> asked{ListedNamesSelect(names)};
    // Only lines not saved yet: an id the window still holds after a
    // restore may name another return's saved line.
    const QString lineSql =
        u"select spbh, spmc, peijian, ys, dw, cd, ch_id, gmjsr, xsid, dj, zje, sl, xsjlid "
        u"from xsthinfo where id=? and "_s +
        SavedSalesReturnLines.draft();
    for (qint64 id : ids)
        asked.append({lineSql, {id}});
    const QList<Result> answers = db.queryAll(asked);
    RefuseNamesNotListed(names, answers.front().rows.front());
    const QList<Result> found = answers.mid(1);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qint64 id = ids[i];
        if (found[i].empty())
            throw DbError(u"销售退货明细（id %1）已不存在，请重新打开销售退货单。"_s.arg(id));
        const Row* r = &found[i].rows.front();
        Line l{id,
               r->text(u"spbh"),
               r->text(u"spmc"),
               r->text(u"peijian"),
               r->text(u"ys"),
               r->text(u"dw"),
               r->text(u"cd"),
               r->text(u"ch_id"),
               r->text(u"gmjsr"),
               r->text(u"xsid"),
               r->money(u"dj"),
               r->money(u"zje"),
               r->integer(u"sl"),
               r->integer(u"xsjlid"),
               {},
               {}};
        l.draftChId = l.chId;
        lines.append(l);
    }
    QStringList typed;
    for (const Line& l : lines)
        typed << l.chId;
    const QStringList stored = StoredSerials(db, typed);
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].chId = stored[i];
    return lines;
}

SaveRefused noneLeft(const Line& l, const QString& customer) {
    return refusal(u"商品“%1”（编号：%2）在客户“%3”的销售单“%4”中已没有可退记录，不能保存！"_s.arg(
        l.spmc, l.spbh, customer, l.xsid));
}

// Another computer saved a return of the same sold line after this line was
// priced at what was paid: the operator confirmed, and may have paid out, the
// amount shown, so it is not changed behind the operator's back.
SaveRefused refundChanged(const Line& l, Currency due) {
    return refusal(u"商品“%1”（编号：%2）在销售单“%3”中已有退货另行保存，这%4件的应退金额已变为%5，"
                   u"原为%6。请删除该明细后重新选取！"_s.arg(l.spmc, l.spbh, l.xsid, QString::number(l.sl),
                                                             due.toString(), l.zje.toString()));
}

SaveRefused tooFewLeft(const Line& l, qint64 left, qint64 wanted) {
    return refusal(u"商品“%1”（编号：%2）在销售单“%3”中的可退数量为%4，少于退货数量%5，不能保存！"_s.arg(
        l.spmc, l.spbh, l.xsid, QString::number(left), QString::number(wanted)));
}

// Singles out the sold lines each returned line comes back from, refusing
// what was returned already (by another draft or computer): a serial must
// still be with the customer and its returnable line still there; a line
// that names its returnable row takes from that row alone; lines without
// serial that name none share what is left of the sale's rows without
// serial of the goods item, taken in id order, each row at most its own
// quantity, so stock goes back to the supplier each row was sold from.
//
// A line refunding at the price paid, whether it names its row or not,
// refunds what its rows have left to refund for its pieces. When that is no
// longer what the line holds (another computer saved a return of the same
// rows after this line was priced), the return is refused.
void assignSoldLines(Db& db, QList<Line>& lines, const QString& customer) {
    QStringList serials;
    for (const Line& l : lines)
        serials << l.chId;
    if (const auto dup = FirstDuplicateSerial(serials))
        throw SaveRefused(u"选择的退货商品中有重复串号：%1，请检查！"_s.arg(*dup));

    // Rows as this save leaves them, line after line.
    QHash<qint64, SoldRow> rows;
    QHash<QPair<QString, QString>, QList<qint64>> unserialised; // (sale, goods code) -> row ids in id order
    const auto row = [&](const SoldRow& s) -> SoldRow& {
        if (!rows.contains(s.id))
            rows.insert(s.id, s);
        return rows[s.id];
    };
    QHash<QPair<QString, QString>, qint64> wanted;
    for (const Line& l : lines)
        if (!l.serial() && l.soldRow == 0)
            wanted[{l.xsid, l.spbh}] += l.sl;

    // Each handset's stock, its returnable row and its last movement, asked
    // at once for every line with a serial; then those rows.
    QList<Select> asked;
    for (const Line& l : lines)
        if (l.serial()) {
            const QVariantList serial = SerialParamsOf(l.chId);
            asked.append({u"select count(*) from spch where "_s + SerialIs(u"ch_id") + u" and +spbh=?"_s,
                          serial + QVariantList{l.spbh}});
            asked.append({u"select id from xsjl where "_s + SerialIs(u"ch_id") +
                              u" and +xsid=? and +spbh=? and +khmc=? order by id limit 1"_s,
                          serial + QVariantList{l.xsid, l.spbh, customer}});
            // A returnable row may outlive its handset's sale (left by an
            // older version, or by any fault): the customer holds the
            // handset only while the sale it is returned from is the last
            // thing that moved it.
            asked.append({u"select bj, djh, kh from spzhd where "_s + SerialIs(u"ch_id") +
                              u" and +spbh=? order by id desc limit 1"_s,
                          serial + QVariantList{l.spbh}});
        }
    const QList<Result> answers = db.queryAll(asked);
    QList<qint64> soldIds;
    for (qsizetype i = 1; i < answers.size(); i += 3)
        soldIds << (answers[i].empty() ? 0 : answers[i].rows.front().integer(u"id"));
    const QList<std::optional<SoldRow>> soldOfSerials = ReadSoldRows(db, soldIds);
    qsizetype serialAt = 0;

    for (Line& l : lines) {
        if (l.serial()) {
            const qsizetype at = serialAt++;
            // A handset is one piece: its stock and its holding move together.
            if (l.sl != 1)
                throw refusal(u"一个串号只对应一个商品，串号“%1”（商品编号：%2）的退售数量为%3，只能是 1，"
                              u"请修改该明细的数量！"_s.arg(l.chId, l.spbh, QString::number(l.sl)));
            if (answers[3 * at].rows.front().value(0).toLongLong() > 0)
                throw refusal(
                    u"串号“%1”（商品编号：%2）已在库存中，可能已经退货，不能保存！"_s.arg(l.chId, l.spbh));
            const std::optional<SoldRow>& sold = soldOfSerials[at];
            if (!sold)
                throw refusal(
                    u"串号“%1”（商品编号：%2）在客户“%3”的销售单“%4”中已没有可退记录，不能保存！"_s.arg(
                        l.chId, l.spbh, customer, l.xsid));
            const std::optional<Row> last = answers[3 * at + 2].empty()
                                                ? std::nullopt
                                                : std::optional<Row>(answers[3 * at + 2].rows.front());
            if (!last || last->text(u"bj") != SalesMark || last->text(u"djh") != l.xsid ||
                last->text(u"kh").trimmed() != customer)
                throw refusal(
                    u"串号“%1”（商品编号：%2）最近一次出入库不是销售单“%3”售给客户“%4”，"
                    u"该客户手中已没有这部手机，不能保存！"_s.arg(l.chId, l.spbh, l.xsid, customer));
            l.portions = {{*sold, l.sl, l.zje, {}, {}}};
        } else if (l.soldRow != 0) {
            const auto read = ReadSoldRow(db, l.soldRow);
            if (!read || read->hasSerial() || read->customer != customer || read->saleNo != l.xsid ||
                read->code != l.spbh)
                throw noneLeft(l, customer);
            SoldRow& s = row(*read);
            if (s.left < l.sl)
                throw tooFewLeft(l, std::max<qint64>(0, s.left), l.sl);
            l.portions = {{s, l.sl, l.zje, {}, {}}};
            s.takeBack(l.sl, l.zje);
        } else {
            const QPair<QString, QString> key{l.xsid, l.spbh};
            if (!unserialised.contains(key)) {
                QList<qint64> ids;
                qint64 left = 0;
                for (const SoldRow& s : ReadSoldRows(db, customer, l.xsid, l.spbh)) {
                    ids << row(s).id;
                    left += std::max<qint64>(0, rows[s.id].left);
                }
                if (ids.isEmpty())
                    throw noneLeft(l, customer);
                if (left < wanted[key])
                    throw tooFewLeft(l, left, wanted[key]);
                unserialised.insert(key, ids);
            }
            // At the price paid (as its line dialog proposes it) each row
            // refunds what it has left to refund for its pieces, and the
            // line must still be their sum; at another price the amount
            // follows the quantity, the last part taking what rounding leaves.
            const QList<qint64>& ids = unserialised[key];
            const bool atPaidPrice = l.dj == rows[ids.front()].unitPrice();
            qint64 toTake = l.sl;
            Currency amountLeft = l.zje, due;
            for (qint64 id : ids) {
                SoldRow& s = rows[id];
                if (toTake <= 0)
                    break;
                const qint64 take = std::min(toTake, s.left);
                if (take <= 0)
                    continue;
                toTake -= take;
                const Currency share = s.refundFor(take);
                due += share;
                const Currency part = atPaidPrice ? share : toTake == 0 ? amountLeft : l.dj * take;
                amountLeft -= part;
                l.portions.append({s, take, part, {}, {}});
                s.takeBack(take, part);
            }
            if (atPaidPrice && due != l.zje)
                throw refundChanged(l, due);
            // A line of no quantity still needs a holding to name in the ledger.
            if (l.portions.isEmpty())
                l.portions.append({rows[ids.front()], 0, l.zje, {}, {}});
        }

        // A line at the price paid refunds what its row has left to refund.
        if (l.soldRow != 0 && !l.serial() && l.dj == l.portions.front().sold.unitPrice()) {
            const Currency due = l.portions.front().sold.refundFor(l.sl);
            if (due != l.zje)
                throw refundChanged(l, due);
        }
    }
}

// Nothing comes back before the sale it was sold on: the stock would be
// back before it left and the commission taken back in a month before the
// one it was earned in. A handset is judged by its movements (its last one
// out is the sale, as the lines were singled out), the goods by the sale.
void refuseReturnedBeforeSold(Db& db, const QList<Line>& lines, const QDate& date) {
    RefuseBroughtInBeforeLeaving(db, lines, date);
    const QString day = date.toString(u"yyyy-MM-dd"_s);
    QSet<QString> asked;
    for (const Line& l : lines) {
        if (asked.contains(l.xsid))
            continue;
        asked.insert(l.xsid);
        if (const auto r = db.first(u"select xsrq from xsd where xsid=? and +xsrq>?"_s, {l.xsid, day}))
            throw refusal(
                u"商品“%1”（编号：%2）于%3由销售出库单“%4”售出，本单日期%5早于该日期，不能保存！"_s.arg(
                    l.spmc, l.spbh, r->text(u"xsrq"), l.xsid, day));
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
    QList<Line> lines = readLines(db, lineIds, customer, warehouse);
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择销售退货明细商品！"_s);
    MoneyTotal sum;
    int row = 0;
    for (const Line& l : lines) {
        RefuseLineBelowZero(++row, l.spmc, l.spbh, u"退售单价"_s, l.dj, l.zje);
        RefuseLinePastRange(row, l.spmc, l.spbh, l.dj, l.zje);
        sum += l.zje;
    }
    const Currency total = BillTotal(sum);
    const BillMoney money =
        SplitBillMoney(mode, header.partRefunded, total, u"部分付款金额不能大于总应付金额！"_s);
    assignSoldLines(db, lines, customer);
    refuseReturnedBeforeSold(db, lines, header.date);
    RefuseGoodsGone(db, lines);
    RefuseMoneyDuePastRange(db, CustomerPaymentBooks, customer, money);

    SalesReturnSaved saved;
    saved.total = total;
    saved.billNo = BumpBillNoIfTaken(db, SalesReturnNo, header.billNo);
    if (money.record)
        saved.refundNo = BumpBillNoIfTaken(db, CustomerPaymentNo, header.refundNo);
    const QString finalKey = DraftKey(saved.billNo, header.computerName);

    // Read at once for every line: the rates now, and of each sold line its
    // commission rows and what its amount stands at. The save keeps them up
    // to date as it takes parts of a sold line back, line after line.
    QStringList codes;
    QList<ReturnedPortion> soldLines;
    QList<QVariantList> amountsOf;
    QHash<qint64, qsizetype> soldAt;
    for (const Line& l : lines) {
        codes << l.spbh;
        for (const Portion& p : l.portions)
            if (!soldAt.contains(p.sold.id)) {
                soldAt.insert(p.sold.id, soldLines.size());
                soldLines.append({p.sold.id,
                                  l.serial(),
                                  p.sold.saleNo,
                                  l.spbh,
                                  p.sold.salesman,
                                  p.sold.sold,
                                  p.sold.paid,
                                  0,
                                  {}});
                amountsOf.append(QVariantList{p.sold.id});
            }
    }
    const QHash<QString, CommissionRates> ratesNow = ReadCommissionRates(db, codes);
    QList<CommissionHistory> histories = ReadCommissionHistories(db, soldLines);
    QList<std::optional<Currency>> soldAmounts;
    for (const Result& r : db.queryEach(u"select zje from xsjl where id=?"_s, amountsOf))
        soldAmounts.append(r.empty() || r.rows.front().isNull(u"zje")
                               ? std::nullopt
                               : std::optional(r.rows.front().money(u"zje")));

    for (Line& l : lines) {
        const QString supplier = l.portions.front().sold.supplier;
        if (l.serial()) {
            db.write(u"insert into spch (spbh, spmc, peijian, ys, dw, cd, ch_id, rq, ck, ghs) "
                     u"values (?,?,?,?,?,?,?,?,?,?)"_s,
                     {l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, l.chId, today, warehouse, supplier});
            db.write(u"delete from xsspinfo where "_s + SerialIs(u"ch_id") + u" and +spbh=?"_s,
                     SerialParamsOf(l.chId) << l.spbh);
        }

        for (const Portion& p : l.portions)
            AddToHolding(db, l, p.sl, warehouse, p.sold.supplier);
        // A return leaves the cost price as it is.
        db.write(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {l.sl, l.spbh});

        WriteSavedLine(db, u"xsthinfo", u"tsid=?, tsid_bak=?, tsrq=?, thjsr=?, czy=?, shck=?, khmc=?"_s,
                       {saved.billNo, finalKey, date, handler, header.operatorName, warehouse, customer}, l);

        // The commission goes back from the salesman of the sale, each sold
        // line's share worked with that line's earlier returns. Which
        // returnable lines each part came from is kept, for a removal to give
        // back and for the next return of the same sold line. The row keeps
        // the rates of the sale it takes back from.
        const CommissionRates now = ratesNow.value(l.spbh);
        CommissionRates rates = now;
        CommissionAmounts c;
        for (Portion& p : l.portions) {
            p.lr = p.zje - now.costPrice * p.sl;
            CommissionHistory& history = histories[soldAt.value(p.sold.id)];
            const CommissionBack back =
                CommissionTakenBack(now,
                                    {p.sold.id, l.serial(), p.sold.saleNo, l.spbh, p.sold.salesman,
                                     p.sold.sold, p.sold.paid, p.sl, p.lr},
                                    history);
            if (&p == &l.portions.front())
                rates = back.rates;
            p.takenBack = back.amounts;
            c.profit += p.lr;
            c.fixed += p.takenBack.fixed;
            c.onSales += p.takenBack.onSales;
            c.onProfit += p.takenBack.onProfit;
            c.total += p.takenBack.total;
            db.write(
                u"insert into xsthjl (tsid, thmxid, xsjlid, ghs, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje) "
                u"values (?,?,?,?,?,?,?,?,?,?,?)"_s,
                {saved.billNo, l.id, p.sold.id, p.sold.supplier, p.sl, bindable(p.zje), bindable(p.lr),
                 bindable(p.takenBack.fixed), bindable(p.takenBack.onSales), bindable(p.takenBack.onProfit),
                 bindable(p.takenBack.total)});
            if (!l.serial())
                history.returned.append({p.sl, p.takenBack});
        }
        WriteCommissionRow(db,
                           {header.date, warehouse, l.gmjsr, customer, saved.billNo, l.spbh, l.spmc, l.peijian,
                            l.ys, l.sl, l.dj, l.zje},
                           rates, c, CommissionSign::Return);

        // One ledger row per portion, under the supplier whose holding it went
        // back into: the ledger and the holdings agree per supplier.
        for (const Portion& p : l.portions)
            db.write(
                u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, lr, "
                u"jsr, czy, ck, kh, ch_id, ghs) values ('ts','销售退货',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                {saved.billNo, date, l.spbh, l.spmc, l.peijian, l.ys, l.dw, l.cd, bindable(l.dj), -p.sl,
                 bindable(-p.zje), bindable(-p.lr), handler, header.operatorName, warehouse, customer,
                 l.serial() ? QVariant(l.chId) : QVariant(), p.sold.supplier});

        if (l.serial())
            db.write(u"delete from xsjl where id=?"_s, {l.portions.front().sold.id});
        else
            // The row stays at 0 when all of it has come back.
            for (const Portion& p : l.portions) {
                db.write(u"update xsjl set sl=sl-? where id=?"_s, {p.sl, p.sold.id});
                // The amount worked out whole; one that is null stays null.
                std::optional<Currency>& amount = soldAmounts[soldAt.value(p.sold.id)];
                if (amount) {
                    *amount -= p.zje;
                    db.write(u"update xsjl set zje=? where id=?"_s, {bindable(amount->stored()), p.sold.id});
                }
            }
    }

    RecordBillOrder(db, SalesReturnMark, saved.billNo);

    db.write(u"insert into xsthd (tsid, tsrq, tsjsr, khmc, shck, fkfs, yfje, yf, wfje, czy, bz) "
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
