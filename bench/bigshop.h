#pragma once
// A shop with years behind it (five unless asked): 20,000 goods, 5,000 customers, 200
// suppliers, 100 employees, about 1,000,000 ledger rows and 300,000 serials
// in stock, with every kind of bill and its lines, money records, books and
// running accounts agreeing with each other. Built once with prepared
// inserts and kept in the build folder, since it takes minutes.
#include <QString>

struct BigShopCounts {
    qint64 ledger = 0, serials = 0, bills = 0, lines = 0;
};

// Writes the shop of the years from 2019-06-01 to `path` (replacing a file
// there); returns what it made. Every row is one the program could have
// written: the shop passes the shop checker.
BigShopCounts BuildBigShop(const QString& path, int years = 5);

// The cached shop's path beside the benchmark program, built on first use.
QString BigShopPath(int years = 5);
