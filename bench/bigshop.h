#pragma once
// A shop with five years behind it: 20,000 goods, 5,000 customers, 200
// suppliers, 100 employees, about 1,000,000 ledger rows and 300,000 serials
// in stock, with every kind of bill and its lines, money records, books and
// running accounts agreeing with each other. Built once with prepared
// inserts and kept in the build folder, since it takes minutes.
#include <QString>

struct BigShopCounts {
    qint64 ledger = 0, serials = 0, bills = 0, lines = 0;
};

// Writes the shop to `path` (replacing a file there); returns what it made.
BigShopCounts BuildBigShop(const QString& path);

// The cached shop's path beside the benchmark program, built on first use.
QString BigShopPath();
