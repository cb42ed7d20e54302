#include "kit/db/moneysum.h"

#include "kit/db/cells.h"

#include <QStringList>

#include <sqlcipher/sqlite3.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

Currency SumMoney(Db& db, const QString& sql, const QVariantList& params) {
    MoneyTotal sum;
    db.forEachRow(sql, params, [&](const Cells& r) { sum += r.money(0); });
    return sum.value();
}

int AddToMoney(Db& db, QStringView table, QStringView keyColumn, const QVariant& key,
               std::initializer_list<MoneyMove> moves) {
    QStringList columns, sets;
    for (const MoneyMove& m : moves) {
        columns << m.column.toString();
        sets << m.column.toString() + u"=?"_s;
    }
    std::vector<QVariantList> updates;
    for (const Row& r :
         db.query(u"select rowid, %3 from %1 where %2=?"_s.arg(table, keyColumn, columns.join(u", "_s)),
                  {key})
             .rows) {
        QVariantList values;
        int i = 1;
        for (const MoneyMove& m : moves) {
            values << (r.value(i).isNull() ? QVariant()
                                           : bindable((MoneyValue(r.value(i)) + m.amount).stored()));
            ++i;
        }
        values << r.value(0);
        updates.push_back(std::move(values));
    }
    const QString update = u"update %1 set %2 where rowid=?"_s.arg(table, sets.join(u", "_s));
    for (const QVariantList& values : updates)
        db.write(update, values);
    return static_cast<int>(updates.size());
}

QString ExactTenThousandthsSql(const QString& x) {
    return QStringLiteral(
               "(cast(round(%1*10000) as integer)+cast(round((%1-round(%1*10000)/10000)*10000) as integer))")
        .arg(x);
}

QString KeptSumAddSql(const QString& f, const QString& k, const QString& x) {
    const QString exact = ExactTenThousandthsSql(x);
    // The rest takes the figure and gives what passes KeptCarry either way
    // to the carried part: both stay whole numbers the engine keeps.
    const QString rest = u"(%1_w+%2*%3)"_s.arg(f, k, exact);
    return u"%1_h=%1_h+%2/%3,\n      %1_w=%2%%3,\n      %1_r=%1_r+%4*(%5-%6/10000.0)"_s.arg(
        f, rest, QString::number(KeptCarry), k, x, exact);
}

KeptSumParts KeptSumPartsOf(__int128 whole) {
    return {static_cast<qint64>(whole % KeptCarry), static_cast<qint64>(whole / KeptCarry)};
}

namespace {

struct MoneySumState {
    __int128 whole; // ten-thousandths, beyond the reach of any count of rows
    double beyond;  // what figures off the four places hold past them
    bool any;
    // A figure past what Currency holds: added as a REAL its sum would
    // depend on the order of the rows, so there is none.
    bool past;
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
    // A sum carried past what a REAL keeps (a sum of sums, as an account's
    // sales and returns together) adds exactly, not as the REAL nearest it.
    if (type == SQLITE_BLOB) {
        if (const auto carried = MoneyCarried(static_cast<const char*>(sqlite3_value_blob(x)), sqlite3_value_bytes(x))) {
            s->whole += __int128{carried->raw()} * times;
            return;
        }
    }
    const double value = sqlite3_value_double(x);
    const std::optional<Currency> money = Currency::nearest(value);
    if (!money) {
        if (std::isfinite(value))
            s->past = true;
        else
            s->beyond += value * static_cast<double>(times);
        return;
    }
    s->whole += __int128{money->raw()} * times;
    s->beyond += (value - money->toDouble()) * static_cast<double>(times);
}

// The sum of `whole` ten-thousandths and what figures off the four places
// held beyond them, as the enquiries read it. Up to the largest amount the
// file keeps, the REAL nearest it, which reads back exactly: whole
// ten-thousandths below 2^53 convert exactly, and the division rounds once.
// Past it a REAL holds no longer every ten-thousandth, so the exact figure
// travels as its text in a BLOB (see MoneyCarried). Past what the program
// computes (MoneyTotal::inRange), an error that says so: no figure is shown
// rather than a wrong one.
void resultMoney(sqlite3_context* context, __int128 whole, double beyond) {
    if (!MoneyTotal::inRange(whole)) {
        const QByteArray text = MoneySumTooLargeText().toUtf8();
        sqlite3_result_error(context, text.constData(), static_cast<int>(text.size()));
        return;
    }
    const Currency money = Currency::fromRaw(static_cast<std::int64_t>(whole));
    if (beyond == 0 && !money.storable()) {
        const QByteArray text = money.toString().toLatin1();
        sqlite3_result_blob(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_double(context, static_cast<double>(whole) / Currency::Scale + beyond);
}

void moneySumFinal(sqlite3_context* context) {
    const auto* s = static_cast<MoneySumState*>(sqlite3_aggregate_context(context, 0));
    if (!s || !s->any) {
        sqlite3_result_null(context);
        return;
    }
    if (s->past) {
        const QByteArray text = MoneySumTooLargeText().toUtf8();
        sqlite3_result_error(context, text.constData(), static_cast<int>(text.size()));
        return;
    }
    resultMoney(context, s->whole, s->beyond);
}

// money_of(w, r[, h]): the figure of h*KeptCarry + w whole ten-thousandths
// and r beyond them, as a table keeps a running sum (see the schema), given
// as money_sum gives its sum. A part the engine could no longer keep as a
// whole number (it turns a sum past 64 bits into a REAL) is past what
// Currency holds.
void moneyOf(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    constexpr __int128 past = __int128{1} << 64; // past any Currency
    __int128 whole = type == SQLITE_INTEGER ? __int128{sqlite3_value_int64(argv[0])} : past;
    if (argc > 2 && whole != past) {
        const int carried = sqlite3_value_type(argv[2]);
        if (carried == SQLITE_INTEGER)
            whole += __int128{sqlite3_value_int64(argv[2])} * KeptCarry;
        else if (carried != SQLITE_NULL)
            whole = past;
    }
    resultMoney(context, whole, sqlite3_value_double(argv[1]));
}

} // namespace

void RegisterMoneySum(sqlite3* connection) {
    for (int args : {1, 2})
        sqlite3_create_function_v2(connection, "money_sum", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   nullptr, &moneySumStep, &moneySumFinal, nullptr);
    for (int args : {2, 3})
        sqlite3_create_function_v2(connection, "money_of", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &moneyOf, nullptr, nullptr, nullptr);
}

std::optional<Currency> MoneyCarried(const char* bytes, int size) {
    // The longest figure: a sign, 15 digits, the point and four places.
    if (size <= 0 || size > 24)
        return std::nullopt;
    const std::optional<Currency> money = Currency::parse(QString::fromLatin1(bytes, size));
    if (!money || money->storable())
        return std::nullopt;
    return money;
}

QString MoneySumTooLargeText() {
    return QStringLiteral("合计金额太大，超出了本软件能准确计算的范围（最大为 %1），无法显示。请缩小查询的范围后再查询。")
        .arg(Currency::fromRaw(INT64_MAX).toString());
}
