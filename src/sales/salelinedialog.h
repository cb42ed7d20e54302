#pragma once
// The sales line dialogs are the stock line dialogs, configured by the
// sale's names and messages; a sale takes each line from the holding of its
// own supplier, and a price below the cost price is pointed out.
//
// The sales-out window hands its picker and the dialogs the bill they serve
// through the context below, set before it opens them.
#include "purchase/stocklinedialog.h"

// The shipping warehouse (trimmed), the shown bill number, and whether the
// bill sells wholesale (the picker then proposes the wholesale price).
extern QString XsckPickWarehouse;
extern QString XsckPickBillNo;
extern bool XsckPickWholesale;
// True while the edit dialog edits a draft line of the bill, false while it
// edits a line staged in the picker.
extern bool XsspEditFromBill;

// The draft key of the bill XsckPickBillNo on this computer.
QString SalesDraftKey();
// Quantities of goods item `code` from the holding of `supplier` in
// XsckPickWarehouse: staged in the picker, and on the bill's draft lines.
qint64 SalesStagedFrom(Db& db, const QString& code, const QString& supplier);
qint64 SalesDraftedFrom(Db& db, const QString& code, const QString& supplier);

using SaleLineValues = StockLineValues;

const StockLineConfig& SaleLineConfig();
