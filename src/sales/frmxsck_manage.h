/*
 * The two classes add no behaviour: the list gets its own from SalesOutListConfig, the search
 * dialog from the constructors and methods it inherits.
 */
#pragma once
// The sales-out list and its search dialog.
#include "purchase/billlist.h"

const BillListShape& SalesOutListShape();
const ListConfig& SalesOutListConfig();

class Tfrmxsck_manage : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmxsck_manage(QWidget* parent = nullptr) : ListWindow(SalesOutListConfig(), parent) {}
};

class Tfrmxsck_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
