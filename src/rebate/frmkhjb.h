#pragma once
// The customer price-protection bill: the shop lowers the sale price of
// goods a customer bought here and owes the difference. Its picker lists the
// customer's sales lines; its line dialog takes the new sale price and the
// quantity protected, which may exceed what was sold or is in stock.
#include "rebate/ppframe.h"

const BillConfig& CustomerPriceProtectionBillConfig();

class Tfrmkhjb : public PpFrame {
    Q_OBJECT
public:
    explicit Tfrmkhjb(QWidget* parent = nullptr);
};

class Tfrmkhjb_bufenzhifu : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmkhjb_bufenzhifu(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(KhjbBufenzhifuMember, target, parent) {}
};

// The sales lines of the bill's customer over a date range; the bill's
// draft lines below.
class Tfrmkhjb_select : public PpPicker {
    Q_OBJECT
public:
    explicit Tfrmkhjb_select(const PpLineContext& context, QWidget* parent = nullptr);
};

// New sale price and quantity of one protected line.
class Tfrmkhjb_select_add : public PriceProtectionLineDialog {
    Q_OBJECT
public:
    explicit Tfrmkhjb_select_add(const PpLineContext& context, QWidget* parent = nullptr);
};
