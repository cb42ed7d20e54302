/*
 * Writes the draft lines of a stocktaking into pddinfo and reworks them when a count is changed.
 * Both writers pass cost, book and counted quantity through CountOf and store the difference and
 * value it yields, so a line's figures agree with each other. A negative count is refused before
 * the database is read.
 */
#include "stock/logic/stocktaking_lines.h"

#include "kit/db/saverefused.h"

using namespace Qt::StringLiterals;

namespace {

void refuseNegative(qint64 counted) {
    if (counted < 0)
        throw SaveRefused(u"盘点数量不能小于0！"_s, u"提示"_s, SaveRefused::Kind::Warning);
}

} // namespace

qint64 StocktakingCount::difference() const {
    qint64 d = 0;
    // With a count of zero or more, only a negative book can overflow: 9223372036854775807 less -1
    // does not fit, and plain signed subtraction would be undefined there.
    if (__builtin_sub_overflow(counted, book, &d))
        throw SaveRefused(u"盈亏数量太大，超出了本软件能计算的范围！没有保存，请修改盘点数量。"_s, u"错误"_s,
                          SaveRefused::Kind::Error);
    return d;
}

Currency StocktakingCount::value() const {
    try {
        const Currency v = cost * difference();
        if (v.storable())
            return v;
    } catch (const MoneyOverflow&) {
    }
    // Reached both when the product itself overflows and when it is computed but not storable, so
    // callers see one message for either.
    throw MoneyOverflow(u"盈亏金额"_s, u"请检查盘点数量。"_s);
}

StocktakingCount CountOf(Currency cost, qint64 book, qint64 counted) {
    // Rounding comes before multiplying: cost 2.346 becomes 2.35, so 7 counted against 10 gives -3
    // and -7.05, not -7.04.
    return {cost.rounded(2), book, counted};
}

qint64 addStocktakingDraft(Db& db, const StocktakingPick& p) {
    refuseNegative(p.counted);
    if (db.count(u"select count(*) as PD_Count from pddinfo where pddh_bak=? and spbh=? and ghs=?"_s,
                 {p.draftKey, p.spbh, p.ghs}) > 0)
        throw SaveRefused(
            u"商品编号：%1，名称：%2 \r\n\r\n已经选中了，请直接修改其盘点数量！"_s.arg(p.spbh, p.spmc),
            u"提醒"_s, SaveRefused::Kind::Warning);
    const StocktakingCount c = CountOf(p.cost, p.book, p.counted);
    // The difference and value are worked out while the parameters are built, so an overflow
    // throws before the insert. A null last parameter makes coalesce read the newest order place
    // within the insert itself.
    db.write(
        u"insert into pddinfo (pddh, pddh_bak, ck, spbh, spmc, peijian, ys, dw, cd, ghs, cbj, kcsl, pdsl, "
        u"yksl, ykje, pdxh) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,coalesce(?,"_s +
            NewestOrderPlace.toString() + u"))"_s,
        {p.billNo, p.draftKey, p.warehouse, p.spbh, p.spmc, p.peijian, p.ys, p.dw, p.cd, p.ghs,
         bindable(c.cost), c.book, c.counted, c.difference(), bindable(c.value()),
         p.seenOrder ? QVariant(*p.seenOrder) : QVariant()});
    return db.lastInsertId();
}

void recountStocktakingDraft(Db& db, qint64 id, qint64 counted) {
    refuseNegative(counted);
    const auto line = db.first(u"select cbj, kcsl from pddinfo where id=?"_s, {id});
    if (!line)
        throw SaveRefused(u"盘点明细（id %1）已不存在，请重新打开盘点单。"_s.arg(id));
    const StocktakingCount c = CountOf(line->money(u"cbj"), line->integer(u"kcsl"), counted);
    db.write(u"update pddinfo set pdsl=?, yksl=?, ykje=? where id=?"_s,
             {c.counted, c.difference(), bindable(c.value()), id});
}
