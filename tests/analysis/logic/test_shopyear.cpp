// A stretch of a small shop's life driven through the saves, settlements
// and removals of every bill kind, with the invariants checked after each
// step: what one save gets wrong shows at the step that did it.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/invariants.h"
#include "payroll/logic/payroll.h"
#include "purchase/logic/bill_remove.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/logic/supplier_pp.h"
#include "repair/logic/repair.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

// The steps use these dates in calendar order, from the receipts on Oct8 to the repair on Oct14.
// Nov1 lies in the next month, after the pay of October has been made.
const QDate Oct8(2018, 10, 8), Oct9(2018, 10, 9), Oct10(2018, 10, 10), Oct11(2018, 10, 11),
    Oct12(2018, 10, 12), Oct13(2018, 10, 13), Oct14(2018, 10, 14), Nov1(2018, 11, 1);
// The driver and the direct calls for held orders and draft keys must name the same computer, or
// the tests would look for orders and drafts under another one.
const QString Pc = u"PC-A"_s;
const PpGoods Phone{u"P1"_s, u"手机甲"_s, {}, {}, u"个"_s, {}};

// The text must be a valid amount in plain ASCII: the parse result is dereferenced without a
// check.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

class ShopYearTest : public ::testing::Test {
protected:
    void SetUp() override { shop.seedShop(); }

    Db& db() { return program.db(); }

    // Runs one step of the day and checks the shop after it.
    void step(const char* name, const std::function<void()>& run) {
        // The trace puts the step's name on each failure raised below, also on those inside run. A
        // throw ends only this step: its two checks are skipped, and the test goes on with the
        // next step.
        SCOPED_TRACE(name);
        ASSERT_NO_THROW(run());
        // Checked before the invariants, which would otherwise be read on this connection from
        // changes not yet committed.
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }

    // Passes when the driver gives back no text for the entry. A failed assertion leaves only this
    // helper, so the calling step still goes on.
    void enter(const QString& saleNo, const QString& entry) {
        ASSERT_EQ(shop.enter(saleNo, entry), QString());
    }

    // Tells whether the amount settled the bill in full; false means that something is still owed
    // on it.
    bool settle(SettleKind kind, const QString& billNo, const char* amount) {
        return shop.settle(kind, billNo, money(amount), Oct13).inFull;
    }

    // Must stay declared before shop, which is built from its database and has to be destroyed
    // first.
    TempProgram program;
    ShopDriver shop{program.db(), Pc};
};

// One story told in steps that cannot be reordered: each works on the stock and the bills the
// earlier ones left. The bill numbers are kept outside the steps, because settlements and removals
// name bills made several steps before.
TEST_F(ShopYearTest, EveryBillKindKeepsTheShopSound) {
    QString receipt, second, purchaseReturn, sale, posSale, heldSale, salesReturn, move, count;
    QString supplierPp, supplierRebate, customerPp, customerRebate;

    step("receipts with serials", [&] {
        // Comes to 5 x 800 + 20 x 6 = 4120. Neither this receipt nor the second one is removed
        // later, which is why the five handsets must be in stock at the end.
        receipt = shop.receive(u"甲"_s,
                               {{u"P1"_s, "800", 1, u"A"_s},
                                {u"P1"_s, "800", 1, u"B"_s},
                                {u"P1"_s, "800", 1, u"C"_s},
                                {u"P1"_s, "800", 1, u"D"_s},
                                {u"P1"_s, "800", 1, u"E"_s},
                                {u"G1"_s, "6", 20}},
                               OnAccount(u"1000"_s), Oct8);
        second = shop.receive(u"乙"_s, {{u"G1"_s, "5", 10, {}, u"乙"_s}}, {}, Oct8);
    });
    step("purchase return", [&] {
        purchaseReturn = shop.returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"E"_s}, {u"G1"_s, "6", 2}},
                                               OnAccount(), Oct9);
    });
    step("sale on account", [&] {
        sale = shop.sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 3}}, OnAccount(u"500"_s), Oct9);
    });
    step("point of sale with a held order", [&] {
        // The first order takes handset B and is put on hold, which hands out the next number.
        // That second order is checked out while the first still waits.
        const QString first = NextPosSaleNo(db(), Oct10, Pc);
        enter(first, u"B"_s);
        const std::optional<QString> next = shop.hold(first, Oct10);
        ASSERT_TRUE(next);
        enter(*next, u"G1"_s);
        posSale = shop.checkout(*next, Oct10);
        // Only one order is on hold at this point, so the front row is the one holding B.
        const HeldOrder held = *ReadHeldOrder(db(), db().query(HeldOrdersSql, {Pc}).rows.front().integer(u"id"));
        heldSale = shop.checkout(held.xsid, Oct10);
        // An order taken up again keeps the number it was begun under, although a later number was
        // checked out before it.
        EXPECT_EQ(heldSale, first);
        EXPECT_EQ(HeldOrderCount(db(), Pc), 0);
    });
    step("sales return", [&] {
        // Takes back handset A but only 1 of the 3 G1 sold, so the sale is returned in part.
        salesReturn =
            shop.takeBack(sale, {{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 1}}, OnAccount(), Oct10);
    });
    step("transfer", [&] {
        move = shop.transfer({{u"P1"_s, nullptr, 1, u"C"_s}, {u"G1"_s, nullptr, 2}}, Oct11);
    });
    // Finds 9 where 乙 delivered 10, so the count has a difference to book.
    step("stocktaking", [&] { count = shop.stocktake(u"G1"_s, u"乙"_s, 9, Oct11); });
    step("settlements from the books", [&] {
        // Each amount is less than its bill leaves open, so none settles in full. The sale, for
        // one, is 999 + 3 x 20 = 1059 with 500 given at the sale; 100 more does not cover the
        // other 559.
        EXPECT_FALSE(settle(SettleKind::SupplierPayment, receipt, "500"));
        EXPECT_FALSE(settle(SettleKind::CustomerCollection, sale, "100"));
        EXPECT_FALSE(settle(SettleKind::SupplierRefund, purchaseReturn, "100"));
        EXPECT_FALSE(settle(SettleKind::CustomerPayment, salesReturn, "100"));
    });
    step("price protection and rebates from suppliers", [&] {
        PpBillHeader h =
            shop.ppHeader(SupplierPriceProtectionNo, SupplierRefundNo, u"甲"_s, OnAccount(u"10"_s), Oct13);
        // The line is written as a draft under the bill number and computer before the save is
        // called with the same header. It is worth 2 x (800 - 750) = 100.
        AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), u"甲"_s, Phone, money("800"),
                               money("750"), 2);
        supplierPp = saveSupplierPriceProtection(db(), h).billNo;
        h = shop.ppHeader(SupplierRebateNo, SupplierRefundNo, u"甲"_s, {}, Oct13);
        AddRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), u"甲"_s, Phone, 3, money("12.5"));
        supplierRebate = saveSupplierRebate(db(), h).billNo;
        // Of the 100, the header already carried 10, so 90 is exactly the rest and the settlement
        // is in full.
        EXPECT_TRUE(settle(SettleKind::SupplierRefund, supplierPp, "90"));
    });
    step("price protection and rebates to customers", [&] {
        PpBillHeader h =
            shop.ppHeader(CustomerPriceProtectionNo, CustomerPaymentNo, Customer, OnAccount(), Oct13);
        AddCustomerPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), Customer, Phone, money("999"),
                                       money("949"), 1);
        customerPp = saveCustomerPriceProtection(db(), h).billNo;
        h = shop.ppHeader(CustomerRebateNo, CustomerPaymentNo, Customer, {}, Oct13);
        AddCustomerRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), Customer, Phone, 1, money("20"));
        customerRebate = saveCustomerRebate(db(), h).billNo;
        // The bill is worth 999 - 949 = 50, so 20 leaves it open.
        EXPECT_FALSE(settle(SettleKind::CustomerPayment, customerPp, "20"));
    });
    step("repair", [&] {
        const QString no = shop.repair(u"B"_s, u"P1"_s, money("50"), money("80"), Oct14);
        const Row order = *db().first(u"select wxzt, wxzfy from wxd where wxdh=?"_s, {no});
        // The driver takes the repair through to its last state here, PickedUp, and wxzfy must
        // hold the second amount, 80, not the 50.
        EXPECT_EQ(order.text(u"wxzt"), QString::fromUtf16(PickedUp));
        EXPECT_EQ(order.money(u"wxzfy"), money("80"));
    });
    step("a month of pay", [&] {
        const QString month = PayMonth(Oct14);
        // Has to run before the removals, while the month's sales still stand.
        GeneratePayroll(db(), month);
        // The month's pay credits each employee with the commission rows of the month.
        for (const Row& r :
             db().query(u"select y.xm, coalesce(i.tcje,0) as pay, (select coalesce(sum(ztcje),0) "
                        u"from ygz_tc_info t where t.yf=? and t.jsr=y.xm) as rows "
                        u"from ygxx y left join ygz_info i on i.gh=y.gh and i.yf=?"_s,
                        {month, month})
                 .rows) {
            // An employee without a pay row or commission rows compares as 0 with 0, since both
            // sums fall back to zero.
            SCOPED_TRACE(r.text(u"xm").toStdString());
            EXPECT_EQ(r.money(u"pay"), r.money(u"rows"));
        }
        // Without this, a month that produced no commission rows at all would pass the loop above.
        EXPECT_GT(db().count(u"select count(*) from ygz_tc_info where yf=?"_s, {month}), 0);
    });
    step("removals", [&] {
        // Bills with settlements on them are removed too: customerPp has had 20 paid and
        // supplierPp its full 90.
        removeCustomerPpBill(db(), customerRebate);
        removeCustomerPpBill(db(), customerPp);
        removeSupplierPpBill(db(), supplierRebate);
        removeSupplierPpBill(db(), supplierPp);
        removeStocktaking(db(), count);
        removeTransfer(db(), move);
        // Newest first: a bill is removed only while nothing after it moved its goods.
        RemoveSalesReturn(db(), salesReturn);
        // Goes before posSale although its number was drawn first, because it was checked out
        // last.
        RemoveSalesOut(db(), heldSale);
        RemoveSalesOut(db(), posSale);
        RemoveSalesOut(db(), sale);
        RemovePurchaseReturn(db(), purchaseReturn);
    });
    step("a later receipt, sold and taken back whole", [&] {
        // Brings in handset F, which leaves again with the removal of this receipt, while D comes
        // from the first receipt and must return to it.
        const QString late = shop.receive(u"乙"_s, {{u"P1"_s, "780", 1, u"F"_s, u"乙"_s}}, {}, Nov1);
        const QString s = shop.sell({{u"P1"_s, "999", 1, u"D"_s}}, {}, Nov1);
        const QString r = shop.takeBack(s, {{u"P1"_s, "999", 1, u"D"_s}}, {}, Nov1);
        RemoveSalesReturn(db(), r);
        RemoveSalesOut(db(), s);
        RemoveReceipt(db(), late);
    });
    // Every handset is back where it was received.
    QStringList serials;
    for (const Row& r : db().query(u"select ch_id, ck, ghs from spch order by ch_id"_s).rows)
        serials << r.text(u"ch_id") + u'/' + r.text(u"ck") + u'/' + r.text(u"ghs");
    // F must be missing, and A to E must be back in 总仓 under 甲 after their return, sales and
    // transfer.
    EXPECT_EQ(serials,
              QStringList({u"A/总仓/甲"_s, u"B/总仓/甲"_s, u"C/总仓/甲"_s, u"D/总仓/甲"_s, u"E/总仓/甲"_s}));
    EXPECT_EQ(db().count(u"select count(*) from xsd"_s), 0);
}

// A seeded stretch of the shop's life at random: each month every kind of
// bill, settlement and removal and the month's pay, the shop checked after
// every action, so the first action that breaks a rule is the one named.
// QY_SHOPYEAR_SEED runs another year than the seeded one.
TEST_F(ShopYearTest, ARandomYearKeepsTheShopSoundAfterEveryAction) {
    // The same seed repeats the same run, so a failure can be replayed. A variable that is set but
    // holds no integer reads as 0.
    std::mt19937 rng(qEnvironmentVariableIsSet("QY_SHOPYEAR_SEED")
                         ? static_cast<unsigned>(qEnvironmentVariableIntValue("QY_SHOPYEAR_SEED"))
                         : 2019u);
    int actions = 0;
    // Set before runMonths so that the first action is checked too. Once a check has failed, later
    // actions go unchecked, so the report names the action that broke the rule and not its
    // aftermath.
    shop.afterAction = [&](const char* action) {
        if (HasFailure())
            return;
        EXPECT_FALSE(db().inTransaction()) << action;
        // The employee bill list, opened after every other action, follows
        // the bills; between openings the checker judges the rows not stale.
        if (++actions % 2 == 0)
            UpdateEmployeeBills(db());
        EXPECT_EQ(CheckShopInvariants(db()), QStringList()) << action;
        // The view compares the characters; comparing the bare pointers would compare addresses.
        if (QByteArrayView(action) == "payroll") {
            // Months run forward, so the highest one is the month just paid.
            const QString month = db().scalar(u"select max(yf) from ygz_info"_s).toString();
            EXPECT_EQ(CheckFreshPay(db(), month), QStringList()) << month.toStdString();
        }
    };
    shop.runMonths(rng, QDate(2019, 1, 1), 12, 0);
    // The business really happened, not only its refusals.
    for (const char* kind :
         {"receipt", "purchase return", "sale", "point of sale", "sales return", "transfer", "stocktaking",
          "settlement", "supplier pp", "customer pp", "repair", "removal", "payroll"})
        EXPECT_GT(shop.done.value(QString::fromLatin1(kind)), 0) << kind;
    // One payroll month for each of the 12 months run: none skipped, and none beyond them.
    EXPECT_EQ(db().count(u"select count(distinct yf) from ygz_info"_s), 12);
}

} // namespace
