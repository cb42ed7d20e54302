#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <set>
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

qint64 newestUpgrade(Db& db) {
    return db
        .scalar(u"select coalesce(max(scxh),0) from djsc where bj=?"_s, {QString::fromLatin1(UpgradeKind)})
        .toLongLong();
}

std::vector<qint64> upgradePlaces(Db& db) {
    std::vector<qint64> places;
    EachRow(db, u"select scxh from djsc where bj=? and scxh>0 order by scxh"_s, {QString::fromLatin1(UpgradeKind)},
            [&](const Cells& c) { places.push_back(c.integer(0)); });
    return places;
}

// Every place of the save order up to the newest handed out is a bill that
// stands, a removal's own place, the place its removed bill had, or a mark
// of the file. A removal comes after its bill, at a place of its own that
// names one removal; the place its bill had names that bill alone. A
// restore takes its place past the places of the replaced file, which the
// restored file never holds: the run of places just before it is skipped.
// Below an upgrade in place, an earlier version may have removed bills
// without noting them, and the places before the first the file knows may
// be of data emptied since: those gaps alone are not judged there.
//
// At its place a removal has one row of its own, naming no holding, and a
// row for each holding whose stock it changed, once each. Its bill is gone,
// so the holdings are judged by what every bill of its kind moves: a
// receipt or a purchase return one warehouse's stock from one supplier, a
// sale, a sales return or a count one warehouse's, a transfer each goods
// item and supplier in both its warehouses, a price protection none.
// Versions before the own rows were kept wrote none: such a removal comes
// before every removal that has one, and below the newest upgrade in place
// when there is one. A mark is one row at a place of its own, naming no
// holding.
void removalRecords(Db& db, QStringList& out) {
    QHash<qint64, QString> standing; // place -> its bill
    std::vector<qint64> known;       // every place explained
    qint64 newest = saveOrderSequence(db).value_or(0);
    // A save takes one place for its bill, and a removal takes the bill's
    // place out: a bill holds one.
    QHash<QByteArray, qint64> placeOf; // mark \0 number -> its first place
    EachRow(db, u"select id, bj, djh from djxh order by id"_s, [&](const Cells& c) {
        standing.insert(c.integer(0), c.text(1) + u' ' + c.text(2));
        known.push_back(c.integer(0));
        newest = std::max(newest, c.integer(0));
        if (c.isNull(2))
            return;
        const QByteArray bill = c.utf8(1).toByteArray().append('\0').append(c.utf8(2));
        if (const auto first = placeOf.constFind(bill); first != placeOf.cend())
            out << u"djxh %1: %2 %3, a second place, its first at %4"_s.arg(QString::number(c.integer(0)), c.text(1),
                                                                           c.text(2), QString::number(*first));
        else
            placeOf.insert(bill, c.integer(0));
    });
    struct Removal {
        QByteArray bj, djh;
        qint64 djxh = 0;
        bool operator==(const Removal&) const = default;
    };
    // What is noted at one place: the first row's removal or mark, the rows
    // without a holding and the holdings (goods, warehouse, supplier).
    struct Noted {
        Removal first;
        int own = 0;
        std::vector<std::array<QByteArray, 3>> holdings;
    };
    std::map<qint64, Noted> byPlace;
    std::map<qint64, Removal> byBillPlace; // the first row of each
    std::vector<qint64> restores;
    const qint64 upgraded = newestUpgrade(db);
    QStringList found;
    const QString rows = u"select id, scxh, coalesce(djxh,0), bj, djh, spbh, ck, ghs from djsc order by id"_s;
    EachRow(db, rows, [&](const Cells& c) {
        const Removal r{c.utf8(3).toByteArray(), c.utf8(4).toByteArray(), c.integer(2)};
        const qint64 place = c.isNull(1) ? 0 : c.integer(1);
        const QString name = u"djsc %1 (%2 %3)"_s.arg(c.text(0), c.text(3), c.text(4));
        const bool removal = RemovedKinds.contains(r.bj);
        const bool mark = r.bj == RestoreKind || r.bj == UpgradeKind;
        if (!removal && !mark)
            found << u"%1: bj \u201c%2\u201d, no kind of bill or mark"_s.arg(name, c.text(3));
        if (r.bj == RestoreKind)
            restores.push_back(place);
        if (place < 1 || place > newest) {
            found << u"%1: scxh %2, beyond the save order's %3"_s.arg(name).arg(place).arg(newest);
            return;
        }
        const bool holding = !c.isNull(5); // a removal's own row, and a mark, name none
        if (mark && holding)
            found << u"%1: a mark, with the holding %2"_s.arg(name,
                                                              joined({c.text(5), c.text(6), c.text(7)}));
        if (mark && r.djxh != place)
            found << u"%1: djxh %2, a mark's place is its own %3"_s.arg(name).arg(r.djxh).arg(place);
        if (const auto bill = standing.constFind(place); bill != standing.cend())
            found << u"%1: scxh %2, the place of %3 that stands"_s.arg(name).arg(place).arg(*bill);
        else
            known.push_back(place);
        const auto [at, added] = byPlace.try_emplace(place, Noted{r, 0, {}});
        if (!added && !(at->second.first == r))
            found << u"%1: scxh %2, the place of the removal of %3 %4 too"_s.arg(name).arg(place).arg(
                QString::fromUtf8(at->second.first.bj), QString::fromUtf8(at->second.first.djh));
        if (!holding)
            ++at->second.own;
        else
            at->second.holdings.push_back(
                {c.utf8(5).toByteArray(), c.utf8(6).toByteArray(), c.utf8(7).toByteArray()});
        if (!removal || r.djxh == 0) // 0: its bill was saved before the order was kept
            return;
        if (r.djxh >= place)
            found << u"%1: djxh %2, not before its removal at %3"_s.arg(name).arg(r.djxh).arg(place);
        if (const auto bill = standing.constFind(r.djxh); bill != standing.cend())
            found << u"%1: djxh %2, the place of %3 that stands"_s.arg(name).arg(r.djxh).arg(*bill);
        else
            known.push_back(r.djxh);
        if (const auto [first, fresh] = byBillPlace.try_emplace(r.djxh, r);
            !fresh && !(first->second == r))
            found << u"%1: djxh %2, the place of removed %3 %4 too"_s.arg(name).arg(r.djxh).arg(
                QString::fromUtf8(first->second.bj), QString::fromUtf8(first->second.djh));
    });
    bool kept = false; // a removal before kept its own row
    for (auto& [place, noted] : byPlace) {
        const Removal& r = noted.first;
        const QString name = u"djsc scxh %1 (%2 %3)"_s.arg(place).arg(QString::fromUtf8(r.bj),
                                                                     QString::fromUtf8(r.djh));
        if (const auto bill = byBillPlace.find(place); bill != byBillPlace.end())
            found << u"%1: the place of removed %2 %3"_s.arg(name, QString::fromUtf8(bill->second.bj),
                                                             QString::fromUtf8(bill->second.djh));
        if (!RemovedKinds.contains(r.bj)) {
            if (noted.own > 1)
                found << u"%1: %2 rows of one mark"_s.arg(name).arg(noted.own);
            continue;
        }
        if (noted.own > 1)
            found << u"%1: %2 rows without a holding, one of its own expected"_s.arg(name).arg(noted.own);
        if (noted.own == 0 && (kept || (upgraded > 0 && place > upgraded)))
            found << u"%1: no row of its own, %2"_s.arg(
                name, kept ? u"after removals that keep theirs"_s : u"after the upgrade at %1"_s.arg(upgraded));
        kept = kept || noted.own > 0;
        auto& held = noted.holdings;
        std::sort(held.begin(), held.end());
        for (auto it = held.begin(); it != held.end();) {
            const auto next = std::find_if(it, held.end(), [&](const auto& h) { return h != *it; });
            if (next - it > 1)
                found << u"%1: the holding %2 %3 times"_s.arg(name,
                                                              joined({QString::fromUtf8((*it)[0]),
                                                                      QString::fromUtf8((*it)[1]),
                                                                      QString::fromUtf8((*it)[2])}))
                             .arg(next - it);
            it = next;
        }
        std::set<QByteArray> warehouses, suppliers;
        std::map<std::pair<QByteArray, QByteArray>, std::set<QByteArray>> inWarehouses; // goods, supplier
        for (const auto& [goods, warehouse, supplier] : held) {
            warehouses.insert(warehouse);
            suppliers.insert(supplier);
            inWarehouses[{goods, supplier}].insert(warehouse);
        }
        const auto list = [](const std::set<QByteArray>& s) {
            QStringList names;
            for (const QByteArray& n : s)
                names << QString::fromUtf8(n);
            return names.join(u'/');
        };
        const bool oneSupplier = r.bj == "rk" || r.bj == "tk";
        const bool oneWarehouse = oneSupplier || r.bj == "xs" || r.bj == "ts" || r.bj == "pd";
        if (r.bj == "jb" && !held.empty())
            found << u"%1: %2 holdings, a price protection moves no stock"_s.arg(name).arg(held.size());
        if (oneWarehouse && warehouses.size() > 1)
            found << u"%1: holdings in %2, its bill's stock is in one warehouse"_s.arg(name, list(warehouses));
        if (oneSupplier && suppliers.size() > 1)
            found << u"%1: holdings from %2, its bill's stock is from one supplier"_s.arg(name, list(suppliers));
        if (r.bj == "db")
            for (const auto& [of, in] : inWarehouses)
                if (in != warehouses || in.size() != 2)
                    found << u"%1: %2/%3 held in %4, a transfer moves it out of one warehouse into another"_s.arg(
                        name, QString::fromUtf8(of.first), QString::fromUtf8(of.second), list(in));
    }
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
    const qint64 upgraded = newestUpgrade(db);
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
