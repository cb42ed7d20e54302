#pragma once
// The goods picker of the purchase receipt, the picker frame with staging:
// goods items of the catalogue above, the lines staged for the receipt
// below. Confirmed, the staged lines become draft lines of the receipt whose
// number is CgrkPickBillNo.
#include "purchase/pickerframe.h"

const PickerConfig& ReceiptPickerConfig();

class Tfrmrksp_select : public PickerFrame {
    Q_OBJECT
public:
    explicit Tfrmrksp_select(QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& goods) override;
    void editLine(const Row& line) override;
    void copyStaged() override;
};
