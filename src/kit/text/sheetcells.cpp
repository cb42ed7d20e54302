/*
 * Keeps, beside a sheet's shown texts, the number behind a cell and the mark of a formula without
 * a kept result. The number lists reach only as far as something was set, so number() answers
 * nothing both past their end and for NaN. The marks must stay sorted by before(), since
 * isUnworked() searches them by halves.
 */
#include "kit/text/sheetcells.h"

#include <algorithm>
#include <cmath>

std::optional<double> SheetCells::number(qsizetype row, qsizetype column) const {
    if (row < 0 || row >= numbers.size() || column < 0 || column >= numbers.at(row).size())
        return std::nullopt;
    const double v = numbers.at(row).at(column);
    return std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

void SheetCells::setNumber(qsizetype row, qsizetype column, double value) {
    if (numbers.size() <= row)
        numbers.resize(row + 1);
    QList<double>& r = numbers[row];
    // The cells skipped over get NaN, as a plain resize would make them a real 0: column 3 set in
    // an empty row leaves NaN in columns 0 to 2.
    if (r.size() <= column)
        r.resize(column + 1, std::nan(""));
    r[column] = value;
}

namespace {

bool before(const QPoint& a, const QPoint& b) {
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

} // namespace

bool SheetCells::isUnworked(qsizetype row, qsizetype column) const {
    return std::binary_search(unworked.cbegin(), unworked.cend(), QPoint(int(column), int(row)), before);
}

void SheetCells::setUnworked(qsizetype row, qsizetype column) {
    const QPoint cell{int(column), int(row)};
    const auto at = std::lower_bound(unworked.begin(), unworked.end(), cell, before);
    if (at == unworked.end() || *at != cell)
        unworked.insert(at, cell);
}

bool operator==(const SheetCells& a, const SheetCells& b) {
    if (a.texts != b.texts || a.unworked != b.unworked)
        return false;
    // Rows without numbers at the end, or NaN past a row's last number,
    // hold the same as none.
    const qsizetype rows = std::max(a.numbers.size(), b.numbers.size());
    for (qsizetype r = 0; r < rows; ++r) {
        const qsizetype columns = std::max(a.numbers.value(r).size(), b.numbers.value(r).size());
        for (qsizetype c = 0; c < columns; ++c) {
            // Compared through number(), because NaN never equals NaN and two cells without a
            // number would differ.
            const std::optional<double> x = a.number(r, c), y = b.number(r, c);
            if (x != y)
                return false;
        }
    }
    return true;
}
