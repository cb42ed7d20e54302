#pragma once
// The goods rows chosen for a "print selected" go through the scratch table
// kcxx_temp, which the goods report then lists by id (the copying order).
#include "kit/db/db.h"

#include <QList>

// Empties kcxx_temp and copies the goods items of those ids into it, in that
// order. Call it inside the transaction of the print. Returns the ids whose
// goods item is gone (deleted since the list was read): nothing is copied
// for them.
QList<qint64> FillKcxxTemp(Db& db, const QList<qint64>& kcxxIds);
