#pragma once
// The one-list dialogs of the point of sale (the goods picker, the held
// orders): a title panel over a read-only list of one of the data module's
// datasets, buttons below. Enter and a double click on a row choose, Esc
// closes, Up and Down bring the focus to the list; the window may take more
// keys. The dataset is the caller's, closed when the dialog closes.
#include "kit/grid/gridcolumn.h"

#include <QDialog>

class DataGrid;
class DataSet;
class QHBoxLayout;
class QKeyEvent;
class QLabel;

// The big centred title panel of the point of sale's dialogs.
QLabel* PosTitlePanel(QWidget* parent, const QString& title);

class PosChooser : public QDialog {
    Q_OBJECT
public:
    PosChooser(const QString& objectName, const QString& caption, const QString& title, DataSet& rows,
               const QList<GridColumn>& columns, QWidget* parent);

    DataSet& rows() const { return rows_; }
    DataGrid* grid() const { return DBGridEh1; }
    // Enter, a double click.
    virtual void choose() = 0;

protected:
    // A key the list did not take; true when used.
    virtual bool extraKey(QKeyEvent&) { return false; }
    QHBoxLayout* buttons() const { return buttons_; }
    void done(int result) override;

private:
    DataSet& rows_;
    DataGrid* DBGridEh1;
    QHBoxLayout* buttons_;
};
