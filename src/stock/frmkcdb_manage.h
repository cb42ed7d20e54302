#pragma once
// The stock transfer list: the shared list window over the saved transfers
// (DBGridEh1) with the lines of the current one (DBGridEh2), or, in detail
// mode, one row per line joined with its transfer (DBGridEh3, FDQuery3) in
// their place. A search, refresh, print and export act on the mode shown;
// a delete reverses the transfer.
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"

const ListConfig& TransferListConfig();
// The detail mode's grid, unfiltered.
const ListGrid& TransferDetailGrid();
const CriterionSearchConfig& TransferSearchConfig();

class Tfrmkcdb_manage : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmkcdb_manage(QWidget* parent = nullptr);

    bool detailMode() const { return detailMode_; }
    void showBills();
    void showDetails();
    // Both modes loaded again, any search dropped.
    void reload();
    // Both modes with the search's condition; false when a load failed.
    bool applyTransferSearch(const SearchCondition& condition);
    void removeCurrent();
    void printOne();
    void printAll();
    void printDetails();
    void exportShown();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setMode(bool details);

    DataGrid* DBGridEh3;
    bool detailMode_ = false;
    bool detailsLoaded_ = false;
};

class Tfrmkcdb_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
