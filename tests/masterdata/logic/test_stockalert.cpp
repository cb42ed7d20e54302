/*
 * Checks which goods the stock alert lists and how new limits are written to a listed row. The
 * list comes from StockAlertSelect with StockAlertFixed, joined by FilteredQuery; SaveStockLimits
 * then works on a DataSet opened with that same query. The tests compare the DataSet with the
 * table afterwards, for a save that succeeds and for one that is refused.
 */
#include "kit/db/saverefused.h"
#include "masterdata/logic/searchwhere.h"
#include "masterdata/logic/stockalert.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

class StockAlertTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }
    // Queries the table anew on each call, so it shows what is stored and not what an open DataSet
    // holds.
    QStringList alerts() {
        QStringList out;
        for (const Row& r :
             db().query(FilteredQuery(StockAlertSelect, {}, StockAlertFixed, u"order by id"_s)).rows)
            out << r.text(u"spbh");
        return out;
    }
    TempProgram program;
};

TEST_F(StockAlertTest, AnItemIsListedAtEitherLimitBothEndsIncluded) {
    // Only between stays out, as 6 lies strictly inside 5 and 10. The row no-limits is listed
    // because 0 reaches both its limits of 0.
    db().execScript(uR"(
        insert into kcxx (spbh, kcsl, kcsx, kcxx) values
            ('at-upper', 5, 5, 0), ('at-lower', 5, 10, 5), ('between', 6, 10, 5),
            ('no-limits', 0, 0, 0), ('below-zero', -2, 10, 0), ('above', 12, 10, 5);
    )"_s);
    EXPECT_EQ(alerts(),
              (QStringList{u"at-upper"_s, u"at-lower"_s, u"no-limits"_s, u"below-zero"_s, u"above"_s}));
}

TEST_F(StockAlertTest, LimitsAreWrittenIntoTheListedRowWhichStaysListed) {
    db().exec(u"insert into kcxx (spbh, kcsl, kcsx, kcxx) values ('P1', 5, 5, 0)"_s);
    DataSet goods(db());
    goods.setTable(u"kcxx"_s);
    goods.open(FilteredQuery(StockAlertSelect, {}, StockAlertFixed, u"order by id"_s));
    // An upper limit below the lower one is the operator's business.
    SaveStockLimits(goods, 3, 8);
    EXPECT_EQ(goods.rowCount(), 1);
    EXPECT_EQ(goods.text(u"kcsx"), u"3"_s);
    // Read past the DataSet, to prove the limits reached the table.
    const auto row = db().first(u"select kcsx,kcxx from kcxx where spbh='P1'"_s);
    EXPECT_EQ(row->integer(u"kcsx"), 3);
    EXPECT_EQ(row->integer(u"kcxx"), 8);
    EXPECT_EQ(alerts(), QStringList{u"P1"_s}); // 5 <= 8
}

// Another computer removed the goods item after the list was read: nothing
// is written and the change is not told as saved.
TEST_F(StockAlertTest, LimitsOfAGoodsItemRemovedMeanwhileAreRefused) {
    db().exec(u"insert into kcxx (spbh, kcsl, kcsx, kcxx) values ('P1', 5, 5, 0)"_s);
    DataSet goods(db());
    goods.setTable(u"kcxx"_s);
    goods.open(FilteredQuery(StockAlertSelect, {}, StockAlertFixed, u"order by id"_s));
    // Must come after the open, so that the DataSet still holds a row the table has lost.
    db().exec(u"delete from kcxx where spbh='P1'"_s);
    try {
        SaveStockLimits(goods, 3, 8);
        ADD_FAILURE() << "saved";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"商品〖P1〗已不存在，库存警戒值没有修改，请刷新后再试。"_s);
    }
    // The refused limit of 3 does not stay behind in the DataSet.
    EXPECT_EQ(goods.text(u"kcsx"), u"5"_s);
    // Nor does the refused save put the deleted row back.
    EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), 0);
}

} // namespace
