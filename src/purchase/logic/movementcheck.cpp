#include "purchase/logic/movementcheck.h"

#include "app/logic/saveorder.h"
#include "app/logic/serials.h"
#include "kit/db/saverefused.h"
#include "kit/text/serial.h"

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

QString BillKindName(QStringView mark) {
    if (mark == ReceiptMark)
        return u"采购入库单"_s;
    if (mark == PurchaseReturnMark)
        return u"采购退货单"_s;
    if (mark == SalesMark)
        return u"销售出库单"_s;
    if (mark == SalesReturnMark)
        return u"销售退货单"_s;
    if (mark == TransferMark)
        return u"库存调拨单"_s;
    if (mark == PriceProtectionMark)
        return u"价保单"_s;
    return u"库存盘点单"_s;
}

namespace {

// "After the bill" in SQL: %1 is the movement's date, %2 its bill's place
// as judged against the bill's (null when it was saved before the order was
// kept). A bill with a place is followed by what took a later place, or may
// have (an older version's transfer, count or protection whose place the
// rows do not fix), whatever the dates: goods without serials may be dated
// freely, and what a save used is what was saved before it. A bill saved
// before the order was kept is followed by everything with a place and, of
// the bills without one, by those dated on or after its day: their order
// is not known, and their dates stand in for it. Binds earliest, place, date.
QString afterBill(const QString& date, const QString& order) {
    return u"coalesce(%2>?, ?=0 and %1>=?)"_s.arg(date, order);
}

// The place of a bill of the kind `kind` (a transfer, a count) numbered by
// %1, as afterBill compares it with the earliest place the removed bill may
// have: one of its own kind keeps the order of their headers. Binds the
// removed bill's mark, place and earliest place.
QString chainPlace(const QString& number, QStringView kind) {
    return u"(select case when x.bj=? then x.id-?+? else coalesce(x.zh,x.id) end from djxh x where x.djh=%1 "
           u"and x.bj='%2')"_s.arg(number, kind);
}

struct Later {
    QString mark, number;
};

// `firstLater` is FirstLedgerRowAfter(p.earliest).
std::optional<Later> laterMovement(Db& db, const QString& mark, const QString& billNo, const QString& date,
                                   const OrderPlace& p, std::optional<qint64> firstLater,
                                   const MovedGoods& g) {
    const QVariantList after{p.earliest, p.place, date};
    const bool serial = !g.chId.isEmpty();
    // The ledger: receipts, returns and sales of either side. "+" keeps the
    // planner on the serial's index.
    const QString ledgerOrder = u"(select x.id from djxh x where x.djh=z.djh and x.bj=z.bj)"_s;
    QVariantList params;
    if (serial) {
        const QString ledger = u"select z.bj, z.djh from spzhd z where "_s + SerialIs(u"z.ch_id") +
                               u" and +z.spbh=? and not (z.bj=? and z.djh=?) and "_s +
                               afterBill(u"z.kdrq"_s, ledgerOrder) + u" order by z.id limit 1"_s;
        params = SerialParamsOf(g.chId) + QVariantList{g.spbh, mark, billNo};
        params << after;
        if (const auto r = db.first(ledger, params))
            return Later{r->text(u"bj"), r->text(u"djh")};
    } else {
        // A holding of a busy goods item has years of rows, and a bill
        // removed long after its save has years of bills after it: the
        // holding's rows saved after the bill are read on its index from
        // the first ledger row saved after it on, so that the search grows
        // with neither. Rows are numbered in the order they were saved: the
        // first one names the earliest bill after it.
        if (firstLater) {
            const QString saved = u"select z.bj, z.djh from spzhd z where z.spbh=? and z.ck=? and z.ghs=? and "
                                  u"z.id>=? and not (z.bj=? and z.djh=?) and "_s +
                                  ledgerOrder + u">? order by z.id limit 1"_s;
            if (const auto r =
                    db.first(saved, {g.spbh, g.warehouse, g.supplier, *firstLater, mark, billNo, p.earliest}))
                return Later{r->text(u"bj"), r->text(u"djh")};
        }
        // A bill saved before the order was kept: of the rows that have no
        // place either, those from its day on (read from there on the
        // holding's index).
        if (p.place == 0) {
            const QString dated = u"select z.bj, z.djh from spzhd z where z.spbh=? and z.ck=? and z.ghs=? and "
                                  u"z.kdrq>=? and not (z.bj=? and z.djh=?) and "_s +
                                  afterBill(u"z.kdrq"_s, ledgerOrder) + u" order by z.kdrq, z.id limit 1"_s;
            params = {g.spbh, g.warehouse, g.supplier, date, mark, billNo};
            params << after;
            if (const auto r = db.first(dated, params))
                return Later{r->text(u"bj"), r->text(u"djh")};
        }
    }

    // Saved transfer lines, from or into the warehouse.
    const QString transferOrder = chainPlace(u"d.dbid"_s, TransferMark);
    const QString transfers =
        u"select d.dbid as dbid from saved_dbinfo i join dbd d on d.dbid=i.dbid where "_s +
        (serial ? SerialIs(u"i.ch_id") + u" and +i.spbh=?"_s
                : u"i.spbh=? and i.ghs=? and (d.dcck=? or d.drck=?)"_s) +
        u" and not ('db'=? and d.dbid=?) and "_s + afterBill(u"d.dbrq"_s, transferOrder) +
        u" order by i.id limit 1"_s;
    params = serial ? SerialParamsOf(g.chId) << g.spbh
                    : QVariantList{g.spbh, g.supplier, g.warehouse, g.warehouse};
    params << mark << billNo << mark << p.place << p.earliest << after;
    if (const auto r = db.first(transfers, params))
        return Later{TransferMark.toString(), r->text(u"dbid")};
    return std::nullopt;
}

// Stocktakings that counted the holding (they count no serials).
std::optional<Later> laterCount(Db& db, const QString& mark, const QString& billNo, const QString& date,
                                const OrderPlace& o, const MovedGoods& g) {
    const QString countOrder = chainPlace(u"p.pddh"_s, StocktakingMark);
    const QString counts =
        u"select p.pddh as pddh from saved_pddinfo i join pdd p on p.pddh=i.pddh where "
        u"i.spbh=? and i.ghs=? and p.pdck=? and not ('pd'=? and p.pddh=?) and "_s +
        afterBill(u"p.pdrq"_s, countOrder) + u" order by i.id limit 1"_s;
    QVariantList params{g.spbh,  g.supplier, g.warehouse, mark,    billNo, mark,
                        o.place, o.earliest, o.earliest,  o.place, date};
    if (const auto r = db.first(counts, params))
        return Later{StocktakingMark.toString(), r->text(u"pddh")};
    return std::nullopt;
}

} // namespace

bool HasMovement(Db& db, const QString& mark, const QString& code, const QString& serial) {
    // The first row answers: a busy goods item has years of them.
    if (serial.isEmpty())
        return db.first(u"select 1 from spzhd where bj=? and spbh=? limit 1"_s, {mark, code}).has_value();
    return db
        .first(u"select 1 from spzhd where bj=? and spbh=? and "_s + SerialIs(u"ch_id") + u" limit 1"_s,
               QVariantList{mark, code} + SerialParamsOf(serial))
        .has_value();
}

void RefuseGoodsGone(Db& db, const QString& spbh, const QString& spmc, const QString& tail) {
    if (!db.first(u"select 1 from kcxx where spbh=? limit 1"_s, {spbh}))
        throw SaveRefused(u"商品“%1”（编号：%2）在商品库存资料中不存在，"_s.arg(spmc, spbh) + tail, u"错误"_s,
                          SaveRefused::Kind::Warning);
}

void RefuseGoodsGone(Db& db, const QList<std::pair<QString, QString>>& goods, const QString& tail) {
    QList<QVariantList> each;
    for (const auto& [spbh, spmc] : goods)
        each.append(QVariantList{spbh});
    const QList<Result> found = db.queryEach(u"select 1 from kcxx where spbh=? limit 1"_s, each);
    for (qsizetype i = 0; i < goods.size(); ++i)
        if (found[i].empty())
            throw SaveRefused(
                u"商品“%1”（编号：%2）在商品库存资料中不存在，"_s.arg(goods[i].second, goods[i].first) + tail,
                u"错误"_s, SaveRefused::Kind::Warning);
}

void RecordBillOrder(Db& db, QStringView mark, const QString& billNo) {
    db.write(u"insert into djxh (bj, djh) values (?,?)"_s, {mark.toString(), billNo});
}

qint64 BillOrder(Db& db, QStringView mark, const QString& billNo) {
    return db.scalar(u"select id from djxh where djh=? and bj=?"_s, {billNo, mark.toString()}).toLongLong();
}

OrderPlace BillPlace(Db& db, QStringView mark, const QString& billNo) {
    const auto r = db.first(u"select id, zq, zh from djxh where djh=? and bj=?"_s, {billNo, mark.toString()});
    if (!r)
        return {};
    const qint64 place = r->integer(u"id");
    return {mark.toString(), place, r->isNull(u"zq") ? place : r->integer(u"zq"),
            r->isNull(u"zh") ? place : r->integer(u"zh")};
}

bool SurelySavedAfter(const OrderPlace& later, const OrderPlace& bill) {
    if (later.mark == bill.mark || (later.known() && bill.known()))
        return later.place > bill.place;
    // Its earliest place past the bill's latest, in halves: a bill whose
    // place is not known stands somewhere strictly between the places of
    // the bills surely saved before and after it.
    const qint64 earliest = later.known() ? 2 * later.place : 2 * later.earliest + 1;
    const qint64 latest = bill.known() ? 2 * bill.place : 2 * bill.latest - 1;
    return earliest > latest;
}

SaveRefused UnknownOrderRefused(const OrderPlace& bill, QStringView mark, const QString& number,
                                const QString& shared) {
    const QString other = BillKindName(mark) + u"“"_s + number + u"”"_s;
    return SaveRefused(
        (bill.known()
             ? u"%1由旧版本保存，旧版本没有记下单据保存的先后，无法判断它是在本单之前还是之后保存的"_s.arg(
                   other)
             : u"本单由旧版本保存，旧版本没有记下单据保存的先后，无法判断本单是在%1之前还是之后保存的"_s.arg(
                   other)) +
            u"；%1，若它在本单之后保存，删除本单会改变它的数字，所以不能删除本单据！如需更正，请另开单据冲抵。"_s
                .arg(shared),
        u"错误"_s, SaveRefused::Kind::Warning);
}

void RefuseUnlessSurelyAfter(Db& db, const OrderPlace& bill, QStringView mark, const QString& number,
                             const QString& shared) {
    if (!SurelySavedAfter(BillPlace(db, mark, number), bill))
        throw UnknownOrderRefused(bill, mark, number, shared);
}

std::optional<qint64> FirstLedgerRowAfter(Db& db, qint64 order) {
    const auto r =
        db.first(u"select (select min(z.id) from spzhd z where z.djh=x.djh and z.bj=x.bj) as id from "
                 u"djxh x where x.id>? and exists (select 1 from spzhd z where z.djh=x.djh and "
                 u"z.bj=x.bj) order by x.id limit 1"_s,
                 {order});
    if (!r)
        return std::nullopt;
    return r->integer(u"id");
}

void RefuseLaterMovements(Db& db, QStringView markView, const QString& billNo, const QString& billDate,
                          const QList<MovedGoods>& moved) {
    const QString mark = markView.toString();
    const OrderPlace order = BillPlace(db, markView, billNo);
    const std::optional<qint64> firstLater = FirstLedgerRowAfter(db, order.earliest);
    // A handset's holding is the handsets in it: with the bill's own serials
    // untouched since, other handsets of the holding coming and going leave
    // the removal exact, so goods with serials are judged by their serials.
    // A count sets the holding whatever handsets it holds, so a later count
    // refuses the removal for them too.
    QSet<QString> withSerials;
    for (const MovedGoods& g : moved)
        if (!g.chId.isEmpty())
            withSerials.insert(g.spbh);
    QSet<QString> asked;
    for (const MovedGoods& g : moved) {
        const bool countsOnly = g.chId.isEmpty() && withSerials.contains(g.spbh);
        const QString key = g.chId.isEmpty() ? u"h"_s + g.spbh + u'\x1f' + g.warehouse + u'\x1f' + g.supplier
                                             : u"s"_s + g.spbh + u'\x1f' + NormalSerial(g.chId);
        if (asked.contains(key))
            continue;
        asked.insert(key);
        auto later = countsOnly ? std::nullopt : laterMovement(db, mark, billNo, billDate, order, firstLater, g);
        if (!later && g.chId.isEmpty())
            later = laterCount(db, mark, billNo, billDate, order, g);
        if (!later)
            continue;
        if (order.place > 0)
            RefuseUnlessSurelyAfter(
                db, order, later->mark, later->number,
                g.chId.isEmpty() ? u"两张单据都动了商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存"_s.arg(
                                       g.spmc, g.spbh, g.warehouse, g.supplier)
                                 : u"两张单据都动了串号“%1”（商品编号：%2）"_s.arg(g.chId, g.spbh));
        const QString bill = BillKindName(later->mark) + u"“"_s + later->number + u"”"_s;
        throw SaveRefused(
            g.chId.isEmpty()
                ? u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存在本单之后已有%5的出入库业务，不能删除本单据！"_s
                      .arg(g.spmc, g.spbh, g.warehouse, g.supplier, bill)
                : u"串号“%1”（商品编号：%2）在本单之后已有%3的出入库业务，不能删除本单据！"_s.arg(
                      g.chId, g.spbh, bill),
            u"错误"_s, SaveRefused::Kind::Warning);
    }
}

void RecordRemoval(Db& db, QStringView mark, const QString& billNo, const QList<MovedGoods>& changed) {
    db.nameSave(u"删除%1“%2”"_s.arg(BillKindName(mark), billNo));
    const qint64 order = BillOrder(db, mark, billNo);
    const qint64 place = TakeOrderPlace(db);
    const QString sql = u"insert into djsc (scxh, djxh, bj, djh, spbh, ck, ghs) values (?,?,?,?,?,?,?)"_s;
    db.write(sql, {place, order, mark.toString(), billNo, QVariant(), QVariant(), QVariant()});
    QSet<QString> noted;
    for (const MovedGoods& g : changed) {
        const QString key = g.spbh + u'\x1f' + g.warehouse + u'\x1f' + g.supplier;
        if (!g.chId.isEmpty() || noted.contains(key))
            continue;
        noted.insert(key);
        db.write(sql, {place, order, mark.toString(), billNo, g.spbh, g.warehouse, g.supplier});
    }
}

std::optional<RemovedBill> RemovedSince(Db& db, const QString& spbh, const QString& warehouse,
                                        const QString& supplier, std::optional<qint64> seen) {
    const auto r = db.first(
        u"select bj, djh from djsc where spbh=? and ghs=? and ck=? and scxh>? and djxh<=? "
        u"order by scxh limit 1"_s,
        {spbh, supplier, warehouse, seen.value_or(0), seen.value_or(std::numeric_limits<qint64>::max())});
    if (!r)
        return std::nullopt;
    return RemovedBill{r->text(u"bj"), r->text(u"djh")};
}

namespace {

// The serials in stock that `where` picks (over spch s), each with the day it
// came where it is, the latest first, of those that came after `date`.
// Binds the date after the where's own values.
QString arrivedAfterSql(const QString& where) {
    return u"select * from (select s.ch_id as ch_id, s.spbh as spbh, s.ck as ck, max("
           u"coalesce((select z.kdrq from spzhd z where "_s +
           SameHandset(u"z.ch_id", u"s.ch_id") +
           u" and z.bj in ('rk','ts') order by z.id desc limit 1),''), "
           u"coalesce((select max(d.dbrq) from saved_dbinfo i join dbd d on d.dbid=i.dbid where "_s +
           SameHandset(u"i.ch_id", u"s.ch_id") + u" and d.drck=s.ck),'')) as came from spch s where "_s +
           where + u") where came>? order by came desc limit 1"_s;
}

std::optional<Row> arrivedAfter(Db& db, const QString& where, QVariantList params, const QDate& date) {
    params << date.toString(u"yyyy-MM-dd"_s);
    return db.first(arrivedAfterSql(where), params);
}

// The place in the save order of the bill a movement belongs to (0 for one
// saved before the order was kept): of two movements on one day, the one
// with the later place came last. %1 its number, %2 its mark.
QString placeOf(const QString& number, const QString& mark) {
    return u"coalesce((select x.id from djxh x where x.djh=%1 and x.bj=%2),0)"_s.arg(number, mark);
}

// Names the bill that brought the handset of `r` (as arrivedAfter found it)
// where it is on its day: its last receipt or sales return, or a transfer
// into that warehouse, the one saved last.
SaveRefused arrivedLater(Db& db, const Row& r, const QDate& date, const QString& tail) {
    const QString chId = r.text(u"ch_id"), warehouse = r.text(u"ck"), day = r.text(u"came");
    const auto bill = db.first(
        u"select * from (select z.bj as bj, z.djh as djh, "_s + placeOf(u"z.djh"_s, u"z.bj"_s) +
            u" as xh from spzhd z where z.id=(select y.id from spzhd y where "_s + SerialIs(u"y.ch_id") +
            u" and y.bj in ('rk','ts') order by y.id desc limit 1) and z.kdrq=? "
            u"union all select 'db', d.dbid, "_s +
            placeOf(u"d.dbid"_s, u"'db'"_s) + u" from saved_dbinfo i join dbd d on d.dbid=i.dbid where "_s +
            SerialIs(u"i.ch_id") + u" and d.drck=? and d.dbrq=?) order by xh desc, bj, djh limit 1"_s,
        SerialParamsOf(chId) + QVariantList{day} + SerialParamsOf(chId) + QVariantList{warehouse, day});
    const QString by =
        bill ? u"由%1“%2”"_s.arg(BillKindName(bill->text(u"bj")), bill->text(u"djh")) : QString();
    return SaveRefused(u"串号“%1”（商品编号：%2）于%3%4进入仓库“%5”，本单日期%6早于该日期，"_s.arg(
                           chId, r.text(u"spbh"), day, by, warehouse, date.toString(u"yyyy-MM-dd"_s)) +
                           tail,
                       u"错误"_s, SaveRefused::Kind::Warning);
}

} // namespace

void RefuseTakenOutBeforeArrival(Db& db, const QString& chId, const QString& spbh, const QString& warehouse,
                                 const QDate& date, const QString& tail) {
    // "+" keeps the planner on the serial's index.
    if (const auto r = arrivedAfter(db, SerialIs(u"s.ch_id") + u" and +s.spbh=? and +s.ck=?"_s,
                                    SerialParamsOf(chId) + QVariantList{spbh, warehouse}, date))
        throw arrivedLater(db, *r, date, tail);
}

void RefuseTakenOutBeforeArrival(Db& db, const QList<std::pair<QString, QString>>& serials,
                                 const QString& warehouse, const QDate& date, const QString& tail) {
    QList<QVariantList> each;
    for (const auto& [chId, spbh] : serials)
        each.append(SerialParamsOf(chId) + QVariantList{spbh, warehouse, date.toString(u"yyyy-MM-dd"_s)});
    const QList<Result> found =
        db.queryEach(arrivedAfterSql(SerialIs(u"s.ch_id") + u" and +s.spbh=? and +s.ck=?"_s), each);
    for (const Result& r : found)
        if (!r.empty())
            throw arrivedLater(db, r.rows.front(), date, tail);
}

namespace {

// The last departure after `date` of the handset whose serial it binds
// twice (SerialParams each), then the date.
QString leftAfterSql() {
    return u"select * from (select z.kdrq as day, z.bj as bj, z.djh as djh, z.spbh as spbh, z.ck as ck, "_s +
           placeOf(u"z.djh"_s, u"z.bj"_s) + u" as xh from spzhd z where "_s + SerialIs(u"z.ch_id") +
           u" and z.bj in ('tk','xs') "
           u"union all select d.dbrq, 'db', d.dbid, i.spbh, d.dcck, "_s +
           placeOf(u"d.dbid"_s, u"'db'"_s) + u" from saved_dbinfo i join dbd d on d.dbid=i.dbid where "_s +
           SerialIs(u"i.ch_id") +
           u") where day>? "
           u"order by day desc, xh desc, bj, djh limit 1"_s;
}

SaveRefused leftLater(const QString& chId, const Row& r, const QDate& date, const QString& tail) {
    return SaveRefused(u"串号“%1”（商品编号：%2）于%3由%4“%5”离开仓库“%6”，本单日期%7早于该日期，"_s.arg(
                           chId, r.text(u"spbh"), r.text(u"day"), BillKindName(r.text(u"bj")), r.text(u"djh"),
                           r.text(u"ck"), date.toString(u"yyyy-MM-dd"_s)) +
                           tail,
                       u"错误"_s, SaveRefused::Kind::Warning);
}

} // namespace

void RefuseBroughtInBeforeLeaving(Db& db, const QString& chId, const QDate& date, const QString& tail) {
    // A handset is its serial, whatever goods code it came back under. Each
    // side goes by the serial's index; of two departures on one day the
    // one saved later was the last.
    if (const auto r = db.first(leftAfterSql(), SerialParamsOf(chId) + SerialParamsOf(chId)
                                                    << date.toString(u"yyyy-MM-dd"_s)))
        throw leftLater(chId, *r, date, tail);
}

void RefuseBroughtInBeforeLeaving(Db& db, const QStringList& serials, const QDate& date,
                                  const QString& tail) {
    QList<QVariantList> each;
    for (const QString& chId : serials)
        each.append(SerialParamsOf(chId) + SerialParamsOf(chId) << date.toString(u"yyyy-MM-dd"_s));
    const QList<Result> found = db.queryEach(leftAfterSql(), each);
    for (qsizetype i = 0; i < serials.size(); ++i)
        if (!found[i].empty())
            throw leftLater(serials[i], found[i].rows.front(), date, tail);
}

void RefuseCountedBeforeArrival(Db& db, const QString& spbh, const QString& warehouse,
                                const QString& supplier, const QDate& date, const QString& tail) {
    if (const auto r =
            arrivedAfter(db, u"s.spbh=? and s.ck=? and s.ghs=?"_s, {spbh, warehouse, supplier}, date))
        throw arrivedLater(db, *r, date, tail);
}
