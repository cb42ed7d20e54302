#pragma once
// The picker of the sales return, the picker frame with staging: the
// returnable sold lines (`xsjl`) of customer XsthPickCustomer above, the
// lines staged to take back below. Confirmed, the staged lines become draft
// lines of the return XsthPickBillNo, each keeping the salesman, shipping
// warehouse and number of its sale.
#include "purchase/pickerframe.h"

const PickerConfig& SalesReturnPickerConfig();

class Tfrmxsth_select : public PickerFrame {
    Q_OBJECT
public:
    explicit Tfrmxsth_select(QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& sold) override;
    void editLine(const Row& line) override;
    void copyStaged() override;
    SearchCondition fixedCondition() const override;
};
