#pragma once
// Quick add of a receiving warehouse from the purchase receipt; the receipt's warehouse list is reloaded when
// it closes.
#include "masterdata/quickadddialog.h"

class Tfrmaddckxx : public QuickAddDialog {
    Q_OBJECT
public:
    explicit Tfrmaddckxx(QuickAddTarget* opener, QWidget* parent = nullptr);
};
