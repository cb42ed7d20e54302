#pragma once
// The history of a handset: every ledger row of the serial typed (receipts,
// returns, sales, sales returns, oldest first), and a reprint of the bill
// behind the selected row with purchasing's or sales' own template. It only
// reads.
#include "masterdata/listwindow.h"

class QCheckBox;
class QLineEdit;

const ListConfig& SerialHistoryConfig();

class Tfrmviewch_history : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmviewch_history(QWidget* parent = nullptr);

    // 查询: the ledger rows of the serial typed, fuzzy or exact.
    void findSerial();
    // Nothing listed, fuzzy find ticked, ready for the next serial.
    void clear();
    void viewBill();

protected:
    void done(int result) override;

private:
    QLineEdit* EdtCh;
    QCheckBox* CheckBox1;
};
