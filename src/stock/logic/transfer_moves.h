#pragma once
// What the transfer's save and its removal share: the checks that the goods
// to move are still where the movement takes them from, and the movement of
// one line between two warehouses.
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"

#include <QList>
#include <QString>

// Throws SaveRefused with `message` (%1 serial, %2 goods code, %3 warehouse)
// for the first serial of the lines not in `warehouse`.
void RefuseSerialsNotIn(Db& db, const QList<DraftLine>& lines, const QString& warehouse,
                        const QString& message);
// Throws SaveRefused with `message` (%1 name, %2 code, %3 warehouse, %4
// supplier, %5 held, %6 wanted) for the first holding in `warehouse` missing
// or short of the lines' quantities of its goods code and supplier, summed.
void RefuseShortHoldings(Db& db, const QList<DraftLine>& lines, const QString& warehouse,
                         const QString& message);
// The line's quantity from the holding in `from` to the one in `to` (created
// there when missing), and its serial with it.
void MoveTransferLine(Db& db, const DraftLine& line, const QString& from, const QString& to);
