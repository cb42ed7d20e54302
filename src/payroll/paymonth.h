#pragma once
// The pay month of the payroll dialogs: a date picker of which only the
// year counts and a spin box of the month, 1 to 12, both on today at first.
#include <QString>

class QDateEdit;
class QSpinBox;
class QWidget;

struct PayMonthBoxes {
    // The picker is named `yearName`, the spin box `Speyufen`.
    static PayMonthBoxes make(QWidget* parent, const QString& yearName);
    // Both back on today.
    void reset();
    // "2019-03".
    QString month() const;

    QDateEdit* year = nullptr;
    QSpinBox* monthBox = nullptr;
};
