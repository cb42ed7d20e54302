#include "masterdata/logic/stockalert.h"

void SaveStockLimits(DataSet& goods, qint64 upper, qint64 lower) {
    Transaction t(goods.db());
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
