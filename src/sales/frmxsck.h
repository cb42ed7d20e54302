#pragma once
// The sales-out window: the bill frame configured for a sale to a customer
// from one shipping warehouse, with its sale type (retail or wholesale
// price proposed), its holdings picker, line edit dialog, collection member
// and save. Lines come out of the holdings of the shipping warehouse, so the
// warehouse and the sale type are locked while the bill has lines.
#include "purchase/billframe.h"

// The sales-out bill's words, boxes, columns, numbers and print memos.
const BillConfig& SalesOutBillConfig();

class Tfrmxsck : public BillFrame {
    Q_OBJECT
public:
    explicit Tfrmxsck(QWidget* parent = nullptr);

    QString saleType() const;

protected:
    void pickLines() override;
    void editCurrentLine() override;
    void saveBill(const QList<qint64>& lineIds) override;
    PartPaymentDialog* makePartPayment(PartPaymentTarget target) override;
};
