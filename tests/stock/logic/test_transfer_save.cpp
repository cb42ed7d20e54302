/*
 * Saves and removes stock transfers on a temporary database and compares the tables before and
 * after. Picked lines are first inserted into dbinfo under a draft key; saveTransfer takes a
 * header and the ids of those lines, moves quantities in sprkinfo and serials in spch, completes
 * the lines and writes the bill to dbd. removeTransfer takes the bill number and puts the goods
 * back. Snapshots fall into two groups, tables a transfer must not touch and tables it writes, and
 * a refusal has to leave both as they were.
 */
#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"
#include "purchase/logic/billno.h"
#include "stock/logic/transfer_remove.h"
#include "stock/logic/transfer_save.h"
#include "support/logic/queryplan.h"
#include "support/logic/billdrafts.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

// A fixed date makes the bill numbers predictable: DB, then 20181009, then a running number from
// 0001.
const QDate Oct9(2018, 10, 9);
const QString Pc = u"PC-A"_s;

// Phone P1 from supplier S1: five in 主仓, two of them with serials X1 and X2
// (the others sold without serial), and three G1 without serials.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, cbj) values ('P1', '手机甲', '台', 5, 800), "
                  u"('G1', '配件乙', '个', 3, 6)"_s);
        stock();
        shop::ListNames(db(), u"ckxx", u"ckmc", {u"主仓"_s, u"分仓"_s});
        db().exec(u"insert into ghsyfyt (ghs, yfje, yf, wfje) values ('S1', 4000, 1000, 3000)"_s);
    }

    Db& db() { return program.db(); }

    // Separate from SetUp because a test that empties the tables calls it again. It only inserts,
    // so the holdings and serials have to be gone first, or they would stand there twice.
    void stock() {
        holding(u"P1"_s, u"主仓"_s, 5);
        holding(u"G1"_s, u"主仓"_s, 3);
        for (const QString& serial : {u"X1"_s, u"X2"_s})
            db().exec(u"insert into spch (spbh, spmc, ch_id, rq, ck, ghs) values ('P1', '手机甲', ?, "
                      u"'2018-10-01', '主仓', 'S1')"_s,
                      {serial});
    }

    // The supplier is fixed to S1, the only one held() looks at.
    void holding(const QString& code, const QString& warehouse, qint64 qty) {
        db().exec(u"insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) "
                  u"values (?, ?, '充电器', '黑', '深圳', '台', ?, ?, 'S1')"_s,
                  {code, code == u"P1"_s ? u"手机甲"_s : u"配件乙"_s, qty, warehouse});
    }

    // The blanks around the destination, handler and remark are deliberate: a saved bill must hold
    // 分仓, 张三 and 补货 without them.
    TransferHeader header(const QString& source = u"主仓"_s, const QString& destination = u" 分仓 "_s) {
        TransferHeader h;
        // Asking for a number does not reserve it. Two headers made before either is saved carry
        // the same one, so a test saving twice in turn makes a new header for the second save.
        h.billNo = NextBillNo(db(), TransferNo, Oct9);
        h.date = Oct9;
        h.source = source;
        h.destination = destination;
        h.handler = u" 张三"_s;
        h.remark = u" 补货 "_s;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    // A draft line as the picker leaves it; returns its id.
    qint64 line(const TransferHeader& h, const QString& code, qint64 qty, const QString& serial = {}) {
        // The goods code is also written as the name, unlike the holdings, where P1 is called 手机甲.
        // This shows whether a name found later came from the draft line or from the source
        // holding.
        db().exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, peijian, ys, dw, cd, ch_id, sl, ghs) "
                  u"values (?, ?, ?, ?, '充电器', '黑', '台', '深圳', ?, ?, 'S1')"_s,
                  {h.billNo, DraftKey(h.billNo, Pc), code, code, serial, qty});
        return db().lastInsertId();
    }

    // Returns -999 when there is no such holding, so a missing row is not mistaken for one sold
    // down to 0.
    qint64 held(const QString& code, const QString& warehouse) {
        const auto r =
            db().first(u"select rksl from sprkinfo where spbh=? and ck=? and ghs='S1'"_s, {code, warehouse});
        return r ? r->integer(u"rksl") : -999;
    }

    // The serial has to exist, as the row is used without a check; tests that delete a serial do
    // not ask for it here.
    QString serialAt(const QString& serial) {
        return db().first(u"select ck from spch where ch_id=?"_s, {serial})->text(u"ck");
    }

    // Tables a transfer must leave as they are, and those it moves goods in.
    QString untouched() { return TablesSnapshot(db(), {"kcxx", "spzhd", "ghsyfyt", "ghsyfkinfo", "khysyf"}); }
    QString moved() { return TablesSnapshot(db(), {"sprkinfo", "spch", "dbinfo", "dbd"}); }
    QString everything() { return untouched() + moved(); }

    TempProgram program;
};

TEST_F(TransferTest, ASerialMovesWithItsQuantityIntoANewHolding) {
    // Can be taken before the draft line is inserted, because dbinfo is not among these tables.
    const QString before = untouched();
    const TransferHeader h = header();
    const QString no = saveTransfer(db(), h, {line(h, u"P1"_s, 1, u"X1"_s)});

    EXPECT_EQ(no, u"DB201810090001"_s);
    EXPECT_FALSE(db().inTransaction());
    // One of five leaves the source, 5 - 1 = 4, and the destination, which had no row for P1, gets
    // one with quantity 1.
    EXPECT_EQ(held(u"P1"_s, u"主仓"_s), 4);
    EXPECT_EQ(held(u"P1"_s, u"分仓"_s), 1);
    const Row created = *db().first(u"select * from sprkinfo where ck='分仓'"_s);
    // The new holding is named P1 and not 手机甲, so its name comes from the draft line.
    EXPECT_EQ(created.text(u"spmc"), u"P1"_s);
    EXPECT_EQ(created.text(u"peijian"), u"充电器"_s);
    EXPECT_EQ(created.text(u"ys"), u"黑"_s);
    EXPECT_EQ(created.text(u"cd"), u"深圳"_s);
    EXPECT_EQ(created.text(u"dw"), u"台"_s);
    EXPECT_EQ(serialAt(u"X1"_s), u"分仓"_s);
    EXPECT_EQ(serialAt(u"X2"_s), u"主仓"_s);
    // The serial keeps its supplier and receipt date.
    EXPECT_EQ(db().count(u"select count(*) from spch where ch_id='X1' and ghs='S1' and rq='2018-10-01'"_s),
              1);

    // The header's date, handler and operator are now on the line too, and dbid_bak is the bill
    // number followed by the computer name.
    EXPECT_EQ(db().count(u"select count(*) from dbinfo where dbid=? and dbid_bak=? and dbrq='2018-10-09' "
                         u"and jsr='张三' and czy='系统管理员' and ch_id='X1' and sl=1 and ghs='S1'"_s,
                         {no, no + Pc}),
              1);
    const Row bill = *db().first(u"select * from dbd"_s);
    EXPECT_EQ(bill.text(u"dbid"), no);
    EXPECT_EQ(bill.text(u"dbrq"), u"2018-10-09"_s);
    EXPECT_EQ(bill.text(u"dcck"), u"主仓"_s);
    EXPECT_EQ(bill.text(u"drck"), u"分仓"_s);
    EXPECT_EQ(bill.text(u"jsr"), u"张三"_s);
    EXPECT_EQ(bill.text(u"bz"), u"补货"_s);
    EXPECT_EQ(bill.text(u"czy"), u"系统管理员"_s);

    // Total stock, cost, ledger and money stay as they were.
    EXPECT_EQ(untouched(), before);
}

TEST_F(TransferTest, ASecondTransferAddsToTheDestinationHolding) {
    TransferHeader h = header();
    saveTransfer(db(), h, {line(h, u"G1"_s, 1)});
    // The first number is used up by now, so the header is made again to get the next one.
    h = header();
    const QString no = saveTransfer(db(), h, {line(h, u"G1"_s, 2)});
    EXPECT_EQ(no, u"DB201810090002"_s);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 0);
    EXPECT_EQ(held(u"G1"_s, u"分仓"_s), 3);
    // The source keeps its row at 3 - 1 - 2 = 0, and the second transfer adds to the destination
    // row, 1 + 2 = 3, instead of making another.
    EXPECT_EQ(db().count(u"select count(*) from sprkinfo where spbh='G1'"_s), 2);
}

TEST_F(TransferTest, RefusalsWriteNothing) {
    // In the case of lines adding up, each line of 2 fits the holding of 3 and only the sum of 4
    // does not, so quantities have to be added per holding before they are compared. A source
    // without any holding counts as stock 0 in the message.
    const struct {
        const char* name;
        QString source, destination;
        QList<std::pair<qint64, QString>> lines; // quantity of G1 or a serial of P1
        QString message;
    } cases[] = {
        {"same warehouse", u"主仓"_s, u"主仓"_s, {{1, u"X1"_s}}, u"调出仓库与调入仓库不能相同！"_s},
        {"same warehouse with a trailing blank",
         u"主仓 "_s,
         u"主仓"_s,
         {{1, u"X1"_s}},
         u"调出仓库与调入仓库不能相同！"_s},
        {"no lines", u"主仓"_s, u"分仓"_s, {}, u"还没有选择调拨明细商品！"_s},
        {"a serial twice",
         u"主仓"_s,
         u"分仓"_s,
         {{1, u"X1"_s}, {1, u"X1"_s}},
         u"选择的调拨商品中有重复串号：X1，请检查！"_s},
        {"a serial not in the source",
         u"分仓"_s,
         u"主仓"_s,
         {{1, u"X2"_s}},
         u"串号“X2”（商品编号：P1）已不在调出仓库“分仓”中，可能已售出或调出，不能保存！"_s},
        {"lines adding up past the holding",
         u"主仓"_s,
         u"分仓"_s,
         {{2, {}}, {2, {}}},
         u"商品“G1”（编号：G1）在调出仓库“主仓”中供货商“S1”的库存为3，少于调拨数量4，不能保存！"_s},
        {"no holding in the source",
         u"分仓"_s,
         u"主仓"_s,
         {{1, {}}},
         u"商品“G1”（编号：G1）在调出仓库“分仓”中供货商“S1”的库存为0，少于调拨数量1，不能保存！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TransferHeader h = header(c.source, c.destination);
        QList<qint64> ids;
        for (const auto& [qty, serial] : c.lines)
            ids << (serial.isEmpty() ? line(h, u"G1"_s, qty) : line(h, u"P1"_s, qty, serial));
        // Taken once the draft lines exist, so the comparison also shows that a refusal keeps what
        // the user picked.
        const QString before = everything();
        try {
            saveTransfer(db(), h, ids);
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(db().inTransaction());
        // The drafts outlive the refusal and would otherwise still be there in the next case.
        db().exec(u"delete from dbinfo"_s);
    }
}

TEST_F(TransferTest, AFailingLastWriteLeavesNothingBehind) {
    const TransferHeader h = header();
    const QList<qint64> ids{line(h, u"P1"_s, 1, u"X1"_s), line(h, u"G1"_s, 2)};
    const QString before = moved();
    // Makes the insert into dbd fail, so whatever was already written to the other tables has to
    // be rolled back for the snapshots to match.
    db().execScript(
        u"create trigger fail before insert on dbd begin select raise(abort, 'disk full'); end;"_s);
    // A failing database comes through as DbError, apart from SaveRefused, which carries a message
    // about the goods.
    EXPECT_THROW(saveTransfer(db(), h, ids), DbError);
    EXPECT_EQ(moved(), before);
}

TEST_F(TransferTest, RemovingRestoresBothHoldingsAndTheSerials) {
    const TransferHeader h = header();
    // Holds the serials and the tables a transfer leaves alone. The holdings are compared by
    // quantity and row count below.
    const QString original = untouched() + TablesSnapshot(db(), {"spch"});
    const QString no = saveTransfer(db(), h, {line(h, u"P1"_s, 1, u"X1"_s), line(h, u"G1"_s, 2)});

    removeTransfer(db(), no);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(held(u"P1"_s, u"主仓"_s), 5);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 3);
    // The holdings the transfer made go with it.
    EXPECT_EQ(db().count(u"select count(*) from sprkinfo where ck='分仓'"_s), 0);
    EXPECT_EQ(untouched() + TablesSnapshot(db(), {"spch"}), original);
    EXPECT_EQ(db().count(u"select count(*) from dbd"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from dbinfo"_s), 0);
}

TEST_F(TransferTest, RemovalIsRefusedWhenTheGoodsLeftTheDestination) {
    // Each statement stands in for a sale by changing only the table in question. In the second
    // case 2 - 1 = 1 piece is left, fewer than the 2 to take back.
    const struct {
        const char* name;
        QString sql; // what happened in the destination after the transfer
        QString message;
    } cases[] = {
        {"serial sold", u"delete from spch where ch_id='X1'"_s,
         u"串号“X1”（商品编号：P1）已不在调入仓库“分仓”中，可能已售出或调出，不能删除本调拨单！"_s},
        {"quantity sold", u"update sprkinfo set rksl=rksl-1 where spbh='G1' and ck='分仓'"_s,
         u"商品“G1”（编号：G1）在调入仓库“分仓”中供货商“S1”的库存为1，少于调回数量2，不能删除本调拨单！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TransferHeader h = header();
        const QString no = saveTransfer(db(), h, {line(h, u"P1"_s, 1, u"X1"_s), line(h, u"G1"_s, 2)});
        db().exec(c.sql);
        const QString before = everything();
        try {
            removeTransfer(db(), no);
            ADD_FAILURE() << "removed";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        // Nothing may be taken back in part: when only G1 falls short, X1 stays in 分仓 although it
        // could have returned.
        EXPECT_EQ(everything(), before);
        // The fixture again for the next case.
        db().execScript(u"delete from sprkinfo; delete from spch; delete from dbinfo; delete from dbd;"_s);
        // Only the tables a transfer writes were emptied, so the goods, warehouse and supplier
        // rows from SetUp still stand.
        stock();
    }
}

TEST_F(TransferTest, RemovalLeavesAnotherComputersDraftUnderTheSameNumberAlone) {
    const TransferHeader h = header();
    const QString no = saveTransfer(db(), h, {line(h, u"G1"_s, 2)});
    // Another computer shows the same number and has picked a handset.
    db().exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, dw, ch_id, sl, ghs) "
              u"values (?, ?, 'P1', '手机甲', '台', 'X2', 1, 'S1')"_s,
              {no, DraftKey(no, u"PC-B"_s)});
    // Both lines carry this number in dbid, and only dbid_bak tells the saved one from the other
    // computer's draft. Going by dbid alone would take X2 for transferred goods and delete a line
    // still being worked on.
    removeTransfer(db(), no);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 3);
    EXPECT_EQ(held(u"P1"_s, u"主仓"_s), 5);
    EXPECT_EQ(serialAt(u"X2"_s), u"主仓"_s);
    EXPECT_EQ(db().count(u"select count(*) from dbinfo where dbid_bak=?"_s, {DraftKey(no, u"PC-B"_s)}), 1);
}

TEST_F(TransferTest, RemovalIsRefusedWhenALaterTransferMovedTheSerialOnAndBack) {
    // Makes a new header each time, so the three moves become three bills.
    auto move = [&](const QString& from, const QString& to) {
        const TransferHeader h = header(from, to);
        return saveTransfer(db(), h, {line(h, u"P1"_s, 1, u"X1"_s)});
    };
    const QString first = move(u"主仓"_s, u"分仓"_s);
    const QString back = move(u"分仓"_s, u"主仓"_s);
    // X1 now stands in 分仓 again, just where the first bill put it, so a check of its warehouse
    // alone would allow the removal. The later bills have to be looked at as well.
    move(u"主仓"_s, u"分仓"_s);
    const QString before = everything();
    try {
        removeTransfer(db(), first);
        ADD_FAILURE() << "removed";
    } catch (const SaveRefused& e) {
        // Names the second bill, the first movement after the one being removed, and not the
        // latest.
        EXPECT_EQ(e.text(),
                  u"串号“X1”（商品编号：P1）在本单之后已有库存调拨单“%1”的出入库业务，不能删除本单据！"_s.arg(
                      back));
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(serialAt(u"X1"_s), u"分仓"_s);
}

// The ledger of a handset in the destination after the transfer: sold there
// and taken back, it stands where the return put it. A receipt into the
// source the same day saved before it does not stand in the way.
TEST_F(TransferTest, RemovalIsRefusedWhenTheSerialWasSoldAndTakenBackInTheDestination) {
    const TransferHeader h = header();
    const QString no = saveTransfer(db(), h, {line(h, u"P1"_s, 1, u"X1"_s), line(h, u"P1"_s, 1, u"X2"_s)});
    // X2 gets a receipt into the source and X1 a sale and a return in the destination. The receipt
    // and the sale both have the transfer's own date, so the date does not tell which came before
    // it.
    db().exec(
        u"insert into spzhd (bj, djh, kdrq, spbh, ck, ch_id) values "
        u"('rk', 'RK1', '2018-10-09', 'P1', '主仓', 'X2'), "
        u"('xs', 'XS1', '2018-10-09', 'P1', '分仓', 'X1'), ('ts', 'TS1', '2018-10-10', 'P1', '分仓', 'X1')"_s);
    // The id -1 sorts below the ids the sale and the return get by default on the next line, which
    // marks the receipt as saved earlier.
    db().exec(u"insert into djxh (id, bj, djh) values (-1, 'rk', 'RK1')"_s);
    db().exec(u"insert into djxh (bj, djh) values ('xs', 'XS1'), ('ts', 'TS1')"_s);
    const QString before = everything();
    try {
        removeTransfer(db(), no);
        ADD_FAILURE() << "removed";
    } catch (const SaveRefused& e) {
        // Of the two later entries for X1 the earlier one, the sale, is named.
        EXPECT_EQ(e.text(),
                  u"串号“X1”（商品编号：P1）在本单之后已有销售出库单“XS1”的出入库业务，不能删除本单据！"_s);
    }
    EXPECT_EQ(everything(), before);

    // With the entries of X1 gone only the receipt of X2 is left, and the removal going through
    // proves that it is no obstacle.
    db().exec(u"delete from spzhd where ch_id='X1'"_s);
    removeTransfer(db(), no);
    EXPECT_EQ(serialAt(u"X2"_s), u"主仓"_s);
}

TEST_F(TransferTest, AShownNumberTakenMeanwhileIsReplaced) {
    const TransferHeader first = header();
    const TransferHeader second = header(); // the same number shown on another computer
    saveTransfer(db(), first, {line(first, u"G1"_s, 1)});
    // The second draft was stored under the number already taken, yet its line is found by id and
    // saved as 0002. The number that counts is the one returned, not the one in the header.
    EXPECT_EQ(saveTransfer(db(), second, {line(second, u"G1"_s, 1)}), u"DB201810090002"_s);
}

TEST_F(TransferTest, SaveAndRemovalFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const TransferHeader h = header();
    // One line with a serial and one without, so that the statements for both kinds are traced.
    const QList<qint64> ids{line(h, u"P1"_s, 1, u"X1"_s), line(h, u"G1"_s, 2)};
    QString no;
    // The number is set inside the traced call, and the removal traced next needs it, so the two
    // cannot change places.
    QStringList statements = TracedStatements(db(), [&] { no = saveTransfer(db(), h, ids); });
    statements << TracedStatements(db(), [&] { removeTransfer(db(), no); });
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
