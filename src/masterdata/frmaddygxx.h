#pragma once
// Quick add of a handler from the purchase receipt (the number is typed); the receipt's handler list is
// reloaded when it closes.
#include "masterdata/quickadddialog.h"

class Tfrmaddygxx : public QuickAddDialog {
    Q_OBJECT
public:
    explicit Tfrmaddygxx(QuickAddTarget* opener, QWidget* parent = nullptr);
};
