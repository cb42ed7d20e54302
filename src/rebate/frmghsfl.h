#pragma once
// The supplier rebate bill: the supplier grants a sum per unit on goods it
// delivered, touching no cost price. Its picker lists what the supplier
// delivered over a date range, one row per goods code; its line dialog takes
// the rebate quantity and the rebate per unit.
#include "rebate/supplierppframe.h"

class QLabel;

const BillConfig& RebateBillConfig();

class Tfrmghsfl : public SupplierPpFrame {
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

class Tfrmghsfl_select : public SupplierPpPicker {
    Q_OBJECT
public:
    explicit Tfrmghsfl_select(const PpLineContext& context, QWidget* parent = nullptr);
};

// Rebate quantity and rebate per unit of one line.
class Tfrmghsfl_select_add : public SupplierLineDialog {
    Q_OBJECT
public:
    explicit Tfrmghsfl_select_add(const PpLineContext& context, QWidget* parent = nullptr);

    // A new line from a goods row of the picker: quantity 1, nothing per unit.
    void fillFromPicked(const Row& goods);
    // A draft line of the bill; the received quantity is the supplier's
    // whole delivery of the goods code.
    void fillFromLine(const Row& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void confirm() override;

private:
    void showAmount();

    QLabel* Lblrksl;
    QLabel* Lblzje;
    NumberBox* Edtflsl;
    NumberBox* Edtfldj;
};
