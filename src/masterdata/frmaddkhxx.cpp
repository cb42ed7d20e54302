#include "masterdata/frmaddkhxx.h"

#include "app/logic/dm.h"
#include "masterdata/frmkhxx.h"

Tfrmaddkhxx::Tfrmaddkhxx(QuickAddTarget* opener, QWidget* parent)
    : QuickAddDialog(CustomerDictionary(), QuickAddCustomerEditor(), opener, std::nullopt, parent) {}

void Tfrmaddkhxx::afterAdd(const QString& name) {
    // The opener set the flag just before opening: true from the sales-out
    // window, false from the point-of-sale screen.
    AppendQuickAddName(openerBox(AddKhxxForXsck ? QuickAddBox::SalesCustomer : QuickAddBox::PosCustomer),
                       name);
    accept();
}
