#pragma once
// The pick-up settlement of the repair list's current order: the total of its
// charge lines against the prepaid fee, the balance to refund or to pay, and
// on confirmation the order closed ("取机") and its sheet offered for print.
#include "kit/ui/basedialog.h"
#include "repair/logic/repair.h"

class ListWindow;
class QComboBox;
class QDateEdit;
class QLabel;

class Tfrmwxsl_js : public BaseDialog {
    Q_OBJECT
public:
    Tfrmwxsl_js(ListWindow& list, QWidget* parent = nullptr);

    void settle();
    void showCharges();

private:
    ListWindow& list_;
    qint64 id_ = 0;
    QString orderNo_;
    PickUpFigures figures_;
    QDateEdit* DTqjrq;
    QComboBox* Cmbqjjsr;
    QLabel* Lblhint;
};
