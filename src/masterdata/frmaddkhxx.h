#pragma once
// Quick add of a customer from the sales-out window or the point-of-sale
// screen: one entry, which becomes the current customer of the window that
// AddKhxxForXsck names, then the dialog closes.
#include "masterdata/quickadddialog.h"

class Tfrmaddkhxx : public QuickAddDialog {
    Q_OBJECT
public:
    explicit Tfrmaddkhxx(QuickAddTarget* opener, QWidget* parent = nullptr);

protected:
    void afterAdd(const QString& name) override;
};
