#include "stock/logic/stocktaking_remove.h"

#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "stock/logic/stocktaking_apply.h"

using namespace Qt::StringLiterals;

void removeStocktaking(Db& db, const QString& billNo) {
    Transaction tx(db);

    const auto bill = db.first(u"select pdck, pdrq from pdd where pddh=?"_s, {billNo});
    if (!bill)
        throw SaveRefused(u"库存盘点单【%1】已不存在，请刷新后再试。"_s.arg(billNo));
    const QString warehouse = bill->text(u"pdck");
    // Another computer's draft lines can carry the same number until its own
    // save moves them on; they have no date yet and are not this bill's.
    QList<qint64> ids;
    for (const Row& r :
         db.query(u"select id from saved_pddinfo where pddh=? order by id"_s, {billNo}).rows)
        ids << r.integer(u"id");
    const QList<StocktakingLine> lines = ReadStocktakingLines(db, ids, u"盘点明细（id %1）已不存在。"_s);
    RefuseUnmatchedLines(db, lines, warehouse, u"不能删除本盘点单！"_s);
    // Nothing saved after it may have moved a holding it counted.
    QList<MovedGoods> moved, changed;
    QList<StockMove> changes;
    for (const StocktakingLine& l : lines) {
        moved.append({l.spbh, l.spmc, {}, warehouse, l.ghs});
        if (l.yksl != 0) {
            // A line without a difference leaves its holding's stock as it
            // is: a count read beside it is no worse for its removal.
            changed.append(moved.back());
            StockMove m;
            m.spbh = l.spbh;
            m.sl = l.yksl;
            changes << m;
        }
    }
    RefuseLaterMovements(db, StocktakingMark, billNo, bill->text(u"pdrq"), moved);
    // Taking a gain back takes goods out of the holding: what was sold since
    // is no longer there, and the handsets still in it stay counted.
    RefuseTakingMoreThanHeld(db, lines, warehouse, -1, u"冲回盘盈数量"_s, u"不能删除本盘点单！"_s);
    RefuseStockUnderLaterProtection(db, changes, StocktakingMark, billNo, bill->text(u"pdrq"));

    const QList<CostRework> costs = PlanCostReworks(db, changes, +1, StocktakingMark, billNo);

    RecordRemoval(db, StocktakingMark, billNo, changed);
    for (const StocktakingLine& l : lines)
        ApplyStocktakingLine(db, l, warehouse, -1);
    for (const CostRework& c : costs)
        ApplyCostRework(db, c);
    db.write(u"delete from pddinfo where id in (select id from saved_pddinfo where pddh=?)"_s, {billNo});
    db.write(u"delete from pdd where pddh=?"_s, {billNo});
    db.write(u"delete from djxh where djh=? and bj=?"_s, {billNo, StocktakingMark.toString()});
    DropUnusedHoldings(db, moved);

    tx.commit();
}
