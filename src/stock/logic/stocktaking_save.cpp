#include "stock/logic/stocktaking_save.h"

#include "app/logic/saveorder.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/movementcheck.h"
#include "stock/logic/stocktaking_apply.h"
#include "stock/logic/stocktaking_lines.h"

#include <QPair>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A line's gain or loss is its count against the book it was read from:
// sales, transfers and receipts since then still stand beside it, but
// another count of the holding saved since set the holding itself, and both
// differences would be applied; a removal since of a bill the book held
// took that bill out of the book after the fact; a book read before a
// restore, or before an upgrade in place, is of another file or version. A
// line from a version that kept no place counts every count with one, and
// every removal, as later.
void refuseBookChangedSince(Db& db, const QList<StocktakingLine>& lines, const QString& warehouse) {
    const qint64 newest = ReadNewestOrderPlace(db);
    for (const StocktakingLine& l : lines) {
        const auto changed = [&](const QString& how) {
            return SaveRefused(u"商品“%1”（编号：%2）在仓库“%3”中供货商“%4”的库存在本明细盘点之后"_s.arg(
                                   l.spmc, l.spbh, warehouse, l.ghs) +
                                   how + u"，请删除该明细后重新盘点，不能执行盘点！"_s,
                               u"错误"_s, SaveRefused::Kind::Warning);
        };
        const QVariant place = db.scalar(u"select pdxh from pddinfo where id=?"_s, {l.id});
        const std::optional<qint64> seenPlace =
            place.isNull() ? std::nullopt : std::optional<qint64>(place.toLongLong());
        const qint64 seen = seenPlace.value_or(0);
        // A place never handed out in this file, or one before a restore:
        // the book was read from a file that has since been replaced.
        if (seen > newest || db.count(u"select count(*) from djsc where bj=? and scxh>?"_s,
                                      {RestoreMark.toString(), seen}) > 0)
            throw changed(u"已经改变（数据已被恢复）"_s);
        const QVariant later = db.scalar(
            u"select x.djh from djxh x cross join saved_pddinfo i on i.pddh=x.djh where x.id>? and x.bj='pd' "
            u"and +i.spbh=? and +i.ghs=? and exists (select 1 from pdd p where p.pddh=x.djh and p.pdck=?) "
            u"order by x.id limit 1"_s,
            {seen, l.spbh, l.ghs, warehouse});
        if (!later.isNull())
            throw changed(u"已被库存盘点单“%1”盘点"_s.arg(later.toString()));
        if (const auto removed = RemovedSince(db, l.spbh, warehouse, l.ghs, seenPlace))
            throw changed(u"因删除%1“%2”而改变"_s.arg(BillKindName(removed->mark), removed->number));
        // Read under the version before an upgrade in place, which noted no
        // removal: its book may hold a bill removed since.
        if (db.count(u"select count(*) from djsc where bj=? and scxh>?"_s, {UpgradeMark.toString(), seen}) > 0)
            throw changed(u"可能已经改变（数据文件已被新版本程序升级）"_s);
    }
}

} // namespace

QString saveStocktaking(Db& db, const StocktakingHeader& header, const QList<qint64>& lineIds) {
    const QString warehouse = header.warehouse.trimmed();
    const QString taker = header.taker.trimmed();
    const QString date = header.date.toString(u"yyyy-MM-dd"_s);

    Transaction tx(db);

    // Everything that can refuse the bill comes before the first write. The
    // warehouse, checked by the window, may have been removed or renamed by
    // another computer since.
    const QList<ListedName> names{
        {u"ckxx", u"ckmc", warehouse, u"请选择要盘点的仓库！"_s, u"所填写的仓库不存在！"_s}};
    RefuseNamesNotListed(names, db.queryAll({ListedNamesSelect(names)}).front().rows.front());
    const QList<StocktakingLine> lines =
        ReadStocktakingDrafts(db, lineIds, u"盘点明细（id %1）已不存在，请重新打开盘点单。"_s);
    if (lines.isEmpty())
        throw SaveRefused(u"还没有选择要盘点的明细商品！"_s);
    // A count only says something about the warehouse it was taken in.
    for (const StocktakingLine& l : lines)
        if (l.warehouse != warehouse)
            throw SaveRefused(
                u"盘点明细商品“%1”（编号：%2）不是在仓库“%3”中盘点的，请删除该明细后重新选取！"_s.arg(
                    l.spmc, l.spbh, warehouse),
                u"错误"_s, SaveRefused::Kind::Warning);
    // A holding is counted at most once per bill, whatever brought two of its
    // counts together (drafts of another opening joining on a date change):
    // both would be applied.
    QSet<QPair<QString, QString>> counted;
    for (const StocktakingLine& l : lines) {
        const QPair<QString, QString> holding{l.spbh, l.ghs};
        if (counted.contains(holding))
            throw SaveRefused(
                u"盘点明细商品“%1”（编号：%2，供货商：%3）被盘点了两次，请删除其中一条后再执行盘点！"_s.arg(
                    l.spmc, l.spbh, l.ghs),
                u"错误"_s, SaveRefused::Kind::Warning);
        counted.insert(holding);
    }
    RefuseUnmatchedLines(db, lines, warehouse, u"不能执行盘点！"_s);
    refuseBookChangedSince(db, lines, warehouse);
    // A loss is the count against the book it was taken from; another
    // computer (or a restore) may have taken from the holding since.
    RefuseTakingMoreThanHeld(db, lines, warehouse, +1, u"扣除盘亏数量"_s, u"不能执行盘点！"_s);
    // The count stands for every handset of the holding on its day.
    for (const StocktakingLine& l : lines)
        RefuseCountedBeforeArrival(db, l.spbh, warehouse, l.ghs, header.date, u"不能执行盘点！"_s);

    const QString billNo = BumpBillNoIfTaken(db, StocktakingNo, header.billNo);
    const QString finalKey = billNo + header.computerName;

    for (const StocktakingLine& l : lines) {
        // The gain or loss is valued at the cost in force as the count is
        // saved: a bill saved or removed since the book was read, or a
        // restore, may have moved it.
        const auto cost = db.first(u"select cbj from kcxx where spbh=?"_s, {l.spbh});
        const auto line = db.first(u"select kcsl, pdsl from pddinfo where id=?"_s, {l.id});
        const StocktakingCount c =
            CountOf(cost->money(u"cbj"), line->integer(u"kcsl"), line->integer(u"pdsl"));
        db.write(u"update pddinfo set pddh=?, pddh_bak=?, pdrq=?, pdr=?, czy=?, cbj=?, ykje=? where id=?"_s,
                 {billNo, finalKey, date, taker, header.operatorName, bindable(c.cost), bindable(c.value()),
                  l.id});
        ApplyStocktakingLine(db, l, warehouse, +1);
    }
    db.write(u"insert into pdd (pddh, pdrq, pdck, pdr, bz, czy) values (?,?,?,?,?,?)"_s,
             {billNo, date, warehouse, taker, header.remark.trimmed(), header.operatorName});
    RecordBillOrder(db, StocktakingMark, billNo);

    tx.commit();
    return billNo;
}

QStringList StocktakingLinesWithSerials(Db& db, const QList<qint64>& lineIds, const QString& warehouse) {
    QStringList found;
    for (qint64 id : lineIds) {
        const auto l = db.first(u"select spbh, spmc, ghs from pddinfo where id=? and yksl<>0"_s, {id});
        if (l && db.first(u"select 1 from spch where spbh=? and ghs=? and ck=? limit 1"_s,
                          {l->text(u"spbh"), l->text(u"ghs"), warehouse.trimmed()}))
            found << u"%1（%2）"_s.arg(l->text(u"spmc"), l->text(u"spbh"));
    }
    return found;
}
