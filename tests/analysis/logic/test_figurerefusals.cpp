// A figure of a bill that the file cannot keep exactly is refused before
// anything is written, in words that name the line (its row and goods), the
// figure with its amount, and what to change: in every save and line write
// that meets one.
#include "kit/db/saverefused.h"
#include "purchase/logic/billno.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/logic/supplier_pp.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_save.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <functional>

namespace {

using namespace Qt::StringLiterals;

const QDate Day(2024, 3, 4);
const PpGoods G1{u"G1"_s, u"配件乙"_s, {}, {}, u"个"_s, {}};
const QString Past = u"太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999）！"_s;

Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// The shop of the driver with ten G1 and ten G2 from 甲 at 1 in 总仓, and
// its till's sale open.
struct Shop {
    TempProgram program;
    Db& db = program.db();
    shop::ShopDriver d{db};
    QString till, sale;

    Shop() {
        d.seedShop();
        d.receive(u"甲"_s, {{u"G1"_s, "1", 10}, {u"G2"_s, "1", 10}}, {}, Day);
        till = NextPosSaleNo(db, Day, u"PC-A"_s);
    }
    // A working line of the till: the goods entered at the price.
    qint64 tillLine(const QString& code, const char* price) {
        d.enter(till, code);
        const qint64 id = db.scalar(u"select max(id) from temp_xsinfo"_s).toLongLong();
        SetPosPrice(db, id, money(price));
        return id;
    }
    // The sale of one G1 and one G2 at 1, made once.
    QString sold() {
        if (sale.isEmpty())
            sale = d.sell({{u"G1"_s, "1", 1}, {u"G2"_s, "1", 1}}, {}, Day);
        return sale;
    }
    // A sale whose drafts the test wrote itself, as a window saves it.
    void sellDrafts(const QList<qint64>& ids) {
        SalesHeader h;
        h.billNo = u"XS202403040001"_s;
        h.collectionNo = NextMoneyRecordNo(db, CustomerCollectionNo, Day);
        h.date = Day;
        h.customer = shop::Customer;
        h.warehouse = shop::Store;
        h.handler = u"李四"_s;
        h.paymentMode = PayCash.toString();
        h.saleType = SaleRetail;
        h.computerName = u"PC-A"_s;
        h.operatorName = shop::Admin;
        saveSalesOut(db, h, ids);
    }
    qint64 draft(const char* price, qint64 quantity, const char* amount) {
        db.exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, dw, dj, sl, zje, ch_id, ghs) "
                u"values ('XS202403040001', 'XS202403040001PC-A', 'G1', '配件乙', '个', ?, ?, ?, '', '甲')"_s,
                {QString::fromLatin1(price).toDouble(), quantity, QString::fromLatin1(amount).toDouble()});
        return db.lastInsertId();
    }
};

TEST(FigureRefusals, NameTheLineTheFigureAndWhatToChange) {
    const QString total = u"本单的合计金额 600000000000 "_s + Past +
                          u"没有保存，请减少本单各行的单价或数量，或把商品分开在几张单据里保存。"_s;
    const struct {
        const char* name;
        std::function<void(Shop&)> act;
        QString text;
        bool afterASale = false; // G1 and G2 sold once before the act (Shop::sold)
    } cases[] = {
        {"a sale of two lines",
         [](Shop& s) {
             s.d.sell({{u"G1"_s, "300000000000", 1}, {u"G2"_s, "300000000000", 1}}, {}, Day);
         },
         total},
        {"a sale's line past the range",
         [](Shop& s) {
             s.sellDrafts({s.draft("1", 1, "1"), s.draft("549755813888", 1, "549755813888")});
         },
         u"第2行商品“配件乙”（编号：G1）的单价 549755813888 "_s + Past + u"没有保存，请修改该行的单价。"_s},
        {"a cash sale at a price below zero",
         [](Shop& s) { s.sellDrafts({s.draft("-549755813887.9999", 1, "-549755813887.9999")}); },
         u"第1行商品“配件乙”（编号：G1）的销售单价为-549755813887.9999，单价不能小于0，不能保存！"
         u"请修改该行的销售单价。"_s},
        {"a sales return of two lines",
         [](Shop& s) {
             s.d.takeBack(s.sold(), {{u"G1"_s, "300000000000", 1}, {u"G2"_s, "300000000000", 1}}, {}, Day);
         },
         total, true},
        {"a receipt that moves the cost price past the range",
         [](Shop& s) {
             s.db.exec(u"update kcxx set kcsl=-2, cbj=500000000000 where spbh='G3'"_s);
             s.d.receive(u"甲"_s, {{u"G3"_s, "1", 1}}, {}, Day);
         },
         u"第1行商品“G3”（编号：G3）入库后的成本价 999999999999 "_s + Past +
             u"没有保存，请检查该行的进货价格和数量（该商品入库前的库存总数为-2，成本价为500000000000）。"_s},
        {"a receipt of two lines",
         [](Shop& s) {
             s.d.receive(u"乙"_s, {{u"G1"_s, "300000000000", 1}, {u"G2"_s, "300000000000", 1}}, {}, Day);
         },
         total},
        {"a purchase return of two lines",
         [](Shop& s) {
             s.d.returnToSupplier(u"甲"_s, {{u"G1"_s, "300000000000", 1}, {u"G2"_s, "300000000000", 1}}, {},
                                  Day);
         },
         total},
        {"a till line's price", [](Shop& s) { s.tillLine(u"G1"_s, "549755813888"); },
         u"第1行商品“G1”（编号：G1）的单价 549755813888 "_s + Past + u"没有保存，请修改单价。"_s},
        {"a till line's quantity",
         [](Shop& s) {
             s.tillLine(u"G2"_s, "1");
             SetPosQuantity(s.db, s.tillLine(u"G1"_s, "300000000000"), 2, shop::Store);
         },
         u"第2行商品“G1”（编号：G1）的金额 600000000000 "_s + Past + u"没有保存，请修改数量。"_s},
        {"a till line's discount",
         [](Shop& s) { SetPosDiscount(s.db, s.tillLine(u"G1"_s, "1"), money("549755813888")); },
         u"第1行商品“G1”（编号：G1）的折扣 549755813888 "_s + Past + u"没有保存，请修改折扣。"_s},
        {"a till sale of two lines",
         [](Shop& s) {
             s.tillLine(u"G1"_s, "300000000000");
             s.tillLine(u"G2"_s, "300000000000");
             s.d.checkout(s.till, Day);
         },
         total},
        {"a supplier price protection's new price",
         [](Shop& s) {
             AddPriceProtectionLine(s.db, u"JB1"_s, u"JB1PC-A"_s, u"甲"_s, G1, money("1"),
                                    money("549755813888"), 1);
         },
         u"商品“配件乙”（编号：G1）的现单价 549755813888 "_s + Past + u"没有保存，请修改现单价。"_s},
        {"a supplier price protection that moves the cost price past the range",
         [](Shop& s) {
             s.db.exec(u"update kcxx set cbj=-549755813887 where spbh='G1'"_s);
             s.d.supplierPp(true, u"甲"_s, G1, money("1000"), money("1000"), 1, {}, Day);
         },
         u"第1行商品“配件乙”（编号：G1）价保后的成本价 -549755814887 "_s + Past +
             u"没有保存，请检查该行的单价差（1000）和该商品的成本价（-549755813887）。"_s},
        {"a customer price protection's amount",
         [](Shop& s) {
             AddCustomerPriceProtectionLine(s.db, u"KJ1"_s, u"KJ1PC-A"_s, shop::Customer, G1,
                                            money("300000000000"), money("0"), 2);
         },
         u"商品“配件乙”（编号：G1）的价保金额 600000000000 "_s + Past +
             u"没有保存，请修改现售价或价保数量。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shop s;
        if (c.afterASale)
            s.sold();
        const qint64 ledger = s.db.count(u"select count(*) from spzhd"_s);
        try {
            c.act(s);
            ADD_FAILURE() << "not refused";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.text);
        }
        EXPECT_FALSE(s.db.inTransaction());
        EXPECT_EQ(s.db.count(u"select count(*) from spzhd"_s), ledger);
    }
}

} // namespace
