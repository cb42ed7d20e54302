#pragma once
// The rules the data of a shop keeps whatever is saved, settled or removed:
// the stock figures agree with the holdings and the serials, each serial is
// where its last movement put it, every amount owed splits into what is done
// and what is open (and a book row agrees with its twin), every bill has its
// lines and its ledger rows, and every field a save copies from a bill onto
// its lines, ledger rows, books, money records and commission rows agrees
// with the bill. Beyond comparing rows with their copies, it works every
// figure out again from the rows that produce it, by its own statements and
// calling none of the code it judges: each holding from the movements into
// and out of it, each bill's amount from its saved lines, what is done from
// the money records, each running account from the party's bills, each cost
// price from the receipts and price protections in their save order (each
// protection within the stock of its place) and each profit from that cost,
// each commission row from its line and the rates it was worked out with,
// each salesman's kept totals from his commission rows, what is left to
// return from what was sold and taken back, the parts and the refund of each
// return line from the rows it was taken from, and the sold rows of each
// serial from its movements. Beside the bills it judges every month's pay,
// the repair orders and their charges, the till's working lines and held
// sales, the names the bills carry against their lists, the save order and
// the places count lines keep in it, the bill and collection numbers, the
// settings row, and every figure of the file within what it keeps exactly.
// Before any figure, the file itself: its pages, and every index against
// its table, since the account pages read their figures from indexes.
// Read-only; used by the tests after every step and by the crash and load
// drivers.
#include <QString>
#include <QStringList>

class Db;

// One line per broken rule, naming the table and the row; empty when sound.
QStringList CheckShopInvariants(Db& db);

// The commission rows of the month (yyyy-mm) per salesman against the
// month's bills.
QStringList CheckCommissionAgreement(Db& db, const QString& month);

// The same, and the month's stored pay against the rows: only right after
// the month's pay is made. A payroll is a snapshot that later sales,
// returns and removals leave as it was.
QStringList CheckFreshPay(Db& db, const QString& month);
