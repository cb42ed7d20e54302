#pragma once
// The stock alert list: the shared list window over the goods items whose
// stock has reached a limit, with the limits dialog, the search dialog,
// print and export.
#include "kit/ui/basedialog.h"
#include "masterdata/listwindow.h"
#include "masterdata/searchdialog.h"

class NumberBox;
class QLabel;

const ListConfig& StockAlertConfig();

class Tfrmspzl_alert : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmspzl_alert(QWidget* parent = nullptr) : ListWindow(StockAlertConfig(), parent) {}
    void editLimits();
};

// The two limits of the list's current goods item, written into that row.
class Tfrmspzl_alert_edit : public BaseDialog {
    Q_OBJECT
public:
    Tfrmspzl_alert_edit(DataSet& goods, QWidget* parent = nullptr);
    void save();

private:
    DataSet& goods_;
    NumberBox* Edtkcsx;
    NumberBox* Edtkcxx;
};

class Tfrmspzl_alert_search : public SearchDialog {
    Q_OBJECT
public:
    Tfrmspzl_alert_search(Apply apply, QWidget* parent = nullptr);
};
