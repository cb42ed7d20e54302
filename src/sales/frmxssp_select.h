#pragma once
// The goods picker of the sales-out bill, the picker frame with staging:
// the stock holdings of the shipping warehouse above, the lines staged to
// sell below. Confirmed, the staged lines become draft lines of the bill
// whose number is XsckPickBillNo, each keeping the supplier of its holding.
#include "purchase/pickerframe.h"

const PickerConfig& SalesPickerConfig();

class Tfrmxssp_select : public PickerFrame {
    Q_OBJECT
public:
    explicit Tfrmxssp_select(QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& holding) override;
    void editLine(const Row& line) override;
    void copyStaged() override;
    SearchCondition fixedCondition() const override;
};
