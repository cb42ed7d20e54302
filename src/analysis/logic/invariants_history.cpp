#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

// The kinds of bill that take a place in the save order, and so may be
// removed from it; the marks a restore and an upgrade in place note.
const QSet<QByteArray> RemovedKinds{"rk", "tk", "xs", "ts", "db", "pd", "jb"};
constexpr char RestoreKind[] = "hf";
constexpr char UpgradeKind[] = "sj";

QString placesText(qint64 from, qint64 to) {
    return from == to ? QString::number(from) : u"%1-%2"_s.arg(from).arg(to);
}

} // namespace

// Every place of the save order up to the newest handed out is a bill that
// stands, a removal's own place, the place its removed bill had, or a mark
// of the file. A removal comes after its bill, at a place of its own that
// names one removal; the place its bill had names that bill alone. A
// restore takes its place past the places of the replaced file, which the
// restored file never holds: the run of places just before it is skipped.
// Below an upgrade in place, an earlier version may have removed bills
// without noting them, and the places before the first the file knows may
// be of data emptied since.
void removalRecords(Db& db, QStringList& out) {
    QHash<qint64, QString> standing; // place -> its bill
    std::vector<qint64> known;       // every place explained
    qint64 newest = saveOrderSequence(db).value_or(0);
    EachRow(db, u"select id, bj, djh from djxh"_s, [&](const Cells& c) {
        standing.insert(c.integer(0), c.text(1) + u' ' + c.text(2));
        known.push_back(c.integer(0));
        newest = std::max(newest, c.integer(0));
    });
    struct Removal {
        QByteArray bj, djh;
        qint64 djxh = 0;
        bool operator==(const Removal&) const = default;
    };
    std::map<qint64, Removal> byPlace, byBillPlace; // the first row of each
    std::vector<qint64> restores;
    // The newest upgrade's place: an earlier version without a sequence
    // handed a removal's place, or a removed bill's, out again.
    const qint64 upgraded =
        db.scalar(u"select coalesce(max(scxh),0) from djsc where bj=?"_s, {QString::fromLatin1(UpgradeKind)})
            .toLongLong();
    QStringList found;
    EachRow(db, u"select id, scxh, coalesce(djxh,0), bj, djh from djsc order by id"_s, [&](const Cells& c) {
        const Removal r{c.utf8(3).toByteArray(), c.utf8(4).toByteArray(), c.integer(2)};
        const qint64 place = c.isNull(1) ? 0 : c.integer(1);
        const QString name = u"djsc %1 (%2 %3)"_s.arg(c.text(0), c.text(3), c.text(4));
        const bool removal = RemovedKinds.contains(r.bj);
        if (!removal && r.bj != RestoreKind && r.bj != UpgradeKind)
            found << u"%1: bj \u201c%2\u201d, no kind of bill or mark"_s.arg(name, c.text(3));
        if (r.bj == RestoreKind)
            restores.push_back(place);
        if (place < 1 || place > newest) {
            found << u"%1: scxh %2, beyond the save order's %3"_s.arg(name).arg(place).arg(newest);
            return;
        }
        // Below an upgrade the gaps are not judged, nor places handed out again.
        if (place < upgraded)
            return;
        if (const auto bill = standing.constFind(place); bill != standing.cend())
            found << u"%1: scxh %2, the place of %3 that stands"_s.arg(name).arg(place).arg(*bill);
        else
            known.push_back(place);
        if (const auto [first, added] = byPlace.try_emplace(place, r); !added && !(first->second == r))
            found << u"%1: scxh %2, the place of the removal of %3 %4 too"_s.arg(name).arg(place).arg(
                QString::fromUtf8(first->second.bj), QString::fromUtf8(first->second.djh));
        if (!removal || r.djxh == 0) // 0: its bill was saved before the order was kept
            return;
        if (r.djxh >= place)
            found << u"%1: djxh %2, not before its removal at %3"_s.arg(name).arg(r.djxh).arg(place);
        if (const auto bill = standing.constFind(r.djxh); bill != standing.cend())
            found << u"%1: djxh %2, the place of %3 that stands"_s.arg(name).arg(r.djxh).arg(*bill);
        else
            known.push_back(r.djxh);
        if (const auto [first, added] = byBillPlace.try_emplace(r.djxh, r); !added && !(first->second == r))
            found << u"%1: djxh %2, the place of removed %3 %4 too"_s.arg(name).arg(r.djxh).arg(
                QString::fromUtf8(first->second.bj), QString::fromUtf8(first->second.djh));
    });
    out << found;
    std::sort(known.begin(), known.end());
    known.erase(std::unique(known.begin(), known.end()), known.end());
    std::sort(restores.begin(), restores.end());
    // Each run of places no row explains, from the first place the file knows.
    const auto first = std::upper_bound(known.begin(), known.end(), upgraded);
    qint64 last = upgraded > 0 ? upgraded : first == known.end() ? newest : *first;
    for (auto it = first; it != known.end(); ++it) {
        if (*it > last + 1 && !std::binary_search(restores.begin(), restores.end(), *it))
            out << u"djxh %1: no bill stands there and no removal was noted"_s.arg(placesText(last + 1, *it - 1));
        last = *it;
    }
    if (newest > last)
        out << u"djxh %1: no bill stands there and no removal was noted"_s.arg(placesText(last + 1, newest));
}

// A count line's book is the holding it counted as the bills saved up to
// the place it was read (its pdxh) left it: the replay of the standing
// receipts, returns, sales, transfers and counts of that holding with a
// place up to there (a bill saved before the order was kept counts as the
// first). A bill the book held is not removed while the count stands, nor
// is a count saved after such a removal or a restore, so every bill the
// book held stands. Lines that kept no place, and lines of counts saved
// before an upgrade in place, whose version may have removed bills without
// noting them, are not judged.
void countBooks(Db& db, QStringList& out) {
    const qint64 upgraded =
        db.scalar(u"select coalesce(max(scxh),0) from djsc where bj=?"_s, {QString::fromLatin1(UpgradeKind)})
            .toLongLong();
    struct Line {
        qint64 id = 0, book = 0, marker = 0;
        QString pddh;
    };
    // Goods \0 warehouse \0 supplier.
    const auto holdingOf = [](QByteArrayView spbh, QByteArrayView ck, QByteArrayView ghs) {
        return spbh.toByteArray().append('\0').append(ck).append('\0').append(ghs);
    };
    std::map<QByteArray, std::vector<Line>> counted; // holding -> its lines, in the order of the goods
    EachRow(db,
            u"select i.id, i.pddh, i.spbh, p.pdck, i.ghs, i.kcsl, i.pdxh, (select min(x.id) from djxh x where "
            u"x.djh=i.pddh and x.bj='pd') from pddinfo i join pdd p on p.pddh=i.pddh where i.pdxh is not null and "_s +
                dated("i.pdrq") + u" order by i.id"_s,
            [&](const Cells& c) {
                if (c.isNull(7) || c.integer(7) <= upgraded)
                    return;
                counted[holdingOf(c.utf8(2), c.utf8(3), c.utf8(4))].push_back(
                    {c.integer(0), c.integer(5), c.integer(6), c.text(1)});
            });
    if (counted.empty())
        return;
    QHash<QByteArray, qint64> places; // bj \0 djh -> its first place
    EachRow(db, u"select bj, djh, min(id) from djxh where djh is not null group by bj, djh"_s,
            [&](const Cells& c) { places.insert(c.utf8(0).toByteArray().append('\0').append(c.utf8(1)), c.integer(2)); });
    const auto placeOf = [&](QByteArrayView bj, QByteArrayView djh) {
        return places.value(bj.toByteArray().append('\0').append(djh), 0);
    };
    // The movements of each counted holding: place, quantity.
    std::map<QByteArray, std::vector<std::pair<qint64, qint64>>> moves;
    const auto move = [&](const QByteArray& holding, qint64 place, qint64 sl) {
        if (counted.count(holding))
            moves[holding].emplace_back(place, sl);
    };
    QByteArray goods;
    for (const auto& [holding, lines] : counted) {
        const QByteArray spbh = holding.left(holding.indexOf('\0'));
        if (spbh == goods)
            continue;
        goods = spbh;
        const QVariantList code{QString::fromUtf8(spbh)};
        // Receipts and purchase returns carry their quantity signed, sales
        // and sales returns what left the shop.
        EachRow(db, u"select bj, djh, ck, ghs, sl from spzhd where spbh=? and bj in ('rk','tk','xs','ts')"_s, code,
                [&](const Cells& c) {
                    const bool in = c.utf8(0) == "rk" || c.utf8(0) == "tk";
                    move(holdingOf(spbh, c.utf8(2), c.utf8(3)), placeOf(c.utf8(0), c.utf8(1)),
                         in ? c.integer(4) : -c.integer(4));
                });
        EachRow(db,
                u"select i.dbid, d.dcck, d.drck, i.ghs, i.sl from dbinfo i join dbd d on d.dbid=i.dbid where "
                u"i.spbh=? and "_s +
                    dated("i.dbrq"),
                code, [&](const Cells& c) {
                    const qint64 place = placeOf("db", c.utf8(0));
                    move(holdingOf(spbh, c.utf8(1), c.utf8(3)), place, -c.integer(4));
                    move(holdingOf(spbh, c.utf8(2), c.utf8(3)), place, c.integer(4));
                });
        EachRow(db,
                u"select i.pddh, p.pdck, i.ghs, i.yksl from pddinfo i join pdd p on p.pddh=i.pddh where i.spbh=? and "_s +
                    dated("i.pdrq"),
                code, [&](const Cells& c) {
                    move(holdingOf(spbh, c.utf8(1), c.utf8(2)), placeOf("pd", c.utf8(0)), c.integer(3));
                });
    }
    std::vector<std::tuple<qint64, QString>> found;
    for (auto& [holding, lines] : counted) {
        auto& m = moves[holding];
        std::sort(m.begin(), m.end());
        for (const Line& l : lines) {
            qint64 held = 0;
            for (auto it = m.begin(); it != m.end() && it->first <= l.marker; ++it)
                held += it->second;
            if (held != l.book)
                found.emplace_back(l.id, u"pddinfo %1 (%2): kcsl %3, its holding %4 at pdxh %5 held %6"_s.arg(l.id)
                                             .arg(l.pddh)
                                             .arg(l.book)
                                             .arg(QString::fromUtf8(holding).replace(u'\0', u'/'))
                                             .arg(l.marker)
                                             .arg(held));
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& [id, text] : found)
        out << text;
}

} // namespace invariants
