#pragma once
// The grid's find dialog (Ctrl+F on any data grid): looks for a text in the
// cells as shown, in every shown column or in one, from the row after the
// current one down, going round to the top; the row found becomes current.
#include <QDialog>

#include <optional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The first row after `after` (going round past the last row to the top, and
// ending with `after` itself) whose cell in `column` (-1: any shown column)
// holds `text` as shown, in any case; with `wholeCell` the cell must be
// exactly the text. None for an empty text or when no row holds it.
std::optional<int> FindInGrid(const DataGrid& grid, const QString& text, int column, bool wholeCell,
                              int after);

class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid& grid);

    // Finds the next row and makes it current; says so when there is none.
    void findNext();

private:
    DataGrid& grid_;
    QLineEdit* text_;
    QComboBox* column_;
    QCheckBox* whole_;
    QList<int> columns_; // the grid's column of each choice after the first
};
