#pragma once
// The point of sale's checkout: takes the amount tendered, shows the change,
// saves the screen's sale as a cash retail sales-out bill and, when its
// print box is ticked, prints the sales ticket before the save commits, so
// a ticket that cannot print leaves nothing sold. The screen moves on to a
// new sale only once the save has committed.
#include "kit/ui/basedialog.h"

class NumberBox;
class QCheckBox;
class QLabel;
class Tfrmxsck_pos;

class Tfrmxsck_pos_jz : public QDialog {
    Q_OBJECT
public:
    Tfrmxsck_pos_jz(Tfrmxsck_pos& screen, qint64 quantity, QWidget* parent = nullptr);

    // SaveBill; true when the sale was saved.
    bool save();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void tenderedChanged();

    Tfrmxsck_pos& screen_;
    QLabel* Lblyingshou;
    QLabel* Lblzhaoling;
    NumberBox* Edtshishou;
    QCheckBox* CheckBox1;
    QLabel* Lbldate;
    QLabel* Lblskdh;
    QLabel* Lblhjsl;
    bool shown_ = false;
};
