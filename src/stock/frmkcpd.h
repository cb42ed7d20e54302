#pragma once
// The stocktaking window: the bill frame without money, configured for a
// count of holdings of one warehouse by a stocktaker, with its picker and
// counted-quantity dialog. Its lines are counts of holdings of that
// warehouse, so the warehouse is locked while the bill has lines, also when
// they are left from an earlier opening (they keep their warehouse).
#include "purchase/billframe.h"

struct BillPrint;

// The stocktaking's words, boxes, columns, numbers and print memos.
const BillConfig& StocktakingBillConfig();
// The single-stocktaking template and its memos, shared with the list.
const BillPrint& StocktakingBillPrint();

class Tfrmkcpd : public BillFrame {
    Q_OBJECT
public:
    explicit Tfrmkcpd(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void pickLines() override;
    void editCurrentLine() override;
    bool extraHeaderChecks(Check check) override;
    void saveBill(const QList<qint64>& lineIds) override;
    void extraPrintMemos(Report& report) override;

private:
    QList<qint64> lineIds() const;
};
