#pragma once
// The purchase history of one goods item: its receipt and purchase-return
// rows of the goods ledger, in the data module's FDQuery7, with a filter on
// the supplier. The goods code comes in HandOverKey.
#include <QDialog>

class DataGrid;
class QComboBox;
class QToolButton;

class Tfrmrksp_select_rkinfo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmrksp_select_rkinfo(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void filter();
    void refresh();

    QComboBox* Cmbghs;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton1;
    DataGrid* DBGridEh1;
    bool shown_ = false;
};

// What the line dialogs' history button does: the goods item's receipt and
// return rows into FDQuery7; none: "没有该商品的进货记录！"; else the
// history dialog on them.
void OpenPurchaseHistory(const QString& code, const QString& name, QWidget* parent);
