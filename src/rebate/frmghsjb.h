#pragma once
// The supplier price-protection bill: the supplier lowers the price of goods
// it delivered and refunds the difference. Its picker lists the supplier's
// receipt lines; its line dialog takes the new unit price and the quantity
// protected (up to the stock) and writes the bill's draft line.
#include "rebate/supplierppframe.h"

class QLabel;

const BillConfig& PriceProtectionBillConfig();

class Tfrmghsjb : public SupplierPpFrame {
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
class Tfrmghsjb_select : public SupplierPpPicker {
    Q_OBJECT
public:
    explicit Tfrmghsjb_select(const PpLineContext& context, QWidget* parent = nullptr);
};

// New unit price and quantity of one protected line.
class Tfrmghsjb_select_add : public SupplierLineDialog {
    Q_OBJECT
public:
    explicit Tfrmghsjb_select_add(const PpLineContext& context, QWidget* parent = nullptr);

    // A new line from a receipt line: its price is the old and, at first,
    // the new price; quantity 1.
    void fillFromPicked(const Row& receiptLine);
    // A draft line of the bill.
    void fillFromLine(const Row& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void confirm() override;

private:
    void showDifference();
    // The quantity when above 0 and not above the stock; otherwise the
    // message has been shown and the box has the focus.
    std::optional<qint64> checkedQuantity();

    Currency oldPrice_;
    qint64 stock_ = 0;
    QLabel* Lbldqkc;
    QLabel* Lblyjj;
    QLabel* Lbljjc;
    NumberBox* Edtxjj;
    NumberBox* Edtjbsl;
};
