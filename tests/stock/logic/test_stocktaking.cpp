/*
 * Exercises a stocktaking from the counted draft line through saving the bill to removing it
 * again, against a small stock set up before each test. header() supplies the bill's head, count()
 * plays the dialog by writing a draft line with the book quantity it saw, and saveStocktaking is
 * then given the ids of those lines. A save adds counted minus book to the holding in sprkinfo and
 * to the goods total in kcxx; removal takes that difference back. Cases that must be refused
 * compare table snapshots from before and after, so a refusal has to leave them exactly as they
 * were.
 */
#include "app/logic/dm.h"
#include "support/logic/pgserver.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billno.h"
#include "sales/logic/sales_save.h"
#include "stock/logic/stocktaking_lines.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/stocktaking_save.h"
#include "support/logic/billdrafts.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

// Bill numbers carry the date, so expected texts such as PD201810090001 change along with this
// value.
const QDate Oct9(2018, 10, 9);
// Part of the draft key: a saved line is expected to keep bill number plus this name in pddh_bak.
const QString Pc = u"PC-A"_s;

// Phone P1 from supplier S1: 5 in 主仓 (serial X1 among them) and 3 in 分仓,
// 8 in all, at a cost price of four decimals; earphones G1 3 in 主仓.
class StocktakingTest : public ::testing::Test {
protected:
    // The figures depend on one another. The total of 8 for P1 is its 5 and 3 in the two
    // warehouses, and the single spch row is what the refusal texts report as one serial number in
    // 主仓. RefusalsWriteNothing empties the stock tables and calls this again between its cases.
    void SetUp() override {
        db().execScript(uR"(
            insert into ckxx (ckmc, pyjm) values ('主仓', 'ZC'), ('分仓', 'FC');
            insert into khxx (khmc, pyjm) values ('王五', 'WW');
            insert into kcxx (spbh, spmc, dw, kcsl, cbj) values ('P1', '手机甲', '台', 8, 12.3456),
                ('G1', '耳机', '个', 3, 6);
            insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) values
                ('P1', '手机甲', '充电器', '黑', '深圳', '台', 5, '主仓', 'S1'),
                ('P1', '手机甲', '充电器', '黑', '深圳', '台', 3, '分仓', 'S1'),
                ('G1', '耳机', '', '白', '东莞', '个', 3, '主仓', 'S1');
            insert into spch (spbh, spmc, ch_id, rq, ck, ghs) values ('P1', '手机甲', 'X1', '2018-10-01', '主仓', 'S1');
            insert into spzhd (bj, djlx, djh, kdrq, ch_id, ghs, spbh) values ('rk', '入库单', 'RK1', '2018-10-01', 'X1', 'S1', 'P1');
        )"_s);
    }

    Db& db() { return program.db(); }

    // The blanks around warehouse, taker and remark are deliberate: the saved bill is expected to
    // hold them trimmed. Asking for a number does not reserve it, so two headers made before a
    // save show the same one, which several tests rely on.
    StocktakingHeader header(const QString& warehouse = u" 主仓 "_s) {
        StocktakingHeader h;
        h.billNo = NextBillNo(db(), StocktakingNo, Oct9);
        h.date = Oct9;
        h.warehouse = warehouse;
        h.taker = u" 张三"_s;
        h.remark = u" 月末 "_s;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    // The holding of `code` in the warehouse counted as the dialog does; returns the line's id.
    qint64 count(const StocktakingHeader& h, const QString& code, qint64 counted,
                 const QString& warehouse = u"主仓"_s) {
        return countOn(db(), Pc, h, code, counted, warehouse);
    }
    // The same on the connection of the computer `pc`.
    qint64 countOn(Db& on, const QString& pc, const StocktakingHeader& h, const QString& code, qint64 counted,
                   const QString& warehouse = u"主仓"_s) {
        // The holding must exist, as the row is read without a check. The supplier is not part of
        // the search, which suits the fixture because it has one supplier per goods item and
        // warehouse.
        const auto r = on.first(u"select sprkinfo.*, kcxx.cbj from sprkinfo, kcxx where sprkinfo.spbh=? "
                                  u"and sprkinfo.ck=? and kcxx.spbh=sprkinfo.spbh"_s,
                                  {code, warehouse});
        StocktakingPick p;
        p.billNo = h.billNo;
        // The key joins number and computer, so two computers showing the same bill number keep
        // their draft lines apart.
        p.draftKey = DraftKey(h.billNo, pc);
        p.warehouse = warehouse;
        p.spbh = code;
        p.spmc = r->text(u"spmc");
        p.ghs = r->text(u"ghs");
        p.cost = r->money(u"cbj");
        // The book quantity is fixed here, at counting time. Whatever the tests do to sprkinfo
        // afterwards leaves it alone, and the save works from counted minus this figure.
        p.book = r->integer(u"rksl");
        p.counted = counted;
        return addStocktakingDraft(on, p);
    }

    // The quantities as set up, again for the next case.
    void restock() {
        // The order of the branches matters: G1 becomes 3 in whichever warehouse it lies before
        // the warehouse is looked at, so the extra G1 holding that one test adds in 分仓 gets 3 as
        // well. Draft lines and bills stay; a caller that needs them gone deletes them itself.
        db().execScript(
            u"update sprkinfo set rksl=case when spbh='G1' then 3 when ck='主仓' then 5 else 3 end; "
            u"update kcxx set kcsl=case spbh when 'P1' then 8 else 3 end;"_s);
    }

    qint64 total(const QString& code) {
        return db().first(u"select kcsl from kcxx where spbh=?"_s, {code})->integer(u"kcsl");
    }
    // A missing holding reads as -999, which no case expects and which cannot be mistaken for the
    // -1 that the case tables use for a refusal.
    qint64 held(const QString& code, const QString& warehouse = u"主仓"_s) {
        const auto r = db().first(u"select rksl from sprkinfo where spbh=? and ck=?"_s, {code, warehouse});
        return r ? r->integer(u"rksl") : -999;
    }

    // Tables a stocktaking must leave as they are, and those it writes.
    QString untouched() { return TablesSnapshot(db(), {"spch", "spzhd", "ghsyfyt", "ghsyfkinfo"}); }
    QString written() { return TablesSnapshot(db(), {"kcxx", "sprkinfo", "pddinfo", "pdd"}); }
    // Compared as one text before and after a refused save or removal, so a change in stock,
    // serials, bills or draft lines shows up.
    QString everything() { return untouched() + written(); }

    // The test framework builds a new fixture object for each test, so stock, ids and bill numbers
    // start afresh between tests but carry over between the cases of a loop within one.
    TempProgram program;
};

// The cost is rounded to cents first and multiplied afterwards: 12.3456 becomes 12.35, and 3
// counted against 5 gives -2 and -24.70, where the unrounded cost would give -24.69. Halves go to
// the even cent, so 10.005 becomes 10.00. A book of -2 counted as 0 is a gain of 2.
TEST_F(StocktakingTest, ACountFixesItsCostAndGainOrLoss) {
    const struct {
        const char* name;
        QString cost;
        qint64 book, counted;
        QString cbj;
        qint64 yksl;
        QString ykje;
    } cases[] = {
        {"shortage on a cost of four decimals", u"12.3456"_s, 5, 3, u"12.35"_s, -2, u"-24.70"_s},
        {"gain", u"6"_s, 3, 7, u"6.00"_s, 4, u"24.00"_s},
        {"as booked", u"6"_s, 3, 3, u"6.00"_s, 0, u"0.00"_s},
        {"a half cent goes to the even cent", u"10.005"_s, 0, 1, u"10.00"_s, 1, u"10.00"_s},
        {"a held quantity below zero", u"1.5"_s, -2, 0, u"1.50"_s, 2, u"3.00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StocktakingCount n = CountOf(*Currency::parse(c.cost), c.book, c.counted);
        EXPECT_EQ(n.cost.toString2(), c.cbj);
        EXPECT_EQ(n.difference(), c.yksl);
        EXPECT_EQ(n.value().toString2(), c.ykje);
    }
}

// Another computer's receipt, or the removal of one, may move the goods
// item's cost between the listing and the save: the gain or loss is worth
// what the goods are worth as the count is saved.
TEST_F(StocktakingTest, AGainOrLossIsValuedAtTheCostInForceWhenSaved) {
    const StocktakingHeader h = header();
    const qint64 id = count(h, u"P1"_s, 3);
    // The draft was priced at 12.35. The save has to read the new cost, round it to 10.42 and
    // value the shortage of 2 at -20.84 instead of the draft's -24.70.
    db().exec(u"update kcxx set cbj=10.4217 where spbh='P1'"_s);
    saveStocktaking(db(), h, {id});
    const auto line = db().first(u"select cbj, yksl, ykje from pddinfo where id=?"_s, {id});
    EXPECT_EQ(line->money(u"cbj").toString(), u"10.42"_s);
    EXPECT_EQ(line->integer(u"yksl"), -2);
    EXPECT_EQ(line->money(u"ykje").toString2(), u"-20.84"_s);
}

// P1 is booked at 5 and counted at 3, so the save takes 2 from the holding (5 to 3) and 2 from the
// total (8 to 6), while the 3 in 分仓 stay. Removal adds the same 2 back and deletes both the bill
// and its line.
TEST_F(StocktakingTest, ApplyingCorrectsTotalAndHoldingAndRemovalRestoresThem) {
    const StocktakingHeader h = header();
    const qint64 id = count(h, u"P1"_s, 3);
    const auto draft = db().first(u"select * from pddinfo where id=?"_s, {id});
    EXPECT_EQ(draft->money(u"cbj").toString(), u"12.35"_s);
    EXPECT_EQ(draft->integer(u"kcsl"), 5);
    EXPECT_EQ(draft->integer(u"pdsl"), 3);
    EXPECT_EQ(draft->integer(u"yksl"), -2);
    EXPECT_EQ(draft->money(u"ykje").toString2(), u"-24.70"_s);
    EXPECT_EQ(draft->text(u"ck"), u"主仓"_s);

    // Taken after the draft line is written, so the later comparison covers the save alone.
    const QString others = untouched();
    // Kept as text to notice a change in any decimal: the line stores the rounded 12.35, but the
    // goods item must keep its own four-decimal cost.
    const QString cost = db().scalar(u"select cbj from kcxx where spbh='P1'"_s).toString();
    const QString no = saveStocktaking(db(), h, {id});
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(no, u"PD201810090001"_s);
    EXPECT_EQ(total(u"P1"_s), 6);
    EXPECT_EQ(held(u"P1"_s), 3);
    EXPECT_EQ(held(u"P1"_s, u"分仓"_s), 3);
    EXPECT_EQ(db().scalar(u"select cbj from kcxx where spbh='P1'"_s).toString(), cost);
    EXPECT_EQ(untouched(), others);
    const auto bill = db().first(u"select * from pdd"_s);
    EXPECT_EQ(bill->text(u"pddh"), no);
    EXPECT_EQ(bill->text(u"pdck"), u"主仓"_s);
    EXPECT_EQ(bill->text(u"pdr"), u"张三"_s);
    EXPECT_EQ(bill->text(u"bz"), u"月末"_s);
    EXPECT_EQ(bill->text(u"pdrq"), u"2018-10-09"_s);
    const auto saved = db().first(u"select * from pddinfo where id=?"_s, {id});
    EXPECT_EQ(saved->text(u"pddh"), no);
    EXPECT_EQ(saved->text(u"pddh_bak"), no + Pc);
    EXPECT_EQ(saved->text(u"pdr"), u"张三"_s);
    EXPECT_EQ(saved->text(u"czy"), u"系统管理员"_s);

    removeStocktaking(db(), no);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(total(u"P1"_s), 8);
    EXPECT_EQ(held(u"P1"_s), 5);
    EXPECT_EQ(db().count(u"select count(*) from pdd"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from pddinfo"_s), 0);
}

// Removing an old count takes its gain out of the quantity held now; what
// was sold since cannot be taken out, nor the handsets still held.
TEST_F(StocktakingTest, RemovingAnOldCountTakesItsGainOutOfWhatIsHeldNow) {
    // A removal passes if what is held now, less the gain, still covers the serial numbers. G1
    // counted at 5 over 3 gained 2: with 3 held, 1 remains; with 0 held it is refused. P1 counted
    // at 6 over 5 gained 1: the 1 still held is the handset with a serial, so nothing can come
    // out.
    const struct {
        const char* name;
        const char* code;
        qint64 counted, heldSince; // the count, and the holding when it is removed
        qint64 heldAfter;          // -1: refused
        QString message;
    } cases[] = {
        {"part of the gain sold", "G1", 5, 3, 1, {}},
        {"all of it sold", "G1", 5, 0, -1,
         u"商品“耳机”（编号：G1）在仓库“主仓”中供货商“S1”的库存为0（其中串号0个），冲回盘盈数量2后将不足，"
         u"不能删除本盘点单！"_s},
        {"only the handset left", "P1", 6, 1, -1,
         u"商品“手机甲”（编号：P1）在仓库“主仓”中供货商“S1”的库存为1（其中串号1个），冲回盘盈数量1后将不足，"
         u"不能删除本盘点单！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restock();
        const QString code = QString::fromLatin1(c.code);
        const StocktakingHeader h = header();
        const QString no = saveStocktaking(db(), h, {count(h, code, c.counted)});
        // After the save the holding equals the count, so in the first case 5 - 3 = 2 are sold.
        // Holding and total are both lowered by it to keep them in step.
        const qint64 sold = held(code) - c.heldSince;
        db().exec(u"update sprkinfo set rksl=rksl-? where spbh=? and ck='主仓'"_s, {sold, code});
        db().exec(u"update kcxx set kcsl=kcsl-? where spbh=?"_s, {sold, code});
        const qint64 totalBefore = total(code);
        const QString before = everything();
        try {
            removeStocktaking(db(), no);
            EXPECT_EQ(held(code), c.heldAfter);
            EXPECT_EQ(total(code), totalBefore - (c.heldSince - c.heldAfter));
        } catch (const SaveRefused& e) {
            // Both outcomes are pinned down without a separate failure call: a refusal in a case
            // meant to pass fails here, and a removal in a case meant to be refused fails above,
            // where the holding is compared with -1.
            EXPECT_EQ(c.heldAfter, -1);
            EXPECT_EQ(e.text(), c.message);
            EXPECT_EQ(everything(), before);
            // A refused removal leaves bill and line on file, so they are cleared by hand before
            // the next case counts.
            db().exec(u"delete from pddinfo where pddh=?"_s, {no});
            db().exec(u"delete from pdd where pddh=?"_s, {no});
        }
    }
}

TEST_F(StocktakingTest, RemovalLeavesAnotherComputersDraftUnderTheSameNumberAlone) {
    const StocktakingHeader h = header();
    const QString no = saveStocktaking(db(), h, {count(h, u"G1"_s, 5)});
    // Another computer shows the same number and has counted a loss.
    StocktakingPick p;
    p.billNo = no;
    // Same number, other computer. If removal picked up this line too, it would put the loss of 1
    // back, and P1 would show a total of 9 and a holding of 6 instead of 8 and 5.
    p.draftKey = DraftKey(no, u"PC-B"_s);
    p.warehouse = u"主仓"_s;
    p.spbh = u"P1"_s;
    p.spmc = u"手机甲"_s;
    p.ghs = u"S1"_s;
    p.cost = Currency(12);
    p.book = 5;
    p.counted = 4;
    addStocktakingDraft(db(), p);
    removeStocktaking(db(), no);
    EXPECT_EQ(held(u"G1"_s), 3);
    EXPECT_EQ(total(u"P1"_s), 8);
    EXPECT_EQ(held(u"P1"_s), 5);
    EXPECT_EQ(db().count(u"select count(*) from pddinfo where pddh_bak=?"_s, {p.draftKey}), 1);
}

// A count is applied as its difference from the book it was taken against;
// another computer may sell from the holding between the count and its save
// (or a restore may take the holding back in time). A loss may take out no
// more than is held then, beyond the handsets, which a count leaves alone.
TEST_F(StocktakingTest, ALossTakesOnlyWhatIsStillHeld) {
    // The holding afterwards is what the sale left plus counted minus book. G1 counted at 1 of 3
    // loses 2: after a sale of 1 that gives 3 - 1 - 2 = 0, after a sale of 3 it cannot be taken. A
    // gain of 1 still goes onto an empty holding. P1 may fall to 1, its one serial number, but not
    // to 0.
    const struct {
        const char* name;
        const char* code;
        qint64 counted, soldMeanwhile;
        qint64 heldAfter; // -1: refused
        QString message;
    } cases[] = {
        {"all of it sold", "G1", 1, 3, -1,
         u"商品“耳机”（编号：G1）在仓库“主仓”中供货商“S1”的库存为0（其中串号0个），扣除盘亏数量2后将不足，"
         u"不能执行盘点！"_s},
        {"part of it sold, the loss still held", "G1", 1, 1, 0, {}},
        {"a gain after all of it sold", "G1", 4, 3, 1, {}},
        {"down to the handset", "P1", 1, 0, 1, {}},
        {"below the handset", "P1", 0, 0, -1,
         u"商品“手机甲”（编号：P1）在仓库“主仓”中供货商“S1”的库存为5（其中串号1个），扣除盘亏数量5后将不足，"
         u"不能执行盘点！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused case leaves its draft line behind and its number unused. The next case would
        // be shown the same number, and counting the same goods again would be turned down as
        // already selected.
        db().exec(u"delete from pddinfo"_s);
        restock();
        const QString code = QString::fromLatin1(c.code);
        const StocktakingHeader h = header();
        const qint64 id = count(h, code, c.counted);
        // The sale falls between count and save, and goes through the sales module's own save so
        // that holding and total drop as they do in use. Cases with 0 skip it.
        if (c.soldMeanwhile > 0) {
            SalesHeader sale;
            sale.billNo = NextBillNo(db(), SalesNo, Oct9);
            sale.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, Oct9);
            sale.date = Oct9;
            sale.customer = u"王五"_s;
            sale.warehouse = u"主仓"_s;
            sale.handler = u"李四"_s;
            sale.paymentMode = PayCash.toString();
            sale.saleType = SaleRetail;
            sale.computerName = u"PC-B"_s;
            sale.operatorName = u"系统管理员"_s;
            saveSalesOut(db(), sale,
                         shop::InsertDrafts(db(), sale.computerName, u"xsinfo", u"dj", sale.billNo,
                                            {{code, "20", c.soldMeanwhile}}, u", ghs"_s, {u"S1"_s}));
        }
        // Read after the sale, so the expected change of the total is the count's own effect and
        // does not include the goods sold.
        const qint64 totalBefore = total(code), heldBefore = held(code);
        const QString before = everything();
        try {
            saveStocktaking(db(), h, {id});
            EXPECT_EQ(held(code), c.heldAfter);
            EXPECT_EQ(total(code), totalBefore + (c.heldAfter - heldBefore));
        } catch (const SaveRefused& e) {
            EXPECT_EQ(c.heldAfter, -1);
            EXPECT_EQ(e.text(), c.message);
            EXPECT_EQ(everything(), before);
        }
        EXPECT_FALSE(db().inTransaction());
    }
}

// Two computers count one holding: the count saved second was taken
// against a book the first one changed, and both differences would be
// applied. It is refused and changes nothing, so that it is counted again;
// a count of another holding, or one saved before the line was counted,
// leaves it to go through as counted.
TEST_F(StocktakingTest, ACountOfTheSameHoldingSavedMeanwhileOnAnotherComputerIsRefused) {
    const struct {
        const char* name;
        const char* code;
        const char* warehouse;
        qint64 counted;
        bool beforeTheLine; // the other computer saved before this line was counted
        qint64 heldAfter;   // -1: refused
    } cases[] = {
        {"a loss meanwhile", "G1", "主仓", 2, false, -1},
        {"a gain meanwhile", "G1", "主仓", 5, false, -1},
        {"before the line was counted", "G1", "主仓", 2, true, 2},
        {"another goods item", "P1", "主仓", 4, false, 3 - 1},
        {"the same goods in another warehouse", "G1", "分仓", 2, false, 3 - 1},
    };
    // Gives G1 a second holding for the last case. The 0 is replaced by 3 when restock() runs at
    // the start of each case.
    db().exec(u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('G1', '耳机', 0, '分仓', 'S1')"_s);
    // A second connection plays the other computer. The link owns it and must outlive the loop,
    // because the reference below points into it.
    const auto otherLink = db().another();
    Db& other = *otherLink;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"delete from pddinfo"_s);
        db().exec(u"delete from pdd"_s);
        // The refusal text names PD201810090001 in each refused case, so numbering has to start
        // over: saved bills and the djxh rows go along with the lines.
        db().exec(u"delete from djxh"_s);
        restock();
        // This computer counts G1 at 2 of 3 in 主仓: a loss of 1.
        const StocktakingHeader h = header();
        // The header is made while no bill of this case is saved, so both computers show the same
        // number. The other one saves first and gets it.
        const auto otherCount = [&] {
            StocktakingHeader b = header(QString::fromUtf8(c.warehouse));
            b.computerName = u"PC-B"_s;
            saveStocktaking(other, b,
                            {countOn(other, b.computerName, b, QString::fromLatin1(c.code), c.counted,
                                     QString::fromUtf8(c.warehouse))});
        };
        // Saved before this line is counted, the other bill has already brought the holding to 2.
        // This count then sees a book of 2, its difference is 0, and the save passes with 2 still
        // held.
        if (c.beforeTheLine)
            otherCount();
        const qint64 id = count(h, u"G1"_s, 2);
        if (!c.beforeTheLine)
            otherCount();
        const QString before = everything();
        try {
            saveStocktaking(db(), h, {id});
            EXPECT_EQ(held(u"G1"_s), c.heldAfter);
        } catch (const SaveRefused& e) {
            EXPECT_EQ(c.heldAfter, -1);
            EXPECT_EQ(e.text(),
                      u"商品“耳机”（编号：G1）在仓库“主仓”中供货商“S1”的库存在本明细盘点之后已被库存盘点单"
                      u"“PD201810090001”盘点，请删除该明细后重新盘点，不能执行盘点！"_s);
            EXPECT_EQ(everything(), before);
        }
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(StocktakingTest, RefusalsWriteNothing) {
    // Each row spoils one thing between count and save and names the exact message for it. The
    // warehouse goes into the bill's head, while the line is counted in 主仓 regardless, which is
    // how the mismatch case arises. A warehouse of one blank counts as none chosen.
    const struct {
        const char* name;
        QString warehouse;
        QString before; // what happens after the count, before applying
        QString message;
    } cases[] = {
        {"the holding removed", u"主仓"_s, u"delete from sprkinfo where spbh='P1' and ck='主仓'"_s,
         u"商品“手机甲”（编号：P1）在仓库“主仓”中没有供货商“S1”的库存记录，不能执行盘点！"_s},
        {"the holding twice", u"主仓"_s,
         u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('P1', '手机甲', 0, '主仓', 'S1')"_s,
         u"商品“手机甲”（编号：P1）在仓库“主仓”中供货商“S1”的库存记录有2条，不能执行盘点！"_s},
        {"the goods item removed", u"主仓"_s, u"delete from kcxx where spbh='P1'"_s,
         u"商品“手机甲”（编号：P1）在商品库存资料中不存在，不能执行盘点！"_s},
        {"counted in another warehouse",
         u"分仓"_s,
         {},
         u"盘点明细商品“手机甲”（编号：P1）不是在仓库“分仓”中盘点的，请删除该明细后重新选取！"_s},
        {"a line without its warehouse", u"主仓"_s, u"update pddinfo set ck=null"_s,
         u"盘点明细商品“手机甲”（编号：P1）不是在仓库“主仓”中盘点的，请删除该明细后重新选取！"_s},
        {"no warehouse", u" "_s, {}, u"请选择要盘点的仓库！"_s},
        {"an unknown warehouse", u"后仓"_s, {}, u"所填写的仓库不存在！"_s},
        {"the line gone", u"主仓"_s, u"delete from pddinfo"_s,
         u"盘点明细（id 1）已不存在，请重新打开盘点单。"_s},
        {"the id names another count's saved line after a restore", u"主仓"_s,
         u"update pddinfo set pddh='PD201810080001', pddh_bak='PD201810080001PC-B', pdrq='2018-10-08'"_s,
         u"盘点明细（id 1）已不存在，请重新打开盘点单。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"delete from pddinfo"_s);
        const StocktakingHeader h = header(c.warehouse);
        const qint64 id = count(h, u"P1"_s, 3);
        // Two of the messages name id 1, so the emptied table has to hand out that id again. If it
        // did not, the message comparisons would fail for the wrong reason, hence the stop here.
        ASSERT_EQ(id, 1);
        if (!c.before.isEmpty())
            db().exec(c.before);
        const QString before = everything();
        try {
            saveStocktaking(db(), h, {id});
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(db().inTransaction());
        // The fixture again for the next case.
        db().execScript(u"delete from kcxx; delete from sprkinfo; delete from spch; delete from spzhd;"
                        u"delete from ckxx;"_s);
        SetUp();
    }
}

TEST_F(StocktakingTest, NoLinesAreRefused) {
    try {
        saveStocktaking(db(), header(), {});
        ADD_FAILURE() << "saved";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"还没有选择要盘点的明细商品！"_s);
    }
}

// The count was a loss of 2, so undoing it would add stock. Even so the holding's row must be
// there to take it, and removal does not create one.
TEST_F(StocktakingTest, RemovalIsRefusedWhenTheHoldingWentAway) {
    const StocktakingHeader h = header();
    const QString no = saveStocktaking(db(), h, {count(h, u"P1"_s, 3)});
    db().exec(u"delete from sprkinfo where spbh='P1' and ck='主仓'"_s);
    const QString before = everything();
    try {
        removeStocktaking(db(), no);
        ADD_FAILURE() << "removed";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(),
                  u"商品“手机甲”（编号：P1）在仓库“主仓”中没有供货商“S1”的库存记录，不能删除本盘点单！"_s);
    }
    EXPECT_EQ(everything(), before);
}

// Counts left under tomorrow's number by a program killed mid-entry join
// today's when the date moves to tomorrow: the holding is on two lines, and
// applying both would count it twice.
TEST_F(StocktakingTest, AHoldingOnTwoLinesJoinedByADateChangeIsRefused) {
    // The two counts lie under different numbers, so the check against counting a holding twice
    // does not catch them while they are entered. Against a book of 3 they are gains of 13 and 10;
    // applied together they would bring the holding to 26.
    StocktakingHeader tomorrow = header();
    tomorrow.date = Oct9.addDays(1);
    tomorrow.billNo = NextBillNo(db(), StocktakingNo, tomorrow.date);
    count(tomorrow, u"G1"_s, 16);
    const StocktakingHeader today = header();
    count(today, u"G1"_s, 13);
    MoveDraftLines(db(), StocktakingDrafts, DraftKey(today.billNo, Pc), tomorrow.billNo,
                   DraftKey(tomorrow.billNo, Pc));
    QList<qint64> ids;
    for (const Row& r : db().query(u"select id from pddinfo where pddh_bak=? order by id"_s,
                                   {DraftKey(tomorrow.billNo, Pc)})
                            .rows)
        ids << r.integer(u"id");
    // With fewer than two lines the save would not meet the duplicate at all, so the test stops
    // instead of reporting a misleading result.
    ASSERT_EQ(ids.size(), 2);
    const QString before = everything();
    try {
        saveStocktaking(db(), tomorrow, ids);
        ADD_FAILURE() << "saved";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(),
                  u"盘点明细商品“耳机”（编号：G1，供货商：S1）被盘点了两次，请删除其中一条后再执行盘点！"_s);
        EXPECT_EQ(e.caption(), u"错误"_s);
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(StocktakingTest, AFailingLastWriteLeavesNothingBehind) {
    const StocktakingHeader h = header();
    const QList<qint64> ids{count(h, u"P1"_s, 3), count(h, u"G1"_s, 4)};
    const QString before = written();
    // The trigger makes the insert of the bill's head fail as a database error, not a refusal in
    // words. What the save had already changed for the two lines, in stock as well as in pddinfo,
    // must be rolled back with it.
    db().execScript(
        u"create trigger fail before insert on pdd begin select raise(abort, 'disk full'); end;"_s);
    EXPECT_THROW(saveStocktaking(db(), h, ids), DbError);
    EXPECT_EQ(written(), before);
}

TEST_F(StocktakingTest, AHoldingIsCountedOncePerBillAndRecountedFromItsOwnValues) {
    const StocktakingHeader h = header();
    const qint64 id = count(h, u"P1"_s, 3);
    try {
        count(h, u"P1"_s, 4);
        ADD_FAILURE() << "counted twice";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"商品编号：P1，名称：手机甲 \r\n\r\n已经选中了，请直接修改其盘点数量！"_s);
        EXPECT_EQ(e.caption(), u"提醒"_s);
    }
    // The book quantity stays the one counted against, whatever the holding holds now.
    db().exec(u"update sprkinfo set rksl=1 where spbh='P1' and ck='主仓'"_s);
    // Recounting uses the stored book of 5 and cost of 12.35: 9 - 5 = 4, worth 49.40. Against the
    // 1 held now it would have been 8. A negative count is refused and adds no line.
    recountStocktakingDraft(db(), id, 9);
    const auto line = db().first(u"select * from pddinfo where id=?"_s, {id});
    EXPECT_EQ(line->integer(u"pdsl"), 9);
    EXPECT_EQ(line->integer(u"yksl"), 4);
    EXPECT_EQ(line->money(u"ykje").toString2(), u"49.40"_s);
    EXPECT_THROW(recountStocktakingDraft(db(), id, -1), SaveRefused);
    EXPECT_EQ(db().count(u"select count(*) from pddinfo"_s), 1);
}

// A count whose gain the program cannot compute (a huge count against a
// book below zero) is refused in words, whatever the cost price, and the
// line keeps its figures; the largest count against a book of 0 is taken.
TEST_F(StocktakingTest, AGainPastTheRangeIsRefusedNamingTheCount) {
    const StocktakingHeader h = header();
    const qint64 id = count(h, u"G1"_s, 3);
    // The difference INT64_MAX - (-1) is one past the range of the type. The cost of 0 shows that
    // the quantity itself is checked, since the value would come to 0 and give no sign of
    // overflow.
    for (const char* cost : {"0", "12.35"}) {
        SCOPED_TRACE(cost);
        db().exec(u"update pddinfo set kcsl=-1, cbj=%1 where id=?"_s.arg(QString::fromLatin1(cost)), {id});
        try {
            recountStocktakingDraft(db(), id, INT64_MAX);
            ADD_FAILURE() << "counted";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), u"盈亏数量太大，超出了本软件能计算的范围！没有保存，请修改盘点数量。"_s);
        }
        EXPECT_EQ(db().first(u"select pdsl from pddinfo where id=?"_s, {id})->integer(u"pdsl"), 3);
    }
    // With a book of 0 the difference is INT64_MAX itself and still fits, and the cost of 0 keeps
    // the value in range too.
    db().exec(u"update pddinfo set kcsl=0, cbj=0 where id=?"_s, {id});
    recountStocktakingDraft(db(), id, INT64_MAX);
    EXPECT_EQ(db().first(u"select yksl from pddinfo where id=?"_s, {id})->integer(u"yksl"), INT64_MAX);
}

TEST_F(StocktakingTest, LinesWithAGainOrLossOnHoldingsWithSerialsAreNamed) {
    const StocktakingHeader h = header();
    const QList<qint64> ids{count(h, u"P1"_s, 4), count(h, u"G1"_s, 1)};
    // P1 is one short (4 of 5) and has serial X1 in this warehouse, so it is named. G1 is two
    // short but has no serials.
    EXPECT_EQ(StocktakingLinesWithSerials(db(), ids, u"主仓"_s), QStringList{u"手机甲（P1）"_s});
    recountStocktakingDraft(db(), ids[0], 5); // as booked: the serials stay right
    EXPECT_EQ(StocktakingLinesWithSerials(db(), ids, u"主仓"_s), QStringList());
}

TEST_F(StocktakingTest, AShownNumberTakenMeanwhileIsReplaced) {
    const StocktakingHeader first = header();
    const StocktakingHeader second = header(); // the same number shown on another computer
    saveStocktaking(db(), first, {count(first, u"G1"_s, 3)});
    // The first save took 0001, which both headers showed. The second bill moves on to 0002, so a
    // caller must go by the returned number and not by the one in its header.
    EXPECT_EQ(saveStocktaking(db(), second, {count(second, u"P1"_s, 5)}), u"PD201810090002"_s);
}

TEST_F(StocktakingTest, SaveAndRemovalFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const StocktakingHeader h = header();
    const QList<qint64> ids{count(h, u"P1"_s, 3), count(h, u"G1"_s, 4)};
    QString no;
    // The statements are recorded from a real save and removal, so one added to either later is
    // checked without touching this test. The save runs first because the removal needs the number
    // it returns.
    QStringList statements = TracedStatements(db(), [&] { no = saveStocktaking(db(), h, ids); });
    statements << TracedStatements(db(), [&] { removeStocktaking(db(), no); });
    // The handsets of one holding are counted through an index on its goods code.
    for (const QString& sql : statements) {
        QStringList slow = SlowPlanLines(db(), sql);
        // This index is the one accepted exception. Other plan lines reported as slow fail the
        // test, with the statement printed beside them.
        slow.removeIf([](const QString& l) { return l.contains(u"INDEX idx_spch_spbh_"_s); });
        EXPECT_EQ(slow, QStringList()) << sql.toStdString();
    }
}

} // namespace
