/*
 * Binds the shared list window to the return settings in its constructor, and gives the return
 * search a dialog type with inherited constructors and behaviour.
 */
#pragma once
// The purchase return list and its search dialog.
#include "purchase/billlist.h"

const BillListShape& PurchaseReturnListShape();
const ListConfig& PurchaseReturnListConfig();

class Tfrmcgth_manage : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmcgth_manage(QWidget* parent = nullptr) : ListWindow(PurchaseReturnListConfig(), parent) {}
};

class Tfrmcgth_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
