#pragma once
// The line edit dialog of the purchase receipt: accessories, colour, price,
// quantity and serial of one line, written back at OK. With
// RkspEditFromBill it edits the receipt's current draft line (FDQuery1),
// otherwise the picker's current staged line (FDQy_Temp).
#include "purchase/receiptlinedialog.h"

class Tfrmrksp_select_edit : public ReceiptLineDialog {
    Q_OBJECT
public:
    explicit Tfrmrksp_select_edit(QWidget* parent = nullptr);
    void fill(const ReceiptLineValues& values) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ok() override;

private:
    QLineEdit* Edtch;
};
