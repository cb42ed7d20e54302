#include "analysis/logic/enquiries.h"

#include "app/logic/savedlines.h"
#include "kit/db/db.h"
#include "kit/db/moneysum.h"
#include "kit/db/pragmascope.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// "bj in (?,?)" with the codes bound.
QString codesIn(const QString& column, const QStringList& codes, QVariantList& params) {
    QStringList marks;
    for (const QString& c : codes) {
        marks << u"?"_s;
        params << c;
    }
    return column + u" in ("_s + marks.join(u',') + u')';
}

// The party, else the held condition, else nothing; then the codes.
QString ledgerWhere(const LedgerView& view, const QString& party, const SearchCondition& held,
                    QVariantList& params) {
    QString where;
    const QString name = party.trimmed();
    if (!name.isEmpty()) {
        where = u"spzhd."_s + view.partyColumn + u"=? and "_s;
        params << name;
    } else if (!held.isEmpty()) {
        where = held.where + u" and "_s;
        params << held.params;
    }
    return where + codesIn(u"spzhd.bj"_s, view.codes, params);
}

const QString LedgerLineFields = u"djh,kdrq,kh,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,lr,dw,cd,jsr,czy"_s;

} // namespace

const LedgerView CustomerSalesView{{u"xs"_s, u"ts"_s}, u"kh"_s, LedgerLineFields, true};
const LedgerView SupplierSupplyView{{u"rk"_s, u"tk"_s},
                                    u"ghs"_s,
                                    u"djh,kdrq,ghs,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,jsr,czy"_s,
                                    false};
const LedgerView SupplierSalesView{{u"xs"_s, u"ts"_s}, u"ghs"_s, LedgerLineFields, true};

Statement LedgerItemised(const LedgerView& view, const QString& party, const SearchCondition& held) {
    Statement s;
    const QString where = ledgerWhere(view, party, held, s.params);
    s.sql =
        u"select "_s + view.itemisedFields + u" from spzhd where "_s + where + u" order by spzhd.id desc"_s;
    return s;
}

Statement LedgerSummary(const LedgerView& view, const QString& party, const SearchCondition& held) {
    Statement s;
    const QString where = ledgerWhere(view, party, held, s.params);
    // The catalogue's stock once per goods code, 0 when the code is gone.
    // The texts of a goods item are the same on each of its lines (a rename
    // rewrites them all).
    s.sql = u"select spzhd.spbh,max(spzhd.spmc) as spmc,max(spzhd.peijian) as peijian,max(spzhd.ys) as ys,"
            u"max(spzhd.dw) as dw,coalesce(sum(spzhd.sl),0) as sl,coalesce(money_sum(spzhd.zje),0.0) as zje,"_s +
            (view.summaryProfit ? u"coalesce(money_sum(spzhd.lr),0.0) as lr,"_s : QString()) +
            u"coalesce((select sum(kcsl) from kcxx where kcxx.spbh=spzhd.spbh),0) as kcsl "
            u"from spzhd where "_s +
            where + u" group by spzhd.spbh order by spzhd.spbh"_s;
    return s;
}

namespace {

struct AccountShape {
    QString keyTable, keyColumn; // khxx.khmc
    QString ledgerColumn;        // spzhd.kh
    QString accountTable, accountKey;
    QList<std::pair<QString, QString>> figures; // account column -> alias
};

Statement account(const AccountShape& a, const QString& party) {
    Statement s;
    const QString name = party.trimmed();
    // Each party's sales and returns are summed from its own entries of the
    // covering index (party, bj, zje), party by party in the dictionary's
    // order: the first screen's rows come once their parties are summed,
    // not after the whole ledger has been grouped. The parties' select has
    // an offset so that it is stepped as it is, not merged into the outer
    // one: merged, each figure's subquery would be run again for the total
    // of both, which is summed from the two instead, each ledger entry read
    // once.
    const auto ledger = [&](const char16_t* code) {
        return u"(select money_sum(spzhd.zje) from spzhd where spzhd.%1=%2.%3 and spzhd.bj='%4')"_s.arg(
            a.ledgerColumn, a.keyTable, a.keyColumn, QString::fromUtf16(code));
    };
    QString parties = u"select %1.id,%1.%2,%3 as xszje,%4 as tszje from %1"_s.arg(a.keyTable, a.keyColumn,
                                                                                  ledger(u"xs"), ledger(u"ts"));
    if (!name.isEmpty()) {
        parties += u" where %1.%2=?"_s.arg(a.keyTable, a.keyColumn);
        s.params << name;
    }
    parties += u" order by %1.id limit -1 offset 0"_s.arg(a.keyTable);
    QString sql = u"select p.%1,coalesce(p.xszje,0.0) as xszje,coalesce(p.tszje,0.0) as tszje,"
                  u"coalesce((select money_sum(v) from (select p.xszje as v union all select p.tszje)),0.0)"
                  u" as xs_ts_zje"_s.arg(a.keyColumn);
    for (const auto& [column, alias] : a.figures)
        sql += u",coalesce((select money_sum(%1.%2) from %1 where %1.%3=p.%4),0.0) as %5"_s.arg(
            a.accountTable, column, a.accountKey, a.keyColumn, alias);
    // The parties come in the order of their ids as the select above
    // steps them.
    s.sql = sql + u" from ("_s + parties + u") p"_s;
    return s;
}

} // namespace

Statement CustomerAccount(const QString& party) {
    static const AccountShape shape{u"khxx"_s,
                                    u"khmc"_s,
                                    u"kh"_s,
                                    u"khysyf"_s,
                                    u"khmc"_s,
                                    {{u"ysje"_s, u"yszje"_s},
                                     {u"ys"_s, u"ys"_s},
                                     {u"wsje"_s, u"wszje"_s},
                                     {u"yfje"_s, u"yfzje"_s},
                                     {u"yf"_s, u"yf"_s},
                                     {u"wfje"_s, u"wfzje"_s}}};
    return account(shape, party);
}

Statement SupplierAccount(const QString& party) {
    static const AccountShape shape{u"ghsxx"_s,
                                    u"ghsmc"_s,
                                    u"ghs"_s,
                                    u"ghsyfyt"_s,
                                    u"ghs"_s,
                                    {{u"yfje"_s, u"jhzje"_s},
                                     {u"yf"_s, u"yfzje"_s},
                                     {u"wfje"_s, u"wfzje"_s},
                                     {u"ytje"_s, u"thzje"_s},
                                     {u"yt"_s, u"ytzje"_s},
                                     {u"wtje"_s, u"wtzje"_s}}};
    return account(shape, party);
}

const GoodsLedger PurchaseLedger{
    {u"rk"_s, u"tk"_s}, u"djh,djlx,kdrq,ghs,ck,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,jsr,czy"_s, false};
const GoodsLedger SalesLedger{
    {u"xs"_s, u"ts"_s}, u"djh,djlx,kdrq,kh,ck,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,lr,dw,cd,jsr,czy"_s, true};

namespace {

QString goodsWhere(const GoodsLedger& ledger, const SearchCondition& condition, QVariantList& params) {
    QString where;
    if (!condition.isEmpty()) {
        where = condition.where + u" and "_s;
        params << condition.params;
    }
    return where + codesIn(u"bj"_s, ledger.codes, params);
}

} // namespace

Statement GoodsDetails(const GoodsLedger& ledger, const SearchCondition& condition) {
    Statement s;
    const QString where = goodsWhere(ledger, condition, s.params);
    s.sql = u"select "_s + ledger.detailFields + u" from spzhd where "_s + where + u" order by id desc"_s;
    return s;
}

Statement GoodsSummary(const GoodsLedger& ledger, const SearchCondition& condition) {
    Statement s;
    const QString where = goodsWhere(ledger, condition, s.params);
    s.sql = u"select spbh,max(spmc) as spmc,max(peijian) as peijian,max(ys) as ys,max(dj) as dj,"
            u"coalesce(sum(sl),0) as sl,coalesce(money_sum(zje),0.0) as zje"_s +
            (ledger.profit ? u",coalesce(money_sum(lr),0.0) as lr"_s : QString()) + u" from spzhd where "_s +
            where + u" group by spbh order by spbh"_s;
    return s;
}

Statement LedgerBillLines(const QString& djh, bool receipt) {
    return {u"select spbh,spmc,peijian,ys,dw,dj%1,sl,zje,ch_id,bj from spzhd where djh=? order by id"_s.arg(
                receipt ? u" as jhj"_s : QString()),
            {djh}};
}

QString LedgerBillKind(Db& db, const QString& djh) {
    const auto row = db.first(u"select bj from spzhd where djh=? order by id limit 1"_s, {djh});
    return row ? row->text(u"bj") : QString();
}

// --- Rankings

namespace {

struct RankingShape {
    QString keyTable;
    QString keyColumns;   // selected from the key table
    QString keyMatch;     // the key table's column the ledger matches
    QString ledgerColumn; // the ledger's column it matches
    QString group;        // the key table's grouping
    QString nameFilter;   // the key table's column the name filters
    bool fuzzyName = false;
    bool margin = false;
    bool commission = false;
    // Ranked by the quantity alone, the other figures summed for the N keys
    // listed only: many keys with few ledger rows each. Salesmen are few,
    // with many rows each: all their figures come in one grouped pass.
    bool rankFirst = true;
    // Each key's figures over the whole ledger as triggers keep them (whole
    // ten-thousandths and the rest beyond, see the schema), read instead of
    // the ledger when no date range applies: the ranking of years is there
    // at once, every figure read from one row per key.
    QString totals = {};
};

const RankingShape& rankingShape(RankingKind kind) {
    static const RankingShape goods{u"kcxx"_s,
                                    u"kcxx.spbh,kcxx.spmc,kcxx.peijian"_s,
                                    u"spbh"_s,
                                    u"spbh"_s,
                                    u"kcxx.spbh"_s,
                                    u"spmc"_s,
                                    true,
                                    false,
                                    true,
                                    true,
                                    u"ygz_tc_sp"_s};
    static const RankingShape customers{u"khxx"_s,      u"khxx.khmc"_s, u"khmc"_s,     u"khmc"_s,
                                        u"khxx.khmc"_s, u"khmc"_s,      false,         true,
                                        false,          true,           u"ygz_tc_kh"_s};
    static const RankingShape salesmen{u"ygxx"_s, u"ygxx.xm"_s, u"xm"_s, u"jsr"_s, u"ygxx.gh"_s,   u"xm"_s,
                                       false,     true,         true,    false,    u"ygz_tc_jsr"_s};
    switch (kind) {
    case RankingKind::Goods:
        return goods;
    case RankingKind::Customers:
        return customers;
    case RankingKind::Salesmen:
        break;
    }
    return salesmen;
}

} // namespace

int RankingCount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw RankingCountError{u"请输入要排行的值！"_s};
    bool ok = false;
    const int n = t.toInt(&ok);
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (!ok || !digits.match(t).hasMatch())
        throw RankingCountError{u"输入的不是整数！请检查。"_s};
    if (n == 0)
        throw RankingCountError{u"输入的排行数值不能为0！"_s};
    return n;
}

Statement Ranking(RankingKind kind, const RankingCriteria& criteria, int count) {
    const RankingShape& r = rankingShape(kind);
    const bool fromTotals = !r.totals.isEmpty() && !criteria.dated;
    // A key with one row of kept totals (a goods item, a customer) is ranked
    // by the kept quantity alone, found by the totals' key, and its money
    // figures are read for the N keys listed only: the ranking neither
    // computes every key's figures nor indexes them at each opening.
    const bool keyedTotals = fromTotals && r.group == r.keyTable + u'.' + r.keyMatch;
    const bool rankFirst = (r.rankFirst && !fromTotals) || keyedTotals;
    // The ledger's or the totals' key of the joined row t.
    const QString party = keyedTotals ? u"t."_s + r.ledgerColumn : u"t.party"_s;
    // The date range and warehouse, for every sum over the ledger.
    QString range;
    QVariantList rangeParams;
    if (criteria.dated) {
        range = u" and rq between ? and ?"_s;
        rangeParams << criteria.from.toString(u"yyyy-MM-dd"_s) << criteria.to.toString(u"yyyy-MM-dd"_s);
        if (!criteria.warehouse.trimmed().isEmpty()) {
            range += u" and chck=?"_s;
            rangeParams << criteria.warehouse.trimmed();
        }
    }
    QStringList figures{u"zje"_s, u"lr"_s};
    if (r.commission)
        figures << u"gdtcje"_s << u"sjtcje"_s << u"lrtcje"_s << u"ztcje"_s;
    Statement s;
    // The figures of a listed key t (ranked) or r (summed afterwards); the
    // margin is computed from the sums, as a real number.
    QString sql = u"select "_s;
    // A key's rows (a goods item in each warehouse) and its one row of
    // figures are grouped: what is not the grouping is the same on each.
    QStringList grouped = r.keyColumns.split(u',');
    for (QString& k : grouped)
        if (k != r.group)
            k = u"max(%1) as %2"_s.arg(k, k.section(u'.', 1));
    const QString keyColumns = grouped.join(u',');
    if (rankFirst) {
        // A figure of the listed key r.party: summed over its rows of the
        // party's index, or read from its row of kept totals.
        const auto figure = [&](const QString& value) -> QString {
            if (keyedTotals)
                return u"(select "_s + value + u" from "_s + r.totals + u" where "_s + r.ledgerColumn +
                       u"=r.party)"_s;
            s.params << rangeParams;
            return u"(select "_s + value + u" from ygz_tc_info where "_s + r.ledgerColumn + u"=r.party"_s +
                   range + u')';
        };
        const auto money = [&](const QString& f) -> QString {
            return keyedTotals ? u"money_of(%1_w,%1_r,%1_h)"_s.arg(f) : u"money_sum(%1)"_s.arg(f);
        };
        QStringList keys = r.keyColumns.split(u',');
        for (QString& k : keys)
            k = u"r."_s + k.section(u'.', 1);
        sql += keys.join(u',') + u",r.sl"_s;
        for (int i = 0; i < 2; ++i)
            sql += u",coalesce("_s + figure(money(figures[i])) + u",0.0) as "_s + figures[i];
        // No ledger row: 0; rows whose amounts sum to 0: no value.
        if (r.margin)
            sql += u",(case when r.party is null then 0.0 else "_s +
                   figure(money(u"lr"_s) + u"*1.0/nullif(round("_s + money(u"zje"_s) + u",4),0)*1.0*100"_s) +
                   u" end) as mll"_s;
        for (int i = 2; i < figures.size(); ++i)
            sql += u",coalesce("_s + figure(money(figures[i])) + u",0.0) as "_s + figures[i];
        sql += u" from (select "_s + keyColumns + u",coalesce(max(t.sl),0) as sl,max("_s + party +
               u") as party"_s;
    } else {
        sql += keyColumns + u",coalesce(max(t.sl),0) as sl"_s;
        for (int i = 0; i < 2; ++i)
            sql += u",coalesce(max(t.%1),0.0) as %1"_s.arg(figures[i]);
        if (r.margin)
            sql += u",(case when max(t.party) is null then 0.0 else max(t.lr)*1.0/nullif(round(max(t.zje),4),0)*1.0*100 end) "
                   u"as mll"_s;
        for (int i = 2; i < figures.size(); ++i)
            sql += u",coalesce(max(t.%1),0.0) as %1"_s.arg(figures[i]);
    }
    sql += u" from "_s + r.keyTable + u" left join "_s;
    if (keyedTotals) {
        // The table itself, found by its key: a subquery would be read whole
        // and indexed at each opening.
        sql += r.totals;
    } else {
        sql += u"(select "_s + r.ledgerColumn + u" as party,"_s;
        if (fromTotals) {
            sql += u"sl"_s;
            for (const QString& f : figures)
                sql += u",money_of(%1_w,%1_r,%1_h) as %1"_s.arg(f);
            sql += u" from "_s + r.totals;
        } else {
            sql += u"sum(sl) as sl"_s;
            if (!rankFirst)
                for (const QString& f : figures)
                    sql += u",money_sum(%1) as %1"_s.arg(f);
            sql += u" from ygz_tc_info"_s;
            if (criteria.dated) {
                sql += u" where"_s + range.mid(4);
                s.params << rangeParams;
            }
            // The whole ledger is summed in order from the party's index without
            // a sort. A date range is found through the date's index instead:
            // grouped by an expression, its rows are then sorted rather than
            // walked party by party, which would visit every row of the ledger
            // to find the range.
            sql += u" group by "_s + (criteria.dated ? u"+"_s : QString()) + r.ledgerColumn;
        }
        sql += u')';
    }
    sql += u" t on "_s + party + u'=' + r.keyTable + u'.' + r.keyMatch;
    const QString name = criteria.name.trimmed();
    if (!name.isEmpty()) {
        sql += u" where "_s + r.keyTable + u'.' + r.nameFilter + (r.fuzzyName ? u" like ?"_s : u"=?"_s);
        s.params << (r.fuzzyName ? u"%"_s + name + u"%"_s : name);
    }
    // Keys of the same quantity in the order of their key, on either engine.
    sql += u" group by "_s + r.group + u" order by coalesce(max(t.sl),0) desc,"_s + r.group + u" limit ?"_s;
    // The listed keys again in their ranking's order: an engine need not keep
    // a subquery's order in the query around it.
    if (rankFirst)
        sql += u") r order by r.sl desc,r."_s + r.group.section(u'.', 1);
    s.params << count;
    s.sql = sql;
    return s;
}

// --- Purchase-sales-stock summary

Statement StockSummary(const SearchCondition& condition) {
    Statement s;
    QString lots = u"select spbh,max(spmc) as spmc,max(peijian) as peijian,max(ys) as ys from sprkinfo"_s;
    if (!condition.isEmpty()) {
        lots += u" where "_s + condition.where;
        s.params << condition.params;
    }
    lots += u" group by spbh order by spbh"_s;
    // Each figure is summed for its goods code from the goods index of its
    // table as the codes come, in their order: the first rows are there at
    // once, instead of after every table has been grouped whole. The saved
    // lines only: a draft under a number another computer has saved since
    // is no line of that bill.
    const auto sum = [](const QString& value, const QString& table, const QString& alias, bool money) {
        return u",coalesce((select %1(%2) from %3 where spbh=s.spbh),%4) as %5"_s.arg(
            money ? u"money_sum"_s : u"sum"_s, value, table, money ? u"0.0"_s : u"0"_s, alias);
    };
    QString sql = u"select s.spbh,s.spmc,s.peijian,s.ys"_s + sum(u"kcsl"_s, u"kcxx"_s, u"kcsl"_s, false) +
                  sum(u"cbj,kcsl"_s, u"kcxx"_s, u"kccb"_s, true);
    const std::pair<const SavedLineView*, QString> lines[] = {{&SavedReceiptLines, u"jh"_s},
                                                               {&SavedReturnLines, u"th"_s},
                                                               {&SavedSalesLines, u"xs"_s},
                                                               {&SavedSalesReturnLines, u"ts"_s}};
    for (const auto& [saved, prefix] : lines)
        sql += sum(u"sl"_s, saved->view(), prefix + u"sl"_s, false) +
               sum(u"zje"_s, saved->view(), prefix + u"zje"_s, true);
    s.sql = sql + sum(u"lr"_s, u"ygz_tc_info"_s, u"xslr"_s, true) + u" from ("_s + lots + u") s"_s;
    return s;
}

// --- Employee bill enquiries

QString EmployeeBillOut(EmployeeBills kind) {
    return kind == EmployeeBills::Sales ? u"销售出库"_s : u"采购入库"_s;
}

QString EmployeeBillBack(EmployeeBills kind) {
    return kind == EmployeeBills::Sales ? u"销售退货"_s : u"采购退货"_s;
}

namespace {

// One kind of bill in tempygb: its header, its band (the row's id is the
// header's id plus the band's start), and the header's values for the
// columns written.
struct EmployeeBillKind {
    const char16_t* header;
    const char16_t* number;
    int band;
    const char16_t* type;
    // In the order of EmployeeBillColumns; null for the profit of a bill
    // whose ledger rows make it (see billValue).
    const char16_t* values[13];
};

const char16_t* const EmployeeBillColumns[] = {u"djh",  u"kdrq", u"fkfs", u"jsr", u"kh",  u"ghs", u"ck",
                                               u"ysje", u"ys",   u"wsje", u"lr",  u"czy", u"bz"};

// A return's figures are its header's taken from zero (0-x): a server
// negates a zero into -0, which the file keeps as 0.
const EmployeeBillKind EmployeeBillKinds[] = {
    {u"xsd",
     u"xsid",
     0,
     u"销售出库",
     {u"xsid", u"xsrq", u"fkfs", u"xsjsr", u"khmc", u"null", u"chck", u"ysje", u"ys", u"wsje", nullptr,
      u"czy", u"bz"}},
    {u"xsthd",
     u"tsid",
     1,
     u"销售退货",
     {u"tsid", u"tsrq", u"fkfs", u"tsjsr", u"khmc", u"null", u"shck", u"0-yfje", u"0-yf", u"0-wfje", nullptr,
      u"czy", u"bz"}},
    {u"rkd",
     u"rkid",
     2,
     u"采购入库",
     {u"rkid", u"rkrq", u"fkfs", u"rkjsr", u"null", u"ghs", u"shck", u"yfje", u"yf", u"wfje", u"0", u"czy",
      u"bz"}},
    {u"thd",
     u"thid",
     3,
     u"采购退货",
     {u"thid", u"thrq", u"tkfs", u"thjsr", u"null", u"ghs", u"thck", u"0-ytje", u"0-yt", u"0-wtje", u"0",
      u"czy", u"bz"}},
};

constexpr qint64 BandWidth = qint64(1) << 40;
// Past the last band.
constexpr qint64 BandsEnd = 4 * BandWidth;

qint64 bandStart(const EmployeeBillKind& k) {
    return k.band * BandWidth;
}

// The rows of tempygb below this id are written (but those of bills named
// stale, or without a number, which no mark can name): all of them once the
// file keeps its record, those a whole writing has reached while it goes
// on, none before it has begun. Read in the statement that relies on it, so
// that it is the same reading's.
const QString WrittenBelow = u"(select case when (select max(built) from tempygb_state) is not null then %1 "
                             u"else coalesce((select max(upto) from tempygb_fill),0) end)"_s.arg(BandsEnd);

// The header's value for column i. The profit of a sale or sales return is
// the sum of its ledger rows.
QString billValue(const EmployeeBillKind& k, int i) {
    if (k.values[i])
        return QString::fromUtf16(k.values[i]);
    return u"coalesce((select money_sum(lr) from spzhd where spzhd.djh=%1.%2),0.0)"_s.arg(
        QString::fromUtf16(k.header), QString::fromUtf16(k.number));
}

// The rows of the headers of kind k that `where` keeps, as tempygb holds
// them: the columns named, id and djlx (bound first) included. The first
// band's id is the header's own, so that a list ordered by it follows the
// header's order instead of sorting.
QString billRows(const EmployeeBillKind& k, const QStringList& columns, const QString& where) {
    QStringList values;
    for (const QString& c : columns) {
        if (c == u"id"_s) {
            values << (k.band == 0 ? u"id"_s : u"id+%1 as id"_s.arg(bandStart(k)));
            continue;
        }
        if (c == u"djlx"_s) {
            values << u"? as djlx"_s;
            continue;
        }
        for (int i = 0; i < 13; ++i)
            if (c == QStringView(EmployeeBillColumns[i]))
                values << billValue(k, i) + u" as "_s + c;
    }
    return u"select "_s + values.join(u',') + u" from "_s + QString::fromUtf16(k.header) + u" where "_s +
           where;
}

QStringList writtenColumns() {
    QStringList columns{u"id"_s, u"djlx"_s};
    for (const char16_t* c : EmployeeBillColumns)
        columns << QString::fromUtf16(c);
    return columns;
}

// Writes the rows of the bills of kind k that `where` keeps, in place of
// any row under the same id.
void writeBills(Db& db, const EmployeeBillKind& k, const QString& where, const QVariantList& params = {}) {
    static const QStringList columns = writtenColumns();
    db.exec(u"insert or replace into tempygb ("_s + columns.join(u',') + u") "_s +
                billRows(k, columns, where),
            QVariantList{QString::fromUtf16(k.type)} + params);
}

// The next bills named stale, each written again.
void writeStale(Db& db, int most) {
    const QString batch = u"(select djh from tempygb_stale order by djh limit %1)"_s.arg(most);
    db.exec(u"delete from tempygb where djh in "_s + batch);
    for (const EmployeeBillKind& k : EmployeeBillKinds)
        writeBills(db, k, QString::fromUtf16(k.number) + u" in "_s + batch);
    db.exec(u"delete from tempygb_stale where djh in "_s + batch);
}

bool whole(Db& db) {
    return db.count(u"select count(*) from tempygb_state"_s) == 0;
}

bool anyLeft(Db& db) {
    return whole(db) || db.first(u"select 1 from tempygb_stale limit 1"_s);
}

// Takes off the stale marks of the bills just written in [from, to) that no
// row or bill below `from` carries the number of: their rows are as their
// bills are. A mark whose number is still found below (a bill written
// earlier and changed since, a row of a bill gone) stays.
void unmarkWritten(Db& db, qint64 from, qint64 to) {
    QString elsewhere = u"not exists (select 1 from tempygb t where t.djh=s.djh and t.id<:from)"_s;
    for (const EmployeeBillKind& k : EmployeeBillKinds)
        elsewhere += u" and not exists (select 1 from %1 where %2=s.djh and id<:from-%3)"_s.arg(
                         QString::fromUtf16(k.header), QString::fromUtf16(k.number))
                         .arg(bandStart(k));
    db.exec(u"delete from tempygb_stale where djh in (select s.djh from tempygb_stale s where s.djh in "
            u"(select djh from tempygb where id>=:from and id<:to) and "_s +
                elsewhere + u")"_s,
            {from, to});
}

// The next bills of a whole writing, in the order of the rows' ids, each
// range of ids emptied of earlier rows before its bills are written. Once
// every band is written, the bills without a number are written again
// (their changes meanwhile named none) and the file records the list.
// Every row is written from its bill, so the stale marks from before the
// writing go at its start, and those of each range with it: the lists read
// the bills marked below the mark from their headers, which would cost them
// a bill per mark.
void writeWhole(Db& db, int most) {
    const QVariant upto = db.scalar(u"select max(upto) from tempygb_fill"_s);
    if (upto.isNull()) {
        db.exec(u"insert into tempygb_fill (upto) values (0)"_s);
        db.exec(u"delete from tempygb_stale"_s);
    }
    qint64 from = upto.toLongLong();
    int written = 0;
    while (written < most && from < BandsEnd) {
        const EmployeeBillKind& k = EmployeeBillKinds[from / BandWidth];
        const qint64 start = bandStart(k);
        const Row next =
            *db.first(u"select count(*) as n,max(id) as last from (select id from %1 where id>=? "
                      u"order by id limit ?)"_s.arg(QString::fromUtf16(k.header)),
                      {from - start, most - written});
        const qint64 to = next.integer(u"n") > 0 ? start + next.integer(u"last") + 1 : start + BandWidth;
        db.exec(u"delete from tempygb where id>=? and id<?"_s, {from, to});
        writeBills(db, k, u"id>=? and id<?"_s, {from - start, to - start});
        unmarkWritten(db, from, to);
        written += static_cast<int>(next.integer(u"n"));
        from = to;
    }
    if (from < BandsEnd) {
        db.exec(u"update tempygb_fill set upto=?"_s, {from});
        return;
    }
    db.exec(u"delete from tempygb where djh is null"_s);
    for (const EmployeeBillKind& k : EmployeeBillKinds)
        writeBills(db, k, QString::fromUtf16(k.number) + u" is null"_s);
    db.exec(u"delete from tempygb_fill"_s);
    db.exec(u"insert into tempygb_state (built) values (1)"_s);
}

} // namespace

bool UpdateSomeEmployeeBills(Db& db, int most) {
    // Read first: the file is not locked for nothing.
    if (!anyLeft(db))
        return false;
    // The scratch rows emptied here are copies of bills still in the file:
    // overwriting their freed pages with zeros (the engine's default) would
    // write and journal every page of them.
    const PragmaScope fast(db, u"secure_delete"_s, 0);
    Transaction t(db);
    db.nameSave(u"整理业务员的单据毛利"_s);
    if (whole(db))
        writeWhole(db, most);
    else
        writeStale(db, most);
    t.commit();
    return anyLeft(db);
}

void UpdateEmployeeBills(Db& db) {
    while (UpdateSomeEmployeeBills(db)) {
    }
}

Statement EmployeeBillList(EmployeeBills kind, const SearchCondition& condition) {
    const bool sales = kind == EmployeeBills::Sales;
    const QStringList columns = (sales ? u"id,djh,kdrq,jsr,djlx,fkfs,kh,ck,ysje,ys,wsje,lr,czy,bz"_s
                                       : u"id,djh,kdrq,jsr,djlx,fkfs,ghs,ck,ysje,ys,wsje,czy,bz"_s)
                                    .split(u',');
    const QString shown = columns.join(u',');
    const EmployeeBillKind* kinds = sales ? &EmployeeBillKinds[0] : &EmployeeBillKinds[2];
    // The rows written, and the bills whose rows are not (or may be out of
    // date) from their headers, in one reading: the list is there at once,
    // before the scratch list is brought up to date, and the same as after.
    // Every band's ids lie above the band before it, and in a band the
    // bills not yet written above the rows written, so the list is those
    // parts one after another, newest band first: each read in the order of
    // its rows' ids as it comes, none sorted whole before its first row but
    // the few bills read again below the mark. The first screen then costs
    // what its rows cost, however much of the list is yet to be written.
    Statement s;
    QStringList parts;
    for (const EmployeeBillKind* k = kinds + 1; k >= kinds; --k) {
        const qint64 start = bandStart(*k);
        const QString header = QString::fromUtf16(k->header);
        const QString number = QString::fromUtf16(k->number);
        const QString below = u"%1-%2"_s.arg(WrittenBelow).arg(start);
        // Not yet written: by the header's own id.
        const QString fresh = billRows(*k, columns, u"id>="_s + below) + u" order by %1.id desc"_s.arg(header);
        // Written, merged with the bills read again from their headers (the
        // stale ones are looked up only where the band has rows written).
        const QString written =
            u"select %1 from tempygb where id>=%2 and id<%3 and id<%4 and djh is not null and djh not in "
            u"(select djh from tempygb_stale) union all "_s.arg(shown)
                .arg(start)
                .arg(start + BandWidth)
                .arg(WrittenBelow) +
            billRows(*k, columns,
                     u"id<%1 and (%2 is null or %3>%4 and %2 in (select djh from tempygb_stale))"_s.arg(
                         below, number, WrittenBelow)
                         .arg(start)) +
            u" order by id desc"_s;
        for (const QString& part : {fresh, written}) {
            parts << u"select %1 from (%2)"_s.arg(shown, part) +
                         (condition.isEmpty() ? QString() : u" where "_s + condition.where);
            s.params << QString::fromUtf16(k->type);
            if (!condition.isEmpty())
                s.params << condition.params;
        }
    }
    s.sql = parts.join(u" union all "_s);
    return s;
}

Statement EmployeeBillLines(EmployeeBills kind, const QString& djlx, const QString& djh) {
    const bool out = djlx == EmployeeBillOut(kind);
    const SavedLineView& saved = kind == EmployeeBills::Sales ? (out ? SavedSalesLines : SavedSalesReturnLines)
                                                               : (out ? SavedReceiptLines : SavedReturnLines);
    const QString price = saved.table == u"rkinfo" ? u"jhj as dj"_s : u"dj"_s;
    return {u"select %2 as djid,spbh,spmc,peijian,ys,ch_id,%3,sl,zje,dw,cd from %1 where %2=? order by id"_s.arg(
                saved.name, saved.number, price),
            {djh}};
}
