#pragma once
// The goods picker of the stock transfer, the picker frame with staging:
// the stock holdings of the source warehouse above (DbSourceWarehouse), the
// lines staged to move below. Confirmed, the staged lines become draft lines
// of the transfer DbBillNo, each keeping the supplier of its holding.
#include "purchase/pickerframe.h"

const PickerConfig& TransferPickerConfig();

class Tfrmdbsp_select : public PickerFrame {
    Q_OBJECT
public:
    explicit Tfrmdbsp_select(QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& holding) override;
    void editLine(const Row& line) override;
    void copyStaged() override;
    SearchCondition fixedCondition() const override;
};
