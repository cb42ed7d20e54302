#pragma once
// The combined list of supplier price-protection and rebate bills: the
// shared bill list over `ghsjbfldtemp`, with the lines of a price-protection
// bill (DBGridEh2) or of a rebate bill (DBGridEh3) below, whichever the
// current row is; refunds, refund records, print and design by the bill's
// kind, and the delete that reverses the whole save.
#include "purchase/billlist.h"
#include "purchase/moneyhistory.h"

const BillListSpec& SupplierPpListSpec();
const ListConfig& SupplierPpListConfig();

class DataGrid;

class Tfrmghsjb_fl_manage : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmghsjb_fl_manage(QWidget* parent = nullptr);

    DataGrid* rebateGrid() const { return DBGridEh3; }

protected:
    void done(int result) override;

private:
    // The grid of the current row's kind, with its lines.
    void showLines();

    DataGrid* DBGridEh3;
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
