#include "kit/db/moneysum.h"

#include "kit/db/cells.h"

#include <QStringList>

#include <sqlcipher/sqlite3.h>

#include <vector>

using namespace Qt::StringLiterals;

Currency SumMoney(Db& db, const QString& sql, const QVariantList& params) {
    Currency sum;
    db.forEachRow(sql, params, [&](sqlite3_stmt* st) { sum += Cells(st).money(0); });
    return sum;
}

int AddToMoney(Db& db, QStringView table, QStringView keyColumn, const QVariant& key,
               std::initializer_list<MoneyMove> moves) {
    QStringList columns, sets;
    for (const MoneyMove& m : moves) {
        columns << m.column.toString();
        sets << m.column.toString() + u"=?"_s;
    }
    std::vector<QVariantList> updates;
    db.forEachRow(u"select rowid, %3 from %1 where %2=?"_s.arg(table, keyColumn, columns.join(u", "_s)),
                  {key}, [&](sqlite3_stmt* st) {
                      const Cells r(st);
                      QVariantList values;
                      int i = 1;
                      for (const MoneyMove& m : moves) {
                          values << (r.isNull(i) ? QVariant() : bindable((r.money(i) + m.amount).stored()));
                          ++i;
                      }
                      values << r.integer(0);
                      updates.push_back(std::move(values));
                  });
    const QString update = u"update %1 set %2 where rowid=?"_s.arg(table, sets.join(u", "_s));
    for (const QVariantList& values : updates)
        db.exec(update, values);
    return static_cast<int>(updates.size());
}

QString ExactTenThousandthsSql(const QString& x) {
    return QStringLiteral(
               "(cast(round(%1*10000) as integer)+cast(round((%1-round(%1*10000)/10000)*10000) as integer))")
        .arg(x);
}

namespace {

struct MoneySumState {
    __int128 whole; // ten-thousandths, beyond the reach of any count of rows
    double beyond;  // what figures off the four places hold past them
    bool any;
};

void moneySumStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    sqlite3_value* x = argv[0];
    const int type = sqlite3_value_type(x);
    if (type == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return;
    auto* s = static_cast<MoneySumState*>(sqlite3_aggregate_context(context, sizeof(MoneySumState)));
    if (!s) {
        sqlite3_result_error_nomem(context);
        return;
    }
    s->any = true;
    // A multiplier that is not whole is no quantity: its product is added as a REAL.
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_INTEGER) {
        s->beyond += sqlite3_value_double(x) * sqlite3_value_double(argv[1]);
        return;
    }
    const sqlite3_int64 times = argc > 1 ? sqlite3_value_int64(argv[1]) : 1;
    if (type == SQLITE_INTEGER) {
        s->whole += __int128{sqlite3_value_int64(x)} * Currency::Scale * times;
        return;
    }
    const double value = sqlite3_value_double(x);
    const std::optional<Currency> money = Currency::nearest(value);
    if (!money) {
        s->beyond += value * static_cast<double>(times);
        return;
    }
    s->whole += __int128{money->raw()} * times;
    s->beyond += (value - money->toDouble()) * static_cast<double>(times);
}

void moneySumFinal(sqlite3_context* context) {
    const auto* s = static_cast<MoneySumState*>(sqlite3_aggregate_context(context, 0));
    if (!s || !s->any) {
        sqlite3_result_null(context);
        return;
    }
    // Whole ten-thousandths below 2^53 convert exactly, and the division
    // rounds once: the double nearest the exact sum.
    sqlite3_result_double(context, static_cast<double>(s->whole) / Currency::Scale + s->beyond);
}

} // namespace

void RegisterMoneySum(sqlite3* connection) {
    for (int args : {1, 2})
        sqlite3_create_function_v2(connection, "money_sum", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   nullptr, &moneySumStep, &moneySumFinal, nullptr);
}
