#include "masterdata/logic/goodsdelete.h"

#include "masterdata/logic/goods.h"

using namespace Qt::StringLiterals;

bool GoodsHasBusiness(Db& db, const QString& spbh) {
    // The tables the rename cascade rewrites are exactly those that keep a
    // copy of the code; a removal's mark is no business of the item.
    for (const GoodsCascadeStep& step : GoodsRenameCascade) {
        if (QStringView(step.table) == u"djsc")
            continue;
        const QString sql = u"select count(*) from %1 where spbh=?"_s.arg(QString::fromUtf16(step.table));
        if (db.count(sql, {spbh}) > 0)
            return true;
    }
    return false;
}

GoodsDelete DeleteCurrentGoods(DataSet& grid) {
    Db& db = grid.db();
    Transaction t(db);
    db.nameSave(u"删除商品资料"_s);
    if (GoodsHasBusiness(db, grid.currentRow().text(u"spbh")))
        return GoodsDelete::HasBusiness;
    grid.removeCurrent();
    t.commit();
    return GoodsDelete::Deleted;
}
