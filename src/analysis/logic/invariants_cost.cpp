#include "analysis/logic/invariants_rules.h"

#include <QHash>

#include <optional>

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

// One goods item's cost price and stock as its bills, in the order they
// were saved, make them. A price protection saved by a version that kept
// no save order for it has no place in that order (nor does its date tell:
// another computer may save a bill dated earlier after it): the fewest of
// those still waiting, in their order, that make a bill's figures fit are
// taken to have come before it.
class Replay {
public:
    Replay(QString spbh, const QList<Protection>* protections, QStringList& out)
        : spbh_(std::move(spbh)), protections_(protections), out_(out) {}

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

    void receipt(const Row& r) {
        const qint64 sl = r.integer(u"sl");
        const QString where = u"spzhd %1 (%2)"_s.arg(r.text(u"id"), r.text(u"djh"));
        if (!r.isNull(u"qkcsl") && r.integer(u"qkcsl") != stock_)
            out_ << u"%1: qkcsl %2, stock before it %3"_s.arg(where, r.text(u"qkcsl")).arg(stock_);
        const Cost saved = r.isNull(u"qcbj") ? Cost() : Cost(r.money(u"qcbj"));
        if (!known_) {
            // What stood before the first receipt is the goods item's own.
            known_ = true;
            cost_ = saved;
            skipBefore(r.text(u"kdrq"));
        } else if (!costFor([&](const Cost& c) { return c == saved; }))
            out_ << u"%1: qcbj %2, its goods' cost before it %3"_s.arg(where, costText(saved),
                                                                     costText(cost_));
        cost_ = saved;
        const Currency before = cost_.value_or(Currency());
        cost_ = stock_ == 0 ? r.money(u"dj") : (r.money(u"zje") + before * stock_) / (sl + stock_);
        stock_ += sl;
    }

    // A sale's or a return's rows of the goods item: their profit is their
    // amount less the cost the bill found.
    void profit(const QString& where, qint64 sl, Currency zje, Currency lr) {
        if (!known_)
            return;
        if (!costFor([&](const Cost& c) { return zje - c.value_or(Currency()) * sl == lr; }))
            out_ << u"%1: lr %2, at its goods' cost %3 %4"_s.arg(where, lr.toString(), costText(cost_),
                                                               (zje - cost_.value_or(Currency()) * sl).toString());
    }

    void move(qint64 quantity) { stock_ += quantity; }

    // A price protection in its place in the save order lowers the cost
    // the goods item holds then, none staying none.
    void protect(Currency difference) {
        if (known_ && cost_)
            *cost_ -= difference;
    }

    // The cost the goods item holds now: every protection saved is in it.
    void finish(const Cost& held) {
        if (!known_)
            return;
        Cost expected = cost_;
        if (expected && protections_)
            for (qsizetype j = next_; j < protections_->size(); ++j)
                *expected -= (*protections_)[j].difference;
        if (held != expected)
            out_ << u"kcxx %1: cbj %2, its receipts and price protections give %3"_s.arg(spbh_, costText(held),
                                                                                       costText(expected));
    }

private:
    void skipBefore(const QString& date) {
        while (protections_ && next_ < protections_->size() && (*protections_)[next_].date < date)
            ++next_;
    }

    QString spbh_;
    const QList<Protection>* protections_;
    QStringList& out_;
    bool known_ = false;
    Cost cost_;
    qint64 stock_ = 0;
    qsizetype next_ = 0;
};

} // namespace

// Each goods item's cost price replayed from its receipts (moving average
// over the stock before each line, as the receipt's ledger row keeps it)
// and supplier price protections; each sale's and return's profit from its
// amount and the cost it found; the stock before each receipt from every
// movement saved before it. Bills that move stock are ordered by djxh.
void costReplay(Db& db, QStringList& out) {
    for (const Row& r :
         db.query(u"select h.bj, h.djh from (select distinct bj, djh from spzhd where bj in ('rk','tk','xs','ts') "
                  u"union select 'pd', pddh from pddinfo where "_s +
                  dated("pdrq") +
                  u" union select 'db', dbid from dbinfo where "_s + dated("dbrq") +
                  u") h where not exists (select 1 from djxh x where x.djh=h.djh and x.bj=h.bj)"_s)
             .rows)
        out << u"djxh %1 (%2): no save order"_s.arg(r.text(u"djh"), r.text(u"bj"));

    QHash<QString, QList<Protection>> protections;
    for (const Row& r : db.query(u"select spbh, kdrq, djc from ghsjbinfo g where "_s + dated("kdrq") +
                                 u" and not exists (select 1 from djxh x where x.djh=g.djid and x.bj='jb')"
                                 u" order by spbh, kdrq, id"_s)
                            .rows)
        protections[r.text(u"spbh")] << Protection{r.text(u"kdrq"), r.money(u"djc")};
    QHash<QString, Cost> held;
    for (const Row& r : db.query(u"select spbh, cbj from kcxx"_s).rows)
        held.insert(r.text(u"spbh"), r.isNull(u"cbj") ? Cost() : Cost(r.money(u"cbj")));

    // Every movement of stock in save order; the rows of one sale or return
    // of one goods item come together.
    const Result moves = db.query(
        u"select z.spbh, x.id as xh, z.id, z.bj, z.djh, z.kdrq, z.dj, z.sl, z.zje, z.lr, z.qcbj, z.qkcsl "
        u"from spzhd z join djxh x on x.djh=z.djh and x.bj=z.bj where z.bj in ('rk','tk','xs','ts') "
        u"union all select i.spbh, x.id, i.id, 'pd', i.pddh, i.pdrq, 0, i.yksl, 0, 0, null, null from pddinfo i "
        u"join djxh x on x.djh=i.pddh and x.bj='pd' where "_s +
        dated("i.pdrq") +
        u" union all select g.spbh, x.id, g.id, 'jb', g.djid, g.kdrq, 0, 0, g.djc, 0, null, null "
        u"from ghsjbinfo g join djxh x on x.djh=g.djid and x.bj='jb' where "_s +
        dated("g.kdrq") + u" order by 1, 2, 3"_s);
    std::optional<Replay> replay;
    QString goods;
    struct Group {
        QString key, where;
        qint64 sl = 0;
        Currency zje, lr;
    } group;
    const auto closeGroup = [&] {
        if (replay && !group.key.isEmpty())
            replay->profit(group.where, group.sl, group.zje, group.lr);
        group = Group{};
    };
    for (const Row& r : moves.rows) {
        const QString spbh = r.text(u"spbh");
        if (!replay || spbh != goods) {
            closeGroup();
            if (replay)
                replay->finish(held.value(goods));
            goods = spbh;
            const auto p = protections.constFind(spbh);
            replay.emplace(spbh, p == protections.cend() ? nullptr : &*p, out);
        }
        const QString bj = r.text(u"bj");
        const QString key = joined({r.text(u"xh"), bj});
        if (key != group.key)
            closeGroup();
        const qint64 sl = r.integer(u"sl");
        if (bj == u"rk"_s)
            replay->receipt(r);
        else if (bj == u"jb"_s)
            replay->protect(r.money(u"zje"));
        else if (bj == u"xs"_s || bj == u"ts"_s) {
            if (group.key.isEmpty())
                group = {key, u"spzhd %1/%2 (%3)"_s.arg(r.text(u"djh"), spbh, bj), 0, {}, {}};
            group.sl += sl;
            group.zje += r.money(u"zje");
            group.lr += r.money(u"lr");
            replay->move(-sl);
        } else
            replay->move(sl); // a purchase return's rows are negative, a count's the difference
    }
    closeGroup();
    if (replay)
        replay->finish(held.value(goods));
}

} // namespace invariants
