#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/receipt_save.h"
#include "purchase/logic/return_save.h"
#include "sales/logic/paidprice.h"
#include "sales/logic/sales_remove.h"
#include "sales/logic/sales_return_save.h"
#include "sales/logic/sales_save.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDate Oct8(2018, 10, 8);
const QDate Oct9(2018, 10, 9);
const QDate Oct10(2018, 10, 10);
const QString Pc = u"PC-A"_s;

Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// One line of a receipt or a sale.
struct Goods {
    QString code;
    const char* price;
    qint64 qty;
    QString serial;
    QString supplier = u"甲"_s;
    const char* amount = nullptr; // what was paid, when not price × quantity (a till's discount)
};

// Stock received on Oct 8 into 总仓: phone P1 with serials A and B at 800 and
// two more P1 without serial, ten G1 at 6, all from 甲; five G1 from 乙.
// P1 earns 5 a line, 1% of the amount and 10% of the profit. Customer 王五
// buys on Oct 9 from salesman 李四; returns come on Oct 10, handled by 赵六.
class SalesReturnSaveTest : public ::testing::Test {
public: // the cases of a table act on it too
    void SetUp() override {
        db().exec(u"insert into khxx (khmc) values ('王五'), ('钱七'), ('O''Neil')"_s);
        db().exec(u"insert into ckxx (ckmc) values ('总仓'), ('分店'), ('仓''库')"_s);
        db().exec(u"insert into ghsxx (ghsmc) values ('甲'), ('乙')"_s);
        for (const QString& code : {u"P1"_s, u"G1"_s})
            db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, cbj) values (?, ?, '个', 0, 0)"_s,
                      {code, code == u"P1"_s ? u"手机甲"_s : u"配件乙"_s});
        receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s},
                          {u"P1"_s, "800", 1, u"B"_s},
                          {u"P1"_s, "800", 2, {}},
                          {u"G1"_s, "6", 10, {}}});
        receive(u"乙"_s, {{u"G1"_s, "6", 5, {}}});
        db().exec(u"update kcxx set gdtc=5, sjtc=1, lrtc=10 where spbh='P1'"_s);
    }

    Db& db() { return program.db(); }

    void receive(const QString& supplier, const QList<Goods>& goods) {
        ReceiptHeader h;
        h.date = Oct8;
        h.billNo = NextBillNo(db(), ReceiptNo, Oct8);
        h.paymentNo = NextMoneyRecordNo(db(), SupplierPaymentNo, Oct8);
        h.supplier = supplier;
        h.warehouse = u"总仓"_s;
        h.handler = u"张三"_s;
        h.paymentMode = PayOnAccount.toString();
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        QList<qint64> ids;
        for (const Goods& g : goods) {
            const Currency p = money(g.price);
            db().exec(u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, dw, jhj, sl, zje, ch_id) "
                      u"values (?, ?, ?, ?, '个', ?, ?, ?, ?)"_s,
                      {h.billNo, DraftKey(h.billNo, Pc), g.code, g.code, bindable(p), g.qty, bindable(p * g.qty),
                       g.serial});
            ids << db().lastInsertId();
        }
        saveReceipt(db(), h, ids);
    }

    // Sells the goods in cash; returns the sales number.
    QString sell(const QList<Goods>& goods, const QString& customer = u"王五"_s, const QDate& date = Oct9) {
        SalesHeader h;
        h.date = date;
        h.billNo = NextBillNo(db(), SalesNo, date);
        h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, date);
        h.customer = customer;
        h.warehouse = u"总仓"_s;
        h.handler = u"李四"_s;
        h.paymentMode = PayCash.toString();
        h.saleType = SaleRetail;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        QList<qint64> ids;
        for (const Goods& g : goods) {
            const Currency p = money(g.price);
            db().exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, dw, dj, sl, zje, ch_id, ghs) "
                      u"values (?, ?, ?, ?, '个', ?, ?, ?, ?, ?)"_s,
                      {h.billNo, DraftKey(h.billNo, Pc), g.code, g.code, bindable(p), g.qty,
                       bindable(g.amount ? money(g.amount) : p * g.qty), g.serial, g.supplier});
            ids << db().lastInsertId();
        }
        return saveSalesOut(db(), h, ids).billNo;
    }

    SalesReturnHeader header(const QString& mode = PayCash.toString(), const QString& part = u"0"_s) {
        SalesReturnHeader h;
        h.date = Oct10;
        h.billNo = NextBillNo(db(), SalesReturnNo, Oct10);
        h.refundNo = NextMoneyRecordNo(db(), CustomerPaymentNo, Oct10);
        h.customer = u" 王五"_s;
        h.warehouse = u"分店 "_s;
        h.handler = u"赵六"_s;
        h.paymentMode = mode;
        h.remark = u" 退货 "_s;
        h.partRefunded = part;
        h.computerName = Pc;
        h.operatorName = u"系统管理员"_s;
        return h;
    }

    // A draft line of the return as the picker stages it from sale `xsid`; returns its id.
    qint64 line(const SalesReturnHeader& h, const QString& xsid, const QString& code, const char* price, qint64 qty,
                const QString& serial = {}) {
        const Currency p = money(price);
        db().exec(u"insert into xsthinfo (tsid, tsid_bak, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, ch_id, "
                  u"gmjsr, chck, xsid) values (?, ?, ?, ?, '充电器', '黑', '个', '深圳', ?, ?, ?, ?, '李四', '总仓', ?)"_s,
                  {h.billNo, DraftKey(h.billNo, h.computerName), code, code, bindable(p), qty, bindable(p * qty),
                   serial, xsid});
        return db().lastInsertId();
    }

    // The returnable rows of a sale, in id order.
    QList<qint64> soldRows(const QString& sale) {
        QList<qint64> ids;
        for (const Row& r : db().query(u"select id from xsjl where xsid=? order by id"_s, {sale}).rows)
            ids << r.integer(u"id");
        return ids;
    }

    // A draft line taking `qty` pieces back from returnable row `soldRow`, as
    // its line dialog writes it: at the price paid and the refund proposed
    // now (on `on`, the database as that computer sees it). A line of an
    // older draft (`namesRow` false) names only the sale and the goods item.
    qint64 lineOf(const SalesReturnHeader& h, qint64 soldRow, qint64 qty, Db* on = nullptr,
                  bool namesRow = true) {
        Db& d = on ? *on : db();
        const Row r = *d.first(u"select * from xsjl where id=?"_s, {soldRow});
        const RefundProposal p =
            namesRow ? ProposedRefund(d, soldRow, qty)
                     : ProposedRefund(d, r.text(u"khmc"), r.text(u"xsid"), r.text(u"spbh"), {}, qty);
        d.exec(
            u"insert into xsthinfo (tsid, tsid_bak, spbh, spmc, dw, dj, sl, zje, gmjsr, chck, xsid, xsjlid) "
            u"values (?, ?, ?, ?, '个', ?, ?, ?, ?, ?, ?, ?)"_s,
            {h.billNo, DraftKey(h.billNo, h.computerName), r.text(u"spbh"), r.text(u"spmc"),
             bindable(p.unitPrice), qty, bindable(p.amount), r.text(u"xsjsr"), r.text(u"chck"),
             r.text(u"xsid"), namesRow ? QVariant(soldRow) : QVariant()});
        return d.lastInsertId();
    }

    Row one(const QString& sql, const QVariantList& params = {}) {
        const Result r = db().query(sql, params);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.empty() ? Row() : r.rows.front();
    }

    qint64 holding(const QString& code, const QString& warehouse, const QString& supplier) {
        return db().count(u"select coalesce(sum(rksl),0) from sprkinfo where spbh=? and ck=? and ghs=?"_s,
                          {code, warehouse, supplier});
    }

    // Every row of the tables a save writes, as text.
    QString snapshot() {
        QString s;
        for (const char* t : {"spch", "xsspinfo", "sprkinfo", "kcxx", "xsthinfo", "ygz_tc_info", "spzhd", "xsjl",
                              "xsthd", "khyfkinfo", "khyfk", "khysyf"})
            for (const Row& r : db().query(u"select * from %1 order by id"_s.arg(QLatin1String(t))).rows) {
                s += QLatin1String(t);
                for (const QVariant& v : r.values())
                    s += u'|' + (v.isNull() ? u"<null>"_s : v.toString());
                s += u'\n';
            }
        return s;
    }

    TempProgram program;
};

TEST_F(SalesReturnSaveTest, ASerialReturnedOnAccountWritesEveryTable) {
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s}});
    const SalesReturnHeader h = header(PayOnAccount.toString());
    const SalesReturnSaved saved = saveSalesReturn(db(), h, {line(h, sale, u"P1"_s, "999", 1, u"A"_s)});

    const QString no = u"TS201810100001"_s;
    EXPECT_EQ(saved.billNo, no);
    EXPECT_EQ(saved.refundNo, QString());
    EXPECT_EQ(saved.total, Currency(999));
    EXPECT_FALSE(db().inTransaction());

    // A is back in stock where it was received, under the supplier it was sold from, dated today.
    const Row a = one(u"select * from spch where ch_id='A'"_s);
    EXPECT_EQ(a.text(u"ck"), u"分店"_s);
    EXPECT_EQ(a.text(u"ghs"), u"甲"_s);
    EXPECT_EQ(a.text(u"rq"), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(a.text(u"spbh"), u"P1"_s);
    EXPECT_EQ(db().count(u"select count(*) from xsspinfo"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from xsjl"_s), 0);
    EXPECT_EQ(holding(u"P1"_s, u"分店"_s, u"甲"_s), 1);
    EXPECT_EQ(one(u"select kcsl from kcxx where spbh='P1'"_s).integer(u"kcsl"), 4);

    EXPECT_EQ(db().count(u"select count(*) from xsthinfo where tsid=? and tsid_bak=? and tsrq='2018-10-10' "
                         u"and thjsr='赵六' and czy='系统管理员' and shck='分店' and khmc='王五'"_s,
                         {no, no + Pc}),
              1);

    const Row tc = one(u"select * from ygz_tc_info where dh=?"_s, {no});
    EXPECT_EQ(tc.text(u"jsr"), u"李四"_s);
    EXPECT_EQ(tc.text(u"rq"), u"2018-10-10"_s);
    EXPECT_EQ(tc.text(u"chck"), u"分店"_s);
    EXPECT_EQ(tc.integer(u"sl"), -1);
    EXPECT_EQ(tc.money(u"dj"), Currency(999));
    EXPECT_EQ(tc.money(u"zje"), Currency(-999));
    EXPECT_EQ(tc.money(u"lr"), Currency(-199));
    EXPECT_EQ(tc.money(u"gdtcje"), Currency(-5));
    EXPECT_EQ(tc.money(u"ztcje"), money("-34.89"));

    const Row ledger = one(u"select * from spzhd where bj='ts'"_s);
    EXPECT_EQ(ledger.text(u"djlx"), u"销售退货"_s);
    EXPECT_EQ(ledger.text(u"djh"), no);
    EXPECT_EQ(ledger.integer(u"sl"), -1);
    EXPECT_EQ(ledger.money(u"dj"), Currency(999));
    EXPECT_EQ(ledger.money(u"zje"), Currency(-999));
    EXPECT_EQ(ledger.money(u"lr"), Currency(-199));
    EXPECT_EQ(ledger.text(u"jsr"), u"赵六"_s);
    EXPECT_EQ(ledger.text(u"kh"), u"王五"_s);
    EXPECT_EQ(ledger.text(u"ck"), u"分店"_s);
    EXPECT_EQ(ledger.text(u"ch_id"), u"A"_s);
    EXPECT_EQ(ledger.text(u"ghs"), u"甲"_s);

    const Row xsthd = one(u"select * from xsthd"_s);
    EXPECT_EQ(xsthd.text(u"tsid"), no);
    EXPECT_EQ(xsthd.text(u"fkfs"), u"挂帐"_s);
    EXPECT_EQ(xsthd.text(u"bz"), u"退货"_s);
    EXPECT_EQ(xsthd.money(u"yfje"), Currency(999));
    EXPECT_EQ(xsthd.money(u"yf"), Currency());
    EXPECT_EQ(xsthd.money(u"wfje"), Currency(999));
    const Row book = one(u"select * from khyfk"_s);
    EXPECT_EQ(book.text(u"djlx"), u"退货单"_s);
    EXPECT_EQ(book.text(u"djid"), no);
    EXPECT_EQ(book.money(u"yfje"), Currency(999));
    EXPECT_EQ(book.money(u"yf"), Currency());
    EXPECT_EQ(book.money(u"wfje"), Currency(999));
    EXPECT_EQ(db().count(u"select count(*) from khyfkinfo"_s), 0);
    const Row account = one(u"select * from khysyf where khmc='王五'"_s);
    EXPECT_EQ(account.money(u"yfje"), Currency(999));
    EXPECT_EQ(account.money(u"wfje"), Currency(999));
    EXPECT_EQ(account.money(u"ysje"), Currency(999)); // the sale's receivable stays
}

// A part of a line comes back at a lower price: the returnable line keeps the
// rest, and the cash refund is recorded.
TEST_F(SalesReturnSaveTest, APartialReturnLowersTheReturnableLine) {
    const QString sale = sell({{u"G1"_s, "20", 5, {}}});
    const SalesReturnHeader h = header();
    const SalesReturnSaved saved = saveSalesReturn(db(), h, {line(h, sale, u"G1"_s, "18", 2)});

    const Row left = one(u"select sl, zje from xsjl"_s);
    EXPECT_EQ(left.integer(u"sl"), 3);
    EXPECT_EQ(left.money(u"zje"), Currency(64));
    EXPECT_EQ(holding(u"G1"_s, u"分店"_s, u"甲"_s), 2);
    EXPECT_EQ(one(u"select kcsl from kcxx where spbh='G1'"_s).integer(u"kcsl"), 12);
    EXPECT_TRUE(one(u"select ch_id from spzhd where bj='ts'"_s).isNull(u"ch_id"));
    EXPECT_EQ(saved.refundNo, u"FK201810100001"_s);
    const Row record = one(u"select * from khyfkinfo"_s);
    EXPECT_EQ(record.money(u"fkje"), Currency(36));
    EXPECT_EQ(record.text(u"djid"), saved.billNo);
    EXPECT_EQ(record.text(u"fkrq"), u"2018-10-10"_s);
    const Row account = one(u"select * from khysyf where khmc='王五'"_s);
    EXPECT_EQ(account.money(u"yfje"), Currency(36));
    EXPECT_EQ(account.money(u"yf"), Currency(36));
}

// A sale holds P1 with a serial and without, and G1 from two suppliers: a
// line without serial reduces only the rows without serial, in id order,
// and puts the stock back under each row's own supplier.
TEST_F(SalesReturnSaveTest, ALineWithoutSerialReducesOnlyTheRowsWithoutSerial) {
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s},
                               {u"P1"_s, "900", 2, {}},
                               {u"G1"_s, "10", 3, {}, u"甲"_s},
                               {u"G1"_s, "10", 2, {}, u"乙"_s}});
    const SalesReturnHeader h = header(PayOnAccount.toString(), u"50"_s);
    saveSalesReturn(db(), h, {line(h, sale, u"P1"_s, "900", 1), line(h, sale, u"G1"_s, "10", 4)});

    const Row serialRow = one(u"select sl, zje from xsjl where ch_id='A'"_s);
    EXPECT_EQ(serialRow.integer(u"sl"), 1);
    EXPECT_EQ(serialRow.money(u"zje"), Currency(999));
    EXPECT_EQ(db().count(u"select count(*) from xsspinfo where ch_id='A'"_s), 1);
    EXPECT_EQ(one(u"select sl from xsjl where spbh='P1' and ch_id is null"_s).integer(u"sl"), 1);

    const Result g1 = db().query(u"select ghs, sl, zje from xsjl where spbh='G1' order by id"_s);
    ASSERT_EQ(g1.size(), 2);
    EXPECT_EQ(g1.rows[0].text(u"ghs"), u"甲"_s);
    EXPECT_EQ(g1.rows[0].integer(u"sl"), 0);
    EXPECT_EQ(g1.rows[0].money(u"zje"), Currency());
    EXPECT_EQ(g1.rows[1].text(u"ghs"), u"乙"_s);
    EXPECT_EQ(g1.rows[1].integer(u"sl"), 1);
    EXPECT_EQ(g1.rows[1].money(u"zje"), Currency(10));
    EXPECT_EQ(holding(u"G1"_s, u"分店"_s, u"甲"_s), 3);
    EXPECT_EQ(holding(u"G1"_s, u"分店"_s, u"乙"_s), 1);
    EXPECT_EQ(one(u"select kcsl from kcxx where spbh='G1'"_s).integer(u"kcsl"), 14);
    // The ledger names each portion's supplier, as the holdings got it back;
    // the line's profit (40 - 4 x 6) splits with the quantity.
    QStringList ledger;
    for (const Row& r :
         db().query(u"select ghs, sl, zje, lr from spzhd where bj='ts' and spbh='G1' order by id"_s).rows)
        ledger << u"%1 %2 %3 %4"_s.arg(r.text(u"ghs"), r.text(u"sl"), r.money(u"zje").toString(),
                                       r.money(u"lr").toString());
    EXPECT_EQ(ledger.join(u"; "_s).toStdString(), "甲 -3 -30 -12; 乙 -1 -10 -4");

    const Row account = one(u"select * from khysyf where khmc='王五'"_s);
    EXPECT_EQ(account.money(u"yfje"), Currency(940));
    EXPECT_EQ(account.money(u"yf"), Currency(50));
    EXPECT_EQ(account.money(u"wfje"), Currency(890));
}

// ---- the returnable row a line names

// One sale holds G1 twice, from two suppliers at two prices: each row is
// refunded at its own price paid and gives back to its own supplier, and
// a row with nothing left to return holds nothing.
TEST_F(SalesReturnSaveTest, ALineTakesBackFromTheRowItNamesAtThatRowsPrice) {
    const QString sale = sell({{u"G1"_s, "10", 1, {}, u"甲"_s}, {u"G1"_s, "12", 2, {}, u"乙"_s}});
    const QList<qint64> rows = soldRows(sale);
    ASSERT_EQ(rows.size(), 2);
    const RefundProposal first = ProposedRefund(db(), rows[0], 1);
    EXPECT_EQ(first.unitPrice, Currency(10));
    EXPECT_EQ(first.amount, Currency(10));
    EXPECT_EQ(ProposedRefund(db(), rows[1], 2).amount, Currency(24));

    for (const auto& [row, qty] : {std::pair{rows[0], 1}, {rows[1], 1}, {rows[1], 1}}) {
        const SalesReturnHeader h = header();
        saveSalesReturn(db(), h, {lineOf(h, row, qty)});
    }
    QStringList left, ledger;
    for (const Row& r : db().query(u"select ghs, sl, zje from xsjl order by id"_s).rows)
        left << u"%1 %2 %3"_s.arg(r.text(u"ghs"), r.text(u"sl"), r.money(u"zje").toString());
    for (const Row& r : db().query(u"select ghs, sl, zje from spzhd where bj='ts' order by id"_s).rows)
        ledger << u"%1 %2 %3"_s.arg(r.text(u"ghs"), r.text(u"sl"), r.money(u"zje").toString());
    EXPECT_EQ(left.join(u"; "_s).toStdString(), "甲 0 0; 乙 0 0");
    EXPECT_EQ(ledger.join(u"; "_s).toStdString(), "甲 -1 -10; 乙 -1 -12; 乙 -1 -12");
    EXPECT_EQ(holding(u"G1"_s, u"分店"_s, u"甲"_s), 1);
    EXPECT_EQ(holding(u"G1"_s, u"分店"_s, u"乙"_s), 2);
}

// A sold line's commission comes back over its returns as its refunds do:
// once k of its n pieces are back, k/n of each part it earned, the fixed
// part included, rounded once; a return's total is its parts'; never more
// of any part than the sale earned, whatever the rates did since; all of
// it once every piece is back. G1 costs 6.
struct CommissionCase {
    const char* name;
    const char *gdtc, *sjtc, *lrtc;
    QList<Goods> sold;
    QList<qint64> returns; // pieces of each return, in turn
    bool namesRow;         // each return line names the sale's first row; else one line over every row
    const char* laterSjtc; // the sales rate raised after the sale, or none
    const char* back;      // gdtcje/sjtcje/lrtcje/ztcje of each return
};

void PrintTo(const CommissionCase& c, std::ostream* os) {
    *os << c.name;
}

class CommissionBackTest : public SalesReturnSaveTest, public ::testing::WithParamInterface<CommissionCase> {};

TEST_P(CommissionBackTest, SharesOfWhatTheSaleEarned) {
    const CommissionCase& c = GetParam();
    db().exec(u"update kcxx set gdtc=?, sjtc=?, lrtc=? where spbh='G1'"_s,
              {bindable(money(c.gdtc)), bindable(money(c.sjtc)), bindable(money(c.lrtc))});
    const QString sale = sell(c.sold);
    if (c.laterSjtc)
        db().exec(u"update kcxx set gdtc=gdtc*2, sjtc=? where spbh='G1'"_s, {bindable(money(c.laterSjtc))});
    QStringList back;
    for (qint64 qty : c.returns) {
        const SalesReturnHeader h = header();
        const qint64 id = c.namesRow ? lineOf(h, soldRows(sale).front(), qty) : line(h, sale, u"G1"_s, "10", qty);
        const QString no = saveSalesReturn(db(), h, {id}).billNo;
        const Row tc = one(u"select gdtcje, sjtcje, lrtcje, ztcje from ygz_tc_info where dh=?"_s, {no});
        back << u"%1/%2/%3/%4"_s.arg(tc.money(u"gdtcje").toString(), tc.money(u"sjtcje").toString(),
                                     tc.money(u"lrtcje").toString(), tc.money(u"ztcje").toString());
    }
    EXPECT_EQ(back.join(u' ').toStdString(), c.back);
    // Every piece is back: the sale's commission and its returns' cancel out.
    const Row net = one(u"select sum(gdtcje) as f, sum(sjtcje) as s, sum(lrtcje) as p, sum(ztcje) as t "
                        u"from ygz_tc_info where +spbh='G1'"_s);
    for (const char16_t* part : {u"f", u"s", u"p", u"t"})
        EXPECT_EQ(net.money(part), Currency()) << QString::fromUtf16(part).toStdString();
}

const CommissionCase CommissionCases[] = {
    {"FixedInSharesOverThreeReturns", "2", "1.5", "0", {{u"G1"_s, "10", 3, {}}}, {1, 1, 1}, true, nullptr,
     "-0.6667/-0.15/0/-0.8167 -0.6666/-0.15/0/-0.8166 -0.6667/-0.15/0/-0.8167"},
    {"PercentRoundedOverTheReturns", "0", "1.5", "0", {{u"G1"_s, "0.01", 2, {}}}, {1, 1}, true, nullptr,
     "0/-0.0002/0/-0.0002 0/-0.0001/0/-0.0001"},
    {"BelowCostGivesBackItsLoss", "1", "0", "10", {{u"G1"_s, "5", 3, {}}}, {1, 2}, true, nullptr,
     "-0.3333/0/0.1/-0.2333 -0.6667/0/0.2/-0.4667"},
    {"RatesRaisedSinceTheSale", "2", "1.5", "0", {{u"G1"_s, "10", 3, {}}}, {1, 2}, true, "3",
     "-0.6667/-0.15/0/-0.8167 -1.3333/-0.3/0/-1.6333"},
    {"TwoSoldLinesOnOneReturnLine", "2", "1.5", "0",
     {{u"G1"_s, "10", 3, {}, u"甲"_s}, {u"G1"_s, "10", 2, {}, u"乙"_s}}, {5}, false, nullptr, "-4/-0.75/0/-4.75"},
    // The sale's total, rounded once from its exact parts (0.06025 and
    // 0.00025), is 0.0605, a unit above its rounded parts: the last return
    // takes back the sale's total.
    {"TotalRoundedOnceFromItsParts", "0", "0.5", "0.5", {{u"G1"_s, "6.025", 2, {}}}, {1, 1}, true, nullptr,
     "0/-0.0301/-0.0001/-0.0302 0/-0.0301/-0.0001/-0.0303"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommissionBackTest, ::testing::ValuesIn(CommissionCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Three returns of one sold line of five G1, the goods item's rates set
// before each to one of three levels, in every order: no return gives any
// part back to the salesman, together they never take back more of a part
// than the sale earned, each return's total is its parts', and with the
// last piece every part nets to 0. The newest return removed and the piece
// returned again at the highest rates, the same holds. G1 costs 6; sold at
// 10 it earns 1 + 1.0 + 2.25 (total 4.25), sold at 4 below cost 1 + 0.4 -
// 1.125 (total 0.275).
struct RateLevels {
    const char *gdtc, *sjtc, *lrtc;
};
const RateLevels Raised{"3", "5", "30"}, AsSold{"1", "2", "11.25"}, Lowered{"0", "0.5", "0"};

struct RateOrder {
    const char* name;
    RateLevels before[3]; // the rates set before each return
};

void PrintTo(const RateOrder& o, std::ostream* os) {
    *os << o.name;
}

const RateOrder RateOrders[] = {
    {"RaisedAsSoldLowered", {Raised, AsSold, Lowered}}, {"RaisedLoweredAsSold", {Raised, Lowered, AsSold}},
    {"AsSoldRaisedLowered", {AsSold, Raised, Lowered}}, {"AsSoldLoweredRaised", {AsSold, Lowered, Raised}},
    {"LoweredRaisedAsSold", {Lowered, Raised, AsSold}}, {"LoweredAsSoldRaised", {Lowered, AsSold, Raised}},
};

class RateOrderTest : public SalesReturnSaveTest,
                      public ::testing::WithParamInterface<std::tuple<RateOrder, const char*>> {
public:
    void setRates(const RateLevels& r) {
        db().exec(u"update kcxx set gdtc=?, sjtc=?, lrtc=? where spbh='G1'"_s,
                  {bindable(money(r.gdtc)), bindable(money(r.sjtc)), bindable(money(r.lrtc))});
    }
    // Each return's parts against the sale's: 0 or of the other sign, and
    // all returns so far between 0 and what the sale earned, all of it once
    // `allBack`; each return's total is its parts'.
    void expectWithinWhatWasEarned(const QString& sale, bool allBack) {
        const Row earned = one(u"select * from ygz_tc_info where dh=?"_s, {sale});
        const Result returns = db().query(u"select * from ygz_tc_info where dh<>? order by id"_s, {sale});
        for (const Row& r : returns.rows)
            EXPECT_EQ(r.money(u"ztcje"), r.money(u"gdtcje") + r.money(u"sjtcje") + r.money(u"lrtcje"))
                << r.text(u"dh").toStdString();
        for (const char16_t* part : {u"gdtcje", u"sjtcje", u"lrtcje", u"ztcje"}) {
            const std::string name = QString::fromUtf16(part).toStdString();
            const std::int64_t e = earned.money(part).raw();
            std::int64_t taken = 0;
            for (const Row& r : returns.rows) {
                const std::int64_t back = -r.money(part).raw();
                EXPECT_TRUE(e >= 0 ? back >= 0 : back <= 0)
                    << name << " of " << r.text(u"dh").toStdString() << ": "
                    << r.money(part).toString().toStdString() << ", the sale's "
                    << earned.money(part).toString().toStdString();
                taken += back;
            }
            EXPECT_TRUE(e >= 0 ? taken >= 0 && taken <= e : taken <= 0 && taken >= e)
                << name << " taken back " << taken << " of " << e << " (ten-thousandths)";
            if (allBack) {
                EXPECT_EQ(taken, e) << name;
            }
        }
    }
};

TEST_P(RateOrderTest, NoReturnCreditsTheSalesmanNorTakesBackMoreThanWasEarned) {
    const auto& [order, price] = GetParam();
    setRates(AsSold);
    const QString sale = sell({{u"G1"_s, price, 5, {}}});
    QString newest;
    const qint64 pieces[] = {2, 2, 1};
    for (int i = 0; i < 3; ++i) {
        setRates(order.before[i]);
        const SalesReturnHeader h = header();
        newest = saveSalesReturn(db(), h, {lineOf(h, soldRows(sale).front(), pieces[i])}).billNo;
        expectWithinWhatWasEarned(sale, i == 2);
    }
    RemoveSalesReturn(db(), newest);
    setRates(Raised);
    const SalesReturnHeader h = header();
    saveSalesReturn(db(), h, {lineOf(h, soldRows(sale).front(), 1)});
    expectWithinWhatWasEarned(sale, true);
}

INSTANTIATE_TEST_SUITE_P(Orders, RateOrderTest,
                         ::testing::Combine(::testing::ValuesIn(RateOrders), ::testing::Values("10", "4")),
                         [](const auto& c) {
                             return std::string(std::get<0>(c.param).name) +
                                    (std::get<1>(c.param)[0] == '4' ? "_BelowCost" : "");
                         });

// Two lines of one sale whose parts have different signs. G3 (fixed 5, 1%
// of the amount, 10% of the profit, cost 50) sold 2 at 30 earns 5 / 0.6 /
// -4, total 1.6, and comes back one by one; G4 (fixed 4, the same rates)
// sold 5 at 30 earns 4 / 1.5 / -10, total -4.5, and comes back 2 with its
// rates set to 0, then 3 with them put back. Each return takes its share of
// every part: each row's total is its parts', so the list's sums of the
// three parts add up to its sum of the totals, and once all is back each
// part nets to 0. The earlier G4 return stays while the later stands; the
// later removed, the same pieces come back again as before.
TEST_F(SalesReturnSaveTest, EachReturnTakesItsShareOfEveryPart) {
    for (const auto& [code, fixed] : {std::pair{u"G3"_s, 5}, std::pair{u"G4"_s, 4}})
        db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, cbj, gdtc, sjtc, lrtc) values (?, ?, '个', 0, 0, ?, 1, 10)"_s,
                  {code, code, fixed});
    receive(u"甲"_s, {{u"G3"_s, "50", 100, {}}, {u"G4"_s, "50", 100, {}}});
    const QString sale = sell({{u"G3"_s, "30", 2, {}}, {u"G4"_s, "30", 5, {}}});
    const QList<qint64> rows = soldRows(sale);
    ASSERT_EQ(rows.size(), 2);
    const auto rates = [&](const char* set) {
        db().exec(u"update kcxx set %1 where spbh='G4'"_s.arg(QString::fromLatin1(set)));
    };
    const auto ledger = [&] {
        QStringList out;
        for (const Row& r : db().query(u"select spbh, gdtcje, sjtcje, lrtcje, ztcje from ygz_tc_info order by id"_s).rows)
            out << u"%1 %2/%3/%4/%5"_s.arg(r.text(u"spbh"), r.money(u"gdtcje").toString(),
                                           r.money(u"sjtcje").toString(), r.money(u"lrtcje").toString(),
                                           r.money(u"ztcje").toString());
        return out.join(u"; "_s).toStdString();
    };
    // What the list's footers show: the sums of the three parts and of the totals.
    const auto footersAddUp = [&] {
        const Row sums = one(u"select sum(gdtcje) as f, sum(sjtcje) as s, sum(lrtcje) as p, sum(ztcje) as t "
                             u"from ygz_tc_info"_s);
        return sums.money(u"f") + sums.money(u"s") + sums.money(u"p") == sums.money(u"t");
    };
    const auto takeBack = [&](qint64 row, qint64 qty) {
        const SalesReturnHeader h = header();
        const QString no = saveSalesReturn(db(), h, {lineOf(h, row, qty)}).billNo;
        EXPECT_TRUE(footersAddUp()) << no.toStdString();
        return no;
    };

    takeBack(rows[0], 1);
    takeBack(rows[0], 1);
    rates("gdtc=0, sjtc=0, lrtc=0");
    const QString first = takeBack(rows[1], 2);
    rates("gdtc=4, sjtc=1, lrtc=10");
    const QString second = takeBack(rows[1], 3);
    const std::string expected = "G3 5/0.6/-4/1.6; G4 4/1.5/-10/-4.5; G3 -2.5/-0.3/2/-0.8; G3 -2.5/-0.3/2/-0.8; "
                                 "G4 -1.6/-0.6/4/1.8; G4 -2.4/-0.9/6/2.7";
    EXPECT_EQ(ledger(), expected);
    const Result net = db().query(u"select spbh, sum(gdtcje) as f, sum(sjtcje) as s, sum(lrtcje) as p, "
                                  u"sum(ztcje) as t from ygz_tc_info group by spbh"_s);
    for (const Row& r : net.rows)
        for (const char16_t* part : {u"f", u"s", u"p", u"t"})
            EXPECT_EQ(r.money(part), Currency()) << r.text(u"spbh").toStdString() << " "
                                                 << QString::fromUtf16(part).toStdString();

    EXPECT_THROW(RemoveSalesReturn(db(), first), SaveRefused);
    RemoveSalesReturn(db(), second);
    rates("gdtc=0, sjtc=0, lrtc=0");
    takeBack(rows[1], 3);
    EXPECT_EQ(ledger(), expected);
}

// Three computers each price a one-piece return of the same 3-piece line
// paid 51.2744 before any of them saves. The first saves 17.0915; the
// second, whose 17.0915 would bring the refunds past what was paid, is
// refused and nothing is written; priced again it refunds 17.0914; the
// third's 17.0915 is still what is left, and the line is refunded exactly.
// The same whether the lines name their row or, drafts of an older file,
// only the sale.
class PricedBeforeAnotherSavedTest : public SalesReturnSaveTest,
                                     public ::testing::WithParamInterface<bool> {};

TEST_P(PricedBeforeAnotherSavedTest, IsRefused) {
    const bool namesRow = GetParam();
    const QString sale = sell({{u"G1"_s, "19.99", 3, {}, u"甲"_s, "51.2744"}});
    const qint64 row = soldRows(sale).front();
    const auto bLink = db().another(), cLink = db().another();
    Db &b = *bLink, &c = *cLink;
    SalesReturnHeader onA = header(), onB = header(), onC = header();
    onB.computerName = u"PC-B"_s;
    onC.computerName = u"PC-C"_s;
    const auto lineOf = [&](const SalesReturnHeader& h, Db* on) {
        return SalesReturnSaveTest::lineOf(h, row, 1, on, namesRow);
    };
    const qint64 lineA = lineOf(onA, nullptr), lineB = lineOf(onB, &b), lineC = lineOf(onC, &c);
    EXPECT_EQ(DraftTotal(db(), SalesReturnDrafts, DraftKey(onB.billNo, u"PC-B"_s)), money("17.0915"));

    saveSalesReturn(db(), onA, {lineA});
    onB.billNo = NextBillNo(b, SalesReturnNo, Oct10);
    onB.refundNo = NextMoneyRecordNo(b, CustomerPaymentNo, Oct10);
    const QString before = snapshot();
    try {
        saveSalesReturn(b, onB, {lineB});
        ADD_FAILURE() << "saved";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"商品“G1”（编号：G1）在销售单“XS201810090001”中已有退货另行保存，这1件的应退金额已变为"
                            u"17.0914，原为17.0915。请删除该明细后重新选取！"_s);
    }
    EXPECT_EQ(snapshot(), before);
    b.exec(u"delete from xsthinfo where id=?"_s, {lineB});
    saveSalesReturn(b, onB, {lineOf(onB, &b)});
    onC.billNo = NextBillNo(c, SalesReturnNo, Oct10);
    onC.refundNo = NextMoneyRecordNo(c, CustomerPaymentNo, Oct10);
    saveSalesReturn(c, onC, {lineC});

    EXPECT_EQ(one(u"select sum(yfje) as t from xsthd"_s).money(u"t"), money("51.2744"));
    const Row left = one(u"select sl, zje from xsjl"_s);
    EXPECT_EQ(left.integer(u"sl"), 0);
    EXPECT_EQ(left.money(u"zje"), Currency());
}

INSTANTIATE_TEST_SUITE_P(Lines, PricedBeforeAnotherSavedTest, ::testing::Bool(), [](const auto& c) {
    return std::string(c.param ? "NamingTheirRow" : "NamingNoRow");
});

// A returnable row that outlived its handset's sale (left by an older
// version, or by any fault) names a sale the handset was already returned
// from: whatever became of the handset since, the customer no longer holds
// it, and the save refuses it before any write.
struct StaleSerialCase {
    const char* name;
    // After handset A came back from 王五 into 总仓.
    std::function<void(SalesReturnSaveTest&)> since;
};

void PrintTo(const StaleSerialCase& c, std::ostream* os) {
    *os << c.name;
}

class StaleSerialTest : public SalesReturnSaveTest, public ::testing::WithParamInterface<StaleSerialCase> {};

TEST_P(StaleSerialTest, IsRefusedNamingTheSerial) {
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"P1"_s, "999", 1, u"B"_s}});
    const Row row = one(u"select * from xsjl where ch_id='A'"_s);
    const Row record = one(u"select * from xsspinfo where ch_id='A'"_s);
    {
        SalesReturnHeader h = header();
        h.warehouse = u"总仓"_s;
        saveSalesReturn(db(), h, {line(h, sale, u"P1"_s, "999", 1, u"A"_s)});
    }
    GetParam().since(*this);
    // The rows of the sale, as an older version left them behind.
    for (const auto& [table, r] : {std::pair{u"xsjl"_s, row}, {u"xsspinfo"_s, record}}) {
        QStringList columns;
        QVariantList values;
        for (int i = 0; i < r.columns().size(); ++i)
            if (r.columns().names()[i] != u"id"_s) {
                columns << r.columns().names()[i];
                values << r.value(i);
            }
        db().exec(u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u','),
                                                           QStringList(columns.size(), u"?"_s).join(u',')),
                  values);
    }

    const SalesReturnHeader h = header();
    const QList<qint64> ids{line(h, sale, u"P1"_s, "999", 1, u"B"_s),
                            line(h, sale, u"P1"_s, "999", 1, u"A"_s)};
    const QString before = snapshot();
    try {
        saveSalesReturn(db(), h, ids);
        ADD_FAILURE() << "saved";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"串号“A”（商品编号：P1）最近一次出入库不是销售单“XS201810090001”售给客户“王五”，"
                            u"该客户手中已没有这部手机，不能保存！"_s);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
}

const StaleSerialCase StaleSerialCases[] = {
    {"SentBackToItsSupplier",
     [](SalesReturnSaveTest& t) {
         ReturnHeader h{NextBillNo(t.db(), PurchaseReturnNo, Oct10),
                        NextMoneyRecordNo(t.db(), SupplierRefundNo, Oct10),
                        Oct10,
                        u"甲"_s,
                        u"总仓"_s,
                        u"张三"_s,
                        PayOnAccount.toString(),
                        {},
                        u"0"_s,
                        Pc,
                        u"系统管理员"_s};
         t.db().exec(u"insert into thinfo (thid, thid_bak, spbh, spmc, dw, dj, sl, zje, ch_id) "
                     u"values (?, ?, 'P1', 'P1', '个', 800, 1, 800, 'A')"_s,
                     {h.billNo, DraftKey(h.billNo, Pc)});
         saveReturn(t.db(), h, {t.db().lastInsertId()});
     }},
    // Sold again on the day it came back.
    {"SoldAgainToAnotherCustomer",
     [](SalesReturnSaveTest& t) {
         t.sell({{u"P1"_s, "990", 1, u"A"_s}}, u"钱七"_s, Oct10);
     }},
    {"SoldAgainToTheSameCustomer",
     [](SalesReturnSaveTest& t) {
         t.sell({{u"P1"_s, "990", 1, u"A"_s}}, u"王五"_s, Oct10);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, StaleSerialTest, ::testing::ValuesIn(StaleSerialCases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- refusals and failures leave no trace

TEST_F(SalesReturnSaveTest, RefusalsComeBeforeAnyWrite) {
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"P1"_s, "999", 1, u"B"_s}, {u"G1"_s, "20", 5, {}}});
    {
        // 2 of the 5 G1 came back already.
        const SalesReturnHeader h = header();
        saveSalesReturn(db(), h, {line(h, sale, u"G1"_s, "18", 2)});
    }
    struct RefusalCase {
        const char* name;
        std::function<QList<qint64>(SalesReturnHeader&)> prepare;
        const char16_t* text;
        const char16_t* caption;
    };
    const RefusalCase cases[] = {
        {"no lines", [](SalesReturnHeader&) { return QList<qint64>{}; }, u"还没有选择销售退货明细商品！", u"提示"},
        {"part refunded above the total",
         [&](SalesReturnHeader& h) {
             h.paymentMode = PayOnAccount.toString();
             h.partRefunded = u"999.0001"_s;
             return QList<qint64>{line(h, sale, u"P1"_s, "999", 1, u"A"_s)};
         },
         u"部分付款金额不能大于总应付金额！", u"错误"},
        {"a serial twice",
         [&](SalesReturnHeader& h) {
             return QList<qint64>{line(h, sale, u"P1"_s, "999", 1, u"A"_s), line(h, sale, u"P1"_s, "999", 1, u"A"_s)};
         },
         u"选择的退货商品中有重复串号：A，请检查！", u"提示"},
        {"more than is left",
         [&](SalesReturnHeader& h) { return QList<qint64>{line(h, sale, u"G1"_s, "18", 4)}; },
         u"商品“G1”（编号：G1）在销售单“XS201810090001”中的可退数量为3，少于退货数量4，不能保存！", u"错误"},
        // Two lines of the same sold line count together.
        {"two lines more than is left",
         [&](SalesReturnHeader& h) {
             return QList<qint64>{line(h, sale, u"G1"_s, "18", 2), line(h, sale, u"G1"_s, "18", 2)};
         },
         u"商品“G1”（编号：G1）在销售单“XS201810090001”中的可退数量为3，少于退货数量4，不能保存！", u"错误"},
        // Returned meanwhile from another computer.
        {"serial back in stock",
         [&](SalesReturnHeader& h) {
             db().exec(u"insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'B', '分店', '甲')"_s);
             return QList<qint64>{line(h, sale, u"G1"_s, "18", 1), line(h, sale, u"P1"_s, "999", 1, u"B"_s)};
         },
         u"串号“B”（商品编号：P1）已在库存中，可能已经退货，不能保存！", u"错误"},
        {"serial's returnable row gone",
         [&](SalesReturnHeader& h) {
             db().exec(u"delete from xsjl where ch_id='B'"_s);
             return QList<qint64>{line(h, sale, u"P1"_s, "999", 1, u"B"_s)};
         },
         u"串号“B”（商品编号：P1）在客户“王五”的销售单“XS201810090001”中已没有可退记录，不能保存！", u"错误"},
        {"another customer's sale",
         [&](SalesReturnHeader& h) {
             h.customer = u"钱七"_s;
             return QList<qint64>{line(h, sale, u"G1"_s, "18", 1)};
         },
         u"商品“G1”（编号：G1）在客户“钱七”的销售单“XS201810090001”中已没有可退记录，不能保存！", u"错误"},
        {"a handset returned as two pieces",
         [&](SalesReturnHeader& h) { return QList<qint64>{line(h, sale, u"P1"_s, "999", 2, u"B"_s)}; },
         u"一个串号只对应一个商品，串号“B”（商品编号：P1）的退售数量为2，只能是 1，请修改该明细的数量！",
         u"错误"},
        // The window checked the names; another computer changed them before the save.
        {"customer removed",
         [&](SalesReturnHeader& h) {
             db().exec(u"delete from khxx where khmc='王五'"_s);
             return QList<qint64>{line(h, sale, u"G1"_s, "18", 1)};
         },
         u"客户“王五”已不存在，可能已被其他电脑删除或改名。"
         u"请删除所有明细，重新选择客户后再选取要退货的商品！",
         u"错误"},
        {"customer renamed",
         [&](SalesReturnHeader& h) {
             db().exec(u"update khxx set khmc='王小五' where khmc='王五'"_s);
             return QList<qint64>{line(h, sale, u"P1"_s, "999", 1, u"B"_s)};
         },
         u"客户“王五”已不存在，可能已被其他电脑删除或改名。"
         u"请删除所有明细，重新选择客户后再选取要退货的商品！",
         u"错误"},
        {"receiving warehouse removed",
         [&](SalesReturnHeader& h) {
             db().exec(u"delete from ckxx where ckmc='分店'"_s);
             return QList<qint64>{line(h, sale, u"G1"_s, "18", 1)};
         },
         u"收货仓库“分店”已不存在，可能已被其他电脑删除或改名，请重新选择收货仓库！", u"错误"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SalesReturnHeader h = header();
        const QList<qint64> ids = c.prepare(h);
        const QString before = snapshot();
        try {
            saveSalesReturn(db(), h, ids);
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf16(c.text));
            EXPECT_EQ(e.caption(), QString::fromUtf16(c.caption));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
        // Back to the state before the case's own changes.
        db().exec(u"delete from xsthinfo where tsid_bak=?"_s, {DraftKey(h.billNo, Pc)});
        db().exec(u"delete from spch where ck='分店'"_s);
        db().exec(u"delete from khxx where khmc='王小五'"_s);
        if (db().count(u"select count(*) from khxx where khmc='王五'"_s) == 0)
            db().exec(u"insert into khxx (khmc) values ('王五')"_s);
        if (db().count(u"select count(*) from ckxx where ckmc='分店'"_s) == 0)
            db().exec(u"insert into ckxx (ckmc) values ('分店')"_s);
        if (db().count(u"select count(*) from xsjl where ch_id='B'"_s) == 0)
            db().exec(u"insert into xsjl (xsid, khmc, chck, spbh, ch_id, dj, sl, zje, ghs, xsjsr) "
                      u"values (?, '王五', '总仓', 'P1', 'B', 999, 1, 999, '甲', '李四')"_s,
                      {sale});
    }
}

// A window may hold a line id that meanwhile names a saved line of another
// return (a restore brings rows back under ids given out since).
TEST_F(SalesReturnSaveTest, ALineIdThatNowNamesASavedLineIsRefused) {
    const QString sale = sell({{u"G1"_s, "20", 5, {}}});
    const SalesReturnHeader first = header();
    const qint64 saved = line(first, sale, u"G1"_s, "18", 2);
    saveSalesReturn(db(), first, {saved});
    const QString before = snapshot();
    EXPECT_THROW(saveSalesReturn(db(), header(), {saved}), DbError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SalesReturnSaveTest, AFailureAtTheLastWriteLeavesNoTrace) {
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 5, {}}});
    const SalesReturnHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids{line(h, sale, u"P1"_s, "999", 1, u"A"_s), line(h, sale, u"G1"_s, "18", 2)};
    db().execScript(u"create trigger fail before update on khysyf begin select raise(abort, 'disk full'); end;"_s);
    const QString before = snapshot();

    EXPECT_THROW(saveSalesReturn(db(), h, ids), DbError);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(DraftTotal(db(), SalesReturnDrafts, DraftKey(h.billNo, Pc)), Currency(1035));
}

TEST_F(SalesReturnSaveTest, EveryValueIsBound) {
    const QString sale = sell({{u"G1"_s, "20", 5, {}}});
    db().exec(u"update xsjl set khmc=?"_s, {u"O'Neil"_s});
    SalesReturnHeader h = header(PayOnAccount.toString(), u"10"_s);
    h.customer = u"O'Neil"_s;
    h.warehouse = u"仓'库"_s;
    h.handler = u"李'四"_s;
    h.remark = u"'); drop table xsthd; --"_s;
    saveSalesReturn(db(), h, {line(h, sale, u"G1"_s, "20", 3)});
    EXPECT_EQ(one(u"select bz from xsthd"_s).text(u"bz"), h.remark);
    EXPECT_EQ(holding(u"G1"_s, h.warehouse, u"甲"_s), 3);
    EXPECT_EQ(one(u"select wfje from khysyf where khmc=?"_s, {h.customer}).money(u"wfje"), Currency(50));
}

TEST_F(SalesReturnSaveTest, NumbersTakenMeanwhileAreReplaced) {
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 5, {}}});
    const SalesReturnHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids{line(h, sale, u"P1"_s, "999", 1, u"A"_s), line(h, sale, u"G1"_s, "18", 2)};
    // Meanwhile another computer saved return 0001 and a settle dialog wrote payment 0001.
    db().exec(u"insert into xsthd (tsid) values ('TS201810100001')"_s);
    db().exec(u"insert into khyfkinfo (fkid, fkrq) values ('FK201810100001', '2018-10-10')"_s);

    const SalesReturnSaved saved = saveSalesReturn(db(), h, ids);

    const QString no = u"TS201810100002"_s;
    EXPECT_EQ(saved.billNo, no);
    EXPECT_EQ(saved.refundNo, u"FK201810100002"_s);
    for (const char* sql : {"select count(*) from xsthinfo where tsid=?", "select count(*) from ygz_tc_info where dh=?",
                            "select count(*) from spzhd where djh=?"})
        EXPECT_EQ(db().count(QString::fromLatin1(sql), {no}), 2) << sql;
    EXPECT_EQ(one(u"select djid from khyfkinfo where fkid='FK201810100002'"_s).text(u"djid"), no);
    EXPECT_EQ(one(u"select djid from khyfk"_s).text(u"djid"), no);
}

TEST_F(SalesReturnSaveTest, EveryStatementOfTheSaveUsesAnIndex) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QString sale = sell({{u"P1"_s, "999", 1, u"A"_s}, {u"G1"_s, "20", 5, {}}});
    db().exec(u"insert into khysyf (khmc) values ('王五')"_s);
    const SalesReturnHeader h = header(PayOnAccount.toString(), u"30"_s);
    const QList<qint64> ids{line(h, sale, u"P1"_s, "999", 1, u"A"_s), line(h, sale, u"G1"_s, "18", 2)};
    const QStringList statements = TracedStatements(db(), [&] { saveSalesReturn(db(), h, ids); });
    EXPECT_GT(statements.size(), 10);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
