#pragma once
// The shops the save benchmarks write into, and what their bare limits share:
// a shop that has years behind it or almost nothing, prepared statements
// bound by position, and the check that every statement of a save finds its
// rows through an index.
#include "kit/db/db.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

inline const QDate BenchToday(2024, 6, 1);

struct ShopSize {
    int goods, ledger, serials, bills, salesLines;
};
inline constexpr ShopSize SmallShop{1000, 0, 0, 0, 0};
inline constexpr ShopSize BigShop{100000, 500000, 200000, 25000, 500000};

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    int round = 0;         // bills made so far, for fresh serials
    bool salesStock = false; // the sales benchmark's holdings are there
};

// A new shop of the size, in its own temporary folder.
std::unique_ptr<Shop> MakeShop(const ShopSize& size);
// The one shop of each size, made on first use and shared by the benchmarks.
Shop& CachedShop(bool big);

// Runs `save` with its statements traced and checks their plans: a table
// scan skips the benchmark with the statement. Sets the counters
// "table_scans" and "commits".
void CheckPlans(benchmark::State& state, Db& db, const std::function<void()>& save);

// Every row of the tables, as text with the type of each value.
QStringList WrittenRows(Db& db, std::initializer_list<const char*> tables);
// Skips the benchmark at the first row that differs; returns whether all agree.
bool SameRows(benchmark::State& state, const QStringList& saved, const QStringList& bare);

// Text bound without a copy per run.
struct Text {
    QByteArray utf8;
    Text() = default;
    Text(const QString& s) : utf8(s.toUtf8()) {}
};

// One prepared statement, bound by position.
class Bare {
public:
    Bare(sqlite3* db, const char* sql);
    ~Bare();
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;

    Bare& text(const Text& t);
    Bare& null();
    Bare& number(double d);
    Bare& integer(qint64 i);
    // Runs it; returns the rows changed.
    int run();

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
};
