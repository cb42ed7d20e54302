#pragma once
// Staff pay: generating a month's payroll (a salary line per employee and
// the month's totals row), bonus and penalty entries, and the removals. The
// totals row of a month is always the sum of its lines, and a line's total
// the sum of its four parts; every write below keeps both true.
#include "kit/db/db.h"

#include <QDate>
#include <QString>

// The pay month text: "2019-03" for March 2019.
QString PayMonth(int year, int month);
QString PayMonth(const QDate& date);

// Whether the month's payroll has been generated.
bool PayrollExists(Db& db, const QString& month);

// Builds the month's payroll in one transaction, replacing one generated
// before: for every employee the base pay and allowance of the employee
// list, the bonuses and penalties dated in the month (by employee number),
// and the commission of the month's ledger rows (by salesman name, returns
// negative); then the totals row.
void GeneratePayroll(Db& db, const QString& month);

// Removes the month's salary lines and its totals row; the bonus and penalty
// entries stay, so generating the month again takes them up.
void DeletePayrollMonth(Db& db, const QString& month);

struct BonusEntry {
    QDate date;         // jcrq; the entry counts in its month
    QString employeeNo; // gh
    Currency amount;    // a bonus above 0, a penalty below
    QString reason;     // jcsy, stored trimmed
    QString operatorName;
};

// Writes the entry and, when the month of its date has been generated and
// the employee has a line in it, adds the amount to that line's bonus and
// total and to the month's totals row, all in one transaction. Returns the
// entry's id.
qint64 AddBonusEntry(Db& db, const BonusEntry& entry);

// Removes the entry and takes its amount back out of the line and the
// totals row of its month, where that month's line holds it.
void DeleteBonusEntry(Db& db, qint64 id);
