#pragma once
// The line entry dialog of the receipt picker: price, quantity, colour and
// the serial numbers of one goods item. OK stages one line per serial (or
// one line without serials) in `templssp` through the data module's
// FDQy_Temp, which the picker shows.
#include "purchase/receiptlinedialog.h"

class QPlainTextEdit;

class Tfrmrksp_select_add : public ReceiptLineDialog {
    Q_OBJECT
public:
    explicit Tfrmrksp_select_add(QWidget* parent = nullptr);

protected:
    void ok() override;

private:
    QPlainTextEdit* MeoCh;
};
