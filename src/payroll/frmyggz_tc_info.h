#pragma once
// The staff sales performance and commission list: the commission ledger,
// newest row first, sales returns (negative quantity) in red; searched by
// one criterion, exported, printed and designed.
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"

const ListConfig& CommissionListConfig();
const CriterionSearchConfig& CommissionSearchConfig();

class Tfrmyggz_tc_info : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmyggz_tc_info(QWidget* parent = nullptr);
};

class Tfrmyggz_tc_info_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
