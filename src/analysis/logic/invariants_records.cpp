#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"
#include "purchase/logic/paymode.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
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
    for (const Row& r : db.query(u"select wxdh, count(*) as n from wxd group by wxdh having count(*) > 1 "
                                 u"order by wxdh"_s)
                            .rows)
        out << u"wxd %1: %2 orders under one number"_s.arg(r.text(u"wxdh"), r.text(u"n"));
    // A charge is made on an order that has come in, before its phone is
    // picked up: a picked-up order takes no more charges.
    for (const Row& r :
         db.query(u"select i.id, i.wxdh, i.wxrq, w.sxrq, w.qjrq from wxdinfo i join wxd w on "
                  u"w.wxdh=i.wxdh where coalesce(i.wxrq,'')<>'' and (i.wxrq < w.sxrq or "
                  u"(coalesce(w.qjrq,'')<>'' and substr(i.wxrq,1,10) > substr(w.qjrq,1,10))) order by i.id"_s)
             .rows) {
        const bool early = r.text(u"wxrq") < r.text(u"sxrq");
        out << u"wxdinfo %1 (%2): dated %3, the %4 %5"_s.arg(
            r.text(u"id"), r.text(u"wxdh"), r.text(u"wxrq"),
            early ? u"order came in"_s : u"phone was picked up"_s, r.text(early ? u"sxrq" : u"qjrq"));
    }
    // An order picked up was charged its total, summed here exactly.
    QHash<QString, Currency> charged;
    EachRow(db, u"select wxdh, wxfy from wxdinfo"_s,
            [&](const Cells& c) { charged[c.text(0)] += c.money(1); });
    for (const Row& r : db.query(u"select wxdh, wxzfy from wxd where %1 or wxzt='取机'"_s.arg(pickedUp)).rows)
        if (const Currency s = charged.value(r.text(u"wxdh")); r.money(u"wxzfy") != s)
            out << u"wxd %1: wxzfy %2, its wxdinfo %3"_s.arg(r.text(u"wxdh"), r.money(u"wxzfy").toString(),
                                                             s.toString());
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
    // Every sale is a retail or a wholesale one; the till's are retail.
    for (const Row& r : db.query(u"select xsid, xslx from xsd where xslx is null or xslx not in (?,?) order by id"_s,
                                 {u"零售"_s, u"批发"_s})
                            .rows)
        out << u"xsd %1: xslx \u201c%2\u201d"_s.arg(r.text(u"xsid"), r.text(u"xslx"));
    for (const Row& r : db.query(u"select g.id, g.xsid from gdinfo g where not exists (select 1 from "
                                 u"temp_xsinfo t where t.xsid=g.xsid and t.computer is g.computer) order by g.id"_s)
                            .rows)
        out << u"gdinfo %1: held sale %2 without its lines"_s.arg(r.text(u"id"), r.text(u"xsid"));
    // A till holds a number once. What it held are the lines it had then, in
    // their order; lines entered after the order was taken back come after
    // them, and deleting one of its lines lets the held order go.
    for (const Row& r : db.query(u"select xsid, computer, count(*) as n from gdinfo group by xsid, computer "
                                 u"having count(*) > 1 order by xsid, computer"_s)
                            .rows)
        out << u"gdinfo %1 on %2: held %3 times"_s.arg(r.text(u"xsid"), r.text(u"computer"), r.text(u"n"));
    const auto tillKey = [](const Row& r) {
        return r.text(u"xsid") + u'\0' + (r.isNull(u"computer") ? u"\1"_s : r.text(u"computer"));
    };
    QHash<QString, QString> lines; // sale \0 computer -> its lines as a held order lists them
    for (const Row& r : db.query(u"select xsid, computer, spmc, ch_id from temp_xsinfo order by id"_s).rows)
        lines[tillKey(r)] += u"品名：%1  串号：%2，"_s.arg(r.text(u"spmc"), r.text(u"ch_id"));
    for (const Row& r : db.query(u"select id, xsid, computer, spmcinfo from gdinfo order by id"_s).rows) {
        const QString held = lines.value(tillKey(r));
        if (!held.isEmpty() && !held.startsWith(r.text(u"spmcinfo")))
            out << u"gdinfo %1: held sale %2 on %3 lists \u201c%4\u201d, its lines \u201c%5\u201d"_s.arg(
                r.text(u"id"), r.text(u"xsid"), r.text(u"computer"), r.text(u"spmcinfo"), held);
    }
    // A handset is entered at one till once, held orders included.
    for (const Row& r :
         db.query(u"select trim(ch_id) as ch, group_concat(xsid || '@' || coalesce(computer,''), ', ') "
                  u"as tills, count(*) as n from temp_xsinfo where trim(coalesce(ch_id,''))<>'' "
                  u"group by trim(ch_id) having count(*) > 1 order by 1"_s)
             .rows)
        out << u"temp_xsinfo %1: on %2 working lines (%3)"_s.arg(r.text(u"ch"), r.text(u"n"),
                                                                 r.text(u"tills"));
    // A checkout id names the one checkout that saved a till's sale: no two
    // sales carry one, and only a sale as the till saves it, retail in cash
    // with nothing left open, carries one at all.
    for (const Row& r : db.query(u"select jzid, group_concat(xsid, ', ') as sales, count(*) as n from xsd where "
                                 u"jzid is not null group by jzid having count(*) > 1 order by jzid"_s)
                            .rows)
        out << u"xsd %1: checkout \u201c%2\u201d on %3 sales"_s.arg(r.text(u"sales"), r.text(u"jzid"), r.text(u"n"));
    for (const Row& r : db.query(u"select xsid, jzid, fkfs, xslx, wsje from xsd where jzid is not null and (fkfs "
                                 u"is not ? or xslx is not ? or abs(coalesce(wsje,0)) >= 0.00005) order by id"_s,
                                 {PayCash.toString(), u"零售"_s})
                            .rows)
        out << u"xsd %1: checkout \u201c%2\u201d on a sale %3 %4 with %5 open, not the till's"_s.arg(
            r.text(u"xsid"), r.text(u"jzid"), r.text(u"xslx"), r.text(u"fkfs"), r.money(u"wsje").toString());
}

std::optional<qint64> saveOrderSequence(Db& db) {
    if (db.count(u"select count(*) from sqlite_master where name='sqlite_sequence'"_s) == 0)
        return std::nullopt;
    const QVariant seq = db.scalar(u"select max(seq) from sqlite_sequence where name='djxh'"_s);
    return seq.isNull() ? std::nullopt : std::optional(seq.toLongLong());
}

// A count line keeps the newest place in the save order when its book
// quantity was read: never beyond the save order, nor after its own bill's
// place, nor before a count of its holding saved ahead of its own (that
// count set the holding the line was read from, or the save would have been
// refused), nor before a bill of its holding whose removal, or a restore
// of the file or its upgrade in place, came before its count was saved (the
// book it read held that bill, or was another file's or version's: the save
// is refused).
// Lines of a version that kept no place come before every line that keeps
// one. A count an older version saved, which the upgrade placed within a
// span (djxh.zq to zh), may have been saved anywhere in it: its lines are
// judged by the span, as its cost is.
void countMarkers(Db& db, QStringList& out) {
    const qint64 newest = std::max(db.scalar(u"select coalesce(max(id),0) from djxh"_s).toLongLong(),
                                   saveOrderSequence(db).value_or(0));
    struct Place {
        qint64 at = -1, earliest = -1, latest = -1; // latest: the last place it may have had
    };
    QHash<QByteArray, Place> places; // count -> its first place in the save order
    EachRow(db,
            u"select djh, min(id), max(zq), max(zh), count(zh) from djxh where bj='pd' and djh is not null "
            u"group by djh"_s,
            [&](const Cells& c) {
                const qint64 at = c.integer(1);
                const bool span = c.integer(4) > 0 && c.integer(2) < at && at < c.integer(3);
                places.insert(c.utf8(0).toByteArray(),
                              span ? Place{at, c.integer(2) + 1, c.integer(3) - 1} : Place{at, at, at});
            });
    QHash<QByteArray, QByteArray> warehouses; // count -> its warehouse
    EachRow(db, u"select pddh, pdck from pdd where pddh is not null"_s,
            [&](const Cells& c) { warehouses.insert(c.utf8(0).toByteArray(), c.utf8(1).toByteArray()); });
    struct Line {
        qint64 id = 0, marker = -1; // -1: none
        Place place;
        QByteArray pddh, holding;
    };
    std::vector<Line> lines;
    QHash<QByteArray, std::vector<Place>> counted; // holding -> its counts, by place
    bool kept = false;
    EachRow(db, u"select id, pddh, spbh, ghs, pdxh from pddinfo where "_s + dated("pdrq") + u" order by id"_s,
            [&](const Cells& c) {
                Line l;
                l.id = c.integer(0);
                l.pddh = c.utf8(1).toByteArray();
                l.marker = c.isNull(4) ? -1 : c.integer(4);
                l.place = places.value(l.pddh);
                l.holding = c.utf8(2).toByteArray().append('\0').append(c.utf8(3)).append('\0').append(
                    warehouses.value(l.pddh));
                if (l.marker < 0 && kept)
                    out << u"pddinfo %1 (%2): pdxh cleared, after lines that keep it"_s.arg(l.id).arg(
                        QString::fromUtf8(l.pddh));
                kept = kept || l.marker >= 0;
                if (l.place.at >= 0) {
                    std::vector<Place>& at = counted[l.holding];
                    if (std::none_of(at.begin(), at.end(), [&](const Place& p) { return p.at == l.place.at; }))
                        at.push_back(l.place);
                }
                lines.push_back(std::move(l));
            });
    for (auto& at : counted)
        std::sort(at.begin(), at.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
    struct Removal {
        qint64 place = 0, billPlace = 0;
        QString bill;
    };
    QHash<QByteArray, std::vector<Removal>> removed; // holding -> its bills removed
    std::vector<std::pair<qint64, QString>> restored; // the places of the restores and upgrades
    EachRow(db, u"select spbh, ghs, ck, scxh, djxh, bj, djh from djsc"_s, [&](const Cells& c) {
        if (c.utf8(5) == "hf" || c.utf8(5) == "sj")
            restored.emplace_back(c.integer(3), c.utf8(5) == "hf" ? u"restored"_s : u"upgraded"_s);
        else if (!c.isNull(0)) // a removal's own row names no holding
            removed[c.utf8(0).toByteArray().append('\0').append(c.utf8(1)).append('\0').append(c.utf8(2))]
                .push_back({c.integer(3), c.integer(4), c.text(5) + u' ' + c.text(6)});
    });
    for (const Line& l : lines) {
        if (l.marker < 0)
            continue;
        const QString name = u"pddinfo %1 (%2): pdxh %3"_s.arg(l.id).arg(QString::fromUtf8(l.pddh)).arg(l.marker);
        if (l.marker > newest)
            out << u"%1, beyond the save order's %2"_s.arg(name).arg(newest);
        const Place& own = l.place;
        if (own.at < 0)
            continue;
        if (l.marker > own.latest)
            out << (own.latest == own.at
                        ? u"%1, after its count's place %2"_s.arg(name).arg(own.at)
                        : u"%1, past its count's span %2-%3"_s.arg(name).arg(own.earliest - 1).arg(own.latest + 1));
        // The newest count of the holding saved before this line's own.
        const std::vector<Place>& at = counted[l.holding];
        const auto it = std::lower_bound(at.begin(), at.end(), own.at,
                                         [](const Place& p, qint64 place) { return p.at < place; });
        if (it != at.begin() && (it - 1)->earliest > l.marker)
            out << u"%1, before the count of its holding at %2"_s.arg(name).arg((it - 1)->at);
        const auto gone = removed.constFind(l.holding);
        if (gone != removed.cend())
            for (const Removal& r : *gone)
                if (r.billPlace <= l.marker && r.place > l.marker && r.place < own.earliest)
                    out << u"%1, saved at %2 after %3 at %4 was removed at %5"_s.arg(name).arg(own.at).arg(
                        r.bill, QString::number(r.billPlace), QString::number(r.place));
        for (const auto& [r, how] : restored)
            if (r > l.marker && r < own.earliest)
                out << u"%1, saved at %2 after the file was %3 at %4"_s.arg(name).arg(own.at).arg(how).arg(r);
    }
}

// The settings are one row: every reader takes the first it finds, every
// writer edits the one it finds. The numbering rules take a length of up to
// ten digits (none read as 0) and a prefix of up to ten characters; the last
// backup is a time, or none yet.
void settingsRow(Db& db, QStringList& out) {
    if (const qint64 n = db.count(u"select count(*) from baseset"_s); n != 1)
        out << u"baseset: %1 rows, one expected"_s.arg(n);
    const Result rows = db.query(u"select id, spbh_len, yggh_len, spbh_first, yggh_first, LastBackDate, "
                                 u"typeof(spbh_len) as spbh_type, typeof(yggh_len) as yggh_type, "
                                 u"length(spbh_first) as spbh_chars, length(yggh_first) as yggh_chars "
                                 u"from baseset order by id"_s);
    for (const Row& r : rows.rows) {
        const QString name = u"baseset %1"_s.arg(r.text(u"id"));
        for (const auto& [length, type] :
             {std::pair{u"spbh_len"_s, u"spbh_type"_s}, {u"yggh_len"_s, u"yggh_type"_s}})
            if (const QString t = r.text(type);
                (t != u"null"_s && t != u"integer"_s) || r.integer(length) < 0 || r.integer(length) > 10)
                out << u"%1: %2 \u201c%3\u201d, at most 10 digits expected"_s.arg(name, length,
                                                                                  r.text(length));
        for (const auto& [prefix, chars] :
             {std::pair{u"spbh_first"_s, u"spbh_chars"_s}, {u"yggh_first"_s, u"yggh_chars"_s}})
            if (r.integer(chars) > 10)
                out << u"%1: %2 \u201c%3\u201d, %4 characters"_s.arg(name, prefix, r.text(prefix),
                                                                     r.text(chars));
        if (const QString last = r.text(u"LastBackDate"); !last.isEmpty()) {
            const QDate day = QDate::fromString(last.left(10), u"yyyy-MM-dd"_s);
            const QTime time = QTime::fromString(last.mid(11), u"HH:mm:ss"_s);
            if (last.size() != 19 || last[10] != u' ' || !day.isValid() || !time.isValid())
                out << u"%1: LastBackDate \u201c%2\u201d is no time"_s.arg(name, last);
        }
    }
}

// A price-protection or rebate bill keeps the mode it was saved with; its
// book row keeps the mode now. A bill saved in cash stays cash, with the one
// money record its save wrote on its day (a cash book takes no settlement);
// one saved on account turns to cash only when settled in full, which the
// book row's own rules judge.
void ppModes(Db& db, QStringList& out) {
    struct Kind {
        const char* header;
        const char* number;
        const char* date;
        const char* mode;
        const char* book;
        const char* bookType;
        const char* records;
        const char* recordDate;
    };
    for (const Kind& k : {Kind{"ghsjbd", "jbid", "jbrq", "tkfs", "ghsytk", "价保单", "ghsytkinfo", "tkrq"},
                          Kind{"ghsfld", "flid", "flrq", "tkfs", "ghsytk", "返利单", "ghsytkinfo", "tkrq"},
                          Kind{"khjbd", "jbid", "jbrq", "fkfs", "khyfk", "价保单", "khyfkinfo", "fkrq"},
                          Kind{"khfld", "flid", "flrq", "fkfs", "khyfk", "返利单", "khyfkinfo", "fkrq"}}) {
        for (const Row& r :
             db.query(u"select h.%1 as no, h.%2 as mode, b.%2 as bookmode from %3 h join %4 b on b.djid=h.%1 "
                      u"and b.djlx=? where h.%2 is null or h.%2 not in (?,?) or (h.%2=? and b.%2 is not ?) "
                      u"order by h.id"_s.arg(S(k.number), S(k.mode), S(k.header), S(k.book)),
                      {S(k.bookType), PayCash.toString(), PayOnAccount.toString(), PayCash.toString(),
                       PayCash.toString()})
                 .rows)
            out << u"%1 %2: %3 \u201c%4\u201d, its %5 row \u201c%6\u201d"_s.arg(
                S(k.header), r.text(u"no"), S(k.mode), r.text(u"mode"), S(k.book), r.text(u"bookmode"));
        for (const Row& r :
             db.query(
                   u"select h.%1 as no, h.%2 as day, count(r.id) as n, group_concat(r.%3, '/') as days from "
                   u"%4 h left join %5 r on r.djid=h.%1 where h.%6=? group by h.id having count(r.id) <> 1 "
                   u"or min(r.%3) is not h.%2 or max(r.%3) is not h.%2 order by h.id"_s.arg(
                       S(k.number), S(k.date), S(k.recordDate), S(k.header), S(k.records), S(k.mode)),
                   {PayCash.toString()})
                 .rows)
            out << u"%1 %2: saved in cash on %3, %4 %5 rows dated %6"_s.arg(
                S(k.header), r.text(u"no"), r.text(u"day"), r.text(u"n"), S(k.records), r.text(u"days"));
    }
}

// The names the program refuses to delete while rows carry them name
// entries that exist: a rename goes through every row that carries it. Each
// entry's name is its own.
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
    // The lists refuse a name (an employee's number too) already taken, added
    // or renamed: a bill names one entry.
    for (const auto& [list, name] :
         {std::pair{"ckxx", "ckmc"}, {"khxx", "khmc"}, {"ghsxx", "ghsmc"}, {"ygxx", "gh"}, {"ygxx", "xm"}})
        for (const Row& r :
             db.query(u"select %1 as n, count(*) as c from %2 where %1 is not null group by %1 "
                      u"having count(*) > 1 order by %1"_s.arg(S(name), S(list)))
                 .rows)
            out << u"%1 %2 \u201c%3\u201d: %4 entries"_s.arg(S(list), S(name), r.text(u"n"), r.text(u"c"));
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
    // The save order hands out each place once, also after its newest bill
    // is removed: its sequence never falls behind the places handed out.
    if (const auto newest = db.first(u"select max(id) as id from djxh"_s); newest && !newest->isNull(u"id")) {
        const std::optional<qint64> seq = saveOrderSequence(db);
        if (!seq)
            out << u"sqlite_sequence: no djxh row, the save order's newest place is %1"_s.arg(
                newest->text(u"id"));
        else if (*seq < newest->integer(u"id"))
            out << u"sqlite_sequence djxh: seq %1, the save order's newest place is %2"_s.arg(*seq).arg(
                newest->text(u"id"));
    }
    // A bill's number is its own: a save moves to the next free one.
    for (const auto& [table, number] : {std::pair{"rkd", "rkid"},
                                        {"thd", "thid"},
                                        {"xsd", "xsid"},
                                        {"xsthd", "tsid"},
                                        {"dbd", "dbid"},
                                        {"pdd", "pddh"},
                                        {"ghsjbd", "jbid"},
                                        {"ghsfld", "flid"},
                                        {"khjbd", "jbid"},
                                        {"khfld", "flid"}})
        for (const Row& r :
             db.query(u"select %1 as no, count(*) as n from %2 where %1 is not null group by %1 "
                      u"having count(*) > 1 order by %1"_s.arg(S(number), S(table)))
                 .rows)
            out << u"%1 %2: %3 bills under one number"_s.arg(S(table), r.text(u"no"), r.text(u"n"));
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
    // A handset leaves a warehouse on or after a day it came into it, by a
    // receipt or a sales return there or by a transfer there.
    for (const Row& r :
         db.query(u"select * from (select id, dbid, ch_id, dcck, dbrq, min(coalesce(received,moved), "
                  u"coalesce(moved,received)) as came from (select i.id, i.dbid, i.ch_id, i.dbrq, d.dcck, "
                  u"(select min(z.kdrq) from spzhd z where z.ch_id=i.ch_id and z.bj in ('rk','ts') and "
                  u"z.ck=d.dcck) as received, (select min(j.dbrq) from dbinfo j join dbd e on e.dbid=j.dbid "
                  u"where j.ch_id=i.ch_id and e.drck=d.dcck and "_s +
                  dated("j.dbrq") + u") as moved from dbinfo i join dbd d on d.dbid=i.dbid where "_s +
                  dated("i.dbrq") +
                  u" and trim(coalesce(i.ch_id,''))<>'' and exists (select 1 from spzhd z where "
                  u"z.ch_id=i.ch_id))) where came is null or came > dbrq order by id"_s)
             .rows)
        out << u"dbinfo %1 (%2): %3 moved out of %4 on %5, %6"_s.arg(
            r.text(u"id"), r.text(u"dbid"), r.text(u"ch_id"), r.text(u"dcck"), r.text(u"dbrq"),
            r.isNull(u"came") ? u"never in it"_s : u"in it first on "_s + r.text(u"came"));
}

// A handset leaves a warehouse, by a sale, a purchase return or a transfer,
// on or after the day it last came into it (by a receipt, a sales return or
// a transfer) before that bill was saved, and comes in on or after the
// latest day it left one: its bill is refused otherwise. Bills without a
// place in the save order are left out.
void serialArrivals(Db& db, QStringList& out) {
    QHash<QByteArray, qint64> places; // mark \0 number -> its place
    EachRow(db,
            u"select bj, djh, min(id) from djxh where bj in ('rk','tk','xs','ts','db') and djh is not null "
            u"group by bj, djh"_s,
            [&](const Cells& c) {
                places.insert(c.utf8(0).toByteArray().append('\0').append(c.utf8(1)), c.integer(2));
            });
    struct Move {
        QByteArray serial;
        qint64 place = 0, id = 0;
        QByteArray from, to, date; // warehouses left and entered, either may be empty
        bool transfer = false;
        QString bill;
        char kind = 0; // 'r' a receipt, 's' a sales return, 'o' a sale or a purchase return
        std::optional<QByteArray> qrq;
    };
    std::vector<Move> moves;
    const auto placed = [&](QByteArrayView mark, QByteArrayView number) {
        return places.value(mark.toByteArray().append('\0').append(number), -1);
    };
    EachRow(
        db,
        u"select id, bj, djh, ch_id, ck, kdrq, qrq from spzhd where ch_id>'' and bj in ('rk','tk','xs','ts')"_s,
        [&](const Cells& c) {
            const qint64 place = placed(c.utf8(1), c.utf8(2));
            if (place < 0)
                return;
            const char kind = c.utf8(1) == "rk" ? 'r' : c.utf8(1) == "ts" ? 's' : 'o';
            const bool in = kind != 'o';
            moves.push_back({c.utf8(3).toByteArray(), place, c.integer(0),
                             in ? QByteArray() : c.utf8(4).toByteArray(), in ? c.utf8(4).toByteArray() : QByteArray(),
                             c.utf8(5).toByteArray(), false, c.text(2), kind,
                             c.isNull(6) ? std::nullopt : std::optional(c.utf8(6).toByteArray())});
        });
    EachRow(db,
            u"select i.id, i.dbid, i.ch_id, d.dcck, d.drck, d.dbrq from dbinfo i join dbd d on d.dbid=i.dbid "
            u"where "_s +
                dated("i.dbrq") + u" and i.ch_id>''"_s,
            [&](const Cells& c) {
                const qint64 place = placed("db", c.utf8(1));
                if (place < 0)
                    return;
                moves.push_back({c.utf8(2).toByteArray(), place, c.integer(0), c.utf8(3).toByteArray(),
                                 c.utf8(4).toByteArray(), c.utf8(5).toByteArray(), true, c.text(1), 0,
                                 std::nullopt});
            });
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
        return std::tie(a.serial, a.place, a.id) < std::tie(b.serial, b.place, b.id);
    });
    QHash<QByteArray, QByteArray> came; // warehouse -> the day the serial last came into it
    const Move* left = nullptr;         // what took it out of a warehouse on the latest day so far
    // A sale or a purchase return keeps the day its handset had in stock,
    // for its removal to put back: a receipt's day, or the day a sales
    // return was saved, which no row keeps. Judged against what brought the
    // handset in saved by the same version (no upgrade between): an earlier
    // one kept no such day, and its removals may have put a handset back
    // under another. This version keeps one on every such row.
    const std::vector<qint64> upgrades = upgradePlaces(db);
    const auto version = [&](qint64 place) {
        return std::upper_bound(upgrades.begin(), upgrades.end(), place);
    };
    const qint64 upgraded = upgrades.empty() ? 0 : upgrades.back();
    const Move* cameIn = nullptr; // what brought it into stock last
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        if (i == 0 || m.serial != moves[i - 1].serial) {
            came.clear();
            left = nullptr;
            cameIn = nullptr;
        }
        if (m.kind == 'o' && cameIn && version(cameIn->place) == version(m.place)) {
            const QString row = u"spzhd %1 (%2)"_s.arg(QString::number(m.id), m.bill);
            if (!m.qrq) {
                if (m.place > upgraded)
                    out << u"%1: qrq cleared, %2 came into stock on %3 (%4)"_s.arg(
                        row, QString::fromUtf8(m.serial),
                        cameIn->kind == 'r' ? QString::fromUtf8(cameIn->date) : u"the day of its return"_s,
                        cameIn->bill);
            } else if (cameIn->kind == 'r' && *m.qrq != cameIn->date)
                out << u"%1: qrq %2, %3 came into stock on %4 (%5)"_s.arg(row, QString::fromUtf8(*m.qrq),
                                                                         QString::fromUtf8(m.serial),
                                                                         QString::fromUtf8(cameIn->date), cameIn->bill);
        }
        if (m.kind == 'o')
            cameIn = nullptr;
        else if (m.kind != 0)
            cameIn = &m;
        // Nothing brings it in before it last went out.
        if (!m.to.isEmpty() && left && left->date > m.date)
            out << u"%1 %2 (%3): %4 brought into %5 on %6, it left %7 on %8 (%9)"_s.arg(
                m.transfer ? u"dbinfo"_s : u"spzhd"_s, QString::number(m.id), m.bill,
                QString::fromUtf8(m.serial), QString::fromUtf8(m.to), QString::fromUtf8(m.date),
                QString::fromUtf8(left->from), QString::fromUtf8(left->date), left->bill);
        if (!m.from.isEmpty() && (!left || m.date > left->date))
            left = &m;
        if (!m.from.isEmpty()) {
            const auto at = came.constFind(m.from);
            if (at != came.cend() && *at > m.date)
                out << u"%1 %2 (%3): %4 taken out of %5 on %6, it came there last on %7"_s.arg(
                    m.transfer ? u"dbinfo"_s : u"spzhd"_s, QString::number(m.id), m.bill,
                    QString::fromUtf8(m.serial), QString::fromUtf8(m.from), QString::fromUtf8(m.date),
                    QString::fromUtf8(*at));
        }
        if (!m.to.isEmpty())
            came.insert(m.to, m.date);
    }
}

// A sales return, of goods or handsets, is dated on or after its sale, and
// is its sale's customer's: the save takes back only what that customer
// bought.
void returnsAfterSales(Db& db, QStringList& out) {
    EachRow(db,
            u"select i.id, i.tsid, h.tsrq, i.xsid, s.xsrq, h.khmc, s.khmc from xsthinfo i join xsthd h on "
            u"h.tsid=i.tsid join xsd s on s.xsid=i.xsid where "_s +
                dated("i.tsrq") + u" and (h.tsrq<s.xsrq or h.khmc is not s.khmc)"_s,
            [&](const Cells& c) {
                const QString name = u"xsthinfo %1 (%2)"_s.arg(QString::number(c.integer(0)), c.text(1));
                if (c.text(2) < c.text(4))
                    out << u"%1: returned on %2, before its sale %3 on %4"_s.arg(name, c.text(2), c.text(3),
                                                                                   c.text(4));
                if (c.isNull(5) != c.isNull(6) || c.utf8(5) != c.utf8(6))
                    out << u"%1: returned by \u201c%2\u201d, its sale %3 was to \u201c%4\u201d"_s.arg(
                        name, c.text(5), c.text(3), c.text(6));
            });
}

// Every figure the file holds reads back exactly: a REAL keeps four places
// through the program's conversion only up to this many ten-thousandths.
// A figure is a number, the one nearest an amount of four places, as every
// save writes it; the salesmen's kept totals keep what older figures held
// beyond four places on purpose.
constexpr qint64 MaxKeptRaw = 5497558138879999;

// The employee bill list keeps a bill's profit as the sum of its ledger
// rows, each within the range; past the range the sum is kept exactly as
// its text in a BLOB (employeeBillRows compares its value).
namespace {
bool carriedSum(const QString& table, const QString& column, const Cells& r, int at) {
    if (table != u"tempygb"_s || column != u"lr"_s || r.type(at) != SQLITE_BLOB)
        return false;
    const std::optional<Currency> sum = Currency::parse(r.text(at));
    return sum && !sum->storable();
}
} // namespace

void figuresInRange(Db& db, QStringList& out) {
    const double limit = static_cast<double>(MaxKeptRaw) / Currency::Scale;
    const QString tables =
        u"select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"_s;
    for (const Row& t : db.query(tables).rows) {
        const QString table = t.text(u"name");
        QStringList columns;
        // A row is named by its key, the same on either engine (a server's
        // row has no lasting place of its own): its id, or the key's
        // columns of a table kept by another; its place only without any.
        QStringList keys;
        bool hasId = false;
        for (const Row& c : db.query(u"pragma table_info(\"%1\")"_s.arg(table)).rows) {
            if (c.integer(u"pk") > 0)
                keys << u"\""_s + c.text(u"name") + u'"';
            hasId = hasId || c.text(u"name") == u"id"_s;
            if (c.text(u"type").compare(u"REAL"_s, Qt::CaseInsensitive) == 0 &&
                !(table.startsWith(u"ygz_tc_"_s) && table != u"ygz_tc_info"_s && c.text(u"name").endsWith(u"_r"_s)))
                columns << c.text(u"name");
        }
        if (columns.isEmpty())
            continue;
        const QString key = !keys.isEmpty() ? keys.join(u" || ',' || "_s) : hasId ? u"id"_s : u"rowid"_s;
        EachRow(db, u"select %3, \"%1\" from \"%2\""_s.arg(columns.join(u"\", \""_s), table, key), [&](const Cells& r) {
            for (int i = 0; i < columns.size(); ++i) {
                const int at = i + 1;
                switch (r.type(at)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    if (std::abs(double(r.integer(at))) > limit)
                        out << u"%1 %2: %3 %4, beyond what the file keeps exactly"_s.arg(
                            table, r.text(0), columns[i], QString::number(double(r.integer(at)), 'f', 4));
                    break;
                case SQLITE_FLOAT: {
                    const double v = r.real(at);
                    if (std::isnan(v) || std::abs(v) > limit)
                        out << u"%1 %2: %3 %4, beyond what the file keeps exactly"_s.arg(
                            table, r.text(0), columns[i], QString::number(v, 'f', 4));
                    else if (Currency::fromDouble(v).toDouble() != v)
                        out << u"%1 %2: %3 %4, not kept to four places"_s.arg(
                            table, r.text(0), columns[i], QString::number(v, 'g', QLocale::FloatingPointShortest));
                    break;
                }
                default:
                    if (!carriedSum(table, columns[i], r, at))
                        out << u"%1 %2: %3 \u201c%4\u201d, no number"_s.arg(table, r.text(0), columns[i],
                                                                             r.text(at));
                }
            }
        });
    }
}

namespace {

// A saved sales-return line and what its parts say of it.
struct ReturnLine {
    QByteArray tsid, xsid, spbh, serial; // serial trimmed, empty for none
    qint64 sl = 0, partsSl = 0;
    qint64 picked = 0; // the returnable row its line was picked from, 0 for none
    Currency dj, zje, partsZje, share;
    int parts = 0;
};

struct Returnable {
    bool found = false, serial = false;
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
// line's sale, goods item and the part's supplier; a handset's part names
// the row that went when the handset came back. Returns saved before the
// parts were kept have none, and come before every return that has them.
// Each line refunds its price × quantity, or its share of what was paid for
// the returnable rows it came from: for each part, what was paid for the row
// (what is left of it and every part taken from it) in proportion to the
// pieces back with this one, less what earlier parts refunded; a handset
// comes back at what was paid for it.
void returnParts(Db& db, QStringList& out) {
    QHash<qint64, ReturnLine> lines;
    EachRow(db,
            u"select id, tsid, xsid, spbh, trim(coalesce(ch_id,'')), dj, sl, zje, coalesce(xsjlid,0) from "
            u"xsthinfo where "_s +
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
                l.picked = c.integer(8);
            });
    // The parts first: only the returnable rows they name are kept.
    std::vector<Part> parts, handsetParts;
    QHash<qint64, Returnable> soldSince; // the rows handset parts name, where there are any
    QHash<qint64, Returnable> rows;
    QStringList found;
    const QString inOrder = u"select id, tsid, thmxid, xsjlid, ghs, sl, zje from xsthjl j order by "_s;
    EachRow(db, inOrder + partsInSaveOrder("j"), [&](const Cells& c) {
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
        // A handset's row goes when it comes back: its part names a row that
        // is no more, or one that took its number since.
        if (!l.serial.isEmpty()) {
            handsetParts.push_back(p);
            soldSince.insert(p.row, {});
            return;
        }
        // A line picked from one returnable row comes back from that row alone.
        if (l.picked != 0 && l.picked != p.row)
            found << u"xsthinfo %1 (%2): xsjlid %3, its part %4 comes back from xsjl %5"_s.arg(p.line)
                         .arg(QString::fromUtf8(l.tsid))
                         .arg(l.picked)
                         .arg(p.id)
                         .arg(p.row);
        rows[p.row];
        parts.push_back(p);
    });
    EachRow(db, u"select id, xsid, spbh, ghs, sl, zje, trim(coalesce(ch_id,''))<>'' from xsjl"_s,
            [&](const Cells& c) {
                for (QHash<qint64, Returnable>* named : {&rows, &soldSince}) {
                    const auto r = named->find(c.integer(0));
                    if (r == named->end() || (named == &rows && c.integer(6)))
                        continue;
                    r->found = true;
                    r->xsid = c.utf8(1).toByteArray();
                    r->spbh = c.utf8(2).toByteArray();
                    r->ghs = c.utf8(3).toByteArray();
                    r->sl = c.integer(4);
                    r->zje = c.money(5);
                    r->serial = c.integer(6) != 0;
                }
            });
    // A row under the number a handset's part names is another sale's,
    // saved after the handset came back, or one a removal of another return
    // put back since (one of an earlier version's perhaps, below an upgrade).
    const auto placeOf = [&](const char* kind, const QByteArray& no) {
        return db.scalar(u"select coalesce(min(id),0) from djxh where bj=? and djh=?"_s,
                         {QString::fromLatin1(kind), QString::fromUtf8(no)})
            .toLongLong();
    };
    std::optional<qint64> upgraded;
    for (const Part& p : handsetParts) {
        const ReturnLine& l = lines[p.line];
        const Returnable& row = soldSince[p.row];
        if (!row.found || (row.xsid == l.xsid && row.spbh == l.spbh))
            continue;
        const qint64 back = placeOf("ts", p.tsid);
        if (back == 0 || placeOf("xs", row.xsid) > back)
            continue;
        if (!upgraded)
            upgraded = newestUpgrade(db);
        if (row.serial && (back < *upgraded ||
                           db.count(u"select count(*) from djsc where bj='ts' and scxh>?"_s, {back}) > 0))
            continue;
        found << u"xsthjl %1 (%2): xsjl %3 is a sold row of %4/%5 saved before it, its line takes back %6/%7"_s
                     .arg(p.id)
                     .arg(QString::fromUtf8(p.tsid))
                     .arg(p.row)
                     .arg(QString::fromUtf8(row.xsid), QString::fromUtf8(row.spbh), QString::fromUtf8(l.xsid),
                          QString::fromUtf8(l.spbh));
    }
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

} // namespace invariants
