/*
 * Joins the supplier dictionary and its quick-add editor with the opener's box and the query that
 * refills it.
 */
#include "masterdata/frmaddghs.h"

#include "masterdata/frmghsxx.h"
#include "masterdata/logic/namelists.h"

Tfrmaddghs::Tfrmaddghs(QuickAddTarget* opener, QWidget* parent)
    : QuickAddDialog(SupplierDictionary(), QuickAddSupplierEditor(), opener,
                     Reload{QuickAddBox::Supplier, SupplierNamesSql()}, parent) {}
