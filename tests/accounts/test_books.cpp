/*
 * Drives the account book windows through their buttons, menu actions and double clicks, then
 * compares the grid, the payment records below it, the messages shown and the stored rows. A
 * dialog runs inside the click that opens it, so its script is queued with modals.then()
 * beforehand. The record list follows the current master row, and a settlement is expected to
 * change that row in place, add a record and update the bill and account tables together. Amounts
 * carry over from step to step within a test, so the order of the actions matters.
 */
#include "accounts/books.h"
#include "bookshop.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

class BooksTest : public BookShopTest {};

} // namespace

TEST_F(BooksTest, TheSupplierBookListsNewestFirstWithBillsOnAccountInRed) {
    auto& book = open<Tfrmghsyfk>();
    EXPECT_EQ(book.windowTitle(), u"供货商应付款——我公司应该付给供货商的款项   (红色行表示“挂帐”)"_s);
    ASSERT_EQ(master().rowCount(), 2);
    EXPECT_EQ(master().row(0).text(u"rkid"), u"RK201901060001"_s);
    EXPECT_EQ(master().row(1).text(u"rkid"), u"RK201901050001"_s);
    // Colour follows the state of the bill: red while it is on account, and an invalid QColor,
    // meaning no colour of its own, once it is paid.
    EXPECT_EQ(rowColor(0), QColor(Qt::red));
    EXPECT_FALSE(rowColor(1).isValid());
    // The open bill is current and has no record yet; the paid one shows its payment.
    EXPECT_TRUE(records().isOpen());
    // Open with no rows means the query ran for this bill and found nothing; a book without bills
    // leaves the records closed instead.
    EXPECT_EQ(records().rowCount(), 0);
    // Moving the current row is all it takes to reload the records for the other bill.
    master().setCurrent(1);
    ASSERT_EQ(records().rowCount(), 1);
    EXPECT_EQ(records().row(0).text(u"fkid"), u"FK201901050001"_s);
}

TEST_F(BooksTest, TheRecordsAndTheRowReadAfterASettlementStayOnIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    for (SettleKind kind : {SettleKind::SupplierPayment, SettleKind::SupplierRefund,
                            SettleKind::CustomerCollection, SettleKind::CustomerPayment}) {
        const ListConfig& c = BookConfig(kind);
        SCOPED_TRACE(c.caption.toStdString());
        // The query for the records of one bill, put together from the configured select and link
        // column. An empty list means the plan has no slow step.
        EXPECT_EQ(SlowPlanLines(db(), c.detail->select + u" where "_s + c.detail->column + u"=?"_s),
                  QStringList());
        // The same check for reading a single bill back by its key, as is done after a settlement.
        EXPECT_EQ(SlowPlanLines(db(), c.select + u" where "_s + c.key + u"=?"_s), QStringList());
    }
}

TEST_F(BooksTest, AReceiptIsPaidInTwoPartsFromTheBook) {
    open<Tfrmghsyfk>();
    // Queued before the click, because the click does not return until the dialog has been dealt
    // with.
    modals.then(pay(u"Edtbcfk"_s, u"40"_s));
    click(u"TBtnFukuan"_s);
    ASSERT_EQ(modals.opened(), QStringList{u"Tfrmghsyfk_fk"_s});
    // The confirmation comes before the success message. The amount paid appears as typed, 40,
    // while the remainder is written with two decimals: 100 - 40 = 60.00.
    EXPECT_EQ(messages.texts(),
              (QStringList{u"本次付款【40】元，剩余【60.00】元未付，是否确认？"_s, u"本次付款操作成功！"_s}));
    // The row shows its new amounts in place; its payment appears below.
    EXPECT_EQ(master().currentRow().text(u"rkid"), u"RK201901060001"_s);
    EXPECT_EQ(master().currentRow().money(u"yf"), Currency(40));
    EXPECT_EQ(master().currentRow().money(u"wfje"), Currency(60));
    // A part payment leaves the bill on account, so the row stays red.
    EXPECT_EQ(rowColor(master().current()), QColor(Qt::red));
    ASSERT_EQ(records().rowCount(), 1);
    EXPECT_EQ(records().row(0).money(u"fkje"), Currency(40));

    // The rest, by a double click: the box proposes what is left.
    messages.clear();
    // The proposals are checked before pay() overwrites them; pay() returns a dialog script, which
    // is run at once on this dialog.
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtbcfk"_s)->text(), u"60.00"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblyf"_s)->text(), u"40.00"_s);
        pay(u"Edtbcfk"_s, u"60.00"_s, u"李四"_s)(d);
    });
    emit window->grid()->rowDoubleClicked(master().current());
    EXPECT_EQ(messages.texts().value(0), u"本次付款【60.00】元，剩余【0.00】元未付，是否确认？"_s);
    EXPECT_EQ(master().currentRow().text(u"fkfs"), u"现付"_s);
    EXPECT_FALSE(rowColor(master().current()).isValid());
    EXPECT_EQ(records().rowCount(), 2);

    // Read from the database, since a correct grid row alone would not prove that the bill was
    // stored.
    const Row bill = one(u"select * from rkd where rkid='RK201901060001'"_s);
    EXPECT_EQ(bill.money(u"yf"), Currency(100));
    EXPECT_EQ(bill.money(u"wfje"), Currency());
    EXPECT_EQ(bill.text(u"fkfs"), u"现付"_s);
    // Each part leaves its own record: two rows, 40 + 60 = 100.
    const Row paid =
        one(u"select count(*) as n, sum(fkje) as s from ghsyfkinfo where rkid='RK201901060001'"_s);
    EXPECT_EQ(paid.integer(u"n"), 2);
    EXPECT_EQ(paid.money(u"s"), Currency(100));
    // The supplier's totals move with the bill: 180 is the 100 paid here plus the 80 printed for
    // the other receipt. The total must equal paid plus unpaid, here 180 + 0.
    const Row account = one(u"select * from ghsyfyt where ghs='华南通讯'"_s);
    EXPECT_EQ(account.money(u"yf"), Currency(180));
    EXPECT_EQ(account.money(u"wfje"), Currency());
    EXPECT_EQ(account.money(u"yfje"), account.money(u"yf") + account.money(u"wfje"));

    // Paid in full: the book refuses to settle it again.
    messages.clear();
    click(u"TBtnFukuan"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"该笔入库单已经付过款了！"_s});
    // opened() still counts both earlier dialogs, so 2 shows that the refusal came before a third
    // one opened.
    EXPECT_EQ(modals.opened().size(), 2);
}

// The row settled in full stays listed though the search was for bills on account.
TEST_F(BooksTest, ASettlementKeepsASearchResultListed) {
    auto& book = open<Tfrmghsyfk>();
    // The condition holds a placeholder and its value travels separately.
    book.applySearch({u"fkfs=?"_s, {u"挂帐"_s}});
    Settle();
    ASSERT_EQ(master().rowCount(), 1);
    modals.then(pay(u"Edtbcfk"_s, u"100"_s));
    click(u"TBtnFukuan"_s);
    // The bill no longer meets the condition, so running the search again would leave no rows. One
    // row shows that it was refreshed in place.
    ASSERT_EQ(master().rowCount(), 1);
    EXPECT_EQ(master().currentRow().text(u"fkfs"), u"现付"_s);
    EXPECT_EQ(records().rowCount(), 1);
}

TEST_F(BooksTest, ARefundOfAPurchaseReturnMovesItsReturnBillToo) {
    open<Tfrmghsysk>();
    ASSERT_EQ(master().rowCount(), 1);
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lbldjlx"_s)->text(), u"退货单"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblkdrq"_s)->text(), u"2019-01-07"_s);
        pay(u"Edtbctk"_s, u"30"_s)(d);
    });
    click(u"TBtnShouKuan"_s);
    // Index 1 is the second message; value() gives an empty string instead of failing hard when
    // there are fewer.
    EXPECT_EQ(messages.texts().value(1), u"本次退款操作成功！"_s);
    // The refund entry and the return bill share one number but live in two tables. Both queries
    // name the same columns, so one set of checks covers both.
    for (const QString& sql : {u"select yt, wtje, tkfs from ghsytk where djid='TH201901070001'"_s,
                               u"select yt, wtje, tkfs from thd where thid='TH201901070001'"_s}) {
        const Row r = one(sql);
        EXPECT_EQ(r.money(u"yt"), Currency(30)) << sql.toStdString();
        EXPECT_EQ(r.money(u"wtje"), Currency());
        EXPECT_EQ(r.text(u"tkfs"), u"现付"_s);
    }
    EXPECT_EQ(master().currentRow().text(u"tkfs"), u"现付"_s);
    ASSERT_EQ(records().rowCount(), 1);
    EXPECT_EQ(records().row(0).money(u"tkje"), Currency(30));
}

TEST_F(BooksTest, AnEmptyBookRefusesEveryActionWithItsMessage) {
    // Emptied before the window opens, so that the book loads without a row.
    db().execScript(u"delete from xsd;"_s);
    open<Tfrmkhysk>();
    // Without a current bill there is nothing to look records up for, so their query stays closed.
    EXPECT_FALSE(records().isOpen());
    click(u"TBtnShoukuan"_s);
    click(u"TBtnXsdinfo"_s);
    find<QAction>(u"pop_khysk_print_single"_s)->trigger();
    find<QAction>(u"pop_khysk_print_all"_s)->trigger();
    click(u"TBtnExport"_s);
    // One message for each of the five actions, in the order they were triggered.
    EXPECT_EQ(messages.texts(),
              (QStringList{u"表格内没有要收款的销售单数据！"_s, u"表格内没有相关的销售单数据，无法查看！"_s,
                           u"没有要打印的客户应收款明细数据！"_s, u"表格内没有要打印的客户应收款单据！"_s,
                           u"表格内没有要导出的客户应收款数据！"_s}));
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_F(BooksTest, PrintOneCarriesTheBillAndItsPaymentsInWordsAndPrintAllTheList) {
    program.copyReports();
    open<Tfrmghsyfk>();
    struct Printed {
        QHash<QString, QString> memos;
        QString text;
    };
    // Names from both the single and the list report; Meo_Hj and Meo_hj differ only in case and
    // are separate memos. hasMemo() skips those that a report lacks.
    const QStringList names = {u"Meo_Name"_s, u"Meo_Ghs"_s,  u"Meo_Shck"_s, u"Meo_Rkdh"_s,
                               u"Meo_fkfs"_s, u"Meo_yfje"_s, u"Meo_yf"_s,   u"Meo_wfje"_s,
                               u"Meo_Hj"_s,   u"Meo_Bz"_s,   u"Meo_hj"_s};
    // Copies the texts out while the preview is still there. The target is held by reference and
    // must outlive the print action; any other kind of dialog makes the cast throw.
    auto catchPreview = [&](Printed& out) {
        modals.then([&out, names](QDialog& d) {
            Report& r = dynamic_cast<ReportPreview&>(d).report();
            for (const QString& m : names)
                if (r.hasMemo(m))
                    out.memos.insert(m, r.memoText(m));
            out.text = r.pageText(0);
        });
    };
    // The open bill has no payment yet.
    Printed open;
    // From here on the local variable hides the fixture's open(), which is why the window was
    // opened above.
    catchPreview(open);
    find<QAction>(u"pop_ghsyfk_print_single"_s)->trigger();
    // The sum of the payments in words: none gives zero, and the paid bill below gives 80.
    EXPECT_EQ(open.memos.value(u"Meo_Hj"_s), u"零元整"_s);
    EXPECT_EQ(open.memos.value(u"Meo_Name"_s), u"晴岩通讯"_s);
    EXPECT_EQ(open.memos.value(u"Meo_Rkdh"_s), u"RK201901060001"_s);
    EXPECT_EQ(open.memos.value(u"Meo_fkfs"_s), u"挂帐"_s);
    EXPECT_EQ(open.memos.value(u"Meo_wfje"_s), u"100.00"_s);
    EXPECT_EQ(open.memos.value(u"Meo_Bz"_s), u"月结"_s);

    master().setCurrent(1);
    Printed paid;
    catchPreview(paid);
    find<QAction>(u"pop_ghsyfk_print_single"_s)->trigger();
    EXPECT_EQ(paid.memos.value(u"Meo_Hj"_s), u"捌拾元整"_s);
    EXPECT_TRUE(paid.text.contains(u"FK201901050001"_s)) << paid.text.toStdString();

    Printed all;
    catchPreview(all);
    find<QAction>(u"pop_ghsyfk_print_all"_s)->trigger();
    EXPECT_EQ(all.memos.value(u"Meo_Name"_s), u"制表单位：晴岩通讯"_s);
    EXPECT_EQ(all.memos.value(u"Meo_hj"_s), u"      单据总数：2"_s);
    EXPECT_TRUE(all.text.contains(u"RK201901060001"_s) && all.text.contains(u"RK201901050001"_s))
        << all.text.toStdString();
    // The text after << is evaluated only on failure, so last() is not called on an empty list.
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.last().text.toStdString();
    EXPECT_EQ(modals.opened().size(), 3);
}
