#pragma once
// The goods list: the catalogue's grid query and the layout of its 19
// columns. The stored layout (`fieldshow`, rows of table_name 'spzl') sets
// each column's field, caption, width and visibility by position; alignment
// and display format go with the field, so they follow a column that moves.
#include "kit/db/db.h"

#include <QList>
#include <QString>

// The 21 columns the goods grid reads (`pyjm` and `lbmc` are not shown),
// with `id` first, which the goods dialog's posts and the deletes need.
QString GoodsListSelect();
QString AllGoodsSql();
// One `?`: the category name. Goods of its sub-categories are not listed.
QString CategoryGoodsSql();

struct GoodsGridColumn {
    QString field;
    QString title;
    int width = 80;
    bool leftAligned = false; // centred otherwise
    QString format = {};      // display format, "###0.00"
    bool visible = true;
};

// The columns as the grid is designed, before any stored layout.
QList<GoodsGridColumn> GoodsGridDesign();
bool GoodsFieldLeftAligned(const QString& field);
QString GoodsFieldFormat(const QString& field);

struct FieldShowRow {
    QString field;
    QString caption;
    int width = 0;
    bool show = false;
};

// The stored layout in position order; rows of equal position come as the
// database returns them.
QList<FieldShowRow> ReadFieldShow(Db& db);

// Row i sets up column i: a shown row gives the column its field, caption,
// width and the field's alignment and format; a hidden row only hides it.
// Columns without a row keep what they had. A row past the last column
// throws std::out_of_range, the rows before it applied.
void ApplyFieldShow(QList<GoodsGridColumn>& columns, const QList<FieldShowRow>& rows);

// Stores width and position of every visible column (positions count the
// hidden columns); hidden columns keep their rows. One transaction.
void SaveGoodsGridLayout(Db& db, const QList<GoodsGridColumn>& columnsInOrder);
