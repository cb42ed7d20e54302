#include "masterdata/frmaddghs.h"

#include "masterdata/frmghsxx.h"

Tfrmaddghs::Tfrmaddghs(QuickAddTarget* opener, QWidget* parent)
    : QuickAddDialog(SupplierDictionary(), QuickAddSupplierEditor(), opener,
                     Reload{QuickAddBox::Supplier, QStringLiteral("select ghsmc from ghsxx order by id")},
                     parent) {}
