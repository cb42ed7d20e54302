#pragma once
// A bill window whose combo boxes take the names that the quick-add dialogs
// (supplier, warehouse, handler, customer) store. The opener hands itself to
// the dialog it creates; the dialog never knows the opener's class.
class QComboBox;

enum class QuickAddBox {
    Supplier,      // the purchase receipt's Cmbgys
    Warehouse,     // the purchase receipt's Cmbshck
    Handler,       // the purchase receipt's Cmbjsr
    SalesCustomer, // the sales-out window's Cmbkhmc (AddKhxxForXsck true)
    PosCustomer,   // the point-of-sale screen's Cmbkhmc (AddKhxxForXsck false)
};

class QuickAddTarget {
public:
    virtual ~QuickAddTarget() = default;
    // The window's box of that kind; nullptr when it has none.
    virtual QComboBox* quickAddBox(QuickAddBox box) = 0;
};
