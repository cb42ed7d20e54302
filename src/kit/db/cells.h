#pragma once
// One row of a select being stepped (Db::forEachRow), read by column number
// with no QVariant made: for walks over every line of a shop, where building
// a Row per line costs more than the database's own reading. Values read as
// Row reads them: null is the empty text, 0 and zero money.
#include "kit/db/db.h"

#include <QByteArrayView>

#include <sqlcipher/sqlite3.h>

class Cells {
public:
    explicit Cells(sqlite3_stmt* st) : st_(st) {}

    bool isNull(int i) const { return sqlite3_value_type(value(i)) == SQLITE_NULL; }
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int i) const { return sqlite3_value_type(value(i)); }
    double real(int i) const { return sqlite3_value_double(value(i)); }
    qint64 integer(int i) const {
        sqlite3_value* v = value(i);
        return sqlite3_value_type(v) == SQLITE_FLOAT ? qRound64(sqlite3_value_double(v)) : sqlite3_value_int64(v);
    }
    // The cell's text as UTF-8, valid until the next row.
    QByteArrayView utf8(int i) const {
        sqlite3_value* v = value(i);
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return {text, sqlite3_value_bytes(v)};
    }
    // A REAL's text is the database's ("1.0"); read money as money.
    QString text(int i) const {
        const QByteArrayView t = utf8(i);
        return QString::fromUtf8(t.data(), t.size());
    }
    Currency money(int i) const {
        sqlite3_value* v = value(i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Currency(1) * sqlite3_value_int64(v);
        case SQLITE_FLOAT:
            return Currency::fromDouble(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        default: {
            const QString t = text(i);
            const auto parsed = Currency::parse(t);
            return parsed ? *parsed : Currency::fromDouble(t.toDouble());
        }
        }
    }

private:
    // Read through sqlite3_value_*, which skip the locking every
    // sqlite3_column_* call repeats; the connection has one thread.
    sqlite3_value* value(int i) const { return sqlite3_column_value(st_, i); }

    sqlite3_stmt* st_;
};

// Steps `sql` and hands each row to `row` as Cells.
template <class RowFn> void EachRow(Db& db, const QString& sql, const QVariantList& params, RowFn&& row) {
    db.forEachRow(sql, params, [&](sqlite3_stmt* st) { row(Cells(st)); });
}
template <class RowFn> void EachRow(Db& db, const QString& sql, RowFn&& row) {
    EachRow(db, sql, {}, std::forward<RowFn>(row));
}
