/*
 * Runs saveReceipt on a seeded shop and reads back the stock, ledger, line, header, payment and
 * account tables it writes. A test first builds a header, which draws the bill and payment
 * numbers, then adds draft lines keyed by that header, and passes their ids to the save; lines
 * cannot come before the header. Refusal and failure tests take a text snapshot after the drafts
 * are in and expect the same text after the save has thrown. The last test stands apart from the
 * fixture: two connections, one of them through a proxy, share a server that crashes during a
 * commit.
 */
#include "purchase/logic/billno.h"
#include "support/logic/pgserver.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/receipt_save.h"
#include "kit/db/saverefused.h"
#include "support/logic/billdrafts.h"
#include "support/logic/pgproxy.h"
#include "support/logic/support.h"

#include "support/logic/queryplan.h"

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The numbers expected below are built on this date: RK201810080001 is RK, then 20181008, then a
// sequence of at least four digits that starts at 0001.
const QDate Oct8(2018, 10, 8);
// Forms the end of the draft key: the saved lines are looked up by the bill number with this name
// appended.
const QString Pc = u"PC-A"_s;
const QString Supplier = u"华南通讯"_s;
const QString Warehouse = u"主仓库"_s;

// The parse result is dereferenced unchecked, so pass text that is a valid amount.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// A seeded shop: phone P1 never received, accessory A1 with 10 in stock at a
// cost of 5, held in the receiving warehouse from the supplier in black.
class ReceiptSaveTest : public ::testing::Test {
protected:
    // A1 starts with 10 both as its total in kcxx and as its holding in sprkinfo, so the two must
    // stay equal after a save. P1 has no holding row, which makes the save create one. The names
    // with an apostrophe are listed for EveryValueIsBound.
    void SetUp() override {
        goods(u"P1"_s, u"手机甲"_s, 0, u"0"_s);
        goods(u"A1"_s, u"耳机乙"_s, 10, u"5"_s);
        shop::ListNames(db(), u"ghsxx", u"ghsmc", {Supplier, u"O'Brien供货"_s});
        shop::ListNames(db(), u"ckxx", u"ckmc", {Warehouse, u"仓'库"_s});
        db().exec(
            u"insert into sprkinfo (spbh, spmc, ys, rksl, ck, ghs) values ('A1', '耳机乙', '黑', 10, ?, ?)"_s,
            {Warehouse, Supplier});
    }

    Db& db() { return program.db(); }

    // The cost is bound twice, as cbj and as zjjj, and the last purchase date lies before Oct8, so
    // a save that failed to update zjjj or zjjhrq would show.
    void goods(const QString& code, const QString& name, qint64 stock, const QString& cost) {
        db().exec(u"insert into kcxx (spbh, spmc, peijian, dw, cd, kcsl, cbj, zjjj, zjjhrq) "
                  u"values (?, ?, '充电器', '台', '深圳', ?, ?, ?, '2018-01-01')"_s,
                  {code, name, stock, bindable(*Currency::parse(cost)), bindable(*Currency::parse(cost))});
    }

    // Supplier, warehouse and remark carry stray spaces on purpose: the tests expect the bare text
    // in the tables, so the save has to trim them. The numbers are those free at this moment; the
    // save may replace them if they are taken in the meantime.
    ReceiptHeader header(const QString& mode = PayCash.toString(), const QString& part = u"0"_s) {
        ReceiptHeader h;
        h.date = Oct8;
        h.billNo = NextBillNo(db(), ReceiptNo, Oct8);
        h.paymentNo = NextMoneyRecordNo(db(), SupplierPaymentNo, Oct8);
        h.supplier = u" "_s + Supplier;
        h.warehouse = Warehouse + u" "_s;
        h.handler = u"张三"_s;
        h.paymentMode = mode;
        h.remark = u" 备注 "_s;
        h.partPaid = part;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    // A draft line of the header's number; returns its id.
    qint64 line(const ReceiptHeader& h, const QString& code, const QString& colour, const QString& price,
                qint64 qty, const QString& serial = {}) {
        const Currency p = *Currency::parse(price);
        // The name is copied from kcxx, so the goods row has to exist before a line for it is
        // added.
        const QString name = db().scalar(u"select spmc from kcxx where spbh=?"_s, {code}).toString();
        db().exec(
            u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, peijian, ys, dw, cd, jhj, sl, zje, ch_id) "
            u"values (?, ?, ?, ?, '充电器', ?, '台', '深圳', ?, ?, ?, ?)"_s,
            {h.billNo, DraftKey(h.billNo, h.computerName), code, name, colour, bindable(p), qty,
             bindable(p * qty), serial});
        // Must directly follow the insert on the same connection, or it would name some other row.
        return db().lastInsertId();
    }

    // Two serial phones at 1000 and 5 earphones at 8: a total of 2040.
    QList<qint64> usualLines(const ReceiptHeader& h) {
        // The elements of a braced list are evaluated from left to right, so the rows are
        // inserted, and their ids listed, as SN1, SN2, A1. The checks on the order of stock and
        // ledger rows rely on this.
        return {line(h, u"P1"_s, u"白"_s, u"1000"_s, 1, u"SN1"_s),
                line(h, u"P1"_s, u"白"_s, u"1000"_s, 1, u"SN2"_s), line(h, u"A1"_s, u"红"_s, u"8"_s, 5)};
    }

    // For queries that must give exactly one row. It uses EXPECT because ASSERT cannot be used in
    // a function that returns a value; with no row it hands back an empty Row, so the test goes on
    // and reports its other checks too.
    Row one(const QString& sql, const QVariantList& params = {}) {
        const Result r = db().query(sql, params);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.empty() ? Row() : r.rows.front();
    }

    // Every row of the tables a save writes, as text.
    QString snapshot() {
        // Ordering by id makes equal contents give equal text. The draft table rkinfo is included,
        // so a refused save that altered its drafts is noticed as well.
        QString s;
        for (const char* t : {"spch", "kcxx", "sprkinfo", "spzhd", "rkinfo", "rkd", "ghsyfkinfo", "ghsyfyt"})
            for (const Row& r : db().query(u"select * from %1 order by id"_s.arg(QLatin1String(t))).rows) {
                s += QLatin1String(t);
                // A null gets a mark of its own, otherwise a column changed from null to an empty
                // string would look the same.
                for (const QVariant& v : r.values())
                    s += u'|' + (v.isNull() ? u"<null>"_s : v.toString());
                s += u'\n';
            }
        return s;
    }

    // GoogleTest builds a new fixture object for each test, so tests do not share this member or
    // the rows written through it.
    TempProgram program;
};

// ---- the three payment cases, for a new supplier and one with an account

struct PaymentCase {
    const char16_t* mode;
    // The text typed as part payment. Cash ignores it: the cash case has "0" here and still counts
    // 2040 as paid.
    const char16_t* part;
    const char* paid;
    const char* unpaid;
    // Whether a row in ghsyfkinfo and a payment number are expected; false where nothing is paid.
    bool record;
    const char16_t* saved; // the mode the bill keeps
};

// In each row paid and unpaid add up to the total of usualLines, 2040: for example 30 + 2010. The
// order of the rows matters to paymentCaseName, which finds its names by position.
const PaymentCase PaymentCases[] = {
    {u"现付", u"0", "2040", "0", true, u"现付"},
    {u"挂帐", u"30", "30", "2010", true, u"挂帐"},
    {u"挂帐", u"0", "0", "2040", false, u"挂帐"},
    // Paid in full now, nothing is left to settle: it is kept as cash, as a
    // settlement in full leaves a bill.
    {u"挂帐", u"2040", "2040", "0", true, u"现付"},
};

// The bool tells whether the supplier already has a running account, so the four cases make eight
// tests.
class ReceiptPaymentTest : public ReceiptSaveTest,
                           public ::testing::WithParamInterface<std::tuple<PaymentCase, bool>> {};

TEST_P(ReceiptPaymentTest, WritesEveryTableOfTheReceipt) {
    const auto [c, existingAccount] = GetParam();
    // An account already in use: 100 in all, 40 paid and 60 open. The 7 in ytje belongs to refunds
    // and must come through the receipt unchanged.
    if (existingAccount)
        db().exec(u"insert into ghsyfyt (ghs, yfje, yf, wfje, ytje) values (?, 100, 40, 60, 7)"_s,
                  {Supplier});
    const ReceiptHeader h = header(QString::fromUtf16(c.mode), QString::fromUtf16(c.part));
    const QList<qint64> ids = usualLines(h);

    const ReceiptSaved saved = saveReceipt(db(), h, ids);

    const QString no = u"RK201810080001"_s;
    EXPECT_EQ(saved.billNo, no);
    EXPECT_EQ(saved.total, Currency(2040));
    // With nothing paid the number drawn for the header goes unused, and the result carries an
    // empty one.
    EXPECT_EQ(saved.paymentNo, c.record ? u"FK201810080001"_s : QString());
    EXPECT_FALSE(db().inTransaction());

    // Serials into stock.
    const Result spch = db().query(u"select * from spch order by id"_s);
    // ASSERT rather than EXPECT, since the loop indexes both rows and would read past the end of a
    // shorter result.
    ASSERT_EQ(spch.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Row& r = spch.rows[i];
        EXPECT_EQ(r.text(u"ch_id"), u"SN%1"_s.arg(i + 1));
        EXPECT_EQ(r.text(u"spbh"), u"P1"_s);
        EXPECT_EQ(r.text(u"spmc"), u"手机甲"_s);
        EXPECT_EQ(r.text(u"peijian"), u"充电器"_s);
        EXPECT_EQ(r.text(u"ys"), u"白"_s);
        EXPECT_EQ(r.text(u"dw"), u"台"_s);
        EXPECT_EQ(r.text(u"cd"), u"深圳"_s);
        EXPECT_EQ(r.text(u"rq"), u"2018-10-08"_s);
        EXPECT_EQ(r.text(u"ck"), Warehouse);
        EXPECT_EQ(r.text(u"ghs"), Supplier);
    }

    // Goods items: stock, last purchase, moving-average cost.
    const Row p1 = one(u"select * from kcxx where spbh='P1'"_s);
    EXPECT_EQ(p1.integer(u"kcsl"), 2);
    // The first phone meets a stock of 0 and sets the cost to its price; the second gives (1 ×
    // 1000 + 1 × 1000) / 2, again 1000.
    EXPECT_EQ(p1.money(u"cbj"), Currency(1000));
    EXPECT_EQ(p1.money(u"zjjj"), Currency(1000));
    EXPECT_EQ(p1.text(u"zjjhrq"), u"2018-10-08"_s);
    const Row a1 = one(u"select * from kcxx where spbh='A1'"_s);
    EXPECT_EQ(a1.integer(u"kcsl"), 15);
    // The moving average over old and new stock: (10 × 5 + 5 × 8) / 15 = 90 / 15 = 6.
    EXPECT_EQ(a1.money(u"cbj"), Currency(6));
    EXPECT_EQ(a1.money(u"zjjj"), Currency(8));

    // Holdings: P1's created by its first line, A1's increased, keeping its colour.
    const Row hp = one(u"select * from sprkinfo where spbh='P1'"_s);
    // Both phone lines have to end in one holding row; a second row for P1 would already fail in
    // one().
    EXPECT_EQ(hp.integer(u"rksl"), 2);
    EXPECT_EQ(hp.text(u"ys"), u"白"_s);
    EXPECT_EQ(hp.text(u"ck"), Warehouse);
    EXPECT_EQ(hp.text(u"ghs"), Supplier);
    EXPECT_EQ(hp.text(u"cd"), u"深圳"_s);
    const Row ha = one(u"select * from sprkinfo where spbh='A1'"_s);
    EXPECT_EQ(ha.integer(u"rksl"), 15);
    // The line received was red, but the holding was seeded in black, and adding to it leaves its
    // colour alone.
    EXPECT_EQ(ha.text(u"ys"), u"黑"_s);

    // Ledger: one "rk" row per line; a serial only on serial lines.
    const Result ledger = db().query(u"select * from spzhd order by id"_s);
    ASSERT_EQ(ledger.size(), 3);
    // The null pointer stands for the earphones, whose ledger row must hold a null serial, not an
    // empty text.
    const char16_t* serials[] = {u"SN1", u"SN2", nullptr};
    for (int i = 0; i < 3; ++i) {
        const Row& r = ledger.rows[i];
        EXPECT_EQ(r.text(u"bj"), u"rk"_s);
        EXPECT_EQ(r.text(u"djlx"), u"采购入库"_s);
        EXPECT_EQ(r.text(u"djh"), no);
        EXPECT_EQ(r.text(u"kdrq"), u"2018-10-08"_s);
        EXPECT_EQ(r.text(u"jsr"), u"张三"_s);
        EXPECT_EQ(r.text(u"czy"), u"系统管理员"_s);
        EXPECT_EQ(r.text(u"ck"), Warehouse);
        EXPECT_EQ(r.text(u"ghs"), Supplier);
        EXPECT_EQ(r.money(u"lr"), Currency());
        EXPECT_TRUE(r.isNull(u"kh"));
        if (serials[i])
            EXPECT_EQ(r.text(u"ch_id"), QString::fromUtf16(serials[i]));
        else
            EXPECT_TRUE(r.isNull(u"ch_id"));
    }
    EXPECT_EQ(ledger.rows[2].text(u"spbh"), u"A1"_s);
    EXPECT_EQ(ledger.rows[2].text(u"ys"), u"红"_s);
    EXPECT_EQ(ledger.rows[2].money(u"dj"), Currency(8));
    EXPECT_EQ(ledger.rows[2].integer(u"sl"), 5);
    EXPECT_EQ(ledger.rows[2].money(u"zje"), Currency(40));

    // Lines: final number, key kept, save columns filled.
    EXPECT_EQ(db().count(u"select count(*) from rkinfo where rkid=? and rkid_bak=? and rkrq='2018-10-08' "
                         u"and rkjsr='张三' and czy='系统管理员' and ck=? and ghs=?"_s,
                         {no, no + Pc, Warehouse, Supplier}),
              3);

    // Header.
    const Row rkd = one(u"select * from rkd"_s);
    EXPECT_EQ(rkd.text(u"rkid"), no);
    EXPECT_EQ(rkd.text(u"rkrq"), u"2018-10-08"_s);
    EXPECT_EQ(rkd.text(u"rkjsr"), u"张三"_s);
    EXPECT_EQ(rkd.text(u"ghs"), Supplier);
    EXPECT_EQ(rkd.text(u"shck"), Warehouse);
    // Compared with the saved mode, not the one entered: 2040 paid on account turns into cash.
    EXPECT_EQ(rkd.text(u"fkfs"), QString::fromUtf16(c.saved));
    EXPECT_EQ(rkd.text(u"czy"), u"系统管理员"_s);
    EXPECT_EQ(rkd.text(u"bz"), u"备注"_s);
    EXPECT_EQ(rkd.money(u"yfje"), Currency(2040));
    EXPECT_EQ(rkd.money(u"yf"), money(c.paid));
    EXPECT_EQ(rkd.money(u"wfje"), money(c.unpaid));

    // Payment record, dated with the receipt.
    const Result records = db().query(u"select * from ghsyfkinfo"_s);
    // The count is checked in both cases, so a record written for a payment of 0 would fail here.
    ASSERT_EQ(records.size(), c.record ? 1 : 0);
    if (c.record) {
        const Row& r = records.rows.front();
        EXPECT_EQ(r.text(u"fkid"), u"FK201810080001"_s);
        EXPECT_EQ(r.text(u"fkrq"), u"2018-10-08"_s);
        EXPECT_EQ(r.text(u"ghs"), Supplier);
        EXPECT_EQ(r.money(u"fkje"), money(c.paid));
        EXPECT_EQ(r.text(u"jsr"), u"张三"_s);
        EXPECT_EQ(r.text(u"czy"), u"系统管理员"_s);
        EXPECT_EQ(r.text(u"bz"), u"备注"_s);
        EXPECT_EQ(r.text(u"rkid"), no);
    }

    // Running account, created or added to.
    const Row acc = one(u"select * from ghsyfyt where ghs=?"_s, {Supplier});
    // A new supplier starts from zero, an existing one from the seeded figures. For 30 paid on an
    // existing account: 100 + 2040 = 2140 in all, 40 + 30 = 70 paid and 60 + 2010 = 2070 open, and
    // 70 + 2070 is again 2140.
    const Currency base = existingAccount ? Currency(100) : Currency();
    EXPECT_EQ(acc.money(u"yfje"), base + Currency(2040));
    EXPECT_EQ(acc.money(u"yf"), (existingAccount ? Currency(40) : Currency()) + money(c.paid));
    EXPECT_EQ(acc.money(u"wfje"), (existingAccount ? Currency(60) : Currency()) + money(c.unpaid));
    EXPECT_EQ(acc.money(u"ytje"), existingAccount ? Currency(7) : Currency());
}

// Combine varies its last generator fastest, so indexes 0 and 1 are the first payment case with
// false and true, and index / 2 gives the case: index 5 is AllOnAccount with an existing supplier.
// The names must match PaymentCases in order and number, or the lookup is wrong or runs past the
// array.
std::string paymentCaseName(const ::testing::TestParamInfo<std::tuple<PaymentCase, bool>>& p) {
    const char* names[] = {"Cash", "PartOnAccount", "AllOnAccount", "PaidInFullOnAccount"};
    return std::string(names[p.index / 2]) + (std::get<1>(p.param) ? "ExistingSupplier" : "NewSupplier");
}

INSTANTIATE_TEST_SUITE_P(Payments, ReceiptPaymentTest,
                         ::testing::Combine(::testing::ValuesIn(PaymentCases), ::testing::Bool()),
                         paymentCaseName);

// ---- cost price

TEST_F(ReceiptSaveTest, MovingAverageCostIsRoundedOnceHalfToEven) {
    struct CostCase {
        const char16_t* code;
        qint64 stock;
        const char16_t* cost;
        const char16_t* price;
        qint64 qty;
        const char* expected;
    };
    // The expected cost is (stock × cost + qty × price) / (stock + qty), kept to four decimals. C2
    // gives 40.01 / 4 = 10.0025 exactly. C3 gives 0.0005 / 2 = 0.00025, a tie that goes to the
    // even digit, 0.0002. C4 starts below zero: (-20 + 60) / 3 = 13.3333.
    const CostCase cases[] = {
        {u"C1", 10, u"5", u"8", 5, "6"},
        {u"C2", 3, u"10", u"10.01", 1, "10.0025"},
        {u"C3", 1, u"0.0004", u"0.0001", 1, "0.0002"},
        {u"C4", -2, u"10", u"12", 5, "13.3333"},
        {u"C5", 0, u"77", u"9", 3, "9"}, // no stock: the price, whatever the old cost
    };
    ReceiptHeader h = header();
    QList<qint64> ids;
    for (const CostCase& c : cases) {
        // The goods row goes in first because line() reads the name from it.
        goods(QString::fromUtf16(c.code), QString::fromUtf16(c.code), c.stock, QString::fromUtf16(c.cost));
        ids << line(h, QString::fromUtf16(c.code), {}, QString::fromUtf16(c.price), c.qty);
    }
    // All five goods go through one save, so a cost computed for one line must not leak into the
    // next.
    saveReceipt(db(), h, ids);
    for (const CostCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        const Row r = one(u"select cbj, kcsl from kcxx where spbh=?"_s, {QString::fromUtf16(c.code)});
        EXPECT_EQ(r.money(u"cbj"), money(c.expected));
        EXPECT_EQ(r.integer(u"kcsl"), c.stock + c.qty);
    }
}

// The second line has to start from the stock and cost the first one left. Worked out from the
// seeded 10 at 5 instead, it would give 100 / 15, about 6.67, on a stock of 15.
TEST_F(ReceiptSaveTest, LinesOfOneGoodsItemBuildOnEachOther) {
    const ReceiptHeader h = header();
    // 10 at 5, then 5 at 8 gives 6 on 15, then 5 at 10 gives 140 / 20.
    saveReceipt(db(), h, {line(h, u"A1"_s, {}, u"8"_s, 5), line(h, u"A1"_s, {}, u"10"_s, 5)});
    const Row a1 = one(u"select * from kcxx where spbh='A1'"_s);
    EXPECT_EQ(a1.money(u"cbj"), Currency(7));
    EXPECT_EQ(a1.integer(u"kcsl"), 20);
    // The last purchase price is that of the later line, 10, not the average.
    EXPECT_EQ(a1.money(u"zjjj"), Currency(10));
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='A1'"_s).integer(u"rksl"), 20);
}

// ---- refusals and failures leave no trace

TEST_F(ReceiptSaveTest, RefusalsComeBeforeAnyWrite) {
    // A negative stock for the case that brings it to zero; the other cases do not touch it.
    goods(u"N1"_s, u"负库存机"_s, -3, u"10"_s);
    struct RefusalCase {
        const char* name;
        // Changes the header where the case needs it, writes the draft lines and returns their
        // ids. It runs before the snapshot, so the rows it plants count as the state to be kept.
        std::function<QList<qint64>(ReceiptHeader&)> prepare;
        const char16_t* text;
        const char16_t* caption;
    };
    // The cases share one database and run in this order. A row planted in spch or spzhd stays for
    // the cases after it: once SN2 is in stock, a later case could no longer use usualLines
    // without meeting it, so those after it bring serials of their own.
    const RefusalCase cases[] = {
        {"no lines", [](ReceiptHeader&) { return QList<qint64>{}; }, u"还没有选择入库明细商品！", u"提示"},
        {"part paid is no money",
         [this](ReceiptHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             // The second character is the letter O, not a zero, so the text is no amount.
             h.partPaid = u"3O"_s;
             return usualLines(h);
         },
         u"输入的不是货币型数据！请检查。", u"提示"},
        {"part paid above the total",
         [this](ReceiptHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             // The smallest step of two decimals above the total of 2040; exactly 2040 is
             // accepted, as the payment cases show.
             h.partPaid = u"2040.01"_s;
             return usualLines(h);
         },
         u"部分付款金额不能大于总应付金额！", u"错误"},
        // -3 receiving 1 divides by -2; the next line would divide by 0.
        {"stock brought to zero",
         [this](ReceiptHeader& h) {
             // The A1 line is valid on its own and comes first, so a save that wrote line by line
             // would leave a trace of it before N1 is refused. The message quotes the stock after
             // the second line, -3 + 1 = -2, not the stored -3.
             return QList<qint64>{line(h, u"A1"_s, {}, u"1"_s, 1), line(h, u"N1"_s, {}, u"12"_s, 1),
                                  line(h, u"N1"_s, {}, u"12"_s, 2)};
         },
         u"商品“负库存机”（编号：N1）的库存总数为-2，入库2后为0，无法计算成本价，不能保存！", u"错误"},
        // Received on another computer since its line was entered.
        {"a handset in stock meanwhile",
         [this](ReceiptHeader& h) {
             // Only SN2 is in stock, the second line of usualLines, so the check has to go past
             // the first serial.
             db().exec(u"insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'SN2', '总仓', '甲')"_s);
             return usualLines(h);
         },
         u"串号“SN2”已在库存中，不能保存！", u"错误"},
        // Each line would bring the handset into stock once more.
        {"a new handset twice",
         [this](ReceiptHeader& h) {
             // Another line stands between the two, so comparing neighbours would not find the
             // repeat.
             return QList<qint64>{line(h, u"P1"_s, u"白"_s, u"1000"_s, 1, u"SN5"_s),
                                  line(h, u"A1"_s, u"红"_s, u"8"_s, 5),
                                  line(h, u"P1"_s, u"白"_s, u"1000"_s, 1, u"SN5"_s)};
         },
         u"选择的入库商品中有重复串号：SN5，请检查！", u"提示"},
        {"a sold handset bought back twice",
         [this](ReceiptHeader& h) {
             // SN7 is in the ledger as sold but not in spch, so a look at the stock finds nothing
             // wrong with either line; the repeat shows only between the lines.
             db().exec(u"insert into spzhd (bj, djh, kdrq, spbh, sl, ch_id) "
                       u"values ('xs', 'XS201810010001', '2018-10-01', 'P1', 1, 'SN7')"_s);
             return QList<qint64>{line(h, u"P1"_s, u"白"_s, u"900"_s, 1, u"SN7"_s),
                                  line(h, u"P1"_s, u"白"_s, u"900"_s, 1, u"SN7"_s)};
         },
         u"选择的入库商品中有重复串号：SN7，请检查！", u"提示"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused save leaves its drafts in place, so they are cleared to let each case start
        // with no lines but its own.
        db().exec(u"delete from rkinfo"_s);
        ReceiptHeader h = header();
        const QList<qint64> ids = c.prepare(h);
        const QString before = snapshot();
        try {
            saveReceipt(db(), h, ids);
            // Reached only when the save goes through. It records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf16(c.text));
            EXPECT_EQ(e.caption(), QString::fromUtf16(c.caption));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

// A window may hold a line id that meanwhile names a saved line of another
// bill (a restore brings rows back under ids given out since): the save
// refuses it rather than moving that bill's line.
TEST_F(ReceiptSaveTest, ALineIdThatNowNamesASavedLineIsRefused) {
    const ReceiptHeader first = header();
    saveReceipt(db(), first, usualLines(first));
    // The save turned the drafts into lines of the first bill, so the lowest id belongs to a
    // finished line.
    const qint64 saved = db().scalar(u"select min(id) from rkinfo"_s).toLongLong();
    const QString before = snapshot();
    // The new header draws the next number, as the first is now used, so the line belongs to
    // neither its bill nor its draft key.
    EXPECT_THROW(saveReceipt(db(), header(), {saved}), DbError);
    EXPECT_EQ(snapshot(), before);
}

// A restore takes a draft line away and the next line added is given its id
// again: the ids the window collected name that line twice.
TEST_F(ReceiptSaveTest, ALineIdHeldTwiceIsRefused) {
    const ReceiptHeader h = header();
    const qint64 first = line(h, u"A1"_s, u"红"_s, u"8"_s, 5);
    db().exec(u"delete from rkinfo where id=?"_s, {first});
    const qint64 second = line(h, u"A1"_s, u"红"_s, u"8"_s, 1);
    // The test means nothing unless the id is really given out again, so it stops here if it is
    // not.
    ASSERT_EQ(second, first);
    const QString before = snapshot();
    // Both entries name the one remaining line of 1 piece; accepting them would receive it twice.
    EXPECT_THROW(saveReceipt(db(), h, {first, second}), DbError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReceiptSaveTest, AFailureAtTheLastWriteLeavesNoTrace) {
    const ReceiptHeader h = header();
    const QList<qint64> ids = usualLines(h);
    // The supplier has no account yet, so the save inserts one and hits the trigger. In SQLite
    // raise(abort) undoes only the statement that met it, so the earlier writes disappear only if
    // the save rolls back its whole transaction.
    db().execScript(
        u"create trigger fail before insert on ghsyfyt begin select raise(abort, 'disk full'); end;"_s);
    const QString before = snapshot();

    EXPECT_THROW(saveReceipt(db(), h, ids), DbError);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
    // The lines are still drafts under their old key and add up to the same total, so the save can
    // be tried again.
    EXPECT_EQ(DraftTotal(db(), ReceiptDrafts, DraftKey(h.billNo, Pc)), Currency(2040));
}

TEST_F(ReceiptSaveTest, EveryValueIsBound) {
    ReceiptHeader h = header();
    // Supplier and warehouse must be among the names listed in SetUp, while handler, remark,
    // colour and serial are free text.
    h.supplier = u"O'Brien供货"_s;
    h.warehouse = u"仓'库"_s;
    h.handler = u"李'四"_s;
    h.remark = u"'); drop table rkd; --"_s;
    saveReceipt(db(), h, {line(h, u"P1"_s, u"白'"_s, u"1000"_s, 1, u"SN'9"_s)});
    // The remark has no spaces at its ends, so trimming leaves it alone and it must come back
    // exactly as entered.
    EXPECT_EQ(one(u"select bz from rkd"_s).text(u"bz"), h.remark);
    EXPECT_EQ(one(u"select ghs from ghsyfyt"_s).text(u"ghs"), h.supplier);
    EXPECT_EQ(one(u"select ch_id, ck from spch"_s).text(u"ch_id"), u"SN'9"_s);
    EXPECT_EQ(
        one(u"select rksl from sprkinfo where ck=? and ghs=?"_s, {h.warehouse, h.supplier}).integer(u"rksl"),
        1);
}

// ---- numbering at save

TEST_F(ReceiptSaveTest, NumbersTakenMeanwhileAreReplacedAndTheMoneySequenceIsShared) {
    // Part payment makes the save write a payment record, so both numbers are put to the test.
    const ReceiptHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids = usualLines(h);
    // Meanwhile another computer saved receipt 0001 and 0002, and a settle
    // dialog paid a supplier on the same day.
    db().exec(u"insert into rkd (rkid) values ('RK201810080001'), ('RK201810080002')"_s);
    db().exec(u"insert into ghsyfkinfo (fkid, fkrq) values ('FK201810080001', '2018-10-08')"_s);
    // A payment to a customer counts on its own table.
    db().exec(u"insert into khyfkinfo (fkid) values ('FK201810080005')"_s);

    const ReceiptSaved saved = saveReceipt(db(), h, ids);

    // The header still shows 0001; with 0001 and 0002 taken, the save moves on to 0003.
    EXPECT_EQ(saved.billNo, u"RK201810080003"_s);
    EXPECT_EQ(saved.paymentNo, u"FK201810080002"_s);
    // The draft key in rkinfo has to follow the new number, not just the bill number.
    EXPECT_EQ(db().count(u"select count(*) from rkinfo where rkid='RK201810080003' and rkid_bak=?"_s,
                         {u"RK201810080003"_s + Pc}),
              3);
    EXPECT_EQ(one(u"select rkid from ghsyfkinfo where fkid='FK201810080002'"_s).text(u"rkid"),
              u"RK201810080003"_s);
    // The window's next numbers after the save.
    EXPECT_EQ(NextBillNo(db(), ReceiptNo, Oct8), u"RK201810080004"_s);
    EXPECT_EQ(NextMoneyRecordNo(db(), SupplierPaymentNo, Oct8), u"FK201810080003"_s);
    // Customer payments go by the highest number in their own table, 0005, and are not affected by
    // the supplier payment 0002 just written.
    EXPECT_EQ(NextMoneyRecordNo(db(), CustomerPaymentNo, Oct8), u"FK201810080006"_s);
}

TEST_F(ReceiptSaveTest, ADayWithoutNumbersLeftRefusesTheSave) {
    db().exec(u"insert into rkd (rkid) values ('RK201810089999')"_s);
    const ReceiptHeader h = header();
    // NextBillNo does not refuse by itself: after 9999 it returns a five-digit sequence, and it is
    // left to the save to turn that down.
    ASSERT_EQ(h.billNo, u"RK2018100810000"_s);
    const QList<qint64> ids = usualLines(h);
    const QString before = snapshot();
    EXPECT_THROW(saveReceipt(db(), h, ids), SaveRefused);
    EXPECT_EQ(snapshot(), before);
}

// ---- every statement of the save finds its rows through an index

TEST_F(ReceiptSaveTest, EveryStatementOfTheSaveUsesAnIndex) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    // Gives the save an existing account row to add to, so that the traced statements include the
    // ones for that path.
    db().exec(u"insert into ghsyfyt (ghs) values (?)"_s, {Supplier});
    const ReceiptHeader h = header();
    const QList<qint64> ids = usualLines(h);
    // The two number lookups are traced along with the save, as a window needs them again for its
    // next bill.
    const QStringList statements = TracedStatements(db(), [&] {
        saveReceipt(db(), h, ids);
        NextBillNo(db(), ReceiptNo, Oct8);
        NextMoneyRecordNo(db(), SupplierPaymentNo, Oct8);
    });
    // Without this an empty trace would pass the loop below with nothing checked.
    EXPECT_GT(statements.size(), 10);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

// ---- a save whose commit is lost with its server

// The link to the server is cut as a receipt's commit goes out; the server
// stops at once and starts again a moment later (handing the lost save's
// transaction id to the next one), and another computer saves a receipt,
// taking the number the lost one was shown under. The lost receipt is told
// not saved, in words that offer no number to look for; its lines stay its
// computer's drafts, none of them in the other computer's receipt, and
// saved again they make a receipt of their own under the next number.
TEST(ReceiptLostWithItsServer, KeepsItsLinesWhileAnotherComputerTakesItsNumber) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's commit (the file's is the engine's own)";
    CrashingServer server;
    // The variable has the name of the helper namespace. Lookup of a name before :: passes over
    // variables, so shop::ListNames still finds the namespace.
    Db shop(ServerAddress{server.shop()});
    shop.exec(u"insert into kcxx (spbh, spmc, dw, kcsl) values ('A1', '耳机乙', '个', 0)"_s);
    shop::ListNames(shop, u"ghsxx", u"ghsmc", {Supplier});
    shop::ListNames(shop, u"ckxx", u"ckmc", {Warehouse});
    // Takes the connection as a parameter because the two computers each draw their numbers over
    // their own.
    const auto header = [&](Db& db, const QString& computer) {
        ReceiptHeader h;
        h.date = Oct8;
        h.billNo = NextBillNo(db, ReceiptNo, Oct8);
        h.paymentNo = NextMoneyRecordNo(db, SupplierPaymentNo, Oct8);
        h.supplier = Supplier;
        h.warehouse = Warehouse;
        h.handler = u"张三"_s;
        h.paymentMode = PayCash.toString();
        h.partPaid = u"0"_s;
        h.computerName = computer;
        h.operatorName = u"系统管理员"_s;
        return h;
    };
    // Writes the given number of identical A1 lines at 8, keyed to the header's computer, and
    // returns their ids.
    const auto drafts = [&](Db& db, const ReceiptHeader& h, qint64 qty, int lines) {
        return shop::InsertDrafts(db, h.computerName, u"rkinfo", u"jhj", h.billNo,
                                  QList<shop::Goods>(lines, {u"A1"_s, "8", qty, {}, Supplier}));
    };
    PgProxy proxy(server.folder());
    proxy.start();
    Db through(ServerAddress{proxy.through(server.shop())});
    const ReceiptHeader lost = header(through, Pc);
    // Two lines of 3 pieces; the other computer receives one line of 10, so the stock figures tell
    // the two bills apart.
    const QList<qint64> lostLines = drafts(through, lost, 3, 2);
    server.checkpoint();
    // Armed only after the drafts are written, so the commit that is cut is the one of the save.
    proxy.dropAfter("commit", false);
    // Keeps the losing side from reconnecting through the proxy until the other computer has saved
    // and taken the number.
    proxy.refuseNew(true);
    std::string failed;
    QString taken;
    std::jthread other([&] {
        // Waits until the proxy has cut the link, so the crash cannot come before the commit was
        // sent.
        while (proxy.dropped() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        try {
            server.crash(1500);
            // Connects to the server itself and not through the proxy, which is still turning new
            // connections away.
            Db computer(ServerAddress{server.shop()});
            const ReceiptHeader h = header(computer, u"PC-B"_s);
            taken = saveReceipt(computer, h, drafts(computer, h, 10, 1)).billNo;
        } catch (const std::exception& e) {
            // An exception leaving a thread's function would end the whole process, so its text is
            // kept for the main thread to check.
            failed = e.what();
        }
        // Stands after the try block so that it runs on failure too; otherwise the proxy would go
        // on refusing the main thread.
        proxy.refuseNew(false);
    });
    QString said;
    bool inDoubt = false;
    try {
        // Should the save return normally, said stays empty and the check for the rollback wording
        // below fails.
        saveReceipt(through, lost, lostLines);
    } catch (const CommitInDoubt& e) {
        said = e.text();
        inDoubt = true;
    } catch (const DbError& e) {
        said = e.text();
    }
    // Both strings are written by the other thread, so they may be read only after the join.
    other.join();
    ASSERT_EQ(failed, "");
    // The lost save never stored its number, so the other computer is given the same one.
    EXPECT_EQ(taken, lost.billNo);
    EXPECT_FALSE(inDoubt) << said.toStdString();
    EXPECT_TRUE(said.contains(u"已写的内容都已撤销"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(lost.billNo)) << said.toStdString();
    // The other computer's receipt holds its own line only; the lost one's
    // lines are its computer's drafts still.
    Db direct(ServerAddress{server.shop()});
    EXPECT_EQ(direct.count(u"select count(*) from rkd"_s), 1);
    EXPECT_EQ(direct.count(u"select count(*) from rkinfo where rkid_bak=?"_s, {lost.billNo + u"PC-B"_s}), 1);
    // Starting from 0, the stock holds the other computer's 10 and nothing of the lost 2 × 3.
    EXPECT_EQ(direct.count(u"select kcsl from kcxx where spbh='A1'"_s), 10);
    EXPECT_EQ(direct.count(u"select count(*) from rkinfo where rkid_bak=?"_s, {DraftKey(lost.billNo, Pc)}),
              2);
    // Saved again, they make a receipt of their own.
    const ReceiptSaved again = saveReceipt(through, lost, lostLines);
    EXPECT_NE(again.billNo, lost.billNo);
    EXPECT_EQ(direct.count(u"select count(*) from rkinfo where rkid=? and rkid_bak=?"_s,
                           {again.billNo, DraftKey(again.billNo, Pc)}),
              2);
    EXPECT_EQ(direct.count(u"select count(*) from rkinfo where rkid=?"_s, {lost.billNo}), 1);
    // 10 from the other computer and 2 × 3 from the repeated save, counted once.
    EXPECT_EQ(direct.count(u"select kcsl from kcxx where spbh='A1'"_s), 16);
}

} // namespace
