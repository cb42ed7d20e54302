#include "rebate/logic/pp_bill.h"

#include "app/logic/savedlines.h"
#include "kit/db/moneysum.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/movementcheck.h"
#include "purchase/logic/paymode.h"

using namespace Qt::StringLiterals;

namespace {

struct PpLine {
    qint64 id = 0;
    QString spbh, spmc;
    qint64 sl = 0;
    Currency difference, amount;
    Currency price; // the new price of a price protection, the rebate per unit
};

// The bill's money by its mode. Cash settles the whole total, whatever its
// sign (a price rise settled at once). On account a total below zero could
// never be settled, and a part settled now is checked against any total,
// 0 included; an account left with nothing open is cash.
std::pair<QString, BillMoney> splitMoney(const PpBillTables& bill, const QString& mode, const QString& part,
                                         Currency total) {
    const PpPartyTables& side = bill.side;
    if (mode != PayCash && mode != PayOnAccount)
        throw SaveRefused(QString::fromUtf16(bill.noMode));
    if (mode == PayOnAccount) {
        if (total < Currency())
            throw SaveRefused(side.negativeOnAccount, u"提示"_s, SaveRefused::Kind::Warning);
        const BillMoney m = SplitBillMoney(mode, part, total, side.partAboveTotal);
        return {m.mode, m};
    }
    return {PayCash.toString(), BillMoney{total, total, Currency(), true, PayCash.toString()}};
}

// The line must not repeat goods of the bill, and refuses as the dialog does.
void refusePickedTwice(Db& db, const PpBillTables& bill, const QString& draftKey, const QString& party,
                       const PpGoods& goods) {
    if (PpDraftLineOf(db, bill.side, bill.drafts, draftKey, goods.spbh, party))
        throw SaveRefused(QString::fromUtf16(bill.picked).arg(goods.spbh, goods.spmc), u"提醒"_s,
                          SaveRefused::Kind::Warning);
}

// A sale, a sales return or a count saved after a price protection took the
// cost it lowered (their profit, their value), as did a receipt that
// averaged over it: giving the difference back to today's cost would not be
// the shop without the protection, so its removal is refused as a
// receipt's is. A purchase return takes no cost. A receipt into no stock
// took its own price: the protection ends there, and its removal gives the
// difference back to the cost that receipt met, leaving today's alone.
// Returns that receipt's ledger row. A protection saved before the order was
// kept counts every such bill on or after its day, and every one with a
// known place, as after it.
std::optional<qint64> refuseLaterCostUse(Db& db, const QString& billNo, const QString& date,
                                         const QString& spbh) {
    const OrderPlace place = BillPlace(db, PriceProtectionMark, billNo);
    const qint64 order = place.place;
    std::optional<Row> used;
    std::optional<qint64> restartedBy;
    if (order == 0) {
        // The earliest use is named: of those without a place (saved before
        // any with one) the first by date, then by the save order.
        used = db.first(
            u"select bj, djh from (select z.bj as bj, z.djh as djh, coalesce(x.id,0) as xh, coalesce(z.kdrq,'') as rq, "
            u"z.id as n from spzhd z left join djxh x on x.djh=z.djh and x.bj=z.bj "
            u"where z.spbh=? and z.bj in ('rk','xs','ts') and (x.id>0 or z.kdrq>=?) "
            u"union all select 'pd', i.pddh, coalesce(x.id,0), coalesce(i.pdrq,''), i.id from saved_pddinfo i "
            u"left join djxh x on x.djh=i.pddh and x.bj='pd' where i.spbh=? and (x.id>0 or i.pdrq>=?)) "
            u"order by xh, rq, bj, n limit 1"_s,
            {spbh, date, spbh, date});
    } else if ((used = LaterCostUse(db, spbh, place, true)) && used->text(u"bj") == ReceiptMark &&
               SurelySavedAfter(BillPlace(db, ReceiptMark, used->text(u"djh")), place)) {
        // Only a receipt surely saved after the protection ends it: one that
        // may have come before left the lowered cost to the bills after it.
        const auto first = db.first(u"select id, qkcsl from spzhd where djh=? and bj='rk' and +spbh=? "
                                    u"order by id limit 1"_s,
                                    {used->text(u"djh"), spbh});
        if (first && !first->isNull(u"qkcsl") && first->integer(u"qkcsl") == 0) {
            restartedBy = first->integer(u"id");
            used.reset();
        }
    }
    if (used && order > 0)
        RefuseLaterCostUse(db, place, spbh, *used);
    if (used)
        throw RemovalRefused(u"商品（编号：%1）的成本价在本单之后已被%2“%3”使用，不能删除本单据！"_s.arg(
            spbh, BillKindName(used->text(u"bj")), used->text(u"djh")));
    return restartedBy;
}

// The goods of a draft line, as a refusal names them.
QString lineGoods(Db& db, const PpBillTables& bill, qint64 lineId) {
    const auto r = db.first(u"select spbh, spmc from %1 where id=?"_s.arg(bill.drafts.table), {lineId});
    return r ? GoodsNamed(r->text(u"spmc"), r->text(u"spbh")) : QString();
}

// A price protection line's figures, each refused naming the goods, the
// figure and the box that gives it when the file cannot keep it.
PpLineMoney keptPriceLine(const PpBillTables& bill, const QString& goods, Currency oldPrice,
                          Currency newPrice, qint64 quantity) {
    const QString what = goods + u'的', price = QString::fromUtf16(bill.newPriceWord);
    const auto money = [&](qint64 n) { return PriceProtectionLineMoney(oldPrice, newPrice, n); };
    RefuseBelowZero(what + price, price, newPrice, price);
    KeptFigure(what + price, newPrice, ChangeBox(price));
    KeptFigure(
        what + QString::fromUtf16(bill.differenceWord), [&] { return money(1).difference; },
        ChangeBox(price));
    KeptFigure(
        what + u"价保金额"_s, [&] { return money(quantity).amount; }, ChangeBox(price + u"或价保数量"_s));
    return money(quantity);
}

// A rebate is never below zero; `where` says where the figures are changed
// ("该行的" for a line of the bill).
void refuseRebateBelowZero(const QString& goods, const QString& where, Currency perUnit, Currency amount) {
    const QString what = goods + u'的';
    RefuseBelowZero(what + u"返利单价"_s, u"返利单价"_s, perUnit, where + u"返利单价"_s);
    RefuseBelowZero(what + u"返利总金额"_s, u"返利总金额"_s, amount, where + u"数量或返利单价"_s);
}

// A rebate line's figures, refused as above.
Currency keptRebateAmount(const QString& goods, qint64 quantity, Currency perUnit) {
    const QString what = goods + u'的';
    KeptFigure(what + u"返利单价"_s, perUnit, ChangeBox(u"返利单价"_s));
    const Currency amount = KeptFigure(
        what + u"返利总金额"_s, [&] { return RebateLineAmount(quantity, perUnit); },
        u"没有保存，请检查数量和返利单价。"_s);
    refuseRebateBelowZero(goods, QString(), perUnit, amount);
    return amount;
}

// The bill's draft lines under the key, in the order entered. Only lines
// not saved yet: a saved bill's lines keep the key its window showed, which
// a window of this computer shows again after a restore took the number back.
// A save reads them with the check of the party the bill is saved under
// (`party` non-null): another computer may have removed or renamed it since
// the window checked it.
QList<PpLine> draftLines(Db& db, const PpBillTables& bill, const QString& draftKey,
                         const QString* party = nullptr) {
    const QString select =
        u"select id, spbh, spmc, sl, %3 as djc, zje, %5 as price from %1 where %2=? and %4 order by id"_s.arg(
            bill.drafts.table, bill.drafts.keyColumn, bill.lowersCost ? u"djc"_s : u"0"_s,
            SavedLinesOf(bill.drafts.table).draft(),
            bill.newPrice.isEmpty() ? bill.drafts.priceColumn.toString() : bill.newPrice.toString());
    QList<Select> asked{{select, {draftKey}}};
    QList<ListedName> names;
    if (party) {
        names.append({bill.side.list, bill.side.party, *party, QString::fromUtf16(bill.side.unnamed),
                      QString::fromUtf16(bill.side.unlisted)});
        asked.prepend(ListedNamesSelect(names));
    }
    const QList<Result> read = db.queryAll(asked);
    if (party)
        RefuseNamesNotListed(names, read.front().rows.front());
    QList<PpLine> lines;
    for (const Row& r : read.back().rows)
        lines.append({r.integer(u"id"), r.text(u"spbh"), r.text(u"spmc"), r.integer(u"sl"), r.money(u"djc"),
                      r.money(u"zje"), r.money(u"price")});
    return lines;
}

// Lines edited outside the dialogs: a price below zero is refused as the
// dialog's box refuses it, and a rebate below zero too, naming the line
// rather than the total it would make negative. A price protection's amount
// is below zero where the price rose.
void refuseLinesBelowZero(const PpBillTables& bill, const QList<PpLine>& lines) {
    for (int row = 1; row <= lines.size(); ++row) {
        const PpLine& l = lines[row - 1];
        const QString goods = GoodsNamed(l.spmc, l.spbh, row);
        if (bill.newPrice.isEmpty()) {
            refuseRebateBelowZero(goods, u"该行的"_s, l.price, l.amount);
        } else {
            const QString price = QString::fromUtf16(bill.newPriceWord);
            RefuseBelowZero(goods + u'的' + price, price, l.price, u"该行的"_s + price);
        }
    }
}

void refuseQuantity(Db& db, const PpBillTables& bill, const QString& spbh, qint64 quantity) {
    if (quantity == 0)
        throw SaveRefused(QString::fromUtf16(bill.zeroQuantity));
    if (bill.checksStock)
        if (const auto no = PriceProtectionQuantityRefusal(quantity, GoodsStock(db, spbh)))
            throw SaveRefused(*no, u"提示"_s, SaveRefused::Kind::Warning);
}

} // namespace

PpBillSaved SavePpBill(Db& db, const PpBillTables& bill, const PpBillHeader& h) {
    const PpPartyTables& side = bill.side;
    const QString party = h.party.trimmed();
    const QString handler = h.handler.trimmed();
    const QString remark = h.remark.trimmed();
    const QString date = h.date.toString(u"yyyy-MM-dd"_s);

    Transaction tx(db);

    // Everything that can refuse the bill comes before the first write.
    const QList<PpLine> lines = draftLines(db, bill, DraftKey(h.billNo, h.computerName), &party);
    if (lines.isEmpty())
        throw SaveRefused(QString::fromUtf16(bill.noLines));
    refuseLinesBelowZero(bill, lines);
    MoneyTotal sum;
    for (const PpLine& l : lines)
        sum += l.amount;
    const Currency total = BillTotal(sum);
    const auto [mode, money] = splitMoney(bill, h.mode.trimmed(), h.partText, total);
    RefuseGoodsGone(db, lines);
    // The quantities were held against the stock when entered; another
    // computer may have sold or returned the goods since.
    if (bill.checksStock)
        for (const PpLine& l : lines) {
            const qint64 stock = GoodsStock(db, l.spbh);
            if (const auto no = PriceProtectionQuantityRefusal(l.sl, stock))
                throw SaveRefused(u"商品“%1”（编号：%2）的价保数量为%3，库存数量现为%4，"_s.arg(
                                      l.spmc, l.spbh, QString::number(l.sl), QString::number(stock)) +
                                      *no,
                                  u"提示"_s, SaveRefused::Kind::Warning);
        }
    RefuseMoneyDuePastRange(db, side.books, party, money);
    // The cost prices the bill lowers stay within what the file keeps; a bill
    // picks each goods once, so each moves by one line's difference.
    if (bill.lowersCost)
        for (int row = 1; row <= lines.size(); ++row) {
            const PpLine& l = lines[row - 1];
            if (const auto cost = db.first(u"select cbj from kcxx where spbh=?"_s, {l.spbh}))
                KeptFigure(
                    GoodsNamed(l.spmc, l.spbh, row) + u"价保后的成本价"_s,
                    [&] { return cost->money(u"cbj") - l.difference; },
                    u"没有保存，请检查该行的%1（%2）和该商品的成本价（%3）。"_s.arg(
                        QString::fromUtf16(bill.differenceWord), l.difference.toString(),
                        cost->money(u"cbj").toString()));
        }

    PpBillSaved saved;
    saved.total = total;
    saved.settled = money.settled;
    saved.open = money.open;
    saved.billNo = BumpBillNoIfTaken(db, bill.series, h.billNo);
    if (money.record)
        saved.moneyNo = BumpBillNoIfTaken(db, side.records, h.moneyNo);
    const QString finalKey = DraftKey(saved.billNo, h.computerName);

    for (const PpLine& l : lines) {
        db.write(u"update %1 set kdrq=?, djid=?, djid_bak=?, %2=?, jsr=?, czy=? where id=?"_s.arg(
                     bill.drafts.table, side.party),
                 {date, saved.billNo, finalKey, party, handler, h.operatorName, l.id});
        // Once per line, not per unit: the cost price is a unit price.
        if (bill.lowersCost)
            AddToMoney(db, u"kcxx", u"spbh", l.spbh, {{u"cbj", -l.difference}});
    }

    if (bill.lowersCost)
        RecordBillOrder(db, PriceProtectionMark, saved.billNo);
    db.write(u"insert into %1 (%2, %3, %4, %5, jsr, bz, czy) values (?,?,?,?,?,?,?)"_s.arg(
                 bill.header, bill.headerNumber, bill.headerDate, side.party, side.mode),
             {saved.billNo, date, party, mode, handler, remark, h.operatorName});
    db.write(u"insert into %1 (djid, kdrq, %2, %3, djlx, jsr, bz, czy, %4, %5, %6) "
             u"values (?,?,?,?,?,?,?,?,?,?,?)"_s.arg(side.combo, side.party, side.mode, side.comboDue,
                                                     side.comboDone, side.comboOpen),
             {saved.billNo, date, party, mode, bill.listKind.toString(), handler, remark, h.operatorName,
              bindable(money.due), bindable(money.settled), bindable(money.open)});
    WriteMoneyDue(db, side.books,
                  {bill.bookKind.toString(), saved.billNo, saved.moneyNo, date, party, mode, handler,
                   h.operatorName, remark},
                  money);

    tx.commit();
    return saved;
}

void RefusePpLinesBelowZero(Db& db, std::initializer_list<const PpBillTables*> bills, const DraftTable& drafts,
                            const QString& draftKey) {
    for (const PpBillTables* bill : bills)
        if (bill->drafts.table == drafts.table)
            refuseLinesBelowZero(*bill, draftLines(db, *bill, draftKey));
}

void RemovePpBill(Db& db, const PpPartyTables& side, std::initializer_list<const PpBillTables*> bills,
                  const QString& billNo) {
    Transaction tx(db);
    db.nameSave(u"删除单据“%1”"_s.arg(billNo));

    const auto row = db.first(u"select * from %1 where djid=?"_s.arg(side.combo), {billNo});
    if (!row)
        throw RemovalRefused(u"单据【%1】已不存在，可能已被删除！"_s.arg(billNo));
    const QString kind = row->text(u"djlx");
    const PpBillTables* bill = nullptr;
    for (const PpBillTables* b : bills)
        if (kind == b->listKind)
            bill = b;

    if (bill) {
        // Read here, inside the removal: the list's lines may be older. Another
        // computer's draft can carry the same number, but is no saved line.
        const Result lines = db.query(
            u"select id, spbh%2 from %1 where djid=? order by id"_s.arg(
                SavedLinesOf(bill->drafts.table).name, bill->lowersCost ? u", djc"_s : QString()),
            {billNo});
        QList<std::optional<qint64>> restartedBy;
        if (bill->lowersCost)
            for (const Row& l : lines.rows)
                restartedBy << refuseLaterCostUse(db, billNo, row->text(u"kdrq"), l.text(u"spbh"));
        for (qsizetype i = 0; i < lines.rows.size(); ++i) {
            const Row& l = lines.rows[i];
            if (bill->lowersCost && restartedBy[i])
                AddToMoney(db, u"spzhd", u"id", *restartedBy[i], {{u"qcbj", l.money(u"djc")}});
            else if (bill->lowersCost)
                AddToMoney(db, u"kcxx", u"spbh", l.text(u"spbh"), {{u"cbj", l.money(u"djc")}});
            db.write(u"delete from %1 where id=?"_s.arg(bill->drafts.table), {l.integer(u"id")});
        }
        db.write(u"delete from %1 where %2=?"_s.arg(bill->header, bill->headerNumber), {billNo});
        if (bill->lowersCost) {
            // It moved no stock: its removal notes no holding, only itself.
            RecordRemoval(db, PriceProtectionMark, billNo, {});
            db.write(u"delete from djxh where djh=? and bj=?"_s, {billNo, PriceProtectionMark.toString()});
        }
    }
    db.write(u"delete from %1 where djid=?"_s.arg(side.books.book), {billNo});
    db.write(u"delete from %1 where djid=?"_s.arg(side.books.recordTable), {billNo});
    TakeFromRunningAccount(
        db, *side.books.account, row->text(side.party),
        {row->money(side.comboDue), row->money(side.comboDone), row->money(side.comboOpen), false});
    db.write(u"delete from %1 where ID=?"_s.arg(side.combo), {row->integer(u"ID")});

    tx.commit();
}

std::optional<qint64> PpDraftLineOf(Db& db, const PpPartyTables& side, const DraftTable& drafts,
                                    const QString& draftKey, const QString& spbh, const QString& party) {
    const QVariant id =
        db.scalar(u"select id from %1 where %2=? and spbh=? and %3=? order by id limit 1"_s.arg(
                      drafts.table, drafts.keyColumn, side.party),
                  {draftKey, spbh, party});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

qint64 AddPpPriceLine(Db& db, const PpBillTables& bill, const QString& billNo, const QString& draftKey,
                      const QString& party, const PpGoods& goods, Currency oldPrice, Currency newPrice,
                      qint64 quantity) {
    refuseQuantity(db, bill, goods.spbh, quantity);
    refusePickedTwice(db, bill, draftKey, party, goods);
    const PpLineMoney m =
        keptPriceLine(bill, GoodsNamed(goods.spmc, goods.spbh), oldPrice, newPrice, quantity);
    db.write(u"insert into %1 (djid, djid_bak, spbh, spmc, peijian, ys, dw, cd, sl, djc, zje, %2, %3, %4) "
             u"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s.arg(bill.drafts.table, bill.oldPrice, bill.newPrice,
                                                           bill.side.party),
             {billNo, draftKey, goods.spbh, goods.spmc, goods.peijian, goods.ys, goods.dw, goods.cd, quantity,
              bindable(m.difference), bindable(m.amount), bindable(oldPrice), bindable(newPrice), party});
    return db.lastInsertId();
}

void EditPpPriceLine(Db& db, const PpBillTables& bill, qint64 lineId, Currency newPrice, qint64 quantity) {
    const auto line = db.first(
        u"select spbh, %2 as old from %1 where id=?"_s.arg(bill.drafts.table, bill.oldPrice), {lineId});
    if (!line)
        throw SaveRefused(u"价保明细已不存在，请重新打开单据。"_s, u"错误"_s, SaveRefused::Kind::Warning);
    refuseQuantity(db, bill, line->text(u"spbh"), quantity);
    const PpLineMoney m =
        keptPriceLine(bill, lineGoods(db, bill, lineId), line->money(u"old"), newPrice, quantity);
    db.write(u"update %1 set sl=?, djc=?, zje=?, %2=? where id=?"_s.arg(bill.drafts.table, bill.newPrice),
             {quantity, bindable(m.difference), bindable(m.amount), bindable(newPrice), lineId});
}

qint64 AddPpRebateLine(Db& db, const PpBillTables& bill, const QString& billNo, const QString& draftKey,
                       const QString& party, const PpGoods& goods, qint64 quantity, Currency perUnit) {
    refuseQuantity(db, bill, goods.spbh, quantity);
    refusePickedTwice(db, bill, draftKey, party, goods);
    db.write(u"insert into %1 (djid, djid_bak, spbh, spmc, peijian, ys, dw, cd, sl, dj, zje, %2) "
             u"values (?,?,?,?,?,?,?,?,?,?,?,?)"_s.arg(bill.drafts.table, bill.side.party),
             {billNo, draftKey, goods.spbh, goods.spmc, goods.peijian, goods.ys, goods.dw, goods.cd, quantity,
              bindable(perUnit),
              bindable(keptRebateAmount(GoodsNamed(goods.spmc, goods.spbh), quantity, perUnit)), party});
    return db.lastInsertId();
}

void EditPpRebateLine(Db& db, const PpBillTables& bill, qint64 lineId, qint64 quantity, Currency perUnit) {
    if (quantity == 0)
        throw SaveRefused(QString::fromUtf16(bill.zeroQuantity));
    const Currency amount = keptRebateAmount(lineGoods(db, bill, lineId), quantity, perUnit);
    if (db.exec(u"update %1 set sl=?, dj=?, zje=? where id=?"_s.arg(bill.drafts.table),
                {quantity, bindable(perUnit), bindable(amount), lineId}) == 0)
        throw SaveRefused(u"返利明细已不存在，请重新打开单据。"_s, u"错误"_s, SaveRefused::Kind::Warning);
}
