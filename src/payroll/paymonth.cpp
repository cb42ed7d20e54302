/*
 * Makes, resets and reads the year and month boxes; the widgets belong to the parent, so copies of
 * the struct share them.
 */
#include "payroll/paymonth.h"

#include "payroll/logic/payroll.h"

#include <QDateEdit>
#include <QSpinBox>

PayMonthBoxes PayMonthBoxes::make(QWidget* parent, const QString& yearName) {
    PayMonthBoxes b{new QDateEdit(parent), new QSpinBox(parent)};
    b.year->setObjectName(yearName);
    b.year->setDisplayFormat(QStringLiteral("yyyy"));
    b.year->setCalendarPopup(true);
    b.monthBox->setObjectName(QStringLiteral("Speyufen"));
    b.monthBox->setRange(1, 12);
    b.reset();
    return b;
}

void PayMonthBoxes::reset() {
    const QDate today = QDate::currentDate();
    year->setDate(today);
    monthBox->setValue(today.month());
}

// The picker's own month is ignored: 2018-12-31 with the spin box on 3 gives "2018-03".
QString PayMonthBoxes::month() const {
    return PayMonth(year->date().year(), monthBox->value());
}
