#pragma once
// The stocktaking: its save adds each line's gain or loss (counted minus
// book quantity, fixed when the holding was counted) to the goods item's
// total stock and to the holding of the bill's warehouse, and stores the
// bill (`pdd`, the lines of `pddinfo` from draft to final); its removal
// takes the same quantities back out. Neither touches a serial, a cost
// price, the ledger or any money.
#include "kit/db/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What the stocktaking window holds when it saves. Texts are trimmed by the save.
struct StocktakingHeader {
    QString billNo; // shown number, "PD"...
    QDate date;
    QString warehouse;
    QString taker;
    QString remark;
    QString computerName;
    QString operatorName; // CurrentOperator
};

// Saves the stocktaking whose lines are the draft rows `lineIds`, in the
// order the window shows them; returns the number saved under (a taken one
// is replaced). Refused before anything is written (SaveRefused): no
// warehouse or one not in `ckxx`, no lines, a line counted in another
// warehouse, a holding counted on two lines, a line whose goods item is
// missing or whose holding is not
// exactly one row, a holding another count saved since its line was counted
// (the book it was counted against is gone), no number left for the day. Commits before it returns
// (or leaves the commit to the caller's open transaction).
QString saveStocktaking(Db& db, const StocktakingHeader& header, const QList<qint64>& lineIds);

// The lines among `lineIds` with a gain or loss whose holding in `warehouse`
// has serials in stock, as "name（code）": the count changes quantities
// only, so their serials need correcting apart.
QStringList StocktakingLinesWithSerials(Db& db, const QList<qint64>& lineIds, const QString& warehouse);
