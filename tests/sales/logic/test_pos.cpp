#include "app/logic/dm.h"
#include "support/logic/pgserver.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billfixture.h"
#include "purchase/logic/paymode.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_save.h"
#include "sales/logic/ticketbook.h"
#include "support/logic/billdrafts.h"
#include "support/logic/pgproxy.h"
#include "support/logic/queryplan.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QSet>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using billfixture::money;
using billfixture::Oct9;
using billfixture::Pc;

const QString Cashier = u"收银甲"_s;

QString saleNo(int sequence) {
    return u"XS20181009"_s + QString::number(sequence).rightJustified(4, u'0');
}

TEST(PosLineAmount, RoundsOnceHalfToEven) {
    const struct {
        qint64 sl;
        const char *dj, *zk, *zje;
    } cases[] = {
        {1, "1999", "90", "1799.1"},
        {3, "1999", "90", "5397.3"},
        {0, "1999", "90", "0"},
        {1, "1999", "100", "1999"},
        {1, "0.0003", "50", "0.0002"}, // 0.00015: half, up to even
        {1, "0.0001", "50", "0"},      // 0.00005: half, down to even
        // Rounded once: 0.3333 x 0.3333 per piece would round to 0.1111 and give 0.3333.
        {3, "0.3333", "33.33", "0.3333"},
        {2, "0.0001", "75", "0.0002"}, // 0.00015 from two pieces, not twice 0.0001 rounded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zje);
        EXPECT_EQ(PosLineAmount(c.sl, money(c.dj), money(c.zk)), money(c.zje));
    }
}

// Stock received on Oct 8: phone P1 with serials A, B and C at 800 (retail
// 999) and ten G1 at 6 (retail 1999) from supplier 甲 into 总仓; serial D of
// P1 in 分店. G1 earns 1% of the amount.
class PosTest : public billfixture::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        shop::ListNames(db(), u"khxx", u"khmc", {u"王五"_s});
        receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s},
                          {u"P1"_s, "800", 1, u"B"_s},
                          {u"P1"_s, "800", 1, u"C"_s},
                          {u"G1"_s, "6", 10}});
        db().exec(u"insert into spch (spbh, spmc, ch_id, ck, ghs) values ('P1', 'P1', 'D', '分店', '甲')"_s);
        db().exec(u"update kcxx set sj=999 where spbh='P1'"_s);
        db().exec(u"update kcxx set sj=1999, sjtc=1 where spbh='G1'"_s);
    }

    PosContext context(const QString& no = saleNo(1)) { return {no, u" 总仓"_s, u"李四 "_s, Cashier, Pc}; }

    qint64 enter(const QString& text, const QString& no = saleNo(1)) {
        const PosEntryResult r = EnterPosItem(db(), context(no), text);
        EXPECT_EQ(r.kind, PosEntryResult::Kind::Added) << r.refusal.text.toStdString();
        return r.lineId;
    }

    PosSale sale(const QString& no = saleNo(1)) {
        PosSale s;
        s.saleNo = no;
        s.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, Oct9);
        s.date = Oct9;
        s.customer = u" 王五"_s;
        s.warehouse = u"总仓 "_s;
        s.handler = u"李四"_s;
        s.remark = u" 门店 "_s;
        s.cashier = Cashier;
        s.computerName = Pc;
        s.operatorName = u"系统管理员"_s;
        return s;
    }

    PosHold hold(const QString& no) {
        return {no, u"2018-10-09 10:00:00"_s, u"王五"_s, u"总仓"_s, u"李四"_s, u"备注"_s, Cashier, Oct9, Pc};
    }

    Row one(const QString& sql, const QVariantList& params = {}) {
        const Result r = db().query(sql, params);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.empty() ? Row() : r.rows.front();
    }

    QString snapshot() {
        return ShopTest::snapshot(billfixture::AllTables + QStringList{u"temp_xsinfo"_s, u"gdinfo"_s});
    }
};

// ---- the entry box and the picker

TEST_F(PosTest, ASerialAndAGoodsItemBecomeLinesAtTheirRetailPrice) {
    enter(u" A "_s);
    enter(u"G1"_s);

    const QList<PosLine> lines = PosLines(db(), saleNo(1), Pc);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].chId, u"A"_s);
    EXPECT_EQ(lines[0].spbh, u"P1"_s);
    EXPECT_EQ(lines[0].ghs, u"甲"_s);
    EXPECT_EQ(lines[0].dj, Currency(999));
    EXPECT_EQ(lines[0].zje, Currency(999));
    EXPECT_EQ(lines[0].jsr, u"李四"_s);
    EXPECT_EQ(lines[0].czy, Cashier);
    EXPECT_EQ(lines[1].spbh, u"G1"_s);
    EXPECT_FALSE(lines[1].serial());
    EXPECT_EQ(lines[1].sl, 1);
    EXPECT_EQ(lines[1].zk, Currency(100));
    EXPECT_EQ(PosTotal(db(), saleNo(1), Pc), Currency(2998));
    EXPECT_EQ(PosQuantity(db(), saleNo(1), Pc), 2);
}

TEST_F(PosTest, EntryRefusals) {
    enter(u"A"_s, saleNo(7)); // a held or other sale's serial counts too
    enter(u"G1"_s);
    receive(u"乙"_s, {{u"G1"_s, "6", 2}}); // a second holding of G1
    db().exec(u"insert into kcxx (spbh, spmc, kcsl, sj) values ('E1', '耳机', 0, 50)"_s);
    db().exec(u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('E1', '耳机', 0, '总仓', '甲')"_s);

    const struct {
        const char16_t* entry;
        QString text;
        bool keep;
    } cases[] = {
        {u"  ", u"请输入要售出的手机串号/商品名称/商品编号！"_s, true},
        {u"A'", u"手机串号等信息查找栏内不能出现引号！"_s, true},
        // Entered on another sale of this till: it says which, and how to bring it up.
        {u"A", SerialElsewhereText(saleNo(7), false), true},
        // D is in stock in another warehouse: no serial here, nor a goods name.
        {u"D", u"找不到符合条件的商品资料！"_s, false},
        {u"耳机", u"数量不足，请另选！"_s, false},
        {u"P1", u"该商品有串号，请直接输入串号销售！"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.entry).toStdString());
        const PosEntryResult r = EnterPosItem(db(), context(), QString::fromUtf16(c.entry));
        EXPECT_EQ(r.kind, PosEntryResult::Kind::Refused);
        EXPECT_EQ(r.refusal.text, c.text);
        EXPECT_EQ(r.refusal.keep, c.keep);
    }

    // Two holdings go to the picker, which refuses the goods already on the sale.
    const PosEntryResult several = EnterPosItem(db(), context(), u"G1"_s);
    ASSERT_EQ(several.kind, PosEntryResult::Kind::Choose);
    ASSERT_EQ(several.holdings.size(), 2);
    const PosEntryResult picked = PickPosHolding(db(), context(), several.holdings[1]);
    EXPECT_EQ(picked.kind, PosEntryResult::Kind::Refused);
    EXPECT_EQ(picked.refusal.text, u"该商品已经输入了！如需增加数量，请用小键盘上的“+”和“-”键"_s);
    EXPECT_EQ(PosLines(db(), saleNo(1), Pc).size(), 1);

    // On another sale the picker adds the second supplier's holding.
    const PosEntryResult added = PickPosHolding(db(), context(saleNo(2)), several.holdings[1]);
    ASSERT_EQ(added.kind, PosEntryResult::Kind::Added);
    EXPECT_EQ(ReadPosLine(db(), added.lineId)->ghs, u"乙"_s);
}

TEST_F(PosTest, QuantityEdits) {
    const qint64 serial = enter(u"A"_s);
    const qint64 goods = enter(u"G1"_s);

    const struct {
        const char* name;
        qint64 line;
        qint64 sl;
        const char16_t* refusal; // nullptr: taken
    } cases[] = {
        {"below zero", goods, -1, u"商品数量不能小于零！"},
        {"serial of two", serial, 2, u"一个串号只对应一个商品，不能修改销售数量"},
        {"above the holding", goods, 11, u"再增加该商品的数量就要超过库存了！"},
        {"all of the holding", goods, 10, nullptr},
        {"zero", goods, 0, nullptr},
        {"serial of zero", serial, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = ReadPosLine(db(), c.line)->sl;
        const auto r = SetPosQuantity(db(), c.line, c.sl, u"总仓"_s);
        EXPECT_EQ(r ? r->text : QString(), c.refusal ? QString::fromUtf16(c.refusal) : QString());
        EXPECT_EQ(ReadPosLine(db(), c.line)->sl, c.refusal ? before : c.sl);
    }

    // The numpad keys never go below 1 nor above the holding.
    EXPECT_EQ(StepPosQuantity(db(), goods, -1, u"总仓"_s)->text, u"再减就要到 0 了！不能减少了"_s);
    ASSERT_FALSE(SetPosQuantity(db(), goods, 9, u"总仓"_s));
    EXPECT_FALSE(StepPosQuantity(db(), goods, 1, u"总仓"_s));
    EXPECT_EQ(StepPosQuantity(db(), goods, 1, u"总仓"_s)->text, u"该商品的数量要超过库存了！不能增加"_s);
    EXPECT_EQ(StepPosQuantity(db(), serial, 1, u"总仓"_s)->text,
              u"一个串号只对应一个商品，不能增加销售数量"_s);

    ASSERT_FALSE(SetPosQuantity(db(), goods, 3, u"总仓"_s));
    SetPosDiscount(db(), goods, Currency(90));
    EXPECT_EQ(ReadPosLine(db(), goods)->zje, money("5397.3"));
    EXPECT_TRUE(SetPosPrice(db(), goods, Currency(5))); // cost is 6
    EXPECT_EQ(ReadPosLine(db(), goods)->zje, money("13.5"));
}

// ---- the checkout

TEST_F(PosTest, CheckoutWritesACashRetailSaleAtTheDiscountedAmount) {
    const qint64 g1 = enter(u"G1"_s);
    SetPosDiscount(db(), g1, Currency(90));
    enter(u"A"_s);

    const PosSaved saved = savePosSale(db(), sale());

    const QString no = saleNo(1);
    EXPECT_EQ(saved.billNo, no);
    EXPECT_EQ(saved.collectionNo, u"SK201810090001"_s);
    const Currency total = money("1799.1") + Currency(999);
    EXPECT_EQ(saved.total, total);
    EXPECT_EQ(saved.quantity, 2);
    EXPECT_EQ(saved.lines.size(), 2);
    EXPECT_EQ(saved.nextSaleNo, saleNo(2));
    EXPECT_FALSE(db().inTransaction());

    const Row xsd = one(u"select * from xsd"_s);
    EXPECT_EQ(xsd.text(u"xsid"), no);
    EXPECT_EQ(xsd.text(u"xsrq"), u"2018-10-09"_s);
    EXPECT_EQ(xsd.text(u"fkfs"), u"现付"_s);
    EXPECT_EQ(xsd.text(u"xslx"), u"零售"_s);
    EXPECT_EQ(xsd.text(u"khmc"), u"王五"_s);
    EXPECT_EQ(xsd.text(u"bz"), u"门店"_s);
    EXPECT_EQ(xsd.money(u"ysje"), total);
    EXPECT_EQ(xsd.money(u"ys"), total);
    EXPECT_EQ(xsd.money(u"wsje"), Currency());

    const Row line = one(u"select * from xsinfo where spbh='G1'"_s);
    EXPECT_EQ(line.money(u"dj"), Currency(1999));
    EXPECT_EQ(line.money(u"zje"), money("1799.1"));
    EXPECT_EQ(line.text(u"xsid_bak"), no + Pc);
    EXPECT_EQ(line.text(u"czy"), Cashier);
    EXPECT_EQ(line.text(u"ghs"), u"甲"_s);
    EXPECT_TRUE(line.isNull(u"ch_id"));
    EXPECT_EQ(one(u"select ch_id from xsinfo where spbh='P1'"_s).text(u"ch_id"), u"A"_s);

    const Row record = one(u"select * from khyskinfo"_s);
    EXPECT_EQ(record.text(u"skrq"), u"2018-10-09"_s);
    EXPECT_EQ(record.money(u"skje"), total);
    EXPECT_EQ(record.text(u"xsid"), no);
    const Row account = one(u"select * from khysyf where khmc='王五'"_s);
    EXPECT_EQ(account.money(u"ysje"), total);
    EXPECT_EQ(account.money(u"ys"), total);
    EXPECT_EQ(account.money(u"wsje"), Currency());

    const Row tc = one(u"select * from ygz_tc_info where spbh='G1'"_s);
    EXPECT_EQ(tc.money(u"zje"), money("1799.1"));
    EXPECT_EQ(tc.money(u"sjtcje"), money("17.991"));
    EXPECT_EQ(tc.money(u"lr"), money("1793.1"));

    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id='A'"_s), 0);
    EXPECT_EQ(one(u"select rksl from sprkinfo where spbh='G1' and ck='总仓'"_s).integer(u"rksl"), 9);
    EXPECT_EQ(one(u"select kcsl from kcxx where spbh='G1'"_s).integer(u"kcsl"), 9);
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo"_s), 0);
}

TEST_F(PosTest, ATakenNumberSavesUnderTheNextAndTheTicketSeesIt) {
    enter(u"G1"_s);
    db().exec(u"insert into xsd (xsid) values (?)"_s, {saleNo(1)});
    QString printed;
    const PosSaved saved = savePosSale(db(), sale(), [&](const PosSaved& s) {
        EXPECT_TRUE(db().inTransaction());
        printed = s.billNo;
    });
    EXPECT_EQ(saved.billNo, saleNo(2));
    EXPECT_EQ(printed, saleNo(2));
    EXPECT_EQ(saved.nextSaleNo, saleNo(3));
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo"_s), 0);
}

TEST_F(PosTest, AFailedTicketUndoesTheSale) {
    const qint64 g1 = enter(u"G1"_s);
    SetPosDiscount(db(), g1, Currency(90));
    enter(u"A"_s);
    ASSERT_TRUE(HoldSale(db(), hold(saleNo(1))));
    const QString before = snapshot();

    EXPECT_THROW(savePosSale(db(), sale(), [](const PosSaved&) { throw std::runtime_error("no printer"); }),
                 std::runtime_error);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
}

// Another computer reads for longer than the till waits while it checks
// out with a ticket: the save gives up before its first write, with no
// ticket printed; a ticket printed is a sale that commits.
TEST_F(PosTest, ATicketIsPrintedOnlyForASaleThatWillCommit) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    enter(u"A"_s);
    const QString before = snapshot();
    Db reader(db().path(), DatabasePassword());
    reader.exec(u"BEGIN"_s);
    reader.scalar(u"select count(*) from xsd"_s);
    sqlite3_busy_timeout(db().handle(), 100);
    int printed = 0;
    const auto ticket = [&](const PosSaved&) { ++printed; };
    try {
        savePosSale(db(), sale(), ticket);
        ADD_FAILURE() << "saved while another computer was reading";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.busy()) << e.text().toStdString();
    }
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(snapshot(), before);

    reader.exec(u"COMMIT"_s);
    EXPECT_EQ(savePosSale(db(), sale(), ticket).billNo, saleNo(1));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(db().count(u"select count(*) from xsd"_s), 1);
}

TEST_F(PosTest, CheckoutRefusesBeforeItsFirstWrite) {
    const struct {
        const char* name;
        std::function<void()> setUp;
        const char16_t* text;
    } cases[] = {
        {"no lines", [] {}, u"表格里还没有要销售的商品！"},
        {"quantity 0",
         [this] {
             enter(u"A"_s);
             ASSERT_FALSE(SetPosQuantity(db(), enter(u"G1"_s), 0, u"总仓"_s));
         },
         u"商品“G1”的销售数量为 0，请修改数量或删除该商品后再结账！"},
        {"serial sold meanwhile",
         [this] {
             enter(u"A"_s);
             db().exec(u"delete from spch where ch_id='A'"_s);
         },
         u"串号“A”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"delete from temp_xsinfo"_s);
        c.setUp();
        const QString before = snapshot();
        try {
            savePosSale(db(), sale());
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf16(c.text));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

// ---- held orders

TEST_F(PosTest, AHeldOrderRetrievedAndSoldIsGoneAndItsNumberIsNotReused) {
    enter(u"A"_s, saleNo(1));
    ASSERT_EQ(HoldSale(db(), hold(saleNo(1))), saleNo(2));
    enter(u"B"_s, saleNo(2));
    ASSERT_EQ(HoldSale(db(), hold(saleNo(2))), saleNo(3));
    EXPECT_FALSE(HoldSale(db(), hold(saleNo(2)))) << "held already";
    EXPECT_FALSE(HoldSale(db(), hold(saleNo(3)))) << "no lines";
    EXPECT_EQ(one(u"select spmcinfo from gdinfo where xsid=?"_s, {saleNo(1)}).text(u"spmcinfo"),
              u"品名：P1  串号：A，"_s);

    // Retrieve 0001 (the screen takes its number and lines) and check it out.
    const qint64 first = db().query(HeldOrdersSql, {Pc}).rows.front().integer(u"id");
    const HeldOrder held = *ReadHeldOrder(db(), first);
    ASSERT_EQ(held.xsid, saleNo(1));
    const PosSaved saved = savePosSale(db(), sale(held.xsid));

    EXPECT_EQ(saved.billNo, saleNo(1));
    EXPECT_EQ(saved.nextSaleNo, saleNo(3));
    EXPECT_TRUE(PosLines(db(), saved.nextSaleNo, Pc).isEmpty());
    const Result list = db().query(HeldOrdersSql, {Pc});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.rows.front().text(u"xsid"), saleNo(2));
    EXPECT_EQ(HeldOrderCount(db(), Pc), 1);
    EXPECT_EQ(PosLines(db(), saleNo(2), Pc).size(), 1);
}

TEST_F(PosTest, DeletingALineOrAHeldOrderOrEverything) {
    const qint64 a = enter(u"A"_s, saleNo(1));
    enter(u"G1"_s, saleNo(1));
    ASSERT_TRUE(HoldSale(db(), hold(saleNo(1))));
    enter(u"B"_s, saleNo(2));
    ASSERT_TRUE(HoldSale(db(), hold(saleNo(2))));

    // A line deleted: its sale is no longer held, the other line stays.
    DeletePosLine(db(), a);
    EXPECT_FALSE(IsHeld(db(), saleNo(1), Pc));
    EXPECT_EQ(PosLines(db(), saleNo(1), Pc).size(), 1);
    // The serial can be entered again.
    enter(u"A"_s, saleNo(3));

    // A held order deleted with its lines.
    EXPECT_TRUE(
        DeleteHeldOrder(db(), one(u"select id from gdinfo where xsid=?"_s, {saleNo(2)}).integer(u"id"), Pc));
    EXPECT_EQ(HeldOrderCount(db(), Pc), 0);
    EXPECT_TRUE(PosLines(db(), saleNo(2), Pc).isEmpty());

    ClearPos(db(), Pc);
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo"_s), 0);
}

// The quantity box says what is wrong with a text that is no quantity.
TEST(PosQuantityText, SaysWhatIsWrongWithTheText) {
    const QString notWhole = u"输入的不是整数！请检查。"_s;
    const struct {
        const char16_t* text;
        qint64 quantity;
        QString refusal;
    } cases[] = {
        {u"12", 12, {}},
        {u" 0 ", 0, {}},
        {u"1e20", 0, notWhole},
        {u"1,000", 0, notWhole},
        {u"１２３", 0, notWhole},
        {u"1 2", 0, notWhole},
        {u"0.00005", 0, notWhole},
        {u"12.34567", 0, notWhole},
        {u"-", 0, notWhole},
        {u"99999999999999999999", 0, u"输入的数量太大！请检查。"_s},
        {u"-3", 0, u"商品数量不能小于零！"_s},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const PosQuantityText read = ReadPosQuantity(text);
        EXPECT_EQ(read.refusal ? read.refusal->text : QString(), c.refusal);
        if (!read.refusal) {
            EXPECT_EQ(read.quantity, c.quantity);
        }
        EXPECT_EQ(read.negative, text == u"-3"_s);
    }
}

// A line figure or a sale total the file cannot keep exactly (a REAL holds
// four places up to 549755813887.9999) is refused before it is written: the
// line keeps its figures, and the sale writes nothing.
TEST_F(PosTest, FiguresBeyondWhatTheFileKeepsAreRefusedBeforeAnyWrite) {
    const qint64 a = enter(u"A"_s);
    const qint64 g = enter(u"G1"_s);
    const Currency huge = money("99999999.9999");
    ASSERT_FALSE(SetPosPrice(db(), a, huge));
    // 99999999.9999 at 99999999.9999 % is 10^14: refused, as is 10^11 x 10.
    EXPECT_THROW(SetPosDiscount(db(), a, huge), MoneyOverflow);
    SetPosPrice(db(), g, money("100000000000"));
    EXPECT_THROW(SetPosQuantity(db(), g, 10, u"总仓"_s), MoneyOverflow);
    EXPECT_THROW(SetPosPrice(db(), g, money("549755813888")), MoneyOverflow);
    // Three factors of 64 bits pass even a 128-bit product.
    EXPECT_THROW(PosLineAmount(INT64_MAX, Currency::fromRaw(INT64_MAX), Currency::fromRaw(INT64_MAX)),
                 MoneyOverflow);
    QList<PosLine> lines = PosLines(db(), saleNo(1), Pc);
    EXPECT_EQ(lines[0].zk, Currency(100));
    EXPECT_EQ(lines[0].zje, huge);
    EXPECT_EQ(lines[1].sl, 1);
    EXPECT_EQ(lines[1].zje, money("100000000000"));

    // Each line may be kept; their sum may not.
    SetPosPrice(db(), a, money("450000000000"));
    const QString before = snapshot();
    EXPECT_THROW(savePosSale(db(), sale()), MoneyOverflow);
    EXPECT_EQ(snapshot(), before);
    // A line whose amount an earlier program wrapped round is not sold either.
    db().exec(u"update temp_xsinfo set dj=99999999.9999, zje=155325592625044.8384 where id=?"_s, {a});
    EXPECT_THROW(savePosSale(db(), sale()), MoneyOverflow);
    SetPosPrice(db(), a, money("999"));
    SetPosPrice(db(), g, money("1999"));
    EXPECT_EQ(savePosSale(db(), sale()).total, Currency(2998));
}

// A held order kept from before tills kept their own is every till's until
// one takes it back: another till's clean-up never removes it, and once
// taken back it is that till's to add to, clear and sell.
TEST_F(PosTest, RowsWithoutAComputerAreClearedOnlyByTheTillThatTookThemOver) {
    const QString other = u"PC-B"_s;
    db().exec(u"insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id, ghs) "
              u"values (?, 'P1', 'P1', 999, 1, 100, 999, 'B', '甲')"_s,
              {saleNo(7)});
    db().exec(u"insert into gdinfo (xsid, spmcinfo) values (?, '品名：P1  串号：B，')"_s, {saleNo(7)});
    ClearPos(db(), other);
    EXPECT_EQ(HeldOrderCount(db(), Pc), 1);
    EXPECT_EQ(PosLines(db(), saleNo(7), Pc).size(), 1);

    TakeOverPosSale(db(), saleNo(7), Pc);
    enter(u"A"_s, saleNo(7));
    ClearPos(db(), other);
    EXPECT_EQ(HeldOrderCount(db(), other), 0);
    EXPECT_EQ(PosLines(db(), saleNo(7), other).size(), 0);
    ASSERT_EQ(PosLines(db(), saleNo(7), Pc).size(), 2);
    const PosSaved saved = savePosSale(db(), sale(saleNo(7)));
    EXPECT_EQ(db().count(u"select count(*) from xsinfo where xsid=? and ch_id in ('A', 'B')"_s, {saved.billNo}),
              2);

    // The till's own clean-up takes what it took over.
    db().exec(u"insert into gdinfo (xsid, spmcinfo) values (?, '旧挂单')"_s, {saleNo(9)});
    TakeOverPosSale(db(), saleNo(9), Pc);
    ClearPos(db(), Pc);
    EXPECT_EQ(db().count(u"select count(*) from gdinfo"_s), 0);
}

// A held order from before tills kept their own is listed on two tills; both
// take it back at one moment and one of them gets it. The other, whose list
// still shows it, deletes it: nothing of the winner's goes, and the winner
// sells exactly the lines that were held.
TEST_F(PosTest, AHeldOrderTakenBackByAnotherTillIsNotDeletedByTheLoser) {
    const QString other = u"PC-B"_s;
    db().execScript(uR"(
        insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id, ghs)
            values ('XS201810090007', 'P1', 'P1', 999, 1, 100, 999, 'A', '甲');
        insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id, ghs)
            values ('XS201810090007', 'P1', 'P1', 999, 1, 100, 999, 'B', '甲');
        insert into gdinfo (xsid, spmcinfo) values ('XS201810090007', '品名：P1  串号：A，品名：P1  串号：B，');
    )"_s);
    ASSERT_EQ(saleNo(7), u"XS201810090007"_s);
    const qint64 id = one(u"select id from gdinfo"_s).integer(u"id");
    ASSERT_EQ(db().query(HeldOrdersSql, {other}).size(), 1);
    ASSERT_EQ(db().query(HeldOrdersSql, {Pc}).size(), 1);

    // Both take it back at one moment; this till's write lands first.
    TakeOverPosSale(db(), saleNo(7), Pc);
    TakeOverPosSale(db(), saleNo(7), other);
    ASSERT_EQ(PosLines(db(), saleNo(7), Pc).size(), 2);
    EXPECT_TRUE(PosLines(db(), saleNo(7), other).isEmpty());

    // The loser deletes it from the list it read before: refused, nothing goes.
    const QString before = snapshot();
    EXPECT_FALSE(DeleteHeldOrder(db(), id, other));
    EXPECT_EQ(snapshot(), before);
    // A row no longer there is not deleted either.
    EXPECT_FALSE(DeleteHeldOrder(db(), id + 100, other));

    // The winner sells both handsets; then its own delete of a held order
    // it still has works.
    const PosSaved saved = savePosSale(db(), sale(saleNo(7)));
    EXPECT_EQ(
        db().count(u"select count(*) from xsinfo where xsid=? and ch_id in ('A', 'B')"_s, {saved.billNo}), 2);
    enter(u"C"_s, saleNo(8));
    ASSERT_TRUE(HoldSale(db(), hold(saleNo(8))));
    EXPECT_TRUE(DeleteHeldOrder(db(), one(u"select id from gdinfo"_s).integer(u"id"), Pc));
    EXPECT_EQ(db().count(u"select count(*) from gdinfo"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo"_s), 0);
}

// Two tills enter the same handset at the same moment, over and over: one
// gets the line and the other is told the handset is on a sale already.
TEST_F(PosTest, TwoTillsEnteringOneHandsetAtOnceGiveItOneLine) {
    const std::unique_ptr<Db> tills[] = {db().another(), db().another()};
    const QStringList pcs = {u"PC-A"_s, u"PC-B"_s};
    std::atomic<int> ready{0};
    std::atomic<int> round{-1};
    constexpr int Rounds = 60;
    int added[Rounds][2] = {};
    auto till = [&](int t) {
        Db& own = *tills[t];
        PosContext ctx = context();
        ctx.computer = pcs[t];
        for (int r = 0; r < Rounds; ++r) {
            ++ready;
            while (round.load() < r)
                std::this_thread::yield();
            added[r][t] = EnterPosItem(own, ctx, u"A"_s).kind == PosEntryResult::Kind::Added;
        }
    };
    std::thread one(till, 0), two(till, 1);
    for (int r = 0; r < Rounds; ++r) {
        while (ready.load() < 2 * (r + 1))
            std::this_thread::yield();
        db().exec(u"delete from temp_xsinfo"_s);
        round = r;
        // Both tills have entered once the line is there and neither is still busy.
        while (ready.load() < 2 * (r + 2) && r + 1 < Rounds)
            std::this_thread::yield();
        if (r + 1 < Rounds) {
            SCOPED_TRACE(r);
            EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo where ch_id='A'"_s), 1);
            EXPECT_EQ(added[r][0] + added[r][1], 1);
        }
    }
    one.join();
    two.join();
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo where ch_id='A'"_s), 1);
}

// Another computer's save takes the handset out of stock while the till's
// entry waits for the write lock: the till finds it gone under the lock.
TEST_F(PosTest, AHandsetSoldWhileTheTillWaitsForTheLockIsNotEntered) {
    const auto other = db().another();
    auto saving = std::make_unique<Transaction>(*other);
    other->exec(u"delete from spch where ch_id='A'"_s);
    PosEntryResult r;
    const auto own = db().another();
    std::thread till([&] { r = EnterPosItem(*own, context(), u"A"_s); });
    // Long enough for the till to look the handset up and wait on the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    saving->commit();
    till.join();
    EXPECT_NE(r.kind, PosEntryResult::Kind::Added);
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo where ch_id='A'"_s), 0);
}

// Two computers run a till each on one file: each lists, holds, clears and
// sells its own working lines and held orders, though both show the same
// next number; rows from before tills kept their own are every till's.
TEST_F(PosTest, TwoTillsKeepTheirOwnLinesAndHeldOrders) {
    const QString other = u"PC-B"_s;
    auto on = [&](const QString& pc, const QString& no) {
        PosContext c = context(no);
        c.computer = pc;
        return c;
    };
    enter(u"A"_s, saleNo(1));
    ASSERT_EQ(HoldSale(db(), hold(saleNo(1))), saleNo(2));
    // The other till starts on the same number: this till's held order is not its own.
    EXPECT_EQ(NextPosSaleNo(db(), Oct9, other), saleNo(1));
    EXPECT_EQ(HeldOrderCount(db(), other), 0);
    ASSERT_EQ(EnterPosItem(db(), on(other, saleNo(1)), u"B"_s).kind, PosEntryResult::Kind::Added);
    // A handset waits on one sale of one till at a time: the other till is
    // told which computer's sale holds it.
    EXPECT_EQ(EnterPosItem(db(), on(other, saleNo(2)), u"A"_s).refusal.text,
              StrandedSerialText(Pc, saleNo(1)));
    EXPECT_TRUE(StrandedSerialText(Pc, saleNo(1)).contains(u"电脑“"_s + Pc + u"”"_s));
    // On this till, the cashier is told where it waits and how to bring it up.
    EXPECT_EQ(EnterPosItem(db(), context(saleNo(2)), u"A"_s).refusal.text, SerialElsewhereText(saleNo(1), true));
    EXPECT_EQ(PosLines(db(), saleNo(1), other).size(), 1);
    EXPECT_EQ(PosLines(db(), saleNo(1), Pc).front().chId, u"A"_s);

    // The other till opened and closed again: this till's held sale stays.
    ClearPos(db(), other);
    EXPECT_TRUE(PosLines(db(), saleNo(1), other).isEmpty());
    EXPECT_EQ(HeldOrderCount(db(), Pc), 1);
    ASSERT_EQ(PosLines(db(), saleNo(1), Pc).size(), 1);

    // The other till holds a sale of its own and sells another under 0001.
    ASSERT_EQ(EnterPosItem(db(), on(other, saleNo(1)), u"B"_s).kind, PosEntryResult::Kind::Added);
    PosHold h = hold(saleNo(1));
    h.computer = other;
    ASSERT_EQ(HoldSale(db(), h), saleNo(2));
    ASSERT_EQ(EnterPosItem(db(), on(other, saleNo(2)), u"C"_s).kind, PosEntryResult::Kind::Added);
    PosSale theirs = sale(saleNo(2));
    theirs.computerName = other;
    EXPECT_EQ(savePosSale(db(), theirs).billNo, saleNo(2));
    const Result mine = db().query(HeldOrdersSql, {Pc});
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.rows.front().text(u"spmcinfo"), u"品名：P1  串号：A，"_s);
    EXPECT_EQ(db().query(HeldOrdersSql, {other}).size(), 1);

    // This till sells its held 0001; the other till's held 0001 stays.
    EXPECT_EQ(savePosSale(db(), sale(saleNo(1))).billNo, saleNo(1));
    EXPECT_EQ(HeldOrderCount(db(), Pc), 0);
    EXPECT_EQ(HeldOrderCount(db(), other), 1);
    EXPECT_EQ(PosLines(db(), saleNo(1), other).front().chId, u"B"_s);

    // A held order kept from before tills kept their own shows on both.
    db().exec(u"insert into gdinfo (xsid, spmcinfo) values (?, '旧挂单')"_s, {saleNo(7)});
    EXPECT_EQ(HeldOrderCount(db(), Pc), 1);
    EXPECT_EQ(HeldOrderCount(db(), other), 2);
}

// Sale 0001 held with A; B entered on 0002; 0001 taken back; another
// computer saves 0001, so this checkout goes to 0002. What this till kept
// under 0002 (B, held or not) moves on to a free number: none of its lines
// stays under a saved bill, and B is still on the screen or in the list.
TEST_F(PosTest, ABumpedCheckoutLeavesNoLineUnderASavedNumber) {
    receive(u"甲"_s, {{u"P1"_s, "800", 1, u"E"_s}, {u"P1"_s, "800", 1, u"F"_s}});
    const struct {
        bool heldB;
        const char16_t *a, *b;
    } cases[] = {{false, u"A", u"B"}, {true, u"E", u"F"}};
    for (const auto& c : cases) {
        const bool heldB = c.heldB;
        SCOPED_TRACE(heldB ? "B held" : "B on the screen");
        const QString one = NextPosSaleNo(db(), Oct9, Pc);
        const int n = one.right(4).toInt();
        enter(QString::fromUtf16(c.a), one);
        const QString two = *HoldSale(db(), hold(one));
        ASSERT_EQ(two, saleNo(n + 1));
        enter(QString::fromUtf16(c.b), two);
        if (heldB) {
            ASSERT_TRUE(HoldSale(db(), hold(two)));
        }

        PosContext theirs = context(one);
        theirs.computer = u"PC-B"_s;
        ASSERT_EQ(EnterPosItem(db(), theirs, u"G1"_s).kind, PosEntryResult::Kind::Added);
        PosSale s = sale(one);
        s.computerName = theirs.computer;
        ASSERT_EQ(savePosSale(db(), s).billNo, one);

        const PosSaved saved = savePosSale(db(), sale(one));
        EXPECT_EQ(saved.billNo, two);
        EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo where xsid in (select xsid from xsd)"_s), 0);
        EXPECT_EQ(db().count(u"select count(*) from gdinfo where xsid in (select xsid from xsd)"_s), 0);
        const QString moved = saleNo(n + 2);
        const QList<PosLine> lines = PosLines(db(), moved, Pc);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.front().chId, QString::fromUtf16(c.b));
        EXPECT_EQ(IsHeld(db(), moved, Pc), heldB);
        // Held, B waits in the list and the screen goes on past it; not
        // held, the screen shows B under its new number.
        EXPECT_EQ(saved.nextSaleNo, heldB ? saleNo(n + 3) : moved);
        EXPECT_EQ(savePosSale(db(), sale(moved)).billNo, moved);
    }
}

// 0001 held with A, 0002 held with B, C entered on 0003 and left unheld;
// 0001 taken back and, its number taken by another computer, sold as 0002.
// The held B moves on to a number of its own: it does not take in C.
TEST_F(PosTest, AMovedHeldOrderKeepsExactlyTheLinesThatWereHeld) {
    enter(u"A"_s, saleNo(1));
    ASSERT_EQ(HoldSale(db(), hold(saleNo(1))), saleNo(2));
    enter(u"B"_s, saleNo(2));
    ASSERT_EQ(HoldSale(db(), hold(saleNo(2))), saleNo(3));
    enter(u"C"_s, saleNo(3));
    PosContext theirs = context(saleNo(1));
    theirs.computer = u"PC-B"_s;
    ASSERT_EQ(EnterPosItem(db(), theirs, u"G1"_s).kind, PosEntryResult::Kind::Added);
    PosSale s = sale(saleNo(1));
    s.computerName = theirs.computer;
    ASSERT_EQ(savePosSale(db(), s).billNo, saleNo(1));

    ASSERT_EQ(savePosSale(db(), sale(saleNo(1))).billNo, saleNo(2));

    const Result held = db().query(HeldOrdersSql, {Pc});
    ASSERT_EQ(held.size(), 1);
    const QString moved = held.rows.front().text(u"xsid");
    EXPECT_NE(moved, saleNo(3));
    const QList<PosLine> heldLines = PosLines(db(), moved, Pc);
    ASSERT_EQ(heldLines.size(), 1);
    EXPECT_EQ(heldLines.front().chId, u"B"_s);
    const QList<PosLine> screen = PosLines(db(), saleNo(3), Pc);
    ASSERT_EQ(screen.size(), 1);
    EXPECT_EQ(screen.front().chId, u"C"_s);
    // Taken back and sold, the held order sells B alone.
    EXPECT_EQ(savePosSale(db(), sale(moved)).billNo, moved);
    EXPECT_EQ(db().scalar(u"select group_concat(ch_id) from xsinfo where xsid=?"_s, {moved}).toString(),
              u"B"_s);
}

// A handset of this till's sale is sold by another computer under the
// sale's number: the checkout is refused naming it, and the lines stay.
// Under whatever number they were left (a till that ended without closing,
// a number this computer's own sales-out then takes), the till's next sale
// shows the lines that wait on no held order, no row of the till stays under
// a number saved on its computer, and entering a handset of this till's
// that is not on the sale shown says where it is and what to do.
TEST_F(PosTest, TheTillsOwnLinesComeBackWhereverTheyWere) {
    receive(u"甲"_s, {{u"P1"_s, "800", 1, u"E"_s}, {u"P1"_s, "800", 1, u"F"_s}});
    const auto sellOut = [&](const QString& computer, const shop::Goods& goods) {
        SalesHeader h;
        h.billNo = NextBillNo(db(), SalesNo, Oct9);
        h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, Oct9);
        h.date = Oct9;
        h.customer = u"王五"_s;
        h.warehouse = u"总仓"_s;
        h.handler = u"李四"_s;
        h.paymentMode = PayCash.toString();
        h.saleType = SaleRetail;
        h.computerName = computer;
        h.operatorName = u"系统管理员"_s;
        return saveSalesOut(
                   db(), h,
                   shop::InsertDrafts(db(), computer, u"xsinfo", u"dj", h.billNo, {goods}, u", ghs"_s, {u"甲"_s}))
            .billNo;
    };
    const auto serials = [&](const QString& no) {
        QStringList out;
        for (const PosLine& l : PosLines(db(), no, Pc))
            out << l.chId;
        return out;
    };
    const qint64 a = enter(u"A"_s);
    enter(u"C"_s);
    EXPECT_EQ(sellOut(u"PC-B"_s, {u"P1"_s, "999", 1, u"A"_s}), saleNo(1));
    try {
        savePosSale(db(), sale());
        ADD_FAILURE() << "sold A twice";
    } catch (const SaveRefused& e) {
        EXPECT_TRUE(e.text().contains(u"“A”"_s)) << e.text().toStdString();
    }
    EXPECT_EQ(serials(saleNo(1)), (QStringList{u"A"_s, u"C"_s}));

    // The till ended without closing: its next screen shows them.
    const QString next = OpenPosSale(db(), Oct9, Pc);
    EXPECT_EQ(next, saleNo(2));
    EXPECT_EQ(serials(next), (QStringList{u"A"_s, u"C"_s}));
    EXPECT_EQ(EnterPosItem(db(), context(next), u"C"_s).refusal.text, u"该串号的商品已经输入了！"_s);
    DeletePosLine(db(), a);
    EXPECT_EQ(savePosSale(db(), sale(next)).billNo, next);

    // B held under 0003, E waiting under 0004: each is told where it is.
    enter(u"B"_s, saleNo(3));
    ASSERT_EQ(HoldSale(db(), hold(saleNo(3))), saleNo(4));
    enter(u"E"_s, saleNo(4));
    EXPECT_EQ(EnterPosItem(db(), context(saleNo(4)), u"B"_s).refusal.text, SerialElsewhereText(saleNo(3), true));
    EXPECT_EQ(EnterPosItem(db(), context(saleNo(3)), u"E"_s).refusal.text, SerialElsewhereText(saleNo(4), false));
    EXPECT_TRUE(SerialElsewhereText(saleNo(3), true).contains(u"F7"_s));

    // This computer's sales-out takes 0003, then 0004: the held order and
    // the waiting lines move on, whole.
    EXPECT_EQ(sellOut(Pc, {u"P1"_s, "999", 1, u"F"_s}), saleNo(3));
    EXPECT_EQ(sellOut(Pc, {u"G1"_s, "1999", 1}), saleNo(4));
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo t where exists (select 1 from xsinfo i where "
                         u"i.xsid_bak=t.xsid||t.computer)"_s),
              0);
    EXPECT_EQ(db().count(u"select count(*) from gdinfo g where exists (select 1 from xsinfo i where "
                         u"i.xsid_bak=g.xsid||g.computer)"_s),
              0);
    const Result held = db().query(HeldOrdersSql, {Pc});
    ASSERT_EQ(held.size(), 1);
    const QString heldNo = held.rows.front().text(u"xsid");
    EXPECT_EQ(serials(heldNo), QStringList{u"B"_s});
    const QString shown = OpenPosSale(db(), Oct9, Pc);
    EXPECT_NE(shown, heldNo);
    EXPECT_EQ(serials(shown), QStringList{u"E"_s});
    EXPECT_EQ(savePosSale(db(), sale(shown)).billNo, shown);
    EXPECT_EQ(savePosSale(db(), sale(heldNo)).billNo, heldNo);
    EXPECT_EQ(db().count(u"select count(*) from temp_xsinfo"_s), 0);
}

// ---- the ticket, held until the sale is in the books

const QString TicketPrinter = u"小票机"_s;

// A print system that holds jobs, as the till sees it: what it was asked to
// release and cancel, on which printer, a job it cannot answer for, and
// what it lists (or that it gives no list). A job it released or cancelled
// leaves its list.
struct FakeJobs {
    QStringList released, cancelled, printers, unanswered;
    QString gone;
    QList<ListedJob> queue;
    bool lists = true;
    HeldJobs jobs() {
        const auto answer = [this](QStringList& done) {
            return [this, &done](const QString& job, const QString& printer) {
                printers << printer;
                if (unanswered.contains(job))
                    throw std::runtime_error("打印系统 3 秒内没有回应");
                if (job == gone)
                    return u"打印系统里已经没有这个挂起的任务。"_s;
                done << job;
                queue.removeIf([&](const ListedJob& j) { return SameJobId(j.id, job); });
                return QString();
            };
        };
        return {answer(released), answer(cancelled), [this] {
                    if (!lists)
                        throw std::runtime_error("无法查看打印队列：打印服务没有运行。");
                    return queue;
                }};
    }
    // Takes the ticket held as `job`, listed under its title.
    std::optional<TicketHandOver> handOver(const QString& job, QStringList* handed = nullptr,
                                           QStringList* titles = nullptr) {
        TicketHandOver t;
        t.printer = TicketPrinter;
        t.submit = [=, this](const PosSaved& s, const QString& title) {
            if (handed)
                *handed << s.billNo;
            if (titles)
                *titles << title;
            queue.append({job, title});
            return job;
        };
        return t;
    }
    // A note of `checkout`'s ticket held as `job`, listed under its title.
    HeldTicket held(const QString& job, const QString& no, const QString& checkout) {
        queue.append({job, TicketJobTitle(Pc, checkout)});
        return {job, no, no + Pc, checkout, {}};
    }
};

// The ticket is released only once the sale is committed; a save that fails
// after the ticket was handed over cancels it, and a ticket the print system
// did not release stays noted until the next checkout releases it. Every
// job is released or cancelled on the printer it was handed to, and its
// title names the till and the checkout.
TEST_F(PosTest, ATicketIsReleasedOnlyForACommittedSale) {
    TicketBook book(db(), Pc, program.dir());
    FakeJobs ps;
    QStringList handed, titles;
    // Noted, by its checkout, from before the hand-over until it is
    // released: a till killed in between leaves it to the next settling.
    HeldJobs watched = ps.jobs();
    QStringList notedAtRelease;
    watched.release = [&, release = watched.release](const QString& job, const QString& printer) {
        for (const HeldTicket& t : book.tickets())
            notedAtRelease << t.checkout + u' ' + t.billNo + u' ' + t.printer;
        return release(job, printer);
    };

    enter(u"A"_s);
    TicketedSale sold =
        savePosSaleWithTicket(db(), sale(), book, watched, ps.handOver(u"小票机-1"_s, &handed, &titles));
    const QString first = sold.saved.checkout;
    EXPECT_EQ(db().scalar(u"select jzid from xsd where xsid=?"_s, {saleNo(1)}).toString(), first);
    EXPECT_EQ(notedAtRelease, QStringList{first + u' ' + saleNo(1) + u" 小票机"_s});
    EXPECT_EQ(handed, QStringList{saleNo(1)});
    EXPECT_EQ(titles, QStringList{TicketJobTitle(Pc, first)});
    EXPECT_EQ(ps.released, QStringList{u"小票机-1"_s});
    EXPECT_TRUE(sold.notReleased.isEmpty());
    EXPECT_TRUE(book.tickets().isEmpty());
    EXPECT_FALSE(QFile::exists(book.path()));

    // The book cannot be written: nothing is handed over, nothing saved.
    enter(u"B"_s, saleNo(2));
    const QString before = snapshot();
    ASSERT_TRUE(QDir().mkpath(book.path()));
    EXPECT_THROW(savePosSaleWithTicket(db(), sale(saleNo(2)), book, ps.jobs(), ps.handOver(u"小票机-2"_s, &handed)),
                 std::runtime_error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(handed, QStringList{saleNo(1)});
    ASSERT_TRUE(QDir().rmdir(book.path()));

    // Handed over, then the commit fails (a constraint checked only then):
    // the job is cancelled, the note struck.
    db().execScript(uR"(
        pragma foreign_keys = on;
        create temp table late_parent (id integer primary key);
        create temp table late_child (p integer references late_parent (id) deferrable initially deferred);
        create temp trigger late_check after insert on xsd begin insert into late_child values (1); end;
    )"_s);
    EXPECT_THROW(savePosSaleWithTicket(db(), sale(saleNo(2)), book, ps.jobs(), ps.handOver(u"小票机-2"_s)), DbError);
    db().execScript(u"drop trigger late_check; pragma foreign_keys = off;"_s);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ps.cancelled, QStringList{u"小票机-2"_s});
    EXPECT_TRUE(book.tickets().isEmpty());

    // Saved, but the print system does not answer the release: noted, and
    // released by the next checkout, which also cancels a job of a sale
    // that never reached the books.
    ps.unanswered = {u"小票机-3"_s};
    sold = savePosSaleWithTicket(db(), sale(saleNo(2)), book, ps.jobs(), ps.handOver(u"小票机-3"_s));
    EXPECT_EQ(sold.saved.billNo, saleNo(2));
    EXPECT_FALSE(sold.notReleased.isEmpty());
    EXPECT_TRUE(sold.stillHeld);
    ASSERT_EQ(book.tickets().size(), 1);
    EXPECT_EQ(book.tickets().front().job, u"小票机-3"_s);
    EXPECT_EQ(book.tickets().front().key, saleNo(2) + Pc);
    EXPECT_EQ(book.tickets().front().checkout, sold.saved.checkout);
    book.note(ps.held(u"小票机-9"_s, saleNo(9), NewCheckoutId()));
    ps.unanswered.clear();
    enter(u"C"_s, saleNo(3));
    savePosSaleWithTicket(db(), sale(saleNo(3)), book, ps.jobs(), std::nullopt);
    EXPECT_EQ(ps.released, (QStringList{u"小票机-1"_s, u"小票机-3"_s}));
    EXPECT_EQ(ps.cancelled, (QStringList{u"小票机-2"_s, u"小票机-9"_s}));
    EXPECT_TRUE(book.tickets().isEmpty());
    EXPECT_EQ(ps.printers,
              (QStringList{TicketPrinter, TicketPrinter, TicketPrinter, TicketPrinter, QString()}));
    EXPECT_TRUE(ps.queue.isEmpty());

    // The print system no longer holds the ticket it was handed: it will
    // never print, and is not kept for a next time.
    ps.gone = u"小票机-4"_s;
    enter(u"G1"_s, saleNo(4));
    sold = savePosSaleWithTicket(db(), sale(saleNo(4)), book, ps.jobs(), ps.handOver(u"小票机-4"_s));
    EXPECT_EQ(sold.saved.billNo, saleNo(4));
    EXPECT_FALSE(sold.notReleased.isEmpty());
    EXPECT_FALSE(sold.stillHeld);
    EXPECT_TRUE(book.tickets().isEmpty());
}

// A till killed after the print system took its ticket and before it noted
// the job's id, or whose hand-over went unanswered, leaves only the note of
// its checkout: the next settling finds the job by its title in the print
// system's list and releases it when that checkout saved its sale, cancels
// it when not; a note whose job the list does not hold stays until the
// cashier is told; without a list the note stays. Each checkout has an identity of its own, also
// after a save that never committed, so a later checkout's sale never
// releases a killed one's ticket.
TEST_F(PosTest, AJobWhoseIdWasNeverReadIsFoundByItsTitle) {
    TicketBook book(db(), Pc, program.dir());
    FakeJobs ps;
    enter(u"A"_s);
    // An unanswered hand-over: the print system may hold the ticket all the
    // same. Its checkout was noted before the hand-over, and stays noted.
    QStringList notedAtHandOver;
    EXPECT_THROW(savePosSaleWithTicket(db(), sale(), book, ps.jobs(),
                                       TicketHandOver{TicketPrinter,
                                                      [&](const PosSaved& s, const QString& title) -> QString {
                                                          for (const HeldTicket& t : book.tickets())
                                                              notedAtHandOver << t.job + u'/' + t.checkout;
                                                          EXPECT_EQ(title, TicketJobTitle(Pc, s.checkout));
                                                          ps.queue.append({u"7"_s, title});
                                                          throw TicketMayBeQueued("没有回应");
                                                      }}),
                 TicketMayBeQueued);
    ASSERT_EQ(book.tickets().size(), 1);
    const QString unanswered = book.tickets().front().checkout;
    EXPECT_EQ(notedAtHandOver, QStringList{u"/"_s + unanswered});

    // Tills killed once the print system took the ticket, before the job's
    // id was noted: one before its commit, one after it.
    struct Killed {};
    const auto killed = [&](const QString& job, bool committed) {
        PosSale s = sale();
        s.checkout = NewCheckoutId();
        book.note({{}, s.saleNo, DraftKey(s.saleNo, Pc), s.checkout, TicketPrinter});
        try {
            savePosSale(db(), s, [&](const PosSaved& saved) {
                ps.queue.append({job, TicketJobTitle(Pc, saved.checkout)});
                if (!committed)
                    throw Killed{};
            });
        } catch (const Killed&) {
        }
        return s.checkout;
    };
    const QString rolledBack = killed(u"8"_s, false);
    const QString committed = killed(u"9"_s, true);
    // Each checkout has an identity of its own, also after one that never
    // committed: the sale in the books is the last one's alone.
    EXPECT_EQ(QSet<QString>({unanswered, rolledBack, committed}).size(), 3);
    EXPECT_EQ(db().scalar(u"select jzid from xsd where xsid=?"_s, {saleNo(1)}).toString(), committed);
    // Another till's job of the same number is not this till's.
    ps.queue.append({u"10"_s, TicketJobTitle(u"PC-B"_s, committed)});
    // A second job under the committed checkout's title is none of its sale's.
    ps.queue.append({u"11"_s, TicketJobTitle(Pc, committed)});
    // A note whose job never reached the print system.
    const QString neverHanded = NewCheckoutId();
    book.note({{}, saleNo(5), saleNo(5) + Pc, neverHanded, TicketPrinter});
    ASSERT_EQ(book.tickets().size(), 4);

    // No list: every note stays.
    ps.lists = false;
    EXPECT_EQ(SettleTicketBook(db(), book, ps.jobs()).stayed.size(), 4);
    EXPECT_EQ(book.tickets().size(), 4);
    EXPECT_TRUE(ps.released.isEmpty() && ps.cancelled.isEmpty());
    ps.lists = true;
    const SettledTickets settled = SettleTicketBook(db(), book, ps.jobs());
    EXPECT_EQ(settled.stayed.size(), 1);
    ASSERT_EQ(settled.unlisted.size(), 1);
    EXPECT_EQ(settled.unlisted.front().note.checkout, neverHanded);
    EXPECT_FALSE(settled.unlisted.front().saleSaved);
    EXPECT_EQ(ps.released, QStringList{u"9"_s});
    EXPECT_EQ(ps.cancelled, (QStringList{u"7"_s, u"8"_s, u"11"_s}));
    TicketsTold(book, settled);
    EXPECT_TRUE(book.tickets().isEmpty());
}

// The print system's list leaves out held tickets: one whose release after
// the commit was not answered (the cashier was told it would print at the
// next checkout), one of a till killed after its commit, its sale saved
// under the next number, and one of a sale never saved. None of their notes
// is struck unseen: each settling names them, with the number the sale was
// saved under, until the cashier has been told; a job the list shows again
// meanwhile is settled as any other.
TEST_F(PosTest, ATicketTheListLeavesOutIsToldBeforeItsNoteGoes) {
    TicketBook book(db(), Pc, program.dir());
    FakeJobs ps;
    enter(u"A"_s);
    ps.unanswered = {u"小票机-1"_s};
    const TicketedSale first = savePosSaleWithTicket(db(), sale(), book, ps.jobs(), ps.handOver(u"小票机-1"_s));
    ASSERT_TRUE(first.stillHeld);
    ps.unanswered.clear();

    db().exec(u"insert into xsd (xsid) values (?)"_s, {saleNo(3)});
    enter(u"C"_s, saleNo(3));
    PosSale killed = sale(saleNo(3));
    killed.checkout = NewCheckoutId();
    book.note({{}, killed.saleNo, DraftKey(killed.saleNo, Pc), killed.checkout, TicketPrinter});
    EXPECT_EQ(savePosSale(db(), killed).billNo, saleNo(4));
    const QString never = NewCheckoutId();
    book.note({{}, saleNo(9), saleNo(9) + Pc, never, TicketPrinter});
    ps.queue.clear();

    const struct {
        QString checkout, billNo;
        bool saved;
    } expected[] = {{first.saved.checkout, saleNo(1), true}, {killed.checkout, saleNo(4), true}, {never, saleNo(9), false}};
    for (int settling = 0; settling < 2; ++settling) {
        SCOPED_TRACE(settling);
        const SettledTickets settled = SettleTicketBook(db(), book, ps.jobs());
        EXPECT_EQ(settled.stayed.size(), 3);
        ASSERT_EQ(settled.unlisted.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < settled.unlisted.size(); ++i) {
            EXPECT_EQ(settled.unlisted[i].note.checkout, expected[i].checkout);
            EXPECT_EQ(settled.unlisted[i].note.billNo, expected[i].billNo);
            EXPECT_EQ(settled.unlisted[i].saleSaved, expected[i].saved);
        }
        EXPECT_EQ(book.tickets().size(), 3);
    }
    EXPECT_TRUE(ps.released.isEmpty() && ps.cancelled.isEmpty());

    // The first one's job shows up: it prints, and only the others are told.
    ps.queue.append({u"1"_s, TicketJobTitle(Pc, first.saved.checkout)});
    const SettledTickets settled = SettleTicketBook(db(), book, ps.jobs());
    EXPECT_EQ(ps.released, QStringList{u"小票机-1"_s});
    ASSERT_EQ(settled.unlisted.size(), 2);
    TicketsTold(book, settled);
    EXPECT_TRUE(book.tickets().isEmpty());
    EXPECT_TRUE(SettleTicketBook(db(), book, ps.jobs()).stayed.isEmpty());
}

// The checkout's commit loses its answer and the server stays away: the
// sale may be in the books, so its ticket is neither printed nor cancelled
// but stays held and noted, and the words say what was being done, with no
// number to look for. Once the server answers, the next settling releases
// it for the sale saved, and the checkout is found saved.
TEST_F(PosTest, ATicketStaysHeldWhileItsSalesCommitIsInDoubt) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's commit (the file's is the engine's own)";
    PgProxy proxy(TestServer::shared().folder());
    proxy.start();
    Db through(ServerAddress{proxy.through(program.conninfo())});
    TicketBook book(through, Pc, program.dir());
    FakeJobs ps;
    enter(u"A"_s);
    proxy.dropAfter("commit");
    proxy.refuseNew(true);
    QString said;
    try {
        savePosSaleWithTicket(through, sale(), book, ps.jobs(), ps.handOver(u"小票机-1"_s));
        ADD_FAILURE() << "told as saved";
    } catch (const CommitInDoubt& e) {
        said = e.text();
    }
    EXPECT_TRUE(said.startsWith(u"POS 销售结账时"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(saleNo(1))) << said.toStdString();
    EXPECT_TRUE(said.contains(u"小票暂不打印"_s)) << said.toStdString();
    EXPECT_TRUE(ps.released.isEmpty() && ps.cancelled.isEmpty());
    ASSERT_EQ(book.tickets().size(), 1);
    EXPECT_EQ(book.tickets().front().job, u"小票机-1"_s);

    proxy.refuseNew(false);
    EXPECT_TRUE(SettleTicketBook(through, book, ps.jobs()).stayed.isEmpty());
    EXPECT_EQ(ps.released, QStringList{u"小票机-1"_s});
    EXPECT_TRUE(ps.cancelled.isEmpty());
    EXPECT_TRUE(book.tickets().isEmpty());
    const Db::SettledSave settled = through.settleSaveInDoubt();
    EXPECT_EQ(settled.outcome, Db::SettledSave::Outcome::Saved);
    EXPECT_TRUE(settled.words.contains(saleNo(1))) << settled.words.toStdString();
}

// The title fits what the print system's list shows of it (39 bytes): the
// checkout first, whole, its 128 bits in 22 characters; a long computer
// name is cut. A number of an older version's checkout stays as it was.
TEST(TicketJobTitle, FitsTheQueuesListWithItsCheckoutFirst) {
    const QString id = u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"_s;
    const struct {
        QString computer, checkout, title;
    } cases[] = {
        {u"TILL-P"_s, id, u"PyUE4E-JQdOaDAMF6CwzAQ 小票 TILL-P"_s},
        {u"收银台一号机"_s, id, u"PyUE4E-JQdOaDAMF6CwzAQ 小票 收银台"_s},
        {QString(64, u'a'), id, u"PyUE4E-JQdOaDAMF6CwzAQ 小票 "_s + QString(9, u'a')},
        {u"TILL-P"_s, u"57"_s, u"57 小票 TILL-P"_s},
        {u"收银台一号机收银台一号机收银台一号机"_s, u"123456"_s, u"123456 小票 收银台一号机收银"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.computer.toStdString());
        const QString title = TicketJobTitle(c.computer, c.checkout);
        EXPECT_EQ(title, c.title);
        EXPECT_LE(title.toUtf8().size(), 39);
    }
}

// A list may cut titles shorter than 39 bytes (31, as lpq's short form),
// within a character, and pads them: the ticket is known as long as its
// checkout shows whole and the rest agrees as far as it goes. A title of
// the earlier form, checkout after "小票 ", is known too. One cut within
// the checkout, or no title, that agrees as far as it goes cannot tell.
TEST(TicketJobTitle, IsKnownFromWhatACutListShows) {
    const QString id = u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"_s;
    const QString named = u"PyUE4E-JQdOaDAMF6CwzAQ"_s;
    // A title cut to `bytes` by a list, as its bytes read back.
    const auto cut = [](const QString& title, int bytes) {
        return QString::fromUtf8(title.toUtf8().left(bytes)) + u"     "_s;
    };
    const QString mine = TicketJobTitle(u"收银台一号机"_s, id);
    using enum ListedTitle;
    const struct {
        const char* name;
        QString listed;
        ListedTitle read;
    } cases[] = {
        {"whole", mine, Mine},
        {"cut at 31", cut(mine, 31), Mine},
        {"cut within a character", cut(mine, 32), Mine},
        {"cut to the checkout", cut(mine, 22), Mine},
        {"cut within the checkout", cut(mine, 21), Unclear},
        {"cut at 16", cut(mine, 16), Unclear},
        {"another checkout", TicketJobTitle(u"收银台一号机"_s, NewCheckoutId()), Other},
        {"another checkout cut at 31", cut(TicketJobTitle(u"收银台一号机"_s, NewCheckoutId()), 31), Other},
        {"another checkout cut at 16", cut(TicketJobTitle(u"收银台一号机"_s, NewCheckoutId()), 16), Other},
        {"another computer", TicketJobTitle(u"POS-2"_s, id), Other},
        {"the checkout's bits within another title", u"x"_s + named, Other},
        {"no title", QString(), Unclear},
        {"the earlier form", u"小票 "_s + named + u" 收银台"_s, Mine},
        {"the earlier form cut at 31", cut(u"小票 "_s + named + u" 收银台"_s, 31), Mine},
        {"the earlier form cut within the checkout", cut(u"小票 "_s + named, 28), Unclear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadTicketJobTitle(c.listed, u"收银台一号机"_s, id), c.read);
    }
    // No checkout (a note of an older version) is known by no title.
    EXPECT_EQ(ReadTicketJobTitle(u"手机销售小票打印"_s, u"收银台一号机"_s, {}), Other);
    EXPECT_EQ(ReadTicketJobTitle({}, u"收银台一号机"_s, {}), Other);
}

// A till killed after noting its ticket and before its commit, started
// again while the print system does not answer: the killed attempt's job
// stays noted. The next sale on the till takes the same number (the killed
// one never reached the books) and sells another handset. Once the print
// system answers, the killed attempt's job is cancelled, not printed for
// that sale; a job whose own checkout saved its sale is still released,
// also when it waited.
TEST_F(PosTest, AHeldTicketIsReleasedOnlyForTheSaleItWasMadeFor) {
    TicketBook book(db(), Pc, program.dir());
    FakeJobs ps;
    struct Killed {};
    enter(u"A"_s);
    EXPECT_THROW(
        savePosSale(
            db(), sale(),
            [&](const PosSaved& s) {
                book.note({u"小票机-1"_s, s.billNo, DraftKey(s.billNo, Pc), s.checkout, TicketPrinter});
                ps.queue.append({u"1"_s, TicketJobTitle(Pc, s.checkout)});
                throw Killed{};
            }),
        Killed);
    ASSERT_EQ(book.tickets().size(), 1);
    ps.unanswered = {u"小票机-1"_s};
    EXPECT_EQ(SettleTicketBook(db(), book, ps.jobs()).stayed.size(), 1);

    // The cashier takes A off, enters B and sells without a ticket, then
    // sells C with one whose release is not answered either.
    ClearPos(db(), Pc);
    enter(u"B"_s);
    EXPECT_EQ(savePosSaleWithTicket(db(), sale(), book, ps.jobs(), std::nullopt).saved.billNo, saleNo(1));
    enter(u"C"_s, saleNo(2));
    ps.unanswered << u"小票机-2"_s;
    const TicketedSale sold =
        savePosSaleWithTicket(db(), sale(saleNo(2)), book, ps.jobs(), ps.handOver(u"小票机-2"_s));
    EXPECT_EQ(sold.saved.billNo, saleNo(2));
    EXPECT_FALSE(sold.notReleased.isEmpty());
    ASSERT_EQ(book.tickets().size(), 2);

    ps.unanswered.clear();
    EXPECT_TRUE(SettleTicketBook(db(), book, ps.jobs()).stayed.isEmpty());
    EXPECT_EQ(ps.cancelled, QStringList{u"小票机-1"_s});
    EXPECT_EQ(ps.released, QStringList{u"小票机-2"_s});
    EXPECT_TRUE(book.tickets().isEmpty());
    EXPECT_EQ(QSet<QString>(ps.printers.begin(), ps.printers.end()), QSet<QString>{TicketPrinter});
}

// Settling: a job whose sale its own checkout saved is released; one whose
// number another sale took (another computer's, or a later checkout of this
// till) is cancelled; one the print system no longer lists stays until the
// cashier is told, and one the print system does not answer for stays for
// the next time. A job
// noted by an older version, which kept no checkout, cannot be told from
// another's job of that id: its note is struck and the job left alone.
TEST_F(PosTest, SettlingReleasesTicketsOfSavedSalesOnly) {
    enter(u"A"_s);
    const QString mine = savePosSale(db(), sale()).checkout;
    PosSale theirs = sale(saleNo(2));
    theirs.computerName = u"PC-B"_s;
    EnterPosItem(db(), {saleNo(2), u"总仓"_s, u"李四"_s, Cashier, u"PC-B"_s}, u"B"_s);
    const QString other = savePosSale(db(), theirs).checkout;
    enter(u"C"_s, saleNo(3));
    savePosSale(db(), sale(saleNo(3)));
    db().exec(u"update xsd set jzid=null where xsid=?"_s, {saleNo(3)}); // as an older version saved it

    TicketBook book(db(), Pc, program.dir());
    const auto key = [](int n) { return saleNo(n) + Pc; };
    FakeJobs ps;
    book.note(ps.held(u"J1"_s, saleNo(1), mine));
    book.note(ps.held(u"J2"_s, saleNo(2), u"killed"_s));
    book.note(ps.held(u"J3"_s, saleNo(4), u"never-saved"_s));
    // Released already, by a till that ended before it struck it.
    book.note({u"J4"_s, saleNo(1), key(1), mine, {}});
    for (const QString& job : {u"J5"_s, u"J6"_s})
        ps.queue.append({job, u"手机销售小票打印"_s});
    book.note({u"J5"_s, saleNo(1), key(1), {}, {}});
    book.note({u"J6"_s, saleNo(3), key(3), {}, {}});
    // The checkout of another computer's sale is none of this till's.
    book.note(ps.held(u"J7"_s, saleNo(2), other));
    // Each computer keeps a book of its own.
    EXPECT_TRUE(TicketBook(db(), u"PC-B"_s, program.dir()).tickets().isEmpty());
    ps.unanswered = {u"J3"_s};
    const SettledTickets first = SettleTicketBook(db(), book, ps.jobs());
    EXPECT_EQ(first.stayed.size(), 2);
    ASSERT_EQ(first.unlisted.size(), 1);
    EXPECT_EQ(first.unlisted.front().note.job, u"J4"_s);
    EXPECT_TRUE(first.unlisted.front().saleSaved);
    EXPECT_EQ(ps.released, QStringList{u"J1"_s});
    EXPECT_EQ(ps.cancelled, (QStringList{u"J2"_s, u"J7"_s}));
    TicketsTold(book, first);
    ASSERT_EQ(book.tickets().size(), 1);
    EXPECT_EQ(book.tickets().front().job, u"J3"_s);
    ps.unanswered.clear();
    EXPECT_TRUE(SettleTicketBook(db(), book, ps.jobs()).stayed.isEmpty());
    EXPECT_EQ(ps.cancelled, (QStringList{u"J2"_s, u"J7"_s, u"J3"_s}));
    EXPECT_TRUE(book.tickets().isEmpty());
    EXPECT_EQ(ps.queue.size(), 2);
}

// A print system that lost its queue gives its job numbers again: a noted
// id its list now shows under another checkout's title is another's job
// (another computer's, or a later checkout's of this till). Neither the
// release of a saved sale's ticket nor the cancel of an unsaved one's
// touches it, and the cashier is told of both before their notes go.
TEST_F(PosTest, ANotedIdGivenAgainToAnothersJobIsLeftAlone) {
    enter(u"A"_s);
    const QString saved = savePosSale(db(), sale()).checkout;
    TicketBook book(db(), Pc, program.dir());
    book.note({u"小票机-1"_s, saleNo(1), saleNo(1) + Pc, saved, TicketPrinter});
    book.note({u"小票机-2"_s, saleNo(2), saleNo(2) + Pc, NewCheckoutId(), TicketPrinter});
    FakeJobs ps;
    ps.queue = {{u"1"_s, TicketJobTitle(u"PC-B"_s, NewCheckoutId())}, {u"2"_s, TicketJobTitle(Pc, NewCheckoutId())}};
    const SettledTickets settled = SettleTicketBook(db(), book, ps.jobs());
    EXPECT_TRUE(ps.released.isEmpty());
    EXPECT_TRUE(ps.cancelled.isEmpty());
    EXPECT_EQ(ps.queue.size(), 2);
    QStringList told;
    for (const UnlistedTicket& t : settled.unlisted)
        told << t.note.job + (t.saleSaved ? u" saved"_s : u" unsaved"_s);
    EXPECT_EQ(told, (QStringList{u"小票机-1 saved"_s, u"小票机-2 unsaved"_s}));
    TicketsTold(book, settled);
    EXPECT_TRUE(book.tickets().isEmpty());
}

// A print system whose list cuts titles within the checkout (to 16 bytes)
// cannot show whose a held job is: neither the saved sale's ticket nor the
// one of a sale never saved (its id never read) is released or cancelled;
// both stay noted and are told, each with the jobs it may be and whether it
// is to print. A cut title that differs is none of them, and a note whose
// job the list does not hold is told as such. Once the list shows the titles
// whole, they are settled as any others.
TEST_F(PosTest, AJobTheListCannotTellStaysNotedAndIsTold) {
    enter(u"A"_s);
    const QString saved = savePosSale(db(), sale()).checkout;
    const QString unsaved = NewCheckoutId();
    TicketBook book(db(), Pc, program.dir());
    book.note({u"小票机-1"_s, saleNo(1), saleNo(1) + Pc, saved, TicketPrinter});
    book.note({{}, saleNo(2), saleNo(2) + Pc, unsaved, TicketPrinter});
    book.note({u"小票机-3"_s, saleNo(3), saleNo(3) + Pc, NewCheckoutId(), TicketPrinter});
    const QList<ListedJob> whole = {{u"1"_s, TicketJobTitle(Pc, saved)},
                                    {u"2"_s, TicketJobTitle(Pc, unsaved)},
                                    {u"4"_s, TicketJobTitle(Pc, NewCheckoutId())}};
    FakeJobs ps;
    for (const ListedJob& j : whole)
        ps.queue.append({j.id, QString::fromUtf8(j.title.toUtf8().left(16))});

    const SettledTickets cut = SettleTicketBook(db(), book, ps.jobs());
    EXPECT_TRUE(ps.released.isEmpty());
    EXPECT_TRUE(ps.cancelled.isEmpty());
    EXPECT_EQ(cut.stayed.size(), 3);
    ASSERT_EQ(cut.unlisted.size(), 1);
    EXPECT_EQ(cut.unlisted.front().note.job, u"小票机-3"_s);
    TicketsTold(book, cut);
    const struct {
        QString checkout;
        bool saleSaved;
        QString job;
    } told[] = {{saved, true, u"1"_s}, {unsaved, false, u"2"_s}};
    ASSERT_EQ(cut.unclear.size(), qsizetype(std::size(told)));
    for (qsizetype i = 0; i < cut.unclear.size(); ++i) {
        const UnclearTicket& t = cut.unclear[i];
        EXPECT_EQ(t.note.checkout, told[i].checkout);
        EXPECT_EQ(t.saleSaved, told[i].saleSaved);
        ASSERT_EQ(t.jobs.size(), 1);
        EXPECT_EQ(t.jobs.front().id, told[i].job);
    }
    QStringList noted;
    for (const HeldTicket& t : book.tickets())
        noted << t.checkout;
    EXPECT_EQ(noted, (QStringList{saved, unsaved}));

    ps.queue = whole;
    const SettledTickets shown = SettleTicketBook(db(), book, ps.jobs());
    EXPECT_TRUE(shown.stayed.isEmpty());
    EXPECT_TRUE(shown.unclear.isEmpty());
    EXPECT_EQ(ps.released, QStringList{u"小票机-1"_s});
    EXPECT_EQ(ps.cancelled, QStringList{u"2"_s});
    EXPECT_TRUE(book.tickets().isEmpty());
}

TEST_F(PosTest, StatementsUseIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QStringList statements = TracedStatements(db(), [&] {
        EXPECT_FALSE(CheckPosWarehouse(db(), u"总仓"_s));
        enter(u"A"_s);
        enter(u"G1"_s);
        ASSERT_TRUE(HoldSale(db(), hold(saleNo(1))));
        const QString checkout = savePosSale(db(), sale()).checkout;
        // A held ticket is settled by its checkout.
        TicketBook book(db(), Pc, program.dir());
        FakeJobs ps;
        book.note(ps.held(u"J1"_s, saleNo(1), checkout));
        SettleTicketBook(db(), book, ps.jobs());
        EXPECT_EQ(ps.released, QStringList{u"J1"_s});
    });
    for (const QString& sql : statements) {
        // The name-or-code search is a "like" on both, which no index serves;
        // it is bounded by the warehouse's holdings. The picker's serial check
        // stops at the first serial of the goods item and supplier.
        if (sql.contains(u"like"_s))
            continue;
        if (sql.contains(u"from spch where spbh=? and ghs=?"_s)) {
            const Result plan = db().query(u"EXPLAIN QUERY PLAN "_s + sql, QVariantList(sql.count(u'?')));
            EXPECT_TRUE(plan.rows.front().text(u"detail").contains(u"idx_spch_spbh_ghs"_s));
            continue;
        }
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
    }
}

} // namespace
