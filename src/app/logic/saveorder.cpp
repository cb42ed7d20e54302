#include "app/logic/saveorder.h"

using namespace Qt::StringLiterals;

qint64 ReadNewestOrderPlace(Db& db) {
    return db.scalar(u"select "_s + NewestOrderPlace.toString()).toLongLong();
}
