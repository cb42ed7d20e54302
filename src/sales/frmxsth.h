#pragma once
// The sales return window: the bill frame configured for goods a customer
// brings back into a receiving warehouse, picked among the customer's
// returnable sold lines, with its line dialog, refund member and save. All
// lines belong to one customer, so the customer is locked while the return
// has lines.
#include "purchase/billframe.h"

// The sales return's words, boxes, columns, numbers and print memos.
const BillConfig& SalesReturnBillConfig();

class Tfrmxsth : public BillFrame {
    Q_OBJECT
public:
    explicit Tfrmxsth(QWidget* parent = nullptr);

protected:
    void pickLines() override;
    void editCurrentLine() override;
    void saveBill(const QList<qint64>& lineIds) override;
    PartPaymentDialog* makePartPayment(PartPaymentTarget target) override;
};
