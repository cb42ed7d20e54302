#pragma once
// The return line entry dialog: price and quantity of one holding to send
// back, and its serials in stock ticked in a list (or found by typing one).
// OK stages the line in the picker, one line per ticked serial.
#include "purchase/returnlinedialog.h"

class Tfrmthsp_select_add : public StockLineEntryDialog {
    Q_OBJECT
public:
    explicit Tfrmthsp_select_add(QWidget* parent = nullptr);
};
