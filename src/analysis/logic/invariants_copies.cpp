#include "analysis/logic/invariants_rules.h"
#include "purchase/logic/paymode.h"

#include <array>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

// A field a save copies from a bill (or a book row) onto the rows it writes
// with it; the parent's side may be an expression, a fixed text included.
struct Field {
    const char* name;
    const char* child;
    const char* parent;
};

// The rows of `child` (alias c) that `filter` picks, against their parent
// (alias p). Required: a row without its parent is named too.
struct Copy {
    const char* child;
    const char* key; // what names the row's bill in a report
    const char* filter;
    const char* parent;
    const char* join;
    bool required;
    std::array<Field, 4> fields;
};

// A record is dated on its bill's day or later.
#define NOT_BEFORE(rec, bill) "min(" rec "," bill ")", bill

const Copy Copies[] = {
    // Ledger rows: the bill's day, kind, warehouse and party.
    {"spzhd", "djh", "c.bj='rk'", "rkd", "p.rkid=c.djh", false,
     {{{"kdrq", "c.kdrq", "p.rkrq"}, {"djlx", "c.djlx", "'采购入库'"}, {"ck", "c.ck", "p.shck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"spzhd", "djh", "c.bj='tk'", "thd", "p.thid=c.djh", false,
     {{{"kdrq", "c.kdrq", "p.thrq"}, {"djlx", "c.djlx", "'采购退货'"}, {"ck", "c.ck", "p.thck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"spzhd", "djh", "c.bj='xs'", "xsd", "p.xsid=c.djh", false,
     {{{"kdrq", "c.kdrq", "p.xsrq"}, {"djlx", "c.djlx", "'销售出库'"}, {"ck", "c.ck", "p.chck"}, {"kh", "c.kh", "p.khmc"}}}},
    {"spzhd", "djh", "c.bj='ts'", "xsthd", "p.tsid=c.djh", false,
     {{{"kdrq", "c.kdrq", "p.tsrq"}, {"djlx", "c.djlx", "'销售退货'"}, {"ck", "c.ck", "p.shck"}, {"kh", "c.kh", "p.khmc"}}}},
    // Saved lines: their bill's day, warehouse and party.
    {"rkinfo", "rkid", "coalesce(c.rkrq,'')<>''", "rkd", "p.rkid=c.rkid", false,
     {{{"rkrq", "c.rkrq", "p.rkrq"}, {"ck", "c.ck", "p.shck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"thinfo", "thid", "coalesce(c.thrq,'')<>''", "thd", "p.thid=c.thid", false,
     {{{"thrq", "c.thrq", "p.thrq"}, {"ck", "c.ck", "p.thck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"xsinfo", "xsid", "coalesce(c.xsrq,'')<>''", "xsd", "p.xsid=c.xsid", false,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    {"xsthinfo", "tsid", "coalesce(c.tsrq,'')<>''", "xsthd", "p.tsid=c.tsid", false,
     {{{"tsrq", "c.tsrq", "p.tsrq"}, {"shck", "c.shck", "p.shck"}, {"khmc", "c.khmc", "p.khmc"}}}},
    {"dbinfo", "dbid", "coalesce(c.dbrq,'')<>''", "dbd", "p.dbid=c.dbid", false, {{{"dbrq", "c.dbrq", "p.dbrq"}}}},
    {"pddinfo", "pddh", "coalesce(c.pdrq,'')<>''", "pdd", "p.pddh=c.pddh", false,
     {{{"pdrq", "c.pdrq", "p.pdrq"}, {"ck", "coalesce(c.ck,p.pdck)", "p.pdck"}}}},
    {"ghsjbinfo", "djid", "coalesce(c.kdrq,'')<>''", "ghsjbd", "p.jbid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"ghsflinfo", "djid", "coalesce(c.kdrq,'')<>''", "ghsfld", "p.flid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"khjbinfo", "djid", "coalesce(c.kdrq,'')<>''", "khjbd", "p.jbid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    {"khflinfo", "djid", "coalesce(c.kdrq,'')<>''", "khfld", "p.flid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    // What a sale leaves to return, and the serials it sold.
    {"xsjl", "xsid", "1", "xsd", "p.xsid=c.xsid", true,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    {"xsspinfo", "xsid", "1", "xsd", "p.xsid=c.xsid", true,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    // Money records: the bill's party, on its day or later.
    {"ghsyfkinfo", "rkid", "1", "rkd", "p.rkid=c.rkid", false,
     {{{"ghs", "c.ghs", "p.ghs"}, {"fkrq", NOT_BEFORE("c.fkrq", "p.rkrq")}}}},
    {"khyskinfo", "xsid", "1", "xsd", "p.xsid=c.xsid", false,
     {{{"khmc", "c.khmc", "p.khmc"}, {"skrq", NOT_BEFORE("c.skrq", "p.xsrq")}}}},
    {"ghsytkinfo", "djid", "1", "ghsytk", "p.djid=c.djid", false,
     {{{"ghs", "c.ghs", "p.ghs"}, {"tkrq", NOT_BEFORE("c.tkrq", "p.kdrq")}}}},
    {"khyfkinfo", "djid", "1", "khyfk", "p.djid=c.djid", false,
     {{{"khmc", "c.khmc", "p.khmc"}, {"fkrq", NOT_BEFORE("c.fkrq", "p.kdrq")}}}},
    // A book row and its twin: day, party and mode.
    {"ghsytk", "djid", "c.djlx='退货单'", "thd", "p.thid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.thrq"}, {"ghs", "c.ghs", "p.ghs"}, {"tkfs", "c.tkfs", "p.tkfs"}}}},
    {"khyfk", "djid", "c.djlx='退货单'", "xsthd", "p.tsid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.tsrq"}, {"khmc", "c.khmc", "p.khmc"}, {"fkfs", "c.fkfs", "p.fkfs"}}}},
    {"ghsytk", "djid", "c.djlx<>'退货单'", "ghsjbfldtemp", "p.djid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.kdrq"}, {"ghs", "c.ghs", "p.ghsmc"}, {"tkfs", "c.tkfs", "p.tkfs"},
       {"djlx", "c.djlx", "p.djlx||'单'"}}}},
    {"khyfk", "djid", "c.djlx<>'退货单'", "khjbfldtemp", "p.djid=c.djid", false,
     {{{"kdrq", "c.kdrq", "p.kdrq"}, {"khmc", "c.khmc", "p.khmc"}, {"fkfs", "c.fkfs", "p.fkfs"},
       {"djlx", "c.djlx", "p.djlx||'单'"}}}},
    // The combined price-protection and rebate lists and their bills' headers
    // (a header keeps the mode the bill was saved with, the list its mode now).
    {"ghsjbfldtemp", "djid", "c.djlx='价保'", "ghsjbd", "p.jbid=c.djid", true,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"ghsjbfldtemp", "djid", "c.djlx='返利'", "ghsfld", "p.flid=c.djid", true,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"khjbfldtemp", "djid", "c.djlx='价保'", "khjbd", "p.jbid=c.djid", true,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    {"khjbfldtemp", "djid", "c.djlx='返利'", "khfld", "p.flid=c.djid", true,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    // Commission rows: the day, month, warehouse and customer of their bill.
    {"ygz_tc_info", "dh", "1", "xsd", "p.xsid=c.dh", false,
     {{{"rq", "c.rq", "p.xsrq"}, {"yf", "c.yf", "substr(p.xsrq,1,7)"}, {"chck", "c.chck", "p.chck"},
       {"khmc", "c.khmc", "p.khmc"}}}},
    {"ygz_tc_info", "dh", "1", "xsthd", "p.tsid=c.dh", false,
     {{{"rq", "c.rq", "p.tsrq"}, {"yf", "c.yf", "substr(p.tsrq,1,7)"}, {"chck", "c.chck", "p.shck"},
       {"khmc", "c.khmc", "p.khmc"}}}},
};

#undef NOT_BEFORE

} // namespace

void copiedFields(Db& db, QStringList& out) {
    for (const Copy& c : Copies) {
        QString select, differs;
        int n = 0;
        for (const Field& f : c.fields) {
            if (!f.name)
                break;
            select += u", %1 as a%2, %3 as b%2"_s.arg(S(f.child)).arg(n).arg(S(f.parent));
            differs += u"%1%2 is not %3"_s.arg(n ? u" or "_s : QString(), S(f.child), S(f.parent));
            ++n;
        }
        const QString missing = c.required ? u" or p.rowid is null"_s : QString();
        const Result rows = db.query(
            u"select c.rowid as id, c.%1 as k, p.rowid as pid%2 from %3 c %4 join %5 p on %6 where %7 and (%8%9)"_s
                .arg(S(c.key), select, S(c.child), c.required ? u"left"_s : QString(), S(c.parent), S(c.join),
                     S(c.filter), differs, missing));
        for (const Row& r : rows.rows) {
            const QString row = u"%1 %2 (%3)"_s.arg(S(c.child), r.text(u"id"), r.text(u"k"));
            if (r.isNull(u"pid")) {
                out << u"%1: no %2"_s.arg(row, S(c.parent));
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const QString a = r.text(u"a%1"_s.arg(i)), b = r.text(u"b%1"_s.arg(i));
                if (a != b || r.isNull(u"a%1"_s.arg(i)) != r.isNull(u"b%1"_s.arg(i)))
                    out << u"%1: %2 \u201c%3\u201d, its %4 \u201c%5\u201d"_s.arg(row, S(c.fields[i].name), a,
                                                                             S(c.parent), b);
            }
        }
    }
}

// Figures a row keeps of its own parts.
void storedTotals(Db& db, QStringList& out) {
    // A count's difference is counted less book, its amount that at the line's cost.
    for (const Row& r : db.query(u"select id, pddh, kcsl, pdsl, yksl, cbj, ykje from pddinfo where "_s +
                                 dated("pdrq"))
                            .rows) {
        const qint64 difference = r.integer(u"pdsl") - r.integer(u"kcsl");
        const Currency amount = r.money(u"cbj") * difference;
        if (r.integer(u"yksl") != difference || r.money(u"ykje") != amount)
            out << u"pddinfo %1 (%2): yksl %3 ykje %4, counted %5 less book %6 at %7 gives %8 %9"_s.arg(
                r.text(u"id"), r.text(u"pddh"), r.text(u"yksl"), r.money(u"ykje").toString(), r.text(u"pdsl"),
                r.text(u"kcsl"), r.money(u"cbj").toString(), QString::number(difference), amount.toString());
    }
    // A repair order picked up was charged its total; one still in repair has none yet.
    for (const Row& r : db.query(u"select w.wxdh, w.wxzfy, (select sum(i.wxfy) from wxdinfo i where "
                                 u"i.wxdh=w.wxdh) as s from wxd w where coalesce(w.qjrq,'')<>''"_s)
                            .rows)
        if (r.money(u"wxzfy") != r.money(u"s"))
            out << u"wxd %1: wxzfy %2, its wxdinfo %3"_s.arg(r.text(u"wxdh"), r.money(u"wxzfy").toString(),
                                                            r.money(u"s").toString());
    // A pay line is the sum of its parts, its bonus the month's entries; the
    // month's row is the sum of its lines.
    for (const Row& r : db.query(u"select i.yf, i.gh, i.jbgz, i.btgz, i.jcje, i.tcje, i.hjje, (select sum(j.je) "
                                 u"from ygz_jc_info j where j.rq=i.yf and j.gh=i.gh) as jc from ygz_info i"_s)
                            .rows) {
        const Currency parts = r.money(u"jbgz") + r.money(u"btgz") + r.money(u"jcje") + r.money(u"tcje");
        if (r.money(u"hjje") != parts)
            out << u"ygz_info %1 %2: hjje %3, its parts %4"_s.arg(r.text(u"yf"), r.text(u"gh"),
                                                                 r.money(u"hjje").toString(), parts.toString());
        if (r.money(u"jcje") != r.money(u"jc"))
            out << u"ygz_info %1 %2: jcje %3, its ygz_jc_info %4"_s.arg(
                r.text(u"yf"), r.text(u"gh"), r.money(u"jcje").toString(), r.money(u"jc").toString());
    }
    for (const Row& r :
         db.query(u"select g.yf, g.jbgz, g.btgz, g.jcje, g.tcje, g.hjje, s.jbgz as sjbgz, s.btgz as sbtgz, s.jcje as "
                  u"sjcje, s.tcje as stcje, s.hjje as shjje from ygz g left join (select yf, sum(jbgz) as jbgz, "
                  u"sum(btgz) as btgz, sum(jcje) as jcje, sum(tcje) as tcje, sum(hjje) as hjje from ygz_info group "
                  u"by yf) s on s.yf=g.yf"_s)
             .rows)
        for (const char16_t* c : {u"jbgz", u"btgz", u"jcje", u"tcje", u"hjje"}) {
            const QString col = QString::fromUtf16(c);
            if (r.money(col) != r.money(u"s"_s + col))
                out << u"ygz %1: %2 %3, its lines %4"_s.arg(r.text(u"yf"), col, r.money(col).toString(),
                                                           r.money(u"s"_s + col).toString());
        }
    // A bill left on account has something open: settled in full it turns to cash.
    for (const auto& [table, key, mode, due, open] :
         {std::array<const char*, 5>{"rkd", "rkid", "fkfs", "yfje", "wfje"},
          {"thd", "thid", "tkfs", "ytje", "wtje"},
          {"xsd", "xsid", "fkfs", "ysje", "wsje"},
          {"xsthd", "tsid", "fkfs", "yfje", "wfje"},
          {"ghsytk", "djid", "tkfs", "ytje", "wtje"},
          {"khyfk", "djid", "fkfs", "yfje", "wfje"},
          {"ghsjbfldtemp", "djid", "tkfs", "ytje", "wtje"},
          {"khjbfldtemp", "djid", "fkfs", "yfje", "wfje"}})
        for (const Row& r :
             db.query(u"select %1 as k from %2 where %3=? and abs(coalesce(%4,0)) >= 0.00005 and "
                      u"abs(coalesce(%5,0)) < 0.00005"_s.arg(S(key), S(table), S(mode), S(due), S(open)),
                      {PayOnAccount.toString()})
                 .rows)
            out << u"%1 %2: on account with nothing open"_s.arg(S(table), r.text(u"k"));
    // A returnable row is one of its sale's lines: a serial once, at the line's price.
    for (const Row& r : db.query(u"select id, xsid, sl from xsjl where trim(coalesce(ch_id,''))<>'' and sl<>1"_s).rows)
        out << u"xsjl %1 (%2): serial row of sl %3"_s.arg(r.text(u"id"), r.text(u"xsid"), r.text(u"sl"));
    for (const Row& r :
         db.query(u"select j.id, j.xsid, j.dj from xsjl j where not exists (select 1 from xsinfo i where "
                  u"i.xsid=j.xsid and i.spbh=j.spbh and i.ghs is j.ghs and abs(i.dj-j.dj) < 0.00005 and "
                  u"trim(coalesce(i.ch_id,''))=trim(coalesce(j.ch_id,'')) and coalesce(i.xsrq,'')<>'')"_s)
             .rows)
        out << u"xsjl %1 (%2): dj %3, no such line of its sale"_s.arg(r.text(u"id"), r.text(u"xsid"),
                                                                     r.money(u"dj").toString());
}

} // namespace invariants
