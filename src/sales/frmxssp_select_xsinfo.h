#pragma once
// The sales history of one goods item: its sales-out and sales-return rows
// of the goods ledger, in the data module's FDQuery7, with a filter on the
// customer. The goods code comes in HandOverKey.
#include <QDialog>

class DataGrid;
class QComboBox;
class QToolButton;

class Tfrmxssp_select_xsinfo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmxssp_select_xsinfo(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void filter();
    void refresh();

    QComboBox* Cmbkhmc;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton1;
    DataGrid* DBGridEh1;
    bool shown_ = false;
};

// What the line dialogs' history button does: the goods item's sales and
// sales-return rows into FDQuery7; none: "没有该商品的销售记录！"; else the
// history dialog on them.
void OpenSalesHistory(const QString& code, const QString& name, QWidget* parent);
