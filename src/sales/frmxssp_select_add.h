#pragma once
// The sales line entry dialog: price and quantity of one holding to sell,
// and its serials in stock ticked in a list (or found by typing one). OK
// stages the line in the picker, one line per ticked serial, under the
// holding's supplier.
#include "sales/salelinedialog.h"

class Tfrmxssp_select_add : public StockLineEntryDialog {
    Q_OBJECT
public:
    explicit Tfrmxssp_select_add(QWidget* parent = nullptr);
};
