/*
 * Runs saveReturn on stock that the fixture first brings in through saveReceipt, so holdings,
 * serials, costs and the supplier's account start out as a real receipt leaves them. As with
 * receipts, the header draws the numbers, draft lines in thinfo are keyed by it, and their ids go
 * to the save. The tests then check the stock taken out, the negated ledger rows, the header and
 * its book row, the refund record and the account. Refusals and a forced failure must leave a text
 * snapshot of the tables unchanged.
 */
#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/receipt_save.h"
#include "purchase/logic/return_save.h"
#include "support/logic/billdrafts.h"
#include "support/logic/support.h"

#include "support/logic/queryplan.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate Oct8(2018, 10, 8);
// Returns are dated a day after the receipt, so a save that wrongly moved the last purchase date
// would show.
const QDate Oct9(2018, 10, 9);
const QString Pc = u"PC-A"_s;

Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// Stock received on Oct 8 through the receipt save: phone P1 with serials
// A, B and C at 800 and ten G1 at 12, from supplier 甲 into warehouse 总仓.
class ReturnSaveTest : public ::testing::Test {
protected:
    // Three phones at 800 and ten G1 at 12, all on account, leave the supplier with 2520 payable.
    void SetUp() override { receive(u"甲"_s, u"总仓"_s); }

    Db& db() { return program.db(); }

    // A handset is in stock once: a second receipt brings other serials.
    void receive(const QString& supplier, const QString& warehouse,
                 const QStringList& serials = {u"A"_s, u"B"_s, u"C"_s}) {
        // A goods row is added only on the first call, with stock and cost 0, so the receipt
        // itself sets the cost to 800 and 12. Further calls add to the same rows.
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
        // Listed before the save so that the supplier and warehouse of the receipt are known
        // names.
        shop::ListNames(db(), u"ghsxx", u"ghsmc", {supplier});
        shop::ListNames(db(), u"ckxx", u"ckmc", {warehouse});
        h.handler = u"张三"_s;
        // No part payment is set, so the whole total stays open on the supplier's account.
        h.paymentMode = PayOnAccount.toString();
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        QList<qint64> ids;
        // Writes one draft line under the header's number and collects its id. It must be called
        // after the number is drawn.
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
        add(u"G1"_s, u"12"_s, 10, {});
        saveReceipt(db(), h, ids);
    }

    // The spaces around supplier, warehouse and remark must be trimmed by the save; untrimmed, the
    // supplier would not match the holdings stored for 甲.
    ReturnHeader header(const QString& mode = PayCash.toString(), const QString& part = u"0"_s) {
        ReturnHeader h;
        h.date = Oct9;
        h.billNo = NextBillNo(db(), PurchaseReturnNo, Oct9);
        h.refundNo = NextMoneyRecordNo(db(), SupplierRefundNo, Oct9);
        h.supplier = u" 甲"_s;
        h.warehouse = u"总仓 "_s;
        h.handler = u"李四"_s;
        h.paymentMode = mode;
        h.remark = u" 退回 "_s;
        h.partRefunded = part;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    // A draft line of the header's number; returns its id.
    qint64 line(const ReturnHeader& h, const QString& code, const QString& price, qint64 qty,
                const QString& serial = {}) {
        const Currency p = *Currency::parse(price);
        // The code also serves as the name, which is why the refusal messages below show G1 twice.
        // Colour and the other descriptive columns are set here and not on the receipt, so a
        // ledger row in 黑 must have got it from the return line.
        db().exec(u"insert into thinfo (thid, thid_bak, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, ch_id) "
                  u"values (?, ?, ?, ?, '充电器', '黑', '个', '深圳', ?, ?, ?, ?)"_s,
                  {h.billNo, DraftKey(h.billNo, h.computerName), code, code, bindable(p), qty,
                   bindable(p * qty), serial});
        return db().lastInsertId();
    }

    // Phone A at 790 and five G1 at 12.50: a total of 852.50.
    QList<qint64> usualLines(const ReturnHeader& h) {
        // Both prices differ from the costs of 800 and 12, so a return that changed the cost would
        // be noticed. The list is evaluated from left to right, which fixes the order of the
        // ledger rows.
        return {line(h, u"P1"_s, u"790"_s, 1, u"A"_s), line(h, u"G1"_s, u"12.5"_s, 5)};
    }

    Row one(const QString& sql, const QVariantList& params = {}) {
        const Result r = db().query(sql, params);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.empty() ? Row() : r.rows.front();
    }

    // Every row of the tables a save writes, as text.
    QString snapshot() {
        // Covers the draft lines in thinfo as well as the stock and money tables, in id order,
        // with nulls marked apart from empty text.
        QString s;
        for (const char* t :
             {"spch", "kcxx", "sprkinfo", "spzhd", "thinfo", "thd", "ghsytkinfo", "ghsytk", "ghsyfyt"})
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

// ---- the three refund cases, for a supplier with a running account and without

struct RefundCase {
    const char16_t* mode;
    // The part refund as typed; the cash case has "0" here and is still refunded in full.
    const char16_t* part;
    const char* refunded;
    const char* open;
    // Whether a refund record and its number are expected; false where nothing is refunded yet.
    bool record;
};

// Refunded and open add up to 852.5 in each row, for example 100 + 752.5. refundCaseName depends
// on the order.
const RefundCase RefundCases[] = {
    {u"现付", u"0", "852.5", "0", true},
    {u"挂帐", u"100", "100", "752.5", true},
    {u"挂帐", u"0", "0", "852.5", false},
};

// Each refund case runs with and without an account row for the supplier, six tests in all.
class ReturnRefundTest : public ReturnSaveTest,
                         public ::testing::WithParamInterface<std::tuple<RefundCase, bool>> {};

TEST_P(ReturnRefundTest, WritesEveryTableOfTheReturn) {
    const auto [c, existingAccount] = GetParam();
    // The receipt in SetUp has already created the account, so the case without one has to delete
    // it; the save must then create the row itself.
    if (!existingAccount)
        db().exec(u"delete from ghsyfyt"_s);
    // 3 × 800 + 10 × 12 = 2520 from the receipt, or zero when the account was deleted.
    const Currency payable = existingAccount ? Currency(2520) : Currency();
    const ReturnHeader h = header(QString::fromUtf16(c.mode), QString::fromUtf16(c.part));
    const QList<qint64> ids = usualLines(h);

    const ReturnSaved saved = saveReturn(db(), h, ids);

    const QString no = u"TH201810090001"_s;
    EXPECT_EQ(saved.billNo, no);
    EXPECT_EQ(saved.refundNo, c.record ? u"TK201810090001"_s : QString());
    EXPECT_EQ(saved.total, money("852.5"));
    EXPECT_FALSE(db().inTransaction());

    // Stock: A gone, holdings and totals down, cost and last purchase untouched.
    EXPECT_EQ(
        db().scalar(u"select group_concat(ch_id) from (select ch_id from spch order by ch_id)"_s).toString(),
        u"B,C"_s);
    // Of three phones one went back, leaving 2; of ten G1 five went back, leaving 5.
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='P1' and ck='总仓' and ghs='甲'"_s).integer(u"rksl"),
              2);
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='G1' and ck='总仓' and ghs='甲'"_s).integer(u"rksl"),
              5);
    const Row p1 = one(u"select * from kcxx where spbh='P1'"_s);
    EXPECT_EQ(p1.integer(u"kcsl"), 2);
    // Returning at 790 does not go into the average: taking it out of the stock value would give
    // (2400 - 790) / 2 = 805, but the cost stays 800.
    EXPECT_EQ(p1.money(u"cbj"), Currency(800));
    EXPECT_EQ(p1.money(u"zjjj"), Currency(800));
    EXPECT_EQ(p1.text(u"zjjhrq"), u"2018-10-08"_s);
    const Row g1 = one(u"select * from kcxx where spbh='G1'"_s);
    EXPECT_EQ(g1.integer(u"kcsl"), 5);
    EXPECT_EQ(g1.money(u"cbj"), Currency(12));

    // Ledger: "tk" rows, quantity and amount negated, price positive.
    const Result ledger = db().query(u"select * from spzhd where bj='tk' order by id"_s);
    // The receipt's own rows are in the same table, so the query above picks the return's rows by
    // bj. Both are indexed below, hence the ASSERT.
    ASSERT_EQ(ledger.size(), 2);
    // Quantity and amount carry the minus sign and the price does not: 12.5 × -5 = -62.5. A null
    // serial means the column must be null.
    const struct {
        const char16_t* code;
        const char* price;
        qint64 qty;
        const char* amount;
        const char16_t* serial;
    } expected[] = {{u"P1", "790", -1, "-790", u"A"}, {u"G1", "12.5", -5, "-62.5", nullptr}};
    for (int i = 0; i < 2; ++i) {
        const Row& r = ledger.rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.text(u"djlx"), u"采购退货"_s);
        EXPECT_EQ(r.text(u"djh"), no);
        EXPECT_EQ(r.text(u"kdrq"), u"2018-10-09"_s);
        EXPECT_EQ(r.text(u"spbh"), QString::fromUtf16(expected[i].code));
        EXPECT_EQ(r.text(u"ys"), u"黑"_s);
        EXPECT_EQ(r.money(u"dj"), money(expected[i].price));
        EXPECT_EQ(r.integer(u"sl"), expected[i].qty);
        EXPECT_EQ(r.money(u"zje"), money(expected[i].amount));
        EXPECT_EQ(r.text(u"jsr"), u"李四"_s);
        EXPECT_EQ(r.text(u"czy"), u"系统管理员"_s);
        EXPECT_EQ(r.text(u"ck"), u"总仓"_s);
        EXPECT_EQ(r.text(u"ghs"), u"甲"_s);
        EXPECT_TRUE(r.isNull(u"kh"));
        if (expected[i].serial)
            EXPECT_EQ(r.text(u"ch_id"), QString::fromUtf16(expected[i].serial));
        else
            EXPECT_TRUE(r.isNull(u"ch_id"));
    }

    // Lines completed under the final number.
    EXPECT_EQ(db().count(u"select count(*) from thinfo where thid=? and thid_bak=? and thrq='2018-10-09' "
                         u"and thjsr='李四' and czy='系统管理员' and ck='总仓' and ghs='甲'"_s,
                         {no, no + Pc}),
              2);

    // Header and its book row carry the same money.
    const Row thd = one(u"select * from thd"_s);
    EXPECT_EQ(thd.text(u"thid"), no);
    EXPECT_EQ(thd.text(u"thrq"), u"2018-10-09"_s);
    EXPECT_EQ(thd.text(u"thck"), u"总仓"_s);
    EXPECT_EQ(thd.text(u"tkfs"), QString::fromUtf16(c.mode));
    EXPECT_EQ(thd.text(u"bz"), u"退回"_s);
    const Row book = one(u"select * from ghsytk"_s);
    EXPECT_EQ(book.text(u"djlx"), u"退货单"_s);
    EXPECT_EQ(book.text(u"djid"), no);
    EXPECT_EQ(book.text(u"kdrq"), u"2018-10-09"_s);
    EXPECT_EQ(book.text(u"tkfs"), QString::fromUtf16(c.mode));
    // One loop for both rows, so the header and the book entry cannot drift apart in supplier or
    // amounts.
    for (const Row* r : {&thd, &book}) {
        EXPECT_EQ(r->text(u"ghs"), u"甲"_s);
        EXPECT_EQ(r->money(u"ytje"), money("852.5"));
        EXPECT_EQ(r->money(u"yt"), money(c.refunded));
        EXPECT_EQ(r->money(u"wtje"), money(c.open));
    }

    // The refund record, dated with the return.
    const Result records = db().query(u"select * from ghsytkinfo"_s);
    // With nothing refunded there must be no record at all, not one with an amount of 0.
    ASSERT_EQ(records.size(), c.record ? 1 : 0);
    if (c.record) {
        const Row& r = records.rows.front();
        EXPECT_EQ(r.text(u"tkid"), u"TK201810090001"_s);
        EXPECT_EQ(r.text(u"tkrq"), u"2018-10-09"_s);
        EXPECT_EQ(r.money(u"tkje"), money(c.refunded));
        EXPECT_EQ(r.text(u"djid"), no);
        EXPECT_EQ(r.text(u"jsr"), u"李四"_s);
    }

    // The supplier's refund columns raised; the payable ones untouched.
    const Row acc = one(u"select * from ghsyfyt where ghs='甲'"_s);
    EXPECT_EQ(acc.money(u"ytje"), money("852.5"));
    EXPECT_EQ(acc.money(u"yt"), money(c.refunded));
    EXPECT_EQ(acc.money(u"wtje"), money(c.open));
    // The return raises its own columns and does not set the refund off against what is still to
    // be paid.
    EXPECT_EQ(acc.money(u"yfje"), payable);
    EXPECT_EQ(acc.money(u"wfje"), payable);
}

// The bool changes fastest, so index / 2 is the refund case: index 3 is PartOnAccount with an
// existing account. The names have to keep the order and number of RefundCases.
std::string refundCaseName(const ::testing::TestParamInfo<std::tuple<RefundCase, bool>>& p) {
    const char* names[] = {"Cash", "PartOnAccount", "AllOnAccount"};
    return std::string(names[p.index / 2]) + (std::get<1>(p.param) ? "ExistingAccount" : "FirstAccount");
}

INSTANTIATE_TEST_SUITE_P(Refunds, ReturnRefundTest,
                         ::testing::Combine(::testing::ValuesIn(RefundCases), ::testing::Bool()),
                         refundCaseName);

// ---- refusals and failures leave no trace

TEST_F(ReturnSaveTest, RefusalsComeBeforeAnyWrite) {
    // The same goods and serials held from another supplier count for nothing
    // (each case plants the serials of both).
    receive(u"乙"_s, u"总仓"_s, {u"D"_s, u"E"_s, u"F"_s});
    struct RefusalCase {
        const char* name;
        // Adjusts the header, plants what the case needs and returns the line ids, all before the
        // snapshot is taken.
        std::function<QList<qint64>(ReturnHeader&)> prepare;
        const char16_t* text;
        const char16_t* caption;
    };
    const RefusalCase cases[] = {
        {"no lines", [](ReturnHeader&) { return QList<qint64>{}; }, u"还没有选择要退货的明细商品！", u"提示"},
        {"part refunded is no money",
         [this](ReturnHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             // A one followed by two letters O, so it does not parse as an amount.
             h.partRefunded = u"1OO"_s;
             return usualLines(h);
         },
         u"输入的不是货币型数据！请检查。", u"提示"},
        {"part refunded above the total",
         [this](ReturnHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             // One hundredth above the total of 852.50.
             h.partRefunded = u"852.51"_s;
             return usualLines(h);
         },
         u"部分退款金额不能大于总应退金额！", u"错误"},
        {"a serial twice",
         [this](ReturnHeader& h) {
             // A is in stock, so each line would pass on its own; only together are they wrong.
             return QList<qint64>{line(h, u"P1"_s, u"790"_s, 1, u"A"_s),
                                  line(h, u"P1"_s, u"790"_s, 1, u"A"_s)};
         },
         u"选择的退货商品中有重复串号：A，请检查！", u"提示"},
        // Sold while the line sat on the draft.
        {"serial sold meanwhile",
         [this](ReturnHeader& h) {
             // Removes A only for 甲. The same serial is still there for 乙, and it must not satisfy
             // the check.
             db().exec(u"delete from spch where ch_id='A' and ghs='甲'"_s);
             return usualLines(h);
         },
         u"串号“A”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！",
         u"错误"},
        // Moved to another warehouse: still in spch, but not here.
        {"serial moved meanwhile",
         [this](ReturnHeader& h) {
             db().exec(u"update spch set ck='分店' where ch_id='B' and ghs='甲'"_s);
             return QList<qint64>{line(h, u"P1"_s, u"790"_s, 1, u"B"_s)};
         },
         u"串号“B”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！",
         u"错误"},
        {"no holding from this supplier",
         [this](ReturnHeader& h) {
             h.supplier = u"丙"_s;
             // 丙 is listed as a supplier, so the refusal comes from its missing holding and not
             // from an unknown name.
             shop::ListNames(db(), u"ghsxx", u"ghsmc", {h.supplier});
             return QList<qint64>{line(h, u"G1"_s, u"12"_s, 1)};
         },
         u"商品“G1”（编号：G1）在仓库“总仓”中供货商“丙”的库存为0，少于退货数量1，不能保存！", u"错误"},
        // A cost price pushed below 0 by price protections is no return price.
        {"price below 0",
         [this](ReturnHeader& h) {
             // The first line is in order, so the message has to name the second one by its place
             // in the bill.
             return QList<qint64>{line(h, u"G1"_s, u"12"_s, 1), line(h, u"G1"_s, u"-2.0765"_s, 1)};
         },
         u"第2行商品“G1”（编号：G1）的退货单价为-2.0765，单价不能小于0，不能保存！请修改该行的退货单价。",
         u"错误"},
        // Lines of one holding count together: 6 + 5 of the 10 held.
        {"holding short",
         [this](ReturnHeader& h) {
             return QList<qint64>{line(h, u"G1"_s, u"12"_s, 6), line(h, u"G1"_s, u"12"_s, 5)};
         },
         u"商品“G1”（编号：G1）在仓库“总仓”中供货商“甲”的库存为10，少于退货数量11，不能保存！", u"错误"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"delete from thinfo"_s);
        // Some cases delete or move serials, so the stock of serials is rebuilt before each one:
        // A, B and C in 总仓, once for each supplier.
        db().exec(u"delete from spch"_s);
        for (const QString& supplier : {u"甲"_s, u"乙"_s})
            db().exec(
                u"insert into spch (spbh, ch_id, ck, ghs) values ('P1','A','总仓',?), ('P1','B','总仓',?), "
                u"('P1','C','总仓',?)"_s,
                {supplier, supplier, supplier});
        ReturnHeader h = header();
        const QList<qint64> ids = c.prepare(h);
        const QString before = snapshot();
        try {
            saveReturn(db(), h, ids);
            // Recorded when no refusal came; the loop then goes on to the next case.
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf16(c.text));
            EXPECT_EQ(e.caption(), QString::fromUtf16(c.caption));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(ReturnSaveTest, AFailureAtTheLastWriteLeavesNoTrace) {
    const ReturnHeader h = header(PayOnAccount.toString(), u"100"_s);
    const QList<qint64> ids = usualLines(h);
    // The trigger is on update here, as the receipt in SetUp left an account row for the return to
    // add to. The amounts are raised late in the save, after stock and ledger rows are written, so
    // those have to be rolled back.
    db().execScript(
        u"create trigger fail before update on ghsyfyt begin select raise(abort, 'disk full'); end;"_s);
    const QString before = snapshot();

    EXPECT_THROW(saveReturn(db(), h, ids), DbError);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
    // The lines are still drafts under the key they were entered with, so the return can be saved
    // again.
    EXPECT_EQ(DraftTotal(db(), ReturnDrafts, DraftKey(h.billNo, Pc)), money("852.5"));
}

TEST_F(ReturnSaveTest, EveryValueIsBound) {
    receive(u"O'Brien供货"_s, u"仓'库"_s, {u"SN'9"_s, u"D"_s, u"E"_s});
    ReturnHeader h = header();
    // Supplier and warehouse must be those of the receipt above, since the return is checked
    // against that holding.
    h.supplier = u"O'Brien供货"_s;
    h.warehouse = u"仓'库"_s;
    h.handler = u"李'四"_s;
    h.remark = u"'); drop table thd; --"_s;
    saveReturn(db(), h, {line(h, u"P1"_s, u"790"_s, 1, u"SN'9"_s), line(h, u"G1"_s, u"12"_s, 3)});
    EXPECT_EQ(one(u"select bz from thd"_s).text(u"bz"), h.remark);
    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id=?"_s, {u"SN'9"_s}), 0);
    // Ten were received into this holding and 3 returned, which leaves 7.
    EXPECT_EQ(
        one(u"select rksl from sprkinfo where spbh='G1' and ck=? and ghs=?"_s, {h.warehouse, h.supplier})
            .integer(u"rksl"),
        7);
    // 790 + 3 × 12 = 826.
    EXPECT_EQ(one(u"select ytje from ghsyfyt where ghs=?"_s, {h.supplier}).money(u"ytje"), Currency(826));
}

TEST_F(ReturnSaveTest, NumbersTakenMeanwhileAreReplaced) {
    // A part refund makes the save write a refund record, so the second number is tested too.
    const ReturnHeader h = header(PayOnAccount.toString(), u"100"_s);
    const QList<qint64> ids = usualLines(h);
    // Meanwhile another computer saved return 0001 and a refund dialog wrote record 0001.
    db().exec(u"insert into thd (thid) values ('TH201810090001')"_s);
    db().exec(u"insert into ghsytkinfo (tkid, tkrq) values ('TK201810090001', '2018-10-09')"_s);

    const ReturnSaved saved = saveReturn(db(), h, ids);

    EXPECT_EQ(saved.billNo, u"TH201810090002"_s);
    EXPECT_EQ(saved.refundNo, u"TK201810090002"_s);
    // The lines move to the new number together with their draft key.
    EXPECT_EQ(db().count(u"select count(*) from thinfo where thid='TH201810090002' and thid_bak=?"_s,
                         {u"TH201810090002"_s + Pc}),
              2);
    EXPECT_EQ(db().count(u"select count(*) from spzhd where djh='TH201810090002'"_s), 2);
    // Refund record and book row must point to the number finally used, not to the 0001 shown in
    // the header.
    EXPECT_EQ(one(u"select djid from ghsytkinfo where tkid='TK201810090002'"_s).text(u"djid"),
              u"TH201810090002"_s);
    EXPECT_EQ(one(u"select djid from ghsytk"_s).text(u"djid"), u"TH201810090002"_s);
}

// ---- every statement of the save finds its rows through an index

TEST_F(ReturnSaveTest, EveryStatementOfTheSaveUsesAnIndex) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    // The part refund brings the refund record's statements into the trace.
    const ReturnHeader h = header(PayOnAccount.toString(), u"100"_s);
    const QList<qint64> ids = usualLines(h);
    const QStringList statements = TracedStatements(db(), [&] { saveReturn(db(), h, ids); });
    // Makes sure the trace caught the save, since an empty list would pass the loop.
    EXPECT_GT(statements.size(), 10);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
