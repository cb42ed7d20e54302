#pragma once
// The combined list of supplier price-protection and rebate bills over
// `ghsjbfldtemp`: refunds, refund records, print, design and the delete
// that reverses the whole save.
#include "rebate/ppmanage.h"

const BillListShape& SupplierPpListShape();
const ListConfig& SupplierPpListConfig();

class Tfrmghsjb_fl_manage : public PpManageWindow {
    Q_OBJECT
public:
    explicit Tfrmghsjb_fl_manage(QWidget* parent = nullptr);
};

class Tfrmghsjb_fl_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};

// The refund records of one bill of the combined list.
const MoneyHistory& SupplierPpRefundHistory();

class Tfrmghsjbfl_tk_history : public ListWindow {
    Q_OBJECT
public:
    static const MoneyHistory& history() { return SupplierPpRefundHistory(); }
    explicit Tfrmghsjbfl_tk_history(QWidget* parent = nullptr) : ListWindow(history().config, parent) {}
};
