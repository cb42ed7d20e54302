#pragma once
// One row of a select being stepped (Db::forEachRow), read by column number
// with no QVariant made: for walks over every line of a shop, where building
// a Row per line costs more than the database's own reading. Values read as
// Row reads them: null is the empty text, 0 and zero money. A row of either
// engine reads the same.
#include "kit/db/db.h"
#include "kit/db/moneysum.h"
#include "kit/db/server.h"

#include <QByteArrayView>

#include <bit>

#include <sqlcipher/sqlite3.h>

// One value as the engine gives it: its type (as Cells::type), a number's
// bits (a REAL's as its double's), a text's or BLOB's bytes.
struct CellValue {
    int type = SQLITE_NULL;
    quint64 bits = 0;
    const char* bytes = nullptr;
    int size = 0;
};

class Cells {
public:
    // The type numbers type() gives.
    static constexpr int Integer = SQLITE_INTEGER, Float = SQLITE_FLOAT, Text = SQLITE_TEXT, Blob = SQLITE_BLOB,
                         Null = SQLITE_NULL;

    explicit Cells(sqlite3_stmt* st) : st_(st) {}
    explicit Cells(const ServerCells* server) : server_(server) {}
    // Values read already, as the engine gave them (a row of a server's
    // binary COPY): they stay valid while the row is read.
    Cells(const CellValue* values, int count) : values_(values), valueCount_(count) {}

    // The number of columns.
    int count() const { return values_ ? valueCount_ : st_ ? sqlite3_column_count(st_) : server_->count(); }
    bool isNull(int i) const { return type(i) == Null; }
    // Integer, Float, Text, Blob or Null.
    int type(int i) const {
        return values_ ? values_[i].type : st_ ? sqlite3_value_type(value(i)) : server_->type(i);
    }
    double real(int i) const {
        if (values_)
            return values_[i].type == Float ? std::bit_cast<double>(values_[i].bits)
                   : values_[i].type == Integer ? double(qint64(values_[i].bits))
                                                : 0;
        if (!st_)
            return server_->real(i);
        return sqlite3_value_double(value(i));
    }
    qint64 integer(int i) const {
        if (values_)
            return values_[i].type == Float ? qRound64(real(i))
                   : values_[i].type == Integer ? qint64(values_[i].bits)
                                                : 0;
        if (!st_) {
            const int t = server_->type(i);
            return t == Float ? qRound64(server_->real(i)) : server_->integer(i);
        }
        sqlite3_value* v = value(i);
        return sqlite3_value_type(v) == SQLITE_FLOAT ? qRound64(sqlite3_value_double(v)) : sqlite3_value_int64(v);
    }
    // The cell's text as UTF-8, valid until the next row.
    QByteArrayView utf8(int i) const {
        if (values_)
            return {values_[i].bytes, values_[i].size};
        if (!st_)
            return server_->bytes(i);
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
        switch (type(i)) {
        case Integer:
            return Currency(1) * integer(i);
        case Float:
            return Currency::fromDouble(real(i));
        case Null:
            return {};
        case Blob: {
            const QByteArrayView b = utf8(i);
            if (const auto carried = MoneyCarried(b.data(), static_cast<int>(b.size())))
                return *carried;
            [[fallthrough]];
        }
        default: {
            const QString t = text(i);
            const auto parsed = Currency::parse(t);
            return parsed ? *parsed : Currency::fromDouble(t.toDouble());
        }
        }
    }
    // The cell as the engine gives it, read once.
    CellValue raw(int i) const {
        if (values_)
            return values_[i];
        CellValue out;
        if (!st_) {
            out.type = server_->type(i);
            switch (out.type) {
            case Integer:
                out.bits = static_cast<quint64>(server_->integer(i));
                break;
            case Float:
                out.bits = std::bit_cast<quint64>(server_->real(i));
                break;
            case Text:
            case Blob: {
                const QByteArrayView b = server_->bytes(i);
                out.bytes = b.data();
                out.size = static_cast<int>(b.size());
                break;
            }
            default:
                break;
            }
            return out;
        }
        // Read through sqlite3_value_*, which skip the locking that every
        // sqlite3_column_* call repeats.
        sqlite3_value* v = value(i);
        out.type = sqlite3_value_type(v);
        switch (out.type) {
        case SQLITE_INTEGER:
            out.bits = static_cast<quint64>(sqlite3_value_int64(v));
            break;
        case SQLITE_FLOAT:
            out.bits = std::bit_cast<quint64>(sqlite3_value_double(v));
            break;
        case SQLITE_TEXT:
            out.bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
            out.size = sqlite3_value_bytes(v);
            break;
        case SQLITE_BLOB:
            out.bytes = static_cast<const char*>(sqlite3_value_blob(v));
            out.size = sqlite3_value_bytes(v);
            break;
        default:
            break;
        }
        return out;
    }
    // The cell as Row holds it: a whole number, a REAL, a text, a sum past a
    // REAL's reach as its Currency, other bytes, or null.
    QVariant variant(int i) const {
        switch (type(i)) {
        case Integer:
            return QVariant(static_cast<qlonglong>(integer(i)));
        case Float:
            return QVariant(real(i));
        case Text:
            return QVariant(text(i));
        case Blob: {
            const QByteArrayView b = utf8(i);
            if (const auto money = MoneyCarried(b.data(), static_cast<int>(b.size())))
                return QVariant::fromValue(*money);
            return QVariant(b.toByteArray());
        }
        default:
            return QVariant();
        }
    }

private:
    // Read through sqlite3_value_*, which skip the locking every
    // sqlite3_column_* call repeats; the connection has one thread.
    sqlite3_value* value(int i) const { return sqlite3_column_value(st_, i); }

    sqlite3_stmt* st_ = nullptr;
    const ServerCells* server_ = nullptr;
    const CellValue* values_ = nullptr;
    int valueCount_ = 0;
};

// Steps `sql` and hands each row to `row` as Cells.
template <class RowFn> void EachRow(Db& db, const QString& sql, const QVariantList& params, RowFn&& row) {
    db.forEachRow(sql, params, [&](const Cells& cells) { row(cells); });
}
template <class RowFn> void EachRow(Db& db, const QString& sql, RowFn&& row) {
    EachRow(db, sql, {}, std::forward<RowFn>(row));
}
