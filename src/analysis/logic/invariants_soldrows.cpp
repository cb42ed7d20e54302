#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

// A cell's text as the database compares it, null apart from every text,
// made in `buffer`, which each row reuses.
const QByteArray& textKey(const Cells& c, int i, QByteArray& buffer) {
    buffer.resize(0);
    if (!c.isNull(i))
        buffer.append('=').append(c.utf8(i));
    return buffer;
}

QString shownText(const QByteArray& key) {
    return key.isEmpty() ? u"null"_s : QString::fromUtf8(key.mid(1));
}

// A sale line of a handset, as each of its sold rows repeats it.
struct HandsetLine {
    int spbh = 0, ghs = 0; // in texts
    qint64 sl = 0;
    Currency dj, zje;
};

// The goods codes and suppliers of the lines, kept once.
class Texts {
public:
    int id(const QByteArray& key) {
        const auto it = ids_.constFind(key);
        if (it != ids_.cend())
            return *it;
        texts_ << key;
        ids_.insert(key, int(texts_.size() - 1));
        return int(texts_.size() - 1);
    }
    int find(const QByteArray& key) const { return ids_.value(key, -1); }
    QString shown(int id) const { return shownText(texts_[id]); }

private:
    QHash<QByteArray, int> ids_;
    QList<QByteArray> texts_;
};

// One table of a handset's sold rows, and what its rows keep of their line.
struct SoldRows {
    const char* table;
    const char* filter; // the rows that are a handset's records of its sale
    bool amounts;       // keeps quantity, amount and supplier
    const char* kind;   // the kept records' kind; null: a table of its own
};

const SoldRows SoldRowTables[] = {
    {"xsspinfo", "trim(coalesce(ch_id,''))<>''", false, nullptr},
    {"xsjl", "trim(coalesce(ch_id,''))<>''", true, nullptr},
    {"hgjl", "bm='xsspinfo'", false, "xsspinfo"},
    {"hgjl", "bm='xsjl'", true, "xsjl"},
};

} // namespace

// A handset's sold rows (its sold-serial row and its returnable row) and the
// records a receipt that bought it back keeps of them are its sale's line:
// the goods, price, quantity, amount and supplier of that line, the one
// line of the sale that sold the serial. A removal of the receipt puts its
// records back as they are, and a return refunds what its returnable row
// says. The bill's day, party and salesman are judged with the copied fields.
void soldRowsAgainstTheirSale(Db& db, QStringList& out) {
    Texts texts;
    QByteArray key, text;
    const auto saleAndSerial = [&](const Cells& c, int sale) -> const QByteArray& {
        key.resize(0);
        key.append(c.utf8(sale)).append('\0').append(c.utf8(sale + 1));
        return key;
    };
    // Sale \0 serial -> its lines; a serial is sold once on a bill.
    QHash<QByteArray, QVarLengthArray<HandsetLine, 1>> lines;
    EachRow(
        db,
        u"select xsid, trim(ch_id), spbh, ghs, sl, dj, zje from xsinfo where trim(coalesce(ch_id,''))<>'' "
        u"and xsid is not null and "_s +
            dated("xsrq"),
        [&](const Cells& c) {
            HandsetLine l{0, 0, c.integer(4), c.money(5), c.money(6)};
            l.spbh = texts.id(textKey(c, 2, text));
            l.ghs = texts.id(textKey(c, 3, text));
            lines[saleAndSerial(c, 0)].append(l);
        });
    for (const SoldRows& t : SoldRowTables) {
        // Cells: id, sale, serial, goods, price, then supplier, quantity, amount.
        const QString sql = u"select id, xsid, trim(ch_id), spbh, dj, %1 from %2 where %3"_s.arg(
            t.amounts ? u"ghs, sl, zje"_s : u"null, null, null"_s, S(t.table), S(t.filter));
        EachRow(db, sql, [&](const Cells& c) {
            const auto row = [&] {
                return t.kind
                           ? u"hgjl %1 (%2 record of %3/%4)"_s.arg(c.text(0), S(t.kind), c.text(1), c.text(2))
                           : u"%1 %2 (%3/%4)"_s.arg(S(t.table), c.text(0), c.text(1), c.text(2));
            };
            const auto sold = c.isNull(1) ? lines.cend() : lines.constFind(saleAndSerial(c, 1));
            if (sold == lines.cend()) {
                out << u"%1: no line of its sale sold it"_s.arg(row());
                return;
            }
            const int spbh = texts.find(textKey(c, 3, text));
            const int ghs = texts.find(textKey(c, 5, text));
            const auto same = [&](const HandsetLine& l) {
                return l.spbh == spbh && l.dj == c.money(4) &&
                       (!t.amounts || (l.ghs == ghs && l.sl == c.integer(6) && l.zje == c.money(7)));
            };
            if (std::any_of(sold->cbegin(), sold->cend(), same))
                return;
            const HandsetLine& l = sold->front();
            QString kept = u"spbh %1 dj %2"_s.arg(shownText(textKey(c, 3, text)), c.money(4).toString());
            QString line = u"spbh %1 dj %2"_s.arg(texts.shown(l.spbh), l.dj.toString());
            if (t.amounts) {
                kept += u" sl %1 zje %2 ghs %3"_s.arg(c.text(6), c.money(7).toString(),
                                                      shownText(textKey(c, 5, text)));
                line += u" sl %1 zje %2 ghs %3"_s.arg(QString::number(l.sl), l.zje.toString(),
                                                      texts.shown(l.ghs));
            }
            out << u"%1: %2, its sale line %3"_s.arg(row(), kept, line);
        });
    }
}

} // namespace invariants
