/*
 * Reads the gain or loss of stocktaking lines, checks it against the stock and books it. A caller
 * first reads the lines, then runs RefuseUnmatchedLines and RefuseTakingMoreThanHeld, and applies
 * the lines one by one inside a transaction of its own. A sign of 1 adds the differences to the
 * stock and -1 takes them back out. Failures are thrown, so the caller's transaction can roll
 * back.
 */
#include "stock/logic/stocktaking_apply.h"

#include "app/logic/savedlines.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/movementcheck.h"

using namespace Qt::StringLiterals;

namespace {

SaveRefused refusal(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

// The result follows the order of ids, and the first id not found throws, so a partial list is not
// returned. With draftsOnly a line that still exists but is no longer a draft counts as gone too.
QList<StocktakingLine> readLines(Db& db, const QList<qint64>& ids, const QString& goneMessage,
                                 bool draftsOnly) {
    const QString sql = u"select id, spbh, spmc, ghs, ck, yksl from pddinfo where id=?"_s +
                        (draftsOnly ? u" and "_s + SavedStocktakingLines.draft() : QString());
    QList<StocktakingLine> lines;
    for (qint64 id : ids) {
        const auto r = db.first(sql, {id});
        if (!r)
            throw SaveRefused(goneMessage.arg(id));
        lines.append({r->integer(u"id"), r->text(u"spbh"), r->text(u"spmc"), r->text(u"ghs"),
                      r->text(u"ck").trimmed(), r->integer(u"yksl")});
    }
    return lines;
}

} // namespace

QList<StocktakingLine> ReadStocktakingLines(Db& db, const QList<qint64>& ids, const QString& goneMessage) {
    return readLines(db, ids, goneMessage, false);
}

QList<StocktakingLine> ReadStocktakingDrafts(Db& db, const QList<qint64>& ids, const QString& goneMessage) {
    return readLines(db, ids, goneMessage, true);
}

// Exactly one holding must match goods, warehouse and supplier, because ApplyStocktakingLine
// accepts an update of one row only. None and several are refused with different texts, so the
// user learns which it is.
void RefuseUnmatchedLines(Db& db, const QList<StocktakingLine>& lines, const QString& warehouse,
                          const QString& tail) {
    for (const StocktakingLine& l : lines) {
        RefuseGoodsGone(db, l.spbh, l.spmc, tail);
        const qint64 holdings = db.count(u"select count(*) from sprkinfo where spbh=? and ck=? and ghs=?"_s,
                                         {l.spbh, warehouse, l.ghs});
        if (holdings == 0)
            throw refusal(u"商品“%1”（编号：%2）在仓库“%3”中没有供货商“%4”的库存记录，"_s.arg(
                              l.spmc, l.spbh, warehouse, l.ghs) +
                          tail);
        if (holdings > 1)
            throw refusal(u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存记录有%5条，"_s.arg(
                              l.spmc, l.spbh, warehouse, l.ghs, QString::number(holdings)) +
                          tail);
    }
}

// Run it after RefuseUnmatchedLines: the holding's row is dereferenced without a test for its
// absence.
void RefuseTakingMoreThanHeld(Db& db, const QList<StocktakingLine>& lines, const QString& warehouse, int sign,
                              const QString& taking, const QString& tail) {
    for (const StocktakingLine& l : lines) {
        // Positive when stock goes out: booking a loss of 3 gives -1 * -3 = 3, and taking back a
        // gain of 5 gives 5. Booking a gain of 5 gives -5, which needs no check.
        const qint64 taken = -sign * l.yksl;
        if (taken <= 0)
            continue;
        const Row h =
            *db.first(u"select rksl, (select count(*) from spch s where s.spbh=h.spbh and s.ck=h.ck "
                      u"and s.ghs=h.ghs) as serials from sprkinfo h where spbh=? and ck=? and ghs=?"_s,
                      {l.spbh, warehouse, l.ghs});
        const qint64 held = h.integer(u"rksl"), serials = h.integer(u"serials");
        // Pieces recorded by serial must remain covered by the quantity. With 10 held and 8
        // serials, taking 2 leaves 8 and passes, while taking 3 leaves 7 and is refused.
        if (held - taken < serials)
            throw refusal(
                u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存为%5（其中串号%6个），%7%8后将不足，"_s.arg(
                    l.spmc, l.spbh, warehouse, l.ghs, QString::number(held), QString::number(serials), taking,
                    QString::number(taken)) +
                tail);
    }
}

// Moves the goods item's total in kcxx and the holding in sprkinfo by the same change, so the two
// stay in step. The change is added to the current quantity and does not overwrite it. If the
// first update does not hit exactly one row, the second is not run.
void ApplyStocktakingLine(Db& db, const StocktakingLine& l, const QString& warehouse, int sign) {
    const qint64 change = sign * l.yksl;
    // Checked before the first write; a change of another count here means
    // the rows moved under the transaction, and it rolls back.
    if (db.exec(u"update kcxx set kcsl=kcsl+? where spbh=?"_s, {change, l.spbh}) != 1 ||
        db.exec(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
                {change, l.spbh, warehouse, l.ghs}) != 1)
        throw DbError(u"商品“%1”（编号：%2）的库存记录已变动，请重试。"_s.arg(l.spmc, l.spbh));
}
