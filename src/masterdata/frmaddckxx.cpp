/*
 * Joins the warehouse dictionary and its quick-add editor with the opener's box and the query that
 * refills it.
 */
#include "masterdata/frmaddckxx.h"

#include "masterdata/frmckxx.h"
#include "masterdata/logic/namelists.h"

Tfrmaddckxx::Tfrmaddckxx(QuickAddTarget* opener, QWidget* parent)
    : QuickAddDialog(WarehouseDictionary(), QuickAddWarehouseEditor(), opener,
                     Reload{QuickAddBox::Warehouse, WarehouseNamesSql()}, parent) {}
