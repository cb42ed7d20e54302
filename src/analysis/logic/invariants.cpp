#include "analysis/logic/invariants.h"

#include "analysis/logic/enquiries.h"
#include "kit/db/db.h"
#include "payroll/logic/payroll.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <limits>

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
    const Result inStock = db.query(
        u"select * from (select s.ch_id, s.spbh, s.ck, s.ghs, z.bj, z.djh, z.spbh as zspbh, z.ck as zck, "
        u"z.ghs as zghs, z.kdrq, (select count(*) from dbinfo i join dbd d on d.dbid=i.dbid "
        u"where i.ch_id=s.ch_id and i.dbrq is not null and d.dbrq>=z.kdrq) as moves from spch s "
        u"left join spzhd z on z.id=(select max(y.id) from spzhd y where y.ch_id=s.ch_id)) "
        u"where bj is null or bj not in ('rk','ts') or spbh is not zspbh or ghs is not zghs or moves>0 "
        u"or ck is not zck"_s);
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
        if (r.text(u"spbh") != r.text(u"zspbh") || r.text(u"ghs") != r.text(u"zghs"))
            out << u"spch %1: goods %2 from %3, %4 put in goods %5 from %6"_s.arg(
                serial, r.text(u"spbh"), r.text(u"ghs"), last, r.text(u"zspbh"), r.text(u"zghs"));
        QSet<QString> places{r.text(u"zck")};
        if (r.integer(u"moves") > 0) {
            QList<Move> moves;
            for (const Row& m :
                 db.query(u"select d.dbrq, d.dcck, d.drck from dbinfo i join dbd d on "
                          u"d.dbid=i.dbid where i.ch_id=? and i.dbrq is not null and d.dbrq>=? order by d.dbrq, d.id"_s,
                          {serial, r.text(u"kdrq")})
                     .rows)
                moves << Move{m.text(u"dbrq"), m.text(u"dcck"), m.text(u"drck")};
            places = placesAfter(r.text(u"zck"), r.text(u"kdrq"), moves);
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

// Sales and returns write one commission row per line, signed as the ledger
// row: per bill both agree in quantity, amount and profit.
void commissionBills(Db& db, QStringList& out) {
    for (const Row& r :
         db.query(
               u"select c.dh, c.sl, c.zje, c.lr, l.djh, l.sl as lsl, l.zje as lzje, l.lr as llr from "
               u"(select dh, sum(sl) as sl, sum(zje) as zje, sum(lr) as lr from ygz_tc_info group by dh) c "
               u"left join (select djh, sum(sl) as sl, sum(zje) as zje, sum(lr) as lr from spzhd "
               u"where bj in ('xs','ts') group by djh) l on l.djh=c.dh where l.djh is null or c.sl<>l.sl "
               u"or abs(c.zje-l.zje)>=0.00005 or abs(c.lr-l.lr)>=0.00005"_s)
             .rows) {
        if (r.text(u"djh").isEmpty())
            out << u"ygz_tc_info %1: no sale or return"_s.arg(r.text(u"dh"));
        else
            out << u"ygz_tc_info %1: sl %2 zje %3 lr %4, ledger sl %5 zje %6 lr %7"_s.arg(
                r.text(u"dh"), r.text(u"sl"), r.money(u"zje").toString(), r.money(u"lr").toString(),
                r.text(u"lsl"), r.money(u"lzje").toString(), r.money(u"llr").toString());
    }
    for (const Row& r : db.query(u"select distinct z.djh, z.bj from spzhd z where z.bj in ('xs','ts') and "
                                 u"not exists (select 1 from ygz_tc_info c where c.dh=z.djh)"_s)
                            .rows)
        out << u"spzhd %1 (%2): no commission rows"_s.arg(r.text(u"djh"), r.text(u"bj"));
}

// A salesman's figures of the month as the rows of the month hold them.
struct Figures {
    qint64 sl = 0;
    Currency zje, lr, ztcje;
};

QHash<QString, Figures> rowsOfMonth(Db& db, const QString& month) {
    QHash<QString, Figures> rows;
    for (const Row& r : db.query(u"select jsr, sum(sl) as sl, sum(zje) as zje, sum(lr) as lr, "
                                 u"sum(ztcje) as ztcje from ygz_tc_info where yf=? group by jsr"_s,
                                 {month})
                            .rows)
        rows.insert(r.text(u"jsr"), {r.integer(u"sl"), r.money(u"zje"), r.money(u"lr"), r.money(u"ztcje")});
    return rows;
}

// The full salesmen ranking over the days of the month (the rows are dated
// by day, the pay reads them by month) against the rows of the month.
// False (and reported) when the month is no month.
bool rankingAgrees(Db& db, const QString& month, const QHash<QString, Figures>& rows, QStringList& out) {
    const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
    if (!first.isValid()) {
        out << u"ygz_tc_info: month \u201c%1\u201d is no month"_s.arg(month);
        return false;
    }
    RankingCriteria c;
    c.dated = true;
    c.from = first;
    c.to = first.addMonths(1).addDays(-1);
    const Statement s = Ranking(RankingKind::Salesmen, c, std::numeric_limits<int>::max());
    for (const Row& r : db.query(s.sql, s.params).rows) {
        const Figures f = rows.value(r.text(u"xm"));
        if (f.sl != r.integer(u"sl") || f.zje != r.money(u"zje") || f.lr != r.money(u"lr") ||
            f.ztcje != r.money(u"ztcje"))
            out << u"ygz_tc_info %1 %2: sl %3 zje %4 lr %5 ztcje %6, ranking sl %7 zje %8 lr %9 ztcje %10"_s
                       .arg(month, r.text(u"xm"), QString::number(f.sl), f.zje.toString(), f.lr.toString(),
                            f.ztcje.toString(), r.text(u"sl"), r.money(u"zje").toString(),
                            r.money(u"lr").toString(), r.money(u"ztcje").toString());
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

// Rolls back to a savepoint whatever was written after it, however left.
class Probe {
public:
    explicit Probe(Db& db) : db_(db) { db_.exec(u"savepoint invariants_probe"_s); }
    ~Probe() {
        try {
            db_.exec(u"rollback to invariants_probe"_s);
            db_.exec(u"release invariants_probe"_s);
        } catch (...) {
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

private:
    Db& db_;
};

} // namespace

QStringList CheckShopInvariants(Db& db) {
    QStringList out;
    stock(db, out);
    serials(db, out);
    serialMoves(db, out);
    money(db, out);
    bills(db, out);
    commissionBills(db, out);
    commissionRankings(db, out);
    return out;
}

QStringList CheckCommissionAgreement(Db& db, const QString& month) {
    QStringList out;
    const QHash<QString, Figures> rows = rowsOfMonth(db, month);
    if (!rankingAgrees(db, month, rows, out))
        return out;
    const Probe probe(db);
    GeneratePayroll(db, month);
    for (const Row& r : db.query(u"select xm, tcje from ygz_info where yf=? order by gh"_s, {month}).rows) {
        const Currency rowsSum = rows.value(r.text(u"xm")).ztcje;
        if (r.money(u"tcje") != rowsSum)
            out << u"ygz_info %1 %2: tcje %3, ygz_tc_info ztcje %4"_s.arg(
                month, r.text(u"xm"), r.money(u"tcje").toString(), rowsSum.toString());
    }
    return out;
}
