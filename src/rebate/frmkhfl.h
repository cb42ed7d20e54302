#pragma once
// The customer rebate bill: the shop grants a customer a sum per unit on
// goods the customer bought here. Its picker lists what the customer bought
// over a date range, one row per goods code; its line dialog takes the
// rebate quantity and the rebate per unit.
#include "rebate/ppframe.h"

const BillConfig& CustomerRebateBillConfig();

class Tfrmkhfl : public PpFrame {
    Q_OBJECT
public:
    explicit Tfrmkhfl(QWidget* parent = nullptr);
};

class Tfrmkhfl_bufenzhifu : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmkhfl_bufenzhifu(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(KhflBufenzhifuMember, target, parent) {}
};

class Tfrmkhfl_select : public PpPicker {
    Q_OBJECT
public:
    explicit Tfrmkhfl_select(const PpLineContext& context, QWidget* parent = nullptr);
};

// Rebate quantity and rebate per unit of one line; the sales quantity is
// what the customer bought of the goods code.
class Tfrmkhfl_select_add : public RebateLineDialog {
    Q_OBJECT
public:
    explicit Tfrmkhfl_select_add(const PpLineContext& context, QWidget* parent = nullptr);
};
