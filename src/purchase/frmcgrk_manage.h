/*
 * Ties the shared list window to the receipt settings through the constructor, while the search
 * class adds nothing but a type of its own.
 */
#pragma once
// The purchase receipt list and its search dialog.
#include "purchase/billlist.h"

const BillListShape& ReceiptListShape();
const ListConfig& ReceiptListConfig();

class Tfrmcgrk_manage : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmcgrk_manage(QWidget* parent = nullptr) : ListWindow(ReceiptListConfig(), parent) {}
};

class Tfrmcgrk_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
