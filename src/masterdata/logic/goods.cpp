/*
 * Adds and edits goods items through the grid's DataSet and carries an edited item's code and
 * texts into the tables of GoodsRenameCascade. Both saves check the code, post the row and then
 * commit, inside one transaction. EditGoods finds the copies by the old code, so it reads that
 * code before the row changes.
 */
#include "masterdata/logic/goods.h"

namespace {

// Covers the columns the cascade lists name; a further column in one of those lists makes the
// rename throw until it has a case here.
QVariant columnValue(const GoodsItem& item, QStringView column) {
    if (column == u"spbh")
        return item.spbh;
    if (column == u"spmc")
        return item.spmc;
    if (column == u"peijian")
        return item.peijian;
    if (column == u"dw")
        return item.dw;
    if (column == u"cd")
        return item.cd;
    throw DbError(QStringLiteral("not a copied goods column: ") + column.toString());
}

// Leaves kcsl out, so an edit keeps the stock quantity and AddGoods sets its starting 0 itself.
void setColumns(DataSet& grid, const GoodsItem& item) {
    grid.setValue(u"spbh", item.spbh);
    grid.setValue(u"spmc", item.spmc);
    grid.setValue(u"pyjm", item.pyjm);
    grid.setValue(u"peijian", item.peijian);
    grid.setValue(u"dw", item.dw);
    grid.setValue(u"cd", item.cd);
    grid.setValue(u"bxsj", item.bxsj);
    grid.setValue(u"lbmc", item.lbmc);
    grid.setValue(u"jj", bindable(item.jj));
    grid.setValue(u"sj", bindable(item.sj));
    grid.setValue(u"pfj", bindable(item.pfj));
    grid.setValue(u"kcsx", item.kcsx);
    grid.setValue(u"kcxx", item.kcxx);
    grid.setValue(u"gdtc", bindable(item.gdtc));
    grid.setValue(u"sjtc", bindable(item.sjtc));
    grid.setValue(u"lrtc", bindable(item.lrtc));
    grid.setValue(u"bz", item.bz);
}

} // namespace

QString GoodsNamed(const QString& name, const QString& code, int row) {
    // Both places are filled in one pass, so a name that itself contains %2 stays as typed.
    const QString goods = QStringLiteral("商品“%1”（编号：%2）").arg(name, code);
    return row > 0 ? QStringLiteral("第%1行").arg(row) + goods : goods;
}

bool GoodsCodeExists(Db& db, const QString& code) {
    return db.count(QStringLiteral("select count(*) as BH_Count from kcxx where spbh=?"), {code}) > 0;
}

void RenameGoodsEverywhere(Db& db, const QString& oldCode, const GoodsItem& item) {
    for (const GoodsCascadeStep& step : GoodsRenameCascade) {
        QStringList sets;
        QVariantList params;
        for (const char16_t* column : step.columns) {
            QString name = QString::fromUtf16(column);
            sets << name + QStringLiteral("=?");
            params << columnValue(item, name);
        }
        // The old code goes last, for the mark in the where clause. For wxd the statement is
        // "update wxd set spbh=?,spmc=?,peijian=? where spbh=?" with four parameters.
        params << oldCode;
        db.exec(QStringLiteral("update %1 set %2 where spbh=?")
                    .arg(QString::fromUtf16(step.table), sets.join(u',')),
                params);
    }
}

GoodsSave AddGoods(DataSet& grid, const GoodsItem& item) {
    bool posted = false;
    try {
        // The check and the row in one transaction: another computer adding
        // the same code meanwhile waits, then finds it taken.
        Transaction t(grid.db());
        grid.db().nameSave(QStringLiteral("新增商品资料"));
        // Checked before append(), so a duplicate returns with no pending row to cancel.
        if (GoodsCodeExists(grid.db(), item.spbh))
            return GoodsSave::Duplicate;
        grid.append();
        setColumns(grid, item);
        grid.setValue(u"kcsl", 0);
        grid.post();
        posted = true;
        t.commit();
    } catch (...) {
        // The transaction object is destroyed before this handler runs, so the refresh below reads
        // outside it.
        grid.cancel();
        // A failed commit leaves the posted row in memory only.
        if (posted) {
            try {
                grid.refresh();
            } catch (const DbError&) {
            }
        }
        // A DbError from the refresh is swallowed above, so the caller gets the error that made
        // the save fail.
        throw;
    }
    return GoodsSave::Saved;
}

GoodsSave EditGoods(DataSet& grid, const GoodsItem& item) {
    Db& db = grid.db();
    const QString oldCode = grid.currentRow().text(u"spbh");
    bool posted = false;
    try {
        Transaction t(db);
        db.nameSave(QStringLiteral("修改商品资料"));
        // An unchanged code would find the item's own row and be refused.
        if (item.spbh != oldCode && GoodsCodeExists(db, item.spbh))
            return GoodsSave::Duplicate;
        // Runs even when the code is unchanged, since the name, accessories, unit or origin may
        // have been edited.
        RenameGoodsEverywhere(db, oldCode, item);
        grid.edit();
        setColumns(grid, item);
        grid.post();
        posted = true;
        t.commit();
    } catch (...) {
        grid.cancel();
        // A failed commit leaves the posted row in memory only; read it
        // back so the next attempt starts from the stored code.
        if (posted) {
            try {
                grid.refresh();
            } catch (const DbError&) {
            }
        }
        throw;
    }
    return GoodsSave::Saved;
}
