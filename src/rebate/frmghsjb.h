#pragma once
// The supplier price-protection bill: the supplier lowers the price of goods
// it delivered and refunds the difference. Its picker lists the supplier's
// receipt lines; its line dialog takes the new unit price and the quantity
// protected (up to the stock) and writes the bill's draft line.
#include "rebate/ppframe.h"

const BillConfig& PriceProtectionBillConfig();

class Tfrmghsjb : public PpFrame {
    Q_OBJECT
public:
    explicit Tfrmghsjb(QWidget* parent = nullptr);
};

class Tfrmghsjb_bufentuikuan : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmghsjb_bufentuikuan(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(GhsjbBufentuikuanMember, target, parent) {}
};

// The receipt lines of the bill's supplier over a date range; the bill's
// draft lines below.
class Tfrmghsjb_select : public PpPicker {
    Q_OBJECT
public:
    explicit Tfrmghsjb_select(const PpLineContext& context, QWidget* parent = nullptr);
};

// New unit price and quantity of one protected line, up to the stock.
class Tfrmghsjb_select_add : public PriceProtectionLineDialog {
    Q_OBJECT
public:
    explicit Tfrmghsjb_select_add(const PpLineContext& context, QWidget* parent = nullptr);
};
