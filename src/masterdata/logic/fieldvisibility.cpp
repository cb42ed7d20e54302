/*
 * Reads and writes which goods grid captions are marked as shown in fieldshow. A caption in
 * neither list keeps its mark, and one in both ends up hidden because the hidden list is written
 * second.
 */
#include "masterdata/logic/fieldvisibility.h"

using namespace Qt::StringLiterals;

QStringList GoodsFieldNames(Db& db, bool shown) {
    QStringList out;
    for (const Row& row :
         db.query(u"select f_name from fieldshow where is_show=? and table_name='spzl' order by id"_s,
                  {shown ? 1 : 0})
             .rows)
        out << row.text(u"f_name");
    return out;
}

void SaveGoodsFieldVisibility(Db& db, const QStringList& shown, const QStringList& hidden) {
    Transaction t(db);
    db.nameSave(u"保存商品资料的显示栏目"_s);
    for (const QString& name : shown)
        db.exec(u"update fieldshow set is_show=1 where f_name=? and table_name='spzl'"_s, {name});
    for (const QString& name : hidden)
        db.exec(u"update fieldshow set is_show=0 where f_name=? and table_name='spzl'"_s, {name});
    t.commit();
}
