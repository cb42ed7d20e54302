#pragma once
// The removal of a saved stocktaking, which reverses its save.
#include "kit/db/db.h"

#include <QString>

// Deletes the saved stocktaking `billNo` and takes each line's gain or loss
// back out of the goods total and the holding of the bill's warehouse (a
// holding may go below zero: the goods counted may have been sold since).
// Refused, changing nothing, when the bill is gone or a line's goods item
// is missing or its holding is not exactly one row.
void removeStocktaking(Db& db, const QString& billNo);
