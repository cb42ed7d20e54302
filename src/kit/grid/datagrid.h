#pragma once
// The data grid of every list window: a read-only view of a DataSet with
// configured columns, one footer row (a text, the row count or a column sum)
// that follows the column widths and the horizontal scroll, title-click
// sorting of the loaded rows (Ctrl+click adds a column to the sort), row
// colours from a rule, a current row that follows the dataset's both ways,
// and frozen leading columns that stay in place while the rest scroll
// sideways. The grid owns its model; the dataset belongs to the caller.
#include "kit/db/dataset.h"
#include "kit/grid/gridcolumn.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <optional>

class GridModel;
class GridFooterBar;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const;
    GridModel* gridModel() const { return model_; }

    // Column widths are design pixels, shown scaled to the font (Scaled).
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    // A column's present width in design pixels (a hidden one keeps its
    // configured width): what a saved layout or an export records.
    int designWidth(int column) const;
    // Visible columns in the order they are shown.
    QList<int> visibleColumns() const;
    // The text shown in a cell.
    QString cellText(int row, int column) const;
    // The find dialog (also Ctrl+F): looks for a text in the rows shown.
    void find();

    void setRowColors(RowColorRule rule);
    // Several rows may be selected (Ctrl and Shift) where a window asks.
    void setMultiSelect(bool on);
    // Enter and Space on the current row act as a double click on it, for a
    // grid whose rows are chosen (a picker's goods, its picked lines).
    void setKeysChooseRow(bool on) { keysChooseRow_ = on; }
    // Selected rows, in ascending order.
    QList<int> selectedRows() const;
    // Selected rows in the order the operator selected them; a range
    // selected at once comes top to bottom.
    QList<int> selectionOrder() const;

    // A click on a column's title. Alone it sorts by that column only (a
    // second click reverses it); with `add` the column joins the sort as its
    // last key, or is reversed when it is already a key.
    void titleClicked(int column, bool add);
    const QList<DataSet::SortKey>& sortKeys() const { return sortKeys_; }
    void clearSort();
    struct SortMark {
        int order; // 1 for the first key
        bool ascending;
    };
    std::optional<SortMark> sortMark(int column) const;

    // The first `count` shown columns (in the order shown, hidden ones not
    // counted) stay at the left while the others scroll sideways; 0
    // unfreezes. Not stored: a layout is saved without it.
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenCount_; }
    bool isColumnFrozen(int column) const;
    // Width of the frozen strip at the left of the viewport.
    int frozenWidth() const;
    // Where a column is drawn in the viewport, and which column is drawn at
    // a viewport x: a frozen column's place does not move with the scroll.
    int columnShownX(int column) const;
    int columnShownAt(int x) const;

    bool hasFooter() const;
    QString footerText(int column) const;
    QWidget* footer() const;

signals:
    // A double click on a data row (not on the titles), or its keys.
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void onReset();
    void onRowsChanged();
    void fitValues();
    void followDataSet(int row);
    void applySort();
    int firstVisibleColumn() const;
    void noteSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void syncFrozen();
    void placeFrozen();

    GridModel* model_;
    GridFooterBar* footer_;
    QPointer<DataSet> dataSet_;
    QList<DataSet::SortKey> sortKeys_;
    bool sorting_ = false;
    bool following_ = false;
    bool keysChooseRow_ = false;
    mutable QHash<int, QString> footerSums_;
    QList<QPersistentModelIndex> selectionOrder_;
    // The frozen columns are a second view over the same model and
    // selection, laid over the left of the titles and the viewport; it shows
    // only the frozen columns and scrolls with the rows.
    QTableView* frozen_ = nullptr;
    int frozenCount_ = 0;
    bool syncing_ = false;
};
