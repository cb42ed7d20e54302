#pragma once
// The table model between a DataSet and a DataGrid. It reads the dataset's
// rows in place (nothing is copied), so a cell costs the same on the tenth
// and on the hundred-thousandth row. It shows the rows read so far and
// grows as the rest arrive.
#include "kit/db/dataset.h"
#include "kit/grid/displayformat.h"
#include "kit/grid/gridcolumn.h"

#include <QAbstractTableModel>
#include <QPointer>

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void setRowColors(RowColorRule rule);

    // The dataset column of a grid column; -1 when the dataset has none.
    int fieldIndex(int column) const { return fieldIndex_.value(column, -1); }
    // The text a cell shows.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void resolveFields();
    void onReset();
    void onInserted(int row);
    void onAppended();
    void onRemoved(int row);
    void onChanged(int row);

    QPointer<DataSet> dataSet_;
    QList<GridColumn> columns_;
    QList<DisplayFormat> formats_;
    QList<int> fieldIndex_;
    RowColorRule rowColors_;
    // The row count the views were told of; the dataset changes first and
    // reports afterwards, so the two differ while a change is announced.
    int rows_ = 0;
};
