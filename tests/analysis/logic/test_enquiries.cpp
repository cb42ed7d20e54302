#include "analysis/logic/enquiries.h"
#include "support/logic/pgserver.h"
#include "analysis/logic/enquiryshop.h"
#include "analysis/logic/invariants.h"
#include "analysis/logic/invariants_rules.h"
#include "kit/db/moneysum.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace {

class EnquiryTest : public ::testing::Test {
protected:
    void SetUp() override { SeedEnquiryShop(db()); }

    Db& db() { return program.db(); }

    // Every row of the statement, its columns joined with |, money with two decimals.
    QStringList rows(const Statement& s, const QStringList& columns) {
        QStringList out;
        for (const Row& r : db().query(s.sql, s.params).rows) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = r.value(c);
                cells << (v.typeId() == QMetaType::Double ? r.money(c).toString2() : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }

    TempProgram program;
};

TEST_F(EnquiryTest, CustomerPurchasesByPartyConditionOrAll) {
    const QStringList cols = {u"djh"_s, u"sl"_s, u"zje"_s, u"lr"_s};
    EXPECT_EQ(rows(LedgerItemised(CustomerSalesView, u" 甲 "_s, {}), cols),
              (QStringList{u"TS1|-1|-1000.00|-200.00"_s, u"XS1|2|2000.00|400.00"_s}));
    // The party wins over a held condition; without one the condition applies.
    const SearchCondition held = SearchWhereBuilder(MatchMode::Exact).text(u"spzhd.spbh"_s, u"P2"_s).result();
    EXPECT_EQ(rows(LedgerItemised(CustomerSalesView, u"甲"_s, held), cols).size(), 2);
    EXPECT_EQ(rows(LedgerItemised(CustomerSalesView, {}, held), cols), QStringList{u"XS2|3|300.00|150.00"_s});
    EXPECT_EQ(rows(LedgerItemised(CustomerSalesView, {}, {}), cols).size(), 3);

    // Net of the return, with the catalogue's stock once.
    EXPECT_EQ(rows(LedgerSummary(CustomerSalesView, u"甲"_s, {}),
                   {u"spbh"_s, u"sl"_s, u"zje"_s, u"lr"_s, u"kcsl"_s}),
              QStringList{u"P1|1|1000.00|200.00|7"_s});
    EXPECT_EQ(rows(LedgerSummary(SupplierSupplyView, u"S1"_s, {}), {u"spbh"_s, u"sl"_s, u"zje"_s, u"kcsl"_s}),
              QStringList{u"P1|7|5600.00|7"_s});
    EXPECT_EQ(rows(LedgerSummary(SupplierSalesView, u"S1"_s, {}), {u"spbh"_s, u"sl"_s, u"lr"_s}),
              (QStringList{u"P1|1|200.00"_s, u"P2|3|150.00"_s}));
}

TEST_F(EnquiryTest, AccountsListEveryPartyWithZerosOrTheOneNamed) {
    const QStringList cols = {u"khmc"_s,  u"xszje"_s, u"tszje"_s, u"xs_ts_zje"_s, u"yszje"_s,
                              u"wszje"_s, u"yfzje"_s, u"yf"_s,    u"wfzje"_s};
    EXPECT_EQ(rows(CustomerAccount({}), cols),
              (QStringList{u"甲|2000.00|-1000.00|1000.00|2000.00|0.00|1000.00|1000.00|0.00"_s,
                           u"乙|300.00|0.00|300.00|0.00|0.00|0.00|0.00|0.00"_s,
                           u"丙|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"_s}));
    EXPECT_EQ(rows(CustomerAccount(u"乙"_s), {u"khmc"_s}), QStringList{u"乙"_s});
    EXPECT_EQ(rows(SupplierAccount({}), {u"ghsmc"_s, u"xs_ts_zje"_s, u"jhzje"_s, u"wfzje"_s, u"ytzje"_s}),
              (QStringList{u"S1|1300.00|8000.00|5000.00|2400.00"_s, u"S2|0.00|0.00|0.00|0.00"_s}));
}

TEST_F(EnquiryTest, GoodsEnquiriesAreNetAndReprintTheWholeBill) {
    EXPECT_EQ(rows(GoodsDetails(PurchaseLedger, {}), {u"djh"_s, u"djlx"_s, u"sl"_s}),
              (QStringList{u"TH1|采购退货|-3"_s, u"RK1|采购入库|10"_s}));
    EXPECT_EQ(rows(GoodsSummary(SalesLedger, {}), {u"spbh"_s, u"sl"_s, u"zje"_s, u"lr"_s}),
              (QStringList{u"P1|1|1000.00|200.00"_s, u"P2|3|300.00|150.00"_s}));
    const SearchCondition fuzzyKind =
        SearchWhereBuilder(MatchMode::Fuzzy).text(u"djlx"_s, u"退货"_s).result();
    EXPECT_EQ(rows(GoodsDetails(SalesLedger, fuzzyKind), {u"djh"_s}), QStringList{u"TS1"_s});
    EXPECT_EQ(LedgerBillKind(db(), u"TH1"_s), u"tk"_s);
    EXPECT_EQ(rows(LedgerBillLines(u"RK1"_s, true), {u"jhj"_s, u"sl"_s}), QStringList{u"800.00|10"_s});
}

TEST_F(EnquiryTest, RankingsAreNetWithMarginAndFillUpToN) {
    EXPECT_EQ(
        rows(Ranking(RankingKind::Goods, {}, 3), {u"spbh"_s, u"sl"_s, u"zje"_s, u"lr"_s, u"ztcje"_s}),
        (QStringList{u"P2|3|300.00|150.00|5.00"_s, u"P1|1|1000.00|200.00|5.00"_s, u"P3|0|0.00|0.00|0.00"_s}));
    EXPECT_EQ(rows(Ranking(RankingKind::Customers, {}, 10), {u"khmc"_s, u"sl"_s, u"mll"_s}),
              (QStringList{u"乙|3|50.00"_s, u"甲|1|20.00"_s, u"丙|0|0.00"_s}));
    EXPECT_EQ(rows(Ranking(RankingKind::Salesmen, {}, 1), {u"xm"_s, u"sl"_s, u"zje"_s}),
              QStringList{u"李四|3|300.00"_s});

    struct Case {
        const char* name;
        RankingCriteria criteria;
        QStringList expected;
    };
    const Case cases[] = {
        {"warehouse",
         {true, QDate(2024, 1, 1), QDate(2024, 1, 31), u"主仓"_s, {}},
         {u"甲|1"_s, u"乙|0"_s, u"丙|0"_s}},
        {"both ends",
         {true, QDate(2024, 1, 5), QDate(2024, 1, 5), {}, {}},
         {u"甲|2"_s, u"乙|0"_s, u"丙|0"_s}},
        {"reversed", {true, QDate(2024, 2, 1), QDate(2024, 1, 1), {}, {}}, {u"甲|0"_s, u"乙|0"_s, u"丙|0"_s}},
        {"name", {true, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, u"乙"_s}, {u"乙|3"_s}},
        {"unknown name", {false, {}, {}, {}, u"丁"_s}, {}},
    };
    for (const Case& c : cases) {
        QStringList got = rows(Ranking(RankingKind::Customers, c.criteria, 10), {u"khmc"_s, u"sl"_s});
        // Keys of equal quantity come in no set order.
        got.sort();
        QStringList want = c.expected;
        want.sort();
        EXPECT_EQ(got, want) << c.name;
    }
    // Goods names are contained.
    EXPECT_EQ(rows(Ranking(RankingKind::Goods, {false, {}, {}, {}, u"手机"_s}, 5), {u"spbh"_s}).size(), 2);
}

// Over the whole ledger each ranking reads the totals its triggers keep, a
// row per key, and never the ledger's years of rows.
TEST_F(EnquiryTest, RankingsOfTheWholeLedgerReadNoLedgerRow) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const RankingCriteria named{false, {}, {}, {}, u"甲"_s};
    for (RankingKind kind : {RankingKind::Goods, RankingKind::Customers, RankingKind::Salesmen})
        for (const RankingCriteria& c : {RankingCriteria{}, named}) {
            const QStringList plan = PlanDetails(db(), Ranking(kind, c, 10).sql);
            EXPECT_EQ(plan.filter(u"ygz_tc_info"_s), QStringList())
                << static_cast<int>(kind) << '\n' << plan.join(u'\n').toStdString();
        }
}

// A goods item's or customer's kept totals are found by their key: the
// ranking builds no index of them at each opening.
TEST_F(EnquiryTest, RankingsOfKeptTotalsFindThemByTheirKey) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    for (RankingKind kind : {RankingKind::Goods, RankingKind::Customers})
        for (const QString& name : {QString(), u"甲"_s}) {
            const QStringList plan = PlanDetails(db(), Ranking(kind, {false, {}, {}, {}, name}, 10).sql);
            EXPECT_EQ(plan.filter(u"AUTOMATIC"_s), QStringList()) << static_cast<int>(kind) << '\n'
                                                                  << plan.join(u'\n').toStdString();
        }
}

TEST_F(EnquiryTest, RankingCountIsCheckedBeforeItReachesTheQuery) {
    const std::pair<const char*, QString> refused[] = {{"", u"请输入要排行的值！"_s},
                                                       {"1a", u"输入的不是整数！请检查。"_s},
                                                       {"-3", u"输入的不是整数！请检查。"_s},
                                                       {"00", u"输入的排行数值不能为0！"_s}};
    for (const auto& [text, message] : refused) {
        try {
            RankingCount(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const RankingCountError& e) {
            EXPECT_EQ(e.message, message) << text;
        }
    }
    EXPECT_EQ(RankingCount(u" 12 "_s), 12);
}

TEST_F(EnquiryTest, StockSummaryCountsSavedLinesOnly) {
    const QStringList cols = {u"spbh"_s, u"kcsl"_s,  u"kccb"_s, u"jhsl"_s,  u"jhzje"_s, u"thsl"_s,
                              u"xssl"_s, u"xszje"_s, u"tssl"_s, u"tszje"_s, u"xslr"_s};
    const QStringList all = rows(StockSummary({}), cols);
    // P3 never had a lot; the drafts RK9 and XS9 do not count, nor another
    // computer's drafts under the saved numbers RK1, TH1 and XS1.
    EXPECT_EQ(all, (QStringList{u"P1|7|5600.00|10|8000.00|3|2|2000.00|1|1000.00|200.00"_s,
                                u"P2|0|0.00|0|0.00|0|3|300.00|0|0.00|150.00"_s}));
    const SearchCondition white =
        SearchWhereBuilder(MatchMode::Exact).text(u"sprkinfo.ys"_s, u"白"_s).result();
    EXPECT_EQ(rows(StockSummary(white), cols), QStringList{all.first()});
}

TEST_F(EnquiryTest, EmployeeBillsListEachWindowsOwnRows) {
    UpdateEmployeeBills(db());
    EXPECT_EQ(
        rows(EmployeeBillList(EmployeeBills::Sales, {}), {u"djh"_s, u"ysje"_s, u"ys"_s, u"wsje"_s, u"lr"_s}),
        (QStringList{u"TS1|-1000.00|-1000.00|0.00|-200.00"_s, u"XS2|300.00|0.00|300.00|150.00"_s,
                     u"XS1|2000.00|2000.00|0.00|400.00"_s}));
    EXPECT_EQ(rows(EmployeeBillLines(EmployeeBills::Sales, u"销售退货"_s, u"TS1"_s), {u"djid"_s, u"sl"_s}),
              QStringList{u"TS1|1"_s});
    // A return's nothing owed is a zero on both engines, not the server's -0
    // that a move to a file turns into 0.
    EXPECT_EQ(db().count(u"select count(*) from tempygb where wsje=0 and cast(wsje as text) like '-%'"_s), 0);
    // Freed pages of every other table of the file are still cleared.
    if (!OnTestServer()) {
        EXPECT_EQ(db().scalar(u"PRAGMA secure_delete"_s).toLongLong(), 1);
    }
    EXPECT_EQ(rows(EmployeeBillList(EmployeeBills::Purchases, {}), {u"djh"_s, u"ghs"_s, u"ysje"_s}),
              (QStringList{u"TH1|S1|-2400.00"_s, u"RK1|S1|8000.00"_s}));
    EXPECT_EQ(rows(EmployeeBillLines(EmployeeBills::Purchases, u"采购入库"_s, u"RK1"_s), {u"dj"_s}),
              QStringList{u"800.00"_s});
    const SearchCondition kind = SearchWhereBuilder(MatchMode::Exact).text(u"djlx"_s, u"采购退货"_s).result();
    EXPECT_EQ(rows(EmployeeBillList(EmployeeBills::Purchases, kind), {u"djh"_s}), QStringList{u"TH1"_s});
}

// An opening writes again only the rows of the bills changed since the
// last, and leaves the list as writing it whole would: the checker compares
// every row with its bill.
TEST_F(EnquiryTest, EmployeeBillsWriteAgainOnlyWhatChanged) {
    if (OnTestServer())
        GTEST_SKIP() << "the rows the file engine counts as written";
    // Years of bills in the small: 300 more sales, each with a ledger row.
    db().execScript(uR"(
        with recursive n(i) as (select 1 union all select i+1 from n where i<300)
        insert into xsd (xsid, xsrq, khmc, chck, fkfs, xsjsr, czy, ysje, ys, wsje)
            select 'XB'||i, '2026-01-02', '乙', '总店', '挂帐', '张三', 'admin', i, 0, i from n;
        insert into spzhd (bj, djlx, djh, kdrq, spbh, sl, zje, lr)
            select 'xs', '销售出库', xsid, xsrq, 'P2', 1, ysje, ysje/10.0 from xsd where xsid like 'XB%';
    )"_s);
    const auto check = [&] {
        QStringList found;
        invariants::employeeBillRows(db(), found);
        return found.join(u'\n').toStdString();
    };
    const auto written = [&](const std::function<void()>& update) {
        const qint64 before = db().scalar(u"select total_changes()"_s).toLongLong();
        update();
        return db().scalar(u"select total_changes()"_s).toLongLong() - before;
    };
    EXPECT_GT(written([&] { UpdateEmployeeBills(db()); }), 305);
    EXPECT_EQ(check(), "");
    EXPECT_LE(written([&] { UpdateEmployeeBills(db()); }), 1);

    const struct {
        const char* change;
        const char16_t* sql;
        qint64 mostWritten;
    } cases[] = {
        {"a sale settled", u"update xsd set ys=ys+100, wsje=wsje-100 where xsid='XS2'", 4},
        {"a return's remark", u"update xsthd set bz='换货' where tsid='TS1'", 4},
        {"the ledger alone", u"update spzhd set lr=lr+1.2345 where djh='XS1'", 4},
        {"a sale removed", u"delete from spzhd where djh='XS2'; delete from xsd where xsid='XS2'", 4},
        {"a sale added",
         u"insert into xsd (xsid, xsrq, khmc, fkfs, ysje, ys, wsje) values "
         u"('XS3', '2026-02-01', '丙', '现付', 50, 50, 0); insert into spzhd (bj, djh, lr) "
         u"values ('xs', 'XS3', 7.5)",
         4},
        {"a sale renumbered",
         u"update xsd set xsid='XS9' where xsid='XS2'; update spzhd set djh='XS9' "
         u"where djh='XS2'",
         6},
        // The newest sale's id, once it is removed, is a new sale's.
        {"its id taken again",
         u"delete from xsd where xsid='XB300'; insert into xsd (id, xsid, xsrq, khmc, "
         u"ysje) select max(id)+1, 'XS8', '2026-03-01', '甲', 9 from xsd",
         4},
        {"a customer renamed",
         u"update xsd set khmc='甲二' where khmc='甲'; update xsthd set khmc='甲二' "
         u"where khmc='甲'; update tempygb set kh='甲二' where kh='甲'",
         8},
        {"a receipt removed", u"delete from spzhd where djh='RK1'; delete from rkd where rkid='RK1'", 4},
        {"a purchase return's handler", u"update thd set thjsr='李四' where thid='TH1'", 4},
        // Without a number the bill's row cannot be named: the list is written whole.
        {"a bill without a number", u"insert into rkd (rkrq, ghs, yfje) values ('2026-03-01', 'S1', 5)",
         1000},
        {"every sale removed", u"delete from spzhd where djh like 'X%'; delete from xsd", 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        db().execScript(u"savepoint c"_s);
        db().execScript(QString::fromUtf16(c.sql));
        const qint64 n = written([&] { UpdateEmployeeBills(db()); });
        EXPECT_LE(n, c.mostWritten);
        EXPECT_EQ(db().count(u"select count(*) from tempygb_stale"_s), 0);
        EXPECT_EQ(check(), "");
        db().execScript(u"rollback to c; release c"_s);
    }
    EXPECT_EQ(check(), "");
}

// A sale of three lines whose profits add up near the top of what the file
// keeps: summed as REALs they would read back one ten-thousandth off. The
// list shows the exact sum before its rows are written and after.
TEST_F(EnquiryTest, EmployeeBillProfitIsTheExactSumOfItsLedgerRows) {
    db().execScript(uR"(
        insert into xsd (xsid, xsrq, khmc, fkfs, ysje, ys, wsje) values ('XT1', '2026-01-02', '乙', '现付', 1, 1, 0);
        insert into spzhd (bj, djh, spbh, sl, lr) values ('xs', 'XT1', 'P1', 1, 183160672205.5111),
            ('xs', 'XT1', 'P2', 1, 183160672206.2474), ('xs', 'XT1', 'P3', 1, 183160672206.3709);
    )"_s);
    const auto listed = [&](const QString& bill) {
        const Statement s = EmployeeBillList(EmployeeBills::Sales, {});
        for (const Row& r : db().query(s.sql, s.params).rows)
            if (r.text(u"djh") == bill)
                return r.money(u"lr").toString().toStdString();
        return std::string();
    };
    EXPECT_EQ(listed(u"XT1"_s), "549482016618.1294");
    UpdateEmployeeBills(db());
    EXPECT_EQ(db().count(u"select count(*) from tempygb where djh='XT1'"_s), 1);
    EXPECT_EQ(listed(u"XT1"_s), "549482016618.1294");
}

// A figure whose double times 10000 rounds to a neighbour (from 2^38
// ten-thousandths up) is still counted as itself: in a bill's profit and in
// the salesman's and the customer's kept totals.
TEST_F(EnquiryTest, FiguresNearTheTopOfTheRangeAreSummedAsThemselves) {
    const Currency figure = *Currency::parse(u"300000000000.0015");
    db().exec(
        u"insert into xsd (xsid, xsrq, khmc, fkfs, ysje, ys, wsje) values ('XT2', '2026-01-02', '乙', '现付', 1, 1, 0)"_s);
    db().exec(u"insert into spzhd (bj, djh, spbh, sl, lr) values ('xs', 'XT2', 'P1', 1, ?)"_s,
              {bindable(figure)});
    db().exec(u"insert into ygz_tc_info (jsr, khmc, sl, zje, lr, ztcje) values ('王五', '戊', 1, ?, ?, ?)"_s,
              {bindable(figure), bindable(figure), bindable(figure)});
    const Statement s = EmployeeBillList(EmployeeBills::Sales, {});
    const auto listed = [&] {
        for (const Row& r : db().query(s.sql, s.params).rows)
            if (r.text(u"djh") == u"XT2"_s)
                return r.money(u"lr");
        return Currency();
    };
    EXPECT_EQ(listed(), figure);
    UpdateEmployeeBills(db());
    EXPECT_EQ(listed(), figure);
    const Row kept = *db().first(u"select zje_w, zje_r, ztcje_w from ygz_tc_jsr where jsr='王五'"_s);
    EXPECT_EQ(kept.integer(u"zje_w"), figure.raw());
    EXPECT_EQ(kept.integer(u"ztcje_w"), figure.raw());
    EXPECT_EQ(kept.money(u"zje_r"), Currency());
    const Row customer = *db().first(u"select zje_w, zje_r, lr_w from ygz_tc_kh where khmc='戊'"_s);
    EXPECT_EQ(customer.integer(u"zje_w"), figure.raw());
    EXPECT_EQ(customer.integer(u"lr_w"), figure.raw());
    EXPECT_EQ(customer.money(u"zje_r"), Currency());
    QStringList found;
    invariants::employeeBillRows(db(), found);
    EXPECT_EQ(found, QStringList());
}

// A salesman's kept figures pass what the program computes (2^63
// ten-thousandths) and come back: 1678 rows of the largest figure the file
// keeps pass it, returns of 0.0371 and removals bring it back. Whatever the
// order of the rows and their sign, each kept figure is the exact sum of its
// rows at every step; past the limit the ranking says so instead of a
// figure, and back within it shows the exact sum.
TEST_F(EnquiryTest, SalesmanTotalsStayExactAcrossTheLimitInAnyOrder) {
    const Currency top = Currency::fromRaw(Currency::MaxStoredRaw);
    const Currency back = *Currency::parse(u"0.0371");
    const QString columns = u"zje, lr, gdtcje, sjtcje, lrtcje, ztcje"_s;
    const QStringList figures = columns.split(u", "_s);
    struct Order {
        const char* name;
        int sign;
        int first;    // of the rows, in the order they are written: 0 the tops first, 1 the returns first
        bool shuffle; // the rows in a seeded random order
    };
    const Order orders[] = {{"tops first", 1, 0, false},
                            {"returns first", 1, 1, false},
                            {"shuffled", 1, 0, true},
                            {"negative, tops first", -1, 0, false},
                            {"negative, returns first", -1, 1, false},
                            {"negative, shuffled", -1, 0, true}};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        db().exec(u"delete from ygz_tc_info where jsr='赵六'"_s);
        db().exec(u"insert or ignore into ygxx (gh, xm, pyjm) values ('009', '赵六', 'ZL')"_s);
        QList<Currency> rows;
        for (int i = 0; i < 1678; ++i)
            rows << top * o.sign;
        for (int i = 0; i < 3; ++i)
            rows.insert(o.first ? 0 : rows.size(), -back * o.sign);
        if (o.shuffle)
            std::shuffle(rows.begin(), rows.end(), std::mt19937(89));
        // Each written and each removed row is judged by its kept figures.
        __int128 exact = 0;
        const auto kept = [&](const QString& f) {
            const auto r =
                db().first(u"select %1_w as w, %1_r as r, %1_h as h, typeof(%1_w) as t from ygz_tc_jsr "
                           u"where jsr='赵六'"_s.arg(f));
            if (!r)
                return __int128{0};
            EXPECT_EQ(r->text(u"t"), u"integer"_s) << f.toStdString();
            EXPECT_EQ(r->money(u"r"), Currency()) << f.toStdString();
            return __int128{r->integer(u"h")} * KeptCarry + r->integer(u"w");
        };
        const auto allExact = [&] {
            for (const QString& f : figures)
                if (kept(f) != exact)
                    return false;
            return true;
        };
        // One transaction for the order's rows: the kept figures are judged
        // after each, as every later statement reads them.
        Transaction tx(db());
        QList<qint64> ids;
        int wrong = 0;
        for (const Currency& c : rows) {
            db().exec(
                u"insert into ygz_tc_info (jsr, sl, %1) values ('赵六', 1, ?, ?, ?, ?, ?, ?)"_s.arg(columns),
                {bindable(c), bindable(c), bindable(c), bindable(c), bindable(c), bindable(c)});
            ids << db().lastInsertId();
            exact += c.raw();
            wrong += allExact() ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
        const Statement ranking = Ranking(RankingKind::Salesmen, {}, 10);
        // A statement that fails ends a server's transaction: the query is
        // taken back alone.
        db().exec(u"savepoint ranking"_s);
        EXPECT_THROW(db().query(ranking.sql, ranking.params), DbError);
        db().exec(u"rollback to ranking"_s);
        db().exec(u"release ranking"_s);
        // Two of the tops removed: back within the limit.
        int removed = 0;
        for (qsizetype i = 0; i < ids.size() && removed < 2; ++i)
            if (rows[i] == top * o.sign) {
                db().exec(u"delete from ygz_tc_info where id=?"_s, {ids[i]});
                exact -= rows[i].raw();
                ++removed;
                EXPECT_TRUE(allExact());
            }
        const Currency shown = Currency::fromRaw(static_cast<qint64>(exact));
        EXPECT_EQ(shown.toString(), (top * (1676 * o.sign) - back * (3 * o.sign)).toString());
        for (const Row& r : db().query(ranking.sql, ranking.params).rows) {
            if (r.text(u"xm") != u"赵六"_s)
                continue;
            for (const QString& f : figures)
                EXPECT_EQ(r.money(f), shown) << f.toStdString();
        }
        tx.commit();
        QStringList found = CheckShopInvariants(db()).filter(u"ygz_tc_jsr"_s);
        EXPECT_EQ(found, QStringList());
    }
}

// Each list reads the same rows however far the scratch list's writing got
// (not begun, over an earlier version's rows; half way, while bills change;
// done, with bills changed since): the rows the original statement reads
// from the list written whole. And every short writing leaves it sound.
TEST_F(EnquiryTest, EmployeeBillListsAreTheirBillsWhileTheirListIsWritten) {
    db().execScript(uR"(
        with recursive n(i) as (select 1 union all select i+1 from n where i<20)
        insert into xsd (xsid, xsrq, khmc, chck, fkfs, xsjsr, czy, ysje, ys, wsje)
            select 'XB'||i, '2026-01-02', '乙', '总店', '挂帐', '张三', 'admin', i, 0, i from n;
        insert into spzhd (bj, djh, lr) select 'xs', xsid, ysje/10.0 from xsd where xsid like 'XB%';
        insert into rkd (rkrq, ghs, rkjsr, yfje) values ('2026-01-02', 'S2', '李四', 5);
        insert into xsd (xsrq, khmc, ysje) values ('2026-01-03', '丙', 3);
        insert into tempygb (id, djh, djlx, ysje) select id, xsid, '销售出库', 999 from xsd;
        insert into tempygb (id, djh, djlx, ysje) values (500, 'XS0', '销售出库', 1);
    )"_s);
    const auto text = [](const Result& r) {
        QStringList out;
        for (const Row& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row.values())
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out.join(u'\n').toStdString();
    };
    const SearchCondition handler = SearchWhereBuilder(MatchMode::Fuzzy).text(u"jsr"_s, u"四"_s).result();
    const auto same = [&] {
        for (EmployeeBills kind : {EmployeeBills::Sales, EmployeeBills::Purchases})
            for (const SearchCondition& c : {SearchCondition{}, handler}) {
                const Statement list = EmployeeBillList(kind, c);
                const Result shown = db().query(list.sql, list.params);
                db().exec(u"savepoint whole"_s);
                UpdateEmployeeBills(db());
                const Statement original{
                    u"select %1 from tempygb where %2 djlx in (?,?) order by id desc"_s.arg(
                        shown.columns->names().join(u','), c.isEmpty() ? QString() : c.where + u" and"_s),
                    c.params + QVariantList{EmployeeBillOut(kind), EmployeeBillBack(kind)}};
                const Result whole = db().query(original.sql, original.params);
                db().exec(u"rollback to whole"_s);
                db().exec(u"release whole"_s);
                EXPECT_EQ(text(shown), text(whole)) << static_cast<int>(kind) << c.where.toStdString();
            }
        QStringList found;
        invariants::employeeBillRows(db(), found);
        EXPECT_EQ(found.join(u'\n').toStdString(), "");
    };
    // Applied once the writing has reached the band of their kind (sales,
    // sales returns, receipts, purchase returns).
    struct Change {
        int band;
        const char16_t* sql;
        bool done = false;
    } changes[] = {
        {0, u"update xsd set ys=ys+1, wsje=wsje-1 where xsid='XB2'"},
        {0, u"insert into xsd (xsid, xsrq, khmc, ysje) values ('XS7', '2026-03-01', '甲', 70); "
            u"insert into spzhd (bj, djh, lr) values ('xs', 'XS7', 7)"},
        {1, u"delete from spzhd where djh='XB1'; delete from xsd where xsid='XB1'"},
        {1,
         u"insert into xsd (xsid, xsrq, khmc, xsjsr, ysje) values ('XS8', '2026-03-02', '丙', '李四', 80)"},
        {1, u"update spzhd set lr=lr+0.5 where djh='XB3'"},
        {1, u"delete from xsd where xsid is null"},
        {3, u"update rkd set yfje=6 where rkid is null"},
        {3, u"update xsthd set khmc='乙' where tsid='TS1'"},
    };
    same();
    int slices = 0;
    while (UpdateSomeEmployeeBills(db(), 2)) {
        SCOPED_TRACE(slices++);
        same();
        const qint64 reached =
            db().scalar(u"select coalesce(max(upto),4<<40) from tempygb_fill"_s).toLongLong();
        for (Change& c : changes)
            if (!c.done && (qint64(c.band) << 40) <= reached) {
                SCOPED_TRACE(QString::fromUtf16(c.sql).toStdString());
                db().execScript(QString::fromUtf16(c.sql));
                c.done = true;
                same();
            }
    }
    EXPECT_GT(slices, 10);
    for (const Change& c : changes)
        EXPECT_TRUE(c.done) << QString::fromUtf16(c.sql).toStdString();
    EXPECT_EQ(db().count(u"select count(*) from tempygb_state"_s), 1);
    EXPECT_EQ(db().count(u"select count(*) from tempygb_fill"_s) +
                  db().count(u"select count(*) from tempygb_stale"_s),
              0);
    same();
    db().exec(u"update xsd set bz='改' where xsid='XS2'"_s);
    same();
}

// A disk full while the list is written again leaves it and its marks as
// they were, and says why in the operator's words.
TEST_F(EnquiryTest, AFullDiskLeavesTheEmployeeBillListAsItWas) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's page limit";
    UpdateEmployeeBills(db());
    const auto table = [&] {
        QStringList out;
        for (const Row& r : db().query(u"select * from tempygb order by id"_s).rows)
            out << r.text(u"id") + u'|' + r.text(u"djh") + u'|' + r.text(u"lr");
        return out;
    };
    const QStringList before = table();
    db().execScript(uR"(
        with recursive n(i) as (select 1 union all select i+1 from n where i<300)
        insert into xsd (xsid, xsrq, khmc, ysje, bz) select 'XF'||i, '2026-01-03', '乙', i, hex(randomblob(200)) from n;
    )"_s);
    db().exec(u"pragma max_page_count = "_s + QString::number(db().count(u"pragma page_count"_s)));
    try {
        UpdateEmployeeBills(db());
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), u"写入数据失败：磁盘空间不足"_s);
    }
    db().exec(u"pragma max_page_count = 1073741823"_s);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(db().count(u"select count(*) from tempygb_stale"_s), 300);
    UpdateEmployeeBills(db());
    EXPECT_EQ(db().count(u"select count(*) from tempygb"_s), before.size() + 300);
}

TEST_F(EnquiryTest, AQuoteInEveryValueIsSearchedForAsTyped) {
    const QString quote = u"a'b"_s;
    const SearchCondition c = SearchWhereBuilder(MatchMode::Fuzzy)
                                  .text(u"spbh"_s, quote)
                                  .text(u"spmc"_s, quote)
                                  .text(u"djh"_s, quote)
                                  .result();
    const SearchCondition lots =
        SearchWhereBuilder(MatchMode::Exact).text(u"sprkinfo.spmc"_s, quote).result();
    const SearchCondition bills = SearchWhereBuilder(MatchMode::Exact).text(u"czy"_s, quote).result();
    const RankingCriteria named{true, QDate(2024, 1, 1), QDate(2024, 1, 2), quote, quote};
    const Statement statements[] = {LedgerItemised(CustomerSalesView, quote, {}),
                                    LedgerSummary(SupplierSalesView, {}, c),
                                    CustomerAccount(quote),
                                    SupplierAccount(quote),
                                    GoodsDetails(PurchaseLedger, c),
                                    GoodsSummary(SalesLedger, c),
                                    LedgerBillLines(quote, true),
                                    Ranking(RankingKind::Goods, named, 5),
                                    Ranking(RankingKind::Customers, named, 5),
                                    Ranking(RankingKind::Salesmen, named, 5),
                                    StockSummary(lots),
                                    EmployeeBillList(EmployeeBills::Sales, bills),
                                    EmployeeBillLines(EmployeeBills::Purchases, u"采购退货"_s, quote)};
    for (const Statement& s : statements)
        EXPECT_NO_THROW(db().query(s.sql, s.params)) << s.sql.toStdString();
}

TEST_F(EnquiryTest, OnePartyStatementsUseIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const Statement statements[] = {LedgerItemised(CustomerSalesView, u"甲"_s, {}),
                                    LedgerSummary(SupplierSupplyView, u"S1"_s, {}),
                                    CustomerAccount(u"甲"_s),
                                    SupplierAccount(u"S1"_s),
                                    LedgerBillLines(u"RK1"_s, true),
                                    EmployeeBillLines(EmployeeBills::Sales, u"销售出库"_s, u"XS1"_s)};
    for (const Statement& s : statements) {
        // The account pages step their parties' own select as its rows come.
        QStringList slow = SlowPlanLines(db(), s.sql);
        slow.removeIf([](const QString& line) { return line.startsWith(u"SCAN SUBQUERY"_s); });
        EXPECT_EQ(slow, QStringList()) << s.sql.toStdString();
    }
}

// The account pages sum each party's sales and returns from its own entries
// of a covering index as the parties are listed: the first row comes once
// its party is summed, not after the whole ledger has been grouped, and no
// ledger row is visited in the table.
TEST_F(EnquiryTest, AccountPagesGiveTheirFirstRowBeforeTheWholeLedgerIsRead) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    db().execScript(uR"(
        with recursive n(i) as (select 1 union all select i+1 from n where i<60)
        insert into khxx (khmc) select '客户'||i from n;
        with recursive n(i) as (select 1 union all select i+1 from n where i<60)
        insert into ghsxx (ghsmc) select '供货商'||i from n;
        with recursive n(i) as (select 1 union all select i+1 from n where i<1800)
        insert into spzhd (bj, djh, spbh, sl, zje, kh, ghs)
        select case when i%7=0 then 'ts' else 'xs' end, 'B'||i, 'P1', 1,
               case when i%7=0 then -10.0001 else 10.0001 end, '客户'||(i%60+1),
               '供货商'||(i%60+1) from n;
    )"_s);
    struct Case {
        const char* name;
        Statement statement;
        QString ledger; // the plan line of each party's ledger figures
    };
    const Case cases[] = {
        {"customers", CustomerAccount({}),
         u"SEARCH TABLE spzhd USING COVERING INDEX idx_spzhd_kh_bj_zje (kh=? AND bj=?)"_s},
        {"suppliers", SupplierAccount({}),
         u"SEARCH TABLE spzhd USING COVERING INDEX idx_spzhd_ghs_bj_zje (ghs=? AND bj=?)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList plan = PlanDetails(db(), c.statement.sql);
        EXPECT_EQ(plan.filter(u"spzhd"_s), QStringList(2, c.ledger)) << plan.join(u'\n').toStdString();
        EXPECT_EQ(plan.filter(u"TEMP B-TREE"_s), QStringList()) << plan.join(u'\n').toStdString();
        const qint64 first = VmSteps(db(), [&] { db().first(c.statement.sql, c.statement.params); });
        const qint64 whole = VmSteps(db(), [&] { db().query(c.statement.sql, c.statement.params); });
        EXPECT_LT(first * 20, whole) << first << " steps to the first row of " << whole;
        // The last party's 25 sales and 5 returns.
        const Row last = db().query(c.statement.sql, c.statement.params).rows.last();
        EXPECT_EQ(last.money(u"xszje"), *Currency::parse(u"250.0025"));
        EXPECT_EQ(last.money(u"tszje"), *Currency::parse(u"-50.0005"));
        EXPECT_EQ(last.money(u"xs_ts_zje"), *Currency::parse(u"200.002"));
    }
}

// The employee bill lists read their bills in the order of their ids from
// the scratch list and the headers, without walking a whole table to find
// the bills whose rows are not written (a part's own ordered rows are read
// as they come, its plan lines judged with the rest).
TEST_F(EnquiryTest, EmployeeBillListsFindTheirBillsByIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    for (EmployeeBills kind : {EmployeeBills::Sales, EmployeeBills::Purchases}) {
        const QString sql = EmployeeBillList(kind, {}).sql;
        QStringList slow = SlowPlanLines(db(), sql);
        slow.removeIf([](const QString& line) { return line.startsWith(u"SCAN SUBQUERY"_s); });
        EXPECT_EQ(slow, QStringList()) << sql.toStdString();
        // Every band comes in the order of its ids, so that the first rows
        // come at once; only the few bills of each band found by their
        // numbers are sorted.
        EXPECT_EQ(PlanDetails(db(), sql).filter(u"TEMP B-TREE"_s).size(), 2) << sql.toStdString();
    }
}

} // namespace
