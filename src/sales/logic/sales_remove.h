#pragma once
// Removing a saved sales bill from its list, in one transaction, so that
// stock, serials, returnable lines, commission and running totals stand as
// if the bill had never been saved. Every refusal comes as SaveRefused
// before the first write.
#include "kit/db/db.h"

#include <QString>

// A sales-out bill: refused once any of it has come back (a return, or a
// serial back in stock some other way); its serials, holdings and stock
// back, sold serials, returnable lines, commission, ledger rows, collection
// records, the customer's receivables, lines and header.
void RemoveSalesOut(Db& db, const QString& xsid);
// A sales return: refused when a returned serial has been sold or moved
// again, a holding holds less than was returned into it, or a return of the
// same sold rows saved after it still stands (they go newest first); the serials out
// of stock and the sold rows rebuilt from the sale's lines, the returnable
// lines given back, holdings and stock down, commission, ledger rows,
// payment records, the payables book row, the customer's payables, lines
// and header.
void RemoveSalesReturn(Db& db, const QString& tsid);
