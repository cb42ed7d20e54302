#pragma once
// The stock alert: goods items whose total stock has reached the upper limit
// or fallen to the lower one (both ends included), and the limits an
// operator sets from that list.
#include "kit/db/dataset.h"

#include <QString>
#include <QStringList>

inline const QString StockAlertSelect =
    QStringLiteral("select id,spbh,spmc,peijian,dw,cd,kcsl,kcsx,kcxx from kcxx");
// Bracketed: a search's conditions are joined before it with "and".
inline const QStringList StockAlertFixed = {QStringLiteral("(kcsl>=kcsx or kcsl<=kcxx)")};

// Writes the two limits into the list's current goods item, in one
// transaction; the row keeps its place in the list even when it no longer
// raises an alert. The limits are not compared with each other. Refuses
// (SaveRefused) when the goods item is gone.
void SaveStockLimits(DataSet& goods, qint64 upper, qint64 lower);
