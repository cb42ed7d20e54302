#pragma once
// Quick add of a supplier from the purchase receipt; the receipt's supplier list is reloaded when it closes.
#include "masterdata/quickadddialog.h"

class Tfrmaddghs : public QuickAddDialog {
    Q_OBJECT
public:
    explicit Tfrmaddghs(QuickAddTarget* opener, QWidget* parent = nullptr);
};
