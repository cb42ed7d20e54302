#pragma once
// The salary detail list: the salary lines of every generated month with
// the employee's position, searched by text, month and amount comparisons,
// exported, printed and designed.
#include "masterdata/listwindow.h"
#include "masterdata/searchdialog.h"

// The columns of a salary line, as the pay window and this list show them.
QList<GridColumn> SalaryLineColumns();

const ListConfig& SalaryDetailListConfig();

class Tfrmyggz_info : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmyggz_info(QWidget* parent = nullptr);
};

class Tfrmyggz_info_search : public SearchDialog {
    Q_OBJECT
public:
    Tfrmyggz_info_search(Apply apply, QWidget* parent = nullptr);

protected:
    bool addCriteria(SearchWhereBuilder& builder) override;
};
