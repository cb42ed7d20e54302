#pragma once
// The supplier rebate bill: the supplier grants a sum per unit on goods it
// delivered, touching no cost price. Its picker lists what the supplier
// delivered over a date range, one row per goods code; its line dialog takes
// the rebate quantity and the rebate per unit.
#include "rebate/ppframe.h"

const BillConfig& RebateBillConfig();

class Tfrmghsfl : public PpFrame {
    Q_OBJECT
public:
    explicit Tfrmghsfl(QWidget* parent = nullptr);
};

class Tfrmghsfl_bufenshoukuan : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmghsfl_bufenshoukuan(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(GhsflBufenshoukuanMember, target, parent) {}
};

class Tfrmghsfl_select : public PpPicker {
    Q_OBJECT
public:
    explicit Tfrmghsfl_select(const PpLineContext& context, QWidget* parent = nullptr);
};

// Rebate quantity and rebate per unit of one line; the received quantity is
// the supplier's delivery of the goods code.
class Tfrmghsfl_select_add : public RebateLineDialog {
    Q_OBJECT
public:
    explicit Tfrmghsfl_select_add(const PpLineContext& context, QWidget* parent = nullptr);
};
