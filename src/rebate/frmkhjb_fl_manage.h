#pragma once
// The combined list of customer price-protection and rebate bills over
// `khjbfldtemp`: payments to the customer, payment records, print, design
// and the delete that reverses the whole save.
#include "rebate/ppmanage.h"

const BillListShape& CustomerPpListShape();
const ListConfig& CustomerPpListConfig();

class Tfrmkhjb_fl_manage : public PpManageWindow {
    Q_OBJECT
public:
    explicit Tfrmkhjb_fl_manage(QWidget* parent = nullptr);
};

class Tfrmkhjb_fl_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};

// The payment records of one bill of the combined list.
const MoneyHistory& CustomerPpPaymentHistory();

class Tfrmkhjbfl_fk_history : public ListWindow {
    Q_OBJECT
public:
    static const MoneyHistory& history() { return CustomerPpPaymentHistory(); }
    explicit Tfrmkhjbfl_fk_history(QWidget* parent = nullptr) : ListWindow(history().config, parent) {}
};
