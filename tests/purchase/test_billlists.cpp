/*
 * Drives the purchase receipt and purchase return list windows against a small set of bills, lines
 * and money records whose amounts agree with each other. The tests open a window, make a bill
 * current by its row, click a button or trigger an action, then compare the grids, the recorded
 * messages and the database. Dialogs run inside the click that opens them, so a test queues its
 * handler in modals before that click and reads what the handler collected afterwards. Later
 * checks depend on the current row, which decides the lines shown and the bill that pay, print,
 * history and delete work on.
 */
#include "accounts/register.h"
#include "billlistwindow.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "purchase/frmcgrk_manage.h"
#include "purchase/frmcgth_manage.h"
#include "purchase/logic/chinesemoney.h"
#include "purchase/moneyhistory.h"
#include "purchase/settleopen.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/logic/savedlines_fixture.h"
#include "support/support.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Four receipts (the newest without lines) and two returns, with the money
// records written at save and by a later payment.
class BillListsTest : public BillListWindowTest {
public:
    // The figures are tied together by hand, so a change to one needs the others changed too.
    // Supplier 华北数码 owes 2400.5, the sum of its three lines (1000 + 1000 + 400.5), and its paid
    // 400 is the two payment records of 100 and 300. Supplier 华南通讯 has 1036 from receipts of 1000
    // and 36.
    void SetUp() override {
        program.copyReports();
        db().execScript(uR"(
            update baseset set gs_name='晴岩通讯';
            insert into ghsxx (ghsmc, pyjm) values ('华南通讯', 'HNTX'), ('华北数码', 'HBSM');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into ghsyfyt (ghs, yfje, yf, wfje, ytje, yt, wtje) values
                ('华南通讯', 1036, 1000, 36, 12, 12, 0), ('华北数码', 2400.5, 400, 2000.5, 1000, 0, 1000);
            insert into rkd (rkid, rkrq, ghs, fkfs, shck, yfje, yf, wfje, rkjsr, czy, bz) values
                ('RK2018100801', '2018-10-08', '华南通讯', '现付', '主仓库', 1000, 1000, 0, '张三', '系统管理员', ''),
                ('RK2018100901', '2018-10-09', '华北数码', '挂帐', '主仓库', 2400.5, 400, 2000.5, '张三', '系统管理员', '首批'),
                ('RK2018101001', '2018-10-10', '华南通讯', '挂帐', '二仓', 36, 0, 36, '李四', '系统管理员', ''),
                ('RK2018101101', '2018-10-11', '华南通讯', '现付', '二仓', 0, 0, 0, '李四', '系统管理员', '');
            insert into rkinfo (rkid, rkrq, ck, ghs, spbh, spmc, ys, ch_id, jhj, sl, zje, dw, czy) values
                ('RK2018100801', '2018-10-08', '主仓库', '华南通讯', 'P1', '手机甲', '黑', 'A1', 1000, 1, 1000, '台', '系统管理员'),
                ('RK2018100901', '2018-10-09', '主仓库', '华北数码', 'P1', '手机甲', '黑', 'S1', 1000, 1, 1000, '台', '系统管理员'),
                ('RK2018100901', '2018-10-09', '主仓库', '华北数码', 'P1', '手机甲', '白', 'S2', 1000, 1, 1000, '台', '系统管理员'),
                ('RK2018100901', '2018-10-09', '主仓库', '华北数码', 'G1', '耳机乙', '', '', 40.05, 10, 400.5, '个', '系统管理员'),
                ('RK2018101001', '2018-10-10', '二仓', '华南通讯', 'G2', 'O''Neil 数据线', '', '', 12, 3, 36, '条', '录入员');
            insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, jsr, czy, bz, rkid) values
                ('FK201810080001', '2018-10-08', '华南通讯', 1000, '张三', '系统管理员', '', 'RK2018100801'),
                ('FK201810090001', '2018-10-09', '华北数码', 100, '张三', '系统管理员', '', 'RK2018100901'),
                ('FK201810120001', '2018-10-12', '华北数码', 300, '李四', '系统管理员', '补付', 'RK2018100901');
            insert into thd (thid, thrq, ghs, tkfs, thck, ytje, yt, wtje, thjsr, czy, bz) values
                ('TH2018101201', '2018-10-12', '华北数码', '挂帐', '主仓库', 1000, 0, 1000, '张三', '系统管理员', ''),
                ('TH2018101301', '2018-10-13', '华南通讯', '现付', '主仓库', 12, 12, 0, '张三', '系统管理员', '');
            insert into thinfo (thid, thrq, ck, ghs, spbh, spmc, ch_id, dj, sl, zje) values
                ('TH2018101201', '2018-10-12', '主仓库', '华北数码', 'P1', '手机甲', 'S1', 1000, 1, 1000),
                ('TH2018101301', '2018-10-13', '主仓库', '华南通讯', 'G2', 'O''Neil 数据线', '', 12, 1, 12);
        )"_s);
        // Must follow the script, since the line rows have to exist first. They were inserted
        // without rkid_bak or thid_bak, the columns that carry a computer's name in the draft test
        // below.
        FileFixtureLinesAsSaved(db());
    }
    // The permission is a column name, which SQL cannot bind, so it is spliced into the statement
    // while the operator stays a bound value. Only the current operator's row changes.
    void deny(const QString& permission) {
        db().exec(u"update operator set %1=0 where czy=?"_s.arg(permission), {CurrentOperator});
    }
};

TEST_F(BillListsTest, ListsShowTheBillsNewestFirstRedOnAccountWithTheCurrentBillsLines) {
    open<Tfrmcgrk_manage>();
    EXPECT_EQ(window->windowTitle(), u"采购入库单管理     (红色行表示“挂帐”)"_s);
    EXPECT_EQ(numbers(),
              (QStringList{u"RK2018101101"_s, u"RK2018101001"_s, u"RK2018100901"_s, u"RK2018100801"_s}));
    // Red follows the payment mode 挂帐, not the order or the date: rows 1 and 2 of the four are on
    // account, rows 0 and 3 are 现付.
    EXPECT_EQ(red(), (QStringList{u"RK2018101001"_s, u"RK2018100901"_s}));
    EXPECT_EQ(window->grid()->footerText(1), u"4"_s);
    // The sum of the unpaid amounts: 0 + 36 + 2000.5 + 0 = 2036.50. The row count in column 1
    // includes the receipt without lines.
    EXPECT_EQ(window->grid()->footerText(7), u"2036.50"_s);
    // The newest receipt has no lines.
    EXPECT_TRUE(column(window->detailGrid(), 1).isEmpty());
    // Row 2 is RK2018100901. Its third line is an accessory without a serial, so the serial column
    // ends in an empty text rather than being one entry shorter.
    select(2);
    EXPECT_EQ(column(window->detailGrid(), 5), (QStringList{u"S1"_s, u"S2"_s, u""_s}));
    // Quantities 1 + 1 + 10 give 12, and the amounts 1000 + 1000 + 400.5 give 2400.50, the same as
    // the receipt's own yfje.
    EXPECT_EQ(window->detailGrid()->footerText(7), u"12"_s);
    EXPECT_EQ(window->detailGrid()->footerText(8), u"2400.50"_s);

    open<Tfrmcgth_manage>();
    EXPECT_EQ(numbers(), (QStringList{u"TH2018101301"_s, u"TH2018101201"_s}));
    EXPECT_EQ(red(), QStringList{u"TH2018101201"_s});
    // Nothing is selected here, so this also shows that opening makes the newest return current
    // and loads its lines. The doubled quote in the fixture's SQL is stored as a single one.
    EXPECT_EQ(column(window->detailGrid(), 2), QStringList{u"O'Neil 数据线"_s});
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Another computer's drafts under numbers saved meanwhile (it is still
// entering, or was killed while entering) are no lines of those bills: not
// in the detail grid, nor in the single bill's print and its words.
TEST_F(BillListsTest, AnotherComputersDraftsUnderASavedNumberAreNoLinesOfIt) {
    // The draft shares the saved bill's rkid and differs in rkid_bak, which ends in a computer's
    // name. A filter on rkid alone would show a fourth line and raise the footer from 2400.50 to
    // 2440.50.
    db().exec(u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, jhj, sl, zje) values "
              u"('RK2018100901', 'RK2018100901PC-B', 'G1', '耳机乙', 20, 2, 40)"_s);
    // The odd amount makes a leak visible in the words as well: with this draft counted, the
    // return would total 1234.56 instead of 1000.
    db().exec(u"insert into thinfo (thid, thid_bak, spbh, spmc, dj, sl, zje) values "
              u"('TH2018101201', 'TH2018101201PC-B', 'G1', '耳机乙', 234.56, 1, 234.56)"_s);
    open<Tfrmcgrk_manage>();
    select(u"RK2018100901"_s);
    EXPECT_EQ(column(window->detailGrid(), 5), (QStringList{u"S1"_s, u"S2"_s, u""_s}));
    EXPECT_EQ(window->detailGrid()->footerText(8), u"2400.50"_s);
    QString words;
    modals.then(
        [&](QDialog& d) { words = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_Hj"_s); });
    trigger(u"cgrkmanage_print"_s);
    EXPECT_EQ(words, MoneyToChineseUpper(*Currency::parse(u"2400.5"_s)));

    open<Tfrmcgth_manage>();
    select(u"TH2018101201"_s);
    EXPECT_EQ(column(window->detailGrid(), 5), QStringList{u"S1"_s});
    modals.then(
        [&](QDialog& d) { words = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_Hj"_s); });
    trigger(u"cgthmanage_print"_s);
    EXPECT_EQ(words, u"壹仟元整"_s);
}

// Pay on the receipt list and refund on the return list: the gate, the bill
// not on account, then the settle dialog with the current bill; after a
// settlement the row shows its new amounts in place.
TEST_F(BillListsTest, SettleRefusesThenHandsTheCurrentBillToTheSettleDialog) {
    struct Case {
        // A callable, because open takes the window class as a template argument and the two cases
        // use different classes.
        std::function<void(BillListsTest&)> open;
        QString button, permission, paidNumber, denied, bill;
        // The request expected from the button. Its fourth text differs by kind: the receipt
        // passes its warehouse, the return the fixed text 退货单. The last member, the settled
        // callback, is left empty here and not compared.
        SettleRequest expected;
        // Names for the update that stands in for the dialog's writing: the bill table, then its
        // columns for payment mode, amount settled and amount still open.
        QString table, modeColumn, doneColumn, openColumn;
    };
    const Case cases[] = {
        {[](BillListsTest& t) { t.open<Tfrmcgrk_manage>(); },
         u"TBtnFukuan"_s,
         u"cggl_cgrk_manage_fukuan"_s,
         u"RK2018100801"_s,
         u"该笔入库单已经付过款了！"_s,
         u"RK2018100901"_s,
         {SettleKind::SupplierPayment,
          u"RK2018100901"_s,
          u"2018-10-09"_s,
          u"华北数码"_s,
          u"主仓库"_s,
          *Currency::parse(u"2400.5"_s),
          *Currency::parse(u"400"_s),
          *Currency::parse(u"2000.5"_s),
          {}},
         u"rkd"_s,
         u"fkfs"_s,
         u"yf"_s,
         u"wfje"_s},
        {[](BillListsTest& t) { t.open<Tfrmcgth_manage>(); },
         u"TBtnTuikuan"_s,
         u"cggl_cgth_manage_tuikuan"_s,
         u"TH2018101301"_s,
         u"该笔退货单已经退过款了！"_s,
         u"TH2018101201"_s,
         {SettleKind::SupplierRefund,
          u"TH2018101201"_s,
          u"2018-10-12"_s,
          u"华北数码"_s,
          u"退货单"_s,
          *Currency::parse(u"1000"_s),
          Currency(),
          *Currency::parse(u"1000"_s),
          {}},
         u"thd"_s,
         u"tkfs"_s,
         u"yt"_s,
         u"wtje"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        std::optional<SettleRequest> asked;
        // Puts a recorder in place of the real settle dialog. The request is copied into asked, so
        // its settled callback can still be called after the click has returned.
        SetSettleOpener([&](const SettleRequest& r, QWidget*) { asked = r; });
        messages.clear();
        c.open(*this);
        // Rows are looked up rather than fixed, because newest first puts the bills in different
        // places: the paid receipt is row 3 and the open one row 2, while the paid return is row 0
        // and the open one row 1.
        const int paidRow = numbers().indexOf(c.paidNumber);
        const int openRow = numbers().indexOf(c.bill);

        // The permission is taken away after the window is open, so the refusal shows that the
        // button checks it at the click and not just once at opening.
        deny(c.permission);
        select(openRow);
        click(c.button);
        EXPECT_EQ(messages.last().text, u"对不起，您没有这个权限！"_s);
        db().exec(u"update operator set %1=1 where czy=?"_s.arg(c.permission), {CurrentOperator});

        select(paidRow);
        click(c.button);
        EXPECT_EQ(messages.last().text, c.denied);
        // Covers both clicks so far: neither the missing permission nor the settled bill may reach
        // the opener.
        EXPECT_FALSE(asked);

        // A double click on the bill's row runs the same action.
        select(openRow);
        // The signal is emitted directly with the row index, so no mouse position is involved. The
        // row is selected first because the action works on the current bill.
        emit window->grid()->rowDoubleClicked(openRow);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->kind, c.expected.kind);
        EXPECT_EQ(asked->billNo, c.expected.billNo);
        EXPECT_EQ(asked->billDate, c.expected.billDate);
        EXPECT_EQ(asked->party, c.expected.party);
        EXPECT_EQ(asked->fourth, c.expected.fourth);
        EXPECT_EQ(asked->due, c.expected.due);
        EXPECT_EQ(asked->done, c.expected.done);
        EXPECT_EQ(asked->open, c.expected.open);

        // What the dialog writes shows at once, on the same row, in black.
        db().exec(u"update %1 set %2='现付', %3=%3+%4, %4=0 where %5=?"_s.arg(
                      c.table, c.modeColumn, c.doneColumn, c.openColumn,
                      c.table == u"rkd"_s ? u"rkid"_s : u"thid"_s),
                  {c.bill});
        // In the update above the right-hand sides read the old values, so the settled column gets
        // 400 + 2000.5 although the open column is set to 0 in the same statement. The window
        // learns of the change only through this callback.
        asked->settled();
        EXPECT_EQ(window->list().current(), openRow);
        EXPECT_EQ(window->list().currentRow().text(c.modeColumn), u"现付"_s);
        EXPECT_FALSE(red().contains(c.bill));
        EXPECT_EQ(window->list().currentRow().money(c.openColumn), Currency());
        // Refreshing the row must not lose the lines of the bill, which is still the current one.
        EXPECT_FALSE(column(window->detailGrid(), 1).isEmpty());
    }
}

TEST_F(BillListsTest, ActionsOnAnEmptyListShowTheirMessages) {
    db().execScript(u"delete from rkd; delete from rkinfo;"_s);
    open<Tfrmcgrk_manage>();
    // With no current bill there is no number to look lines up by, so the lines query stays closed
    // instead of being opened with an empty key.
    EXPECT_FALSE(DM->FDQuery2->isOpen());
    const std::pair<QString, QString> cases[] = {
        {u"TBtnFukuan"_s, u"表格内没有要付款的入库单数据！"_s},
        {u"TBtnFukuan_history"_s, u"没有采购入库单据！"_s},
        {u"TBtnDelete"_s, u"没有要删除的入库单据！"_s},
        {u"TBtnExport"_s, u"表格内没有要导出的数据！"_s},
        {u"cgrkmanage_print"_s, u"表格内没有要打印的入库单数据！"_s},
        {u"cgrkmanage_printall"_s, u"表格内没有要打印的入库单数据！"_s},
    };
    // Names starting with TBtn are buttons and are clicked; the other two are actions and are
    // triggered by name.
    for (const auto& [control, text] : cases) {
        if (control.startsWith(u"TBtn"))
            click(control);
        else
            trigger(control);
        EXPECT_EQ(messages.last().text, text) << control.toStdString();
    }
    // Messages are kept in the order of the cases, so index 2 is the one from TBtnDelete.
    EXPECT_EQ(messages.shown().at(2).caption, u"提醒"_s);
    EXPECT_TRUE(modals.opened().isEmpty());
}

// The records window lists the current bill's records only; its print
// counts them, and a bill without records exports nothing.
TEST_F(BillListsTest, MoneyHistoryListsTheCurrentBillsRecordsAndPrintsThem) {
    open<Tfrmcgrk_manage>();
    select(numbers().indexOf(u"RK2018100901"_s));
    QStringList listed;
    QString footer, countLine, page;
    // This handler is for the records window. Its click on print opens the preview while the
    // handler is still running, which is why a second handler is queued behind it for that nested
    // dialog.
    modals.then([&](QDialog& d) {
        auto* history = qobject_cast<Tfrmcgrk_fk_history*>(&d);
        ASSERT_TRUE(history);
        EXPECT_EQ(history->windowTitle(), u"向供货商付款记录"_s);
        for (int r = 0; r < history->grid()->gridModel()->rowCount(); ++r)
            listed << history->grid()->cellText(r, 0);
        footer = history->grid()->footerText(3);
        Click(Find<QToolButton>(history, u"TBtnPrint"_s));
    });
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        countLine = preview->report().memoText(u"Meo_hj"_s);
        page = preview->report().pageText(0);
    });
    click(u"TBtnFukuan_history"_s);
    EXPECT_EQ(listed, (QStringList{u"FK201810090001"_s, u"FK201810120001"_s}));
    // The bill's two payments, 100 + 300. The 1000 paid on RK2018100801 would show here if the
    // records were not limited to the current bill.
    EXPECT_EQ(footer, u"400.00"_s);
    EXPECT_EQ(countLine, u"    共打印记录数：2"_s);
    EXPECT_TRUE(page.contains(u"补付"_s)) << page.toStdString();
    // The query must be closed again by the time the click returns, that is, once the records
    // window is done.
    EXPECT_FALSE(DM->FDQuery8->isOpen());

    // This receipt is wholly on account and has no payment record, so the window opens with an
    // empty grid and export has nothing to write.
    select(numbers().indexOf(u"RK2018101001"_s));
    modals.then([](QDialog& d) { Click(Find<QToolButton>(&d, u"TBtnExport"_s)); });
    click(u"TBtnFukuan_history"_s);
    EXPECT_EQ(messages.last().text, u"表格内没有要导出的向供货商付款记录！"_s);

    // The return's window reads its refunds by djid.
    db().exec(u"insert into ghsytkinfo (tkid, tkrq, ghs, tkje, djid) values "
              u"('TK201810130001','2018-10-13','华南通讯',12,'TH2018101301'),"
              u"('TK201810130002','2018-10-13','华南通讯',5,'JB2018101301')"_s);
    // The second refund inserted above has the same supplier and date but another djid, so a match
    // by supplier or day would give two rows. TH2018101301 is the newest return and is current
    // without a select.
    open<Tfrmcgth_manage>();
    QStringList refunds;
    modals.then([&](QDialog& d) {
        auto* history = qobject_cast<Tfrmcgth_tk_history*>(&d);
        ASSERT_TRUE(history);
        // Keeps the first number and the row count together, so that one comparison rules out both
        // a wrong record and an extra one.
        refunds = QStringList{history->grid()->cellText(0, 0)} << QString::number(history->list().rowCount());
    });
    click(u"TBtnTuikuan_History"_s);
    EXPECT_EQ(refunds, (QStringList{u"TK201810130001"_s, u"1"_s}));
}

TEST_F(BillListsTest, PrintsTheCurrentBillAndTheWholeListAsListed) {
    open<Tfrmcgth_manage>();
    // Selects the second row on purpose: printing the first row whatever is current would give
    // TH2018101301 and 12 instead of 1000.
    select(numbers().indexOf(u"TH2018101201"_s));
    QHash<QString, QString> one;
    QString all, count, company;
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        for (const QString& m : {u"Meo_Thdh"_s, u"Meo_Hj"_s, u"Meo_tkfs"_s, u"Meo_wtje"_s, u"Meo_Name"_s})
            one.insert(m, preview->report().memoText(m));
    });
    trigger(u"cgthmanage_print"_s);
    EXPECT_EQ(one.value(u"Meo_Thdh"_s), u"TH2018101201"_s);
    EXPECT_EQ(one.value(u"Meo_Hj"_s), u"壹仟元整"_s);
    EXPECT_EQ(one.value(u"Meo_tkfs"_s), u"挂帐"_s);
    EXPECT_EQ(one.value(u"Meo_wtje"_s), u"1000.00"_s);
    EXPECT_EQ(one.value(u"Meo_Name"_s), u"晴岩通讯"_s);

    open<Tfrmcgrk_manage>();
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        count = preview->report().memoText(u"Meo_hj"_s);
        company = preview->report().memoText(u"Meo_Name"_s);
        all = preview->report().pageText(0);
    });
    trigger(u"cgrkmanage_printall"_s);
    EXPECT_EQ(count, u"单据总数：4"_s);
    EXPECT_EQ(company, u"制表单位：晴岩通讯"_s);
    // Compares positions in the page text: the newest receipt must be printed before the oldest,
    // as in the grid. The page text is added to a failure because indexOf gives -1 for a number
    // that is not there.
    EXPECT_LT(all.indexOf(u"RK2018101101"_s), all.indexOf(u"RK2018100801"_s)) << all.toStdString();
    // The unpaid total of the whole list, the same 2036.50 that the grid's footer shows.
    EXPECT_TRUE(all.contains(u"2036.50"_s));
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(BillListsTest, DesignIsGatedByItsOwnPermission) {
    open<Tfrmcgrk_manage>();
    // Takes away only the right to design the list's report. The single bill's design, triggered
    // below, gets past its own check and stops at the missing template instead, which shows that
    // the two rights are separate.
    deny(u"cggl_cgrk_manage_designer_all"_s);
    trigger(u"pop_desinger_all"_s);
    EXPECT_EQ(messages.last().text, u"对不起，您没有这个权限！"_s);
    // SetUp copied the templates into this test's own program folder, so removing one here must
    // succeed and leaves the source templates alone.
    ASSERT_TRUE(QFile::remove(program.dir() + u"report/cgrkd.rmf"_s));
    trigger(u"pop_desinger_single"_s);
    EXPECT_EQ(messages.last().text, u"找不到报表文件“cgrkd.rmf”，重新安装软件可能会解决问题。"_s);
    EXPECT_TRUE(modals.opened().isEmpty());
}

// A receipt line whose goods were returned or sold since blocks the
// removal: by serial on a serial line, by goods code otherwise; the return
// check of a line comes before its sale check.
TEST_F(BillListsTest, DeleteStopsAtTheFirstLineWhoseGoodsMovedOn) {
    struct Case {
        QString ledger; // spzhd rows: bj, spbh, ch_id
        QString message;
    };
    const QString tail = u"\n\n暂时不能删除与该商品相关的入库单！"_s;
    // Lines are checked in order and, within a line, the return before the sale. In the first case
    // S1 was sold and S2 returned: line S1 is reached first, so the sale is reported. In the
    // second S1 has both, and the return wins although its row was inserted later. G1 has no
    // serial and is matched by its code.
    const Case cases[] = {
        {u"('tk','P1','S2'),('xs','P1','S1')"_s,
         u"商品编号：P1，商品名称：手机甲 已产生了销售出库业务，"_s + tail},
        {u"('xs','P1','S1'),('tk','P1','S1')"_s,
         u"商品编号：P1，商品名称：手机甲 已产生了采购退货业务，"_s + tail},
        {u"('xs','G1','')"_s, u"商品编号：G1，商品名称：耳机乙 已产生了销售出库业务，"_s + tail},
        // A serial of another receipt does not block these lines.
        {u"('xs','P1','A1')"_s, {}},
    };
    open<Tfrmcgrk_manage>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ledger.toStdString());
        db().exec(u"delete from spzhd"_s);
        db().exec(u"insert into spzhd (bj, spbh, ch_id) values "_s + c.ledger);
        select(numbers().indexOf(u"RK2018100901"_s));
        messages.clear();
        // Only the last case gets as far as the question. Answering No keeps the receipt there for
        // the count below.
        messages.answer(Msg::Answer::No);
        click(u"TBtnDelete"_s);
        // Exactly one message: a blocked removal neither goes on to report further lines nor asks
        // the question.
        ASSERT_EQ(messages.shown().size(), 1);
        if (c.message.isEmpty()) {
            EXPECT_EQ(
                messages.last().text,
                u"如删除本单据，将会一并删除与本单据相关联的付款记录，\n\n确实要删除本单据【RK2018100901】吗？"_s);
        } else {
            EXPECT_EQ(messages.last().text, c.message);
            EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
        }
        // Holds for the blocked cases and for the refused question alike, and leaves the receipt
        // in place for the next case.
        EXPECT_EQ(db().count(u"select count(*) from rkd where rkid='RK2018100901'"_s), 1);
    }
}

// Once the accounts are there the pay button's dialog writes the payment,
// and the row turns black in place, the search in force kept.
TEST_F(BillListsTest, APaymentThroughTheSettleDialogTurnsTheRowBlack) {
    RegisterAccountsWindows();
    open<Tfrmcgrk_manage>();
    // Leaves the three receipts of 华南通讯, without RK2018100901. The name is passed as a bound value
    // beside the condition.
    ASSERT_TRUE(window->applySearch({u"rkd.ghs=?"_s, {u"华南通讯"_s}}));
    Settle();
    select(numbers().indexOf(u"RK2018101001"_s));
    modals.then([](QDialog& d) {
        Find<QComboBox>(&d, u"Cmbjsr"_s)->setCurrentIndex(0);
        Click(Find(&d, u"Btnok"_s));
    });
    click(u"TBtnFukuan"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmghsyfk_fk"_s});
    EXPECT_EQ(messages.last().text, u"本次付款操作成功！"_s);
    // The dialog's handler enters no amount, so the 36 recorded is the bill's whole open amount.
    EXPECT_EQ(db().count(u"select count(*) from ghsyfkinfo where rkid='RK2018101001' and fkje=36"_s), 1);
    // The same three rows in the same order: a reload without the search would bring RK2018100901
    // back, and an order by payment state would move the row.
    EXPECT_EQ(numbers(), (QStringList{u"RK2018101101"_s, u"RK2018101001"_s, u"RK2018100801"_s}));
    EXPECT_EQ(window->list().currentRow().text(u"rkid"), u"RK2018101001"_s);
    EXPECT_EQ(window->list().currentRow().text(u"fkfs"), u"现付"_s);
    // No red row remains, because the paid receipt was the only one on account within this search.
    EXPECT_TRUE(red().isEmpty());
    EXPECT_EQ(column(window->detailGrid(), 1), QStringList{u"G2"_s});
}

// After the question the removal runs; its refusal is shown and leaves the
// list as it was.
TEST_F(BillListsTest, DeleteRemovesTheBillOrShowsWhyNot) {
    open<Tfrmcgrk_manage>();
    const QStringList before = numbers();
    select(before.indexOf(u"RK2018101001"_s));
    // The three cables it received are no longer in stock.
    click(u"TBtnDelete"_s);
    // Two messages, the question and then the refusal. No answer is scripted in this test, so the
    // removal going on after the question relies on the default answer.
    ASSERT_EQ(messages.shown().size(), 2) << messages.texts().join(u'|').toStdString();
    EXPECT_NE(messages.last().text, u"单据删除成功！"_s);
    EXPECT_NE(messages.last().icon, Msg::Icon::Information) << messages.last().text.toStdString();
    EXPECT_EQ(numbers(), before);
    EXPECT_EQ(window->list().currentRow().text(u"rkid"), u"RK2018101001"_s);
    EXPECT_EQ(db().count(u"select count(*) from rkinfo where rkid='RK2018101001'"_s), 1);

    // Supplies what the removal needs: three G2 in stock and a record of three received into 二仓
    // from this supplier, matching the receipt line's quantity of 3.
    db().execScript(
        u"insert into kcxx (spbh, spmc, kcsl) values ('G2', 'O''Neil 数据线', 3);"
        u"insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('G2', 'O''Neil 数据线', 3, '二仓', "
        u"'华南通讯');"_s);
    messages.clear();
    click(u"TBtnDelete"_s);
    EXPECT_EQ(
        messages.texts(),
        (QStringList{
            u"如删除本单据，将会一并删除与本单据相关联的付款记录，\n\n确实要删除本单据【RK2018101001】吗？"_s,
            u"单据删除成功！"_s}));
    EXPECT_EQ(numbers(), (QStringList{u"RK2018101101"_s, u"RK2018100901"_s, u"RK2018100801"_s}));
    EXPECT_EQ(db().count(u"select count(*) from rkinfo where rkid='RK2018101001'"_s), 0);
    // Removing the receipt takes its quantity out of stock again: 3 - 3 = 0. The stock row itself
    // stays.
    EXPECT_EQ(db().count(u"select kcsl from kcxx where spbh='G2'"_s), 0);
}

// One search through the receipt list's dialog: the criterion, then the
// value typed (or the two dates), fuzzy unless told.
struct Search {
    QString criterion;
    QString value = {};
    // Left at their defaults the dates are invalid, and that is how the test tells a search by
    // text from a search by date.
    QDate from = {}, to = {};
    bool exact = false;
};

TEST_F(BillListsTest, SearchFindsEachMatchingBillOnceAndValuesAreNeverSql) {
    struct Case {
        Search search;
        QStringList found;
    };
    // The newest receipt has no lines, so it is missing from the 华南 search and from the range that
    // ends on its date. 录入员 stands only in a line of RK2018101001, whose header names 系统管理员, so
    // that criterion reads the lines. A range whose start is after its end finds nothing and gives
    // no message.
    const Case cases[] = {
        // A quote is looked for like any other character.
        {{u"商品名称"_s, u"O'N"_s}, {u"RK2018101001"_s}},
        {{u"供货商"_s, u"O'N"_s}, {}},
        // A goods criterion finds each bill once, however many lines match.
        {{u"商品编号"_s, u"P1"_s, {}, {}, true}, {u"RK2018100901"_s, u"RK2018100801"_s}},
        {{u"供货商"_s, u"华南"_s}, {u"RK2018101001"_s, u"RK2018100801"_s}},
        {{u"付款方式"_s, u"挂帐"_s, {}, {}, true}, {u"RK2018101001"_s, u"RK2018100901"_s}},
        {{u"操作员"_s, u"录入员"_s, {}, {}, true}, {u"RK2018101001"_s}},
        // Both ends of the range are in it; a bill without lines is never found.
        {{u"入库日期"_s, {}, QDate(2018, 10, 9), QDate(2018, 10, 11)},
         {u"RK2018101001"_s, u"RK2018100901"_s}},
        {{u"入库日期"_s, {}, QDate(2018, 10, 10), QDate(2018, 10, 9)}, {}},
    };
    // One window serves all the cases, so a search has to replace the one before it. If searches
    // added up, the third case would find nothing after the empty result of the second.
    open<Tfrmcgrk_manage>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.criterion.toStdString() + " " + c.search.value.toStdString());
        const Search s = c.search;
        modals.then([s](QDialog& d) {
            EXPECT_EQ(Find(&d, u"GroupBox1"_s)->property("title").toString(), u"采购入库查询"_s);
            auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
            criteria->setCurrentIndex(criteria->findText(s.criterion));
            Find<QRadioButton>(&d, s.exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            // Dates go into the two date boxes. A text goes into the edit box if the chosen
            // criterion shows it, otherwise into the combo box, so the criterion has to be set
            // before visibility is asked.
            if (s.from.isValid()) {
                Find<QDateEdit>(&d, u"DTP1"_s)->setDate(s.from);
                Find<QDateEdit>(&d, u"DTP2"_s)->setDate(s.to);
            } else if (auto* box = Find<QLineEdit>(&d, u"SearchStrEdt"_s); box->isVisible()) {
                box->setText(s.value);
            } else {
                Find<QComboBox>(&d, u"Cmbfkfs"_s)->setEditText(s.value);
            }
            Click(Find(&d, u"SearchBtn"_s));
            // The search button must close the dialog itself; the handler does nothing more to end
            // it.
            EXPECT_FALSE(d.isVisible());
        });
        click(u"TBtnSearch"_s);
        EXPECT_EQ(numbers(), c.found);
        // The lines of the first bill found; none when nothing was.
        EXPECT_EQ(DM->FDQuery2->isOpen(), !c.found.isEmpty());
        if (!c.found.isEmpty()) {
            EXPECT_EQ(DM->FDQuery2->currentRow().text(u"rkid"), c.found.first());
        }
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    // One entry per case: no search opened a second dialog or was carried out without one.
    EXPECT_EQ(modals.opened(), QStringList(std::size(cases), u"Tfrmcgrk_manage_search"_s));

    // The last search found nothing, so four rows show that refresh drops the search and does not
    // repeat it.
    click(u"TBtnRefresh"_s);
    EXPECT_EQ(numbers().size(), 4);
}

// What a list reads at every row change (the lines), for the records and
// for the delete checks finds its rows through an index; the bills
// themselves come in the order of the number's index.
TEST_F(BillListsTest, ListStatementsFindTheirRowsThroughIndexes) {
    // The checks read the text of SQLite's explain query plan, which a database server does not
    // produce.
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    for (int list = 0; list < 2; ++list) {
        QString master;
        const QStringList statements = TracedStatements(db(), [&] {
            if (list == 0)
                open<Tfrmcgrk_manage>();
            else
                open<Tfrmcgth_manage>();
            // Remembered so that the list's own statement can be told from the rest of the trace
            // further down.
            master = window->list().sql();
            // Moving to another row makes the window read that bill's lines, which puts the lines
            // statement into the trace.
            select(1);
            click(list == 0 ? u"TBtnFukuan_history"_s : u"TBtnTuikuan_History"_s);
            // The answer is No, so the trace holds the statements of the checks before a removal
            // but not of the removal itself.
            messages.answer(Msg::Answer::No);
            click(u"TBtnDelete"_s);
        });
        const QString all = statements.join(u'\n');
        // Guards against an empty pass: if the clicks ran no statement, the loop below would have
        // nothing to object to. The goods ledger is looked for on the receipt list only.
        EXPECT_TRUE(all.contains(list == 0 ? u"from ghsyfkinfo"_s : u"from ghsytkinfo"_s))
            << all.toStdString();
        if (list == 0) {
            EXPECT_TRUE(all.contains(u"from spzhd"_s)) << all.toStdString();
        }
        for (const QString& sql : statements) {
            // The list's statement reads whole tables by design, so it is judged only on sorting:
            // TEMP B-TREE in a plan means that SQLite sorts the rows itself instead of taking them
            // in index order.
            if (sql == master) {
                const Result plan = db().query(u"explain query plan "_s + sql);
                for (const Row& r : plan.rows)
                    EXPECT_FALSE(r.text(u"detail").contains(u"TEMP B-TREE"_s)) << sql.toStdString();
            } else {
                EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
            }
        }
    }
}

} // namespace
