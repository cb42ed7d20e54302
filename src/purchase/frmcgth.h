#pragma once
// The purchase return window: the bill frame configured for the return,
// with its holdings picker, line edit dialog, refund member and save. Lines
// come out of the holdings of one supplier in one warehouse, so both boxes
// are locked while the return has lines.
#include "purchase/billframe.h"

// The return's words, boxes, columns, numbers and print memos.
const BillConfig& ReturnBillConfig();

class Tfrmcgth : public BillFrame {
    Q_OBJECT
public:
    explicit Tfrmcgth(QWidget* parent = nullptr);

protected:
    void pickLines() override;
    void editCurrentLine() override;
    void saveBill(const QList<qint64>& lineIds) override;
    PartPaymentDialog* makePartPayment(PartPaymentTarget target) override;

private:
    // The return the picker and the line dialogs serve.
    void handOver();
};
