/*
 * Presents dataset rows to Qt views without holding cell values: each text request reads the
 * dataset, through fieldIndex_ for the column and formats_ for the display. The handlers turn
 * dataset signals into Qt's begin and end notices, moving rows_ from the old count to the new.
 * columns_, formats_ and fieldIndex_ are parallel lists with one entry per grid column, so a
 * change of columns rebuilds them together inside a model reset.
 */
#include "kit/grid/gridmodel.h"

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSet(DataSet* dataSet) {
    if (dataSet_ == dataSet)
        return;
    beginResetModel();
    // Without this, a dataset no longer shown would still drive the row handlers, which read their
    // counts from the new one.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    if (dataSet_) {
        connect(dataSet_, &DataSet::reset, this, &GridModel::onReset);
        connect(dataSet_, &DataSet::rowInserted, this, &GridModel::onInserted);
        connect(dataSet_, &DataSet::rowRemoved, this, &GridModel::onRemoved);
        connect(dataSet_, &DataSet::rowChanged, this, &GridModel::onChanged);
        connect(dataSet_, &DataSet::rowsAppended, this, &GridModel::onAppended);
    }
    resolveFields();
    rows_ = dataSet_ ? dataSet_->rowsIn() : 0;
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    formats_.clear();
    // Patterns are parsed once here, so showing a cell only applies the ready format.
    for (const GridColumn& c : columns_)
        formats_.append(DisplayFormat(c.format));
    resolveFields();
    endResetModel();
}

void GridModel::setRowColors(RowColorRule rule) {
    rowColors_ = std::move(rule);
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void GridModel::resolveFields() {
    fieldIndex_.clear();
    // With -1 cellText returns an empty string, so the column stays blank. A closed dataset gives
    // -1 throughout until onReset resolves the fields again.
    for (const GridColumn& c : columns_)
        fieldIndex_.append(dataSet_ && dataSet_->isOpen() ? dataSet_->columns().find(c.field) : -1);
}

void GridModel::onReset() {
    beginResetModel();
    resolveFields();
    rows_ = dataSet_ ? dataSet_->rowsIn() : 0;
    endResetModel();
}

void GridModel::onInserted(int row) {
    beginInsertRows({}, row, row);
    // rows_ changes between the begin and end calls because Qt expects rowCount to give the old
    // count until the insertion has been announced.
    rows_ = dataSet_->rowsIn();
    endInsertRows();
}

void GridModel::onAppended() {
    const int rows = dataSet_->rowsIn();
    // With no new rows the range below would run backwards. Growing from 200 to 500 rows announces
    // rows 200 to 499.
    if (rows <= rows_)
        return;
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
}

void GridModel::onRemoved(int row) {
    beginRemoveRows({}, row, row);
    rows_ = dataSet_->rowsIn();
    endRemoveRows();
}

void GridModel::onChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString GridModel::cellText(int row, int column) const {
    if (!dataSet_ || row < 0 || row >= dataSet_->rowsIn() || column < 0 || column >= columns_.size())
        return {};
    int f = fieldIndex_[column];
    return f < 0 ? QString() : formats_[column].apply(dataSet_->cell(row, f));
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    // Bounds are checked against the dataset: while a removal is being
    // announced the views may still ask for the row that went.
    if (!index.isValid() || !dataSet_ || index.row() >= dataSet_->rowsIn())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[column].alignment);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!rowColors_)
            return {};
        // The rule runs separately for the text and the background role, so it is called often
        // during painting and needs to be quick.
        RowColors c = rowColors_(dataSet_->row(index.row()));
        QColor color = role == Qt::ForegroundRole ? c.text : c.background;
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers fall through to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    // Without ItemIsEditable the views open no editor on a cell.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
