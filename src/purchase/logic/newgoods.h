#pragma once
// A goods item new to the catalogue, received on the receipt being entered:
// the item and the receipt's draft lines for it, written together.
#include "kit/db/db.h"
#include "masterdata/logic/goods.h"

#include <QStringList>

struct NewGoodsLine {
    QString colour;
    Currency price;
    qint64 quantity = 1;
    QStringList serials; // one draft line each (quantity 1); none: one line
};

// Appends the item (stock 0, no purchase columns) and its draft lines under
// the bill number and draft key, each serial in its one form, in one
// transaction with the check that the code is not taken. False: the code is
// taken and nothing was written. Throws DbError.
bool AddNewGoodsWithDrafts(Db& db, const GoodsItem& item, const NewGoodsLine& line, const QString& billNo,
                           const QString& draftKey);
