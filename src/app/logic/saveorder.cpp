/*
 * Hands out places by inserting a row into djxh and deleting it again.
 */
#include "app/logic/saveorder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

qint64 ReadNewestOrderPlace(Db& db) {
    return db.scalar(u"select "_s + NewestOrderPlace.toString()).toLongLong();
}

qint64 TakeOrderPlace(Db& db, qint64 past) {
    // With past 7 and newest 5 the place is 8; with past 0 it is 6.
    const qint64 place = std::max(past, ReadNewestOrderPlace(db)) + 1;
    db.write(u"insert into djxh (id, bj, djh) values (?, null, null)"_s, {place});
    db.write(u"delete from djxh where id=?"_s, {place});
    return place;
}

qint64 NoteFileMark(Db& db, QStringView mark, qint64 past) {
    const qint64 place = TakeOrderPlace(db, past);
    db.write(u"insert into djsc (scxh, djxh, bj) values (?, ?, ?)"_s, {place, place, mark.toString()});
    // Must directly follow the djsc insert, whose row id it returns.
    return db.lastInsertId();
}
