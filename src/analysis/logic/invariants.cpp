#include "analysis/logic/invariants.h"

#include "kit/db/db.h"

using namespace Qt::StringLiterals;

namespace {

// Amounts are kept to four places; anything below half of the last place is
// the noise of REAL arithmetic.
constexpr auto Off = "abs(coalesce(%2,0) - coalesce(%3,0) - coalesce(%4,0)) >= 0.00005";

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

QString S(const char* s) {
    return QString::fromUtf8(s);
}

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
                                 u"group by s.spbh, s.ck, s.ghs having count(*) > h.rksl"_s)
                            .rows)
        out << u"sprkinfo %1/%2/%3: %4 serials, rksl %5"_s.arg(r.text(u"spbh"), r.text(u"ck"), r.text(u"ghs"),
                                                               r.text(u"n"), r.text(u"rksl"));
}

void money(Db& db, QStringList& out) {
    for (const Split& s : Splits)
        for (const Row& r :
             db.query(u"select %1 as k, %2 as due, %3 as done, %4 as open from %5 where "_s.arg(
                          S(s.key), S(s.due), S(s.done), S(s.open), S(s.table)) +
                      QString::fromLatin1(Off).arg(S(s.due), S(s.done), S(s.open)))
                 .rows)
            out << u"%1 %2: %3 %4 <> %5 %6 + %7 %8"_s.arg(S(s.table), r.text(u"k"), S(s.due), r.text(u"due"),
                                                          S(s.done), r.text(u"done"), S(s.open),
                                                          r.text(u"open"));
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

void bills(Db& db, QStringList& out) {
    for (const Lines& b : Bills) {
        for (const Row& r : db.query(u"select h.%1 as k from %2 h where not exists "
                                     u"(select 1 from %3 l where l.%4=h.%1)"_s.arg(
                                         S(b.number), S(b.header), S(b.lines), S(b.lineNumber)))
                                .rows)
            out << u"%1 %2: no lines"_s.arg(S(b.header), r.text(u"k"));
        if (!b.ledgerMark)
            continue;
        for (const Row& r :
             db.query(u"select h.%1 as k from %2 h where not exists "
                      u"(select 1 from spzhd z where z.djh=h.%1 and z.bj=?)"_s.arg(S(b.number), S(b.header)),
                      {S(b.ledgerMark)})
                 .rows)
            out << u"%1 %2: no ledger rows"_s.arg(S(b.header), r.text(u"k"));
        for (const Row& r : db.query(u"select distinct z.djh from spzhd z where z.bj=? and not exists "
                                     u"(select 1 from %1 h where h.%2=z.djh)"_s.arg(S(b.header), S(b.number)),
                                     {S(b.ledgerMark)})
                                .rows)
            out << u"spzhd %1 (%2): no bill"_s.arg(r.text(u"djh"), S(b.ledgerMark));
    }
}

} // namespace

QStringList CheckShopInvariants(Db& db) {
    QStringList out;
    stock(db, out);
    serials(db, out);
    money(db, out);
    bills(db, out);
    return out;
}
