#pragma once
// A small shop for the tests of removing saved bills: goods items, and
// receipts and purchase returns saved the way their windows save them.
// The sales logic tests add their bills on top.
#include "kit/db/saverefused.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/receipt_save.h"
#include "purchase/logic/return_save.h"
#include "support/logic/billdrafts.h"
#include "support/logic/support.h"

#include <QStringList>

#include <algorithm>

namespace billfixture {

using namespace Qt::StringLiterals;

inline const QDate Oct8(2018, 10, 8);
inline const QDate Oct9(2018, 10, 9);
inline const QDate Oct10(2018, 10, 10);
inline const QString Pc = u"PC-A"_s;
inline const QString Store = u"总仓"_s;

inline Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

using shop::Goods;
using shop::OnAccount;
using shop::Pay;

// Phone P1 (5 a line, 1% of the amount, 10% of the profit) and accessory G1,
// with nothing in stock.
class ShopTest : public ::testing::Test {
public: // the cases of a table act on it too
    void SetUp() override {
        for (const QString& code : {u"P1"_s, u"G1"_s})
            db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl) values (?, ?, '个', 0)"_s,
                      {code, code == u"P1"_s ? u"手机甲"_s : u"配件乙"_s});
        db().exec(u"update kcxx set gdtc=5, sjtc=1, lrtc=10 where spbh='P1'"_s);
        shop::ListNames(db(), u"ghsxx", u"ghsmc", {u"甲"_s, u"乙"_s, u"O'Brien供货"_s});
        shop::ListNames(db(), u"ckxx", u"ckmc", {Store});
    }

    Db& db() { return program.db(); }

    QList<qint64> drafts(QStringView table, QStringView priceColumn, const QString& no,
                         const QList<Goods>& goods, const QString& extraColumns = {},
                         const QVariantList& extra = {}) {
        return shop::InsertDrafts(db(), Pc, table, priceColumn, no, goods, extraColumns, extra);
    }

    // The receipt and the purchase return share one header layout.
    template <typename Header>
    Header purchaseHeader(const BillSeries& bills, const BillSeries& records, const QDate& date,
                          const QString& supplier, const Pay& pay) {
        return {NextBillNo(db(), bills, date),
                NextMoneyRecordNo(db(), records, date),
                date,
                supplier,
                Store,
                u"张三"_s,
                pay.mode,
                {},
                pay.part,
                Pc,
                u"系统管理员"_s};
    }

    QString receive(const QString& supplier, const QList<Goods>& goods, const Pay& pay = {},
                    const QDate& date = Oct8) {
        const auto h = purchaseHeader<ReceiptHeader>(ReceiptNo, SupplierPaymentNo, date, supplier, pay);
        return saveReceipt(db(), h, drafts(u"rkinfo", u"jhj", h.billNo, goods)).billNo;
    }

    QString returnToSupplier(const QString& supplier, const QList<Goods>& goods, const Pay& pay = {}) {
        const auto h = purchaseHeader<ReturnHeader>(PurchaseReturnNo, SupplierRefundNo, Oct9, supplier, pay);
        return saveReturn(db(), h, drafts(u"thinfo", u"dj", h.billNo, goods)).billNo;
    }

    // The rows of the tables, as text, without their ids (a row put back is
    // a new row) and in a stable order.
    QString snapshot(const QStringList& tables) {
        QStringList rows;
        for (const QString& t : tables) {
            const Result r = db().query(u"select * from %1"_s.arg(t));
            for (const Row& row : r.rows) {
                QString s = t;
                for (int i = 0; i < row.columns().size(); ++i)
                    if (row.columns().names()[i] != u"id"_s)
                        s += u'|' + (row.value(i).isNull() ? u"<null>"_s : row.value(i).toString());
                rows << s;
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows.join(u'\n');
    }

    // Runs a removal that must be refused, and proves it wrote nothing.
    template <typename Remove> SaveRefused refused(const QStringList& tables, Remove remove) {
        const QString before = snapshot(tables);
        try {
            remove();
        } catch (const SaveRefused& e) {
            EXPECT_FALSE(db().inTransaction());
            EXPECT_EQ(snapshot(tables), before);
            return e;
        }
        ADD_FAILURE() << "not refused";
        return SaveRefused({});
    }

    TempProgram program;
};

// Every table a bill, its money and its stock touch.
inline const QStringList AllTables{
    u"spch"_s,     u"kcxx"_s,      u"sprkinfo"_s,   u"spzhd"_s,      u"rkd"_s,         u"rkinfo"_s,
    u"thd"_s,      u"thinfo"_s,    u"ghsyfkinfo"_s, u"ghsytkinfo"_s, u"ghsytk"_s,      u"ghsyfyt"_s,
    u"xsd"_s,      u"xsinfo"_s,    u"xsspinfo"_s,   u"xsjl"_s,       u"ygz_tc_info"_s, u"xsthd"_s,
    u"xsthinfo"_s, u"khyskinfo"_s, u"khyfkinfo"_s,  u"khyfk"_s,      u"khysyf"_s};

} // namespace billfixture
