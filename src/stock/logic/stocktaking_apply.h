#pragma once
// What the stocktaking's save and its removal share: the lines as they are
// applied, the check that each one changes exactly one goods item and one
// holding, and the change itself.
#include "kit/db/db.h"

#include <QList>
#include <QString>

struct StocktakingLine {
    qint64 id = 0;
    QString spbh, spmc, ghs;
    QString warehouse; // counted in; empty on a line that did not keep it
    qint64 yksl = 0;
};

// The lines `ids` in that order; one gone throws SaveRefused with
// `goneMessage` (%1: its id).
QList<StocktakingLine> ReadStocktakingLines(Db& db, const QList<qint64>& ids, const QString& goneMessage);

// The same for a save: only draft lines. A window may hold an id that names
// a saved line of another count meanwhile (a restore brings back rows under
// ids given out since); that line counts as gone, lest it be applied twice.
QList<StocktakingLine> ReadStocktakingDrafts(Db& db, const QList<qint64>& ids, const QString& goneMessage);

// Throws SaveRefused, before anything is written, for the first line whose
// goods item is missing or whose holding in `warehouse` (goods code and
// supplier) is not exactly one row: the goods total and the holding would
// drift apart. `tail` ends the message ("不能执行盘点！").
void RefuseUnmatchedLines(Db& db, const QList<StocktakingLine>& lines, const QString& warehouse,
                          const QString& tail);

// Throws SaveRefused, before anything is written, for the first line that
// would take out of its holding (a loss applied with `sign` +1, a gain taken
// back with -1) more than the holding holds now beyond its handsets, which a
// count does not touch: the holding may have moved since the count, on this
// computer's file or under a restore. `taking` names what is taken
// ("冲回盘盈数量"), `tail` ends the message.
void RefuseTakingMoreThanHeld(Db& db, const QList<StocktakingLine>& lines, const QString& warehouse, int sign,
                              const QString& taking, const QString& tail);

// Adds `sign` × the line's gain or loss to the goods total and to the holding.
void ApplyStocktakingLine(Db& db, const StocktakingLine& line, const QString& warehouse, int sign);
