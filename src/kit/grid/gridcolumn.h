#pragma once
// What a grid shows of its dataset: the columns with their titles, widths,
// alignment, display format and footer, and the rule for row colours.
#include "kit/db/db.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

struct GridFooter {
    enum class Kind { None, Text, Count, Sum };
    Kind kind = Kind::None;
    QString text; // Kind::Text

    static GridFooter none() { return {}; }
    static GridFooter label(const QString& t) { return {Kind::Text, t}; }
    static GridFooter count() { return {Kind::Count, {}}; }
    static GridFooter sum() { return {Kind::Sum, {}}; }
};

struct GridColumn {
    QString field;
    QString title;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString format = {}; // "###0.00", "#0个月", ...; empty shows the value plainly
    GridFooter footer = {};
    bool visible = true;
    // A click on the title sorts the loaded rows by this column.
    bool sortable = true;
};

// Colours of one row; an invalid colour keeps the grid's own.
struct RowColors {
    QColor text;
    QColor background = {};
};
using RowColorRule = std::function<RowColors(const Row&)>;
