#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/receipt_save.h"
#include "sales/logic/commission.h"
#include "sales/logic/sales_save.h"
#include "support/logic/billdrafts.h"
#include "support/logic/support.h"

#include "support/logic/queryplan.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate Oct8(2018, 10, 8);
const QDate Oct9(2018, 10, 9);
const QString Pc = u"PC-A"_s;

Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// ---- the commission of one line, computed

TEST(Commission, RoundsOnceHalfToEven) {
    const struct {
        const char* name;
        const char *fixed, *onSales, *onProfit, *cost;
        qint64 qty;
        const char* amount;
        const char *profit, *fixedAmount, *salesAmount, *profitAmount, *total;
    } cases[] = {
        {"worked example", "5", "1", "10", "800", 1, "999", "199", "5", "9.99", "19.9", "34.89"},
        {"half rounds up to even", "0", "0.05", "0", "0", 1, "0.3", "0.3", "0", "0.0002", "0", "0.0002"},
        {"half rounds down to even", "0", "0.05", "0", "0", 1, "0.1", "0.1", "0", "0", "0", "0"},
        // Two halves that each round to 0 add up to a whole ten-thousandth.
        {"total from the unrounded parts", "0", "0.05", "0.05", "0", 1, "0.1", "0.1", "0", "0", "0", "0.0001"},
        {"fixed once per line", "10", "0", "0", "2", 3, "30", "24", "10", "0", "0", "10"},
        {"below cost", "0", "0", "10", "800", 2, "1500", "-100", "0", "0", "-10", "-10"},
        {"negative half to even", "0", "0", "0.05", "0.3", 1, "0", "-0.3", "0", "0", "-0.0002", "-0.0002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommissionAmounts a = ComputeCommission(
            {money(c.fixed), money(c.onSales), money(c.onProfit), money(c.cost)}, c.qty, money(c.amount));
        EXPECT_EQ(a.profit, money(c.profit));
        EXPECT_EQ(a.fixed, money(c.fixedAmount));
        EXPECT_EQ(a.onSales, money(c.salesAmount));
        EXPECT_EQ(a.onProfit, money(c.profitAmount));
        EXPECT_EQ(a.total, money(c.total));
    }
}

TEST(Commission, AReturnWritesTheRowNegatedWithThePricePositive) {
    TempProgram program;
    Db& db = program.db();
    db.exec(u"insert into kcxx (spbh, spmc, gdtc, sjtc, lrtc, cbj) values ('P1', '手机甲', 5, 1, 10, 800)"_s);
    const CommissionLine line{Oct9,   u"总仓"_s, u"张三"_s,   u"王五"_s, u"TS201810090001"_s, u"P1"_s,
                              u"手机甲"_s, u"充电器"_s, u"黑"_s, 1, Currency(999), Currency(999)};
    AppendCommissionRow(db, line, CommissionSign::Return);
    const Row r = *db.first(u"select * from ygz_tc_info"_s);
    EXPECT_EQ(r.text(u"yf"), u"2018-10"_s);
    EXPECT_EQ(r.text(u"dh"), u"TS201810090001"_s);
    EXPECT_EQ(r.integer(u"sl"), -1);
    EXPECT_EQ(r.money(u"dj"), Currency(999));
    EXPECT_EQ(r.money(u"zje"), Currency(-999));
    EXPECT_EQ(r.money(u"lr"), Currency(-199));
    EXPECT_EQ(r.money(u"gdtcje"), Currency(-5));
    EXPECT_EQ(r.money(u"sjtcje"), money("-9.99"));
    EXPECT_EQ(r.money(u"lrtcje"), money("-19.9"));
    EXPECT_EQ(r.money(u"ztcje"), money("-34.89"));
}

// ---- the save

// Stock received on Oct 8 through the receipt save: phone P1 with serials
// A, B and C at 800 and ten G1 at 6, from supplier 甲 into warehouse 总仓.
// P1 earns 5 a line, 1% of the amount and 10% of the profit.
class SalesSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        shop::ListNames(db(), u"khxx", u"khmc", {u"王五"_s, u"O'Neil"_s});
        receive(u"甲"_s, u"总仓"_s, {u"A"_s, u"B"_s, u"C"_s});
        db().exec(u"update kcxx set gdtc=5, sjtc=1, lrtc=10 where spbh='P1'"_s);
    }

    Db& db() { return program.db(); }

    void receive(const QString& supplier, const QString& warehouse, const QStringList& serials) {
        for (const QString& code : {u"P1"_s, u"G1"_s})
            if (db().count(u"select count(*) from kcxx where spbh=?"_s, {code}) == 0)
                db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, cbj) values (?, ?, '个', 0, 0)"_s,
                          {code, code == u"P1"_s ? u"手机甲"_s : u"配件乙"_s});
        ReceiptHeader h;
        h.date = Oct8;
        h.billNo = NextBillNo(db(), ReceiptNo, Oct8);
        h.paymentNo = NextMoneyRecordNo(db(), SupplierPaymentNo, Oct8);
        h.supplier = supplier;
        h.warehouse = warehouse;
        shop::ListNames(db(), u"ghsxx", u"ghsmc", {supplier});
        shop::ListNames(db(), u"ckxx", u"ckmc", {warehouse});
        h.handler = u"张三"_s;
        h.paymentMode = PayOnAccount.toString();
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        QList<qint64> ids;
        auto add = [&](const QString& code, const QString& price, qint64 qty, const QString& serial) {
            const Currency p = *Currency::parse(price);
            db().exec(
                u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, dw, jhj, sl, zje, ch_id) "
                u"values (?, ?, ?, ?, '个', ?, ?, ?, ?)"_s,
                {h.billNo, DraftKey(h.billNo, Pc), code, code, bindable(p), qty, bindable(p * qty), serial});
            ids << db().lastInsertId();
        };
        for (const QString& serial : serials)
            add(u"P1"_s, u"800"_s, 1, serial);
        add(u"G1"_s, u"6"_s, 10, {});
        saveReceipt(db(), h, ids);
    }

    SalesHeader header(const QString& mode = PayCash.toString(), const QString& part = u"0"_s) {
        SalesHeader h;
        h.date = Oct9;
        h.billNo = NextBillNo(db(), SalesNo, Oct9);
        h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, Oct9);
        h.customer = u" 王五"_s;
        h.warehouse = u"总仓 "_s;
        h.handler = u"李四"_s;
        h.paymentMode = mode;
        h.saleType = SaleRetail;
        h.remark = u" 门店 "_s;
        h.partCollected = part;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    // A draft line of the header's number, as the picker leaves it; returns its id.
    qint64 line(const SalesHeader& h, const QString& code, const QString& price, qint64 qty,
                const QString& serial = {}, const QString& supplier = u"甲"_s) {
        const Currency p = *Currency::parse(price);
        db().exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, ch_id, ghs) "
                  u"values (?, ?, ?, ?, '充电器', '黑', '个', '深圳', ?, ?, ?, ?, ?)"_s,
                  {h.billNo, DraftKey(h.billNo, h.computerName), code, code, bindable(p), qty,
                   bindable(p * qty), serial, supplier});
        return db().lastInsertId();
    }

    Row one(const QString& sql, const QVariantList& params = {}) {
        const Result r = db().query(sql, params);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.empty() ? Row() : r.rows.front();
    }

    // Every row of the tables a save writes, as text.
    QString snapshot() {
        QString s;
        for (const char* t : {"spch", "xsspinfo", "sprkinfo", "kcxx", "xsinfo", "ygz_tc_info", "spzhd", "xsjl",
                              "xsd", "khyskinfo", "khysyf"})
            for (const Row& r : db().query(u"select * from %1 order by id"_s.arg(QLatin1String(t))).rows) {
                s += QLatin1String(t);
                for (const QVariant& v : r.values())
                    s += u'|' + (v.isNull() ? u"<null>"_s : v.toString());
                s += u'\n';
            }
        return s;
    }

    TempProgram program;
};

TEST_F(SalesSaveTest, ACashSaleOfASerialWritesEveryTable) {
    const SalesHeader h = header();
    const SalesSaved saved = saveSalesOut(db(), h, {line(h, u"P1"_s, u"999"_s, 1, u"A"_s)});

    const QString no = u"XS201810090001"_s;
    EXPECT_EQ(saved.billNo, no);
    EXPECT_EQ(saved.collectionNo, u"SK201810090001"_s);
    EXPECT_EQ(saved.total, Currency(999));
    EXPECT_FALSE(db().inTransaction());

    // A leaves stock for the sold serials; holding and total stock go down, cost stays.
    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id='A'"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from spch where spbh='P1'"_s), 2);
    const Row sold = one(u"select * from xsspinfo"_s);
    EXPECT_EQ(sold.text(u"ch_id"), u"A"_s);
    EXPECT_EQ(sold.text(u"xsid"), no);
    EXPECT_EQ(sold.text(u"xsrq"), u"2018-10-09"_s);
    EXPECT_EQ(sold.text(u"khmc"), u"王五"_s);
    EXPECT_EQ(sold.text(u"chck"), u"总仓"_s);
    EXPECT_EQ(sold.money(u"dj"), Currency(999));
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='P1' and ck='总仓' and ghs='甲'"_s).integer(u"rksl"), 2);
    const Row p1 = one(u"select kcsl, cbj from kcxx where spbh='P1'"_s);
    EXPECT_EQ(p1.integer(u"kcsl"), 2);
    EXPECT_EQ(p1.money(u"cbj"), Currency(800));

    // The line completed under the final number.
    EXPECT_EQ(db().count(u"select count(*) from xsinfo where xsid=? and xsid_bak=? and xsrq='2018-10-09' "
                         u"and xsjsr='李四' and czy='系统管理员' and chck='总仓' and khmc='王五' "
                         u"and ch_id='A' and ghs='甲'"_s,
                         {no, no + Pc}),
              1);

    const Row tc = one(u"select * from ygz_tc_info"_s);
    EXPECT_EQ(tc.text(u"yf"), u"2018-10"_s);
    EXPECT_EQ(tc.text(u"rq"), u"2018-10-09"_s);
    EXPECT_EQ(tc.text(u"jsr"), u"李四"_s);
    EXPECT_EQ(tc.text(u"khmc"), u"王五"_s);
    EXPECT_EQ(tc.text(u"chck"), u"总仓"_s);
    EXPECT_EQ(tc.text(u"dh"), no);
    EXPECT_EQ(tc.integer(u"sl"), 1);
    EXPECT_EQ(tc.money(u"zje"), Currency(999));
    EXPECT_EQ(tc.money(u"lr"), Currency(199));
    EXPECT_EQ(tc.money(u"gdtcje"), Currency(5));
    EXPECT_EQ(tc.money(u"sjtcje"), money("9.99"));
    EXPECT_EQ(tc.money(u"lrtcje"), money("19.9"));
    EXPECT_EQ(tc.money(u"ztcje"), money("34.89"));

    const Row ledger = one(u"select * from spzhd where bj='xs'"_s);
    EXPECT_EQ(ledger.text(u"djlx"), u"销售出库"_s);
    EXPECT_EQ(ledger.text(u"djh"), no);
    EXPECT_EQ(ledger.integer(u"sl"), 1);
    EXPECT_EQ(ledger.money(u"zje"), Currency(999));
    EXPECT_EQ(ledger.money(u"lr"), Currency(199));
    EXPECT_EQ(ledger.text(u"kh"), u"王五"_s);
    EXPECT_EQ(ledger.text(u"ck"), u"总仓"_s);
    EXPECT_EQ(ledger.text(u"ch_id"), u"A"_s);
    EXPECT_EQ(ledger.text(u"ghs"), u"甲"_s);

    const Row returnable = one(u"select * from xsjl"_s);
    EXPECT_EQ(returnable.text(u"xsid"), no);
    EXPECT_EQ(returnable.text(u"ch_id"), u"A"_s);
    EXPECT_EQ(returnable.text(u"ghs"), u"甲"_s);
    EXPECT_EQ(returnable.integer(u"sl"), 1);
    EXPECT_EQ(returnable.money(u"zje"), Currency(999));

    const Row xsd = one(u"select * from xsd"_s);
    EXPECT_EQ(xsd.text(u"xsid"), no);
    EXPECT_EQ(xsd.text(u"xslx"), u"零售"_s);
    EXPECT_EQ(xsd.text(u"fkfs"), u"现付"_s);
    EXPECT_EQ(xsd.text(u"bz"), u"门店"_s);
    EXPECT_EQ(xsd.money(u"ysje"), Currency(999));
    EXPECT_EQ(xsd.money(u"ys"), Currency(999));
    EXPECT_EQ(xsd.money(u"wsje"), Currency());

    const Row record = one(u"select * from khyskinfo"_s);
    EXPECT_EQ(record.text(u"skid"), u"SK201810090001"_s);
    EXPECT_EQ(record.money(u"skje"), Currency(999));
    EXPECT_EQ(record.text(u"xsid"), no);
    const Row account = one(u"select * from khysyf where khmc='王五'"_s);
    EXPECT_EQ(account.money(u"ysje"), Currency(999));
    EXPECT_EQ(account.money(u"ys"), Currency(999));
    EXPECT_EQ(account.money(u"wsje"), Currency());
}

// A line without serial keeps ch_id empty in the ledger and the returnable
// lines, and a wholesale bill records its type.
TEST_F(SalesSaveTest, ALineWithoutSerialLowersItsHolding) {
    SalesHeader h = header();
    h.saleType = SaleWholesale;
    saveSalesOut(db(), h, {line(h, u"G1"_s, u"10"_s, 4)});
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='G1'"_s).integer(u"rksl"), 6);
    EXPECT_EQ(one(u"select kcsl from kcxx where spbh='G1'"_s).integer(u"kcsl"), 6);
    EXPECT_TRUE(one(u"select ch_id from spzhd where bj='xs'"_s).isNull(u"ch_id"));
    EXPECT_TRUE(one(u"select ch_id from xsjl"_s).isNull(u"ch_id"));
    EXPECT_EQ(one(u"select lr from spzhd where bj='xs'"_s).money(u"lr"), Currency(16));
    EXPECT_EQ(db().count(u"select count(*) from xsspinfo"_s), 0);
    EXPECT_EQ(one(u"select xslx from xsd"_s).text(u"xslx"), u"批发"_s);
}

// ---- the three collection cases, for a customer with a running account and without

struct CollectionCase {
    const char16_t* mode;
    const char16_t* part;
    const char* collected;
    const char* open;
    bool record;
};

const CollectionCase CollectionCases[] = {
    {u"现付", u"0", "100", "0", true},
    {u"挂帐", u"30", "30", "70", true},
    {u"挂帐", u"0", "0", "100", false},
};

class SalesCollectionTest : public SalesSaveTest,
                            public ::testing::WithParamInterface<std::tuple<CollectionCase, bool>> {};

TEST_P(SalesCollectionTest, HeaderRecordAndAccountAgree) {
    const auto [c, existingAccount] = GetParam();
    if (existingAccount)
        db().exec(u"insert into khysyf (khmc, ysje, ys, wsje) values ('王五', 500, 200, 300)"_s);
    const Currency before = existingAccount ? Currency(500) : Currency();
    const Currency beforeCollected = existingAccount ? Currency(200) : Currency();
    const Currency beforeOpen = existingAccount ? Currency(300) : Currency();
    const SalesHeader h = header(QString::fromUtf16(c.mode), QString::fromUtf16(c.part));

    const SalesSaved saved = saveSalesOut(db(), h, {line(h, u"G1"_s, u"10"_s, 10)});

    EXPECT_EQ(saved.total, Currency(100));
    EXPECT_EQ(saved.collectionNo, c.record ? u"SK201810090001"_s : QString());
    const Row xsd = one(u"select * from xsd"_s);
    EXPECT_EQ(xsd.text(u"fkfs"), QString::fromUtf16(c.mode));
    EXPECT_EQ(xsd.money(u"ysje"), Currency(100));
    EXPECT_EQ(xsd.money(u"ys"), money(c.collected));
    EXPECT_EQ(xsd.money(u"wsje"), money(c.open));

    const Result records = db().query(u"select * from khyskinfo"_s);
    ASSERT_EQ(records.size(), c.record ? 1 : 0);
    if (c.record) {
        const Row& r = records.rows.front();
        EXPECT_EQ(r.money(u"skje"), money(c.collected));
        EXPECT_EQ(r.text(u"skrq"), u"2018-10-09"_s);
        EXPECT_EQ(r.text(u"khmc"), u"王五"_s);
        EXPECT_EQ(r.text(u"jsr"), u"李四"_s);
        EXPECT_EQ(r.text(u"xsid"), saved.billNo);
    }

    const Row acc = one(u"select * from khysyf where khmc='王五'"_s);
    EXPECT_EQ(acc.money(u"ysje"), before + Currency(100));
    EXPECT_EQ(acc.money(u"ys"), beforeCollected + money(c.collected));
    EXPECT_EQ(acc.money(u"wsje"), beforeOpen + money(c.open));
}

std::string collectionCaseName(const ::testing::TestParamInfo<std::tuple<CollectionCase, bool>>& p) {
    const char* names[] = {"Cash", "PartOnAccount", "AllOnAccount"};
    return std::string(names[p.index / 2]) + (std::get<1>(p.param) ? "ExistingAccount" : "FirstAccount");
}

INSTANTIATE_TEST_SUITE_P(Collections, SalesCollectionTest,
                         ::testing::Combine(::testing::ValuesIn(CollectionCases), ::testing::Bool()),
                         collectionCaseName);

// ---- refusals and failures leave no trace

TEST_F(SalesSaveTest, RefusalsComeBeforeAnyWrite) {
    // The same goods with serial D held from another supplier.
    receive(u"乙"_s, u"总仓"_s, {u"D"_s});
    struct RefusalCase {
        const char* name;
        std::function<QList<qint64>(SalesHeader&)> prepare;
        const char16_t* text;
        const char16_t* caption;
    };
    // One G1 sold at 1000, G1 earning and costing as given.
    const auto G1AtRates = [this](const char* fixed, const char* onSales, const char* onProfit, const char* cost) {
        return [=, this](SalesHeader& h) {
            db().exec(u"update kcxx set gdtc=?, sjtc=?, lrtc=?, cbj=? where spbh='G1'"_s,
                      {bindable(money(fixed)), bindable(money(onSales)), bindable(money(onProfit)),
                       bindable(money(cost))});
            return QList<qint64>{line(h, u"G1"_s, u"1000"_s, 1)};
        };
    };
    const RefusalCase cases[] = {
        {"no lines", [](SalesHeader&) { return QList<qint64>{}; }, u"还没有选择销售明细商品！", u"提示"},
        {"part collected is no money",
         [this](SalesHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             h.partCollected = u"3O"_s;
             return QList<qint64>{line(h, u"G1"_s, u"10"_s, 10)};
         },
         u"输入的不是货币型数据！请检查。", u"提示"},
        {"part collected above the total",
         [this](SalesHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             h.partCollected = u"100.0001"_s;
             return QList<qint64>{line(h, u"G1"_s, u"10"_s, 10)};
         },
         u"部分收款金额不能大于总应收金额！", u"错误"},
        {"a serial twice",
         [this](SalesHeader& h) {
             return QList<qint64>{line(h, u"P1"_s, u"999"_s, 1, u"A"_s), line(h, u"P1"_s, u"999"_s, 1, u"A"_s)};
         },
         u"选择的销售商品中有重复串号：A，请检查！", u"提示"},
        // Sold by another computer while the line sat on the draft.
        {"serial sold meanwhile",
         [this](SalesHeader& h) {
             db().exec(u"delete from spch where ch_id='A'"_s);
             return QList<qint64>{line(h, u"G1"_s, u"10"_s, 1), line(h, u"P1"_s, u"999"_s, 1, u"A"_s)};
         },
         u"串号“A”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！",
         u"错误"},
        {"serial moved meanwhile",
         [this](SalesHeader& h) {
             db().exec(u"update spch set ck='分店' where ch_id='B'"_s);
             return QList<qint64>{line(h, u"P1"_s, u"999"_s, 1, u"B"_s)};
         },
         u"串号“B”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！",
         u"错误"},
        // D is in this warehouse, but held from 乙: selling it under 甲 would lower the wrong holding.
        {"serial of another supplier",
         [this](SalesHeader& h) { return QList<qint64>{line(h, u"P1"_s, u"999"_s, 1, u"D"_s, u"甲"_s)}; },
         u"串号“D”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！",
         u"错误"},
        {"no holding from this supplier",
         [this](SalesHeader& h) { return QList<qint64>{line(h, u"G1"_s, u"10"_s, 1, {}, u"丙"_s)}; },
         u"商品“G1”（编号：G1）在仓库“总仓”中供货商“丙”的库存为0，少于销售数量1，不能保存！", u"错误"},
        // Lines of one holding count together: 6 + 5 of the 10 held.
        {"holding short",
         [this](SalesHeader& h) {
             return QList<qint64>{line(h, u"G1"_s, u"10"_s, 6), line(h, u"G1"_s, u"10"_s, 5)};
         },
         u"商品“G1”（编号：G1）在仓库“总仓”中供货商“甲”的库存为10，少于销售数量11，不能保存！", u"错误"},
        // A commission or profit the file cannot keep names what it was
        // worked from (G1 at 1000, its cost 6): the rates or the cost
        // price, not the line.
        {"sales commission past the range", G1AtRates("0", "549755813887.9999", "0", "6"),
         u"商品“G1”（编号：G1）的售价提成 5497558138879.999 太大，超出了本软件能准确计算和记录的范围（最大为 "
         u"549755813887.9999）！没有保存，请检查该商品的售价提成率（549755813887.9999%），可在商品资料中修改。",
         u"错误"},
        {"profit commission past the range", G1AtRates("0", "0", "549755813887.9999", "6"),
         u"商品“G1”（编号：G1）的利润提成 5464572790046.719 太大，超出了本软件能准确计算和记录的范围（最大为 "
         u"549755813887.9999）！没有保存，请检查该商品的利润提成率（549755813887.9999%），可在商品资料中修改。",
         u"错误"},
        {"total commission past the range", G1AtRates("549755813887.9999", "1", "0", "6"),
         u"商品“G1”（编号：G1）的总提成 549755813897.9999 太大，超出了本软件能准确计算和记录的范围（最大为 "
         u"549755813887.9999）！没有保存，请检查该商品的固定提成金额（549755813887.9999）、售价提成率（1%）和利润提成率"
         u"（0%），可在商品资料中修改。",
         u"错误"},
        {"profit past the range", G1AtRates("0", "1", "0", "-549755813887.9999"),
         u"商品“G1”（编号：G1）的销售利润 549755814887.9999 太大，超出了本软件能准确计算和记录的范围（最大为 "
         u"549755813887.9999）！没有保存，请检查该商品的成本价（-549755813887.9999），可在“商品库存统计”中修改。",
         u"错误"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"delete from xsinfo"_s);
        db().exec(u"delete from spch"_s);
        db().exec(u"insert into spch (spbh, ch_id, ck, ghs) values ('P1','A','总仓','甲'), ('P1','B','总仓','甲'), "
                  u"('P1','C','总仓','甲'), ('P1','D','总仓','乙')"_s);
        SalesHeader h = header();
        const QList<qint64> ids = c.prepare(h);
        const QString before = snapshot();
        try {
            saveSalesOut(db(), h, ids);
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf16(c.text));
            EXPECT_EQ(e.caption(), QString::fromUtf16(c.caption));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(SalesSaveTest, AFailureAtTheLastWriteLeavesNoTrace) {
    const SalesHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids{line(h, u"P1"_s, u"999"_s, 1, u"A"_s), line(h, u"G1"_s, u"10"_s, 2)};
    db().execScript(u"create trigger fail before insert on khysyf begin select raise(abort, 'disk full'); end;"_s);
    const QString before = snapshot();

    EXPECT_THROW(saveSalesOut(db(), h, ids), DbError);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(DraftTotal(db(), SalesDrafts, DraftKey(h.billNo, Pc)), Currency(1019));
}

TEST_F(SalesSaveTest, EveryValueIsBound) {
    receive(u"O'Brien供货"_s, u"仓'库"_s, {u"SN'9"_s});
    SalesHeader h = header(PayOnAccount.toString(), u"10"_s);
    h.customer = u"O'Neil"_s;
    h.warehouse = u"仓'库"_s;
    h.handler = u"李'四"_s;
    h.remark = u"'); drop table xsd; --"_s;
    const QString supplier = u"O'Brien供货"_s;
    saveSalesOut(db(), h,
                 {line(h, u"P1"_s, u"999"_s, 1, u"SN'9"_s, supplier), line(h, u"G1"_s, u"10"_s, 3, {}, supplier)});
    EXPECT_EQ(one(u"select bz from xsd"_s).text(u"bz"), h.remark);
    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id=?"_s, {u"SN'9"_s}), 0);
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='G1' and ck=? and ghs=?"_s, {h.warehouse, supplier})
                  .integer(u"rksl"),
              7);
    EXPECT_EQ(one(u"select wsje from khysyf where khmc=?"_s, {h.customer}).money(u"wsje"), Currency(1019));
}

TEST_F(SalesSaveTest, NumbersTakenMeanwhileAreReplaced) {
    const SalesHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids{line(h, u"P1"_s, u"999"_s, 1, u"A"_s), line(h, u"G1"_s, u"10"_s, 2)};
    // Meanwhile the point of sale saved sale 0001 and a settle dialog wrote collection 0001.
    db().exec(u"insert into xsd (xsid) values ('XS201810090001')"_s);
    db().exec(u"insert into khyskinfo (skid, skrq) values ('SK201810090001', '2018-10-09')"_s);

    const SalesSaved saved = saveSalesOut(db(), h, ids);

    EXPECT_EQ(saved.billNo, u"XS201810090002"_s);
    EXPECT_EQ(saved.collectionNo, u"SK201810090002"_s);
    for (const char* sql : {"select count(*) from xsinfo where xsid='XS201810090002'",
                            "select count(*) from ygz_tc_info where dh='XS201810090002'",
                            "select count(*) from spzhd where djh='XS201810090002'",
                            "select count(*) from xsjl where xsid='XS201810090002'"})
        EXPECT_EQ(db().count(QString::fromLatin1(sql)), 2) << sql;
    EXPECT_EQ(one(u"select xsid from khyskinfo where skid='SK201810090002'"_s).text(u"xsid"), u"XS201810090002"_s);
}

// ---- every statement of the save finds its rows through an index

TEST_F(SalesSaveTest, EveryStatementOfTheSaveUsesAnIndex) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    db().exec(u"insert into khysyf (khmc) values ('王五')"_s); // the update path too
    const SalesHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids{line(h, u"P1"_s, u"999"_s, 1, u"A"_s), line(h, u"G1"_s, u"10"_s, 2)};
    const QStringList statements = TracedStatements(db(), [&] { saveSalesOut(db(), h, ids); });
    EXPECT_GT(statements.size(), 10);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
