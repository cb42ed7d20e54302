#pragma once
// A sheet as the readers hand it to an import: every kept cell as the sheet
// shows it, and beside it the number the cell holds, where it holds one (a
// number, or the number a formula kept). The shown text may round the
// number, scale it or hide its sign: an import that takes a figure checks
// the one against the other.
#include <QList>
#include <QPoint>
#include <QStringList>

#include <optional>

struct SheetCells {
    SheetCells() = default;
    // A sheet of texts only: no cell holds a number.
    SheetCells(QList<QStringList> shown) : texts(std::move(shown)) {}

    // Row 0 is the header; rows may be shorter than others.
    QList<QStringList> texts;
    // Row by row, as far as the row's last number; NaN where a cell holds none.
    QList<QList<double>> numbers;
    // The cells (column, row) of formulas whose result the sheet has not
    // kept (never worked out and saved): they show nothing, yet are not
    // empty. In the order of rows, then columns.
    QList<QPoint> unworked;

    qsizetype size() const { return texts.size(); }
    std::optional<double> number(qsizetype row, qsizetype column) const;
    void setNumber(qsizetype row, qsizetype column, double value);
    bool isUnworked(qsizetype row, qsizetype column) const;
    void setUnworked(qsizetype row, qsizetype column);

    friend bool operator==(const SheetCells& a, const SheetCells& b);
};
