#pragma once
// The rules the data of a shop keeps whatever is saved, settled or removed:
// the stock figures agree with the holdings and the serials, each serial is
// where its last movement put it, every amount owed splits into what is done
// and what is open (and a book row agrees with its twin), every bill has its
// lines and its ledger rows, and the commission rows agree with their bills
// and with the salesmen ranking of each month. Read-only; used by the tests
// after every step and by the crash and load drivers.
#include <QString>
#include <QStringList>

class Db;

// One line per broken rule, naming the table and the row; empty when sound.
QStringList CheckShopInvariants(Db& db);

// The commission rows of the month (yyyy-mm) per salesman against the full
// salesmen ranking of its days and against the month's pay generated afresh
// for the current employees. The pay is generated inside a savepoint that is
// always rolled back, so the database is left as it was; meant to run after
// each month, not after every step.
QStringList CheckCommissionAgreement(Db& db, const QString& month);
