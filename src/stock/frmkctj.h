#pragma once
// The stock statistics: the shared list window over every holding that holds
// goods, valued at its goods item's cost price, with six filter boxes above
// the grid, print and export; the one place to set a cost price by hand
// (Tfrmkctj_cbj) and to see the serials of a holding's goods item in its
// warehouse (Tfrmkcdb_chinfo).
#include "kit/ui/basedialog.h"
#include "masterdata/listwindow.h"
#include "purchase/lineform.h"

class NumberBox;
class QComboBox;
class QLabel;
class QLineEdit;

const ListConfig& StockValueConfig();

class Tfrmkctj : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmkctj(QWidget* parent = nullptr);

    // 统计: the holdings that the filled boxes ask for.
    void compute();
    // 刷新: every holding and fresh dictionary lists, the boxes emptied.
    void refreshAll();
    void editCostPrice();
    void viewSerials();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillLists();

    QLineEdit* Edtspbh;
    QLineEdit* Edtspmc;
    QComboBox* Cmbys;
    QLineEdit* Edtcd;
    QComboBox* Cmbck;
    QComboBox* Cmbghs;
};

// The cost-price dialog: the goods item of the statistics' current row, its
// old cost price and a box for the new one.
class Tfrmkctj_cbj : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmkctj_cbj(QWidget* parent = nullptr);
    // Fills the labels from a row of the statistics.
    void setGoods(const Row& row);
    void save();

private:
    GoodsLabels goods_;
    QLabel* Lblcbj;
    NumberBox* EdtCbj;
};
