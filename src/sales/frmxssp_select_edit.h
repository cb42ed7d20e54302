#pragma once
// The sales line edit dialog: price, quantity and serial of one line,
// written back at OK. With XsspEditFromBill it edits the bill's current
// draft line (FDQuery1, price in `dj`), otherwise the picker's current
// staged line (FDQy_Temp, price in `jhj`). A replacement serial must lie in
// the line's own holding: the supplier whose stock the line lowers.
#include "sales/salelinedialog.h"

class Tfrmxssp_select_edit : public StockLineEditDialog {
    Q_OBJECT
public:
    explicit Tfrmxssp_select_edit(QWidget* parent = nullptr);
};
