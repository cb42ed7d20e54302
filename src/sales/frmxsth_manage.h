/*
 * Builds the sales-return list as a ListWindow whose setup comes from SalesReturnListConfig, and
 * gives its search dialog its own type without changing any behaviour.
 */
#pragma once
// The sales-return list and its search dialog.
#include "purchase/billlist.h"

const BillListShape& SalesReturnListShape();
const ListConfig& SalesReturnListConfig();

class Tfrmxsth_manage : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmxsth_manage(QWidget* parent = nullptr) : ListWindow(SalesReturnListConfig(), parent) {}
};

class Tfrmxsth_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
