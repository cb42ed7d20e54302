// A stretch of a small shop's life driven through the saves, settlements
// and removals of every bill kind, with the invariants checked after each
// step: what one save gets wrong shows at the step that did it.
#include "analysis/logic/invariants.h"
#include "kit/db/dataset.h"
#include "payroll/logic/payroll.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/billfixture.h"
#include "purchase/logic/settle.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/logic/supplier_pp.h"
#include "repair/logic/repair.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "sales/logic/sales_return_save.h"
#include "sales/logic/sales_save.h"
#include "stock/logic/stocktaking_lines.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/stocktaking_save.h"
#include "stock/logic/transfer_remove.h"
#include "stock/logic/transfer_save.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace billfixture;

namespace {

const QString Customer = u"王五"_s;
const QString Branch = u"分店"_s;
const QString Admin = u"系统管理员"_s;
const QDate Oct11(2018, 10, 11), Oct12(2018, 10, 12), Oct13(2018, 10, 13), Oct14(2018, 10, 14),
    Nov1(2018, 11, 1);
const PpGoods Phone{u"P1"_s, u"手机甲"_s, {}, {}, u"个"_s, {}};

class ShopYearTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        db().execScript(uR"(
            insert into ckxx (ckmc, pyjm) values ('总仓', 'ZC'), ('分店', 'FD');
            insert into ghsxx (ghsmc, pyjm) values ('甲', 'J'), ('乙', 'Y');
            insert into khxx (khmc, pyjm) values ('王五', 'WW');
            insert into ygxx (gh, xm, zw, rzrq, jbgz, btgz) values ('0001', '张三', '店员', '2018-01-02', 3000, 200),
                ('0002', '李四', '店员', '2018-01-02', 2500, 0);
            update kcxx set sj=999 where spbh='P1';
            update kcxx set sj=20, sjtc=1 where spbh='G1';
        )"_s);
    }

    // Runs one step of the day and checks the shop after it.
    void step(const char* name, const std::function<void()>& run) {
        SCOPED_TRACE(name);
        ASSERT_NO_THROW(run());
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }

    QString sell(const QList<Goods>& goods, const Pay& pay, const QDate& date) {
        SalesHeader h;
        h.billNo = NextBillNo(db(), SalesNo, date);
        h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, date);
        h.date = date;
        h.customer = Customer;
        h.warehouse = Store;
        h.handler = u"李四"_s;
        h.paymentMode = pay.mode;
        h.saleType = SaleRetail;
        h.partCollected = pay.part;
        h.computerName = Pc;
        h.operatorName = Admin;
        const QList<qint64> ids = drafts(u"xsinfo", u"dj", h.billNo, goods, u", ghs"_s, {u"甲"_s});
        return saveSalesOut(db(), h, ids).billNo;
    }

    QString takeBack(const QString& sale, const QList<Goods>& goods, const Pay& pay, const QDate& date) {
        SalesReturnHeader h;
        h.billNo = NextBillNo(db(), SalesReturnNo, date);
        h.refundNo = NextMoneyRecordNo(db(), CustomerPaymentNo, date);
        h.date = date;
        h.customer = Customer;
        h.warehouse = Store;
        h.handler = u"赵六"_s;
        h.paymentMode = pay.mode;
        h.partRefunded = pay.part;
        h.computerName = Pc;
        h.operatorName = Admin;
        const QList<qint64> ids =
            drafts(u"xsthinfo", u"dj", h.billNo, goods, u", gmjsr, chck, xsid"_s, {u"李四"_s, Store, sale});
        return saveSalesReturn(db(), h, ids).billNo;
    }

    // Enters the goods at the point of sale under the number; a goods item
    // held from several suppliers takes the first holding offered.
    void enter(const QString& saleNo, const QString& entry) {
        const PosContext ctx{saleNo, Store, u"李四"_s, u"收银甲"_s};
        PosEntryResult r = EnterPosItem(db(), ctx, entry);
        if (r.kind == PosEntryResult::Kind::Choose)
            r = PickPosHolding(db(), ctx, r.holdings.front());
        ASSERT_EQ(r.kind, PosEntryResult::Kind::Added) << r.refusal.text.toStdString();
    }

    QString checkout(const QString& saleNo, const QDate& date) {
        const PosSale s{saleNo, NextMoneyRecordNo(db(), CustomerCollectionNo, date),
                        date,   Customer,
                        Store,  u"李四"_s,
                        {},     u"收银甲"_s,
                        Pc,     Admin};
        return savePosSale(db(), s).billNo;
    }

    QString transfer(const QList<Goods>& goods, const QDate& date) {
        const TransferHeader h{
            NextBillNo(db(), TransferNo, date), date, Store, Branch, u"张三"_s, {}, Pc, Admin};
        QList<qint64> ids;
        for (const Goods& g : goods) {
            db().exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, dw, ch_id, sl, ghs) "
                      u"values (?, ?, ?, ?, '个', ?, ?, ?)"_s,
                      {h.billNo, DraftKey(h.billNo, Pc), g.code, g.code, g.serial, g.qty, g.supplier});
            ids << db().lastInsertId();
        }
        return saveTransfer(db(), h, ids);
    }

    // Counts the holding of the goods item from the supplier in the store.
    QString stocktake(const QString& code, const QString& supplier, qint64 counted, const QDate& date) {
        const StocktakingHeader h{
            NextBillNo(db(), StocktakingNo, date), date, Store, u"张三"_s, {}, Pc, Admin};
        const Row r = *db().first(u"select h.*, k.cbj from sprkinfo h join kcxx k on k.spbh=h.spbh "
                                  u"where h.spbh=? and h.ck=? and h.ghs=?"_s,
                                  {code, Store, supplier});
        StocktakingPick p;
        p.billNo = h.billNo;
        p.draftKey = DraftKey(h.billNo, Pc);
        p.warehouse = Store;
        p.spbh = code;
        p.spmc = r.text(u"spmc");
        p.ghs = supplier;
        p.cost = r.money(u"cbj");
        p.book = r.integer(u"rksl");
        p.counted = counted;
        return saveStocktaking(db(), h, {addStocktakingDraft(db(), p)});
    }

    Settled settle(SettleKind kind, const QString& billNo, const BillSeries& records, const char* amount) {
        return SettleBill(
            db(), {kind, billNo, NextMoneyRecordNo(db(), records, Oct12), u"张三"_s, {}, money(amount)},
            Oct12);
    }

    PpBillHeader ppHeader(const BillSeries& series, const BillSeries& records, const QString& party,
                          const Pay& pay) {
        return {NextBillNo(db(), series, Oct13),
                NextMoneyRecordNo(db(), records, Oct13),
                Oct13,
                party,
                u"张三"_s,
                {},
                pay.mode,
                pay.part,
                Pc,
                Admin};
    }
};

TEST_F(ShopYearTest, EveryBillKindKeepsTheShopSound) {
    QString receipt, second, purchaseReturn, sale, posSale, heldSale, salesReturn, move, count;
    QString supplierPp, supplierRebate, customerPp, customerRebate;

    step("receipts with serials", [&] {
        receipt = receive(u"甲"_s,
                          {{u"P1"_s, "800", 1, u"A"_s},
                           {u"P1"_s, "800", 1, u"B"_s},
                           {u"P1"_s, "800", 1, u"C"_s},
                           {u"P1"_s, "800", 1, u"D"_s},
                           {u"P1"_s, "800", 1, u"E"_s},
                           {u"G1"_s, "6", 20}},
                          OnAccount(u"1000"_s), Oct8);
        second = receive(u"乙"_s, {{u"G1"_s, "5", 10, {}, u"乙"_s}}, {}, Oct8);
    });
    step("purchase return", [&] {
        purchaseReturn =
            returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"E"_s}, {u"G1"_s, "6", 2}}, OnAccount());
    });
    step("sale on account", [&] {
        sale = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 3}}, OnAccount(u"500"_s), Oct9);
    });
    step("point of sale with a held order", [&] {
        const QString first = NextPosSaleNo(db(), Oct10);
        enter(first, u"B"_s);
        const std::optional<QString> next = HoldSale(
            db(), {first, u"2018-10-10 10:00:00"_s, Customer, Store, u"李四"_s, {}, u"收银甲"_s, Oct10});
        ASSERT_TRUE(next);
        enter(*next, u"G1"_s);
        posSale = checkout(*next, Oct10);
        const HeldOrder held = *ReadHeldOrder(db(), db().query(HeldOrdersSql).rows.front().integer(u"id"));
        heldSale = checkout(held.xsid, Oct10);
        EXPECT_EQ(heldSale, first);
        EXPECT_EQ(HeldOrderCount(db()), 0);
    });
    step("sales return", [&] {
        salesReturn = takeBack(sale, {{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 1}}, OnAccount(), Oct10);
    });
    step("transfer", [&] { move = transfer({{u"P1"_s, nullptr, 1, u"C"_s}, {u"G1"_s, nullptr, 2}}, Oct11); });
    step("stocktaking", [&] { count = stocktake(u"G1"_s, u"乙"_s, 9, Oct11); });
    step("settlements from the books", [&] {
        EXPECT_FALSE(settle(SettleKind::SupplierPayment, receipt, SupplierPaymentNo, "500").inFull);
        EXPECT_FALSE(settle(SettleKind::CustomerCollection, sale, CustomerCollectionNo, "100").inFull);
        EXPECT_FALSE(settle(SettleKind::SupplierRefund, purchaseReturn, SupplierRefundNo, "100").inFull);
        EXPECT_FALSE(settle(SettleKind::CustomerPayment, salesReturn, CustomerPaymentNo, "100").inFull);
    });
    step("price protection and rebates from suppliers", [&] {
        PpBillHeader h = ppHeader(SupplierPriceProtectionNo, SupplierRefundNo, u"甲"_s, OnAccount(u"10"_s));
        AddPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), u"甲"_s, Phone, money("800"),
                               money("750"), 2);
        supplierPp = saveSupplierPriceProtection(db(), h).billNo;
        h = ppHeader(SupplierRebateNo, SupplierRefundNo, u"甲"_s, {});
        AddRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), u"甲"_s, Phone, 3, money("12.5"));
        supplierRebate = saveSupplierRebate(db(), h).billNo;
        EXPECT_TRUE(settle(SettleKind::SupplierRefund, supplierPp, SupplierRefundNo, "90").inFull);
    });
    step("price protection and rebates to customers", [&] {
        PpBillHeader h = ppHeader(CustomerPriceProtectionNo, CustomerPaymentNo, Customer, OnAccount());
        AddCustomerPriceProtectionLine(db(), h.billNo, DraftKey(h.billNo, Pc), Customer, Phone, money("999"),
                                       money("949"), 1);
        customerPp = saveCustomerPriceProtection(db(), h).billNo;
        h = ppHeader(CustomerRebateNo, CustomerPaymentNo, Customer, {});
        AddCustomerRebateLine(db(), h.billNo, DraftKey(h.billNo, Pc), Customer, Phone, 1, money("20"));
        customerRebate = saveCustomerRebate(db(), h).billNo;
        EXPECT_FALSE(settle(SettleKind::CustomerPayment, customerPp, CustomerPaymentNo, "20").inFull);
    });
    step("repair", [&] {
        DataSet orders(db());
        orders.setTable(u"wxd"_s);
        orders.open(u"select * from wxd order by id desc"_s);
        RepairIntake in;
        in.number = NextBillNo(db(), RepairOrderNo, Oct14);
        in.intakeDate = Oct14;
        in.handler = u"张三"_s;
        in.customer = Customer;
        in.goodsName = u"手机甲"_s;
        in.serial = u"B"_s;
        in.goodsCode = u"P1"_s;
        in.price = money("999");
        in.purchaseDate = Oct10;
        in.warrantyMonths = 12;
        in.warrantyStatus = QString::fromUtf16(InWarranty);
        in.prepaid = money("50");
        const QString no = SaveRepairIntake(orders, in);
        const qint64 id = orders.currentRow().integer(u"id");
        DataSet lines(db());
        lines.setTable(u"wxdinfo"_s);
        lines.open(u"select * from wxdinfo where wxdh=?"_s, {no});
        AddRepairCharge(lines, no, {Oct14, money("80"), u"李四"_s, u"换屏"_s, Admin});
        EXPECT_EQ(SettlePickUp(db(), id, Oct14, u"张三"_s).total, money("80"));
    });
    step("a month of pay", [&] {
        const QString month = PayMonth(Oct14);
        GeneratePayroll(db(), month);
        // The month's pay credits each employee with the commission rows of the month.
        for (const Row& r :
             db().query(u"select y.xm, coalesce(i.tcje,0) as pay, (select coalesce(sum(ztcje),0) "
                        u"from ygz_tc_info t where t.yf=? and t.jsr=y.xm) as rows "
                        u"from ygxx y left join ygz_info i on i.gh=y.gh and i.yf=?"_s,
                        {month, month})
                 .rows) {
            SCOPED_TRACE(r.text(u"xm").toStdString());
            EXPECT_EQ(r.money(u"pay"), r.money(u"rows"));
        }
        EXPECT_GT(db().count(u"select count(*) from ygz_tc_info where yf=?"_s, {month}), 0);
    });
    step("removals", [&] {
        removeCustomerPpBill(db(), customerRebate);
        removeCustomerPpBill(db(), customerPp);
        removeSupplierPpBill(db(), supplierRebate);
        removeSupplierPpBill(db(), supplierPp);
        removeStocktaking(db(), count);
        removeTransfer(db(), move);
        RemoveSalesReturn(db(), salesReturn);
        RemoveSalesOut(db(), sale);
        RemoveSalesOut(db(), posSale);
        RemovePurchaseReturn(db(), purchaseReturn);
    });
    step("a later receipt, sold and taken back whole", [&] {
        const QString late = receive(u"乙"_s, {{u"P1"_s, "780", 1, u"F"_s, u"乙"_s}}, {}, Nov1);
        const QString s = sell({{u"P1"_s, "999", 1, u"D"_s}}, {}, Nov1);
        const QString r = takeBack(s, {{u"P1"_s, "999", 1, u"D"_s}}, {}, Nov1);
        RemoveSalesReturn(db(), r);
        RemoveSalesOut(db(), s);
        RemoveReceipt(db(), late);
    });
    // B stays sold at the point of sale; every other handset is back where it was received.
    QStringList serials;
    for (const Row& r : db().query(u"select ch_id, ck, ghs from spch order by ch_id"_s).rows)
        serials << r.text(u"ch_id") + u'/' + r.text(u"ck") + u'/' + r.text(u"ghs");
    EXPECT_EQ(serials, QStringList({u"A/总仓/甲"_s, u"C/总仓/甲"_s, u"D/总仓/甲"_s, u"E/总仓/甲"_s}));
    EXPECT_EQ(db().count(u"select count(*) from xsd"_s), 1);
}

} // namespace
