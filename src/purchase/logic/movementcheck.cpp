#include "purchase/logic/movementcheck.h"

using namespace Qt::StringLiterals;

bool HasMovement(Db& db, const QString& mark, const QString& code, const QString& serial) {
    if (serial.isEmpty())
        return db.count(u"select count(*) from spzhd where bj=? and spbh=?"_s, {mark, code}) > 0;
    return db.count(u"select count(*) from spzhd where bj=? and spbh=? and ch_id=?"_s, {mark, code, serial}) >
           0;
}
