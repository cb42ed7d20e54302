#pragma once
// Sums of money that the file keeps (a running account, a pay line, a cost
// price moved by a difference) are worked out in Currency from the stored
// figures and written back whole. REAL arithmetic in SQL rounds at every
// addition and drifts from the exact sum once figures are large: a sum that
// a list or an enquiry shows is taken with money_sum (below), never sum().
#include "kit/db/db.h"

#include <initializer_list>
#include <optional>

struct sqlite3;

// Gives the connection the SQL aggregate money_sum(x), which every
// connection the program opens has: the exact sum of the money figures x,
// each read as the program reads money (its ten-thousandths, added whole);
// null for no figure, as sum(). money_sum(x, n) sums x times the whole
// number n (a stock's value: quantity times cost price), each product exact.
// A figure off the four places keeps what lies beyond them, added as a REAL,
// so that it shows. The sum comes back as the REAL nearest it, which reads
// back exactly up to the largest amount the file keeps
// (Currency::MaxStoredRaw). Past it, where neighbouring REALs lie more than a
// ten-thousandth apart, it comes back exact as its text in a BLOB, which the
// engine's arithmetic reads as a number and the program as the Currency it
// is (MoneyCarried); past what Currency holds, the statement fails with
// MoneySumTooLargeText, as it does for any one figure past it: such figures
// no longer add exactly, and their sum would depend on the rows' order. The connection also has money_of(w, r[, h]), the
// same of a running sum a table keeps as whole ten-thousandths
// h*KeptCarry + w and a REAL rest r.
void RegisterMoneySum(sqlite3* connection);

// The unit of the carried part of a kept running sum: its rest stays below
// it, so that adding one figure to the rest never passes 64 bits.
inline constexpr std::int64_t KeptCarry = 10'000'000'000'000'000;

// The sum a BLOB carries past the largest amount the file keeps (above);
// none for any other BLOB.
std::optional<Currency> MoneyCarried(const char* bytes, int size);

// What a statement whose sum Currency cannot hold says.
QString MoneySumTooLargeText();

// A value of a result read as money (Row::money reads through it): null is
// zero, a text its figure, a sum past what a REAL keeps (a Currency in the
// QVariant, which converts to its exact text and the nearest double) itself.
Currency MoneyValue(const QVariant& v);

// The exact sum of the first column of every row of the select, each read
// as money; 0 for no rows.
Currency SumMoney(Db& db, const QString& sql, const QVariantList& params = {});

// A money column and the signed amount moved into it.
struct MoneyMove {
    QStringView column;
    Currency amount;
};

// Adds the amounts to their columns in every row of `table` whose
// `keyColumn` equals `key`; a null figure stays null, as it would in SQL
// (a goods without a cost price keeps none). Every new figure is
// worked out before the first write: one past what the file keeps throws
// MoneyOverflow and nothing is written. Returns the number of rows changed.
// The names are joined into the statements: constants only.
int AddToMoney(Db& db, QStringView table, QStringView keyColumn, const QVariant& key,
               std::initializer_list<MoneyMove> moves);

// An SQL expression for the exact whole ten-thousandths of the REAL figure
// `x` (an SQL expression, not null), for sums kept or compared exactly in
// SQL. round(x*10000) alone rounds twice and near the top of the range
// gives a neighbour; what x still differs from that mends it.
QString ExactTenThousandthsSql(const QString& x);

// A running sum that a table keeps exactly by triggers, past 64 bits and
// back (see ygz_tc_jsr in the schema): its figure `f` is held in columns
// f_w (whole ten-thousandths below KeptCarry), f_h (how many KeptCarry) and
// f_r (a REAL, what values hold beyond four places); money_of(f_w,f_r,f_h)
// reads it. Every such table is written by the one below, so that one
// scheme serves them all.
// The assignments of an UPDATE that add `k` (1 or -1) times the REAL figure
// `x` (not null) to the kept sum `f`, as a trigger writes them.
QString KeptSumAddSql(const QString& f, const QString& k, const QString& x);
// The parts f_w and f_h of a kept sum of `whole` ten-thousandths, both with
// its sign (h*KeptCarry + w, as money_of reads them): a kept sum filled at once.
struct KeptSumParts {
    qint64 w, h;
};
KeptSumParts KeptSumPartsOf(__int128 whole);
