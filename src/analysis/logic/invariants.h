#pragma once
// The rules the data of a shop keeps whatever is saved, settled or removed:
// the stock figures agree with the holdings and the serials, every amount
// owed splits into what is done and what is open (and a book row agrees with
// its twin), every bill has its lines and its ledger rows. Read-only; used by
// the tests after every step and by the crash and load drivers.
#include <QString>
#include <QStringList>

class Db;

// One line per broken rule, naming the table and the row; empty when sound.
QStringList CheckShopInvariants(Db& db);
