#pragma once
// Batch commission rates: the three rates of every goods item of one
// category at once. The category's own defaults stay as they are.
#include "kit/db/db.h"

#include <QString>
#include <QStringList>

#include <optional>

// The top-level categories, in id order.
QStringList TopCategoryNames(Db& db);
// The direct sub-categories of the category of that name.
QStringList SubCategoryNames(Db& db, const QString& parent);

struct RateTexts {
    QString sjtc, lrtc, gdtc; // as typed
};
// The first text that is not a money amount: the box's objectName.
std::optional<QString> InvalidRateBox(const RateTexts& rates);
// Writes the rates into the goods items whose category is exactly that
// name; returns how many. Throws SaveRefused for a text that is not money.
int SetCategoryGoodsRates(Db& db, const QString& category, const RateTexts& rates);
