#include "analysis/logic/invariants_ledger.h"
#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"
#include "purchase/logic/paymode.h"

#include <QHash>
#include <QMultiHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {
namespace {

// How a field's copy is made of the row's own value and its parent's.
enum class Made {
    Copied,   // the parent's value
    OrParent, // the row's own, or the parent's where the row has none
    NotBefore // the row's own, never before the parent's, unless `numbered`
};

// A field a save copies from a bill (or a book row) onto the rows it writes
// with it; the parent's side may be an expression, a fixed text included.
struct Field {
    const char* name;
    const char* child;
    const char* parent;
    Made made = Made::Copied;
    // NotBefore: true where the row was made on its own day, whatever the
    // parent's (a settlement is dated the day it is made and numbered so).
    const char* numbered = nullptr;
};

// The rows of `child` (alias c) that `filter` picks, against their parent
// (alias p), the row whose `parentKey` is the row's `childKey`. Required: a
// row without its parent is named too.
struct Copy {
    const char* child;
    const char* key; // what names the row's bill in a report
    const char* filter;
    const char* parent;
    const char* parentKey;
    const char* childKey;
    bool required;
    std::array<Field, 4> fields;
};

const Copy Copies[] = {
    // Ledger rows: the bill's day, kind, warehouse and party.
    {"spzhd", "djh", "c.bj='rk'", "rkd", "rkid", "djh", false,
     {{{"kdrq", "c.kdrq", "p.rkrq"}, {"djlx", "c.djlx", "'采购入库'"}, {"ck", "c.ck", "p.shck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"spzhd", "djh", "c.bj='tk'", "thd", "thid", "djh", false,
     {{{"kdrq", "c.kdrq", "p.thrq"}, {"djlx", "c.djlx", "'采购退货'"}, {"ck", "c.ck", "p.thck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"spzhd", "djh", "c.bj='xs'", "xsd", "xsid", "djh", false,
     {{{"kdrq", "c.kdrq", "p.xsrq"}, {"djlx", "c.djlx", "'销售出库'"}, {"ck", "c.ck", "p.chck"}, {"kh", "c.kh", "p.khmc"}}}},
    {"spzhd", "djh", "c.bj='ts'", "xsthd", "tsid", "djh", false,
     {{{"kdrq", "c.kdrq", "p.tsrq"}, {"djlx", "c.djlx", "'销售退货'"}, {"ck", "c.ck", "p.shck"}, {"kh", "c.kh", "p.khmc"}}}},
    // Saved lines: their bill's day, warehouse and party.
    {"rkinfo", "rkid", "coalesce(c.rkrq,'')<>''", "rkd", "rkid", "rkid", false,
     {{{"rkrq", "c.rkrq", "p.rkrq"}, {"ck", "c.ck", "p.shck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"thinfo", "thid", "coalesce(c.thrq,'')<>''", "thd", "thid", "thid", false,
     {{{"thrq", "c.thrq", "p.thrq"}, {"ck", "c.ck", "p.thck"}, {"ghs", "c.ghs", "p.ghs"}}}},
    {"xsinfo", "xsid", "coalesce(c.xsrq,'')<>''", "xsd", "xsid", "xsid", false,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    {"xsthinfo", "tsid", "coalesce(c.tsrq,'')<>''", "xsthd", "tsid", "tsid", false,
     {{{"tsrq", "c.tsrq", "p.tsrq"}, {"shck", "c.shck", "p.shck"}, {"khmc", "c.khmc", "p.khmc"}}}},
    {"dbinfo", "dbid", "coalesce(c.dbrq,'')<>''", "dbd", "dbid", "dbid", false, {{{"dbrq", "c.dbrq", "p.dbrq"}}}},
    {"pddinfo", "pddh", "coalesce(c.pdrq,'')<>''", "pdd", "pddh", "pddh", false,
     {{{"pdrq", "c.pdrq", "p.pdrq"}, {"ck", "c.ck", "p.pdck", Made::OrParent}}}},
    {"ghsjbinfo", "djid", "coalesce(c.kdrq,'')<>''", "ghsjbd", "jbid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"ghsflinfo", "djid", "coalesce(c.kdrq,'')<>''", "ghsfld", "flid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"khjbinfo", "djid", "coalesce(c.kdrq,'')<>''", "khjbd", "jbid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    {"khflinfo", "djid", "coalesce(c.kdrq,'')<>''", "khfld", "flid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    // What a sale leaves to return, and the serials it sold.
    {"xsjl", "xsid", "1", "xsd", "xsid", "xsid", true,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    {"xsspinfo", "xsid", "1", "xsd", "xsid", "xsid", true,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    // What a receipt that bought a handset back keeps of its sale.
    {"hgjl", "xsid", "1", "xsd", "xsid", "xsid", true,
     {{{"xsrq", "c.xsrq", "p.xsrq"}, {"chck", "c.chck", "p.chck"}, {"khmc", "c.khmc", "p.khmc"},
       {"xsjsr", "c.xsjsr", "p.xsjsr"}}}},
    // Money records: the bill's party, on its day or later. A settlement is
    // dated the day it is made, which may come before a bill dated ahead;
    // its number carries that day (what the bill's own save records is
    // dated the bill's day).
    {"ghsyfkinfo", "rkid", "1", "rkd", "rkid", "rkid", false,
     {{{"ghs", "c.ghs", "p.ghs"},
       {"fkrq", "c.fkrq", "p.rkrq", Made::NotBefore, "substr(c.fkid,3,8)=replace(c.fkrq,'-','')"}}}},
    {"khyskinfo", "xsid", "1", "xsd", "xsid", "xsid", false,
     {{{"khmc", "c.khmc", "p.khmc"},
       {"skrq", "c.skrq", "p.xsrq", Made::NotBefore, "substr(c.skid,3,8)=replace(c.skrq,'-','')"}}}},
    {"ghsytkinfo", "djid", "1", "ghsytk", "djid", "djid", false,
     {{{"ghs", "c.ghs", "p.ghs"},
       {"tkrq", "c.tkrq", "p.kdrq", Made::NotBefore, "substr(c.tkid,3,8)=replace(c.tkrq,'-','')"}}}},
    {"khyfkinfo", "djid", "1", "khyfk", "djid", "djid", false,
     {{{"khmc", "c.khmc", "p.khmc"},
       {"fkrq", "c.fkrq", "p.kdrq", Made::NotBefore, "substr(c.fkid,3,8)=replace(c.fkrq,'-','')"}}}},
    // A book row and its twin: day, party and mode.
    {"ghsytk", "djid", "c.djlx='退货单'", "thd", "thid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.thrq"}, {"ghs", "c.ghs", "p.ghs"}, {"tkfs", "c.tkfs", "p.tkfs"}}}},
    {"khyfk", "djid", "c.djlx='退货单'", "xsthd", "tsid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.tsrq"}, {"khmc", "c.khmc", "p.khmc"}, {"fkfs", "c.fkfs", "p.fkfs"}}}},
    {"ghsytk", "djid", "c.djlx<>'退货单'", "ghsjbfldtemp", "djid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.kdrq"}, {"ghs", "c.ghs", "p.ghsmc"}, {"tkfs", "c.tkfs", "p.tkfs"},
       {"djlx", "c.djlx", "p.djlx||'单'"}}}},
    {"khyfk", "djid", "c.djlx<>'退货单'", "khjbfldtemp", "djid", "djid", false,
     {{{"kdrq", "c.kdrq", "p.kdrq"}, {"khmc", "c.khmc", "p.khmc"}, {"fkfs", "c.fkfs", "p.fkfs"},
       {"djlx", "c.djlx", "p.djlx||'单'"}}}},
    // The combined price-protection and rebate lists and their bills' headers
    // (a header keeps the mode the bill was saved with, the list its mode now).
    {"ghsjbfldtemp", "djid", "c.djlx='价保'", "ghsjbd", "jbid", "djid", true,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"ghsjbfldtemp", "djid", "c.djlx='返利'", "ghsfld", "flid", "djid", true,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"ghsmc", "c.ghsmc", "p.ghsmc"}}}},
    {"khjbfldtemp", "djid", "c.djlx='价保'", "khjbd", "jbid", "djid", true,
     {{{"kdrq", "c.kdrq", "p.jbrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    {"khjbfldtemp", "djid", "c.djlx='返利'", "khfld", "flid", "djid", true,
     {{{"kdrq", "c.kdrq", "p.flrq"}, {"khmc", "c.khmc", "p.khmc"}}}},
    // Commission rows: the day, month, warehouse and customer of their bill.
    {"ygz_tc_info", "dh", "1", "xsd", "xsid", "dh", false,
     {{{"rq", "c.rq", "p.xsrq"}, {"yf", "c.yf", "substr(p.xsrq,1,7)"}, {"chck", "c.chck", "p.chck"},
       {"khmc", "c.khmc", "p.khmc"}}}},
    {"ygz_tc_info", "dh", "1", "xsthd", "tsid", "dh", false,
     {{{"rq", "c.rq", "p.tsrq"}, {"yf", "c.yf", "substr(p.tsrq,1,7)"}, {"chck", "c.chck", "p.shck"},
       {"khmc", "c.khmc", "p.khmc"}}}},
};

int fieldCount(const Copy& c) {
    int n = 0;
    while (n < int(c.fields.size()) && c.fields[n].name)
        ++n;
    return n;
}

// A text as the database compares it: by its bytes, none for null.
using Text = std::optional<QByteArray>;
using TextView = std::optional<QByteArrayView>;

TextView viewOf(const Cells& c, int i) {
    return c.isNull(i) ? TextView() : TextView(c.utf8(i));
}

QString shown(const TextView& t) {
    return t ? QString::fromUtf8(t->data(), t->size()) : QString();
}

// The rows of one parent table by their key, with every value the copies
// from it compare against, read once for all of them.
class Parents {
public:
    // The index of `expression` among the values read.
    int column(const QString& expression) {
        const qsizetype i = expressions_.indexOf(expression);
        if (i >= 0)
            return int(i);
        expressions_ << expression;
        return int(expressions_.size() - 1);
    }

    void read(Db& db, const char* table, const char* key) {
        QString select = u"select p.%1"_s.arg(S(key));
        for (const QString& e : expressions_)
            select += u", "_s + e;
        EachRow(db, select + u" from %1 p where p.%2 is not null"_s.arg(S(table), S(key)),
                [&](const Cells& c) {
                    std::vector<Text> values;
                    values.reserve(expressions_.size());
                    for (int i = 0; i < int(expressions_.size()); ++i)
                        values.push_back(c.isNull(i + 1) ? Text() : Text(c.utf8(i + 1).toByteArray()));
                    rows_.insert(c.utf8(0).toByteArray(), std::move(values));
                });
    }

    // The parents whose key is the row's cell `i`, in the order they were
    // saved. The lines of a bill come one after another: the last bill's
    // parents are kept.
    const QVarLengthArray<const std::vector<Text>*, 2>& find(const Cells& c, int i) {
        if (c.isNull(i)) {
            hasLast_ = false;
            last_.clear();
            return last_;
        }
        const QByteArrayView key = c.utf8(i);
        if (hasLast_ && key == QByteArrayView(lastKey_))
            return last_;
        hasLast_ = true;
        lastKey_ = key.toByteArray();
        last_.clear();
        const auto [from, to] = rows_.equal_range(lastKey_);
        for (auto it = from; it != to; ++it)
            last_.push_back(&it.value());
        std::reverse(last_.begin(), last_.end()); // a multi-hash hands the last inserted first
        return last_;
    }

private:
    bool hasLast_ = false;
    QByteArray lastKey_;
    QVarLengthArray<const std::vector<Text>*, 2> last_;
    QStringList expressions_;
    QMultiHash<QByteArray, std::vector<Text>> rows_;
};

} // namespace

// The parents are read into memory and each child table walked once for all
// its copies: looking each of a million rows' parents up in the database
// costs many times the walk.
void copiedFields(Db& db, QStringList& out, LedgerGathering& ledger) {
    constexpr int CopyCount = int(std::size(Copies));
    std::map<std::pair<QByteArray, QByteArray>, Parents> parents;
    std::array<std::array<int, 4>, CopyCount> parentColumn{};
    std::array<Parents*, CopyCount> parentsOf{};
    for (int i = 0; i < CopyCount; ++i) {
        Parents& p = parents[{Copies[i].parent, Copies[i].parentKey}];
        parentsOf[i] = &p;
        for (int f = 0; f < fieldCount(Copies[i]); ++f)
            parentColumn[i][f] = p.column(S(Copies[i].fields[f].parent));
    }
    for (auto& [table, p] : parents)
        p.read(db, table.first.constData(), table.second.constData());

    std::array<QStringList, CopyCount> found;
    // The returnable rows and the sale lines are walked last, the sale lines
    // at the very end: the stored totals read them next, and find them in
    // the cache then.
    std::vector<const char*> children;
    for (const Copy& c : Copies)
        if (std::none_of(children.begin(), children.end(),
                         [&](const char* t) { return qstrcmp(t, c.child) == 0; }))
            children.push_back(c.child);
    const auto lateness = [](const char* t) {
        return qstrcmp(t, "xsinfo") == 0 ? 2 : qstrcmp(t, "xsjl") == 0 ? 1 : 0;
    };
    std::stable_sort(children.begin(), children.end(),
                     [&](const char* a, const char* b) { return lateness(a) < lateness(b); });
    for (const char* child : children) {
        // Per copy of this child: whether the row is its, its key, its
        // parent's key and the fields, from the column given.
        struct Columns {
            int copy, filter, key, childKey;
            std::array<int, 4> fields, numbered;
        };
        std::vector<Columns> copies;
        // Each expression is selected once, however many copies read it.
        // A row is named by its id, the same on either engine (a server's
        // row has no lasting place of its own).
        QStringList selected{u"c.id"_s};
        const auto column = [&](const QString& expression) {
            qsizetype i = selected.indexOf(expression);
            if (i < 0) {
                selected << expression;
                i = selected.size() - 1;
            }
            return int(i);
        };
        QString where;
        // The cost replay's rows of the ledger are read on the way.
        const bool ledgerWalk = qstrcmp(child, "spzhd") == 0;
        if (ledgerWalk) {
            selected << LedgerGathering::columns();
            where = u"("_s + LedgerGathering::rows() + u")"_s;
        }
        for (int i = 0; i < CopyCount; ++i) {
            const Copy& c = Copies[i];
            if (qstrcmp(c.child, child) != 0)
                continue;
            Columns at{i,
                       column(u"(%1)"_s.arg(S(c.filter))),
                       column(u"c."_s + S(c.key)),
                       column(u"c."_s + S(c.childKey)),
                       {},
                       {}};
            for (int f = 0; f < fieldCount(c); ++f) {
                at.fields[f] = column(S(c.fields[f].child));
                at.numbered[f] = c.fields[f].numbered ? column(u"(%1)"_s.arg(S(c.fields[f].numbered))) : -1;
            }
            copies.push_back(at);
            where += (where.isEmpty() ? u"("_s : u" or ("_s) + S(c.filter) + u")"_s;
        }
        const QString sql = u"select %1 from %2 c where %3"_s.arg(selected.join(u", "_s), S(child), where);
        EachRow(db, sql, [&](const Cells& r) {
            if (ledgerWalk)
                ledger.take(r, 1);
            for (const Columns& at : copies) {
                if (r.integer(at.filter) == 0)
                    continue;
                const int i = at.copy;
                const Copy& c = Copies[i];
                const auto row = [&] { return u"%1 %2 (%3)"_s.arg(S(c.child), r.text(0), r.text(at.key)); };
                const auto& matches = parentsOf[i]->find(r, at.childKey);
                if (matches.isEmpty() && c.required)
                    found[i] << u"%1: no %2"_s.arg(row(), S(c.parent));
                for (const std::vector<Text>* parent : matches)
                    for (int f = 0; f < fieldCount(c); ++f) {
                        const Text& parentText = (*parent)[parentColumn[i][f]];
                        const TextView b = parentText ? TextView(*parentText) : TextView();
                        TextView a = viewOf(r, at.fields[f]);
                        if (c.fields[f].made == Made::OrParent && !a)
                            a = b;
                        else if (c.fields[f].made == Made::NotBefore)
                            a = a && b ? (at.numbered[f] >= 0 && r.integer(at.numbered[f]) ? *b : std::min(*a, *b))
                                       : TextView();
                        if (a.has_value() != b.has_value() || (a && *a != *b))
                            found[i] << u"%1: %2 \u201c%3\u201d, its %4 \u201c%5\u201d"_s.arg(
                                row(), S(c.fields[f].name), shown(a), S(c.parent), shown(b));
                    }
            }
        });
    }
    for (const QStringList& f : found)
        out << f;
}

namespace {

// A sale line as a returnable row must repeat it.
struct SaleLine {
    QByteArray spbh;
    Text ghs;
    QByteArray serial; // trimmed, empty for none
    std::optional<double> dj;
};

std::optional<double> realOf(const Cells& c, int i) {
    return c.isNull(i) ? std::optional<double>() : c.real(i);
}

// A returnable row is one of its sale's lines: a serial once, at the line's
// price. The saved lines are read into memory first: looking each row's up
// in the database costs many times the two walks.
void returnableRows(Db& db, QStringList& out) {
    QHash<QByteArray, QList<SaleLine>> lines;
    db.forEachRow(
        u"select xsid, spbh, ghs, trim(coalesce(ch_id,'')), dj from xsinfo where xsid is not null and "
        u"spbh is not null and "_s +
            dated("xsrq"),
        {}, [&](const Cells& c) {
            lines[c.utf8(0).toByteArray()]
                << SaleLine{c.utf8(1).toByteArray(), c.isNull(2) ? Text() : Text(c.utf8(2).toByteArray()),
                            c.utf8(3).toByteArray(), realOf(c, 4)};
        });
    // Its price is the line's within half a ten-thousandth, as the database
    // compares the two.
    const auto sameLine = [](const SaleLine& l, const Cells& c, const std::optional<double>& dj) {
        const TextView ghs = viewOf(c, 5), lineGhs = l.ghs ? TextView(*l.ghs) : TextView();
        return QByteArrayView(l.spbh) == c.utf8(4) && ghs.has_value() == lineGhs.has_value() &&
               (!ghs || *ghs == *lineGhs) && QByteArrayView(l.serial) == c.utf8(6) && dj && l.dj &&
               std::abs(*l.dj - *dj) < 0.00005;
    };
    QStringList unmatched;
    db.forEachRow(
        u"select id, xsid, sl, trim(coalesce(ch_id,''))<>'' and sl<>1, spbh, ghs, trim(coalesce(ch_id,'')), "
        u"dj "
        u"from xsjl"_s,
        {}, [&](const Cells& c) {
            if (c.integer(3) != 0)
                out << u"xsjl %1 (%2): serial row of sl %3"_s.arg(c.text(0), c.text(1), c.text(2));
            const std::optional<double> dj = realOf(c, 7);
            const QByteArrayView xsid = c.utf8(1);
            const auto sale = c.isNull(1) || c.isNull(4)
                                  ? lines.cend()
                                  : lines.constFind(QByteArray::fromRawData(xsid.data(), xsid.size()));
            if (sale == lines.cend() || std::none_of(sale->cbegin(), sale->cend(),
                                                     [&](const SaleLine& l) { return sameLine(l, c, dj); }))
                unmatched << u"xsjl %1 (%2): dj %3, no such line of its sale"_s.arg(c.text(0), c.text(1),
                                                                                    c.money(7).toString());
        });
    out << unmatched;
}

} // namespace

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
    // A pay line is the sum of its parts, its bonus the month's entries; the
    // month's row is the sum of its lines. Sums are added row by row, exact.
    QHash<QString, Currency> bonus; // month / employee number
    EachRow(db, u"select rq, gh, je from ygz_jc_info"_s, [&](const Cells& c) {
        bonus[joined({c.text(0), c.text(1)})] += c.money(2);
    });
    static const char16_t* const Parts[] = {u"jbgz", u"btgz", u"jcje", u"tcje", u"hjje"};
    QHash<QString, std::array<Currency, 5>> months;
    EachRow(db, u"select yf, gh, jbgz, btgz, jcje, tcje, hjje from ygz_info"_s, [&](const Cells& c) {
        std::array<Currency, 5>& month = months[c.text(0)];
        for (int i = 0; i < 5; ++i)
            month[i] += c.money(2 + i);
        const Currency parts = c.money(2) + c.money(3) + c.money(4) + c.money(5);
        if (c.money(6) != parts)
            out << u"ygz_info %1 %2: hjje %3, its parts %4"_s.arg(c.text(0), c.text(1), c.money(6).toString(),
                                                                  parts.toString());
        const Currency entries = bonus.value(joined({c.text(0), c.text(1)}));
        if (c.money(4) != entries)
            out << u"ygz_info %1 %2: jcje %3, its ygz_jc_info %4"_s.arg(
                c.text(0), c.text(1), c.money(4).toString(), entries.toString());
    });
    EachRow(db, u"select yf, jbgz, btgz, jcje, tcje, hjje from ygz"_s, [&](const Cells& c) {
        const std::array<Currency, 5> lines = months.value(c.text(0));
        for (int i = 0; i < 5; ++i)
            if (c.money(1 + i) != lines[i])
                out << u"ygz %1: %2 %3, its lines %4"_s.arg(c.text(0), QString::fromUtf16(Parts[i]),
                                                            c.money(1 + i).toString(), lines[i].toString());
    });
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
    returnableRows(db, out);
}

} // namespace invariants
