/*
 * Checks how bill numbers are counted per day and moved on when already taken. Each test gets its
 * own fixture and so its own temporary database, into which saved() plants bare numbers. The tests
 * then ask NextBillNo for the day's next number, or BumpBillNoIfTaken whether a shown number can
 * still be used. A number counts as taken only once a row holds it; asking for it reserves
 * nothing.
 */
#include "purchase/logic/billno.h"
#include "kit/db/saverefused.h"
#include "support/logic/support.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QDate Oct8(2018, 10, 8);

class BillNoTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }
    // Table and column go into the SQL as text because names cannot be bound; only the number is a
    // bound value. The other columns are left to their defaults.
    void saved(const QString& table, const QString& column, const QString& number) {
        db().exec(u"insert into %1 (%2) values (?)"_s.arg(table, column), {number});
    }
    TempProgram program;
};

// The loop below covers just the series listed here, so a new series has to be added by hand.
const BillSeries AllSeries[] = {ReceiptNo,
                                PurchaseReturnNo,
                                SalesNo,
                                SalesReturnNo,
                                TransferNo,
                                StocktakingNo,
                                SupplierPriceProtectionNo,
                                SupplierRebateNo,
                                CustomerPriceProtectionNo,
                                CustomerRebateNo,
                                RepairOrderNo,
                                SupplierPaymentNo,
                                SupplierRefundNo,
                                CustomerCollectionNo,
                                CustomerPaymentNo};

TEST_F(BillNoTest, EverySeriesCountsAnExistingColumnAndStartsAtOne) {
    for (const BillSeries& s : AllSeries) {
        SCOPED_TRACE(s.table.toString().toStdString());
        const QString first = NextBillNo(db(), s, Oct8);
        EXPECT_EQ(first, s.prefix.toString() + u"201810080001"_s);
        // Two letters give 14 characters, three letters 15.
        EXPECT_EQ(first.size(), s.prefix.size() + 12);
        // No row was saved under the number, so it comes back unchanged.
        EXPECT_EQ(BumpBillNoIfTaken(db(), s, first), first);
    }
}

// Receipts 2, 5 and 3 of Oct 8 give 6: the gap at 4 is not filled. The other days' rows and the
// return numbered 8 must not count.
TEST_F(BillNoTest, NextIsTheDaysHighestPlusOneNotTheNewestRow) {
    saved(u"rkd"_s, u"rkid"_s, u"RK201810080002"_s);
    saved(u"rkd"_s, u"rkid"_s, u"RK201810080005"_s);
    saved(u"rkd"_s, u"rkid"_s, u"RK201810080003"_s); // newest row, lower number
    saved(u"rkd"_s, u"rkid"_s, u"RK201810070009"_s);
    saved(u"rkd"_s, u"rkid"_s, u"RK201810090001"_s);
    saved(u"thd"_s, u"thid"_s, u"TH201810080008"_s);
    EXPECT_EQ(NextBillNo(db(), ReceiptNo, Oct8), u"RK201810080006"_s);
    // A changed bill date gives that day's number.
    EXPECT_EQ(NextBillNo(db(), ReceiptNo, QDate(2018, 10, 7)), u"RK201810070010"_s);
    EXPECT_EQ(NextBillNo(db(), ReceiptNo, QDate(2018, 10, 10)), u"RK201810100001"_s);
    EXPECT_EQ(NextBillNo(db(), PurchaseReturnNo, Oct8), u"TH201810080009"_s);
}

// With three letters the counter starts at offset 11 instead of 10, so a position fixed for two
// letters would misread it.
TEST_F(BillNoTest, ThreeLetterPrefixesCountTheirOwnDay) {
    saved(u"ghsjbd"_s, u"jbid"_s, u"GJB201810080007"_s);
    saved(u"ghsjbd"_s, u"jbid"_s, u"GJB201810090001"_s);
    EXPECT_EQ(NextBillNo(db(), SupplierPriceProtectionNo, Oct8), u"GJB201810080008"_s);
}

TEST_F(BillNoTest, BumpLooksUntilTheNumberIsFree) {
    saved(u"rkd"_s, u"rkid"_s, u"RK201810080006"_s);
    // 0005 is free, so it is kept although 0006 is already saved.
    EXPECT_EQ(BumpBillNoIfTaken(db(), ReceiptNo, u"RK201810080005"_s), u"RK201810080005"_s);
    EXPECT_EQ(BumpBillNoIfTaken(db(), ReceiptNo, u"RK201810080006"_s), u"RK201810080007"_s);
    saved(u"rkd"_s, u"rkid"_s, u"RK201810080007"_s); // a third computer took the next one too
    EXPECT_EQ(BumpBillNoIfTaken(db(), ReceiptNo, u"RK201810080006"_s), u"RK201810080008"_s);
}

TEST_F(BillNoTest, PastTheLastNumberOfTheDayNothingIsHandedOut) {
    saved(u"rkd"_s, u"rkid"_s, u"RK201810089998"_s);
    saved(u"rkd"_s, u"rkid"_s, u"RK201810089999"_s);
    // Shown, but never saved: it does not carry into the date.
    const QString next = NextBillNo(db(), ReceiptNo, Oct8);
    EXPECT_EQ(next, u"RK2018100810000"_s);
    // The five-digit number is refused although no row holds it; 9998 is refused because it and
    // 9999 are both taken.
    for (const QString& shown : {next, u"RK201810089998"_s}) {
        try {
            BumpBillNoIfTaken(db(), ReceiptNo, shown);
            ADD_FAILURE() << "no refusal for " << shown.toStdString();
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), u"2018-10-08的单据编号（RK）已用完，每天最多9999个，不能再保存！"_s);
            EXPECT_EQ(e.caption(), u"错误"_s);
        }
    }
    EXPECT_EQ(NextBillNo(db(), ReceiptNo, QDate(2018, 10, 9)), u"RK201810090001"_s);
}

// In order: empty, another series' prefix, month 13, a three-digit counter, a letter in the
// counter. These throw invalid_argument, unlike a used-up day, which is a SaveRefused with a
// message.
TEST_F(BillNoTest, TextsThatAreNoNumberOfTheSeriesAreRejected) {
    for (const QString& bad :
         {u""_s, u"TH201810080001"_s, u"RK201813080001"_s, u"RK20181008001"_s, u"RK2018100800A1"_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(BumpBillNoIfTaken(db(), ReceiptNo, bad), std::invalid_argument);
    }
}

TEST(DraftKeyTest, IsNumberAndComputerNameWithoutSeparator) {
    EXPECT_EQ(DraftKey(u"RK201810080002"_s, u"SHOP-PC"_s), u"RK201810080002SHOP-PC"_s);
}

} // namespace
