#pragma once
// The return line edit dialog: price, quantity and serial of one line,
// written back at OK. With ThspEditFromBill it edits the return's current
// draft line (FDQuery1, price in `dj`), otherwise the picker's current
// staged line (FDQy_Temp, price in `jhj`).
#include "purchase/returnlinedialog.h"

class Tfrmthsp_select_edit : public StockLineEditDialog {
    Q_OBJECT
public:
    explicit Tfrmthsp_select_edit(QWidget* parent = nullptr);
};
