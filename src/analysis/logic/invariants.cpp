#include "analysis/logic/invariants.h"

#include "analysis/logic/invariants_ledger.h"
#include "analysis/logic/invariants_rules.h"
#include "app/logic/serials.h"
#include "app/logic/shopschema.h"
#include "kit/db/cells.h"
#include "kit/db/db.h"
#include "kit/db/moneysum.h"
#include "kit/db/pragmascope.h"
#include "kit/text/serial.h"
#include "purchase/logic/paymode.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace invariants;

namespace {

// The key of the hashes the rules fill from their walks: `parts` joined by
// `separator`, made with no QString in one buffer that every row reuses, so
// that looking up a key already there allocates nothing. A key put in a hash
// keeps the buffer it was made in; the next key gets a new one. Valid until
// the next key is made.
const QByteArray& joinedKey(const QByteArrayView* parts, qsizetype count, char separator) {
    static thread_local QByteArray key;
    if (!key.isDetached()) {
        key = QByteArray();
        key.reserve(128);
    }
    key.resize(0);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            key.append(separator);
        key.append(parts[i]);
    }
    return key;
}

const QByteArray& keyOf(std::initializer_list<QByteArrayView> parts, char separator = '/') {
    return joinedKey(parts.begin(), qsizetype(parts.size()), separator);
}

// The cells `cols` of a row joined by '/' as joined() joins their texts.
const QByteArray& keyOf(const Cells& c, std::initializer_list<int> cols) {
    std::array<QByteArrayView, 8> parts;
    qsizetype n = 0;
    for (int i : cols)
        parts[n++] = c.utf8(i);
    return joinedKey(parts.data(), n, '/');
}

// A hash of byte keys for the walks over every row of a shop: the keys are
// kept end to end in one buffer and each slot keeps its key's hash, so a
// row costs no allocation of its own and a probe compares bytes only where
// the hashes agree. Entries stay in the order they came; a reference to a
// value holds until the next key is put in.
template <class Value> class KeyTable {
public:
    Value& operator[](QByteArrayView key) { return values_[insert(key)]; }
    // The entry of `key`, put in if it is not there yet.
    qsizetype insert(QByteArrayView key) {
        if (2 * (values_.size() + 1) > slots_.size())
            grow();
        const size_t h = qHash(key);
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.entry < 0) {
                slot = {h, qint32(values_.size())};
                bytes_.insert(bytes_.end(), key.begin(), key.end());
                ends_.push_back(bytes_.size());
                values_.emplace_back();
                return slot.entry;
            }
            if (slot.hash == h && this->key(slot.entry) == key)
                return slot.entry;
        }
    }
    const Value* find(QByteArrayView key) const {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &values_[i];
    }
    Value* find(QByteArrayView key) {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &values_[i];
    }
    bool contains(QByteArrayView key) const { return indexOf(key) >= 0; }
    // The entry of `key`; -1 when it is not there.
    qsizetype entry(QByteArrayView key) const { return indexOf(key); }

    qsizetype size() const { return qsizetype(values_.size()); }
    QByteArrayView key(qsizetype i) const {
        const size_t from = i == 0 ? 0 : ends_[i - 1];
        return {bytes_.data() + from, qsizetype(ends_[i] - from)};
    }
    const Value& value(qsizetype i) const { return values_[i]; }
    Value& value(qsizetype i) { return values_[i]; }

private:
    struct Slot {
        size_t hash = 0;
        qint32 entry = -1;
    };

    qsizetype indexOf(QByteArrayView key) const {
        if (slots_.empty())
            return -1;
        const size_t h = qHash(key);
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.entry < 0)
                return -1;
            if (slot.hash == h && this->key(slot.entry) == key)
                return slot.entry;
        }
    }
    void grow() {
        std::vector<Slot> grown(std::max<size_t>(64, slots_.size() * 2));
        for (const Slot& slot : slots_)
            if (slot.entry >= 0) {
                size_t i = slot.hash & (grown.size() - 1);
                while (grown[i].entry >= 0)
                    i = (i + 1) & (grown.size() - 1);
                grown[i] = slot;
            }
        slots_.swap(grown);
    }

    std::vector<char> bytes_;  // every key, end to end
    std::vector<size_t> ends_; // where each key ends
    std::vector<Value> values_;
    std::vector<Slot> slots_; // a power of two, at most half full
};

// Findings that come out in the order of their keys, whatever order a hash
// handed them in; the text of each is made only for what is reported.
template <class Key = QString> class Findings {
public:
    template <class Text> void add(const Key& key, Text&& text) { found_.append({key, text(key)}); }
    void flush(QStringList& out) {
        std::sort(found_.begin(), found_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& f : found_)
            out << f.second;
        found_.clear();
    }

private:
    QList<std::pair<Key, QString>> found_;
};

// A row whose amount due is not what is done plus what is open.
struct Split {
    const char* table;
    const char* key;
    const char* due;
    const char* done;
    const char* open;
};

const Split Splits[] = {
    {"rkd", "rkid", "yfje", "yf", "wfje"},          {"thd", "thid", "ytje", "yt", "wtje"},
    {"xsd", "xsid", "ysje", "ys", "wsje"},          {"xsthd", "tsid", "yfje", "yf", "wfje"},
    {"ghsytk", "djid", "ytje", "yt", "wtje"},       {"khyfk", "djid", "yfje", "yf", "wfje"},
    {"ghsjbfldtemp", "djid", "ytje", "yt", "wtje"}, {"khjbfldtemp", "djid", "yfje", "yf", "wfje"},
    {"ghsyfyt", "ghs", "yfje", "yf", "wfje"},       {"ghsyfyt", "ghs", "ytje", "yt", "wtje"},
    {"khysyf", "khmc", "ysje", "ys", "wsje"},       {"khysyf", "khmc", "yfje", "yf", "wfje"},
};

// A bill that keeps its amounts twice: in its own row and in a book row.
struct Twin {
    const char* table;
    const char* key;
    const char* book;
    const char* bookType; // null: any type of book row
    const char* cols[3];
};

const Twin Twins[] = {
    {"thd", "thid", "ghsytk", "退货单", {"ytje", "yt", "wtje"}},
    {"xsthd", "tsid", "khyfk", "退货单", {"yfje", "yf", "wfje"}},
    {"ghsjbfldtemp", "djid", "ghsytk", nullptr, {"ytje", "yt", "wtje"}},
    {"khjbfldtemp", "djid", "khyfk", nullptr, {"yfje", "yf", "wfje"}},
};

// A saved bill's header and its lines.
struct Lines {
    const char* header;
    const char* number;
    const char* lines;
    const char* lineNumber;
    const char* ledgerMark; // spzhd.bj of its ledger rows; null: it writes none
};

const Lines Bills[] = {
    {"rkd", "rkid", "rkinfo", "rkid", "rk"},          {"thd", "thid", "thinfo", "thid", "tk"},
    {"xsd", "xsid", "xsinfo", "xsid", "xs"},          {"xsthd", "tsid", "xsthinfo", "tsid", "ts"},
    {"dbd", "dbid", "dbinfo", "dbid", nullptr},       {"pdd", "pddh", "pddinfo", "pddh", nullptr},
    {"ghsjbd", "jbid", "ghsjbinfo", "djid", nullptr}, {"ghsfld", "flid", "ghsflinfo", "djid", nullptr},
    {"khjbd", "jbid", "khjbinfo", "djid", nullptr},   {"khfld", "flid", "khflinfo", "djid", nullptr},
};

void stock(Db& db, QStringList& out) {
    for (const Row& r :
         db.query(u"select k.spbh, k.kcsl, coalesce(h.s,0) as s from kcxx k left join "
                  u"(select spbh, sum(rksl) as s from sprkinfo group by spbh) h on h.spbh=k.spbh "
                  u"where coalesce(k.kcsl,0) <> coalesce(h.s,0)"_s)
             .rows)
        out << u"kcxx %1: kcsl %2, holdings %3"_s.arg(r.text(u"spbh"), r.text(u"kcsl"), r.text(u"s"));
    for (const Row& r : db.query(u"select distinct h.spbh from sprkinfo h where not exists "
                                 u"(select 1 from kcxx k where k.spbh=h.spbh)"_s)
                            .rows)
        out << u"sprkinfo %1: no goods item"_s.arg(r.text(u"spbh"));
    for (const Row& r : db.query(u"select spbh, ck, ghs, count(*) as n from sprkinfo group by spbh, ck, ghs "
                                 u"having count(*) > 1"_s)
                            .rows)
        out << u"sprkinfo %1/%2/%3: %4 rows"_s.arg(r.text(u"spbh"), r.text(u"ck"), r.text(u"ghs"),
                                                   r.text(u"n"));
    for (const Row& r : db.query(u"select spbh, ck, ghs, rksl from sprkinfo where rksl < 0"_s).rows)
        out << u"sprkinfo %1/%2/%3: rksl %4"_s.arg(r.text(u"spbh"), r.text(u"ck"), r.text(u"ghs"),
                                                   r.text(u"rksl"));
}

void serials(Db& db, QStringList& out) {
    for (const Row& r :
         db.query(u"select ch_id, count(*) as n from spch group by ch_id having count(*) > 1"_s).rows)
        out << u"spch %1: %2 times in stock"_s.arg(r.text(u"ch_id"), r.text(u"n"));
    for (const Row& r :
         db.query(u"select s.ch_id, s.spbh, s.ck, s.ghs from spch s where not exists "
                  u"(select 1 from sprkinfo h where h.spbh=s.spbh and h.ck=s.ck and h.ghs=s.ghs)"_s)
             .rows)
        out << u"spch %1: no holding %2/%3/%4"_s.arg(r.text(u"ch_id"), r.text(u"spbh"), r.text(u"ck"),
                                                     r.text(u"ghs"));
    // A holding cannot have more handsets in it than its quantity.
    for (const Row& r : db.query(u"select s.spbh, s.ck, s.ghs, count(*) as n, h.rksl from spch s "
                                 u"join sprkinfo h on h.spbh=s.spbh and h.ck=s.ck and h.ghs=s.ghs "
                                 u"group by s.spbh, s.ck, s.ghs, h.rksl having count(*) > h.rksl"_s)
                            .rows)
        out << u"sprkinfo %1/%2/%3: %4 serials, rksl %5"_s.arg(r.text(u"spbh"), r.text(u"ck"), r.text(u"ghs"),
                                                               r.text(u"n"), r.text(u"rksl"));
}

// A handset has one serial: an older version may have stored it in two
// writings ("ab1" and "AB1"), which the saves now take for one handset, and
// every writing not in the one form is listed under that form, or a lookup
// of the handset would pass it by.
void serialWritings(Db& db, QStringList& out) {
    // What the shop keeps: drafts and a till's lines are taken in their one
    // form when saved.
    const std::pair<const char*, const char*> tables[] = {
        {"spch", nullptr},    {"spzhd", nullptr},    {"xsspinfo", nullptr}, {"xsjl", nullptr},
        {"hgjl", nullptr},    {"wxd", nullptr},      {"rkinfo", "rkrq"},    {"thinfo", "thrq"},
        {"xsinfo", "xsrq"},   {"xsthinfo", "tsrq"},  {"dbinfo", "dbrq"}};
    QMap<QString, QMap<QString, QStringList>> byForm; // form -> writing -> tables
    for (const auto& [table, saved] : tables)
        for (const Row& r : db.query(u"select distinct ch_id from %1 where ch_id is not null and ch_id<>''%2 "
                                     u"order by ch_id"_s.arg(S(table), saved ? u" and "_s + dated(saved) : QString()))
                                .rows) {
            const QString form = NormalSerial(r.text(u"ch_id"));
            if (!form.isEmpty())
                byForm[form][r.text(u"ch_id")] << S(table);
        }
    QSet<QPair<QString, QString>> listed;
    for (const Row& r : db.query(u"select id, gfch, ch_id from chxf order by id"_s).rows) {
        listed.insert({r.text(u"gfch"), r.text(u"ch_id")});
        if (NormalSerial(r.text(u"ch_id")) != r.text(u"gfch"))
            out << u"chxf %1: serial \"%2\" listed under \"%3\", its one form is \"%4\""_s.arg(
                r.text(u"id"), r.text(u"ch_id"), r.text(u"gfch"), NormalSerial(r.text(u"ch_id")));
    }
    for (auto f = byForm.cbegin(); f != byForm.cend(); ++f) {
        QStringList writings;
        for (auto w = f.value().cbegin(); w != f.value().cend(); ++w) {
            writings << u"\"%1\" (%2)"_s.arg(w.key(), w.value().join(u", "_s));
            if (w.key() != f.key() && !listed.contains({f.key(), w.key()}))
                out << u"serial \"%1\" (%2): not in its one form \"%3\" and not listed in chxf"_s.arg(
                    w.key(), w.value().join(u", "_s), f.key());
        }
        // Kept where it stands, found and sold as it is, but a person could
        // take another serial for it.
        if (const QString fault = SerialFault(f.key()); !fault.isEmpty()) {
            QStringList where;
            for (auto w = f.value().cbegin(); w != f.value().cend(); ++w)
                where << w.value();
            where.removeDuplicates();
            out << u"serial \"%1\" (%2): cannot be told apart: %3"_s.arg(f.key(), where.join(u", "_s), fault);
        }
        if (writings.size() > 1)
            out << u"serial %1: one handset stored in %2 writings: %3"_s.arg(f.key())
                       .arg(writings.size())
                       .arg(writings.join(u", "_s));
    }
}

// A warehouse move of one serial, in the order of its day.
struct Move {
    QString date, from, to;
};

// The warehouses a serial can be in after its last movement into stock put
// it in `in` on `day`, given the transfers of it dated that day or later.
// The ledger and the transfers keep no common order within a day, so a
// transfer of the same day may have come before that movement (from an
// earlier stay) or after it; every transfer of a later day came after and
// must start where the serial was. Empty when no order fits.
QSet<QString> placesAfter(const QString& in, const QString& day, const QList<Move>& moves) {
    qsizetype sameDay = 0;
    while (sameDay < moves.size() && moves[sameDay].date == day)
        ++sameDay;
    QSet<QString> out;
    for (qsizetype first = 0; first <= sameDay; ++first) {
        QString at = in;
        bool fits = true;
        for (qsizetype i = first; i < moves.size() && fits; ++i) {
            fits = moves[i].from == at;
            at = moves[i].to;
        }
        if (fits)
            out.insert(at);
    }
    return out;
}

// Each serial in stock where its last movement put it, and each serial whose
// last movement put it in stock still there. A serial's movements are its
// ledger rows (receipts and sales returns put it in, purchase returns and
// sales take it out) and the transfers, which only change its warehouse;
// stocktaking leaves serials alone. Transfer lines without a date are drafts
// (another computer's, or a save that never finished) and moved nothing.
void serialMoves(Db& db, QStringList& out) {
    // Only a serial whose last movement left it elsewhere, or that has been
    // transferred at all, is looked at closer; each lookup goes by its serial.
    // The transferred serials are one set, made once: the planner, finding
    // few transfer lines, would walk them all again for every serial.
    const Result inStock = db.query(
        u"select * from (select s.ch_id, s.spbh, s.ck, s.ghs, s.rq, z.bj, z.djh, z.spbh as zspbh, "
        u"z.ck as zck, z.ghs as zghs, z.kdrq, s.ch_id in (select ch_id from dbinfo where dbrq is not null) "
        u"as moved from spch s left join spzhd z on z.id=(select max(y.id) from spzhd y where "
        u"y.ch_id=s.ch_id)) "
        u"where bj is null or bj not in ('rk','ts') or spbh is not zspbh or ghs is not zghs or moved "
        u"or ck is not zck or (bj='rk' and rq < kdrq)"_s);
    for (const Row& r : inStock.rows) {
        const QString serial = r.text(u"ch_id");
        const QString bj = r.text(u"bj");
        if (bj.isEmpty()) {
            out << u"spch %1: no movement put it in stock"_s.arg(serial);
            continue;
        }
        const QString last = u"%1 %2"_s.arg(bj, r.text(u"djh"));
        if (bj != u"rk"_s && bj != u"ts"_s) {
            out << u"spch %1: in stock after %2 took it out"_s.arg(serial, last);
            continue;
        }
        // In stock since the day of its receipt (a return gives it the day the return was saved).
        if (bj == u"rk"_s && !r.isNull(u"rq") && r.text(u"rq") < r.text(u"kdrq"))
            out << u"spch %1: rq %2, before %3 received it on %4"_s.arg(serial, r.text(u"rq"), last,
                                                                        r.text(u"kdrq"));
        if (r.text(u"spbh") != r.text(u"zspbh") || r.text(u"ghs") != r.text(u"zghs"))
            out << u"spch %1: goods %2 from %3, %4 put in goods %5 from %6"_s.arg(
                serial, r.text(u"spbh"), r.text(u"ghs"), last, r.text(u"zspbh"), r.text(u"zghs"));
        QSet<QString> places{r.text(u"zck")};
        if (r.boolean(u"moved")) {
            QList<Move> moves;
            const QString since = r.text(u"kdrq");
            for (const Row& m :
                 db.query(
                       u"select d.dbrq, d.dcck, d.drck from dbinfo i join dbd d on d.dbid=i.dbid where "_s +
                           SerialIs(u"i.ch_id") + u" and i.dbrq is not null order by d.dbrq, d.id"_s,
                       SerialParamsOf(serial))
                     .rows)
                if (m.text(u"dbrq") >= since)
                    moves << Move{m.text(u"dbrq"), m.text(u"dcck"), m.text(u"drck")};
            if (!moves.isEmpty())
                places = placesAfter(r.text(u"zck"), since, moves);
        }
        if (places.isEmpty())
            out << u"spch %1: transfers after %2 do not start where it was"_s.arg(serial, last);
        else if (!places.contains(r.text(u"ck"))) {
            QStringList where = places.values();
            where.sort();
            out << u"spch %1: in %2, %3 and its transfers put it in %4"_s.arg(serial, r.text(u"ck"), last,
                                                                              where.join(u'/'));
        }
    }
    for (const Row& r :
         db.query(u"select z.ch_id, z.bj, z.djh from (select max(id) as last from spzhd where ch_id>'' "
                  u"group by ch_id) m join spzhd z on z.id=m.last where z.bj in ('rk','ts') and not exists "
                  u"(select 1 from spch s where s.ch_id=z.ch_id)"_s)
             .rows)
        out << u"spzhd %1: %2 %3 put it in stock, not in spch"_s.arg(r.text(u"ch_id"), r.text(u"bj"),
                                                                     r.text(u"djh"));
}

void money(Db& db, QStringList& out) {
    // Worked out to the last place here: the difference of two REALs near
    // the top of the range is off by more than half of it.
    for (const Split& s : Splits)
        EachRow(db,
                u"select %1, %2, %3, %4 from %5"_s.arg(S(s.key), S(s.due), S(s.done), S(s.open), S(s.table)),
                [&](const Cells& c) {
                    if (c.money(1) - c.money(2) - c.money(3) != Currency())
                        out << u"%1 %2: %3 %4 <> %5 %6 + %7 %8"_s.arg(
                            S(s.table), c.text(0), S(s.due), c.money(1).toString(), S(s.done),
                            c.money(2).toString(), S(s.open), c.money(3).toString());
                });
    for (const Twin& t : Twins) {
        const QString type = t.bookType ? u" and b.djlx='%1'"_s.arg(S(t.bookType)) : QString();
        for (const Row& r : db.query(u"select a.%1 as k from %2 a where not exists (select 1 from %3 b where "
                                     u"b.djid=a.%1%4)"_s.arg(S(t.key), S(t.table), S(t.book), type))
                                .rows)
            out << u"%1 %2: no %3 row"_s.arg(S(t.table), r.text(u"k"), S(t.book));
        QString differs;
        for (const char* c : t.cols)
            differs += u"%1abs(coalesce(a.%2,0)-coalesce(b.%2,0)) >= 0.00005"_s.arg(
                differs.isEmpty() ? QString() : u" or "_s, S(c));
        for (const Row& r : db.query(u"select a.%1 as k from %2 a join %3 b on b.djid=a.%1%4 where %5"_s.arg(
                                         S(t.key), S(t.table), S(t.book), type, differs))
                                .rows)
            out << u"%1 %2: differs from its %3 row"_s.arg(S(t.table), r.text(u"k"), S(t.book));
    }
    // Every return, price-protection or rebate book row belongs to a bill.
    for (const Twin& t : Twins) {
        if (!t.bookType)
            continue;
        const char* combined = S(t.book) == u"ghsytk"_s ? "ghsjbfldtemp" : "khjbfldtemp";
        for (const Row& r :
             db.query(
                   u"select b.djid, b.djlx from %1 b where not exists (select 1 from %2 a where a.%3=b.djid) "
                   u"and not exists (select 1 from %4 c where c.djid=b.djid)"_s.arg(S(t.book), S(t.table),
                                                                                    S(t.key), S(combined)))
                 .rows)
            out << u"%1 %2 (%3): no bill"_s.arg(S(t.book), r.text(u"djid"), r.text(u"djlx"));
    }
}

// The ledger as the rules that read it walk it: once for all of them. On a
// shop of some years one cold walk of the ledger costs seconds, and a walk
// of other tables in between puts it out of the page cache again.
enum LedgerColumn { Bj, Djh, Spbh, Ck, Ghs, Ch, Dj, Sl, Zje, Lr, Serial };

QString ledgerSql() {
    return u"select bj, djh, spbh, ck, ghs, trim(coalesce(ch_id,'')), dj, sl, zje, lr, ch_id from spzhd "
           u"order by id"_s;
}

// A rule's part of the walk: what it reads before, of each ledger row, and
// what it finds after. Findings of the reading before are kept to come out
// in their place.
class LedgerRule {
public:
    virtual ~LedgerRule() = default;
    virtual void row(const Cells& c) = 0; // columns as LedgerColumn names them
    virtual void finish(Db& db, QStringList& out) = 0;
};

bool isSale(const Cells& c) {
    const QByteArrayView bj = c.utf8(Bj);
    return bj == "xs" || bj == "ts";
}

// The bills the ledger rows of one mark name, in the order the ledger first
// names them; a row without a bill number names none that exists.
struct Named {
    KeyTable<char> bills;
    QList<qsizetype> inOrder; // entries of bills; -1: a row without a number
    bool unnumbered = false;

    void add(const Cells& c, int i) {
        if (c.isNull(i)) {
            if (!std::exchange(unnumbered, true))
                inOrder << -1;
            return;
        }
        const qsizetype known = bills.size();
        const qsizetype no = bills.insert(c.utf8(i));
        if (no == known)
            inOrder << no;
    }
};

class BillsRule : public LedgerRule {
public:
    BillsRule() {
        for (const Lines& b : Bills)
            if (b.ledgerMark)
                named_.emplace_back(QByteArrayView(b.ledgerMark), Named{});
    }
    void row(const Cells& c) override {
        for (auto& [mark, named] : named_)
            if (c.utf8(Bj) == mark)
                named.add(c, Djh);
    }
    void finish(Db& db, QStringList& out) override {
        for (const Lines& b : Bills) {
            QStringList withoutLedger;
            KeyTable<char> headers;
            const Named* ledger = nullptr;
            for (const auto& [mark, named] : named_)
                if (b.ledgerMark && mark == b.ledgerMark)
                    ledger = &named;
            EachRow(db,
                    u"select h.%1, exists (select 1 from %3 l where l.%4=h.%1) from %2 h"_s.arg(
                        S(b.number), S(b.header), S(b.lines), S(b.lineNumber)),
                    [&](const Cells& c) {
                        if (!c.integer(1))
                            out << u"%1 %2: no lines"_s.arg(S(b.header), c.text(0));
                        if (!ledger)
                            return;
                        if (c.isNull(0) || !ledger->bills.contains(c.utf8(0)))
                            withoutLedger << u"%1 %2: no ledger rows"_s.arg(S(b.header), c.text(0));
                        if (!c.isNull(0))
                            headers.insert(c.utf8(0));
                    });
            if (!ledger)
                continue;
            out << withoutLedger;
            for (qsizetype no : ledger->inOrder)
                if (no < 0 || !headers.contains(ledger->bills.key(no)))
                    out << u"spzhd %1 (%2): no bill"_s.arg(
                        no < 0 ? QString() : QString::fromUtf8(ledger->bills.key(no)), S(b.ledgerMark));
        }
    }

private:
    std::vector<std::pair<QByteArrayView, Named>> named_; // mark -> the bills its rows name
};

// Sales and returns write one commission row per line, signed as the ledger
// row: per bill both agree in quantity, amount and profit.
class CommissionBillsRule : public LedgerRule {
public:
    explicit CommissionBillsRule(Db& db) {
        EachRow(db, u"select dh, sl, zje, lr from ygz_tc_info"_s, [&](const Cells& c) {
            if (c.isNull(0)) { // belongs to no bill
                unnumbered_ = true;
                return;
            }
            Sides& s = bills_[c.utf8(0)];
            s.hasRows = true;
            add(s.rows, c, 1, 2, 3);
        });
    }
    void row(const Cells& c) override {
        if (!isSale(c))
            return;
        const Sides* s = nullptr;
        if (!c.isNull(Djh)) {
            Sides& number = bills_[c.utf8(Djh)];
            number.hasLedger = true;
            add(number.ledger, c, Sl, Zje, Lr);
            s = &number;
        }
        if (s && s->hasRows)
            return;
        // The sales and returns without commission rows, in the order the ledger first names them.
        const QByteArray& key = keyOf({c.isNull(Djh) ? "\0" : "=", c.utf8(Djh), c.utf8(Bj)}, '\0');
        if (!seen_.contains(key)) {
            seen_.insert(key);
            without_ << u"spzhd %1 (%2): no commission rows"_s.arg(c.text(Djh), c.text(Bj));
        }
    }
    void finish(Db&, QStringList& out) override {
        if (unnumbered_)
            out << u"ygz_tc_info : no sale or return"_s;
        Findings<QByteArray> found; // in the order of the bill numbers
        for (qsizetype i = 0; i < bills_.size(); ++i) {
            const Sides* it = &bills_.value(i);
            if (!it->hasRows || (it->hasLedger && it->rows == it->ledger))
                continue;
            found.add(bills_.key(i).toByteArray(), [&](const QByteArray& k) {
                const QString dh = QString::fromUtf8(k);
                if (!it->hasLedger)
                    return u"ygz_tc_info %1: no sale or return"_s.arg(dh);
                return u"ygz_tc_info %1: sl %2 zje %3 lr %4, ledger sl %5 zje %6 lr %7"_s.arg(
                    dh, QString::number(it->rows.sl), it->rows.zje.toString(), it->rows.lr.toString(),
                    QString::number(it->ledger.sl), it->ledger.zje.toString(), it->ledger.lr.toString());
            });
        }
        found.flush(out);
        out << without_;
    }

private:
    struct Side {
        qint64 sl = 0;
        Currency zje, lr;
        bool operator==(const Side&) const = default;
    };
    struct Sides {
        Side rows, ledger;
        bool hasRows = false, hasLedger = false;
    };
    static void add(Side& s, const Cells& c, int sl, int zje, int lr) {
        s.sl += c.integer(sl);
        s.zje += c.money(zje);
        s.lr += c.money(lr);
    }

    KeyTable<Sides> bills_;
    bool unnumbered_ = false;
    QSet<QByteArray> seen_;
    QStringList without_;
};

// A salesman's figures of the month as the rows of the month hold them.
struct Figures {
    qint64 sl = 0;
    // A salesman's month may pass what Currency holds and come back.
    MoneyTotal zje, lr, ztcje;
};

// The figures here and of the bills are summed row by row, exactly: a sum of
// REALs loses the last place near the top of the range.
QHash<QString, Figures> rowsOfMonth(Db& db, const QString& month) {
    QHash<QString, Figures> rows;
    EachRow(db, u"select jsr, sl, zje, lr, ztcje from ygz_tc_info where yf=?"_s, {month},
            [&](const Cells& c) {
                Figures& f = rows[c.text(0)];
                f.sl += c.integer(1);
                f.zje += c.money(2);
                f.lr += c.money(3);
                f.ztcje += c.money(4);
            });
    return rows;
}

// Each salesman's month as the bills of its days make it: quantity and
// amount from the saved sales lines (less the returned lines, which name the
// salesman of the sale), profit from their ledger rows. Against the
// commission rows filed under the month. False (and reported) when the
// month is no month.
bool rankingAgrees(Db& db, const QString& month, const QHash<QString, Figures>& rows, QStringList& out) {
    const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
    if (!first.isValid()) {
        out << u"ygz_tc_info: month \u201c%1\u201d is no month"_s.arg(month);
        return false;
    }
    const QVariantList days{first.toString(u"yyyy-MM-dd"_s), first.addMonths(1).toString(u"yyyy-MM-dd"_s)};
    QHash<QString, Figures> bills;
    const auto add = [&](const QString& sql, bool amounts) {
        EachRow(db, sql, days, [&](const Cells& c) {
            Figures& f = bills[c.text(0)];
            if (amounts) {
                f.sl += c.integer(1);
                f.zje += c.money(2);
            } else
                f.lr += c.money(1);
        });
    };
    add(u"select d.xsjsr, i.sl, i.zje from xsd d join xsinfo i on i.xsid=d.xsid where d.xsrq>=? and d.xsrq<? and "_s +
            dated("i.xsrq"),
        true);
    add(u"select i.gmjsr, -i.sl, -i.zje from xsthd d join xsthinfo i on i.tsid=d.tsid where d.tsrq>=? and "
        u"d.tsrq<? and "_s +
            dated("i.tsrq"),
        true);
    add(u"select d.xsjsr, z.lr from xsd d join spzhd z on z.djh=d.xsid and z.bj='xs' where d.xsrq>=? and d.xsrq<?"_s,
        false);
    // A return's ledger rows are per goods item: they go to the salesman of its lines of that item.
    add(u"select (select min(i.gmjsr) from xsthinfo i where i.tsid=z.djh and i.spbh=z.spbh and "_s +
            dated("i.tsrq") +
            u"), z.lr from xsthd d join spzhd z on z.djh=d.tsid and z.bj='ts' where d.tsrq>=? and d.tsrq<?"_s,
        false);
    QStringList names = bills.keys() + rows.keys();
    names.removeDuplicates();
    names.sort();
    for (const QString& name : names) {
        const Figures f = rows.value(name), b = bills.value(name);
        if (f.sl != b.sl || f.zje != b.zje || f.lr != b.lr)
            out << u"ygz_tc_info %1 %2: sl %3 zje %4 lr %5, its bills sl %6 zje %7 lr %8"_s.arg(
                month, name, QString::number(f.sl), f.zje.toString(), f.lr.toString(), QString::number(b.sl),
                b.zje.toString(), b.lr.toString());
    }
    return true;
}

void commissionRankings(Db& db, QStringList& out) {
    for (const Row& m : db.query(u"select yf as m from ygz_tc_info group by yf union "
                                 u"select substr(rq,1,7) from ygz_tc_info group by substr(rq,1,7)"_s)
                            .rows) {
        const QString month = m.text(u"m");
        rankingAgrees(db, month, rowsOfMonth(db, month), out);
    }
}

// Each key's figures over the whole commission ledger, as the triggers of
// a table of kept totals keep them for a ranking: the rows with a key
// grouped by it, counted, their quantities and each amount summed row by
// row, exactly. A total is kept as whole ten-thousandths and what the values
// held beyond four places. A key without ledger rows has no row.
struct KeptTotals {
    QString table, key;
    int amounts; // the first of the ledger's amounts below that it keeps
};

// The salesmen's totals, for the salesman ranking, the customers', for the
// customer ranking, and the goods items', for the goods ranking: all three
// worked out in one walk of the ledger.
void rankingTotals(Db& db, QStringList& out) {
    constexpr int Amount = 6;
    static const QStringList Amounts{u"zje"_s, u"lr"_s, u"gdtcje"_s, u"sjtcje"_s, u"lrtcje"_s, u"ztcje"_s};
    const KeptTotals kept[] = {{u"ygz_tc_jsr"_s, u"jsr"_s, Amount}, {u"ygz_tc_kh"_s, u"khmc"_s, 2},
                               {u"ygz_tc_sp"_s, u"spbh"_s, Amount}};
    constexpr int Keys = int(std::size(kept)), First = Keys + 1;
    struct Totals {
        qint64 n = 0, sl = 0;
        MoneyTotal sums[Amount];
        // What the rows hold beyond four places, where any does.
        double rests[Amount] = {};
        bool past[Amount] = {};
    };
    KeyTable<Totals> ledgers[Keys];
    QStringList keys;
    for (const KeptTotals& k : kept)
        keys << k.key;
    // A quantity is whole as stored: the triggers add what a row holds, a
    // fraction included, and the rankings show it.
    const auto whole = [](const Cells& c, int at) { return c.type(at) == SQLITE_INTEGER; };
    EachRow(db, u"select %1, sl, %2, id from ygz_tc_info"_s.arg(keys.join(u", "_s), Amounts.join(u", "_s)),
            [&](const Cells& c) {
                if (!whole(c, Keys) && !c.isNull(Keys))
                    out << u"ygz_tc_info %1: sl %2, no whole number"_s.arg(c.text(First + Amount),
                                                                           c.text(Keys));
                Currency money[Amount];
                double rest[Amount];
                bool real[Amount];
                for (int i = 0; i < Amount; ++i) {
                    money[i] = c.money(First + i);
                    real[i] = c.type(First + i) == SQLITE_FLOAT;
                    rest[i] = real[i] ? c.real(First + i) - money[i].toDouble() : 0;
                }
                for (int k = 0; k < Keys; ++k) {
                    if (c.isNull(k))
                        continue;
                    Totals& t = ledgers[k][c.utf8(k)];
                    ++t.n;
                    t.sl += c.integer(Keys);
                    for (int i = 0; i < kept[k].amounts; ++i) {
                        t.sums[i] += money[i];
                        if (real[i]) {
                            t.rests[i] += rest[i];
                            t.past[i] = t.past[i] || rest[i] != 0;
                        }
                    }
                }
            });
    for (int k = 0; k < Keys; ++k) {
        const QString& table = kept[k].table;
        const QStringList amounts = Amounts.first(kept[k].amounts);
        const KeyTable<Totals>& ledger = ledgers[k];
        QString columns = kept[k].key + u", n, sl"_s;
        for (const QString& a : amounts)
            columns += u", %1_w, %1_r, %1_h"_s.arg(a);
        QSet<QByteArray> seen;
        EachRow(db, u"select %1 from %2 order by %3"_s.arg(columns, table, kept[k].key), [&](const Cells& c) {
            seen.insert(c.utf8(0).toByteArray());
            const QString name = u"%1 %2"_s.arg(table, c.text(0));
            const Totals* t = ledger.find(c.utf8(0));
            if (!t) {
                out << u"%1: no ygz_tc_info rows"_s.arg(name);
                return;
            }
            if (!whole(c, 1) || !whole(c, 2) || c.integer(1) != t->n || c.integer(2) != t->sl)
                out << u"%1: n %2 sl %3, its ygz_tc_info rows %4 and sl %5"_s.arg(name)
                           .arg(c.text(1))
                           .arg(c.text(2))
                           .arg(t->n)
                           .arg(t->sl);
            for (int i = 0; i < amounts.size(); ++i) {
                // A part the engine turned into a REAL lost its ten-thousandths.
                const int w = 3 + 3 * i, r = w + 1, h = w + 2;
                if (c.type(w) != SQLITE_INTEGER || c.type(h) != SQLITE_INTEGER) {
                    out << u"%1: %2 kept as %3 and %4, no longer whole ten-thousandths"_s.arg(
                        name, amounts[i], c.text(w), c.text(h));
                    continue;
                }
                // Whole ten-thousandths below the carry, and a rest only where
                // a row holds more than four places: the next addition works
                // from the parts as they are, and a part out of its range
                // carries wrong or passes 64 bits.
                if (c.integer(w) <= -KeptCarry || c.integer(w) >= KeptCarry)
                    out << u"%1: %2_w %3, at or past the carry %4"_s.arg(name, amounts[i], c.text(w))
                               .arg(KeptCarry);
                const double rest = c.type(r) == SQLITE_NULL ? 0 : c.real(r);
                if (!t->past[i] ? c.type(r) == SQLITE_NULL || rest != 0 : std::abs(rest - t->rests[i]) > 1e-9)
                    out << u"%1: %2_r %3, its ygz_tc_info rows hold %4 beyond four places"_s.arg(
                        name, amounts[i], c.text(r), QString::number(t->rests[i], 'g', 6));
                MoneyTotal total;
                total.addRaw(__int128{c.integer(h)} * KeptCarry + c.integer(w));
                total += c.money(r);
                if (total != t->sums[i])
                    out << u"%1: %2 %3, its ygz_tc_info rows %4"_s.arg(name, amounts[i], total.toString(),
                                                                       t->sums[i].toString());
            }
        });
        for (qsizetype i = 0; i < ledger.size(); ++i)
            if (!seen.contains(ledger.key(i).toByteArray()))
                out << u"ygz_tc_info %1: %2 rows, no %3 row"_s.arg(QString::fromUtf8(ledger.key(i)))
                           .arg(ledger.value(i).n)
                           .arg(table);
    }
}

// ---- Figures recomputed from the rows that produce them ----------------------
//
// The rules below never compare a row with a copy of itself: each figure is
// worked out again from the movements, lines and records it comes from, with
// the same formulas and the same single rounding as the saves use.

// Each holding (goods, warehouse, supplier) is the sum of every saved
// movement into and out of it: receipts in and purchase returns out (their
// ledger rows carry the signed quantity), sales out and sales returns in
// (their rows count what left the shop), dated transfer lines out of the
// source and into the destination, and the differences of saved counts.
// Whether a holding may be below zero is another rule's business.
class HoldingsRule : public LedgerRule {
public:
    void row(const Cells& c) override {
        const QByteArrayView bj = c.utf8(Bj);
        const bool in = bj == "rk" || bj == "tk";
        if (in || bj == "xs" || bj == "ts")
            moved_[keyOf(c, {Spbh, Ck, Ghs})] += in ? c.integer(Sl) : -c.integer(Sl);
    }
    void finish(Db& db, QStringList& out) override {
        const auto add = [&](const QString& sql) {
            EachRow(db, sql, [&](const Cells& c) { moved_[keyOf(c, {0, 1, 2})] += c.integer(3); });
        };
        add(u"select i.spbh, d.dcck, i.ghs, -sum(i.sl) from dbinfo i join dbd d on d.dbid=i.dbid "
            u"where "_s +
            dated("i.dbrq") + u" group by i.spbh, d.dcck, i.ghs"_s);
        add(u"select i.spbh, d.drck, i.ghs, sum(i.sl) from dbinfo i join dbd d on d.dbid=i.dbid "
            u"where "_s +
            dated("i.dbrq") + u" group by i.spbh, d.drck, i.ghs"_s);
        add(u"select i.spbh, p.pdck, i.ghs, sum(i.yksl) from pddinfo i join pdd p on p.pddh=i.pddh "
            u"where "_s +
            dated("i.pdrq") + u" group by i.spbh, p.pdck, i.ghs"_s);
        QHash<QByteArray, qint64> held;
        EachRow(db, u"select spbh, ck, ghs, sum(rksl) from sprkinfo group by spbh, ck, ghs"_s,
                [&](const Cells& c) {
                    held[keyOf(c, {0, 1, 2})] = c.integer(3);
                });
        Findings found;
        for (qsizetype i = 0; i < moved_.size(); ++i)
            if (!held.contains(moved_.key(i).toByteArray()) && moved_.value(i) != 0)
                found.add(QString::fromUtf8(moved_.key(i)), [&](const QString& k) {
                    return u"sprkinfo %1: no holding, its movements %2"_s.arg(k).arg(moved_.value(i));
                });
        found.flush(out);
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            const qint64* moved = moved_.find(it.key());
            if (it.value() != (moved ? *moved : 0))
                found.add(QString::fromUtf8(it.key()), [&](const QString& k) {
                    return u"sprkinfo %1: rksl %2, its movements %3"_s.arg(k)
                        .arg(it.value())
                        .arg(moved ? *moved : 0);
                });
        }
        found.flush(out);
        // A dated line moved stock; without its bill nothing says from where.
        for (const Row& r : db.query(u"select i.id, i.dbid from dbinfo i where "_s + dated("i.dbrq") +
                                     u" and not exists (select 1 from dbd d where d.dbid=i.dbid)"_s)
                                .rows)
            out << u"dbinfo %1 (%2): no bill"_s.arg(r.text(u"id"), r.text(u"dbid"));
        for (const Row& r : db.query(u"select i.id, i.pddh from pddinfo i where "_s + dated("i.pdrq") +
                                     u" and not exists (select 1 from pdd p where p.pddh=i.pddh)"_s)
                                .rows)
            out << u"pddinfo %1 (%2): no bill"_s.arg(r.text(u"id"), r.text(u"pddh"));
    }

private:
    KeyTable<qint64> moved_; // goods/warehouse/supplier -> quantity
};

// A bill that moves stock: its saved lines, what its header is due, and the
// ledger rows its save wrote.
struct StockBill {
    const char* header;
    const char* number;
    const char* due;
    const char* lines;
    const char* lineDate;
    const char* price;     // null: the line may carry a discount it does not keep
    bool priced;           // the line's amount is its price × quantity
    const char* warehouse; // the line's
    const char* supplier;  // the line's; null: a return line splits over suppliers
    const char* ledgerMark;
    int sign; // ledger quantity and amount = sign × the line's
};

const StockBill StockBills[] = {
    {"rkd", "rkid", "yfje", "rkinfo", "rkrq", "jhj", true, "ck", "ghs", "rk", 1},
    {"thd", "thid", "ytje", "thinfo", "thrq", "dj", true, "ck", "ghs", "tk", -1},
    {"xsd", "xsid", "ysje", "xsinfo", "xsrq", nullptr, false, "chck", "ghs", "xs", 1},
    // A return line refunds its price × quantity, or its share of what was
    // paid (judged with the parts it was taken from).
    {"xsthd", "tsid", "yfje", "xsthinfo", "tsrq", "dj", false, "shck", nullptr, "ts", -1},
};

// What one side says of a goods item of a bill.
struct Sums {
    qint64 sl = 0;
    Currency zje, value; // value: Σ price × quantity
    bool operator==(const Sums&) const = default;
};

QString sumsText(const Sums& s) {
    return u"sl %1 zje %2 dj×sl %3"_s.arg(s.sl).arg(s.zje.toString(), s.value.toString());
}

class BillLinesRule : public LedgerRule {
public:
    explicit BillLinesRule(Db& db) {
        for (const StockBill& b : StockBills)
            kinds_.push_back(readLines(db, b));
    }
    void row(const Cells& c) override {
        for (Kind& k : kinds_) {
            if (c.utf8(Bj) != k.bill->ledgerMark)
                continue;
            const QByteArray& key = keyOf({c.utf8(Djh), c.utf8(Spbh), c.utf8(Ck),
                                           k.bill->supplier ? c.utf8(Ghs) : QByteArrayView(), c.utf8(Ch)});
            Sums& s = k.sums[key].ledger;
            const qint64 sl = c.integer(Sl);
            s.sl += sl;
            s.zje += c.money(Zje);
            s.value += c.money(Dj) * sl;
        }
    }
    void finish(Db&, QStringList& out) override {
        for (const Kind& k : kinds_) {
            out << k.found;
            Findings found;
            for (qsizetype i = 0; i < k.sums.size(); ++i)
                if (const Sides* it = &k.sums.value(i); !(it->lines == it->ledger))
                    found.add(QString::fromUtf8(k.sums.key(i)), [&](const QString& key) {
                        return u"spzhd %1 (%2): %3, its lines %4"_s.arg(
                            key, S(k.bill->ledgerMark), sumsText(it->ledger), sumsText(it->lines));
                    });
            found.flush(out);
        }
    }

private:
    struct Sides {
        Sums lines, ledger;
    };
    struct Kind {
        const StockBill* bill;
        KeyTable<Sides> sums; // bill/goods/warehouse/supplier/serial
        QStringList found;    // from its lines and headers
    };

    static Kind readLines(Db& db, const StockBill& b) {
        Kind k{&b, {}, {}};
        // Each bill's lines' total, and whether its header was seen.
        KeyTable<std::pair<Currency, bool>> lineTotals;
        EachRow(db,
                u"select id, %1, spbh, %2, sl, zje, %3, %4, trim(coalesce(ch_id,'')) from %5 "
                u"where coalesce(%6,'')<>''"_s.arg(S(b.number), b.price ? S(b.price) : u"dj"_s,
                                                   S(b.warehouse), b.supplier ? S(b.supplier) : u"''"_s,
                                                   S(b.lines), S(b.lineDate)),
                [&](const Cells& c) {
                    const Currency price = c.money(3);
                    const qint64 sl = c.integer(4);
                    const Currency amount = c.money(5);
                    if (b.priced && price * sl != amount)
                        k.found << u"%1 %2 (%3): zje %4, %5 × sl %6"_s.arg(S(b.lines), c.text(0), c.text(1),
                                                                           amount.toString(), S(b.price),
                                                                           (price * sl).toString());
                    lineTotals[c.utf8(1)].first += amount;
                    Sums& s = k.sums[keyOf(c, {1, 2, 6, 7, 8})].lines;
                    s.sl += b.sign * sl;
                    s.zje += amount * b.sign;
                    s.value += price * sl * b.sign;
                });
        EachRow(db, u"select %1, %2 from %3"_s.arg(S(b.number), S(b.due), S(b.header)), [&](const Cells& c) {
            auto& total = lineTotals[c.utf8(0)];
            total.second = true;
            if (c.money(1) != total.first)
                k.found << u"%1 %2: %3 %4, its lines %5"_s.arg(S(b.header), c.text(0), S(b.due),
                                                               c.money(1).toString(), total.first.toString());
        });
        QStringList orphans;
        for (qsizetype i = 0; i < lineTotals.size(); ++i)
            if (!lineTotals.value(i).second)
                orphans << QString::fromUtf8(lineTotals.key(i));
        orphans.sort();
        for (const QString& no : orphans)
            k.found << u"%1 (%2): saved lines without a bill"_s.arg(S(b.lines), no);
        return k;
    }

    std::vector<Kind> kinds_;
};

// Price protection and rebate bills: each line's amount from its prices, and
// the bill's amount due (kept on the row both kinds share) from its lines.
struct PpLines {
    const char* combined;
    const char* due;
    const char* lines;
    const char* oldPrice; // null: a rebate line, amount = per unit × quantity to the cent
    const char* newPrice;
};

const PpLines PpBills[] = {
    {"ghsjbfldtemp", "ytje", "ghsjbinfo", "yjj", "xjj"},
    {"ghsjbfldtemp", "ytje", "ghsflinfo", nullptr, nullptr},
    {"khjbfldtemp", "yfje", "khjbinfo", "ysj", "xsj"},
    {"khjbfldtemp", "yfje", "khflinfo", nullptr, nullptr},
};

void ppLines(Db& db, QStringList& out) {
    QHash<QString, QHash<QString, Currency>> totals; // combined table -> bill -> its lines
    for (const PpLines& p : PpBills) {
        QHash<QString, Currency>& bills = totals[S(p.combined)];
        const QString prices =
            p.oldPrice ? u"%1 as old, %2 as new, djc"_s.arg(S(p.oldPrice), S(p.newPrice)) : u"dj"_s;
        for (const Row& r :
             db.query(u"select id, djid, sl, zje, %1 from %2 where coalesce(kdrq,'')<>''"_s.arg(prices,
                                                                                                S(p.lines)))
                 .rows) {
            const qint64 sl = r.integer(u"sl");
            Currency expected;
            if (p.oldPrice) {
                const Currency difference = r.money(u"old") - r.money(u"new");
                if (r.money(u"djc") != difference)
                    out << u"%1 %2 (%3): djc %4, %5 - %6 = %7"_s.arg(
                        S(p.lines), r.text(u"id"), r.text(u"djid"), r.money(u"djc").toString(), S(p.oldPrice),
                        S(p.newPrice), difference.toString());
                expected = difference * sl;
            } else {
                // To the cent, unless that cent lies past what the file keeps.
                const Currency exact = r.money(u"dj") * sl;
                expected = exact.rounded(2).storable() ? exact.rounded(2) : exact;
            }
            if (r.money(u"zje") != expected)
                out << u"%1 %2 (%3): zje %4, its prices give %5"_s.arg(
                    S(p.lines), r.text(u"id"), r.text(u"djid"), r.money(u"zje").toString(),
                    expected.toString());
            bills[r.text(u"djid")] += r.money(u"zje");
        }
    }
    for (const char* combined : {"ghsjbfldtemp", "khjbfldtemp"}) {
        const QHash<QString, Currency>& bills = totals[S(combined)];
        const char* due = S(combined) == u"ghsjbfldtemp"_s ? "ytje" : "yfje";
        QSet<QString> seen;
        for (const Row& r : db.query(u"select djid, %1 as due from %2"_s.arg(S(due), S(combined))).rows) {
            seen.insert(r.text(u"djid"));
            if (r.money(u"due") != bills.value(r.text(u"djid")))
                out << u"%1 %2: %3 %4, its lines %5"_s.arg(S(combined), r.text(u"djid"), S(due),
                                                           r.money(u"due").toString(),
                                                           bills.value(r.text(u"djid")).toString());
        }
        for (auto it = bills.cbegin(); it != bills.cend(); ++it)
            if (!seen.contains(it.key()))
                out << u"%1 (%2): saved lines without a bill"_s.arg(S(combined), it.key());
    }
}

// What each bill has had settled is the sum of its money records: the part
// its save settled and every settlement since. A bill settled in cash has at
// least one record (a cash bill of 0 too); a record names a bill that exists.
struct Records {
    const char* bill;
    const char* number;
    const char* done;
    const char* mode;
    const char* records;
    const char* amount;
    const char* billColumn;
};

const Records MoneyRecords[] = {
    {"rkd", "rkid", "yf", "fkfs", "ghsyfkinfo", "fkje", "rkid"},
    {"xsd", "xsid", "ys", "fkfs", "khyskinfo", "skje", "xsid"},
    {"ghsytk", "djid", "yt", "tkfs", "ghsytkinfo", "tkje", "djid"},
    {"khyfk", "djid", "yf", "fkfs", "khyfkinfo", "fkje", "djid"},
};

void moneyRecords(Db& db, QStringList& out) {
    for (const Records& m : MoneyRecords) {
        // Summed here, exactly: a sum of REALs loses the last place near the
        // top of the range.
        QHash<QString, std::pair<Currency, qint64>> paid;
        EachRow(db, u"select %1, %2 from %3"_s.arg(S(m.billColumn), S(m.amount), S(m.records)),
                [&](const Cells& c) {
                    auto& p = paid[c.text(0)];
                    p.first += c.money(1);
                    ++p.second;
                });
        QSet<QString> bills;
        for (const Row& r : db.query(u"select %1 as no, %2 as done, %3 as mode from %4"_s.arg(
                                         S(m.number), S(m.done), S(m.mode), S(m.bill)))
                                .rows) {
            const QString no = r.text(u"no");
            bills.insert(no);
            const auto p = paid.value(no);
            if (r.money(u"done") != p.first)
                out << u"%1 %2: %3 %4, its %5 rows %6"_s.arg(
                    S(m.bill), no, S(m.done), r.money(u"done").toString(), S(m.records), p.first.toString());
            if (r.text(u"mode") == PayCash && p.second == 0)
                out << u"%1 %2: settled in cash, no %3 row"_s.arg(S(m.bill), no, S(m.records));
        }
        for (auto it = paid.cbegin(); it != paid.cend(); ++it)
            if (!bills.contains(it.key()))
                out << u"%1 (%2): no bill %3"_s.arg(S(m.records), it.key(), S(m.bill));
    }
    // The mode says how much is open: cash leaves nothing open.
    for (const auto& [table, key, mode, open] : {std::array<const char*, 4>{"rkd", "rkid", "fkfs", "wfje"},
                                                 {"thd", "thid", "tkfs", "wtje"},
                                                 {"xsd", "xsid", "fkfs", "wsje"},
                                                 {"xsthd", "tsid", "fkfs", "wfje"},
                                                 {"ghsytk", "djid", "tkfs", "wtje"},
                                                 {"khyfk", "djid", "fkfs", "wfje"},
                                                 {"ghsjbfldtemp", "djid", "tkfs", "wtje"},
                                                 {"khjbfldtemp", "djid", "fkfs", "wfje"}})
        for (const Row& r :
             db.query(
                   u"select %1 as k, %2 as mode, %3 as open from %4 where %2 is null or %2 not in (?,?) or "
                   u"(%2=? and abs(coalesce(%3,0)) >= 0.00005)"_s.arg(S(key), S(mode), S(open), S(table)),
                   {PayOnAccount.toString(), PayCash.toString(), PayCash.toString()})
                 .rows)
            out << u"%1 %2: %3 \u201c%4\u201d with %5 %6 open"_s.arg(
                S(table), r.text(u"k"), S(mode), r.text(u"mode"), S(open), r.money(u"open").toString());
}

// A party's running account holds the sums of its bills' due, done and open.
struct Account {
    const char* table;
    const char* party;
    const char* cols[3];
    const char* bills;
    const char* billParty;
    const char* billCols[3];
};

const Account Accounts[] = {
    {"ghsyfyt", "ghs", {"yfje", "yf", "wfje"}, "rkd", "ghs", {"yfje", "yf", "wfje"}},
    {"ghsyfyt", "ghs", {"ytje", "yt", "wtje"}, "ghsytk", "ghs", {"ytje", "yt", "wtje"}},
    {"khysyf", "khmc", {"ysje", "ys", "wsje"}, "xsd", "khmc", {"ysje", "ys", "wsje"}},
    {"khysyf", "khmc", {"yfje", "yf", "wfje"}, "khyfk", "khmc", {"yfje", "yf", "wfje"}},
};

void runningAccounts(Db& db, QStringList& out) {
    using Three = std::array<Currency, 3>;
    const auto sums = [&](const char* table, const char* party, const char* const cols[3]) {
        QMap<QString, Three> m;
        EachRow(
            db,
            u"select %1, %2, %3, %4 from %5"_s.arg(S(party), S(cols[0]), S(cols[1]), S(cols[2]), S(table)),
            [&](const Cells& c) {
                Three& t = m[c.text(0)];
                for (int i = 0; i < 3; ++i)
                    t[i] += c.money(i + 1);
            });
        return m;
    };
    const auto text = [](const Three& t) {
        return u"%1/%2/%3"_s.arg(t[0].toString(), t[1].toString(), t[2].toString());
    };
    for (const Account& a : Accounts) {
        const QMap<QString, Three> rows = sums(a.table, a.party, a.cols);
        const QMap<QString, Three> bills = sums(a.bills, a.billParty, a.billCols);
        const QString cols = u"%1/%2/%3"_s.arg(S(a.cols[0]), S(a.cols[1]), S(a.cols[2]));
        for (auto it = bills.cbegin(); it != bills.cend(); ++it)
            if (!rows.contains(it.key()))
                out << u"%1 %2: no row, %3 of its %4 %5"_s.arg(S(a.table), it.key(), cols, S(a.bills),
                                                               text(it.value()));
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (it.value() != bills.value(it.key()))
                out << u"%1 %2: %3 %4, its %5 %6"_s.arg(S(a.table), it.key(), cols, text(it.value()),
                                                        S(a.bills), text(bills.value(it.key())));
    }
    for (const auto& [table, party] : {std::pair{"ghsyfyt", "ghs"}, std::pair{"khysyf", "khmc"}})
        for (const Row& r :
             db.query(u"select %1 as p from %2 group by %1 having count(*) > 1"_s.arg(S(party), S(table)))
                 .rows)
            out << u"%1 %2: several rows"_s.arg(S(table), r.text(u"p"));
}

// A commission line's key: bill, goods, quantity, price, amount (cells 0
// to 4) and salesman, as their texts would be joined, but with money as its
// raw figure; read back into text only for what is reported.
const QByteArray& lineKey(const Cells& c, QByteArrayView salesman) {
    char price[24], amount[24];
    const auto number = [](char* to, const Currency& m) {
        return QByteArrayView(to, std::to_chars(to, to + 24, m.raw()).ptr);
    };
    return keyOf(
        {c.utf8(0), c.utf8(1), c.utf8(2), number(price, c.money(3)), number(amount, c.money(4)), salesman},
        '\0');
}

constexpr __int128 PercentScale = __int128{Currency::Scale} * 100;

using Amounts = std::array<Currency, 4>; // gdtcje, sjtcje, lrtcje, ztcje

// What a sale's commission row earned, the first row of its bill, goods,
// quantity, salesman and amount: what a return of the line takes back.
struct Earned {
    bool seen = false;
    Amounts amounts{};
    bool rated = false; // the row kept its rates
    Currency gdtc, sjtc, lrtc;
};

const QByteArray& earnedKey(QByteArrayView sale, QByteArrayView goods, qint64 sl, QByteArrayView salesman,
                            Currency zje) {
    char quantity[24], amount[24];
    return keyOf({sale, goods, QByteArrayView(quantity, std::to_chars(quantity, quantity + 24, sl).ptr), salesman,
                  QByteArrayView(amount, std::to_chars(amount, amount + 24, zje.raw()).ptr)},
                 '\0');
}

// Between 0 and `limit` on the side of what was earned; 0 when `limit` lies
// on the other side, or nothing was earned.
Currency towards(Currency x, Currency limit, Currency earned) {
    if (earned > Currency())
        return std::clamp(x, Currency(), std::max(limit, Currency()));
    if (earned < Currency())
        return std::clamp(x, std::min(limit, Currency()), Currency());
    return Currency();
}

// The parts of the saved return lines (xsthjl) and the sold lines they came
// back from, to work out again what each part took back of the commission:
// once k of a sold line's n pieces are back, k/n of what the sale earned in
// each part, rounded once, less what the earlier parts took; never against
// what was earned nor past it. The total so far is what the parts have
// taken, the sale's own total once every piece is back.
class TakenBack {
public:
    struct Part {
        qint64 id = 0;   // its xsthjl row
        qint64 sold = 0; // xsjl id
        qsizetype line = 0;
        bool serial = false;
        qint64 sl = 0;
        Currency zje;
        std::optional<Currency> serialPaid;
        std::optional<Amounts> amounts;
    };
    struct Line {
        QByteArray key, sale, goods, salesman;
        Amounts stored{}; // signed as its commission row
        bool complete = true; // every part kept what it took back
        std::vector<qsizetype> parts;
    };
    std::vector<Part> parts; // in the order their returns were saved
    std::vector<Line> lines;

    explicit TakenBack(Db& db) {
        QHash<qint64, qsizetype> lineOf;
        EachRow(db,
                u"select t.tsid, t.spbh, -t.sl, t.dj, -t.zje, t.gmjsr, t.id, j.xsjlid, j.sl, j.zje, "
                u"j.gdtcje, j.sjtcje, j.lrtcje, j.ztcje, t.xsid, trim(coalesce(t.ch_id,''))<>'', case when "
                u"trim(coalesce(t.ch_id,''))<>'' then (select i.zje from xsinfo i where i.ch_id=t.ch_id and "
                u"i.xsid=t.xsid and coalesce(i.xsrq,'')<>'' order by i.id limit 1) end, j.id from xsthjl j "
                u"join xsthinfo t on t.id=j.thmxid where coalesce(t.tsrq,'')<>'' order by "_s +
                    partsInSaveOrder("j"),
                [&](const Cells& c) {
                    auto at = lineOf.find(c.integer(6));
                    if (at == lineOf.end()) {
                        at = lineOf.insert(c.integer(6), qsizetype(lines.size()));
                        Line& l = lines.emplace_back();
                        l.key = lineKey(c, c.utf8(5));
                        l.sale = c.utf8(14).toByteArray();
                        l.goods = c.utf8(1).toByteArray();
                        l.salesman = c.utf8(5).toByteArray();
                    }
                    Line& l = lines[*at];
                    Part& p = parts.emplace_back();
                    p.id = c.integer(17);
                    p.sold = c.integer(7);
                    p.line = *at;
                    p.serial = c.integer(15) != 0;
                    p.sl = c.integer(8);
                    p.zje = c.money(9);
                    if (!c.isNull(16))
                        p.serialPaid = c.money(16);
                    if (c.isNull(10) || c.isNull(11) || c.isNull(12) || c.isNull(13))
                        l.complete = false;
                    else {
                        p.amounts = Amounts{c.money(10), c.money(11), c.money(12), c.money(13)};
                        for (int i = 0; i < 4; ++i)
                            l.stored[i] -= (*p.amounts)[i];
                    }
                    l.parts.push_back(qsizetype(parts.size()) - 1);
                    if (!p.serial)
                        ofSold_[p.sold].push_back(qsizetype(parts.size()) - 1);
                });
        // What each sold line was sold for: what is left of it and every part
        // taken from it.
        EachRow(db, u"select id, xsjsr, sl, zje from xsjl where id in (select xsjlid from xsthjl)"_s,
                [&](const Cells& c) {
                    Sold& s = sold_[c.integer(0)];
                    s.salesman = c.utf8(1).toByteArray();
                    s.sl = s.left = c.integer(2);
                    s.zje = c.money(3);
                    for (qsizetype i : ofSold_.value(c.integer(0))) {
                        s.sl += parts[i].sl;
                        s.zje += parts[i].zje;
                    }
                });
    }

    // What line `line` took back by the rule, signed as what its sales
    // earned; none when a part of it or of its sold lines' earlier returns
    // is not kept, or what its sale earned is not known.
    std::optional<Amounts> recompute(qsizetype line, const KeyTable<Earned>& earned) const {
        const Line& l = lines[line];
        Amounts total{};
        for (qsizetype at : l.parts) {
            const Part& p = parts[at];
            const Earned* e = earnedBy(p, earned);
            if (!p.amounts || !e)
                return std::nullopt;
            qint64 sold = 1, back = p.sl;
            Amounts took{};
            if (!p.serial) {
                sold = sold_.value(p.sold).sl;
                for (qsizetype i : ofSold_.value(p.sold)) {
                    if (i >= at)
                        break;
                    if (!parts[i].amounts)
                        return std::nullopt;
                    back += parts[i].sl;
                    for (int k = 0; k < 4; ++k)
                        took[k] += (*parts[i].amounts)[k];
                }
            }
            const bool all = back >= sold;
            const Amounts& earnt = e->amounts;
            Amounts now{};
            Currency soFar;
            for (int k = 0; k < 3; ++k) {
                const Currency share =
                    all ? earnt[k] : Currency::fromRaw(roundHalfEven(__int128{earnt[k].raw()} * back, sold));
                now[k] = towards(share - took[k], earnt[k] - took[k], earnt[k]);
                soFar += took[k] + now[k];
            }
            now[3] = towards((all ? earnt[3] : soFar) - took[3], earnt[3] - took[3], earnt[3]);
            for (int k = 0; k < 4; ++k)
                total[k] += now[k];
        }
        return total;
    }

    // What the sale of line `line`'s first part earned; none when unknown.
    const Earned* saleEarned(qsizetype line, const KeyTable<Earned>& earned) const {
        return lines[line].parts.empty() ? nullptr : earnedBy(parts[lines[line].parts.front()], earned);
    }

    // A part takes back of the fixed amount, of each percentage and of the
    // total nothing or some of what its sale earned there, never against
    // it: a part of the sale's sign would pay the salesman again for goods
    // that came back, a piece taken back below its cost included.
    QStringList wrongSigns(qsizetype line, const KeyTable<Earned>& earned) const {
        const auto sign = [](Currency c) { return c > Currency() ? 1 : c < Currency() ? -1 : 0; };
        QStringList found;
        const Line& l = lines[line];
        for (qsizetype at : l.parts) {
            const Part& p = parts[at];
            const Earned* e = earnedBy(p, earned);
            if (!p.amounts || !e)
                continue;
            const Amounts& took = *p.amounts;
            bool wrong = false;
            for (int k = 0; k < 4; ++k)
                wrong = wrong || (!took[k].isZero() && sign(took[k]) != sign(e->amounts[k]));
            if (wrong)
                found << u"xsthjl %1 (%2): took back gdtcje/sjtcje/lrtcje/ztcje %3, its sale earned %4"_s.arg(
                    QString::number(p.id), QString::fromUtf8(l.key.left(l.key.indexOf('\0'))), text(took),
                    text(e->amounts));
        }
        return found;
    }

    // What every rule keeps: with the parts saved before it, a part has taken
    // back of each amount no more than its sale earned there (nor anything
    // against it). An earlier version's rule may have taken another share.
    QStringList beyondEarned(qsizetype line, const KeyTable<Earned>& earned) const {
        QStringList found;
        for (qsizetype at : lines[line].parts) {
            const Part& p = parts[at];
            const Earned* e = earnedBy(p, earned);
            if (!e)
                continue;
            Amounts took{};
            bool whole = true;
            for (qsizetype i : p.serial ? std::vector<qsizetype>{at} : ofSold_.value(p.sold)) {
                if (i > at)
                    break;
                whole = whole && parts[i].amounts;
                if (whole)
                    for (int k = 0; k < 4; ++k)
                        took[k] += (*parts[i].amounts)[k];
            }
            bool beyond = false;
            for (int k = 0; k < 4; ++k)
                beyond = beyond || towards(took[k], e->amounts[k], e->amounts[k]) != took[k];
            if (whole && beyond)
                found << u"xsthjl %1 (%2): took back gdtcje/sjtcje/lrtcje/ztcje %3 with the parts before "
                         u"it, its sale earned %4"_s.arg(QString::number(p.id), saleText(p), text(took),
                                                         text(e->amounts));
        }
        return found;
    }

    // Once every piece of a sold line is back, its returns have taken back
    // exactly what it earned, part by part and in total: a handset's one
    // part, and all parts of a line without serial once nothing is left of it.
    QStringList notNetted(const KeyTable<Earned>& earned) const {
        QStringList found;
        const auto judge = [&](const Part& first, const std::vector<qsizetype>& of, const QString& what) {
            const Earned* e = earnedBy(first, earned);
            if (!e)
                return;
            Amounts took{};
            for (qsizetype i : of) {
                if (!parts[i].amounts)
                    return;
                for (int k = 0; k < 4; ++k)
                    took[k] += (*parts[i].amounts)[k];
            }
            if (took != e->amounts)
                found << u"%1: all back, its returns took back gdtcje/sjtcje/lrtcje/ztcje %2, its sale "
                         u"earned %3"_s.arg(what, text(took), text(e->amounts));
        };
        for (qsizetype i = 0; i < qsizetype(parts.size()); ++i)
            if (parts[i].serial)
                judge(parts[i], {i}, u"xsthjl %1 (%2)"_s.arg(parts[i].id).arg(saleText(parts[i])));
        QList<qint64> backInFull;
        for (auto s = sold_.cbegin(); s != sold_.cend(); ++s)
            if (s->left == 0 && !ofSold_.value(s.key()).empty())
                backInFull << s.key();
        std::sort(backInFull.begin(), backInFull.end());
        for (qint64 id : backInFull) {
            const std::vector<qsizetype> of = ofSold_.value(id);
            judge(parts[of.front()], of, u"xsjl %1 (%2)"_s.arg(id).arg(saleText(parts[of.front()])));
        }
        return found;
    }

    static QString text(const Amounts& a) {
        return u"%1/%2/%3/%4"_s.arg(a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString());
    }

private:
    struct Sold {
        QByteArray salesman;
        qint64 sl = 0, left = 0;
        Currency zje;
    };
    QString saleText(const Part& p) const {
        return QString::fromUtf8(lines[p.line].sale) + u'/' + QString::fromUtf8(lines[p.line].goods);
    }
    // What the sold line a part came back from earned; none when what it was
    // sold for or what its sale's row earned is not known.
    const Earned* earnedBy(const Part& p, const KeyTable<Earned>& earned) const {
        const Line& l = lines[p.line];
        std::optional<QByteArray> key;
        if (p.serial) {
            if (p.serialPaid)
                key = earnedKey(l.sale, l.goods, 1, l.salesman, *p.serialPaid);
        } else if (const auto s = sold_.constFind(p.sold); s != sold_.cend())
            key = earnedKey(l.sale, l.goods, s->sl, s->salesman, s->zje);
        const Earned* e = key ? earned.find(*key) : nullptr;
        return e && e->seen ? e : nullptr;
    }
    QHash<qint64, std::vector<qsizetype>> ofSold_; // xsjl id -> its parts without serial, in order
    QHash<qint64, Sold> sold_;
};

// A return line with parts, matched to its commission row.
struct ReturnLine {
    Amounts stored;
    qsizetype line = 0; // in TakenBack::lines
};

// Each sales and sales-return line has one commission row, under the bill's
// salesman (a return's line names the salesman of the sale), signed as the
// ledger. A sale's amounts come from the line's amount and profit and the
// rates the row keeps, which are the goods item's rates when its bill was
// saved: the fixed amount once per line, percentages of amount and profit
// each rounded once, and the total rounded once from the unrounded parts. A
// return's are the sum of its parts (TakenBack), and it keeps the rates of
// the sale it takes back from. A row written before the rates were kept is
// judged by its parts alone.
class CommissionLinesRule : public LedgerRule {
public:
    explicit CommissionLinesRule(Db& db) {
        const auto keyText = [](QByteArrayView key) {
            QList<QByteArray> parts = key.toByteArray().split('\0');
            QStringList texts;
            for (qsizetype i = 0; i < parts.size(); ++i)
                texts << (i == 3 || i == 4 ? Currency::fromRaw(parts[i].toLongLong()).toString()
                                           : QString::fromUtf8(parts[i]));
            return texts.join(u'/');
        };
        KeyTable<std::pair<qint64, qint64>> counts; // key -> lines, rows
        // The salesman of each sale, looked up for its lines walked in their
        // own order: a join would read the lines in the order of their bills.
        KeyTable<QList<QByteArray>> salesmen;
        EachRow(db, u"select xsid, xsjsr from xsd where xsid is not null"_s,
                [&](const Cells& c) { salesmen[c.utf8(0)] << c.utf8(1).toByteArray(); });
        EachRow(
            db,
            u"select xsid, spbh, sl, dj, zje from xsinfo where coalesce(xsrq,'')<>'' and xsid is not null"_s,
            [&](const Cells& c) {
                if (const QList<QByteArray>* sale = salesmen.find(c.utf8(0)))
                    for (const QByteArray& salesman : *sale)
                        ++counts[lineKey(c, salesman)].first;
            });
        EachRow(db, u"select tsid, spbh, -sl, dj, -zje, gmjsr from xsthinfo where coalesce(tsrq,'')<>''"_s,
                [&](const Cells& c) { ++counts[lineKey(c, c.utf8(5))].first; });
        QSet<QByteArray> returns;
        EachRow(db, u"select tsid from xsthd"_s,
                [&](const Cells& c) { returns.insert(c.utf8(0).toByteArray()); });
        // What each return line took back of the sold lines it came back
        // from, as its parts (xsthjl) keep it, by line key; none for a line
        // saved before the parts kept it.
        TakenBack taken(db);
        KeyTable<QList<ReturnLine>> takenBack;
        for (qsizetype i = 0; i < qsizetype(taken.lines.size()); ++i)
            if (const TakenBack::Line& l = taken.lines[i]; l.complete)
                takenBack[l.key] << ReturnLine{l.stored, i};
        // Returns saved before the newest upgrade in place were saved under an
        // earlier version's rule: they are held to what every rule keeps.
        const qint64 upgraded = newestUpgrade(db);
        QSet<QByteArray> sinceUpgrade; // returns saved since
        if (upgraded > 0)
            EachRow(db, u"select djh from djxh where bj='ts' and id>?"_s, {upgraded},
                    [&](const Cells& c) { sinceUpgrade.insert(c.utf8(0).toByteArray()); });
        // What each sale's row earned, by what a return looks it up by.
        KeyTable<Earned> earned;
        // Rows written before the rates were kept all come before the first
        // row that keeps them: a later row without them lost them.
        bool rated = false;
        EachRow(
            db,
            u"select dh, spbh, sl, dj, zje, jsr, id, lr, gdtcje, sjtcje, lrtcje, ztcje, gdtc, sjtc, lrtc "
            u"from ygz_tc_info order by id"_s,
            [&](const Cells& c) {
                ++counts[lineKey(c, c.utf8(5))].second;
                profits_[keyOf({c.utf8(0), c.utf8(1)}, '\0')].first += c.money(7);
                if (Earned& e = earned[earnedKey(c.utf8(0), c.utf8(1), c.integer(2), c.utf8(5), c.money(4))];
                    !e.seen)
                    e = {true,
                         {c.money(8), c.money(9), c.money(10), c.money(11)},
                         !c.isNull(12) && !c.isNull(13) && !c.isNull(14),
                         c.money(12),
                         c.money(13),
                         c.money(14)};
                const Currency found[4] = {c.money(8), c.money(9), c.money(10), c.money(11)};
                // A return row whose parts kept what they took back is
                // worked out again part by part, as its save did, from what
                // its sold lines earned; it keeps the rates of their sale.
                bool byParts = false;
                if (QList<ReturnLine>* parts = takenBack.find(lineKey(c, c.utf8(5)))) {
                    const Amounts row{found[0], found[1], found[2], found[3]};
                    const auto it = std::find_if(parts->begin(), parts->end(),
                                                 [&](const ReturnLine& l) { return l.stored == row; });
                    if (it != parts->end()) {
                        const qsizetype line = it->line;
                        parts->erase(it);
                        byParts = true;
                        found_ << taken.wrongSigns(line, earned);
                        // A return saved before the newest upgrade in place,
                        // by an earlier version's rule and the rates of its day.
                        const bool earlier = upgraded > 0 && !sinceUpgrade.contains(c.utf8(0).toByteArray());
                        if (earlier)
                            found_ << taken.beyondEarned(line, earned);
                        else if (const auto e = taken.recompute(line, earned)) {
                            const Amounts want{-(*e)[0], -(*e)[1], -(*e)[2], -(*e)[3]};
                            if (!std::equal(want.begin(), want.begin() + 3, row.begin()))
                                found_
                                    << u"ygz_tc_info %1 (%2): gdtcje/sjtcje/lrtcje/ztcje %3, its sold lines' "
                                       u"shares of what they earned give %4"_s.arg(
                                           c.text(6), c.text(0), TakenBack::text(row), TakenBack::text(want));
                            else if (want[3] != row[3])
                                found_ << u"ygz_tc_info %1 (%2): ztcje %3, its parts give %4"_s.arg(
                                    c.text(6), c.text(0), row[3].toString(), want[3].toString());
                        }
                        const Earned* sale = earlier ? nullptr : taken.saleEarned(line, earned);
                        if (sale && sale->rated && !c.isNull(12) && !c.isNull(13) && !c.isNull(14) &&
                            (c.money(12) != sale->gdtc || c.money(13) != sale->sjtc ||
                             c.money(14) != sale->lrtc))
                            found_ << u"ygz_tc_info %1 (%2): gdtc/sjtc/lrtc %3/%4/%5, its sale's %6/%7/%8"_s
                                          .arg(c.text(6), c.text(0), c.money(12).toString(),
                                               c.money(13).toString(), c.money(14).toString(),
                                               sale->gdtc.toString(), sale->sjtc.toString(),
                                               sale->lrtc.toString());
                    } else {
                        // The parts of a line taking back what the row's parts
                        // are: its total alone is off.
                        const auto same =
                            std::find_if(parts->begin(), parts->end(), [&](const ReturnLine& l) {
                                return std::equal(row.begin(), row.begin() + 3, l.stored.begin());
                            });
                        if (same != parts->end())
                            found_ << u"ygz_tc_info %1 (%2): ztcje %3, its parts give %4"_s.arg(
                                c.text(6), c.text(0), row[3].toString(), same->stored[3].toString());
                        else
                            found_
                                << u"ygz_tc_info %1 (%2): gdtcje/sjtcje/lrtcje/ztcje %3, its parts (xsthjl) "
                                   u"took back %4"_s.arg(
                                       c.text(6), c.text(0), TakenBack::text(row),
                                       TakenBack::text(parts->isEmpty() ? Amounts{} : parts->front().stored));
                    }
                }
                if (c.isNull(12) || c.isNull(13) || c.isNull(14)) {
                    if (rated)
                        found_ << u"ygz_tc_info %1 (%2): no kept rates, after rows that keep them"_s.arg(
                            c.text(6), c.text(0));
                    const Currency parts = found[0] + found[1] + found[2];
                    if ((found[3] - parts).raw() > 1 || (parts - found[3]).raw() > 1)
                        found_ << u"ygz_tc_info %1 (%2): ztcje %3, its parts %4"_s.arg(
                            c.text(6), c.text(0), found[3].toString(), parts.toString());
                    return;
                }
                rated = true;
                if (byParts)
                    return;
                const Currency zje = c.money(4), lr = c.money(7);
                const bool isReturn = returns.contains(keyOf(c, {0}));
                const Currency fixed = c.money(12) * (isReturn ? -1 : 1);
                const __int128 onSales = __int128{zje.raw()} * c.money(13).raw();
                const __int128 onProfit = __int128{lr.raw()} * c.money(14).raw();
                const Currency expected[4] = {
                    fixed, Currency::fromRaw(roundHalfEven(onSales, PercentScale)),
                    Currency::fromRaw(roundHalfEven(onProfit, PercentScale)),
                    Currency::fromRaw(roundHalfEven(__int128{fixed.raw()} * PercentScale + onSales + onProfit,
                                                    PercentScale))};
                // A return saved before its parts kept what they took back
                // took a sold line's fixed commission back with the line's
                // first return only and rounded the percentages over its
                // returns, never past what the sale earned: its parts lie
                // between 0 and what its own amounts give, with a rounding
                // unit or two beyond, and its total is its parts' within that.
                const auto withinRates = [&] {
                    const std::int64_t g = c.money(12).raw(), f = found[0].raw();
                    if (g == 0 ? f != 0 : f % g != 0 || f / g > 0)
                        return false;
                    const auto between = [](Currency x, Currency e) {
                        return x.raw() >= std::min<std::int64_t>(0, e.raw()) - 2 &&
                               x.raw() <= std::max<std::int64_t>(0, e.raw()) + 2;
                    };
                    const std::int64_t off = (found[3] - found[0] - found[1] - found[2]).raw();
                    return between(found[1], expected[1]) && between(found[2], expected[2]) && off >= -4 &&
                           off <= 4;
                };
                if (!std::equal(std::begin(found), std::end(found), std::begin(expected)) &&
                    !(isReturn && withinRates()))
                    found_
                        << u"ygz_tc_info %1 (%2): gdtcje/sjtcje/lrtcje/ztcje %3/%4/%5/%6, its rates give %7/%8/%9/%10"_s
                               .arg(c.text(6), c.text(0), found[0].toString(), found[1].toString(),
                                    found[2].toString(), found[3].toString(), expected[0].toString(),
                                    expected[1].toString(), expected[2].toString(), expected[3].toString());
            });
        found_ << taken.notNetted(earned);
        Findings found;
        for (qsizetype i = 0; i < counts.size(); ++i)
            if (const auto* it = &counts.value(i); it->first != it->second)
                found.add(keyText(counts.key(i)), [&](const QString& k) {
                    return u"ygz_tc_info %1: %2 rows, %3 lines"_s.arg(k).arg(it->second).arg(it->first);
                });
        found.flush(found_);
    }
    void row(const Cells& c) override {
        if (!isSale(c))
            return;
        if (auto* profit = profits_.find(keyOf({c.utf8(Djh), c.utf8(Spbh)}, '\0')))
            profit->second += c.money(Lr);
    }
    void finish(Db&, QStringList& out) override {
        out << found_;
        Findings<QByteArray> differ; // in the order of bill, then goods
        for (qsizetype i = 0; i < profits_.size(); ++i)
            if (const auto* it = &profits_.value(i); it->first != it->second)
                differ.add(profits_.key(i).toByteArray(), [&](const QByteArray& k) {
                    return u"ygz_tc_info %1: lr %2, ledger lr %3"_s.arg(
                        QString::fromUtf8(k).replace(u'\0', u'/'), it->first.toString(),
                        it->second.toString());
                });
        differ.flush(out);
    }

private:
    // The profit of each goods item of a bill as its rows have it, and as
    // its ledger rows have it.
    KeyTable<std::pair<Currency, Currency>> profits_; // bill \0 goods
    QStringList found_;
};

// What a customer may still return of a sale without serials, per goods item
// and supplier: what was sold less what came back. A return's ledger rows
// name the supplier of each portion; a return of one goods item from several
// sales in one bill gives back only a total per sale, checked per sale.
class ReturnableRule : public LedgerRule {
public:
    // Walked row by row and summed here: a group by in the statement would
    // read each table in its index's order, a page per row.
    explicit ReturnableRule(Db& db) {
        EachRow(db,
                u"select xsid, spbh, ghs, sl, zje from xsinfo where "
                u"coalesce(xsrq,'')<>'' and trim(coalesce(ch_id,''))=''"_s,
                [&](const Cells& c) {
                    add(ofSupplier_[keyOf(c, {0, 1, 2})].left, c, 3, 4);
                    add(ofSale_[keyOf(c, {0, 1})].left, c, 3, 4);
                });
        EachRow(db,
                u"select tsid, xsid, spbh, sl, zje from xsthinfo where "
                u"coalesce(tsrq,'')<>'' and trim(coalesce(ch_id,''))=''"_s,
                [&](const Cells& c) {
                    add(ofSale_[keyOf(c, {1, 2})].left, c, 3, 4, -1);
                    QList<QByteArray>& sales = salesOfReturn_[keyOf(c, {0, 2})];
                    if (!sales.contains(c.utf8(1)))
                        sales << c.utf8(1).toByteArray();
                });
        EachRow(db, u"select xsid, spbh, ghs, sl, zje from xsjl where trim(coalesce(ch_id,''))=''"_s,
                [&](const Cells& c) {
                    add(ofSupplier_[keyOf(c, {0, 1, 2})].rows, c, 3, 4);
                    add(ofSale_[keyOf(c, {0, 1})].rows, c, 3, 4);
                });
    }
    void row(const Cells& c) override {
        if (c.utf8(Bj) != "ts" || !c.utf8(Ch).isEmpty())
            return;
        const auto sales = salesOfReturn_.constFind(keyOf(c, {Djh, Spbh}));
        const QByteArrayView goods = c.utf8(Spbh);
        if (sales == salesOfReturn_.cend() || sales->size() != 1) {
            if (sales != salesOfReturn_.cend())
                for (const QByteArray& sale : *sales)
                    perSaleOnly_.insert(QByteArray(sale).append('/').append(goods));
            return;
        }
        const QByteArray key =
            QByteArray(sales->front()).append('/').append(goods).append('/').append(c.utf8(Ghs));
        add(ofSupplier_[key].left, c, Sl, Zje); // sl negative on the ledger
    }
    void finish(Db&, QStringList& out) override {
        const auto text = [](const Sums& s) { return u"sl %1 zje %2"_s.arg(s.sl).arg(s.zje.toString()); };
        Findings found;
        for (qsizetype i = 0; i < ofSupplier_.size(); ++i) {
            const Sides* it = &ofSupplier_.value(i);
            if (it->left == it->rows)
                continue;
            const QByteArray k = ofSupplier_.key(i).toByteArray();
            const QByteArray sale = k.left(k.indexOf('/', k.indexOf('/') + 1));
            if (!perSaleOnly_.contains(sale))
                found.add(QString::fromUtf8(k), [&](const QString& key) {
                    return u"xsjl %1: %2, sold less returned %3"_s.arg(key, text(it->rows), text(it->left));
                });
        }
        found.flush(out);
        for (qsizetype i = 0; i < ofSale_.size(); ++i)
            if (const Sides* it = &ofSale_.value(i); !(it->left == it->rows))
                found.add(QString::fromUtf8(ofSale_.key(i)), [&](const QString& key) {
                    return u"xsjl %1: %2, sold less returned lines %3"_s.arg(key, text(it->rows),
                                                                             text(it->left));
                });
        found.flush(out);
    }

private:
    struct Sides {
        Sums left, rows; // sold less returned, and what xsjl holds
    };
    static void add(Sums& s, const Cells& c, int sl, int zje, int sign = 1) {
        s.sl += sign * c.integer(sl);
        s.zje += c.money(zje) * sign;
    }

    KeyTable<Sides> ofSupplier_;                         // sale/goods/supplier
    KeyTable<Sides> ofSale_;                             // sale/goods; left: less the returned lines
    QHash<QByteArray, QList<QByteArray>> salesOfReturn_; // return/goods -> the sales its lines name
    QSet<QByteArray> perSaleOnly_;
};

// A return part's profit is its share of its line's: its amount less its
// pieces at the cost the return found, which the ledger rows of the
// return's goods item give (their amount less their profit, over their
// pieces). Parts from before parts kept their profit are not judged.
class ReturnPartProfitsRule : public LedgerRule {
public:
    explicit ReturnPartProfitsRule(Db& db) {
        EachRow(
            db,
            u"select t.tsid, t.spbh, j.id, j.sl, j.zje, j.lr from xsthjl j join xsthinfo t on t.id=j.thmxid "
            u"where "_s +
                dated("t.tsrq") + u" order by j.id"_s,
            [&](const Cells& c) {
                const qsizetype group = groups_.insert(keyOf({c.utf8(0), c.utf8(1)}, '\0'));
                if (c.isNull(5)) {
                    groups_.value(group).whole = false;
                    return;
                }
                parts_.push_back({group, c.integer(2), c.integer(3), c.money(4), c.money(5)});
            });
    }
    void row(const Cells& c) override {
        if (c.utf8(Bj) != "ts" || c.isNull(Djh))
            return;
        if (Group* g = groups_.find(keyOf({c.utf8(Djh), c.utf8(Spbh)}, '\0'))) {
            g->sl -= c.integer(Sl);
            g->zje -= c.money(Zje);
            g->lr -= c.money(Lr);
        }
    }
    void finish(Db&, QStringList& out) override {
        for (const Part& p : parts_) {
            const Group& g = groups_.value(p.group);
            if (!g.whole || g.sl == 0)
                continue;
            // (zje - lr) / sl is one cost for every part of the group.
            const __int128 cost = __int128{(g.zje - g.lr).raw()};
            if (__int128{(p.zje - p.lr).raw()} * g.sl == cost * p.sl)
                continue;
            const Currency share = p.zje - Currency::fromRaw(roundHalfEven(cost * p.sl, g.sl));
            QByteArray key = groups_.key(p.group).toByteArray();
            out << u"xsthjl %1 (%2): lr %3, its share of its return's profit %4"_s.arg(p.id).arg(
                QString::fromUtf8(key.left(key.indexOf('\0'))), p.lr.toString(), share.toString());
        }
    }

private:
    struct Group {
        bool whole = true; // every part kept its profit
        qint64 sl = 0;     // the ledger's, signed as the parts
        Currency zje, lr;
    };
    struct Part {
        qsizetype group;
        qint64 id, sl;
        Currency zje, lr;
    };
    KeyTable<Group> groups_; // return \0 goods
    std::vector<Part> parts_;
};

// A handset's movements bring it in and take it out in turn, in the order
// they were saved, from its first receipt on. A serial whose last movement
// sold it has the sold rows of that sale, once each, and no other: a handset
// is in `xsspinfo` and returnable in `xsjl` exactly while a customer has it,
// under the sale it last left on. A return of it takes both rows away; a
// receipt that buys it back takes them off into its keeping (`hgjl`), which
// holds the records of that sale, once each, for every receipt that brought
// the handset in after a sale, and nothing else.
class SoldSerialsRule : public LedgerRule {
public:
    explicit SoldSerialsRule(Db& db) {
        // A handset the older version stored in several writings is one
        // handset: each writing listed goes by its form.
        EachRow(db, u"select ch_id, gfch from chxf"_s,
                [&](const Cells& c) { forms_.insert(c.utf8(0).toByteArray(), c.utf8(1).toByteArray()); });
        EachRow(
            db,
            u"select tsid, ch_id, xsid from xsthinfo where trim(coalesce(ch_id,''))<>'' and "_s +
                dated("tsrq"),
            [&](const Cells& c) {
                if (!c.isNull(0) && !c.isNull(2))
                    returnedFrom_[keyOf({c.utf8(0), handset(c.utf8(1))}, '\0')] = numbers_.insert(c.utf8(2));
            });
    }
    // The ledger in the order of its rows: each serial's last row is the one
    // that stays.
    void row(const Cells& c) override {
        if (c.utf8(Ch).isEmpty())
            return;
        Last& l = last_[handset(c.utf8(Serial))];
        const QByteArrayView bj = c.utf8(Bj);
        const qsizetype before = l.djh;
        if (bj == "rk") {
            if (l.sold && l.djh >= 0 && !c.isNull(Djh))
                boughtBack_[keyOf({c.utf8(Djh), handset(c.utf8(Serial))}, '\0')].sale = l.djh;
            l.sales.clear();
            l.returnable.clear();
        }
        l.sold = bj == "xs";
        l.djh = c.isNull(Djh) ? -1 : numbers_.insert(c.utf8(Djh));
        // A handset comes in and goes out in turn: first a receipt.
        const qint8 way = bj == "rk" || bj == "ts" ? 1 : bj == "xs" || bj == "tk" ? -1 : 0;
        if (way != 0 && (way == l.way || (l.way == 0 && way < 0)))
            outOfTurn_ << u"spzhd %1: %2 %3 %4 %5"_s.arg(
                c.text(Serial), c.text(Bj), c.text(Djh), way > 0 ? u"brings it in"_s : u"takes it out"_s,
                l.way == 0 ? u"before anything brought it in"_s
                           : u"again after %1"_s.arg(before < 0 ? QString()
                                                                : QString::fromUtf8(numbers_.key(before))));
        if (way != 0)
            l.way = way;
        if (l.sold && l.djh >= 0) {
            if (!l.sales.contains(l.djh))
                l.sales.append(l.djh);
            if (!l.returnable.contains(l.djh))
                l.returnable.append(l.djh);
            if (!l.ever.contains(l.djh))
                l.ever.append(l.djh);
        }
        if (bj == "ts") {
            l.sales.clear();
            if (const qsizetype* sale =
                    c.isNull(Djh) ? nullptr
                                  : returnedFrom_.find(keyOf({c.utf8(Djh), handset(c.utf8(Serial))}, '\0')))
                l.returnable.removeAll(*sale);
        }
    }
    void finish(Db& db, QStringList& out) override {
        for (int t : {0, 1}) {
            const QString table = t == 0 ? u"xsspinfo"_s : u"xsjl"_s;
            QStringList unsold;
            EachRow(db, u"select id, ch_id, xsid, trim(coalesce(ch_id,''))<>'' from %1"_s.arg(table),
                    [&](const Cells& c) {
                        Last* l = c.isNull(1) ? nullptr : last_.find(handset(c.utf8(1)));
                        const qsizetype sale = !l || c.isNull(2) ? -1 : indexOf(c.utf8(2));
                        if (l && l->sold && sale >= 0 && sale == l->djh)
                            ++l->rows[t];
                        if (t == 1 && !c.integer(3))
                            return;
                        if (!l || sale < 0 || !(t == 0 ? l->sales : l->returnable).contains(sale))
                            unsold << (l && sale >= 0 && l->everSold(sale)
                                           ? u"%1 %2: %3 came back from %4 since"_s
                                           : u"%1 %2: %3 sold by %4, no such sale of it"_s)
                                          .arg(table, c.text(0), c.text(1), c.text(2));
                    });
            Findings<QByteArray> found; // in the order of the serials
            for (qsizetype i = 0; i < last_.size(); ++i)
                if (const Last& l = last_.value(i); l.sold && l.rows[t] != 1)
                    found.add(last_.key(i).toByteArray(), [&](const QByteArray& serial) {
                        return u"%1 %2: sold by %3, not once in %1"_s.arg(
                            table, QString::fromUtf8(serial),
                            l.djh < 0 ? QString() : QString::fromUtf8(numbers_.key(l.djh)));
                    });
            found.flush(out);
            out << unsold;
        }
        keptByReceipts(db, out);
        out << outOfTurn_;
    }

private:
    // The handset a stored writing names: its form when it is an older one.
    QByteArrayView handset(QByteArrayView writing) const {
        if (forms_.isEmpty())
            return writing;
        const auto it = forms_.constFind(writing.toByteArray());
        return it == forms_.cend() ? writing : QByteArrayView(*it);
    }
    QHash<QByteArray, QByteArray> forms_;

    // The records each receipt took off when it bought a handset back.
    void keptByReceipts(Db& db, QStringList& out) {
        static const char* const Tables[] = {"xsspinfo", "xsjl"};
        EachRow(db, u"select id, rkid, bm, ch_id, xsid from hgjl order by id"_s, [&](const Cells& c) {
            const int t = c.utf8(2) == Tables[0] ? 0 : c.utf8(2) == Tables[1] ? 1 : -1;
            BoughtBack* b = t < 0 || c.isNull(1) || c.isNull(3)
                                ? nullptr
                                : boughtBack_.find(keyOf({c.utf8(1), handset(c.utf8(3))}, '\0'));
            if (!b)
                out << u"hgjl %1: %2 record of %3 kept by %4, which bought no sold handset of it back"_s.arg(
                    c.text(0), c.text(2), c.text(3), c.text(1));
            else if (c.isNull(4) || indexOf(c.utf8(4)) != b->sale)
                out << u"hgjl %1: %2 record of %3 under %4 kept by %5, which bought it back from %6"_s.arg(
                    c.text(0), c.text(2), c.text(3), c.text(4), c.text(1),
                    QString::fromUtf8(numbers_.key(b->sale)));
            else
                ++b->rows[t];
        });
        for (qsizetype i = 0; i < boughtBack_.size(); ++i)
            for (int t : {0, 1})
                if (const BoughtBack& b = boughtBack_.value(i); b.rows[t] != 1) {
                    const QByteArrayView key = boughtBack_.key(i);
                    const qsizetype at = key.indexOf('\0');
                    out << u"hgjl: %1 bought %2 back from %3, its %4 record kept %5 times"_s
                               .arg(QString::fromUtf8(key.first(at)), QString::fromUtf8(key.sliced(at + 1)),
                                    QString::fromUtf8(numbers_.key(b.sale)), QString::fromLatin1(Tables[t]))
                               .arg(b.rows[t]);
                }
    }

    qsizetype indexOf(QByteArrayView number) const { return numbers_.entry(number); }
    struct Last {
        qsizetype djh = -1; // in numbers_; -1: no bill number
        bool sold = false;
        qint8 way = 0; // its last movement brought it in (1), took it out (-1), none yet (0)
        int rows[2] = {0, 0};                // its rows of the last sale in xsspinfo and xsjl
        QVarLengthArray<qsizetype, 1> sales; // its sales since it last came back, in numbers_
        // Its sales it has not come back from, in numbers_.
        QVarLengthArray<qsizetype, 1> returnable;
        QVarLengthArray<qsizetype, 1> ever; // every sale of it
        bool everSold(qsizetype sale) const { return ever.contains(sale); }
    };
    KeyTable<Last> last_;                   // serial -> its last movement
    KeyTable<char> numbers_;                // the bill numbers of the movements
    KeyTable<qsizetype> returnedFrom_;      // return \0 serial -> the sale, in numbers_
    struct BoughtBack {
        qsizetype sale = -1; // in numbers_
        int rows[2] = {0, 0}; // its records in hgjl from xsspinfo and xsjl
    };
    KeyTable<BoughtBack> boughtBack_; // receipt \0 serial of each handset a receipt bought back
    QStringList outOfTurn_;                 // movements in the same direction as the one before
};

} // namespace

namespace {

void checkShop(Db& db, QStringList& out) {
    // The rules walk every table and index of the shop: a cache that holds
    // what one walk reads keeps each page from being read and deciphered
    // again for every row that looks it up.
    const PragmaScope cache(db, u"cache_size"_s, -262144);
    // What the database says of its own file comes before any figure read
    // from it, and the schema it keeps them in after.
    fileIntegrity(db, out);
    out << SchemaFindings(db);
    {
        // The walk of the ledger comes first, so that the serials' lookups
        // into it after find its pages still in the cache; each rule that
        // reads it keeps its findings until its turn, and what it holds is
        // let go before the rules after it. They are made in the order that
        // reads each table again while its pages are still in the cache.
        BillsRule bills;
        HoldingsRule holdingsReplay;
        SoldSerialsRule soldSerials(db);
        CommissionBillsRule commissionBills(db);
        CommissionLinesRule commissionLines(db);
        ReturnableRule returnable(db);
        BillLinesRule billLines(db);
        ReturnPartProfitsRule partProfits(db);
        LedgerRule* const readers[] = {&bills,           &commissionBills, &holdingsReplay, &billLines,
                                       &commissionLines, &returnable,      &soldSerials,    &partProfits};
        EachRow(db, ledgerSql(), [&](const Cells& c) {
            for (LedgerRule* r : readers)
                r->row(c);
        });
        stock(db, out);
        serials(db, out);
        serialWritings(db, out);
        serialMoves(db, out);
        money(db, out);
        bills.finish(db, out);
        commissionBills.finish(db, out);
        commissionRankings(db, out);
        rankingTotals(db, out);
        holdingsReplay.finish(db, out);
        billLines.finish(db, out);
        ppLines(db, out);
        moneyRecords(db, out);
        runningAccounts(db, out);
        commissionLines.finish(db, out);
        returnable.finish(db, out);
        soldSerials.finish(db, out);
        partProfits.finish(db, out);
    }
    LedgerGathering ledger(db);
    copiedFields(db, out, ledger);
    storedTotals(db, out);
    soldRowsAgainstTheirSale(db, out);
    costReplay(db, out, ledger);
    returnParts(db, out);
    payRules(db, out);
    repairRules(db, out);
    tillRules(db, out);
    checkoutIdentities(db, out);
    nameRules(db, out);
    recordRules(db, out);
    serialArrivals(db, out);
    returnsAfterSales(db, out);
    settingsRow(db, out);
    spanRules(db, out);
    countMarkers(db, out);
    removalRecords(db, out);
    countBooks(db, out);
    ppModes(db, out);
    employeeBillRows(db, out);
    figuresInRange(db, out);
}

} // namespace

QStringList CheckShopInvariants(Db& db) {
    QStringList out;
    // A stored figure that is no amount (an infinity, NaN, one past the
    // range) is named with its table, row and column where every figure is
    // judged (figuresInRange); every other rule reads it as zero and goes on.
    const StrayFiguresReadAsZero stray;
    // A figure a rule cannot work out (one past what the program computes)
    // or any other fault of its own is reported with what was found before
    // it: the checker reports, it never throws.
    try {
        checkShop(db, out);
    } catch (const std::exception& e) {
        const auto* failed = dynamic_cast<const DbError*>(&e);
        const auto* refused = dynamic_cast<const SaveRefused*>(&e);
        out << u"the rules after these were not judged: %1"_s.arg(failed    ? failed->text()
                                                                  : refused ? refused->text()
                                                                            : QString::fromUtf8(e.what()));
    }
    return out;
}

QStringList CheckCommissionAgreement(Db& db, const QString& month) {
    QStringList out;
    rankingAgrees(db, month, rowsOfMonth(db, month), out);
    return out;
}

QStringList CheckFreshPay(Db& db, const QString& month) {
    QStringList out;
    const QHash<QString, Figures> rows = rowsOfMonth(db, month);
    if (!rankingAgrees(db, month, rows, out))
        return out;
    // Each line's commission is the sum of the salesman's rows of the month.
    for (const Row& r : db.query(u"select xm, tcje from ygz_info where yf=? order by gh"_s, {month}).rows) {
        const MoneyTotal rowsSum = rows.value(r.text(u"xm")).ztcje;
        if (MoneyTotal(r.money(u"tcje")) != rowsSum)
            out << u"ygz_info %1 %2: tcje %3, ygz_tc_info ztcje %4"_s.arg(
                month, r.text(u"xm"), r.money(u"tcje").toString(), rowsSum.toString());
    }
    return out;
}
