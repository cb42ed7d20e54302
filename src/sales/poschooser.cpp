/*
 * Builds a dialog around a dataset that belongs to the caller: heading on top, grid taking the
 * spare height, and a button row left empty for the subclass to fill. Double click and Enter both
 * end in the subclass's choose(). Accepting, rejecting and Esc all pass through done(), which is
 * therefore the one place that lets go of the dataset.
 */
#include "sales/poschooser.h"

#include "kit/grid/datagrid.h"
#include "kit/ui/widgets.h"
#include "sales/formkeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QLabel* PosTitlePanel(QWidget* parent, const QString& title) {
    auto* heading = Named(new QLabel(title, parent), u"Panel1");
    heading->setAlignment(Qt::AlignCenter);
    QFont big = heading->font();
    // Relative to the inherited font, so a 9 point default gives a 15 point heading.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);
    return heading;
}

PosChooser::PosChooser(const QString& objectName, const QString& caption, const QString& title, DataSet& rows,
                       const QList<GridColumn>& columns, QWidget* parent)
    : QDialog(parent), rows_(rows) {
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(Scaled(QSize(720, 420)));
    QLabel* heading = PosTitlePanel(this, title);
    DBGridEh1 = Named(new DataGrid(this), u"DBGridEh1");
    DBGridEh1->setColumns(columns);
    DBGridEh1->setDataSet(&rows);
    buttons_ = new QHBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons_);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { choose(); });
    new FormKeys(this, [this](QKeyEvent& key, QWidget*) {
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // False leaves the key to the grid, which moves its current row; from elsewhere the
            // first press just brings the focus back.
            if (focusWidget() == DBGridEh1)
                return false;
            DBGridEh1->setFocus();
            return true;
        default:
            return extraKey(key);
        }
    });
}

void PosChooser::done(int result) {
    // The dataset outlives this dialog, so its sort and open state are undone first. QDialog::done
    // then emits the finished signals, whose handlers already find the dataset closed: choose()
    // must take what it needs from the row before accepting.
    DBGridEh1->clearSort();
    rows_.close();
    QDialog::done(result);
}
