#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"
#include "purchase/logic/paymode.h"

#include <QDate>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {

// Every month's pay: one line per employee under the employee's name, a
// totals row for every month with lines, and each bonus entry in the month
// of its own date. A payroll is a snapshot: its commission is not judged
// against the rows as they are now, since later removals change those.
void payRules(Db& db, QStringList& out) {
    for (const Row& r : db.query(u"select i.yf, i.gh, i.xm, y.xm as name from ygz_info i join ygxx y on "
                                 u"y.gh=i.gh where i.xm is not y.xm order by i.yf, i.gh"_s)
                            .rows)
        out << u"ygz_info %1 %2: xm \u201c%3\u201d, the employee is \u201c%4\u201d"_s.arg(
            r.text(u"yf"), r.text(u"gh"), r.text(u"xm"), r.text(u"name"));
    for (const Row& r : db.query(u"select yf, gh, count(*) as n from ygz_info group by yf, gh having "
                                 u"count(*) > 1 order by yf, gh"_s)
                            .rows)
        out << u"ygz_info %1 %2: %3 lines"_s.arg(r.text(u"yf"), r.text(u"gh"), r.text(u"n"));
    for (const Row& r : db.query(u"select yf from ygz_info i where not exists (select 1 from ygz g where "
                                 u"g.yf=i.yf) group by yf order by yf"_s)
                            .rows)
        out << u"ygz_info %1: lines without a ygz row"_s.arg(r.text(u"yf"));
    for (const Row& r :
         db.query(u"select yf, count(*) as n from ygz group by yf having count(*) > 1 order by yf"_s).rows)
        out << u"ygz %1: %2 rows"_s.arg(r.text(u"yf"), r.text(u"n"));
    for (const Row& r : db.query(u"select id, rq, jcrq, gh from ygz_jc_info where rq is not substr(jcrq,1,7) "
                                 u"order by id"_s)
                            .rows)
        out << u"ygz_jc_info %1 (%2): rq %3, dated %4"_s.arg(r.text(u"id"), r.text(u"gh"), r.text(u"rq"),
                                                             r.text(u"jcrq"));
}

// A repair order is in repair until it is picked up: then it has its
// pick-up day, on or after the day it came in, and its total fee, which it
// has none of before.
void repairRules(Db& db, QStringList& out) {
    const QString pickedUp = u"coalesce(qjrq,'')<>''"_s;
    for (const Row& r :
         db.query(u"select wxdh, wxzt, qjrq, sxrq, wxzfy from wxd where (%1 and wxzt is not '取机') or "
                  u"(wxzt='取机' and not %1) or (%1 and qjrq < sxrq) or (wxzt='在修' and "
                  u"abs(coalesce(wxzfy,0)) >= 0.00005) order by id"_s.arg(pickedUp))
             .rows) {
        const QString no = r.text(u"wxdh"), state = r.text(u"wxzt"), day = r.text(u"qjrq");
        if (!day.isEmpty() && state != u"取机"_s)
            out << u"wxd %1: picked up %2, wxzt \u201c%3\u201d"_s.arg(no, day, state);
        if (day.isEmpty() && state == u"取机"_s)
            out << u"wxd %1: wxzt \u201c%2\u201d with no qjrq"_s.arg(no, state);
        if (!day.isEmpty() && day < r.text(u"sxrq"))
            out << u"wxd %1: picked up %2, came in %3"_s.arg(no, day, r.text(u"sxrq"));
        if (state == u"在修"_s && r.money(u"wxzfy") != Currency())
            out << u"wxd %1: in repair with wxzfy %2"_s.arg(no, r.money(u"wxzfy").toString());
    }
    // A charge is made on an order that has come in.
    for (const Row& r : db.query(u"select i.id, i.wxdh, i.wxrq, w.sxrq from wxdinfo i join wxd w on w.wxdh=i.wxdh "
                                 u"where coalesce(i.wxrq,'')<>'' and i.wxrq < w.sxrq order by i.id"_s)
                            .rows)
        out << u"wxdinfo %1 (%2): dated %3, the order came in %4"_s.arg(r.text(u"id"), r.text(u"wxdh"),
                                                                       r.text(u"wxrq"), r.text(u"sxrq"));
    // An order picked up was charged its total.
    for (const Row& r : db.query(u"select w.wxdh, w.wxzfy, (select sum(i.wxfy) from wxdinfo i where "
                                 u"i.wxdh=w.wxdh) as s from wxd w where %1 or wxzt='取机'"_s.arg(pickedUp))
                            .rows)
        if (r.money(u"wxzfy") != r.money(u"s"))
            out << u"wxd %1: wxzfy %2, its wxdinfo %3"_s.arg(r.text(u"wxdh"), r.money(u"wxzfy").toString(),
                                                            r.money(u"s").toString());
}

// The till's working lines and held sales belong to a sale not saved yet on
// that computer (its saved lines carry the number with the computer's
// name), and a held sale has its lines.
void tillRules(Db& db, QStringList& out) {
    for (const auto& [table, number] : {std::pair{"temp_xsinfo", "id"}, std::pair{"gdinfo", "id"}})
        for (const Row& r : db.query(u"select t.%1 as k, t.xsid from %2 t where exists (select 1 from xsinfo i "
                                     u"where i.xsid_bak=t.xsid||coalesce(t.computer,'') and "_s.arg(S(number),
                                                                                                    S(table)) +
                                     dated("i.xsrq") + u") order by t.id"_s)
                                .rows)
            out << u"%1 %2: under %3, a sale saved on its computer"_s.arg(S(table), r.text(u"k"), r.text(u"xsid"));
    // A working line charges its price × quantity at its discount, rounded
    // once; a discount of 100 is no discount.
    constexpr __int128 PercentScale = __int128{Currency::Scale} * 100;
    for (const Row& r : db.query(u"select id, xsid, dj, sl, zk, zje from temp_xsinfo order by id"_s).rows) {
        const Currency expected = Currency::fromRaw(roundHalfEven(
            __int128{r.money(u"dj").raw()} * r.integer(u"sl") * r.money(u"zk").raw(), PercentScale));
        if (r.money(u"zje") != expected)
            out << u"temp_xsinfo %1 (%2): zje %3, dj × sl × zk / 100 %4"_s.arg(r.text(u"id"), r.text(u"xsid"),
                                                                         r.money(u"zje").toString(),
                                                                         expected.toString());
    }
    // A handset is entered at the till while it is in stock: one that left
    // the shop on a day before the day of the till's sale number had left
    // before it was entered.
    for (const Row& r : db.query(u"select t.id, t.xsid, t.ch_id, z.bj, z.djh, z.kdrq from temp_xsinfo t join spzhd z "
                                 u"on z.id=(select max(y.id) from spzhd y where y.ch_id=trim(t.ch_id)) "
                                 u"where trim(coalesce(t.ch_id,''))<>'' and z.bj in ('xs','tk') order by t.id"_s)
                            .rows) {
        const QString no = r.text(u"xsid");
        const QDate day = QDate::fromString(no.mid(2, 8), u"yyyyMMdd"_s);
        const QDate left = QDate::fromString(r.text(u"kdrq"), u"yyyy-MM-dd"_s);
        if (day.isValid() && left.isValid() && left < day)
            out << u"temp_xsinfo %1 (%2): %3 left the shop with %4 %5 on %6"_s.arg(
                r.text(u"id"), no, r.text(u"ch_id"), r.text(u"bj"), r.text(u"djh"), r.text(u"kdrq"));
    }
    // Every sale is a retail or a wholesale one; the till's are retail.
    for (const Row& r : db.query(u"select xsid, xslx from xsd where xslx is null or xslx not in (?,?) order by id"_s,
                                 {u"零售"_s, u"批发"_s})
                            .rows)
        out << u"xsd %1: xslx \u201c%2\u201d"_s.arg(r.text(u"xsid"), r.text(u"xslx"));
    for (const Row& r : db.query(u"select g.id, g.xsid from gdinfo g where not exists (select 1 from "
                                 u"temp_xsinfo t where t.xsid=g.xsid and t.computer is g.computer) order by g.id"_s)
                            .rows)
        out << u"gdinfo %1: held sale %2 without its lines"_s.arg(r.text(u"id"), r.text(u"xsid"));
}

// A count line keeps the newest place in the save order when its book
// quantity was read: never beyond the save order, nor after its own bill's
// place, nor before a count of its holding saved ahead of its own (that
// count set the holding the line was read from, or the save would have been
// refused). Lines of a version that kept no place come before every line
// that keeps one.
void countMarkers(Db& db, QStringList& out) {
    qint64 newest = db.scalar(u"select coalesce(max(id),0) from djxh"_s).toLongLong();
    if (db.count(u"select count(*) from sqlite_master where name='sqlite_sequence'"_s) > 0)
        newest = std::max(newest,
                          db.scalar(u"select coalesce(max(seq),0) from sqlite_sequence where name='djxh'"_s).toLongLong());
    QHash<QByteArray, qint64> places; // count -> its first place in the save order
    EachRow(db, u"select djh, min(id) from djxh where bj='pd' and djh is not null group by djh"_s,
            [&](const Cells& c) { places.insert(c.utf8(0).toByteArray(), c.integer(1)); });
    QHash<QByteArray, QByteArray> warehouses; // count -> its warehouse
    EachRow(db, u"select pddh, pdck from pdd where pddh is not null"_s,
            [&](const Cells& c) { warehouses.insert(c.utf8(0).toByteArray(), c.utf8(1).toByteArray()); });
    struct Line {
        qint64 id = 0, marker = -1, place = -1; // -1: none
        QByteArray pddh, holding;
    };
    std::vector<Line> lines;
    QHash<QByteArray, std::vector<qint64>> counted; // holding -> the places of its counts
    bool kept = false;
    EachRow(db, u"select id, pddh, spbh, ghs, pdxh from pddinfo where "_s + dated("pdrq") + u" order by id"_s,
            [&](const Cells& c) {
                Line l;
                l.id = c.integer(0);
                l.pddh = c.utf8(1).toByteArray();
                l.marker = c.isNull(4) ? -1 : c.integer(4);
                l.place = places.value(l.pddh, -1);
                l.holding = c.utf8(2).toByteArray().append('\0').append(c.utf8(3)).append('\0').append(
                    warehouses.value(l.pddh));
                if (l.marker < 0 && kept)
                    out << u"pddinfo %1 (%2): pdxh cleared, after lines that keep it"_s.arg(l.id).arg(
                        QString::fromUtf8(l.pddh));
                kept = kept || l.marker >= 0;
                if (l.place >= 0) {
                    std::vector<qint64>& at = counted[l.holding];
                    if (std::find(at.begin(), at.end(), l.place) == at.end())
                        at.push_back(l.place);
                }
                lines.push_back(std::move(l));
            });
    for (auto& at : counted)
        std::sort(at.begin(), at.end());
    for (const Line& l : lines) {
        if (l.marker < 0)
            continue;
        const QString name = u"pddinfo %1 (%2): pdxh %3"_s.arg(l.id).arg(QString::fromUtf8(l.pddh)).arg(l.marker);
        if (l.marker > newest)
            out << u"%1, beyond the save order's %2"_s.arg(name).arg(newest);
        if (l.place < 0)
            continue;
        if (l.marker > l.place)
            out << u"%1, after its count's place %2"_s.arg(name).arg(l.place);
        // The newest count of the holding saved before this line's own.
        const std::vector<qint64>& at = counted[l.holding];
        const auto own = std::lower_bound(at.begin(), at.end(), l.place);
        if (own != at.begin() && *(own - 1) > l.marker)
            out << u"%1, before the count of its holding at %2"_s.arg(name).arg(*(own - 1));
    }
}

// The settings are one row: every reader takes the first it finds, every
// writer edits the one it finds.
void settingsRow(Db& db, QStringList& out) {
    if (const qint64 n = db.count(u"select count(*) from baseset"_s); n != 1)
        out << u"baseset: %1 rows, one expected"_s.arg(n);
}

// A price-protection or rebate bill keeps the mode it was saved with; its
// book row keeps the mode now. A bill saved in cash stays cash; one saved on
// account turns to cash only when settled in full, which the book row's own
// rules judge.
void ppModes(Db& db, QStringList& out) {
    struct Kind {
        const char* header;
        const char* number;
        const char* mode;
        const char* book;
        const char* bookMode;
        const char* bookType;
    };
    for (const Kind& k : {Kind{"ghsjbd", "jbid", "tkfs", "ghsytk", "tkfs", "价保单"},
                          Kind{"ghsfld", "flid", "tkfs", "ghsytk", "tkfs", "返利单"},
                          Kind{"khjbd", "jbid", "fkfs", "khyfk", "fkfs", "价保单"},
                          Kind{"khfld", "flid", "fkfs", "khyfk", "fkfs", "返利单"}})
        for (const Row& r :
             db.query(u"select h.%1 as no, h.%2 as mode, b.%3 as bookmode from %4 h join %5 b on b.djid=h.%1 "
                      u"and b.djlx=? where h.%2 is null or h.%2 not in (?,?) or (h.%2=? and b.%3 is not ?) "
                      u"order by h.id"_s.arg(S(k.number), S(k.mode), S(k.bookMode), S(k.header), S(k.book)),
                      {S(k.bookType), PayCash.toString(), PayOnAccount.toString(), PayCash.toString(),
                       PayCash.toString()})
                 .rows)
            out << u"%1 %2: %3 \u201c%4\u201d, its %5 row \u201c%6\u201d"_s.arg(
                S(k.header), r.text(u"no"), S(k.mode), r.text(u"mode"), S(k.book), r.text(u"bookmode"));
}

// The names the program refuses to delete while rows carry them name
// entries that exist: a rename goes through every row that carries it.
void nameRules(Db& db, QStringList& out) {
    struct Named {
        const char* table;
        const char* column;
        const char* list;
        const char* name;
    };
    const Named named[] = {
        {"spzhd", "kh", "khxx", "khmc"},          {"khjbfldtemp", "khmc", "khxx", "khmc"},
        {"spzhd", "ghs", "ghsxx", "ghsmc"},       {"ghsjbfldtemp", "ghsmc", "ghsxx", "ghsmc"},
        {"sprkinfo", "ck", "ckxx", "ckmc"},
        // A salesman is the handler of the sale: the ledger's row of it names him.
        {"ygz_tc_info", "jsr", "ygxx", "xm"},
    };
    for (const Named& n : named) {
        QSet<QString> known;
        for (const Row& r : db.query(u"select %1 as n from %2"_s.arg(S(n.name), S(n.list))).rows)
            known.insert(r.text(u"n"));
        // A file that keeps no list of the kind at all has nothing to judge its names by.
        if (known.isEmpty())
            continue;
        // Grouped by the column's own index where it has one: one step per name.
        for (const Row& r : db.query(u"select %1 as n from %2 where coalesce(%1,'')<>'' group by %1"_s.arg(
                                         S(n.column), S(n.table)))
                                .rows)
            if (!known.contains(r.text(u"n")))
                out << u"%1 %2 \u201c%3\u201d: not in %4"_s.arg(S(n.table), S(n.column), r.text(u"n"), S(n.list));
    }
}

// Rows that name bills, records and serials that must exist or be one of a
// kind: the save order of the bills that move stock, the numbers of the
// collection records, and the serials that transfers moved.
void recordRules(Db& db, QStringList& out) {
    struct Kind {
        const char* mark;
        const char* table;
        const char* number;
    };
    for (const Kind& k : {Kind{"rk", "rkd", "rkid"}, Kind{"tk", "thd", "thid"}, Kind{"xs", "xsd", "xsid"},
                          Kind{"ts", "xsthd", "tsid"}, Kind{"db", "dbd", "dbid"}, Kind{"pd", "pdd", "pddh"}})
        for (const Row& r : db.query(u"select x.id, x.djh from djxh x where x.bj=? and not exists (select 1 "
                                     u"from %1 b where b.%2=x.djh) order by x.id"_s.arg(S(k.table), S(k.number)),
                                     {S(k.mark)})
                                .rows)
            out << u"djxh %1: %2 %3, no such bill"_s.arg(r.text(u"id"), S(k.mark), r.text(u"djh"));
    for (const Row& r : db.query(u"select skid, count(*) as n from khyskinfo where coalesce(skid,'')<>'' "
                                 u"group by skid having count(*) > 1 order by skid"_s)
                            .rows)
        out << u"khyskinfo %1: %2 records"_s.arg(r.text(u"skid"), r.text(u"n"));
    // A serial a dated transfer moved came into the shop by a movement.
    for (const Row& r : db.query(u"select i.id, i.dbid, i.ch_id from dbinfo i where "_s + dated("i.dbrq") +
                                 u" and trim(coalesce(i.ch_id,''))<>'' and not exists (select 1 from spzhd z "
                                 u"where z.ch_id=i.ch_id) order by i.id"_s)
                            .rows)
        out << u"dbinfo %1 (%2): %3 never came into the shop"_s.arg(r.text(u"id"), r.text(u"dbid"),
                                                                   r.text(u"ch_id"));
}

namespace {

// A saved sales-return line and what its parts say of it.
struct ReturnLine {
    QByteArray tsid, xsid, spbh, serial; // serial trimmed, empty for none
    qint64 sl = 0, partsSl = 0;
    Currency dj, zje, partsZje, share;
    int parts = 0;
};

struct Returnable {
    bool found = false;
    QByteArray xsid, spbh, ghs;
    qint64 sl = 0;
    Currency zje;
    std::vector<qsizetype> parts; // in xsthjl, in the order they were saved
};

QByteArray pairKey(QByteArrayView a, QByteArrayView b) {
    return a.toByteArray().append('\0').append(b);
}

struct Part {
    qint64 id = 0, line = 0, row = 0, sl = 0;
    QByteArray tsid, ghs;
    Currency zje;
};

} // namespace

// What a return's removal gives back: the parts of each saved return line
// (xsthjl), which add up to the line and each name a returnable row of the
// line's sale, goods item and the part's supplier. Returns saved before the
// parts were kept have none, and come before every return that has them.
// Each line refunds its price × quantity, or its share of what was paid for
// the returnable rows it came from: for each part, what was paid for the row
// (what is left of it and every part taken from it) in proportion to the
// pieces back with this one, less what earlier parts refunded; a handset
// comes back at what was paid for it.
void returnParts(Db& db, QStringList& out) {
    QHash<qint64, ReturnLine> lines;
    EachRow(db,
            u"select id, tsid, xsid, spbh, trim(coalesce(ch_id,'')), dj, sl, zje from xsthinfo where "_s +
                dated("tsrq"),
            [&](const Cells& c) {
                ReturnLine& l = lines[c.integer(0)];
                l.tsid = c.utf8(1).toByteArray();
                l.xsid = c.utf8(2).toByteArray();
                l.spbh = c.utf8(3).toByteArray();
                l.serial = c.utf8(4).toByteArray();
                l.dj = c.money(5);
                l.sl = c.integer(6);
                l.zje = c.money(7);
            });
    // The parts first: only the returnable rows they name are kept.
    std::vector<Part> parts;
    QHash<qint64, Returnable> rows;
    QStringList found;
    EachRow(db, u"select id, tsid, thmxid, xsjlid, ghs, sl, zje from xsthjl order by id"_s, [&](const Cells& c) {
        const Part p{c.integer(0), c.integer(2), c.integer(3), c.integer(5), c.utf8(1).toByteArray(),
                     c.utf8(4).toByteArray(), c.money(6)};
        const auto line = lines.find(p.line);
        if (line == lines.end()) {
            found << u"xsthjl %1 (%2): no saved line %3"_s.arg(p.id).arg(QString::fromUtf8(p.tsid)).arg(p.line);
            return;
        }
        ReturnLine& l = *line;
        ++l.parts;
        l.partsSl += p.sl;
        l.partsZje += p.zje;
        if (p.tsid != l.tsid)
            found << u"xsthjl %1 (%2): its line %3 is of %4"_s.arg(p.id)
                         .arg(QString::fromUtf8(p.tsid))
                         .arg(p.line)
                         .arg(QString::fromUtf8(l.tsid));
        // A handset's row goes when it comes back: its part names a row that is no more.
        if (!l.serial.isEmpty())
            return;
        rows[p.row];
        parts.push_back(p);
    });
    EachRow(db, u"select id, xsid, spbh, ghs, sl, zje from xsjl where trim(coalesce(ch_id,''))=''"_s,
            [&](const Cells& c) {
                const auto r = rows.find(c.integer(0));
                if (r == rows.end())
                    return;
                r->found = true;
                r->xsid = c.utf8(1).toByteArray();
                r->spbh = c.utf8(2).toByteArray();
                r->ghs = c.utf8(3).toByteArray();
                r->sl = c.integer(4);
                r->zje = c.money(5);
            });
    for (qsizetype i = 0; i < qsizetype(parts.size()); ++i) {
        const Part& p = parts[i];
        const ReturnLine& l = lines[p.line];
        Returnable& row = rows[p.row];
        if (!row.found || row.xsid != l.xsid || row.spbh != l.spbh || row.ghs != p.ghs)
            found << u"xsthjl %1 (%2): xsjl %3 is no returnable row of %4/%5/%6"_s.arg(p.id)
                         .arg(QString::fromUtf8(p.tsid))
                         .arg(p.row)
                         .arg(QString::fromUtf8(l.xsid), QString::fromUtf8(l.spbh), QString::fromUtf8(p.ghs));
        else
            row.parts.push_back(i);
    }
    for (const Returnable& r : std::as_const(rows)) {
        if (r.parts.empty())
            continue;
        qint64 sold = r.sl;
        Currency paid = r.zje;
        for (qsizetype i : r.parts) {
            sold += parts[i].sl;
            paid += parts[i].zje;
        }
        qint64 back = 0;
        Currency refunded;
        for (qsizetype i : r.parts) {
            const Part& p = parts[i];
            back += p.sl;
            Currency share = p.zje;
            if (sold > 0)
                share = std::max(Currency(), Currency::fromRaw(roundHalfEven(__int128{paid.raw()} * back, sold)) -
                                                 refunded);
            lines[p.line].share += share;
            refunded += p.zje;
        }
    }
    // What was paid for each handset a return line takes back.
    QHash<QByteArray, std::optional<Currency>> handsets; // sale \0 serial
    for (const ReturnLine& l : std::as_const(lines))
        if (!l.serial.isEmpty() && l.parts && l.zje != l.dj * l.sl)
            handsets.insert(pairKey(l.xsid, l.serial), std::nullopt);
    EachRow(db,
            u"select xsid, trim(ch_id), zje from xsinfo where trim(coalesce(ch_id,''))<>'' and "_s + dated("xsrq"),
            [&](const Cells& c) {
                if (const auto h = handsets.find(pairKey(c.utf8(0), c.utf8(1))); h != handsets.end())
                    *h = c.money(2);
            });
    QHash<QByteArray, std::pair<int, int>> ofReturn; // lines with parts, lines without
    QList<qint64> ids = lines.keys();
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) {
        const ReturnLine& l = lines[id];
        auto& counted = ofReturn[l.tsid];
        (l.parts ? counted.first : counted.second) += 1;
        const QString name = u"xsthinfo %1 (%2)"_s.arg(id).arg(QString::fromUtf8(l.tsid));
        if (l.parts && (l.partsSl != l.sl || l.partsZje != l.zje))
            found << u"%1: sl %2 zje %3, its xsthjl parts sl %4 zje %5"_s.arg(name)
                         .arg(l.sl)
                         .arg(l.zje.toString())
                         .arg(l.partsSl)
                         .arg(l.partsZje.toString());
        if (!l.parts || l.zje == l.dj * l.sl)
            continue;
        std::optional<Currency> share;
        if (l.serial.isEmpty()) {
            // Each part's share is rounded once: a line may differ from their
            // sum by a unit of the last place per part (an earlier return removed).
            if (std::abs((l.zje - l.share).raw()) > l.parts)
                share = l.share;
        } else if (const auto paid = handsets.constFind(pairKey(l.xsid, l.serial));
                   paid != handsets.cend() && *paid && **paid != l.zje)
            share = **paid;
        if (share)
            found << u"%1: zje %2, dj × sl %3, its share of what was paid %4"_s.arg(
                name, l.zje.toString(), (l.dj * l.sl).toString(), share->toString());
    }
    bool kept = false; // a return before has its parts
    EachRow(db, u"select tsid from xsthd order by id"_s, [&](const Cells& c) {
        const auto [with, without] = ofReturn.value(c.utf8(0).toByteArray());
        if (without > 0 && (with > 0 || kept))
            found << u"xsthd %1: %2 lines without xsthjl parts"_s.arg(c.text(0)).arg(without);
        kept = kept || with > 0;
    });
    out << found;
}

// The employee bill list, once the file keeps a record of it, holds one row
// per bill of the four headers whose number no change has made stale since,
// with the bill's values as they are and the profit its ledger rows sum to,
// and no row of a bill that is gone; its id is the header's own in the band
// of its kind.
void employeeBillRows(Db& db, QStringList& out) {
    if (db.count(u"select count(*) from sqlite_master where name='tempygb_state'"_s) == 0 ||
        db.count(u"select count(*) from tempygb_state"_s) == 0)
        return;
    QSet<QString> stale;
    for (const Row& r : db.query(u"select djh from tempygb_stale"_s).rows)
        stale.insert(r.text(u"djh"));
    QHash<QString, Currency> profit;
    for (const Row& r :
         db.query(u"select djh, sum(lr) as lr from spzhd where djh is not null group by djh"_s).rows)
        profit.insert(r.text(u"djh"), Currency::fromDouble(r.value(u"lr").toDouble()));
    const QStringList texts = {u"djh"_s, u"kdrq"_s, u"djlx"_s, u"fkfs"_s, u"jsr"_s, u"kh"_s, u"ghs"_s, u"ck"_s,
                               u"czy"_s, u"bz"_s};
    const QStringList sums = {u"ysje"_s, u"ys"_s, u"wsje"_s, u"lr"_s};
    struct Kind {
        const char* header;
        qint64 band;
        const char* type;
        const char* columns; // as djh,kdrq,fkfs,jsr,kh,ghs,ck,ysje,ys,wsje
        int sign;
        bool profit;
    };
    struct Bill {
        QVariantList texts;
        Currency sums[4];
        bool seen = false;
    };
    std::map<qint64, Bill> bills; // in id order, for the bills without a row
    const QStringList named = {u"djh"_s, u"kdrq"_s, u"fkfs"_s, u"jsr"_s, u"kh"_s, u"ghs"_s, u"ck"_s,
                               u"ysje"_s, u"ys"_s, u"wsje"_s};
    for (const Kind& k :
         {Kind{"xsd", 0, "销售出库", "xsid,xsrq,fkfs,xsjsr,khmc,null,chck,ysje,ys,wsje", 1, true},
          Kind{"xsthd", qint64(1) << 40, "销售退货", "tsid,tsrq,fkfs,tsjsr,khmc,null,shck,yfje,yf,wfje", -1, true},
          Kind{"rkd", qint64(2) << 40, "采购入库", "rkid,rkrq,fkfs,rkjsr,null,ghs,shck,yfje,yf,wfje", 1, false},
          Kind{"thd", qint64(3) << 40, "采购退货", "thid,thrq,tkfs,thjsr,null,ghs,thck,ytje,yt,wtje", -1, false}}) {
        const QStringList from = S(k.columns).split(u',');
        QString select;
        for (int i = 0; i < named.size(); ++i)
            select += u",%1 as %2"_s.arg(from[i], named[i]);
        for (const Row& r : db.query(u"select id%1,czy,bz from %2"_s.arg(select, S(k.header))).rows) {
            if (stale.contains(r.text(u"djh")))
                continue;
            Bill b;
            for (const QString& c : texts)
                b.texts << (c == u"djlx"_s ? QVariant(S(k.type)) : r.value(c));
            for (int i = 0; i < 3; ++i)
                b.sums[i] = r.money(sums[i]) * k.sign;
            if (k.profit)
                b.sums[3] = profit.value(r.text(u"djh"));
            bills.emplace(k.band + r.value(u"id").toLongLong(), std::move(b));
        }
    }
    for (const Row& r : db.query(u"select id,%1,%2 from tempygb order by id"_s.arg(texts.join(u','), sums.join(u',')))
                            .rows) {
        const QString name = u"tempygb %1 (%2)"_s.arg(r.text(u"id"), r.text(u"djh"));
        if (stale.contains(r.text(u"djh")))
            continue;
        const auto b = bills.find(r.value(u"id").toLongLong());
        if (b == bills.end()) {
            out << u"%1: no such bill"_s.arg(name);
            continue;
        }
        Bill& bill = b->second;
        bill.seen = true;
        for (int i = 0; i < texts.size(); ++i)
            if (r.value(texts[i]) != bill.texts[i] || r.value(texts[i]).isNull() != bill.texts[i].isNull())
                out << u"%1: %2 \u201c%3\u201d, its bill \u201c%4\u201d"_s.arg(name, texts[i], r.text(texts[i]),
                                                                                  bill.texts[i].toString());
        for (int i = 0; i < sums.size(); ++i)
            if (std::abs((r.money(sums[i]) - bill.sums[i]).raw()) > 1)
                out << u"%1: %2 %3, its bill %4"_s.arg(name, sums[i], r.money(sums[i]).toString(),
                                                        bill.sums[i].toString());
    }
    for (const auto& [id, bill] : bills)
        if (!bill.seen)
            out << u"%1 %2: no row in tempygb"_s.arg(bill.texts[2].toString(), bill.texts[0].toString());
}

} // namespace invariants
