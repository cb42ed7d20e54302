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
        SalesHeader h = d.salesHeader({}, Day);
        h.billNo = u"XS202403040001"_s;
        saveSalesOut(db, h, ids);
    }
    qint64 draft(const char* price, qint64 quantity, const char* amount) {
        db.exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, dw, dj, sl, zje, ch_id, ghs) "
                u"values ('XS202403040001', 'XS202403040001PC-A', 'G1', '配件乙', '个', ?, ?, ?, '', '甲')"_s,
                {QString::fromLatin1(price).toDouble(), quantity, QString::fromLatin1(amount).toDouble()});
        return db.lastInsertId();
    }
};

struct Refusal {
    const char* name;
    std::function<void(Shop&)> act;
    QString text;
    bool afterASale = false; // G1 and G2 sold once before the act (Shop::sold)
};

// The case's act on a fresh shop is refused with its text (and `caption`
// where given), and leaves the ledger and what `kept` counts as they were.
void expectRefused(const Refusal& c, const QString& caption = {}, const QStringList& kept = {}) {
    SCOPED_TRACE(c.name);
    Shop s;
    if (c.afterASale)
        s.sold();
    const auto counts = [&] {
        QList<qint64> out = {s.db.count(u"select count(*) from spzhd"_s)};
        for (const QString& sql : kept)
            out << s.db.count(sql);
        return out;
    };
    const QList<qint64> before = counts();
    try {
        c.act(s);
        ADD_FAILURE() << "not refused";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), c.text);
        if (!caption.isEmpty()) {
            EXPECT_EQ(e.caption(), caption);
        }
    }
    EXPECT_FALSE(s.db.inTransaction());
    EXPECT_EQ(counts(), before);
}

TEST(FigureRefusals, NameTheLineTheFigureAndWhatToChange) {
    const QString total = u"本单的合计金额 600000000000 "_s + Past +
                          u"没有保存，请减少本单各行的单价或数量，或把商品分开在几张单据里保存。"_s;
    const Refusal cases[] = {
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
    for (const Refusal& c : cases)
        expectRefused(c);
}

// A price or an amount below zero, from a line dialog's logic or a draft
// edited in the file, is refused naming the line, the figure and its amount,
// not by the payment or a total it makes negative.
TEST(FigureRefusals, BelowZeroNameTheLineTheFigureAndWhatToChange) {
    const auto below = [](const char16_t* line, const char16_t* figure, const char16_t* word, const char* value,
                          const char16_t* box) {
        return QString::fromUtf16(line) + u"的"_s + QString::fromUtf16(figure) + u"为"_s +
               QString::fromLatin1(value) + u"，"_s + QString::fromUtf16(word) + u"不能小于0，不能保存！请修改"_s +
               QString::fromUtf16(box) + u"。"_s;
    };
    // A price-protection or rebate bill with one line, edited in the file
    // after the dialog wrote it, then saved as its window saves it.
    const auto editedPp = [](Shop& s, bool customer, bool rebate, const QString& edit) {
        const BillSeries& series = customer ? (rebate ? CustomerRebateNo : CustomerPriceProtectionNo)
                                            : (rebate ? SupplierRebateNo : SupplierPriceProtectionNo);
        const QString party = customer ? shop::Customer : u"甲"_s;
        PpBillHeader h = s.d.ppHeader(series, customer ? CustomerPaymentNo : SupplierRefundNo, party,
                                      shop::OnAccount(), Day);
        const QString key = DraftKey(h.billNo, u"PC-A"_s);
        if (customer && rebate)
            AddCustomerRebateLine(s.db, h.billNo, key, party, G1, 2, money("1"));
        else if (customer)
            AddCustomerPriceProtectionLine(s.db, h.billNo, key, party, G1, money("5"), money("4"), 1);
        else if (rebate)
            AddRebateLine(s.db, h.billNo, key, party, G1, 2, money("1"));
        else
            AddPriceProtectionLine(s.db, h.billNo, key, party, G1, money("5"), money("4"), 1);
        s.db.exec(edit);
        if (customer && rebate)
            saveCustomerRebate(s.db, h);
        else if (customer)
            saveCustomerPriceProtection(s.db, h);
        else if (rebate)
            saveSupplierRebate(s.db, h);
        else
            saveSupplierPriceProtection(s.db, h);
    };
    const Refusal cases[] = {
        {"a receipt's second line at a price below zero",
         [](Shop& s) { s.d.receive(u"乙"_s, {{u"G1"_s, "1", 1}, {u"G2"_s, "-5", 2}}, shop::OnAccount(), Day); },
         below(u"第2行商品“G2”（编号：G2）", u"进货价格", u"单价", "-5", u"该行的进货价格")},
        {"a receipt's amount below zero",
         [](Shop& s) { s.d.receive(u"乙"_s, {{u"G1"_s, "5", 1, {}, u"乙"_s, money("-5")}}, {}, Day); },
         below(u"第1行商品“G1”（编号：G1）", u"金额", u"金额", "-5", u"该行的单价或数量")},
        {"a purchase return at a price below zero",
         [](Shop& s) { s.d.returnToSupplier(u"甲"_s, {{u"G1"_s, "-0.0001", 1}}, {}, Day); },
         below(u"第1行商品“G1”（编号：G1）", u"退货单价", u"单价", "-0.0001", u"该行的退货单价")},
        {"a sale's amount below zero",
         [](Shop& s) { s.sellDrafts({s.draft("1", 1, "-1")}); },
         below(u"第1行商品“配件乙”（编号：G1）", u"金额", u"金额", "-1", u"该行的单价或数量")},
        {"a sales return at a price below zero",
         [](Shop& s) { s.d.takeBack(s.sold(), {{u"G1"_s, "-1", 1}}, shop::OnAccount(), Day); },
         below(u"第1行商品“G1”（编号：G1）", u"退售单价", u"单价", "-1", u"该行的退售单价"), true},
        {"a sales return's amount below zero",
         [](Shop& s) { s.d.takeBack(s.sold(), {{u"G2"_s, "1", 1, {}, u"甲"_s, money("-1")}}, {}, Day); },
         below(u"第1行商品“G2”（编号：G2）", u"金额", u"金额", "-1", u"该行的单价或数量"), true},
        {"a supplier rebate of -1 a unit",
         [](Shop& s) { s.d.supplierPp(false, u"甲"_s, G1, money("1"), money("-1"), 1, shop::OnAccount(), Day); },
         below(u"商品“配件乙”（编号：G1）", u"返利单价", u"返利单价", "-1", u"返利单价")},
        {"a customer rebate of -1 a unit",
         [](Shop& s) {
             AddCustomerRebateLine(s.db, u"KF1"_s, u"KF1PC-A"_s, shop::Customer, G1, 1, money("-1"));
         },
         below(u"商品“配件乙”（编号：G1）", u"返利单价", u"返利单价", "-1", u"返利单价")},
        {"a customer price protection to -1",
         [](Shop& s) {
             AddCustomerPriceProtectionLine(s.db, u"KJ1"_s, u"KJ1PC-A"_s, shop::Customer, G1, money("5"),
                                            money("-1"), 1);
         },
         below(u"商品“配件乙”（编号：G1）", u"现售价", u"现售价", "-1", u"现售价")},
        {"a supplier price protection to -1",
         [](Shop& s) { s.d.supplierPp(true, u"甲"_s, G1, money("1"), money("2"), 1, {}, Day); },
         below(u"商品“配件乙”（编号：G1）", u"现单价", u"现单价", "-1", u"现单价")},
        {"a supplier rebate edited below zero",
         [&](Shop& s) { editedPp(s, false, true, u"update ghsflinfo set sl=-2, zje=-2"_s); },
         below(u"第1行商品“配件乙”（编号：G1）", u"返利总金额", u"返利总金额", "-2", u"该行的数量或返利单价")},
        {"a customer rebate edited below zero",
         [&](Shop& s) { editedPp(s, true, true, u"update khflinfo set dj=-1, zje=-2"_s); },
         below(u"第1行商品“配件乙”（编号：G1）", u"返利单价", u"返利单价", "-1", u"该行的返利单价")},
        {"a customer price protection edited below zero",
         [&](Shop& s) { editedPp(s, true, false, u"update khjbinfo set xsj=-1"_s); },
         below(u"第1行商品“配件乙”（编号：G1）", u"现售价", u"现售价", "-1", u"该行的现售价")},
        {"a supplier price protection edited below zero",
         [&](Shop& s) { editedPp(s, false, false, u"update ghsjbinfo set xjj=-1"_s); },
         below(u"第1行商品“配件乙”（编号：G1）", u"现单价", u"现单价", "-1", u"该行的现单价")},
    };
    for (const Refusal& c : cases)
        expectRefused(c, u"错误"_s, {u"select count(*) from kcxx where cbj=1"_s, u"select count(*) from ghsfld"_s,
                                    u"select count(*) from ghsjbd"_s, u"select count(*) from khfld"_s,
                                    u"select count(*) from khjbd"_s});
}

} // namespace
