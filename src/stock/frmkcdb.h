#pragma once
// The stock transfer window: the bill frame without money, configured for
// goods moved from a source to a destination warehouse by a handler, with
// its holdings picker and line edit dialog. Lines come out of the holdings
// of the source warehouse, so the source is locked while the bill has lines,
// also when they are left from an earlier opening (they keep their source).
#include "purchase/billframe.h"

struct BillPrint;

// The transfer's words, boxes, columns, numbers and print memos.
const BillConfig& TransferBillConfig();
// The single-transfer template and its memos, shared with the transfer list.
const BillPrint& TransferBillPrint();

class Tfrmkcdb : public BillFrame {
    Q_OBJECT
public:
    explicit Tfrmkcdb(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void pickLines() override;
    void editCurrentLine() override;
    void saveBill(const QList<qint64>& lineIds) override;
    void extraPrintMemos(Report& report) override;
};
