/*
 * Checks what printed bills contain, for bills already saved and for bills still being entered.
 * The fixture saves one receipt and one return through the real save functions; the tests then
 * print from open data sets or from a DraftBill and read the memos and the first page out of the
 * preview. The preview is a modal dialog opened by the print call, so its handler is queued
 * beforehand. The failure cases check instead that a message appears and no preview opens.
 */
#include "kit/db/dataset.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "purchase/billprint.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/receipt_save.h"
#include "purchase/logic/return_save.h"
#include "support/logic/pgserver.h"
#include "support/support.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QDate Oct8(2018, 10, 8);
const QDate Oct9(2018, 10, 9);

// A shop that received phone serial A at 800 and ten G1 at 12 on account
// (100 paid now) and returned A at 790 and five G1 at 12.50 for cash.
class BillPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.copyReports();
        db().exec(u"update baseset set gs_name='晴岩通讯'"_s);
        // The stock rows must come before any line, because line() copies name and unit from kcxx.
        // For a code not found there its insert would add no row at all.
        db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, cbj) values ('P1','手机甲','台',0,0), "
                  u"('G1','配件乙','个',0,0)"_s);
        db().exec(u"insert into ghsxx (ghsmc) values ('甲')"_s);
        db().exec(u"insert into ckxx (ckmc) values ('总仓')"_s);

        ReceiptHeader rh;
        rh.date = Oct8;
        // The number is taken first because the draft lines are stored under it before the bill is
        // saved.
        rh.billNo = NextBillNo(db(), ReceiptNo, Oct8);
        rh.paymentNo = NextMoneyRecordNo(db(), SupplierPaymentNo, Oct8);
        rh.supplier = u"甲"_s;
        rh.warehouse = u"总仓"_s;
        rh.handler = u"张三"_s;
        rh.paymentMode = PayOnAccount.toString();
        // The receipt comes to 800 + 10 × 12 = 920. With 100 paid now, 820 stays on account.
        rh.partPaid = u"100"_s;
        rh.operatorName = u"系统管理员"_s;
        // The ids of the draft lines are handed to the save. A braced list is evaluated from left
        // to right, so the phone is inserted before the accessory and comes first wherever lines
        // are ordered by id.
        receiptNo = saveReceipt(db(), rh,
                                {line(u"rkinfo"_s, u"jhj"_s, rh.billNo, u"P1"_s, u"800"_s, 1, u"A"_s),
                                 line(u"rkinfo"_s, u"jhj"_s, rh.billNo, u"G1"_s, u"12"_s, 10)})
                        .billNo;

        // The return comes second because it gives back goods from the receipt: phone A and five
        // of the ten G1. It totals 790 + 5 × 12.5 = 852.5, and paid in cash it leaves nothing
        // open.
        ReturnHeader th;
        th.date = Oct9;
        th.billNo = NextBillNo(db(), PurchaseReturnNo, Oct9);
        th.refundNo = NextMoneyRecordNo(db(), SupplierRefundNo, Oct9);
        th.supplier = u"甲"_s;
        th.warehouse = u"总仓"_s;
        th.handler = u"李四"_s;
        th.paymentMode = PayCash.toString();
        th.remark = u"质量问题"_s;
        th.operatorName = u"系统管理员"_s;
        returnNo = saveReturn(db(), th,
                              {line(u"thinfo"_s, u"dj"_s, th.billNo, u"P1"_s, u"790"_s, 1, u"A"_s),
                               line(u"thinfo"_s, u"dj"_s, th.billNo, u"G1"_s, u"12.5"_s, 5)})
                       .billNo;
    }

    Db& db() { return program.db(); }

    // A draft line of a receipt or return (draft key without a computer name).
    qint64 line(const QString& table, const QString& priceColumn, const QString& billNo, const QString& code,
                const QString& price, qint64 qty, const QString& serial = {}) {
        // The price must be a text that parses, since the result is dereferenced without a check.
        const Currency p = *Currency::parse(price);
        const QString number = table == u"rkinfo"_s ? u"rkid"_s : u"thid"_s;
        // The number goes into both the number column and its _bak twin, hence billNo twice in the
        // values. The amount is computed here, for example 12 × 10 = 120, and code is bound last
        // because its placeholder stands in the where clause.
        db().exec(u"insert into %1 (%2, %2_bak, spbh, spmc, dw, %3, sl, zje, ch_id) "
                  u"select ?, ?, spbh, spmc, dw, ?, ?, ?, ? from kcxx where spbh=?"_s.arg(table, number,
                                                                                          priceColumn),
                  {billNo, billNo, bindable(p), qty, bindable(p * qty), serial, code});
        return db().lastInsertId();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    QString receiptNo, returnNo;
};

// The preview's report: its memos and the text of its first page.
struct Printed {
    QHash<QString, QString> memos;
    QString page;
};

// Call it before printing, and keep out alive until the print returns: the handler writes through
// the reference. The memo names are copied, so a temporary list will do.
void catchPreview(ModalScript& modals, Printed& out, const QStringList& memos) {
    modals.then([&out, memos](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        for (const QString& m : memos)
            out.memos.insert(m, preview->report().memoText(m));
        out.page = preview->report().pageText(0);
    });
}

TEST_F(BillPrintTest, ASavedBillPrintsItsHeaderTotalInWordsAndMoneyAsSavedNow) {
    // The receipt was settled in full since it was saved.
    db().exec(u"update rkd set yf=920, wfje=0"_s);
    // The update above makes the saved amounts differ from those at saving: without it the receipt
    // would print 100.00 paid and 820.00 open. The payment mode is untouched and still prints as
    // 挂帐.
    struct Case {
        const BillPrint* member;
        QString bills, linesSql, number;
        // Memo names with their texts. The amount in words has to stay at index 7 in both lists,
        // because the page check reads expected[7].
        QList<std::pair<QString, QString>> expected;
        QString lineText;
    };
    const Case cases[] = {
        {&ReceiptBillPrint,
         u"select * from rkd"_s,
         u"select * from rkinfo where rkid=? order by id"_s,
         receiptNo,
         {{u"Meo_Name"_s, u"晴岩通讯"_s},
          {u"Meo_Rkdh"_s, receiptNo},
          {u"Meo_Ghs"_s, u"甲"_s},
          {u"Meo_Shck"_s, u"总仓"_s},
          {u"Meo_jsr"_s, u"张三"_s},
          {u"Meo_czy"_s, u"系统管理员"_s},
          {u"Meo_fkfs"_s, u"挂帐"_s},
          {u"Meo_Hj"_s, u"玖佰贰拾元整"_s},
          {u"Meo_yfje"_s, u"920.00"_s},
          {u"Meo_yf"_s, u"920.00"_s},
          {u"Meo_wfje"_s, u"0.00"_s}},
         u"800.00"_s},
        {&ReturnBillPrint,
         u"select * from thd"_s,
         u"select * from thinfo where thid=? order by id"_s,
         returnNo,
         {{u"Meo_Name"_s, u"晴岩通讯"_s},
          {u"Meo_thdh"_s, returnNo},
          {u"Meo_Ghs"_s, u"甲"_s},
          {u"Meo_thck"_s, u"总仓"_s},
          {u"Meo_jsr"_s, u"李四"_s},
          {u"Meo_Bz"_s, u"质量问题"_s},
          {u"Meo_tkfs"_s, u"现付"_s},
          {u"Meo_Hj"_s, u"捌佰伍拾贰元伍角整"_s},
          {u"Meo_ytje"_s, u"852.50"_s},
          {u"Meo_yt"_s, u"852.50"_s},
          {u"Meo_wtje"_s, u"0.00"_s}},
         u"790.00"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member->templateName.toStdString());
        DataSet bills(db());
        // Opened without a condition: the fixture saves one bill of each kind, so the current row
        // is the bill wanted. The lines are picked by its number.
        bills.open(c.bills);
        DataSet lines(db());
        lines.open(c.linesSql, {c.number});
        Printed printed;
        QStringList names;
        for (const auto& e : c.expected)
            names << e.first;
        catchPreview(modals, printed, names);

        EXPECT_TRUE(PrintBillReport(*c.member, bills, lines));

        for (const auto& [memo, text] : c.expected)
            EXPECT_EQ(printed.memos.value(memo), text) << memo.toStdString();
        // The page shows the words and the lines.
        EXPECT_TRUE(printed.page.contains(c.expected[7].second)) << printed.page.toStdString();
        EXPECT_TRUE(printed.page.contains(u"手机甲"_s));
        EXPECT_TRUE(printed.page.contains(c.lineText));
    }
    EXPECT_TRUE(messages.shown().isEmpty());
}

// A text far too long for its memo (a restored or imported file may hold
// one) prints its start in the least size and "…", the bill's other memos as
// ever, where the print was once refused as too heavy.
TEST_F(BillPrintTest, ATextTooLongToPrintEndsInASign) {
    const QString million(1000000, u'晴');
    // Opens its data sets anew at every call, so the print sees the text that the case has just
    // written.
    const auto saved = [&] {
        DataSet bills(db());
        bills.open(u"select * from rkd"_s);
        DataSet lines(db());
        lines.open(u"select * from rkinfo where rkid=? order by id"_s, {receiptNo});
        PrintBillReport(ReceiptBillPrint, bills, lines);
    };
    // Being entered: the customer box holds a name of the customer list.
    const auto draft = [&](const BillPrint& member, const QString& memo) {
        return [&, memo] {
            DataSet lines(db());
            lines.open(u"select * from xsinfo"_s);
            DraftBill bill;
            bill.number = u"XS201810090001"_s;
            bill.memos = {{memo, million}};
            bill.total = Currency();
            bill.mode = PayCash.toString();
            PrintDraftBillReport(member, bill, lines);
        };
    };
    const struct {
        const char* name;
        QString change;
        std::function<void()> print;
        QString memo;
    } cases[] = {
        {"the company name", u"update baseset set gs_name=?"_s, saved, u"Meo_Name"_s},
        {"a saved bill's supplier", u"update rkd set ghs=?"_s, saved, u"Meo_Ghs"_s},
        {"a saved bill's remark", u"update rkd set bz=?"_s, saved, u"Meo_Bz"_s},
        {"the customer of a sale being entered", {}, draft(SalesOutBillPrint, u"Meo_khmc"_s), u"Meo_khmc"_s},
        {"the customer of a sales return being entered",
         {},
         draft(SalesReturnBillPrint, u"Meo_Khmc"_s),
         u"Meo_Khmc"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the short texts back, so that only the memo of the current case is too long.
        db().exec(u"update baseset set gs_name='晴岩通讯'"_s);
        db().exec(u"update rkd set ghs='甲', bz=''"_s);
        // Only the supplier case has ghs in its statement. On the server the write itself must
        // fail with this text, and as nothing long was stored there is nothing to print.
        if (OnTestServer() && c.change.contains(u"ghs"_s)) {
            // The server's index of suppliers' names refuses one this long.
            try {
                db().exec(c.change, {million});
                ADD_FAILURE() << "a name of a million characters written";
            } catch (const DbError& e) {
                EXPECT_EQ(e.text(), u"写入数据失败：有一项文字太长，数据库服务器无法保存，请把它改短后再试"_s);
            }
            continue;
        }
        // The sales cases have no statement, because their long text is already in the DraftBill.
        if (!c.change.isEmpty())
            db().exec(c.change, {million});
        messages.clear();
        // The list of opened dialogs grows over the cases, so the count from before is used to
        // look at this one alone.
        const qsizetype opened = modals.opened().size();
        QStringList printed;
        modals.then([&](QDialog& d) {
            // Items of other memos are added as empty texts and removed below. One entry left
            // means that the memo stands once on the first page and is not empty.
            for (const PageItem& item : qobject_cast<ReportPreview*>(&d)->report().pages()[0].items)
                printed << (item.style.name == c.memo ? item.text : QString());
        });
        c.print();
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.last().text.toStdString();
        EXPECT_EQ(modals.opened().mid(opened), QStringList{u"ReportPreview"_s});
        printed.removeAll(QString());
        ASSERT_EQ(printed.size(), 1);
        // The text must end with a character of the name followed by the sign, and the limit of
        // 1000 shows that the million characters were really cut.
        EXPECT_TRUE(printed[0].endsWith(u"晴…"_s)) << printed[0].left(100).toStdString();
        EXPECT_LT(printed[0].size(), 1000);
    }
}

TEST_F(BillPrintTest, NothingToPrintAndAMissingTemplateStopWithTheirMessages) {
    DataSet lines(db());
    // The lines are there from the start, so the first refusal comes from the empty bill list
    // alone.
    lines.open(u"select * from thinfo where thid=?"_s, {returnNo});
    DataSet bills(db());
    bills.open(u"select * from thd where thid='none'"_s);
    EXPECT_FALSE(PrintBillReport(ReturnBillPrint, bills, lines));
    EXPECT_EQ(messages.last().text, u"表格内没有要打印的退货单数据！"_s);

    ASSERT_TRUE(QFile::remove(program.dir() + u"report/cgthd.rmf"_s));
    // The same data set is opened again, now with a bill in it, so the missing template is what
    // stops the second print.
    bills.open(u"select * from thd"_s);
    EXPECT_FALSE(PrintBillReport(ReturnBillPrint, bills, lines));
    EXPECT_EQ(messages.last().text, u"找不到报表文件“cgthd.rmf”，重新安装软件可能会解决问题。"_s);
    EXPECT_EQ(messages.last().caption, u"报表文件丢失"_s);

    DraftBill draft;
    draft.number = u"TH201810090002"_s;
    draft.total = Currency(1);
    EXPECT_FALSE(PrintDraftBillReport(ReturnBillPrint, draft, lines));
    // One message for each refused print. The third shows that a bill being entered stops at the
    // missing template too, as it has no bill list that could be empty.
    EXPECT_EQ(messages.shown().size(), 3);
    EXPECT_TRUE(modals.opened().isEmpty());
}

// The sales-out bill prints its sale type and, when the settings say so,
// the sales agreement; a zero total prints as 零元整.
TEST_F(BillPrintTest, TheSalesOutBillBeingEnteredPrintsItsOwnMemos) {
    db().exec(u"update baseset set Sellxyinfo='七日内无理由退换'"_s);
    DataSet lines(db());
    lines.open(u"select * from xsinfo"_s);
    DraftBill bill;
    bill.number = u"XS201810090001"_s;
    bill.memos = {{u"Meo_khmc"_s, u"王五"_s}, {u"Meo_chck"_s, u"总仓"_s}, {u"Meo_xslx"_s, u"零售"_s}};
    bill.total = Currency();
    bill.mode = PayCash.toString();
    // The setting changes between two prints of the same bill and lines, so it has to be read at
    // printing time. With it off the memo is empty and the page does not contain the agreement,
    // although its text is stored throughout.
    for (bool agreement : {false, true}) {
        SCOPED_TRACE(agreement);
        db().exec(u"update baseset set IsPrintSell=?"_s, {agreement ? 1 : 0});
        Printed printed;
        catchPreview(modals, printed,
                     {u"Meo_xsdh"_s, u"Meo_khmc"_s, u"Meo_xslx"_s, u"Meo_Hj"_s, u"Meosellxy"_s});
        EXPECT_TRUE(PrintDraftBillReport(SalesOutBillPrint, bill, lines));
        EXPECT_EQ(printed.memos.value(u"Meo_xsdh"_s), bill.number);
        EXPECT_EQ(printed.memos.value(u"Meo_khmc"_s), u"王五"_s);
        EXPECT_EQ(printed.memos.value(u"Meo_xslx"_s), u"零售"_s);
        EXPECT_EQ(printed.memos.value(u"Meo_Hj"_s), u"零元整"_s);
        EXPECT_EQ(printed.memos.value(u"Meosellxy"_s), agreement ? u"七日内无理由退换"_s : QString());
        EXPECT_EQ(printed.page.contains(u"七日内无理由退换"_s), agreement);
    }
}

} // namespace
