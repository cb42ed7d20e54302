#pragma once
// Which columns of the goods grid are shown: `fieldshow.is_show` by caption.
#include "kit/db/db.h"

#include <QStringList>

// Captions (f_name) of the goods grid's rows, shown or hidden, in id order.
QStringList GoodsFieldNames(Db& db, bool shown);
// Marks the first list shown and the second hidden, in one transaction.
void SaveGoodsFieldVisibility(Db& db, const QStringList& shown, const QStringList& hidden);
