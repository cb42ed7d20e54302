// The rankings and the purchase-sales-stock summary read their figures in a
// form that gives rows early (keys ranked from a narrow index, each code's
// figures summed as the codes come). These tests hold them to the plain
// grouped statements they replaced: the same rows, values, types and order,
// on a seeded shop and on an empty one.
#include "analysis/logic/enquiries.h"
#include "app/logic/savedlines.h"
#include "support/logic/support.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

// The grouped ranking: every key's figures summed whole, then ranked.
Statement GroupedRanking(RankingKind kind, const RankingCriteria& criteria, int count) {
    struct Shape {
        QString keyTable, keyColumns, keyMatch, ledgerColumn, group, nameFilter;
        bool fuzzyName, margin, commission;
    };
    const Shape r = kind == RankingKind::Goods
                        ? Shape{u"kcxx"_s, u"kcxx.spbh,max(kcxx.spmc) as spmc,max(kcxx.peijian) as peijian"_s, u"spbh"_s, u"spbh"_s,
                                u"kcxx.spbh"_s, u"spmc"_s, true, false, true}
                    : kind == RankingKind::Customers
                        ? Shape{u"khxx"_s, u"khxx.khmc"_s, u"khmc"_s, u"khmc"_s, u"khxx.khmc"_s, u"khmc"_s,
                                false, true, false}
                        : Shape{u"ygxx"_s, u"max(ygxx.xm) as xm"_s, u"xm"_s, u"jsr"_s, u"ygxx.gh"_s, u"xm"_s, false,
                                true, true};
    Statement s;
    // One row of figures per key: max() names it.
    QString sql = u"select "_s + r.keyColumns + u",coalesce(max(t.sl),0) as sl,coalesce(max(t.zje),0.0) as zje,"
                                                u"coalesce(max(t.lr),0.0) as lr"_s;
    if (r.margin)
        sql += u",(case when max(t.party) is null then 0.0 else max(t.lr)*1.0/nullif(round(max(t.zje),4),0)*1.0*100 end) "
               u"as mll"_s;
    if (r.commission)
        sql += u",coalesce(max(t.gdtcje),0.0) as gdtcje,coalesce(max(t.sjtcje),0.0) as sjtcje,"
               u"coalesce(max(t.lrtcje),0.0) as lrtcje,coalesce(max(t.ztcje),0.0) as ztcje"_s;
    sql += u" from "_s + r.keyTable + u" left join (select "_s + r.ledgerColumn +
           u" as party,sum(sl) as sl,sum(zje) as zje,sum(lr) as lr,sum(gdtcje) as gdtcje,"
           u"sum(sjtcje) as sjtcje,sum(lrtcje) as lrtcje,sum(ztcje) as ztcje from ygz_tc_info"_s;
    if (criteria.dated) {
        sql += u" where rq between ? and ?"_s;
        s.params << criteria.from.toString(u"yyyy-MM-dd"_s) << criteria.to.toString(u"yyyy-MM-dd"_s);
        if (!criteria.warehouse.trimmed().isEmpty()) {
            sql += u" and chck=?"_s;
            s.params << criteria.warehouse.trimmed();
        }
    }
    sql += u" group by +"_s + r.ledgerColumn + u") t on t.party="_s + r.keyTable + u'.' + r.keyMatch;
    const QString name = criteria.name.trimmed();
    if (!name.isEmpty()) {
        sql += u" where "_s + r.keyTable + u'.' + r.nameFilter + (r.fuzzyName ? u" like ?"_s : u"=?"_s);
        s.params << (r.fuzzyName ? u"%"_s + name + u"%"_s : name);
    }
    sql += u" group by "_s + r.group + u" order by coalesce(max(t.sl),0) desc,"_s + r.group + u" limit ?"_s;
    s.params << count;
    s.sql = sql;
    return s;
}

// The grouped summary: every table grouped by goods code whole, then joined.
Statement GroupedStockSummary(const SearchCondition& condition) {
    Statement s;
    QString lots = u"select spbh,max(spmc) as spmc,max(peijian) as peijian,max(ys) as ys from sprkinfo"_s;
    if (!condition.isEmpty()) {
        lots += u" where "_s + condition.where;
        s.params << condition.params;
    }
    lots += u" group by spbh"_s;
    auto lines = [](const SavedLineView& saved, const QString& alias) {
        return u" left join (select spbh,sum(sl) as sl,sum(zje) as zje from %1 group by spbh) %2 on "
               u"%2.spbh=s.spbh"_s.arg(saved.name, alias);
    };
    s.sql = u"select s.spbh,s.spmc,s.peijian,s.ys,coalesce(k.kcsl,0) as kcsl,coalesce(k.kccb,0.0) as kccb,"
            u"coalesce(r.sl,0) as jhsl,coalesce(r.zje,0.0) as jhzje,coalesce(t.sl,0) as thsl,"
            u"coalesce(t.zje,0.0) as thzje,coalesce(x.sl,0) as xssl,coalesce(x.zje,0.0) as xszje,"
            u"coalesce(b.sl,0) as tssl,coalesce(b.zje,0.0) as tszje,coalesce(c.lr,0.0) as xslr from ("_s +
            lots +
            u") s left join (select spbh,sum(kcsl) as kcsl,sum(kcsl*cbj) as kccb from kcxx group by spbh) k "
            u"on k.spbh=s.spbh"_s +
            lines(SavedReceiptLines, u"r"_s) + lines(SavedReturnLines, u"t"_s) + lines(SavedSalesLines, u"x"_s) +
            lines(SavedSalesReturnLines, u"b"_s) +
            u" left join (select spbh,sum(lr) as lr from ygz_tc_info group by spbh) c on c.spbh=s.spbh "
            u"order by s.spbh"_s;
    return s;
}

// A shop of 40 goods items (G31-G40 never sold, G36-G40 without a lot),
// 12 customers (K12 without sales, K11 whose sales and returns cancel out
// to 0.00), 9 salesmen (two named alike, one without sales), commission rows
// over 2024 in two warehouses, some for goods, customers and salesmen the
// dictionaries lack, and bill lines saved and still being entered.
void SeedShop(Db& db) {
    std::mt19937 rnd(63);
    const auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    const auto money = [&](int cents) { return cents / 100.0 + pick(100) / 10000.0; };
    Transaction t(db);
    for (int g = 1; g <= 40; ++g) {
        const QString code = u"G%1"_s.arg(g, 2, 10, QChar(u'0'));
        db.exec(u"insert into kcxx (spbh, spmc, peijian, kcsl, cbj) values (?,?,?,?,?)"_s,
                {code, (g % 3 ? u"手机%1"_s : u"配件%1"_s).arg(g), u"件%1"_s.arg(g % 4), pick(20),
                 g % 7 ? QVariant(money(pick(90000))) : QVariant()});
        if (g > 35)
            continue;
        for (int lot = 0, lots = 1 + pick(3); lot < lots; ++lot)
            db.exec(u"insert into sprkinfo (spbh, spmc, peijian, ys, rksl, ck, ghs) values (?,?,?,?,?,?,?)"_s,
                    {code, u"手机%1-%2"_s.arg(g).arg(lot), u"件"_s, lot ? u"白"_s : u"黑"_s, pick(5),
                     lot % 2 ? u"分仓"_s : u"主仓"_s, u"S%1"_s.arg(lot)});
    }
    // A lot of a code the catalogue lacks.
    db.exec(u"insert into sprkinfo (spbh, spmc, ys, rksl) values ('GX', '旧机', '红', 1)"_s);
    for (int k = 1; k <= 12; ++k)
        db.exec(u"insert into khxx (khmc, pyjm) values (?, 'K')"_s, {u"客户%1"_s.arg(k)});
    for (int e = 1; e <= 9; ++e)
        db.exec(u"insert into ygxx (gh, xm, pyjm) values (?, ?, 'Y')"_s,
                {u"%1"_s.arg(10 - e, 3, 10, QChar(u'0')), e == 9 ? u"员工1"_s : u"员工%1"_s.arg(e)});
    // Customers 1 to 10, now and then 11, 13 and 14 (none in the dictionary), never 12.
    const auto customer = [&](int i) {
        const int k = 1 + pick(i % 40 ? 10 : 13);
        return k == 12 ? 14 : k;
    };
    const QString ledger = u"insert into ygz_tc_info (rq, chck, jsr, khmc, spbh, sl, zje, lr, gdtcje, sjtcje, "
                           u"lrtcje, ztcje) values (?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    for (int i = 0; i < 500; ++i) {
        const int g = 1 + pick(i % 50 ? 30 : 45);
        const int sign = pick(8) ? 1 : -1;
        const int qty = 1 + pick(4);
        const double zje = sign * money(qty * (100 + pick(5000)) * 100);
        db.exec(ledger, {QDate(2024, 1, 1).addDays(pick(366)).toString(u"yyyy-MM-dd"_s),
                         pick(3) ? u"主仓"_s : u"分仓"_s, u"员工%1"_s.arg(1 + pick(i % 40 ? 7 : 12)),
                         u"客户%1"_s.arg(customer(i)), u"G%1"_s.arg(g, 2, 10, QChar(u'0')),
                         sign * qty, zje, zje / (3 + pick(4)), sign * money(pick(1000)),
                         sign * money(pick(1000)), sign * money(pick(1000)), sign * money(pick(3000))});
    }
    // A customer whose amounts cancel out: no margin.
    db.exec(ledger, {u"2024-03-01"_s, u"主仓"_s, u"员工2"_s, u"客户11"_s, u"G01"_s, 2, 300.5, 20.25, 1, 1, 1, 3});
    db.exec(ledger,
            {u"2024-03-02"_s, u"主仓"_s, u"员工2"_s, u"客户11"_s, u"G01"_s, -1, -300.5, -10.5, -1, 0, 0, -1});
    // Bill lines: saved under their number and key, and drafts.
    const std::pair<const SavedLineView*, const char16_t*> tables[] = {{&SavedReceiptLines, u"zje"},
                                                                        {&SavedReturnLines, u"zje"},
                                                                        {&SavedSalesLines, u"zje"},
                                                                        {&SavedSalesReturnLines, u"zje"}};
    for (const auto& [v, zje] : tables)
        for (int i = 0; i < 80; ++i) {
            const QString number = u"B%1"_s.arg(i / 3);
            const bool draft = i % 9 == 0;
            db.exec(u"insert into %1 (%2, %3, %4, spbh, sl, %5) values (?,?,?,?,?,?)"_s.arg(
                        v->table, v->number, v->key, v->date, QString::fromUtf16(zje)),
                    {number, number + (draft ? u"PC-B"_s : u"PC-A"_s),
                     draft ? QVariant() : QVariant(u"2024-02-02"_s),
                     u"G%1"_s.arg(1 + pick(45), 2, 10, QChar(u'0')), 1 + pick(5), money(pick(200000))});
        }
    t.commit();
}

class SummarySumsTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }

    // Every row of the statement in full: column names, then each value with
    // its type; a real to six places, since a sum taken in another order may
    // differ in its last bits (money is kept to four places).
    QStringList rows(const Statement& s) {
        const Result r = db().query(s.sql, s.params);
        QStringList out{r.columns ? r.columns->names().join(u',') : QString()};
        for (const Row& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row.values())
                cells << QString::fromUtf8(v.typeName() ? v.typeName() : "null") + u':' +
                             (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 6)
                                                              : v.toString());
            out << cells.join(u'|');
        }
        return out;
    }

    std::string text(const Statement& s) { return rows(s).join(u'\n').toStdString(); }

    void expectSameAsGrouped() {
        struct Case {
            const char* name;
            RankingCriteria criteria;
            int count;
        };
        const Case cases[] = {
            {"opening", {}, 10},
            {"more than the keys", {}, 60},
            {"one", {}, 1},
            {"a month", {true, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}}, 10},
            {"a year in a warehouse", {true, QDate(2024, 1, 1), QDate(2024, 12, 31), u" 分仓 "_s, {}}, 30},
            {"one day, both ends", {true, QDate(2024, 3, 2), QDate(2024, 3, 2), {}, {}}, 10},
            {"reversed", {true, QDate(2024, 6, 1), QDate(2024, 1, 1), {}, {}}, 10},
            {"goods name", {false, {}, {}, {}, u"配件"_s}, 10},
            {"customer or salesman named", {true, QDate(2024, 1, 1), QDate(2024, 6, 30), {}, u"客户11"_s}, 10},
            {"salesman named twice", {false, {}, {}, {}, u"员工1"_s}, 10},
            {"unknown name", {false, {}, {}, {}, u"无此人"_s}, 10},
        };
        for (const Case& c : cases)
            for (RankingKind kind : {RankingKind::Goods, RankingKind::Customers, RankingKind::Salesmen})
                EXPECT_EQ(text(Ranking(kind, c.criteria, c.count)), text(GroupedRanking(kind, c.criteria, c.count)))
                    << c.name << " kind " << static_cast<int>(kind);

        const SearchCondition conditions[] = {
            {},
            SearchWhereBuilder(MatchMode::Fuzzy).text(u"sprkinfo.spmc"_s, u"手机1"_s).result(),
            SearchWhereBuilder(MatchMode::Exact).text(u"sprkinfo.ys"_s, u"白"_s).result(),
            SearchWhereBuilder(MatchMode::Exact).text(u"sprkinfo.spbh"_s, u"G40"_s).result(),
        };
        for (const SearchCondition& c : conditions)
            EXPECT_EQ(text(StockSummary(c)), text(GroupedStockSummary(c))) << c.where.toStdString();
    }

    TempProgram program;
};

TEST_F(SummarySumsTest, RankingsAndSummaryGiveTheGroupedRowsOnASeededShop) {
    SeedShop(db());
    // The cases meet what they are meant to: a customer without sales, and
    // one whose amounts cancel out to a margin of no value.
    const QStringList customers = rows(Ranking(RankingKind::Customers, {}, 12));
    EXPECT_EQ(customers.filter(u"QString:客户12|qlonglong:0|"_s).size(), 1) << customers.join(u'\n').toStdString();
    EXPECT_EQ(rows(Ranking(RankingKind::Customers, {true, QDate(2024, 3, 1), QDate(2024, 3, 2), {}, u"客户11"_s},
                           1))
                  .last(),
              u"QString:客户11|qlonglong:1|double:0.000000|double:9.750000|null:"_s);
    expectSameAsGrouped();
}

// The rankings of the whole ledger read each salesman's, customer's and
// goods item's totals, which the ledger's triggers keep: they stay the
// ledger's sums through every kind of change, with nothing left of one whose
// rows are all gone.
TEST_F(SummarySumsTest, TheKeptTotalsFollowEveryChangeOfTheLedger) {
    SeedShop(db());
    const struct {
        const char* change;
        const char16_t* sql;
    } changes[] = {
        {"lines removed",
         u"delete from ygz_tc_info where id in (select id from ygz_tc_info where jsr='员工3' limit 5)"},
        {"lines moved to another salesman",
         u"update ygz_tc_info set jsr='员工4' where jsr='员工2' and id%7=0"},
        {"amounts rewritten",
         u"update ygz_tc_info set zje=zje*2, lr=lr+0.33333, ztcje=null where jsr='员工5'"},
        {"a salesman's every line removed", u"delete from ygz_tc_info where jsr='员工6'"},
        {"lines taken from every salesman", u"update ygz_tc_info set jsr=null where jsr='员工1' and sl<0"},
        {"a line of no salesman", u"insert into ygz_tc_info (jsr, sl, zje, lr) values (null, 9, 9, 9)"},
        {"lines given a salesman", u"update ygz_tc_info set jsr='员工7' where jsr is null"},
        {"quantities alone", u"update ygz_tc_info set sl=sl+1 where jsr='员工7'"},
        {"lines moved to another customer",
         u"update ygz_tc_info set khmc='客户4' where khmc='客户2' and id%5=0"},
        {"a customer's every line removed", u"delete from ygz_tc_info where khmc='客户6'"},
        {"lines of no customer", u"update ygz_tc_info set khmc=null where khmc='客户1' and sl<0"},
        {"customers' amounts rewritten",
         u"update ygz_tc_info set zje=zje/3, lr=lr+0.33333 where khmc='客户3'"},
        {"lines given a customer", u"update ygz_tc_info set khmc='客户7' where khmc is null"},
        {"lines moved to another goods item", u"update ygz_tc_info set spbh='G05' where spbh='G02' and id%3=0"},
        {"a goods item's every line removed", u"delete from ygz_tc_info where spbh='G07'"},
        {"lines of no goods item", u"update ygz_tc_info set spbh=null where spbh='G01' and sl<0"},
        {"goods items' commission rewritten",
         u"update ygz_tc_info set gdtcje=gdtcje+0.00005, sjtcje=null, ztcje=ztcje*3 where spbh='G03'"},
        {"lines given a goods item", u"update ygz_tc_info set spbh='G31' where spbh is null"},
        {"a goods item never sold sells", u"insert into ygz_tc_info (spbh, sl, zje, lr) values ('G33', 99, 1, 1)"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        db().exec(QString::fromUtf16(c.sql));
        expectSameAsGrouped();
    }
}

TEST_F(SummarySumsTest, RankingsAndSummaryGiveTheGroupedRowsOnAnEmptyShop) {
    expectSameAsGrouped();
    // Keys without any sale still fill the list.
    db().exec(u"insert into khxx (khmc) values ('甲'),('乙')"_s);
    db().exec(u"insert into kcxx (spbh, spmc) values ('P1','手机')"_s);
    db().exec(u"insert into sprkinfo (spbh, spmc, rksl) values ('P1','手机',0)"_s);
    db().exec(u"insert into ygxx (gh, xm) values ('001','张三')"_s);
    expectSameAsGrouped();
    EXPECT_EQ(rows(Ranking(RankingKind::Customers, {}, 10)).size(), 3);
}

} // namespace
