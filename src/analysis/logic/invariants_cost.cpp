#include "analysis/logic/invariants_ledger.h"
#include "analysis/logic/invariants_rules.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

// A supplier price protection line: it lowers the cost price by its
// difference once it is saved.
struct Protection {
    QString date;
    Currency difference;
};

using Cost = std::optional<Currency>; // none: the goods item never had one

QString costText(const Cost& c) {
    return c ? c->toString() : u"none"_s;
}

// The kinds of bill the replay reads, by their djxh mark.
enum Kind : quint8 { Receipt, PurchaseReturn, Sale, SaleReturn, Count, PriceProtection, Transfer, Kinds };
constexpr std::array<const char*, Kinds> KindMarks = {"rk", "tk", "xs", "ts", "pd", "jb", "db"};

int kindOf(QByteArrayView mark) {
    for (int k = 0; k < Kinds; ++k)
        if (mark == KindMarks[k])
            return k;
    return -1;
}

// Looks a cell's text up in a hash keyed by QByteArray without copying it.
QByteArray lookupKey(QByteArrayView v) {
    return QByteArray::fromRawData(v.data(), v.size());
}

// Each bill's places in the save order (djxh), by kind and bill number;
// a bill saved twice in it has two.
class SaveOrder {
public:
    explicit SaveOrder(Db& db) {
        EachRow(db, u"select id, bj, djh from djxh where djh is not null"_s, [&](const Cells& c) {
            const int k = kindOf(c.utf8(1));
            if (k >= 0)
                places_[k].insert(c.utf8(2).toByteArray(), c.integer(0));
        });
    }

    // Calls `place(number, xh)` for each place of bill `djh` of kind `k`;
    // `number` is the bill number kept here, valid as long as this is. The
    // rows of a bill come one after another: the last bill's places are kept.
    template <class Place> bool each(int k, const Cells& c, int column, Place place) const {
        if (c.isNull(column))
            return false;
        const QByteArrayView djh = c.utf8(column);
        if (k != lastKind_ || djh != QByteArrayView(lastDjh_)) {
            lastKind_ = k;
            lastDjh_ = djh.toByteArray();
            last_ = places_[k].equal_range(lastDjh_);
        }
        for (auto it = last_.first; it != last_.second; ++it)
            place(&it.key(), it.value());
        return last_.first != last_.second;
    }

private:
    using Places = QMultiHash<QByteArray, qint64>;
    std::array<Places, Kinds> places_;
    mutable int lastKind_ = -1;
    mutable QByteArray lastDjh_;
    mutable std::pair<Places::const_iterator, Places::const_iterator> last_;
};

// A bill number or goods code met on many rows, kept once.
class Texts {
public:
    int id(QByteArrayView v) {
        const auto it = ids_.constFind(lookupKey(v));
        if (it != ids_.cend())
            return *it;
        texts_ << v.toByteArray();
        ids_.insert(texts_.back(), int(texts_.size() - 1));
        return int(texts_.size() - 1);
    }
    const QByteArray& text(int id) const { return texts_[id]; }
    qsizetype size() const { return texts_.size(); }

private:
    QHash<QByteArray, int> ids_;
    QList<QByteArray> texts_;
};

// One row that moves stock or lowers a cost, as the replay reads it.
struct Move {
    int goods = 0; // Texts id, then its place in the goods codes' order
    Kind kind = Receipt;
    bool hasQcbj = false, hasQkcsl = false;
    qint64 xh = 0, id = 0;
    const QByteArray* djh = nullptr;
    int date = -1; // a receipt's kdrq, a Texts id
    // A count line's cost read with its book quantity, probed right after
    // the newest bill saved then (its pdxh); judged again at its own place.
    bool probe = false;
    // A sale's or a purchase return's row that keeps its handset's day in stock.
    bool keepsDay = false;
    // The span of places an older count may have had (djxh.zq to zh), for a
    // line that kept no pdxh: opened right after the bill at zq, closed
    // before the bill at zh. Its line is in qkcsl, as a probe's, and its
    // book quantity in sl.
    enum Window : quint8 { NoWindow, Opens, Closes } window = NoWindow;
    qint64 sl = 0, qkcsl = 0;
    Currency dj, zje, lr, qcbj;
};

// The places of the upgrades in place, in order: what was saved below one
// was saved by an earlier version.
struct Upgrades {
    explicit Upgrades(Db& db) : places(upgradePlaces(db)), newest(places.empty() ? 0 : places.back()) {}
    // The first upgrade after place `p`; past every place for none.
    qint64 after(qint64 p) const {
        const auto it = std::upper_bound(places.begin(), places.end(), p);
        return it == places.end() ? std::numeric_limits<qint64>::max() : *it;
    }
    std::vector<qint64> places;
    qint64 newest = 0;
};

// One goods item's cost price and stock as its bills, in the order they
// were saved, make them. A price protection saved by a version that kept
// no save order for it has no place in that order (nor does its date tell:
// another computer may save a bill dated earlier after it): the fewest of
// those still waiting, in their order, that make a bill's figures fit are
// taken to have come before it.
class Replay {
public:
    Replay(QString spbh, const QList<Protection>* protections, const Upgrades& upgrades, QStringList& out)
        : spbh_(std::move(spbh)), protections_(protections), upgrades_(upgrades), out_(out) {}

    // The cost a bill may have found: the replayed one, less some of the
    // protections waiting, in their order. Takes the first for which `fits`
    // holds and consumes the protections it needs.
    template <class Fits> std::optional<Currency> costFor(Fits fits) {
        Cost c = cost_;
        qsizetype j = next_;
        while (true) {
            if (fits(c)) {
                next_ = j;
                cost_ = c;
                return c.value_or(Currency());
            }
            if (!protections_ || j >= protections_->size())
                return std::nullopt;
            if (c)
                *c -= (*protections_)[j].difference;
            ++j;
        }
    }

    void receipt(const Move& m, const QByteArray& date) {
        const auto where = [&] {
            return u"spzhd %1 (%2)"_s.arg(QString::number(m.id), QString::fromUtf8(*m.djh));
        };
        if (m.hasQkcsl && m.qkcsl != stock_)
            out_ << u"%1: qkcsl %2, stock before it %3"_s.arg(where(), QString::number(m.qkcsl)).arg(stock_);
        // A row of a version that kept neither figure (where the upgrade
        // could not work them out) leaves the replay to its own cost; every
        // receipt after one that keeps them keeps them.
        const bool kept = m.hasQkcsl;
        if (!kept && keptSeen_)
            out_ << u"%1: qkcsl cleared, after receipts of its goods that keep it"_s.arg(where());
        keptSeen_ = keptSeen_ || kept;
        if (!kept && m.hasQcbj)
            out_ << u"%1: qcbj %2 without its qkcsl"_s.arg(where(), m.qcbj.toString());
        // Only an upgrade in place leaves a receipt without them; the rows
        // this version saves after it keep them.
        if (!kept && m.xh > upgrades_.newest)
            out_ << u"%1: qkcsl cleared, saved after the upgrade at %2"_s.arg(where()).arg(upgrades_.newest);
        // An upgrade fills every receipt of a goods item or none of them.
        if (kept && unkeptBefore_ >= 0 && upgrades_.after(unkeptBefore_) >= m.xh)
            out_ << u"%1: qcbj %2 qkcsl %3, after receipts of its goods the upgrade left without them"_s.arg(
                where(), m.hasQcbj ? m.qcbj.toString() : u"none"_s, QString::number(m.qkcsl));
        if (!kept)
            unkeptBefore_ = m.xh;
        const Cost saved = m.hasQcbj ? Cost(m.qcbj) : Cost();
        if (!known_) {
            // Before its first receipt a goods item has no cost: nothing
            // else gives it one.
            known_ = true;
            if (kept && saved)
                out_ << u"%1: qcbj %2, its goods' cost before it none"_s.arg(where(), saved->toString());
            cost_ = saved;
            skipBefore(QString::fromUtf8(date));
        } else if (kept && !costFor([&](const Cost& c) { return c == saved; }))
            out_ << u"%1: qcbj %2, its goods' cost before it %3"_s.arg(where(), costText(saved),
                                                                       costText(cost_));
        if (kept)
            cost_ = saved;
        const Currency before = cost_.value_or(Currency());
        if (stock_ != 0 && m.sl + stock_ == 0)
            out_ << u"%1: sl %2 on a stock of %3, no cost to average"_s.arg(where(), QString::number(m.sl))
                        .arg(stock_);
        else
            cost_ = stock_ == 0 ? m.dj : (m.zje + before * stock_) / (m.sl + stock_);
        move(m.sl);
    }

    // A sale's or a return's rows of the goods item: their profit is their
    // amount less the cost the bill found.
    template <class Where> void profit(Where where, qint64 sl, Currency zje, Currency lr) {
        if (!known_)
            return;
        if (costFor([&](const Cost& c) { return zje - c.value_or(Currency()) * sl == lr; }))
            return;
        // Rows an older version saved, whose order the upgrade could not
        // replay to the goods item's kept cost (it left the receipts without
        // the cost before them): the cost the bill found is what its own
        // figures say, as the upgrade took it.
        if (!keptSeen_ && sl != 0) {
            try {
                const qint64 found = (zje - lr).raw();
                if (found % sl == 0) {
                    cost_ = Currency::fromRaw(found / sl);
                    return;
                }
            } catch (const MoneyOverflow&) {
            }
        }
        out_ << u"%1: lr %2, at its goods' cost %3 %4"_s.arg(
            where(), lr.toString(), costText(cost_), (zje - cost_.value_or(Currency()) * sl).toString());
    }

    void move(qint64 quantity) {
        stock_ += quantity;
        highest_ = std::max(highest_, stock_);
    }

    // Hands what the replay holds to `put`, a number at a time.
    template <class Put> void state(Put put) const {
        put(known_);
        put(keptSeen_);
        put(unkeptBefore_);
        put(cost_ ? 1 : 0);
        put(cost_ ? cost_->raw() : 0);
        put(stock_);
        put(highest_);
        put(next_);
    }
    qint64 stock() const { return stock_; }
    // The most the goods item has held so far.
    qint64 highest() const { return highest_; }
    const Cost& cost() const { return cost_; }
    // Whether a receipt replayed so far keeps the cost before it.
    bool costsKept() const { return keptSeen_; }

    // What the cost a count line is judged by depends on, listedAt's too
    // (the stock before the first receipt): it changes only with these.
    std::pair<Cost, qsizetype> costState() const { return {cost_, known_ ? next_ : -1 - stock_}; }

    // Whether a count line of a holding of `book` pieces could have been
    // listed now at the cost it kept: before the first receipt, only where
    // the goods item held that many.
    bool listedAt(Currency kept, qint64 book) const { return (known_ || stock_ >= book) && costs(kept); }

    // Whether a count line's cost, kept to the cent, is the goods item's
    // cost now, some of the protections waiting aside. Before the first
    // receipt the goods item has none: a line listed then kept 0.
    bool costs(Currency kept) const {
        if (!known_)
            return kept.isZero();
        Cost c = cost_;
        for (qsizetype j = next_;; ++j) {
            if (c.value_or(Currency()).rounded(2) == kept)
                return true;
            if (!c || !protections_ || j >= protections_->size())
                return false;
            *c -= (*protections_)[j].difference;
        }
    }

    // A price protection in its place in the save order lowers the cost
    // the goods item holds then, none staying none.
    void protect(Currency difference) {
        if (known_ && cost_)
            *cost_ -= difference;
    }

    // The cost the goods item holds now: every protection saved is in it.
    // Also where the receipts keep no cost before them: what a sale found
    // carries the replay past a standing the order got wrong, and the rows
    // after it still make the cost they end on.
    void finish(const Cost& held) {
        if (!known_)
            return;
        Cost expected = cost_;
        if (expected && protections_)
            for (qsizetype j = next_; j < protections_->size(); ++j)
                *expected -= (*protections_)[j].difference;
        if (held != expected)
            out_ << u"kcxx %1: cbj %2, its receipts and price protections give %3"_s.arg(
                spbh_, costText(held), costText(expected));
    }

private:
    void skipBefore(const QString& date) {
        while (protections_ && next_ < protections_->size() && (*protections_)[next_].date < date)
            ++next_;
    }

    QString spbh_;
    const QList<Protection>* protections_;
    const Upgrades& upgrades_;
    QStringList& out_;
    bool known_ = false, keptSeen_ = false;
    qint64 unkeptBefore_ = -1; // the place of the last receipt that kept no figures
    Cost cost_;
    qint64 stock_ = 0, highest_ = 0;
    qsizetype next_ = 0;
};

// The places the rows leave open to a count or a price protection an older
// version saved (djxh.zq to zh), by kind and bill number.
using Spans = std::array<QHash<QByteArray, std::pair<qint64, qint64>>, Kinds>;

// What the replay of one goods item reads beside its rows.
struct GoodsItem {
    QString spbh;
    const QList<Protection>* protections;
    Cost held;
    const Upgrades& upgrades;
    const Texts& dates;
    const Spans& spans;
};

// One goods item's rows replayed one at a time, in the order given; what
// breaks a rule goes to `out`. A copy goes on from where it was copied.
class GoodsReplay {
public:
    GoodsReplay(const GoodsItem& item, QStringList& out)
        : item_(&item), out_(&out), replay_(item.spbh, item.protections, item.upgrades, out) {}

    void step(const Move& m) {
        if (!open_.isEmpty())
            tryOpen();
        for (auto it = unbooked_.begin(); it != unbooked_.end();)
            it = replay_.stock() >= *it ? unbooked_.erase(it) : std::next(it);
        if (group_.open && (m.xh != group_.xh || m.kind != group_.kind))
            closeGroup();
        QStringList& out = *out_;
        switch (m.kind) {
        case Receipt:
            replay_.receipt(m, item_->dates.text(m.date));
            break;
        case PriceProtection:
            // Its save counted the stock before its first write.
            if (m.sl > replay_.stock())
                out << u"ghsjbinfo %1 (%2): sl %3, its goods' stock then %4"_s.arg(
                    QString::number(m.id), QString::fromUtf8(*m.djh), QString::number(m.sl),
                    QString::number(replay_.stock()));
            replay_.protect(m.zje);
            break;
        case Sale:
        case SaleReturn:
            if (!group_.open)
                group_ = {true, m.xh, m.kind, m.djh, 0, {}, {}};
            group_.sl += m.sl;
            group_.zje += m.zje;
            group_.lr += m.lr;
            replay_.move(-m.sl);
            break;
        case Count:
            count(m);
            break;
        default:
            replay_.move(m.sl); // a purchase return's rows are negative
        }
    }

    void finish() {
        close();
        judgeEnd();
    }
    // The two halves of finish(): the last rows judged, then the cost the
    // goods item ends on.
    void close() { closeGroup(); }
    void judgeEnd() { replay_.finish(item_->held); }
    bool costsKept() const { return replay_.costsKept(); }
    // The count lines whose span is open and whose cost the goods item has
    // not held in it yet.
    qsizetype unmet() const { return open_.size(); }

    // What the rows after this one are judged by, as bytes: two replays with
    // the same state judge the same rows alike.
    void state(QByteArray& into) const {
        const auto put = [&](qint64 v) { into.append(reinterpret_cast<const char*>(&v), sizeof v); };
        const auto putCost = [&](const Cost& c) { put(c ? c->raw() : std::numeric_limits<qint64>::min()); };
        replay_.state(put);
        put(group_.open);
        if (group_.open) {
            put(group_.xh);
            put(group_.kind);
            put(qint64(reinterpret_cast<quintptr>(group_.djh)));
            put(group_.sl);
            put(group_.zje.raw());
            put(group_.lr.raw());
        }
        const auto sorted = [](auto keys) {
            std::sort(keys.begin(), keys.end());
            return keys;
        };
        put(costedAtRead_.size());
        for (const qint64 line : sorted(costedAtRead_.values()))
            put(line);
        put(open_.size());
        for (const qint64 line : sorted(open_.keys())) {
            const Open& o = open_[line];
            put(line);
            put(o.dj.raw());
            put(o.book);
            put(o.own ? 1 : 0);
            if (o.own)
                putCost(*o.own);
        }
        put(unbooked_.size());
        for (const qint64 line : sorted(unbooked_.keys())) {
            put(line);
            put(unbooked_[line]);
        }
    }

private:
    void closeGroup() {
        if (group_.open) {
            const Group group = group_;
            const QString& spbh = item_->spbh;
            replay_.profit(
                [&] {
                    return u"spzhd %1/%2 (%3)"_s.arg(QString::fromUtf8(*group.djh), spbh,
                                                     S(KindMarks[group.kind]));
                },
                group.sl, group.zje, group.lr);
        }
        group_ = Group{};
    }

    void tryOpen() {
        const auto state = replay_.costState();
        for (auto it = open_.begin(); it != open_.end();) {
            if (it->tried != state && replay_.listedAt(it->dj, it->book)) {
                costedAtRead_.insert(it.key());
                it = open_.erase(it);
            } else {
                it->tried = state;
                ++it;
            }
        }
    }

    void count(const Move& m) {
        QStringList& out = *out_;
        if (m.probe) {
            if (replay_.costs(m.dj))
                costedAtRead_.insert(m.qkcsl);
            return;
        }
        if (m.window == Move::Opens) {
            // It was listed before it was saved, maybe before its span
            // (its save may have waited for a receipt the cost it kept
            // names): its book was held somewhere before its own place.
            if (replay_.highest() < m.sl)
                unbooked_.insert(m.qkcsl, m.sl);
            if (replay_.listedAt(m.dj, m.sl))
                costedAtRead_.insert(m.qkcsl);
            else
                open_.insert(m.qkcsl, Open{m.dj, m.sl, replay_.costState(), std::nullopt});
            return;
        }
        if (m.window == Move::Closes) {
            const auto it = open_.constFind(m.qkcsl);
            if (it != open_.cend() && it->own && !replay_.listedAt(m.dj, it->book))
                out << u"pddinfo %1 (%2): cbj %3, its goods' cost %4 when counted, nor one it held "
                       u"from place %5 to %6"_s
                           .arg(QString::number(m.qkcsl), QString::fromUtf8(*m.djh), m.dj.toString(),
                                costText(*it->own))
                           .arg(item_->spans[Count].value(*m.djh).first)
                           .arg(m.xh);
            open_.remove(m.qkcsl);
            return;
        }
        if (const auto it = unbooked_.constFind(m.id); it != unbooked_.cend()) {
            out << u"pddinfo %1 (%2): kcsl %3, more than its goods' stock before its place %4"_s.arg(
                QString::number(m.id), QString::fromUtf8(*m.djh), QString::number(*it),
                QString::number(m.xh));
            unbooked_.erase(it);
        }
        // A line is saved once: what was known of it is not kept past it.
        const bool costedAtRead = costedAtRead_.remove(m.id);
        if (const auto it = open_.find(m.id); it != open_.end())
            it->own = replay_.cost();
        else if (!costedAtRead && !replay_.costs(m.dj))
            out << u"pddinfo %1 (%2): cbj %3, its goods' cost %4 when counted"_s.arg(
                QString::number(m.id), QString::fromUtf8(*m.djh), m.dj.toString(), costText(replay_.cost()));
        replay_.move(m.sl);
    }

    const GoodsItem* item_;
    QStringList* out_;
    Replay replay_;
    struct Group {
        bool open = false;
        qint64 xh = 0;
        Kind kind = Receipt;
        const QByteArray* djh = nullptr;
        qint64 sl = 0;
        Currency zje, lr;
    } group_;
    // The count lines whose cost was the goods item's when their book was read.
    QSet<qint64> costedAtRead_;
    // The spans open of count lines whose cost has not yet been met there:
    // the cost state last tried, and the cost at the line's own place.
    struct Open {
        Currency dj;
        qint64 book = 0;
        std::pair<Cost, qsizetype> tried;
        std::optional<Cost> own;
    };
    QHash<qint64, Open> open_;
    // The count lines of a span whose book quantity its goods item has not
    // held so far: one listed before its place held no more than that.
    QHash<qint64, qint64> unbooked_;
};

// Replays one goods item's rows in the order given; what breaks a rule goes
// to `out`.
void replayGoods(const GoodsItem& item, const std::vector<const Move*>& run, QStringList& out) {
    GoodsReplay replay(item, out);
    for (const Move* m : run)
        replay.step(*m);
    replay.finish();
}

// The rows of a count or a price protection whose place the rows leave
// open, [first, last) of a goods item's rows, and its span.
struct Movable {
    size_t first, last;
    std::pair<qint64, qint64> span;
};

std::vector<Movable> movablesOf(const GoodsItem& item, const std::vector<const Move*>& run) {
    std::vector<Movable> out;
    const auto rowOfBill = [](const Move& m) {
        return m.kind == PriceProtection || (m.kind == Count && !m.probe && m.window == Move::NoWindow);
    };
    for (size_t first = 0; first < run.size();) {
        const Move& m = *run[first];
        size_t last = first + 1;
        while (last < run.size() && run[last]->kind == m.kind && run[last]->djh == m.djh &&
               rowOfBill(*run[last]) == rowOfBill(m))
            ++last;
        if (rowOfBill(m))
            if (const auto span = item.spans[m.kind].constFind(*m.djh); span != item.spans[m.kind].cend())
                out.push_back({first, last, *span});
        first = last;
    }
    return out;
}

// Whether the goods item's rows hold with its counts and price protections
// whose place the rows leave open each saved somewhere in its span, those
// of one kind in the order of their places: a cost a count kept may rest on
// several such bills saved before a receipt or after it (the upgrade leaves
// the receipts of such a goods item without the cost before them, so
// nothing else tells). Every standing is tried at once, row by row, each
// state of the replay once; past a bound of states those kept are those
// whose counts have met their costs (a count met its cost where it was
// listed: the true standing is the likelier among them), then those
// nearest the places the rows give, and `pruned` is set: none of them
// holding may then be for a standing let go. None when the trial takes
// more than a bound of work (300 rows replayed per state of the breadth):
// the rows then do not tell.
std::optional<bool> trial(const GoodsItem& item, const std::vector<const Move*>& run, size_t breadth,
                          bool& pruned) {
    const qsizetype budget = 300 * qsizetype(breadth);
    qsizetype spent = 0;
    pruned = false;
    const std::vector<Movable> movables = movablesOf(item, run);
    if (movables.empty())
        return false;
    std::vector<char> moving(run.size());
    for (const Movable& u : movables)
        std::fill(moving.begin() + qsizetype(u.first), moving.begin() + qsizetype(u.last), 1);
    std::vector<const Move*> fixed;
    for (size_t i = 0; i < run.size(); ++i)
        if (!moving[i])
            fixed.push_back(run[i]);
    // The counts' chain and the protections', each in its order.
    std::array<std::vector<const Movable*>, 2> chains;
    for (const Movable& u : movables)
        chains[run[u.first]->kind == Count ? 0 : 1].push_back(&u);
    // Where the rows stand each bill: before fixed[gapOf[i]].
    std::vector<size_t> gapOf;
    for (const Movable& u : movables)
        gapOf.push_back(size_t(std::count(moving.begin(), moving.begin() + qsizetype(u.first), 0)));

    struct State {
        GoodsReplay replay;
        std::array<size_t, 2> next{}; // of each chain, the first still to stand
        size_t away = 0;              // how far its bills stand from where the rows put them
    };
    QStringList found; // stays empty while a state holds
    std::vector<State> states{State{GoodsReplay(item, found), {}}}, after;
    QSet<QByteArray> seen;
    QByteArray key;
    // Keeps `s` unless a state like it is kept already.
    const auto keep = [&](State&& s, std::vector<State>& into) {
        if (!found.isEmpty()) {
            found.clear();
            return;
        }
        key.clear();
        s.replay.state(key);
        key.append(reinterpret_cast<const char*>(s.next.data()), sizeof s.next);
        if (!seen.contains(key)) {
            seen.insert(key);
            into.push_back(std::move(s));
        }
    };
    for (size_t at = 0;; ++at) {
        // Before fixed[at]: after the rows before it, never between the rows of one bill.
        const qint64 before = at > 0 ? fixed[at - 1]->xh : std::numeric_limits<qint64>::min();
        const qint64 later = at < fixed.size() ? fixed[at]->xh : std::numeric_limits<qint64>::max();
        const bool splits = at > 0 && at < fixed.size() && fixed[at - 1]->xh == fixed[at]->xh &&
                            fixed[at - 1]->kind == fixed[at]->kind;
        if (!splits)
            for (size_t k = 0; k < states.size(); ++k)
                for (size_t c = 0; c < chains.size(); ++c) {
                    if (states[k].next[c] >= chains[c].size())
                        continue;
                    const Movable& u = *chains[c][states[k].next[c]];
                    if (before >= u.span.second || later <= u.span.first)
                        continue;
                    State s = states[k];
                    for (size_t i = u.first; i < u.last; ++i)
                        s.replay.step(*run[i]);
                    ++s.next[c];
                    const size_t was = gapOf[size_t(&u - movables.data())];
                    s.away += at > was ? at - was : was - at;
                    spent += qsizetype(u.last - u.first);
                    keep(std::move(s), states);
                }
        if (at == fixed.size())
            break;
        if ((spent += qsizetype(states.size())) > budget)
            return std::nullopt;
        seen.clear();
        after.clear();
        for (State& s : states) {
            // A bill that can no longer stand within its span ends the trial.
            bool stranded = false;
            for (size_t c = 0; c < chains.size(); ++c)
                stranded =
                    stranded || (s.next[c] < chains[c].size() && later >= chains[c][s.next[c]]->span.second);
            if (stranded)
                continue;
            s.replay.step(*fixed[at]);
            keep(std::move(s), after);
        }
        std::swap(states, after);
        if (states.empty())
            return false;
        if (states.size() > breadth) {
            pruned = true;
            std::vector<size_t> order(states.size());
            std::iota(order.begin(), order.end(), size_t(0));
            // A count met its cost where it was truly listed: a standing
            // whose counts wait for theirs is the less likely.
            std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
                return std::pair(states[x].replay.unmet(), states[x].away) <
                       std::pair(states[y].replay.unmet(), states[y].away);
            });
            after.clear();
            for (size_t k = 0; k < breadth; ++k)
                after.push_back(std::move(states[order[k]]));
            std::swap(states, after);
        }
    }
    for (State& s : states) {
        if (s.next[0] < chains[0].size() || s.next[1] < chains[1].size())
            continue;
        s.replay.close();
        if (!found.isEmpty()) {
            found.clear();
            continue;
        }
        // Past the bound of breadth the true standing may be gone, and of
        // the rest any could end on the cost of an item whose receipts keep
        // no cost before them: only a trial of every standing tells it.
        if (pruned && !s.replay.costsKept())
            return true;
        s.replay.judgeEnd();
        if (found.isEmpty())
            return true;
        found.clear();
    }
    return false;
}

// The trial, once more eight times wider where the standings it let go
// may have held the true one; where even then some were let go and none
// kept holds, the rows do not tell.
std::optional<bool> arranged(const GoodsItem& item, const std::vector<const Move*>& run) {
    bool pruned = false;
    std::optional<bool> holds = trial(item, run, 1000, pruned);
    if (holds == false && pruned)
        holds = trial(item, run, 8000, pruned);
    return holds == false && pruned ? std::nullopt : holds;
}

// The least and the most cost a goods item can have held, whatever the
// order of its bills: a receipt averages the cost before it with its own
// price over a stock never below nothing, a price protection takes its
// difference off, and a stock a count found before the first receipt
// averages in at no cost. None without a receipt (the replay judges what
// that leaves), where a receipt takes stock out (the average then leaves
// the range) or where the figures pass what the program keeps.
std::optional<std::pair<Currency, Currency>> costRange(const GoodsItem& item,
                                                       const std::vector<const Move*>& run) {
    std::optional<std::pair<Currency, Currency>> range;
    const auto take = [&](Currency c) {
        range = range ? std::pair(std::min(range->first, c), std::max(range->second, c)) : std::pair(c, c);
    };
    Currency lowered, raised;
    bool found = false; // a count's gain
    try {
        const auto protect = [&](Currency difference) {
            if (difference > Currency())
                lowered += difference;
            else
                raised -= difference;
        };
        for (const Move* m : run) {
            if (m->kind == Receipt) {
                if (m->sl <= 0)
                    return std::nullopt;
                take(m->dj);
                take(m->zje / m->sl);
            } else if (m->kind == Count && !m->probe && m->window == Move::NoWindow && m->sl > 0) {
                found = true;
            } else if (m->kind == PriceProtection) {
                protect(m->zje);
            }
        }
        if (item.protections)
            for (const Protection& p : *item.protections)
                protect(p.difference);
        if (!range)
            return std::nullopt;
        if (found)
            take(Currency());
        range = std::pair(range->first - lowered, range->second + raised);
    } catch (const MoneyOverflow&) {
        return std::nullopt;
    }
    return range;
}

// A count the upgrade could not place keeps a cost the goods item held
// somewhere in its span, and the goods item holds one now: where the rows
// do not tell which places hold, one beyond every cost the goods item can
// have held holds at none.
void beyondReach(const GoodsItem& item, const std::vector<const Move*>& run, QStringList& out) {
    const auto range = costRange(item, run);
    if (!range)
        return;
    // From costs rounded to four places at each step, a count's then to the
    // cent: a cent of room each way.
    const Currency cent = Currency::fromRaw(Currency(1).raw() / 100);
    const Currency least = range->first.rounded(2) - cent, most = range->second.rounded(2) + cent;
    const QString reach = u"beyond every cost its goods can have held, %1 to %2"_s.arg(
        range->first.toString(), range->second.toString());
    for (const Move* m : run)
        if (m->kind == Count && m->window == Move::Opens && (m->dj < least || m->dj > most))
            out << u"pddinfo %1 (%2): cbj %3, %4"_s.arg(QString::number(m->qkcsl), QString::fromUtf8(*m->djh),
                                                        m->dj.toString(), reach);
    if (item.held && (*item.held < least || *item.held > most))
        out << u"kcxx %1: cbj %2, %3"_s.arg(item.spbh, item.held->toString(), reach);
}

// An upgrade keeps the cost and stock before a receipt it placed only where
// its replay fixes them: not for a goods item with a count or a price
// protection whose span holds one of its receipts (either may have come
// first), whose receipts it leaves without them all. A file that kept them
// itself (as the places of its count lines and the days of its handsets
// below the upgrade show) keeps its own; `leftEmpty` holds the upgrades of
// files that did not.
void keptUnfixed(const GoodsItem& item, const std::vector<const Move*>& run,
                 const std::set<qint64>& leftEmpty, QStringList& out) {
    std::vector<qint64> receipts; // their places, in order
    for (const Move* m : run)
        if (m->kind == Receipt)
            receipts.push_back(m->xh);
    for (const Move* m : run) {
        const bool open = m->kind == PriceProtection ||
                          (m->kind == Count && !m->probe && m->window == Move::NoWindow && m->sl != 0);
        if (!open)
            continue;
        const auto span = item.spans[m->kind].constFind(*m->djh);
        const qint64 upgrade = item.upgrades.after(m->xh);
        if (span == item.spans[m->kind].cend() || !leftEmpty.count(upgrade))
            continue;
        const auto within = std::upper_bound(receipts.begin(), receipts.end(), span->first);
        if (within == receipts.end() || *within >= span->second)
            continue;
        for (const Move* r : run)
            if (r->kind == Receipt && (r->hasQkcsl || r->hasQcbj) && item.upgrades.after(r->xh) == upgrade)
                out << u"spzhd %1 (%2): qcbj %3 qkcsl %4, kept where the upgrade at %5 could not work "
                       u"them out: %6 %7 of its goods may have been saved anywhere from place %8 to %9, "
                       u"around its receipt at %10"_s
                           .arg(QString::number(r->id), QString::fromUtf8(*r->djh),
                                r->hasQcbj ? r->qcbj.toString() : u"none"_s,
                                r->hasQkcsl ? QString::number(r->qkcsl) : u"none"_s, QString::number(upgrade),
                                S(KindMarks[m->kind]), QString::fromUtf8(*m->djh),
                                QString::number(span->first), QString::number(span->second))
                           .arg(*within);
        return;
    }
}

} // namespace

// The ledger rows the replay reads, with their places in the save order.
struct LedgerRows {
    explicit LedgerRows(Db& db) : order(db) {}

    // A row of a bill at one of its places in the save order, its goods code
    // and id at `at` and the column after.
    Move& placed(Kind kind, const Cells& c, int at, const QByteArray* djh, qint64 xh) {
        Move& m = moves.emplace_back();
        m.goods = goods.id(c.utf8(at));
        m.kind = kind;
        m.xh = xh;
        m.id = c.integer(at + 1);
        m.djh = djh;
        return m;
    }

    // Calls `place` as SaveOrder::each does. A bill without a place (in a
    // file an older version saved, not yet upgraded, which gives every
    // bill one) comes before every bill with a place, by its rows' ids.
    template <class Place> void eachPlace(int k, const Cells& c, int column, Place place) {
        if (!order.each(k, c, column, place))
            place(&*unplaced.insert(c.utf8(column).toByteArray()).first, 0);
    }

    // A ledger row, LedgerGathering::columns() from `at` on.
    void ledgerRow(const Cells& c, int at) {
        const int k = kindOf(c.utf8(at + 2));
        if (k < 0 || k > SaleReturn)
            return;
        // What a removal puts back: a receipt's cost and stock before it,
        // the day a handset that a sale or a purchase return took out of
        // stock had come in. No other row keeps one.
        const auto kept = [&](const char* what, int column) {
            found << u"spzhd %1 (%2): %3 %4 on a row of %5"_s.arg(c.text(at + 1), c.text(at + 3), S(what),
                                                                  c.text(column), S(KindMarks[k]));
        };
        if (k != Receipt && !c.isNull(at + 9))
            kept("qcbj", at + 9);
        if (k != Receipt && !c.isNull(at + 10))
            kept("qkcsl", at + 10);
        if (!c.isNull(at + 11) && ((k != Sale && k != PurchaseReturn) || c.utf8(at + 12).trimmed().isEmpty()))
            kept("qrq", at + 11);
        eachPlace(k, c, at + 3, [&](const QByteArray* djh, qint64 xh) {
            Move& m = placed(Kind(k), c, at, djh, xh);
            m.sl = c.integer(at + 6);
            if (k == Receipt) {
                m.date = dates.id(c.utf8(at + 4));
                m.dj = c.money(at + 5);
                m.zje = c.money(at + 7);
                m.hasQcbj = !c.isNull(at + 9);
                m.qcbj = c.money(at + 9);
                m.hasQkcsl = !c.isNull(at + 10);
                m.qkcsl = c.integer(at + 10);
            } else if (k == Sale || k == SaleReturn) {
                m.zje = c.money(at + 7);
                m.lr = c.money(at + 8);
            }
            m.keepsDay = !c.isNull(at + 11);
        });
    }

    SaveOrder order;
    Texts goods, dates;
    std::vector<Move> moves;
    std::set<QByteArray> unplaced;
    QStringList found;
};

LedgerGathering::LedgerGathering(Db& db) : rows_(std::make_unique<LedgerRows>(db)) {}

LedgerGathering::~LedgerGathering() = default;

QStringList LedgerGathering::columns() {
    return {u"c.spbh"_s, u"c.id"_s, u"c.bj"_s,   u"c.djh"_s,   u"c.kdrq"_s, u"c.dj"_s,   u"c.sl"_s,
            u"c.zje"_s,  u"c.lr"_s, u"c.qcbj"_s, u"c.qkcsl"_s, u"c.qrq"_s,  u"c.ch_id"_s};
}

QString LedgerGathering::rows() {
    return u"c.bj in ('rk','tk','xs','ts')"_s;
}

void LedgerGathering::take(const Cells& c, int at) {
    rows_->ledgerRow(c, at);
}

// Each goods item's cost price replayed from its receipts (moving average
// over the stock before each line, as the receipt's ledger row keeps it)
// and supplier price protections; each sale's and return's profit from its
// amount and the cost it found; the stock before each receipt, and before
// each price protection (which protects no more than that), from every
// movement saved before it. Bills that move stock are ordered by djxh.
// The rows are read once each and put in order here: the ledger is too
// large to be sorted or looked up row by row in the database. Its rows are
// those the copied fields' walk gathered.
void costReplay(Db& db, QStringList& out, LedgerGathering& gathering) {
    LedgerRows* const ledger = &gathering.gathered();
    const SaveOrder& order = ledger->order;
    Texts& goods = ledger->goods;
    const Texts& dates = ledger->dates;
    std::vector<Move>& moves = ledger->moves;
    out << ledger->found;

    // A count's rows move its difference; the cost each was valued at is
    // the goods item's when its book quantity was read (a line that kept no
    // place for that: when it was saved). A count an older version saved
    // whose place the rows leave open was listed and saved somewhere in its
    // span: its cost is one the goods item held there. Such counts and price
    // protections may have been saved anywhere in their spans (arranged).
    Spans spans;
    EachRow(db, u"select bj, djh, zq, zh from djxh where bj in ('pd','jb') and zh is not null"_s,
            [&](const Cells& c) {
                spans[kindOf(c.utf8(0))].insert(c.utf8(1).toByteArray(), {c.integer(2), c.integer(3)});
            });
    EachRow(db, u"select spbh, id, pddh, yksl, cbj, pdxh, kcsl from pddinfo where "_s + dated("pdrq"),
            [&](const Cells& c) {
                ledger->eachPlace(Count, c, 2, [&](const QByteArray* djh, qint64 xh) {
                    Move& m = ledger->placed(Count, c, 0, djh, xh);
                    m.sl = c.integer(3);
                    m.dj = c.money(4);
                    // Placing a probe may move the rows placed before it.
                    const auto probe = [&](qint64 at, qint64 id) -> Move& {
                        Move& p = ledger->placed(Count, c, 0, djh, at);
                        p.dj = c.money(4);
                        p.qkcsl = p.id; // the line
                        p.id = id;
                        return p;
                    };
                    const auto span = spans[Count].constFind(*djh);
                    if (!c.isNull(5)) {
                        probe(c.integer(5), std::numeric_limits<qint64>::max()).probe = true;
                    } else if (span != spans[Count].cend() && span->first < xh && xh < span->second) {
                        for (const Move::Window w : {Move::Opens, Move::Closes}) {
                            Move& p = probe(w == Move::Opens ? span->first : span->second,
                                            w == Move::Opens ? std::numeric_limits<qint64>::max() : 0);
                            p.window = w;
                            p.sl = c.integer(6);
                        }
                    }
                });
            });

    // Price protections with a place in the save order are replayed there;
    // the rest wait, in their dates' order, for a bill's figures to place them.
    QHash<QString, QList<Protection>> protections;
    EachRow(
        db,
        u"select g.spbh, g.id, g.djid, g.kdrq, g.djc, exists (select 1 from djxh x where x.djh=g.djid and "
        u"x.bj='jb'), g.sl from ghsjbinfo g where "_s +
            dated("g.kdrq") + u" order by g.spbh, g.kdrq, g.id"_s,
        [&](const Cells& c) {
            if (c.integer(5) == 0)
                protections[c.text(0)] << Protection{c.text(3), c.money(4)};
            else
                order.each(PriceProtection, c, 2, [&](const QByteArray* djh, qint64 xh) {
                    Move& m = ledger->placed(PriceProtection, c, 0, djh, xh);
                    m.zje = c.money(4);
                    m.sl = c.integer(6);
                });
        });
    const Upgrades upgrades(db);
    QHash<QString, Cost> held;
    EachRow(db, u"select spbh, cbj from kcxx"_s,
            [&](const Cells& c) { held.insert(c.text(0), c.isNull(1) ? Cost() : Cost(c.money(1))); });

    // In the goods codes' order (the database's: by their bytes), then the
    // save order; the rows of one sale or return of one goods item come together.
    std::vector<int> byCode(goods.size());
    for (int i = 0; i < int(byCode.size()); ++i)
        byCode[i] = i;
    std::sort(byCode.begin(), byCode.end(), [&](int a, int b) { return goods.text(a) < goods.text(b); });
    std::vector<int> rank(byCode.size());
    for (int i = 0; i < int(byCode.size()); ++i)
        rank[byCode[i]] = i;
    for (Move& m : moves)
        m.goods = rank[m.goods];
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
        return std::tie(a.goods, a.xh, a.id) < std::tie(b.goods, b.xh, b.id);
    });

    const auto protectionsOf = [&](const QString& spbh) -> const QList<Protection>* {
        const auto p = protections.constFind(spbh);
        return p == protections.cend() ? nullptr : &*p;
    };
    // The upgrades that placed bills without what this version keeps:
    // those that left receipts without the cost before them, and those
    // below which no count line keeps when it was listed nor a row its
    // handset's day in stock.
    std::set<qint64> leftEmpty, ownFigures;
    for (const Move& m : moves) {
        if (m.xh <= 0 || m.xh >= upgrades.newest)
            continue;
        if (m.kind == Receipt && !m.hasQkcsl)
            leftEmpty.insert(upgrades.after(m.xh));
        if (m.probe || m.keepsDay)
            ownFigures.insert(upgrades.after(m.xh));
    }
    for (const qint64 u : upgrades.places)
        if (!ownFigures.count(u))
            leftEmpty.insert(u);
    std::vector<const Move*> run;
    for (size_t from = 0; from < moves.size();) {
        size_t to = from;
        run.clear();
        while (to < moves.size() && moves[to].goods == moves[from].goods)
            run.push_back(&moves[to++]);
        const QString spbh = QString::fromUtf8(goods.text(byCode[moves[from].goods]));
        const GoodsItem item{spbh, protectionsOf(spbh), held.value(spbh), upgrades, dates, spans};
        QStringList found;
        replayGoods(item, run, found);
        if (!found.isEmpty() && arranged(item, run).value_or(true))
            found.clear();
        if (found.isEmpty())
            beyondReach(item, run, found);
        out << found;
        keptUnfixed(item, run, leftEmpty, out);
        from = to;
    }
}

} // namespace invariants
