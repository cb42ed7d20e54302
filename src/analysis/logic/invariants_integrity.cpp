#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

quint64 mixed(quint64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A value as the database compares it: a whole REAL as the integer it
// equals, since a record may keep either for a REAL column.
quint64 valueHash(const Cells& c, int i) {
    switch (c.type(i)) {
    case SQLITE_NULL:
        return 0x9e3779b97f4a7c15ULL;
    case SQLITE_INTEGER:
        return mixed(quint64(c.integer(i)) ^ 1);
    case SQLITE_FLOAT: {
        const double d = c.real(i);
        if (d == std::trunc(d) && std::abs(d) < 9.2e18)
            return mixed(quint64(qint64(d)) ^ 1);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return mixed(bits ^ 2);
    }
    default: {
        const QByteArrayView bytes = c.utf8(i);
        return mixed(qHashBits(bytes.data(), size_t(bytes.size()), size_t(c.type(i))));
    }
    }
}

// An entry of an index, or the row it stands for: its row's id and its
// columns, in the index's order.
quint64 entryHash(const Cells& c, const std::vector<int>& columns) {
    quint64 h = mixed(quint64(c.integer(0)));
    for (int at : columns)
        h = mixed(h + valueHash(c, at));
    return h;
}

// One index of a table: its key columns, and what its entries and the
// table's rows add up to (in any order, as a sum of each one's hash).
struct Index {
    QString name;
    bool unique = false;
    QStringList columns, order;
    std::vector<int> inTable; // where each column is in the table's walk
    QString where;            // a partial index's condition
    int whereAt = -1;         // where the condition is in the table's walk
    qint64 entries = 0, rows = 0;
    quint64 ofEntries = 0, ofRows = 0;
    bool twice = false; // a key of a unique index on two entries
};

} // namespace

// Every index of the file against its table, each walked once (a lookup of
// every row in every index costs a random read per entry), and each key of
// a unique index on one entry: false where one is not so, or cannot be
// judged so (one of an expression, a unique one under a collation other
// than the bytes', a partial one whose condition is not found).
bool indexesAgree(Db& db) {
    QStringList tables;
    EachRow(db,
            u"select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"_s,
            [&](const Cells& c) { tables << c.text(0); });
    for (const QString& table : tables) {
        std::vector<Index> indexes;
        QStringList read; // the table's columns the indexes hold
        EachRow(db, u"pragma index_list(%1)"_s.arg(quoted(table)), [&](const Cells& c) {
            Index& x = indexes.emplace_back();
            x.unique = c.integer(2) != 0;
            x.name = c.text(1);
            x.whereAt = c.integer(4) != 0 ? 0 : -1;
        });
        for (Index& x : indexes) {
            if (x.whereAt == 0) {
                // The condition as the index was made with it, after its columns.
                static const QRegularExpression condition(u"\\)\\s*where\\s+(.+)$"_s,
                                                          QRegularExpression::CaseInsensitiveOption |
                                                              QRegularExpression::DotMatchesEverythingOption);
                const QRegularExpressionMatch m = condition.match(
                    db.scalar(u"select sql from sqlite_master where type='index' and name=?"_s, {x.name})
                        .toString());
                if (!m.hasMatch())
                    return false;
                x.where = u'(' + m.captured(1).trimmed() + u')';
            }
            bool plain = true;
            EachRow(db, u"pragma index_xinfo(%1)"_s.arg(quoted(x.name)), [&](const Cells& c) {
                if (c.integer(5) == 0) // the row's id every entry ends with
                    return;
                // An expression, or a unique key compared otherwise than by its bytes.
                if (c.integer(1) < 0 || (x.unique && c.text(4) != u"BINARY"_s)) {
                    plain = false;
                    return;
                }
                const QString column = quoted(c.text(2));
                x.columns << column;
                x.order << column + u" collate "_s + c.text(4) + (c.integer(3) ? u" desc"_s : QString());
                qsizetype at = read.indexOf(column);
                if (at < 0) {
                    read << column;
                    at = read.size() - 1;
                }
                x.inTable.push_back(int(at) + 1);
            });
            if (!plain)
                return false;
            if (!x.where.isEmpty()) {
                read << x.where;
                x.whereAt = int(read.size());
            }
        }
        if (indexes.empty())
            continue;
        EachRow(db, u"select rowid, %1 from %2 not indexed"_s.arg(read.join(u", "_s), quoted(table)),
                [&](const Cells& c) {
                    for (Index& x : indexes) {
                        if (x.whereAt > 0 && (c.isNull(x.whereAt) || c.integer(x.whereAt) == 0))
                            continue; // a row the partial index leaves out
                        ++x.rows;
                        x.ofRows += entryHash(c, x.inTable);
                    }
                });
        for (Index& x : indexes) {
            // The entries come in the order of their keys: a key given twice
            // comes twice in a row.
            std::vector<quint64> key, before;
            bool first = true;
            EachRow(db,
                    u"select rowid, %1 from %2 indexed by %3%4 order by %5"_s.arg(
                        x.columns.join(u", "_s), quoted(table), quoted(x.name),
                        x.where.isEmpty() ? QString() : u" where "_s + x.where, x.order.join(u", "_s)),
                    [&](const Cells& c) {
                        key.clear();
                        bool null = false;
                        quint64 h = mixed(quint64(c.integer(0)));
                        for (int i = 1; i <= int(x.columns.size()); ++i) {
                            key.push_back(valueHash(c, i));
                            null = null || c.isNull(i);
                            h = mixed(h + key.back());
                        }
                        ++x.entries;
                        x.ofEntries += h;
                        x.twice = x.twice || (x.unique && !first && !null && key == before);
                        first = false;
                        key.swap(before);
                    });
            if (x.entries != x.rows || x.ofEntries != x.ofRows || x.twice)
                return false;
        }
    }
    return true;
}

namespace {

QStringList said(Db& db, const QString& pragma) {
    QStringList out;
    EachRow(db, u"pragma "_s + pragma, [&](const Cells& c) {
        if (c.utf8(0) != "ok")
            out << c.text(0);
    });
    return out;
}

} // namespace

// The file as the database itself judges it: every page and record, and
// every index entry against the row it stands for. The account pages and
// rankings read their figures from covering indexes alone, so an index
// that disagrees with its table shows figures that no rule reading the
// table sees. The database's quick check leaves the indexes against their
// tables out, and its full check looks every row up in every index, which
// on a five-year shop costs more than the quick check and a walk of every
// index and table together: those run, and only where either finds a fault
// does the full check, whose words name the rows.
void fileIntegrity(Db& db, QStringList& out) {
    if (said(db, u"quick_check"_s).isEmpty() && indexesAgree(db))
        return;
    for (const QString& f : said(db, u"integrity_check"_s))
        out << u"integrity_check: %1"_s.arg(f);
}

} // namespace invariants
