/*
 * Searches a grid by the text its cells display, so formatted figures match as the user sees them.
 * The dialog turns its combo choice into a grid column through columns_, passes the current row as
 * the starting point and makes the hit current. The next search begins from that row, so repeated
 * searches step through the hits without the dialog keeping a position of its own.
 */
#include "kit/grid/gridfind.h"

#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

std::optional<int> FindInGrid(const DataGrid& grid, const QString& text, int column, bool wholeCell,
                              int after) {
    const QString wanted = text.trimmed();
    const int rows = grid.model()->rowCount();
    if (wanted.isEmpty() || rows == 0)
        return std::nullopt;
    const QList<int> columns = column >= 0 ? QList<int>{column} : grid.visibleColumns();
    const auto holds = [&](int row) {
        for (int c : columns) {
            const QString cell = grid.cellText(row, c);
            if (wholeCell ? cell.trimmed().compare(wanted, Qt::CaseInsensitive) == 0
                          : cell.contains(wanted, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    // A start outside the rows, such as -1 when no row is current, becomes the last row, so the
    // search begins at row 0. With 5 rows and `after` 3, the loop tests 4, 0, 1, 2, 3.
    const int start = after < 0 || after >= rows ? rows - 1 : after;
    for (int i = 1; i <= rows; ++i) {
        const int row = (start + i) % rows;
        if (holds(row))
            return row;
    }
    return std::nullopt;
}

GridFindDialog::GridFindDialog(DataGrid& grid) : QDialog(grid.window()), grid_(grid) {
    setObjectName(u"GridFindDialog"_s);
    setWindowTitle(u"查找"_s);
    MakeFixedDialog(this);
    text_ = new QLineEdit(this);
    text_->setObjectName(u"EdtFind"_s);
    column_ = new QComboBox(this);
    column_->setObjectName(u"CmbColumn"_s);
    column_->addItem(u"所有列"_s);
    // columns_ and the combo entries grow together behind the fixed first entry; if the pairing
    // broke, findNext would search the wrong column.
    for (int c : grid.visibleColumns()) {
        columns_ << c;
        column_->addItem(grid.columns().at(c).title);
    }
    whole_ = new QCheckBox(u"整个单元格匹配(&W)"_s, this);
    whole_->setObjectName(u"ChkWhole"_s);
    auto* next = new QPushButton(u"查找下一个(&F)"_s, this);
    next->setObjectName(u"BtnFindNext"_s);
    next->setDefault(true);
    auto* close = new QPushButton(u"关闭(&C)"_s, this);
    close->setObjectName(u"BtnClose"_s);
    // Keeps Close from becoming the default button when it takes the focus.
    close->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    auto* textLabel = new QLabel(u"查找内容(&N)："_s, this);
    textLabel->setBuddy(text_);
    auto* columnLabel = new QLabel(u"查找范围(&L)："_s, this);
    columnLabel->setBuddy(column_);
    layout->addWidget(textLabel, 0, 0);
    layout->addWidget(text_, 0, 1);
    layout->addWidget(columnLabel, 1, 0);
    layout->addWidget(column_, 1, 1);
    layout->addWidget(whole_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    layout->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(text_, column_);
    setTabOrder(column_, whole_);
    setTabOrder(whole_, next);
    setTabOrder(next, close);
    text_->setFocus();

    connect(next, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void GridFindDialog::findNext() {
    if (text_->text().trimmed().isEmpty()) {
        Msg::info(u"请输入要查找的内容！"_s);
        text_->setFocus();
        return;
    }
    // Rows of a long list still to come are looked through too.
    if (DataSet* rows = grid_.dataSet(); rows && rows->isOpen() && rows->isLoading())
        if (!Msg::guard([&] { rows->fetchAll(); }))
            return;
    const int choice = column_->currentIndex();
    // Entry 0 stands for all shown columns and gives -1; entry 2 reads columns_[1].
    const int column = choice > 0 ? columns_.value(choice - 1, -1) : -1;
    const std::optional<int> row =
        FindInGrid(grid_, text_->text(), column, whole_->isChecked(), grid_.currentIndex().row());
    if (!row) {
        Msg::info(u"没有找到“%1”。请检查查找内容和查找范围后再找。"_s.arg(text_->text().trimmed()));
        text_->setFocus();
        text_->selectAll();
        return;
    }
    // FindInGrid reports only the row, so a search over all columns makes the first shown column
    // current, not the one that matched.
    const int shownColumn = column >= 0 ? column : grid_.visibleColumns().value(0, 0);
    const QModelIndex found = grid_.model()->index(*row, shownColumn);
    grid_.setCurrentIndex(found);
    // scrollTo is protected in DataGrid but public in QTableView; the cast gives access, and the
    // virtual call still runs DataGrid's override.
    static_cast<QTableView&>(grid_).scrollTo(found);
}
