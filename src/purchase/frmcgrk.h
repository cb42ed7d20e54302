#pragma once
// The purchase receipt window: the bill frame configured for the receipt,
// with its goods picker, line edit dialog, new-goods dialog, payment member
// and save.
#include "purchase/billframe.h"

// The receipt's words, boxes, columns, numbers and print memos.
const BillConfig& ReceiptBillConfig();

class Tfrmcgrk : public BillFrame {
    Q_OBJECT
public:
    explicit Tfrmcgrk(QWidget* parent = nullptr);

protected:
    void pickLines() override;
    void editCurrentLine() override;
    void openNewGoods() override;
    void saveBill(const QList<qint64>& lineIds) override;
    PartPaymentDialog* makePartPayment(PartPaymentTarget target) override;
};
