#include "masterdata/logic/stockalert.h"

#include "kit/db/saverefused.h"

using namespace Qt::StringLiterals;

void SaveStockLimits(DataSet& goods, qint64 upper, qint64 lower) {
    Transaction t(goods.db());
    goods.db().nameSave(u"保存商品的库存上下限"_s);
    // Another computer may have removed the goods item since the list was
    // read: its row would be updated nowhere and the change said saved.
    if (goods.db().count(u"select count(*) from kcxx where id=?"_s, {goods.value(u"id")}) == 0)
        throw SaveRefused(u"商品〖%1〗已不存在，库存警戒值没有修改，请刷新后再试。"_s.arg(goods.text(u"spbh")));
    goods.edit();
    goods.setValue(u"kcsx", upper);
    goods.setValue(u"kcxx", lower);
    try {
        goods.post();
    } catch (...) {
        goods.cancel();
        throw;
    }
    t.commit();
}
