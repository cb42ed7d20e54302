#include "rebate/logic/supplier_pp.h"

#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/paymode.h"

using namespace Qt::StringLiterals;

namespace {

// What sets the two bills apart. Names are joined into the statements, so
// they come from the constants below only.
struct PpBill {
    const DraftTable& drafts;
    const BillSeries& series;
    QStringView header, headerNumber, headerDate;
    QStringView listKind, bookKind;
    bool lowersCost; // price protection moves the cost price by each line's difference
    const char16_t* noLines;
    const char16_t* picked; // %1 code, %2 name: the goods are in the bill already
};

const PpBill PriceProtection{SupplierPriceProtectionDrafts,
                             SupplierPriceProtectionNo,
                             u"ghsjbd",
                             u"jbid",
                             u"jbrq",
                             PriceProtectionKind,
                             PriceProtectionBookKind,
                             true,
                             u"还没有选择要价保的明细商品！",
                             u"商品编号：%1，名称：%2 \r\r已经选中了，请直接修改其价保信息！"};
const PpBill Rebate{SupplierRebateDrafts,
                    SupplierRebateNo,
                    u"ghsfld",
                    u"flid",
                    u"flrq",
                    RebateKind,
                    RebateBookKind,
                    false,
                    u"还没有选择要返利的明细商品！",
                    u"商品编号：%1，名称：%2 \r\r已经选中了，请直接修改其返利信息！"};

struct PpLine {
    qint64 id = 0;
    QString spbh;
    Currency difference, amount;
};

// The bill's money by its mode. Cash settles the whole total, whatever its
// sign (a price rise paid back at once). On account a total below zero could
// never be settled, and a part refunded now is checked against any total,
// 0 included; an account left with nothing open is cash.
std::pair<QString, BillMoney> splitMoney(const QString& mode, const QString& part, Currency total) {
    if (mode != PayCash && mode != PayOnAccount)
        throw SaveRefused(u"请选择退款方式！"_s);
    if (mode == PayOnAccount) {
        if (total < Currency())
            throw SaveRefused(NegativeTotalOnAccount, u"提示"_s, SaveRefused::Kind::Warning);
        const BillMoney m = SplitBillMoney(mode, part, total, PartAboveTotal);
        if (!m.open.isZero())
            return {mode, m};
    }
    return {PayCash.toString(), BillMoney{total, total, Currency(), true}};
}

SupplierPpSaved save(Db& db, const PpBill& bill, const SupplierPpHeader& h) {
    const QString supplier = h.supplier.trimmed();
    const QString handler = h.handler.trimmed();
    const QString remark = h.remark.trimmed();
    const QString date = h.date.toString(u"yyyy-MM-dd"_s);

    Transaction tx(db);

    // Everything that can refuse the bill comes before the first write.
    QList<PpLine> lines;
    Currency total;
    const QString select = bill.lowersCost
                               ? u"select id, spbh, djc, zje from %1 where %2=? order by id"_s
                               : u"select id, spbh, 0 as djc, zje from %1 where %2=? order by id"_s;
    for (const Row& r :
         db.query(select.arg(bill.drafts.table, bill.drafts.keyColumn), {DraftKey(h.billNo, h.computerName)})
             .rows) {
        lines.append({r.integer(u"id"), r.text(u"spbh"), r.money(u"djc"), r.money(u"zje")});
        total += r.money(u"zje");
    }
    if (lines.isEmpty())
        throw SaveRefused(QString::fromUtf16(bill.noLines));
    const auto [mode, money] = splitMoney(h.refundMode.trimmed(), h.partRefunded, total);

    SupplierPpSaved saved;
    saved.total = total;
    saved.refunded = money.settled;
    saved.open = money.open;
    saved.billNo = BumpBillNoIfTaken(db, bill.series, h.billNo);
    if (money.record)
        saved.refundNo = BumpBillNoIfTaken(db, SupplierRefundNo, h.refundNo);
    const QString finalKey = DraftKey(saved.billNo, h.computerName);

    for (const PpLine& l : lines) {
        db.exec(u"update %1 set kdrq=?, djid=?, djid_bak=?, ghsmc=?, jsr=?, czy=? where id=?"_s.arg(
                    bill.drafts.table),
                {date, saved.billNo, finalKey, supplier, handler, h.operatorName, l.id});
        // Once per line, not per unit: the cost price is a unit price.
        if (bill.lowersCost)
            db.exec(u"update kcxx set cbj=round(cbj-?,4) where spbh=?"_s, {bindable(l.difference), l.spbh});
    }

    db.exec(u"insert into %1 (%2, %3, ghsmc, tkfs, jsr, bz, czy) values (?,?,?,?,?,?,?)"_s.arg(
                bill.header, bill.headerNumber, bill.headerDate),
            {saved.billNo, date, supplier, mode, handler, remark, h.operatorName});
    db.exec(u"insert into ghsjbfldtemp (djid, kdrq, ghsmc, tkfs, djlx, jsr, bz, czy, ytje, yt, wtje) "
            u"values (?,?,?,?,?,?,?,?,?,?,?)"_s,
            {saved.billNo, date, supplier, mode, bill.listKind.toString(), handler, remark, h.operatorName,
             bindable(money.due), bindable(money.settled), bindable(money.open)});
    WriteSupplierRefundDue(db,
                           {bill.bookKind.toString(), saved.billNo, saved.refundNo, date, supplier, mode,
                            handler, h.operatorName, remark},
                           money);

    tx.commit();
    return saved;
}

// The line must not repeat goods of the bill, and refuses as the dialog does.
void refusePickedTwice(Db& db, const PpBill& bill, const QString& draftKey, const QString& supplier,
                       const PpGoods& goods) {
    if (DraftLineOf(db, bill.drafts, draftKey, goods.spbh, supplier))
        throw SaveRefused(QString::fromUtf16(bill.picked).arg(goods.spbh, goods.spmc), u"提醒"_s,
                          SaveRefused::Kind::Warning);
}

void refuseQuantity(Db& db, const QString& spbh, qint64 quantity) {
    if (const auto no = PriceProtectionQuantityRefusal(quantity, GoodsStock(db, spbh)))
        throw SaveRefused(*no, u"提示"_s,
                          quantity == 0 ? SaveRefused::Kind::Information : SaveRefused::Kind::Warning);
}

} // namespace

SupplierPpSaved saveSupplierPriceProtection(Db& db, const SupplierPpHeader& header) {
    return save(db, PriceProtection, header);
}

SupplierPpSaved saveSupplierRebate(Db& db, const SupplierPpHeader& header) {
    return save(db, Rebate, header);
}

void removeSupplierPpBill(Db& db, const QString& billNo) {
    Transaction tx(db);

    const auto row = db.first(u"select * from ghsjbfldtemp where djid=?"_s, {billNo});
    if (!row)
        throw RemovalRefused(u"单据【%1】已不存在，可能已被删除！"_s.arg(billNo));
    const QString kind = row->text(u"djlx");
    const PpBill* bill = kind == PriceProtectionKind ? &PriceProtection
                         : kind == RebateKind        ? &Rebate
                                                     : nullptr;

    if (bill) {
        // Read here, inside the removal: the list's lines may be older. Another
        // computer's draft can carry the same number, but has no date yet.
        const Result lines =
            db.query(u"select id, spbh%2 from %1 where djid=? and coalesce(kdrq,'')<>'' "
                     u"order by id"_s.arg(bill->drafts.table, bill->lowersCost ? u", djc"_s : QString()),
                     {billNo});
        for (const Row& l : lines.rows) {
            if (bill->lowersCost)
                db.exec(u"update kcxx set cbj=round(cbj+?,4) where spbh=?"_s,
                        {bindable(l.money(u"djc")), l.text(u"spbh")});
            db.exec(u"delete from %1 where id=?"_s.arg(bill->drafts.table), {l.integer(u"id")});
        }
        db.exec(u"delete from %1 where %2=?"_s.arg(bill->header, bill->headerNumber), {billNo});
    }
    db.exec(u"delete from ghsytk where djid=?"_s, {billNo});
    db.exec(u"delete from ghsytkinfo where djid=?"_s, {billNo});
    TakeFromRunningAccount(db, SupplierRefunds, row->text(u"ghsmc"),
                           {row->money(u"ytje"), row->money(u"yt"), row->money(u"wtje"), false});
    db.exec(u"delete from ghsjbfldtemp where ID=?"_s, {row->integer(u"ID")});

    tx.commit();
}

PpLineMoney PriceProtectionLineMoney(Currency oldPrice, Currency newPrice, qint64 quantity) {
    const Currency difference = oldPrice - newPrice;
    return {difference, difference * quantity};
}

qint64 GoodsStock(Db& db, const QString& spbh) {
    return db.scalar(u"select kcsl from kcxx where spbh=?"_s, {spbh}).toLongLong();
}

std::optional<QString> PriceProtectionQuantityRefusal(qint64 quantity, qint64 stock) {
    if (quantity == 0)
        return u"价保数量不能为0！"_s;
    if (quantity > stock)
        return u"价保数量不能大于库存数量！"_s;
    return std::nullopt;
}

Currency RebateLineAmount(qint64 quantity, Currency perUnit) {
    return (perUnit * quantity).rounded(2);
}

bool SupplierHasReceipts(Db& db, const QString& supplier) {
    return db.first(u"select 1 from rkinfo where ghs=? limit 1"_s, {supplier}).has_value();
}

qint64 ReceivedQuantity(Db& db, const QString& supplier, const QString& spbh) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from rkinfo where ghs=? and spbh=?"_s,
        {supplier, spbh});
}

std::optional<qint64> DraftLineOf(Db& db, const DraftTable& drafts, const QString& draftKey,
                                  const QString& spbh, const QString& supplier) {
    const QVariant id =
        db.scalar(u"select id from %1 where %2=? and spbh=? and ghsmc=? order by id limit 1"_s.arg(
                      drafts.table, drafts.keyColumn),
                  {draftKey, spbh, supplier});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

qint64 AddPriceProtectionLine(Db& db, const QString& billNo, const QString& draftKey, const QString& supplier,
                              const PpGoods& goods, Currency oldPrice, Currency newPrice, qint64 quantity) {
    refuseQuantity(db, goods.spbh, quantity);
    refusePickedTwice(db, PriceProtection, draftKey, supplier, goods);
    const PpLineMoney m = PriceProtectionLineMoney(oldPrice, newPrice, quantity);
    db.exec(
        u"insert into ghsjbinfo (djid, djid_bak, spbh, spmc, peijian, ys, dw, cd, sl, djc, zje, yjj, xjj, "
        u"ghsmc) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
        {billNo, draftKey, goods.spbh, goods.spmc, goods.peijian, goods.ys, goods.dw, goods.cd, quantity,
         bindable(m.difference), bindable(m.amount), bindable(oldPrice), bindable(newPrice), supplier});
    return db.lastInsertId();
}

void EditPriceProtectionLine(Db& db, qint64 lineId, Currency newPrice, qint64 quantity) {
    const auto line = db.first(u"select spbh, yjj from ghsjbinfo where id=?"_s, {lineId});
    if (!line)
        throw SaveRefused(u"价保明细已不存在，请重新打开单据。"_s, u"错误"_s, SaveRefused::Kind::Warning);
    refuseQuantity(db, line->text(u"spbh"), quantity);
    const PpLineMoney m = PriceProtectionLineMoney(line->money(u"yjj"), newPrice, quantity);
    db.exec(u"update ghsjbinfo set sl=?, djc=?, zje=?, xjj=? where id=?"_s,
            {quantity, bindable(m.difference), bindable(m.amount), bindable(newPrice), lineId});
}

qint64 AddRebateLine(Db& db, const QString& billNo, const QString& draftKey, const QString& supplier,
                     const PpGoods& goods, qint64 quantity, Currency perUnit) {
    if (quantity == 0)
        throw SaveRefused(u"返利手机数量不能为0！"_s);
    refusePickedTwice(db, Rebate, draftKey, supplier, goods);
    db.exec(u"insert into ghsflinfo (djid, djid_bak, spbh, spmc, peijian, ys, dw, cd, sl, dj, zje, ghsmc) "
            u"values (?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {billNo, draftKey, goods.spbh, goods.spmc, goods.peijian, goods.ys, goods.dw, goods.cd, quantity,
             bindable(perUnit), bindable(RebateLineAmount(quantity, perUnit)), supplier});
    return db.lastInsertId();
}

void EditRebateLine(Db& db, qint64 lineId, qint64 quantity, Currency perUnit) {
    if (quantity == 0)
        throw SaveRefused(u"返利手机数量不能为0！"_s);
    if (db.exec(u"update ghsflinfo set sl=?, dj=?, zje=? where id=?"_s,
                {quantity, bindable(perUnit), bindable(RebateLineAmount(quantity, perUnit)), lineId}) == 0)
        throw SaveRefused(u"返利明细已不存在，请重新打开单据。"_s, u"错误"_s, SaveRefused::Kind::Warning);
}
