#pragma once
// The goods box of every line dialog: the read-only values, the captions
// laid two to a row, and the price check at OK.
#include "kit/db/currency.h"

#include <QList>
#include <QString>
#include <optional>

class NumberBox;
class QGridLayout;
class QLabel;
class QWidget;

// A sunken read-only value.
QLabel* MakeValueLabel(QWidget* parent, const QString& name);

struct LineFormCell {
    QString caption;
    QWidget* box;
};
// The cells two to a row, caption right-aligned before its box; the cells
// after `lastGoodsBox` (the line's own values) start on a row of their own.
QGridLayout* LayOutLineForm(QWidget* group, const QList<LineFormCell>& cells, const QWidget* lastGoodsBox);

// The price typed (a blank price becomes 0); a text that is no money value
// or a negative price is refused with the box's message and gets the focus.
std::optional<Currency> CheckedLinePrice(NumberBox* box);
