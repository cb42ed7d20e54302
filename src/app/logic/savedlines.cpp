/*
 * Finds a line table's view description and creates missing views from the same list, checking by
 * name only, so an existing view is not redefined.
 */
#include "app/logic/savedlines.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

const SavedLineView& SavedLinesOf(QStringView table) {
    for (const SavedLineView& v : SavedLineViews)
        if (v.table == table)
            return v;
    throw std::invalid_argument("no saved-line view of " + table.toString().toStdString());
}

QString SavedLineViewSql(const SavedLineView& v) {
    // The prefix compared is as long as the row's number: 12 matches key 12PC1, not 13PC1.
    return u"create view %1 as select * from %2 where %5 is not null and substr(%4, 1, length(%3))=%3"_s.arg(
        v.name, v.table, v.number, v.key, v.date);
}

void CreateSavedLineViews(Db& db) {
    for (const SavedLineView& v : SavedLineViews)
        if (db.count(u"select count(*) from sqlite_master where type='view' and name=?"_s, {v.view()}) == 0)
            db.exec(SavedLineViewSql(v));
}
