#pragma once
// The purchase return's line dialogs are the stock line dialogs, configured
// by the return's names and messages. The return window hands the dialogs
// and its picker the return they serve through the context below, set
// before it opens them.
#include "purchase/stocklinedialog.h"

// The shown return number, its warehouse and supplier (trimmed).
extern QString CgthPickBillNo;
extern QString CgthPickWarehouse;
extern QString CgthPickSupplier;
// True while the edit dialog edits a draft line of the return, false while
// it edits a line staged in the picker.
extern bool ThspEditFromBill;

// The return's quantities of goods item `code`, in the holding of
// CgthPickSupplier in CgthPickWarehouse (0 when there is none), staged in
// the picker and drafted on the return CgthPickBillNo.
qint64 ReturnHolding(Db& db, const QString& code);
qint64 ReturnStaged(Db& db, const QString& code);
qint64 ReturnDrafted(Db& db, const QString& code);

using ReturnLineValues = StockLineValues;

const StockLineConfig& ReturnLineConfig();
