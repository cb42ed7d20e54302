/*
 * Runs the sales-out and sales-return list windows against a seeded database and checks what they
 * show, print, search, collect and refuse to delete. A test opens a window, picks a bill by its
 * number, clicks a button or triggers an action by name, then reads the grids, the message log or
 * the database. Helpers such as numbers(), red() and click() work on the window opened last, so a
 * second open moves them all to the other list. A dialog handler is queued with modals.then before
 * the click that opens the dialog, and values needed later are copied out of the dialog inside
 * that handler.
 */
#include "accounts/register.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "purchase/billlistwindow.h"
#include "purchase/moneyhistory.h"
#include "purchase/settleopen.h"
#include "sales/frmxsck_manage.h"
#include "sales/frmxsth_manage.h"
#include "support/logic/savedlines_fixture.h"
#include "support/support.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Three sales-out bills (a retail sale paid at the counter, a wholesale on
// account with a partial collection, one more on account) and two sales
// returns, one of them still owed to the customer.
class SalesBillListsTest : public BillListWindowTest {
public:
    void SetUp() override {
        program.copyReports();
        // The tables agree with each other, and the expected values rest on that. For the first
        // customer, ysje 3100 is the bills' 1100 + 2000, ys 1600 is the receipts' 1100 + 500, and
        // wsje 1500 is what remains. Each bill's ysje also equals the sum of its lines' zje, as in
        // 1000 + 1000 = 2000. Change an amount in one table and its counterparts must follow.
        db().execScript(uR"(
            update baseset set gs_name='晴岩通讯', IsPrintSell=1, Sellxyinfo='七日内无理由退换';
            insert into khxx (khmc, pyjm) values ('王五', 'WW'), ('赵六', 'ZL');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into khysyf (khmc, ysje, ys, wsje, yfje, yf, wfje) values
                ('王五', 3100, 1600, 1500, 800, 0, 800), ('赵六', 60, 0, 60, 0, 0, 0);
            insert into xsd (xsid, xsrq, chck, fkfs, khmc, xslx, ysje, ys, wsje, xsjsr, czy, bz) values
                ('XS2018100801', '2018-10-08', '主仓库', '现付', '王五', '零售', 1100, 1100, 0, '张三', '系统管理员', ''),
                ('XS2018100901', '2018-10-09', '主仓库', '挂帐', '王五', '批发', 2000, 500, 1500, '张三', '系统管理员', ''),
                ('XS2018101001', '2018-10-10', '二仓', '挂帐', '赵六', '零售', 60, 0, 60, '张三', '系统管理员', '');
            insert into xsinfo (xsid, xsrq, chck, ghs, spbh, spmc, ch_id, dj, sl, zje, czy) values
                ('XS2018100801', '2018-10-08', '主仓库', '华南通讯', 'P1', '手机甲', 'S1', 1100, 1, 1100, '系统管理员'),
                ('XS2018100901', '2018-10-09', '主仓库', '华南通讯', 'P1', '手机甲', 'S2', 1000, 1, 1000, '系统管理员'),
                ('XS2018100901', '2018-10-09', '主仓库', '华南通讯', 'P1', '手机甲', 'S3', 1000, 1, 1000, '系统管理员'),
                ('XS2018101001', '2018-10-10', '二仓', '华南通讯', 'G1', '耳机乙', '', 20, 3, 60, '系统管理员');
            insert into khyskinfo (skid, skrq, khmc, skje, jsr, czy, bz, xsid) values
                ('SK201810080001', '2018-10-08', '王五', 1100, '张三', '系统管理员', '', 'XS2018100801'),
                ('SK201810110001', '2018-10-11', '王五', 500, '张三', '系统管理员', '', 'XS2018100901');
            insert into xsthd (tsid, tsrq, khmc, shck, fkfs, yfje, yf, wfje, tsjsr, czy, bz) values
                ('TS2018101201', '2018-10-12', '王五', '主仓库', '挂帐', 800, 0, 800, '张三', '系统管理员', ''),
                ('TS2018101301', '2018-10-13', '赵六', '二仓', '现付', 0, 0, 0, '张三', '系统管理员', '');
            insert into xsthinfo (tsid, spbh, spmc, ch_id, dj, sl, zje, xsid) values
                ('TS2018101201', 'P1', '手机甲', 'S2', 800, 1, 800, 'XS2018100901'),
                ('TS2018101301', 'G1', '耳机乙', '', 0, 1, 0, 'XS2018101001');
        )"_s);
        // Comes after the inserts so that the seeded lines exist when it runs. Lines a test adds
        // later, such as the drafts with their own xsid_bak, are not covered by this call.
        FileFixtureLinesAsSaved(db());
    }
};

TEST_F(SalesBillListsTest, ListsShowTheBillsNewestFirstRedOnAccountWithTheirLines) {
    open<Tfrmxsck_manage>();
    EXPECT_EQ(window->windowTitle(), u"销售出库单管理     (红色行表示“挂帐”)"_s);
    EXPECT_EQ(numbers(), (QStringList{u"XS2018101001"_s, u"XS2018100901"_s, u"XS2018100801"_s}));
    EXPECT_EQ(red(), (QStringList{u"XS2018101001"_s, u"XS2018100901"_s}));
    // The footer adds up the unpaid amounts: 0 + 1500 + 60 = 1560.
    EXPECT_EQ(window->grid()->footerText(8), u"1560.00"_s);
    select(u"XS2018100901"_s);
    EXPECT_EQ(column(window->detailGrid(), 5), (QStringList{u"S2"_s, u"S3"_s}));

    open<Tfrmxsth_manage>();
    EXPECT_EQ(numbers(), (QStringList{u"TS2018101301"_s, u"TS2018101201"_s}));
    EXPECT_EQ(red(), QStringList{u"TS2018101201"_s});
    // No bill was selected here, so the G1 line shows that the window opens on its top row,
    // TS2018101301, with the details already loaded.
    EXPECT_EQ(column(window->detailGrid(), 1), QStringList{u"G1"_s});
}

// A collection through the dialog writes the record and turns the bill
// black in place; a part collected keeps it red.
TEST_F(SalesBillListsTest, CollectingThroughTheSettleDialogUpdatesTheRowInPlace) {
    RegisterAccountsWindows();
    open<Tfrmxsck_manage>();
    select(u"XS2018100801"_s);
    // This bill has wsje 0, so the click ends in a message and opens no dialog; the count of
    // opened dialogs at the end relies on that.
    click(u"TBtnShouKuan"_s);
    EXPECT_EQ(messages.last().text, u"该笔销售出库单已经收过款了！"_s);

    struct Case {
        QString amount;
        QString mode;
        QStringList red;
    };
    const Case cases[] = {
        {u"1000"_s, u"挂帐"_s, {u"XS2018101001"_s, u"XS2018100901"_s}},
        {u"500"_s, u"现付"_s, {u"XS2018101001"_s}},
    };
    // The cases build on each other and must keep their order. The bill owes 1500: collecting 1000
    // leaves 500, so it stays 挂帐 and red; collecting the other 500 leaves 0, so it turns 现付 and
    // drops out of red().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        select(u"XS2018100901"_s);
        // Queued before the click because the dialog is modal and has to be filled in while it is
        // open. Capturing c by reference works because the handler runs within the same pass of
        // the loop.
        modals.then([&c](QDialog& d) {
            Find<QComboBox>(&d, u"Cmbjsr"_s)->setCurrentIndex(0);
            Find<QLineEdit>(&d, u"Edtbcsk"_s)->setText(c.amount);
            Click(Find(&d, u"Btnok"_s));
        });
        click(u"TBtnShouKuan"_s);
        EXPECT_EQ(messages.last().text, u"本次收款操作成功！"_s);
        EXPECT_EQ(window->list().currentRow().text(u"xsid"), u"XS2018100901"_s);
        EXPECT_EQ(window->list().currentRow().text(u"fkfs"), c.mode);
        EXPECT_EQ(red(), c.red);
        EXPECT_EQ(column(window->detailGrid(), 5), (QStringList{u"S2"_s, u"S3"_s}));
    }
    EXPECT_EQ(modals.opened(), QStringList(2, u"Tfrmkhysk_sk"_s));
    // One seeded receipt of 500 plus the two written by the loop.
    EXPECT_EQ(db().count(u"select count(*) from khyskinfo where xsid='XS2018100901'"_s), 3);
    EXPECT_EQ(window->list().currentRow().money(u"wsje"), Currency());
}

TEST_F(SalesBillListsTest, TheSalesReturnsPaymentHandsTheReturnToTheDialog) {
    std::optional<SettleRequest> asked;
    // Puts a lambda in place of the settle dialog, so the request itself can be examined. The
    // optional stays empty until the opener is called, which is how the refused clicks are told
    // from the accepted one.
    SetSettleOpener([&](const SettleRequest& r, QWidget*) { asked = r; });
    open<Tfrmxsth_manage>();
    // The right is changed while the window is already open, and both clicks follow the new value,
    // so it is read at the click and not kept from opening.
    db().exec(u"update operator set xsgl_xsth_manage_fukuan=0 where czy=?"_s, {CurrentOperator});
    click(u"TBtnfukuan"_s);
    EXPECT_EQ(messages.last().text, u"对不起，您没有这个权限！"_s);
    db().exec(u"update operator set xsgl_xsth_manage_fukuan=1 where czy=?"_s, {CurrentOperator});
    // With the right restored, the next check answers: the current row is still the top one,
    // TS2018101301, whose wfje is 0.
    click(u"TBtnfukuan"_s);
    EXPECT_EQ(messages.last().text, u"该笔销售退货单已经付过款了！"_s);
    EXPECT_FALSE(asked);

    select(u"TS2018101201"_s);
    click(u"TBtnfukuan"_s);
    // Has to be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->kind, SettleKind::CustomerPayment);
    EXPECT_EQ(asked->billNo, u"TS2018101201"_s);
    EXPECT_EQ(asked->billDate, u"2018-10-12"_s);
    EXPECT_EQ(asked->party, u"王五"_s);
    EXPECT_EQ(asked->fourth, u"退货单"_s);
    EXPECT_EQ(asked->open, Currency(800));
}

TEST_F(SalesBillListsTest, CollectionRecordsAndTheSalesBillsPrints) {
    open<Tfrmxsck_manage>();
    select(u"XS2018100901"_s);
    QStringList records;
    modals.then([&](QDialog& d) {
        auto* history = qobject_cast<Tfrmxsck_sk_history*>(&d);
        // A failed ASSERT in a lambda leaves only the lambda. The records list then stays empty
        // and the comparison after the click fails too.
        ASSERT_TRUE(history);
        EXPECT_EQ(history->windowTitle(), u"向客户收款记录"_s);
        records = QStringList{history->grid()->cellText(0, 0)} << QString::number(history->list().rowCount());
    });
    click(u"TBtnShouKuan_History"_s);
    // Only the 500 receipt of the selected bill is listed; the same customer's 1100 receipt
    // belongs to XS2018100801 and must not appear.
    EXPECT_EQ(records, (QStringList{u"SK201810110001"_s, u"1"_s}));

    QHash<QString, QString> memos;
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        for (const QString& m : {u"Meo_xsdh"_s, u"Meo_Hj"_s, u"Meo_xslx"_s, u"Meosellxy"_s, u"Meo_wsje"_s})
            memos.insert(m, preview->report().memoText(m));
    });
    trigger(u"xsckmanage_print"_s);
    EXPECT_EQ(memos.value(u"Meo_xsdh"_s), u"XS2018100901"_s);
    EXPECT_EQ(memos.value(u"Meo_Hj"_s), u"贰仟元整"_s);
    EXPECT_EQ(memos.value(u"Meo_xslx"_s), u"批发"_s);
    EXPECT_EQ(memos.value(u"Meosellxy"_s), u"七日内无理由退换"_s);
    EXPECT_EQ(memos.value(u"Meo_wsje"_s), u"1500.00"_s);

    // A return whose lines total 0 prints 零元整; the whole list counts its returns.
    open<Tfrmxsth_manage>();
    QString words, count;
    // Two handlers wait in the queue, the first for the single print and the second for the whole
    // list. The memo names differ only in case: Meo_Hj holds the amount in words, Meo_hj the
    // number of bills.
    modals.then(
        [&](QDialog& d) { words = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_Hj"_s); });
    modals.then(
        [&](QDialog& d) { count = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_hj"_s); });
    trigger(u"cgthmanage_print"_s);
    trigger(u"cgthmanage_printall"_s);
    EXPECT_EQ(words, u"零元整"_s);
    EXPECT_EQ(count, u"单据总数：2"_s);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// Another computer's drafts under numbers saved meanwhile (it is still
// entering, or was killed while entering) are no lines of those bills: not
// in the detail grid, the single bill's print, its words, nor a search.
TEST_F(SalesBillListsTest, AnotherComputersDraftsUnderASavedNumberAreNoLinesOfIt) {
    // The draft shares the saved bill's xsid and differs by its xsid_bak. Its zje of 39 makes a
    // leak visible in the total, which would become 2039 instead of 2000; on the return below it
    // would be 839 instead of 800.
    db().exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, ch_id, dj, sl, zje, ghs) values "
              u"('XS2018100901', 'XS2018100901PC-B', 'P1', '手机甲', 'S9', 39, 1, 39, '华南通讯')"_s);
    db().exec(u"insert into xsthinfo (tsid, tsid_bak, spbh, spmc, ch_id, dj, sl, zje, xsid) values "
              u"('TS2018101201', 'TS2018101201PC-B', 'P1', '手机甲', 'S9', 39, 1, 39, 'XS2018100901')"_s);
    open<Tfrmxsck_manage>();
    select(u"XS2018100901"_s);
    EXPECT_EQ(column(window->detailGrid(), 5), (QStringList{u"S2"_s, u"S3"_s}));
    QString words;
    modals.then(
        [&](QDialog& d) { words = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_Hj"_s); });
    trigger(u"xsckmanage_print"_s);
    EXPECT_EQ(words, u"贰仟元整"_s);

    open<Tfrmxsth_manage>();
    select(u"TS2018101201"_s);
    EXPECT_EQ(column(window->detailGrid(), 5), QStringList{u"S2"_s});
    modals.then(
        [&](QDialog& d) { words = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_Hj"_s); });
    trigger(u"cgthmanage_print"_s);
    EXPECT_EQ(words, u"捌佰元整"_s);
    modals.then([](QDialog& d) {
        auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
        criteria->setCurrentIndex(criteria->findText(u"串号"_s));
        // Serial S9 exists only on the draft lines, so any bill found would have been matched
        // through a draft.
        Find<QLineEdit>(&d, u"SearchStrEdt"_s)->setText(u"S9"_s);
        Find<QRadioButton>(&d, u"Opt1"_s)->setChecked(true);
        Click(Find(&d, u"SearchBtn"_s));
    });
    click(u"TBtnSearch"_s);
    EXPECT_TRUE(numbers().isEmpty());
}

// A sales-out line whose goods came back on any return blocks the removal:
// by serial on a serial line, by goods code otherwise.
TEST_F(SalesBillListsTest, DeletingASalesOutBillStopsAtALineThatCameBack) {
    // These rows name no bill. P1 with S3 fits the second line of XS2018100901, and G1 with an
    // empty serial fits the line of XS2018101001. XS2018100801 also sells P1, but under serial S1,
    // so matching by goods code alone would wrongly block it.
    db().exec(u"insert into spzhd (bj, spbh, ch_id) values ('ts','P1','S3'),('ts','G1','')"_s);
    open<Tfrmxsck_manage>();
    const std::pair<QString, QString> cases[] = {
        {u"XS2018100901"_s, u"商品编号：P1，商品名称：手机甲 已产生了销售退货业务，"_s},
        {u"XS2018101001"_s, u"商品编号：G1，商品名称：耳机乙 已产生了销售退货业务，"_s},
    };
    for (const auto& [bill, text] : cases) {
        select(bill);
        click(u"TBtnDelete"_s);
        EXPECT_EQ(messages.last().text, text + u"\n\n暂时不能删除与该商品相关的销售出库单！"_s);
    }
    // One message per click: a blocked bill never reaches the question whether to delete.
    EXPECT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(numbers().size(), 3);

    // The one bill nothing came back from goes to the question.
    messages.answer(Msg::Answer::No);
    select(u"XS2018100801"_s);
    click(u"TBtnDelete"_s);
    EXPECT_EQ(
        messages.last().text,
        u"如删除本单据，将会一并删除与本单据相关联的收款记录，\n\n确实要删除本单据【XS2018100801】吗？"_s);
    // The question was answered No, so all three bills are still stored.
    EXPECT_EQ(db().count(u"select count(*) from xsd"_s), 3);
}

TEST_F(SalesBillListsTest, SearchBySaleTypeAndByTheReturnsSerial) {
    open<Tfrmxsck_manage>();
    modals.then([](QDialog& d) {
        auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
        criteria->setCurrentIndex(criteria->findText(u"销售类型"_s));
        auto* values = Find<QComboBox>(&d, u"Cmbfkfs"_s);
        // The three bills carry two sale types, 零售 twice and 批发 once, so a repeated entry would
        // raise the count.
        EXPECT_EQ(values->count(), 2);
        values->setEditText(u"零售"_s);
        Find<QRadioButton>(&d, u"Opt2"_s)->setChecked(true);
        Click(Find(&d, u"SearchBtn"_s));
    });
    click(u"TBtnSearch"_s);
    EXPECT_EQ(numbers(), (QStringList{u"XS2018101001"_s, u"XS2018100801"_s}));

    open<Tfrmxsth_manage>();
    modals.then([](QDialog& d) {
        auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
        criteria->setCurrentIndex(criteria->findText(u"串号"_s));
        Find<QLineEdit>(&d, u"SearchStrEdt"_s)->setText(u"S2"_s);
        Find<QRadioButton>(&d, u"Opt1"_s)->setChecked(true);
        Click(Find(&d, u"SearchBtn"_s));
    });
    click(u"TBtnSearch"_s);
    // S2 was sold on XS2018100901 and came back on this return; the search goes through the
    // return's lines but lists the bill.
    EXPECT_EQ(numbers(), QStringList{u"TS2018101201"_s});
    EXPECT_EQ(modals.opened(), (QStringList{u"Tfrmxsck_manage_search"_s, u"Tfrmxsth_manage_search"_s}));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
}

} // namespace
