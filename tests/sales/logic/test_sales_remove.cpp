/*
 * Saves sales and sales returns in a small shop's database, removes them again and checks either
 * that a snapshot matches the one taken before the save or that the removal is refused. Stock is
 * received in SetUp, then sell and takeBack write draft lines and pass their ids to the same save
 * functions the program uses, so a return needs the number of a sale made before it. The refusal
 * tests take a callback from a case table and run it between the save and the removal, to move the
 * goods on. The remaining tests cover a receipt whose serial was sold, bill numbers that don't
 * exist and the query plans of the removals.
 */
#include "sales/logic/sales_remove.h"
#include "support/logic/pgserver.h"

#include "purchase/logic/bill_remove.h"
#include "purchase/logic/billfixture.h"
#include "sales/logic/sales_return_save.h"
#include "sales/logic/sales_save.h"
#include "support/logic/queryplan.h"

using namespace Qt::StringLiterals;
using namespace billfixture;

namespace {

// Received on Oct 8 into the store: P1 with serials A and B and two more
// without serial, ten G1, all from 甲 at 800 and 6; five G1 from 乙. Customer
// 王五 buys on Oct 9 from salesman 李四 and brings goods back on Oct 10.
class SalesRemoveTest : public ShopTest {
public:
    void SetUp() override {
        ShopTest::SetUp();
        shop::ListNames(db(), u"khxx", u"khmc", {u"王五"_s});
        // Kept because AReceiptWhoseSerialWasSoldStays later tries to remove this very receipt,
        // the one that brought in serial A.
        firstReceipt = receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s},
                                         {u"P1"_s, "800", 1, u"B"_s},
                                         {u"P1"_s, "800", 2},
                                         {u"G1"_s, "6", 10}});
        receive(u"乙"_s, {{u"G1"_s, "6", 5}});
    }

    // What the sales-out bill and the sales return share of their headers.
    template <typename Header>
    Header salesHeader(const BillSeries& bills, const QDate& date, const QString& handler, const Pay& pay) {
        // Both header types need the fields set here under the same names. The money record number
        // and the part paid have different names in the two types, so sell and takeBack fill those
        // in themselves.
        Header h;
        h.date = date;
        h.billNo = NextBillNo(db(), bills, date);
        h.customer = u"王五"_s;
        h.warehouse = Store;
        h.handler = handler;
        h.paymentMode = pay.mode;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    QString sell(const QList<Goods>& goods, const Pay& pay = {}, const QDate& date = Oct9) {
        auto h = salesHeader<SalesHeader>(SalesNo, date, u"李四"_s, pay);
        h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, date);
        h.partCollected = pay.part;
        h.saleType = SaleRetail;
        QList<qint64> ids;
        // Drafts are written one line at a time because the extra column ghs takes one value per
        // call, while the goods of a sale may come from different suppliers. takeBack can write
        // its lines in one call, since they share salesman, warehouse and sale.
        for (const Goods& g : goods)
            ids += drafts(u"xsinfo", u"dj", h.billNo, {g}, u", ghs"_s, {g.supplier});
        return saveSalesOut(db(), h, ids).billNo;
    }

    QString takeBack(const QString& sale, const QList<Goods>& goods, const Pay& pay = {}) {
        auto h = salesHeader<SalesReturnHeader>(SalesReturnNo, Oct10, u"赵六"_s, pay);
        h.refundNo = NextMoneyRecordNo(db(), CustomerPaymentNo, Oct10);
        h.partRefunded = pay.part;
        const QList<qint64> ids =
            drafts(u"xsthinfo", u"dj", h.billNo, goods, u", gmjsr, chck, xsid"_s, {u"李四"_s, Store, sale});
        // The number comes from the save and not from h, because a save replaces a number that was
        // taken in the meantime.
        return saveSalesReturn(db(), h, ids).billNo;
    }

    QString firstReceipt;
};

TEST_F(SalesRemoveTest, ARemovedSaleLeavesEverythingAsBeforeItButAnotherComputersDraft) {
    // An account from earlier bills: a removal takes its own amounts out and leaves the row.
    db().exec(
        u"insert into khysyf (khmc, ysje, ys, wsje, yfje, wfje) values ('王五', 300, 200, 100, 40, 40)"_s);
    // Taken once the account row exists, so its starting amounts, ys 200 and wsje 100, are what
    // the removal has to get back to.
    const QString before = snapshot(AllTables);
    const QString xsid =
        sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "10", 3}, {u"G1"_s, "10", 4, {}, u"乙"_s}},
             OnAccount(u"100"_s));
    // A later collection of 50, as the settle dialog writes it.
    db().exec(u"insert into khyskinfo (skid, skrq, khmc, skje, xsid) values ('SK201810100001', '2018-10-10', "
              u"'王五', 50, ?)"_s,
              {xsid});
    db().exec(u"update xsd set ys=ys+50, wsje=wsje-50 where xsid=?"_s, {xsid});
    // Inserting the collection changes no totals, so the bill and the account are adjusted by
    // hand. With 100 paid at the sale and 50 now, ys goes from 200 to 350, and the removal has to
    // take off 150, not just the first 100.
    db().exec(u"update khysyf set ys=ys+50, wsje=wsje-50 where khmc='王五'"_s);
    // The draft carries the saved sale's number in xsid and differs in xsid_bak, which ends in the
    // other computer's name. A removal that deleted by xsid alone would take this line too.
    db().exec(
        u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, dj, sl, zje) values (?, ?, 'G1', 'G1', 10, 1, 10)"_s,
        {xsid, xsid + u"PC-B"_s});
    const qint64 draft = db().lastInsertId();

    RemoveSalesOut(db(), xsid);

    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().count(u"select count(*) from xsinfo where xsid=?"_s, {xsid}), 1);
    // The draft was added after the first snapshot, so it has to go before the two are compared.
    db().exec(u"delete from xsinfo where id=?"_s, {draft});
    // A back in stock as received on Oct 8.
    EXPECT_EQ(snapshot(AllTables), before);
}

// Something of the sale is back since: by a return, or a serial received again.
struct CameBackCase {
    const char* name;
    // Runs after the sale is saved and before its removal is tried. It gets the fixture so that it
    // can call takeBack or receive on the same database.
    std::function<void(SalesRemoveTest&, const QString& xsid)> back;
    // Looked for with contains, so a case may give the whole message or just the part that names
    // the goods.
    QString named;
};

class SaleCameBackTest : public SalesRemoveTest, public ::testing::WithParamInterface<CameBackCase> {};

TEST_P(SaleCameBackTest, RefusesAndChangesNothing) {
    const QString xsid = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "10", 3}});
    GetParam().back(*this, xsid);

    const SaveRefused e = refused(AllTables, [&] { RemoveSalesOut(db(), xsid); });
    EXPECT_TRUE(e.text().contains(GetParam().named)) << e.text().toStdString();
}

const CameBackCase CameBackCases[] = {
    {"SerialReturned",
     [](SalesRemoveTest& t, const QString& xsid) {
         t.takeBack(xsid, {{u"P1"_s, "999", 1, u"A"_s}});
     },
     u"商品编号：P1，商品名称：P1 已产生了销售退货业务，\n\n暂时不能删除与该商品相关的销售出库单！"_s},
    {"PartReturned",
     [](SalesRemoveTest& t, const QString& xsid) {
         // One of the three G1 sold is enough to block the removal of the whole sale.
         t.takeBack(xsid, {{u"G1"_s, "10", 1}});
     },
     u"商品编号：G1"_s},
    {"SerialReceivedAgain",
     [](SalesRemoveTest& t, const QString&) {
         // The serial comes back through a purchase, with no sales return naming the sale, so
         // looking for returns alone would miss it.
         t.receive(u"乙"_s, {{u"P1"_s, "700", 1, u"A"_s}}, {}, Oct10);
     },
     u"串号“A”"_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaleCameBackTest, ::testing::ValuesIn(CameBackCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SalesRemoveTest, ARemovedSalesReturnGivesTheSaleBackWhatItTook) {
    // G1 sold from both suppliers: the return takes 3 from 甲's line and 2 from 乙's.
    const QString xsid = sell({{u"P1"_s, "999", 1, u"A"_s},
                               {u"G1"_s, "10", 3},
                               {u"G1"_s, "10", 4, {}, u"乙"_s},
                               {u"P1"_s, "900", 1}});
    const QString before = snapshot(AllTables);
    // Run before the return and again after its removal. The return deletes A's row from xsjl, and
    // the removal must put it back under the same id, since returns without a serial use up a
    // sale's rows in id order.
    const QString rowOfA = u"select id from xsjl where ch_id='A'"_s;
    const qint64 soldRowOfA = db().scalar(rowOfA).toLongLong();
    const QString tsid =
        takeBack(xsid, {{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "9.99", 5}}, OnAccount(u"100"_s));
    // A later payment of 50, as the settle dialog writes it.
    db().exec(u"insert into khyfkinfo (fkid, fkrq, khmc, fkje, djid) values ('FK201810110001', '2018-10-11', "
              u"'王五', 50, ?)"_s,
              {tsid});
    db().exec(u"update xsthd set yf=yf+50, wfje=wfje-50 where tsid=?"_s, {tsid});
    db().exec(u"update khyfk set yf=yf+50, wfje=wfje-50 where djid=?"_s, {tsid});
    // The later payment shows in three places, the return bill, its khyfk entry and the customer's
    // account, and the removal has to undo it in each.
    db().exec(u"update khysyf set yf=yf+50, wfje=wfje-50 where khmc='王五'"_s);

    RemoveSalesReturn(db(), tsid);

    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(snapshot(AllTables), before);
    // Where the return picker listed it.
    EXPECT_EQ(db().scalar(rowOfA).toLongLong(), soldRowOfA);
}

// The returned goods have moved on since.
struct MovedOnCase {
    const char* name;
    std::function<void(SalesRemoveTest&)> move;
    QString named;
};

class ReturnMovedOnTest : public SalesRemoveTest, public ::testing::WithParamInterface<MovedOnCase> {};

TEST_P(ReturnMovedOnTest, RefusesAndChangesNothing) {
    const QString xsid = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "10", 3}});
    const QString tsid = takeBack(xsid, {{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "10", 2}});
    GetParam().move(*this);

    const SaveRefused e = refused(AllTables, [&] { RemoveSalesReturn(db(), tsid); });
    EXPECT_TRUE(e.text().contains(GetParam().named)) << e.text().toStdString();
}

const MovedOnCase MovedOnCases[] = {
    // Sold again on the day it came back.
    {"SerialSoldAgain",
     [](SalesRemoveTest& t) {
         t.sell({{u"P1"_s, "990", 1, u"A"_s}}, {}, Oct10);
     },
     u"串号“A”"_s},
    {"SerialSoldAgainAndTakenBack",
     [](SalesRemoveTest& t) {
         // A is back in stock at the end, just as the first return left it, yet the removal is
         // still refused. Finding the serial in stock is therefore not enough; what happened to it
         // since counts as well.
         t.takeBack(t.sell({{u"P1"_s, "990", 1, u"A"_s}}, {}, Oct10), {{u"P1"_s, "990", 1, u"A"_s}});
     },
     u"串号“A”"_s},
    {"SerialTransferred",
     [](SalesRemoveTest& t) { t.db().exec(u"update spch set ck='分店' where ch_id='A'"_s); }, u"串号“A”"_s},
    {"HoldingSold",
     [](SalesRemoveTest& t) {
         // Of the ten G1 from 甲, 3 were sold and 2 came back, which leaves 9. Selling 8 leaves 1,
         // too few to take the 2 returned pieces out again.
         t.sell({{u"G1"_s, "10", 8}});
     },
     u"（编号：G1）"_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReturnMovedOnTest, ::testing::ValuesIn(MovedOnCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SalesRemoveTest, AReceiptWhoseSerialWasSoldStays) {
    sell({{u"P1"_s, "999", 1, u"A"_s}});

    // One sold serial holds back the whole receipt, although its other goods are still in stock.
    const SaveRefused e = refused(AllTables, [&] { RemoveReceipt(db(), firstReceipt); });
    EXPECT_TRUE(e.text().contains(u"串号“A”"_s)) << e.text().toStdString();
}

TEST_F(SalesRemoveTest, ABillThatIsGoneIsRefused) {
    // Wrapping both lambdas in std::function gives them one type, which the braced list needs.
    for (const auto& remove :
         {std::function<void()>([&] { RemoveSalesOut(db(), u"XS201810099999"_s); }),
          std::function<void()>([&] { RemoveSalesReturn(db(), u"TS201810099999"_s); })}) {
        const SaveRefused e = refused(AllTables, remove);
        EXPECT_TRUE(e.text().contains(u"9999"_s)) << e.text().toStdString();
    }
}

TEST_F(SalesRemoveTest, TheRemovalsFindTheirRowsThroughIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QString xsid =
        sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "10", 3}, {u"G1"_s, "10", 4, {}, u"乙"_s}});
    const QString other = sell({{u"P1"_s, "999", 1, u"B"_s}});
    const QString tsid = takeBack(xsid, {{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "10", 4}});
    // Traces just the two removals, so the statements that prepare the bills are not judged.
    const QStringList statements = TracedStatements(db(), [&] {
        RemoveSalesReturn(db(), tsid);
        RemoveSalesOut(db(), other);
    });
    // Without this check an empty trace would pass, as the loop below would have nothing to test.
    EXPECT_GT(statements.size(), 10);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
