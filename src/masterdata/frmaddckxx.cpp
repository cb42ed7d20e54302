#include "masterdata/frmaddckxx.h"

#include "masterdata/frmckxx.h"

Tfrmaddckxx::Tfrmaddckxx(QuickAddTarget* opener, QWidget* parent)
    : QuickAddDialog(WarehouseDictionary(), QuickAddWarehouseEditor(), opener,
                     Reload{QuickAddBox::Warehouse, QStringLiteral("select ckmc from ckxx order by id")},
                     parent) {}
