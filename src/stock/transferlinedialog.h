#pragma once
// The transfer line dialogs are the stock line dialogs without a price: the
// entry dialog stages the ticked serials (or a quantity) of one holding of
// the source warehouse, the edit dialog changes the quantity and serial of a
// draft line of the transfer or of a staged line. The transfer window hands
// them and its picker the bill they serve through the context below, set
// before it opens them.
#include "purchase/stocklinedialog.h"

// The trimmed source warehouse, the shown transfer number, and whether the
// edit dialog edits a draft line of the transfer (else a staged line).
extern QString DbSourceWarehouse;
extern QString DbBillNo;
extern bool DbLineEditInBill;

// The draft key of the transfer DbBillNo on this computer.
QString TransferDraftKey();

const StockLineConfig& TransferLineConfig();

class Tfrmdbsp_select_add : public StockLineEntryDialog {
    Q_OBJECT
public:
    explicit Tfrmdbsp_select_add(QWidget* parent = nullptr);
};

class Tfrmdbsp_select_edit : public StockLineEditDialog {
    Q_OBJECT
public:
    explicit Tfrmdbsp_select_edit(QWidget* parent = nullptr);
};
