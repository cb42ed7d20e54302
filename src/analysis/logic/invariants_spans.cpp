#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

// The kinds of bill in the save order, by their djxh mark: the ledger's
// four, and the three whose place an upgrade may leave open.
bool ledgerMark(QByteArrayView mark) {
    return mark == "rk" || mark == "tk" || mark == "xs" || mark == "ts";
}
bool spannedMark(QByteArrayView mark) {
    return mark == "db" || mark == "pd" || mark == "jb";
}

QByteArray keyOf(QByteArrayView a, QByteArrayView b) {
    return a.toByteArray().append('\0').append(b);
}

// A bill an upgrade placed within a span: it was saved after the bill at
// `zq` and before the bill at `zh`.
struct Spanned {
    qint64 place = 0, zq = 0, zh = 0;
    qint64 mark = 0; // the upgrade that placed it
    QByteArray kind, number;
};

// A transfer line as far as its place depends on it.
struct MovedLine {
    QByteArray from, into, serial; // holdings (goods \0 warehouse \0 supplier), serial trimmed
    qint64 qty = 0;
};

// How a holding stands after each place of the save order: its level from
// its movements, the present level less all of them before the first.
class Timeline {
public:
    void add(qint64 place, qint64 delta) { moves_.emplace_back(place, delta); }

    void finish(qint64 held) {
        std::sort(moves_.begin(), moves_.end());
        qint64 total = 0;
        for (const auto& [place, delta] : moves_)
            total += delta;
        start_ = held - total;
        qint64 level = start_;
        for (const auto& [place, delta] : moves_) {
            level += delta;
            if (!places_.empty() && places_.back() == place)
                levels_.back() = level;
            else {
                places_.push_back(place);
                levels_.push_back(level);
            }
        }
        lowestFrom_.assign(levels_.size() + 1, std::numeric_limits<qint64>::max());
        for (size_t k = levels_.size(); k-- > 0;)
            lowestFrom_[k] = std::min(lowestFrom_[k + 1], levels_[k]);
    }

    // The level after everything saved up to place `x`.
    qint64 at(qint64 x) const {
        const size_t k = size_t(std::upper_bound(places_.begin(), places_.end(), x) - places_.begin());
        return k == 0 ? start_ : levels_[k - 1];
    }
    // The lowest level after the places from `a` to `b`.
    qint64 lowestIn(qint64 a, qint64 b) const {
        qint64 low = at(a);
        for (size_t k = size_t(std::upper_bound(places_.begin(), places_.end(), a) - places_.begin());
             k < places_.size() && places_[k] <= b; ++k)
            low = std::min(low, levels_[k]);
        return low;
    }
    // The lowest before place `p`, and from it on.
    qint64 lowestBefore(qint64 p) const {
        qint64 low = start_;
        for (size_t k = 0; k < places_.size() && places_[k] < p; ++k)
            low = std::min(low, levels_[k]);
        return low;
    }
    qint64 lowestFrom(qint64 p) const {
        const size_t k = size_t(std::upper_bound(places_.begin(), places_.end(), p) - places_.begin());
        return std::min(at(p), lowestFrom_[k]);
    }

private:
    std::vector<std::pair<qint64, qint64>> moves_;
    std::vector<qint64> places_, levels_, lowestFrom_;
    qint64 start_ = 0;
};

// Places, sorted, for the question whether any lies in a range.
struct Places {
    std::vector<qint64> at;
    void sort() { std::sort(at.begin(), at.end()); }
    // Any in [a, b].
    bool within(qint64 a, qint64 b) const {
        const auto it = std::lower_bound(at.begin(), at.end(), a);
        return it != at.end() && *it <= b;
    }
    // The first past `p`, the last before it; none: 0.
    qint64 after(qint64 p) const {
        const auto it = std::upper_bound(at.begin(), at.end(), p);
        return it == at.end() ? 0 : *it;
    }
    qint64 before(qint64 p) const {
        const auto it = std::lower_bound(at.begin(), at.end(), p);
        return it == at.begin() ? 0 : *(it - 1);
    }
};

const Places& placesOf(const QHash<QByteArray, Places>& places, const QByteArray& key) {
    static const Places none;
    const auto it = places.constFind(key);
    return it == places.cend() ? none : *it;
}

QString spanName(const Spanned& s) {
    return u"djxh %1: %2 %3, span %4-%5"_s.arg(QString::number(s.place), QString::fromUtf8(s.kind),
                                               QString::fromUtf8(s.number), QString::number(s.zq),
                                               QString::number(s.zh));
}

// The bill with a span whose rows would let it stand past one of its ends,
// judged by what every bill between moves: a transfer by the levels and
// handsets of its holdings, a count or a price protection by any bill of its
// goods (their cost), and a protection by the purchase returns (their
// refunds-due book rows tell the order). Only where nothing but the span
// itself would bound it there, and no removal since its upgrade changed
// what stood.
class Widths {
public:
    explicit Widths(Db& db);
    void judge(const Spanned& s, QStringList& out) const;

private:
    // Whether a transfer could stand past its span: after the bill at zh
    // (`later`) or before the one at zq.
    bool transferFits(const Spanned& s, bool later) const;
    // Whether no bill from place `a` to `b` has rows of the goods of a count
    // or a protection, nor (a protection's) a row in the refunds-due book.
    bool goodsQuiet(const Spanned& s, qint64 a, qint64 b) const;

    QHash<qint64, QByteArray> kindAt_;                // a place -> the mark of the bill standing there
    QHash<QByteArray, Places> ofKind_;                // a mark -> the places of its bills
    Places ledger_;                                   // the ledger's places, removed bills' included
    std::vector<std::pair<qint64, qint64>> removals_; // (a removal's place, its bill's)
    QHash<QByteArray, std::vector<MovedLine>> transfers_;
    QHash<QByteArray, QList<QByteArray>> goods_; // mark \0 number of a count or protection -> its goods
    QHash<QByteArray, Timeline> holdings_;
    QHash<QByteArray, Places> goodsPlaces_, serialPlaces_;
};

Widths::Widths(Db& db) {
    QHash<QByteArray, qint64> placeOf; // mark \0 number -> its place
    EachRow(db, u"select id, bj, djh from djxh"_s, [&](const Cells& c) {
        const QByteArray mark = c.utf8(1).toByteArray();
        kindAt_.insert(c.integer(0), mark);
        ofKind_[mark].at.push_back(c.integer(0));
        if (ledgerMark(mark))
            ledger_.at.push_back(c.integer(0));
        if (!c.isNull(2))
            placeOf.insert(keyOf(mark, c.utf8(2)), c.integer(0));
    });
    EachRow(db, u"select scxh, djxh, bj from djsc where bj not in ('hf','sj')"_s, [&](const Cells& c) {
        removals_.emplace_back(c.integer(0), c.integer(1));
        if (ledgerMark(c.utf8(2)))
            ledger_.at.push_back(c.integer(1));
    });
    for (Places& p : ofKind_)
        p.sort();
    ledger_.sort();
    const auto placed = [&](QByteArrayView mark, QByteArrayView number) {
        return placeOf.value(keyOf(mark, number), 0);
    };
    const auto holding = [](QByteArrayView goods, QByteArrayView warehouse, QByteArrayView supplier) {
        return keyOf(goods, warehouse).append('\0').append(supplier);
    };

    const QString spannedOf = u"(select djh from djxh where bj='%1' and zh is not null)"_s;
    const QString transferLines = u"select i.dbid, i.spbh, i.ghs, trim(coalesce(i.ch_id,'')), i.sl, d.dcck, "
                                  u"d.drck from dbinfo i join dbd d on d.dbid=i.dbid where "_s +
                                  dated("i.dbrq");
    EachRow(db, transferLines + u" and i.dbid in "_s + spannedOf.arg(u"db"_s), [&](const Cells& c) {
        transfers_[c.utf8(0).toByteArray()].push_back({holding(c.utf8(1), c.utf8(5), c.utf8(2)),
                                                       holding(c.utf8(1), c.utf8(6), c.utf8(2)),
                                                       c.utf8(3).toByteArray(), c.integer(4)});
    });
    EachRow(db,
            u"select 'pd', pddh, spbh from pddinfo where "_s + dated("pdrq") + u" and pddh in "_s +
                spannedOf.arg(u"pd"_s) + u" union select 'jb', djid, spbh from ghsjbinfo where "_s +
                dated("kdrq") + u" and djid in "_s + spannedOf.arg(u"jb"_s),
            [&](const Cells& c) { goods_[keyOf(c.utf8(0), c.utf8(1))] << c.utf8(2).toByteArray(); });

    // Every movement of their goods, and of the transfers' handsets, with its place.
    const QString goods = u"(select i.spbh from dbinfo i where i.dbid in %1 union select spbh from pddinfo "
                          u"where pddh in %2 union select spbh from ghsjbinfo where djid in %3)"_s.arg(
                              spannedOf.arg(u"db"_s), spannedOf.arg(u"pd"_s), spannedOf.arg(u"jb"_s));
    const QString serials =
        u"(select i.ch_id from dbinfo i where i.dbid in %1 and trim(coalesce(i.ch_id,''))<>'')"_s.arg(
            spannedOf.arg(u"db"_s));
    QSet<QByteArray> wanted;
    for (const auto& lines : std::as_const(transfers_))
        for (const MovedLine& l : lines)
            if (!l.serial.isEmpty())
                wanted.insert(l.serial);
    const auto serialAt = [&](QByteArrayView serial, qint64 at) {
        if (wanted.contains(serial.toByteArray()))
            serialPlaces_[serial.toByteArray()].at.push_back(at);
    };
    const QString ledgerLines =
        u"select bj, djh, spbh, ck, ghs, sl, trim(coalesce(ch_id,'')) from spzhd where bj in "
        u"('rk','tk','xs','ts') and "_s;
    EachRow(db, ledgerLines + u"spbh in "_s + goods, [&](const Cells& c) {
        const qint64 at = placed(c.utf8(0), c.utf8(1));
        const bool in = c.utf8(0) == "rk" || c.utf8(0) == "tk";
        holdings_[holding(c.utf8(2), c.utf8(3), c.utf8(4))].add(at, in ? c.integer(5) : -c.integer(5));
        goodsPlaces_[c.utf8(2).toByteArray()].at.push_back(at);
        serialAt(c.utf8(6), at);
    });
    EachRow(db, transferLines + u" and i.spbh in "_s + goods, [&](const Cells& c) {
        const qint64 at = placed("db", c.utf8(0));
        holdings_[holding(c.utf8(1), c.utf8(5), c.utf8(2))].add(at, -c.integer(4));
        holdings_[holding(c.utf8(1), c.utf8(6), c.utf8(2))].add(at, c.integer(4));
        goodsPlaces_[c.utf8(1).toByteArray()].at.push_back(at);
        serialAt(c.utf8(3), at);
    });
    // A handset is its serial, whatever goods code it came back under.
    EachRow(db, ledgerLines + u"ch_id in %1 and spbh not in %2"_s.arg(serials, goods),
            [&](const Cells& c) { serialAt(c.utf8(6), placed(c.utf8(0), c.utf8(1))); });
    EachRow(db, transferLines + u" and i.ch_id in %1 and i.spbh not in %2"_s.arg(serials, goods),
            [&](const Cells& c) { serialAt(c.utf8(3), placed("db", c.utf8(0))); });
    EachRow(
        db,
        u"select i.pddh, i.spbh, i.ghs, p.pdck, i.yksl from pddinfo i join pdd p on p.pddh=i.pddh where "_s +
            dated("i.pdrq") + u" and i.spbh in "_s + goods,
        [&](const Cells& c) {
            const qint64 at = placed("pd", c.utf8(0));
            holdings_[holding(c.utf8(1), c.utf8(3), c.utf8(2))].add(at, c.integer(4));
            goodsPlaces_[c.utf8(1).toByteArray()].at.push_back(at);
        });
    EachRow(
        db, u"select djid, spbh from ghsjbinfo where "_s + dated("kdrq") + u" and spbh in "_s + goods,
        [&](const Cells& c) { goodsPlaces_[c.utf8(1).toByteArray()].at.push_back(placed("jb", c.utf8(0))); });
    QHash<QByteArray, qint64> held;
    EachRow(db, u"select spbh, ck, ghs, rksl from sprkinfo where spbh in "_s + goods,
            [&](const Cells& c) { held[holding(c.utf8(0), c.utf8(1), c.utf8(2))] += c.integer(3); });
    for (auto it = holdings_.begin(); it != holdings_.end(); ++it)
        it->finish(held.value(it.key()));
    for (Places& p : goodsPlaces_)
        p.sort();
    for (Places& p : serialPlaces_)
        p.sort();
}

bool Widths::transferFits(const Spanned& s, bool later) const {
    const auto lines = transfers_.constFind(s.number);
    if (lines == transfers_.cend())
        return false;
    // What it takes out of each holding and brings into each.
    QHash<QByteArray, qint64> out, in;
    for (const MovedLine& l : *lines) {
        if (l.from == l.into)
            return false;
        out[l.from] += l.qty;
        in[l.into] += l.qty;
        const Places& serial = placesOf(serialPlaces_, l.serial);
        if (!l.serial.isEmpty() &&
            (later ? serial.within(s.place + 1, s.zh) : serial.within(s.zq, s.place - 1)))
            return false;
    }
    const auto holds = [&](const QHash<QByteArray, qint64>& side, auto enough) {
        for (auto it = side.cbegin(); it != side.cend(); ++it) {
            const auto h = holdings_.constFind(it.key());
            if (h == holdings_.cend() || !enough(*h, it.value()))
                return false;
        }
        return true;
    };
    // Later: its destinations do without it up to and after the bill at
    // zh; one short before it anywhere says its place was forced. Earlier:
    // its sources hold it from before the bill at zq on.
    return later ? holds(in,
                         [&](const Timeline& t, qint64 qty) {
                             return t.lowestIn(s.place, s.zh) >= qty && t.lowestBefore(s.place) >= 0;
                         })
                 : holds(out, [&](const Timeline& t, qint64 qty) {
                       return t.lowestIn(s.zq - 1, s.place - 1) >= qty && t.lowestFrom(s.place) >= 0;
                   });
}

bool Widths::goodsQuiet(const Spanned& s, qint64 a, qint64 b) const {
    // A price protection's refunds-due book row keeps its order among the
    // purchase returns'.
    if (s.kind == "jb" && placesOf(ofKind_, "tk").within(a, b))
        return false;
    const auto goods = goods_.constFind(keyOf(s.kind, s.number));
    if (goods == goods_.cend())
        return false;
    return std::none_of(goods->begin(), goods->end(),
                        [&](const QByteArray& g) { return placesOf(goodsPlaces_, g).within(a, b); });
}

void Widths::judge(const Spanned& s, QStringList& out) const {
    const auto billAt = [&](qint64 place) {
        return u"%1 at %2"_s.arg(QString::fromUtf8(kindAt_.value(place)), QString::number(place));
    };
    // A span opens at a bill of the ledger, or before every place: its rows
    // are bounded by those bills alone.
    if (spannedMark(kindAt_.value(s.zq))) {
        out << u"%1: opens at %2, no bill of the ledger"_s.arg(spanName(s), billAt(s.zq));
        return;
    }
    // A removal since its upgrade changed what the levels then were.
    const bool removedSince = std::any_of(removals_.begin(), removals_.end(), [&](const auto& r) {
        return r.first > s.mark && r.second <= s.zh;
    });
    if (removedSince)
        return;
    const Places& own = placesOf(ofKind_, s.kind);
    const bool transfer = s.kind == "db";
    // Past zh, where a bill of the ledger stands before the end of the
    // places the upgrade gave; the next bill of its kind keeps it before
    // that. A count or a protection that its rows allowed nowhere is put
    // between the bills of the ledger nearest its place: past the first of
    // them, nothing is proved.
    if (ledgerMark(kindAt_.value(s.zh)) && s.zh < s.mark) {
        const qint64 next = own.after(s.place);
        const bool fits = (next == 0 || next > s.zh) && (transfer ? transferFits(s, true)
                                                                  : ledger_.within(s.place + 1, s.zh - 1) &&
                                                                        goodsQuiet(s, s.place + 1, s.zh));
        if (fits)
            out << u"%1: nothing between moves what it moves, it may have been saved after %2 too"_s.arg(
                spanName(s), billAt(s.zh));
    }
    if (s.zq > 0 && ledgerMark(kindAt_.value(s.zq))) {
        const qint64 previous = own.before(s.place);
        const bool fits = previous < s.zq && (transfer ? transferFits(s, false)
                                                       : ledger_.within(s.zq + 1, s.place - 1) &&
                                                             goodsQuiet(s, s.zq, s.place - 1));
        if (fits)
            out << u"%1: nothing between moves what it moves, it may have been saved before %2 too"_s.arg(
                spanName(s), billAt(s.zq));
    }
}

} // namespace

// An upgrade gives a transfer, count or price protection of an earlier
// version whose place its rows leave open the span of places it may have
// had (djxh.zq to zh): it was saved after the bill at zq and before the one
// at zh, its own place between; a bill of the ledger, and one whose place
// the rows fix, keeps none. The span holds within the places that upgrade
// gave. The removals read it, so one narrower than the rows allow lets a
// removal through that may undo a later bill: the bill past its end must
// be one that its rows keep it from passing.
void spanRules(Db& db, QStringList& out) {
    const std::vector<qint64> marks = upgradePlaces(db);
    const qint64 newest = std::max(db.scalar(u"select coalesce(max(id),0) from djxh"_s).toLongLong(),
                                   saveOrderSequence(db).value_or(0));
    std::vector<Spanned> judged;
    EachRow(db, u"select id, bj, djh, zq, zh from djxh where zq is not null or zh is not null order by id"_s,
            [&](const Cells& c) {
                Spanned s;
                s.place = c.integer(0);
                s.zq = c.integer(3);
                s.zh = c.integer(4);
                s.kind = c.utf8(1).toByteArray();
                s.number = c.utf8(2).toByteArray();
                const QString name = u"djxh %1: %2 %3, span %4-%5"_s.arg(QString::number(s.place), c.text(1),
                                                                         c.text(2), c.text(3), c.text(4));
                const auto mark = std::upper_bound(marks.begin(), marks.end(), s.place);
                if (!spannedMark(s.kind))
                    out << name + u", on a bill of a kind whose place is always known"_s;
                else if (c.isNull(3) || c.isNull(4))
                    out << name + u", with one end"_s;
                else if (std::max(s.zq, s.zh) > newest)
                    out << name + u", past every place handed out (%1)"_s.arg(newest);
                else if (s.zq >= s.zh)
                    out << name + u", inverted"_s;
                else if (!(s.zq < s.place && s.place < s.zh))
                    out << name + u", not around its own place"_s;
                else if (s.zq == s.place - 1 && s.zh == s.place + 1)
                    out << name + u", which leaves it no other place: a known place keeps none"_s;
                else if (mark == marks.end())
                    out << name + u", on a bill placed after every upgrade"_s;
                else if (s.zh > *mark)
                    out << name + u", past the upgrade at %1 that placed it"_s.arg(*mark);
                else {
                    s.mark = *mark;
                    judged.push_back(std::move(s));
                }
            });
    if (judged.empty())
        return;
    const Widths widths(db);
    for (const Spanned& s : judged)
        widths.judge(s, out);
}

} // namespace invariants
