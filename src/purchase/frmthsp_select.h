#pragma once
// The goods picker of the purchase return, the picker frame with staging:
// the stock holdings of the return's supplier in its warehouse above, the
// lines staged to send back below. Confirmed, the staged lines become draft
// lines of the return whose number is CgthPickBillNo.
#include "purchase/pickerframe.h"

const PickerConfig& ReturnPickerConfig();

class Tfrmthsp_select : public PickerFrame {
    Q_OBJECT
public:
    explicit Tfrmthsp_select(QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& holding) override;
    void editLine(const Row& line) override;
    void copyStaged() override;
    SearchCondition fixedCondition() const override;
};
