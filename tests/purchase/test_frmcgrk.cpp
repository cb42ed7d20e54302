/*
 * Drives the purchase receipt window through its own widgets and checks what it shows against what
 * it leaves in the database. A typical test opens the window, fills the header, drafts lines and
 * presses a button. Dialog handlers and message answers are queued before the press that needs
 * them, because the dialogs and questions run inside that press. Draft lines live in rkinfo under
 * the bill's number, and a bill row appears in rkd only after a successful finish. That is why
 * many tests count both tables after a refusal.
 */
#include "app/windowregistry.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "purchase/register.h"
#include "receiptwindow.h"

#include <QFile>
#include <QKeyEvent>

using namespace Qt::StringLiterals;
using namespace receipt_steps;

namespace {

// Builds the dated part of a bill number, to which the tests append a four-digit counter: on 5
// March 2024, "RK" gives RK20240305 and the first bill is RK202403050001. The clock is read on
// each call.
QString today(const char* prefix) {
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(u"yyyyMMdd"_s);
}

TEST_F(ReceiptWindowTest, OpensFromTheRegistryOnTheNextNumberWithAnEmptyHeader) {
    // A bill numbered 0007 for today makes the window propose 0008 below. The FK number is counted
    // apart from it and still starts at 0001.
    db().exec(u"insert into rkd (rkid) values (?)"_s, {today("RK") + u"0007"_s});
    RegisterPurchaseWindows();
    // The registry is asked by class name and hands over a dialog the test owns. It is destroyed
    // before the name is unregistered and before the fixture opens its own window.
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmcgrk"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmcgrk"_s);
    made.reset();
    UnregisterWindow(u"Tfrmcgrk"_s);

    open();
    EXPECT_EQ(window->windowTitle(), u"采购入库"_s);
    EXPECT_EQ(billNo(), today("RK") + u"0008"_s);
    EXPECT_EQ(find<QLabel>(u"Lblfkdh"_s)->text(), today("FK") + u"0001"_s);
    // The FK number is held in a label that stays hidden, so it can be read here although the user
    // doesn't see it.
    EXPECT_FALSE(find<QLabel>(u"Lblfkdh"_s)->isVisible());
    EXPECT_EQ(find<QLabel>(u"Lblyifu"_s)->text(), u"0"_s);
    EXPECT_EQ(find<QDateEdit>(u"DTrkrq"_s)->date(), QDate::currentDate());
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    auto* suppliers = find<QComboBox>(u"Cmbgys"_s);
    EXPECT_EQ(suppliers->count(), 2);
    EXPECT_EQ(suppliers->currentText(), QString());
    EXPECT_EQ(find<QComboBox>(u"Cmbjsr"_s)->itemText(0), u"张三"_s);
    EXPECT_EQ(find<DataGrid>(u"DBGridEh1"_s)->footerText(0), u"合计："_s);
}

TEST_F(ReceiptWindowTest, LinesPickedAndStagedBecomeTheBillsDraftLines) {
    open();
    // One handler serves one dialog, in the order they open: the picker, then an entry dialog for
    // each of the two goods picked.
    modals
        .then([](QDialog& picker) {
            pick(picker, 0);
            pick(picker, 1);
            EXPECT_EQ(DM->FDQy_Temp->rowCount(), 3);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), u"填写入库信息"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblspbh"_s)->text(), u"P1"_s);
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhjg"_s)->text(), u"1000"_s); // the preset price
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhsl"_s)->text(), u"1"_s);
            Type(Find(&d, u"Cmbys"_s), u"黑"_s);
            // Serials are split at line breaks, and the break after SN2 adds no third one, so the
            // quantity becomes 2.
            Type(Find(&d, u"MeoCh"_s), u"SN1\nSN2\n"_s);
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhsl"_s)->text(), u"2"_s); // follows the serials
            Click(Find(&d, u"Btnok"_s));
        })
        .then(enter(u"8.5"_s, {}, u"5"_s));
    trigger(u"SubMenu_Add"_s);

    EXPECT_EQ(modals.opened(),
              (QStringList{u"Tfrmrksp_select"_s, u"Tfrmrksp_select_add"_s, u"Tfrmrksp_select_add"_s}));
    // The second item was entered without a serial, which raises this question. A question with no
    // queued answer is taken as Yes, so the line is still added.
    EXPECT_EQ(messages.texts(), QStringList{u"确实不输入串号吗？"_s});
    const Result rows = db().query(u"select * from rkinfo order by id"_s);
    // Goods with serials get one row per serial with quantity 1; goods without stay one row
    // holding the whole quantity. Two phones and five earphones therefore make three rows.
    ASSERT_EQ(rows.size(), 3);
    for (const Row& r : rows.rows) {
        EXPECT_EQ(r.text(u"rkid"), billNo());
        // The second key is the bill number followed by the computer's name. Other tests select a
        // bill's draft lines by it.
        EXPECT_EQ(r.text(u"rkid_bak"), billNo() + LocalComputerName());
    }
    EXPECT_EQ(rows.rows[0].text(u"ch_id"), u"SN1"_s);
    EXPECT_EQ(rows.rows[1].text(u"ys"), u"黑"_s);
    EXPECT_EQ(rows.rows[1].integer(u"sl"), 1);
    EXPECT_EQ(rows.rows[1].money(u"zje"), Currency(1000));
    EXPECT_EQ(rows.rows[2].integer(u"sl"), 5);
    // Raw currency values count ten-thousandths, so 425000 is 42.50, which is 5 x 8.5.
    EXPECT_EQ(rows.rows[2].money(u"zje"), Currency::fromRaw(425000));
    // The entries pass through templssp on their way to the bill, and none may stay behind there.
    EXPECT_EQ(count(u"select count(*) from templssp"_s), 0);
    auto* grid = find<DataGrid>(u"DBGridEh1"_s);
    EXPECT_EQ(lines().rowCount(), 3);
    // Column 1 counts rows, not pieces: it shows 3 although seven pieces are received. Column 6
    // adds the amounts: 1000 + 1000 + 42.50 = 2042.50.
    EXPECT_EQ(grid->footerText(1), u"3"_s);
    EXPECT_EQ(grid->footerText(6), u"2042.50"_s);
}

// One bill that finish must refuse: the header, lines and paid amount to set up, then the first
// message expected with its icon, caption and focus.
struct FinishCase {
    const char* what;
    QString supplier, warehouse, handler;
    // False leaves the bill without lines; the serial below is then not used either.
    bool lines;
    QString serial; // of a second phone line
    // Written straight into the paid label, so an amount can be set up without going through the
    // part-payment dialog.
    QString part;
    QString message;
    Msg::Icon icon;
    QString caption;
    // Object name of the widget that must hold the focus after the refusal, or null where the case
    // makes no claim about focus.
    const char* focus;
};

TEST_F(ReceiptWindowTest, FinishChecksStopInTheirOrder) {
    const QString S = u"华南通讯"_s, W = u"主仓库"_s, H = u"张三"_s;
    // Each case spoils one thing and keeps the rest valid, so the message can come only from the
    // check meant. A supplier of one blank counts as none, and " OLD1" is reported without its
    // leading blank, so both are trimmed before they are judged.
    const FinishCase cases[] = {
        {"no supplier",
         u" "_s,
         W,
         H,
         true,
         {},
         u"0"_s,
         u"请选择供货商！"_s,
         Msg::Icon::Information,
         u"提示"_s,
         "Cmbgys"},
        {"unknown supplier",
         u"华东"_s,
         W,
         H,
         true,
         {},
         u"0"_s,
         u"所填写的供货商不存在！"_s,
         Msg::Icon::Warning,
         u"错误"_s,
         "Cmbgys"},
        {"no warehouse",
         S,
         {},
         H,
         true,
         {},
         u"0"_s,
         u"请选择收货仓库！"_s,
         Msg::Icon::Information,
         u"提示"_s,
         "Cmbshck"},
        {"unknown warehouse",
         S,
         u"后仓"_s,
         H,
         true,
         {},
         u"0"_s,
         u"所填写的仓库不存在！"_s,
         Msg::Icon::Warning,
         u"错误"_s,
         "Cmbshck"},
        {"no handler",
         S,
         W,
         {},
         true,
         {},
         u"0"_s,
         u"请选择经手人！"_s,
         Msg::Icon::Information,
         u"提示"_s,
         "Cmbjsr"},
        {"no lines",
         S,
         W,
         H,
         false,
         {},
         u"0"_s,
         u"还没有选择入库明细商品！"_s,
         Msg::Icon::Information,
         u"提示"_s,
         "BtnAddSP"},
        {"serial twice", S, W, H, true, u"SN1"_s, u"0"_s, u"选择的入库商品中有重复串号：SN1，请检查！"_s,
         Msg::Icon::Information, u"提示"_s, nullptr},
        {"serial in stock", S, W, H, true, u" OLD1"_s, u"0"_s,
         u"串号：OLD1与数据库中已有串号重复！请检查。"_s, Msg::Icon::Information, u"提示"_s, nullptr},
        {"part above total", S, W, H, true, u"SN2"_s, u"2100"_s, u"部分付款金额不能大于总应付金额！"_s,
         Msg::Icon::Warning, u"错误"_s, nullptr},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        header(c.supplier, c.warehouse, c.handler);
        if (c.lines) {
            draft(u"P1"_s, u"1000"_s, 1, u"SN1"_s);
            draft(u"A1"_s, u"8"_s, 5);
            if (!c.serial.isEmpty())
                draft(u"P1"_s, u"1000"_s, 1, c.serial);
        }
        // In the last case the lines come to 1000 + 5 x 8 + 1000 = 2040, so a paid amount of 2100
        // is too high; the other cases pay 0.
        find<QLabel>(u"Lblyifu"_s)->setText(c.part);
        messages.clear();
        click(u"BtnSure"_s);
        // Fatal on purpose: front() on an empty list would be undefined.
        ASSERT_FALSE(messages.shown().isEmpty());
        // Only the first message is compared, since it shows which check stopped the finish.
        EXPECT_EQ(messages.shown().front().text, c.message);
        EXPECT_EQ(messages.shown().front().icon, c.icon);
        EXPECT_EQ(messages.shown().front().caption, c.caption);
        if (c.focus) {
            EXPECT_EQ(window->focusWidget(), find(QString::fromLatin1(c.focus)));
        }
        EXPECT_EQ(count(u"select count(*) from rkd"_s), 0);
        EXPECT_TRUE(window->isVisible());
        // Nothing was saved, so the next case starts on the same bill number. Lines left here
        // would carry that number too and would mix with its own.
        db().exec(u"delete from rkinfo"_s);
        window.reset();
    }
    // The part above the total opened the part-payment dialog.
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmzhifubufen"_s});
}

TEST_F(ReceiptWindowTest, AnUnknownHandlerIsAskedForAndSavedWhenWanted) {
    open();
    header(u"华南通讯"_s, u"主仓库"_s, u"李四"_s);
    draft(u"A1"_s, u"8"_s, 1);
    // The queued No serves one question only. The second click further down finds the queue empty
    // and gets Yes to everything.
    messages.answer(Msg::Answer::No);
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.last().text,
              u"所填写的经手人不存在！如果执意填写该经手人，\n\n将影响到相关信息的准确，确定要这样吗？"_s);
    EXPECT_EQ(messages.last().buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(count(u"select count(*) from rkd"_s), 0);

    messages.clear();
    // Read before the finish, because a successful save moves the window on to the next number.
    const QString number = billNo();
    click(u"BtnSure"_s); // Yes, Yes
    EXPECT_EQ(messages.texts(),
              (QStringList{
                  u"所填写的经手人不存在！如果执意填写该经手人，\n\n将影响到相关信息的准确，确定要这样吗？"_s,
                  u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                  u"保存成功！如要查询请通过采购入库单管理查询。"_s}));
    // The name is stored as typed, although no such handler exists.
    EXPECT_EQ(db().scalar(u"select rkjsr from rkd where rkid=?"_s, {number}).toString(), u"李四"_s);
}

TEST_F(ReceiptWindowTest, ClosingWithLinesAsksWhetherToSave) {
    // Cancel stays, No throws the lines away, Yes saves and closes.
    open();
    header();
    draft(u"A1"_s, u"8"_s, 2);
    messages.answer(Msg::Answer::Cancel);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(messages.last().text, u"当前入库单据还未保存，是否要保存？"_s);
    EXPECT_EQ(messages.last().buttons, Msg::Buttons::YesNoCancel);
    // Cancel leaves the draft line in the table as well as the window on the screen.
    EXPECT_EQ(count(u"select count(*) from rkinfo"_s), 1);

    messages.answer(Msg::Answer::No);
    window->close();
    EXPECT_FALSE(window->isVisible());
    // No deletes the draft rows, so nothing of the abandoned bill is left for a later one. The
    // line data set is closed along with the window.
    EXPECT_EQ(count(u"select count(*) from rkinfo"_s), 0);
    EXPECT_FALSE(lines().isOpen());

    open();
    header();
    draft(u"A1"_s, u"8"_s, 2);
    const QString number = billNo();
    messages.clear();
    {
        // The key goes straight to the window, whichever widget has the focus, and must raise the
        // same question as closing it. sendEvent returns once the event is handled, so a key event
        // on the stack is enough.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &esc); // Yes, then Yes to the confirmation
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(messages.texts(), (QStringList{u"当前入库单据还未保存，是否要保存？"_s,
                                             u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                                             u"保存成功！如要查询请通过采购入库单管理查询。"_s}));
    EXPECT_EQ(count(u"select count(*) from rkd where rkid=?"_s, {number}), 1);
}

TEST_F(ReceiptWindowTest, ClosingWithYesStopsAtAFailedCheckAndKeepsTheWindow) {
    open();
    // This bill has two faults, an unknown handler and a serial already in stock. The handler is
    // checked first, so the serial isn't mentioned until the handler is put right.
    header(u"华南通讯"_s, u"主仓库"_s, u"李四"_s);
    draft(u"P1"_s, u"1000"_s, 1, u"OLD1"_s);
    // Yes to the close question, No to the unknown handler.
    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::No);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), find(u"Cmbjsr"_s));

    // With the handler known, the serial in stock stops it.
    header();
    messages.clear();
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(messages.last().text, u"串号：OLD1与数据库中已有串号重复！请检查。"_s);
    EXPECT_EQ(count(u"select count(*) from rkinfo"_s), 1);
    // The bill still has its line, so closing asks again; No lets the window go without another
    // check.
    messages.answer(Msg::Answer::No);
    window->close();
}

// Yes to the close question runs the finish's checks in the finish's order:
// a serial twice is named before a part paid above the total.
TEST_F(ReceiptWindowTest, ClosingWithYesChecksInTheFinishOrder) {
    open();
    header();
    draft(u"P1"_s, u"1000"_s, 1, u"SN1"_s);
    draft(u"P1"_s, u"1000"_s, 1, u"SN1"_s);
    // The two lines come to 2000, so 5000 is too much as well. Both faults are present at once,
    // which makes the first message prove the order.
    find<QLabel>(u"Lblyifu"_s)->setText(u"5000"_s);
    messages.clear();
    click(u"BtnSure"_s);
    const QStringList finish = messages.texts();
    EXPECT_EQ(finish, QStringList{u"选择的入库商品中有重复串号：SN1，请检查！"_s});

    messages.clear();
    messages.answer(Msg::Answer::Yes);
    window->close();
    EXPECT_TRUE(window->isVisible());
    // The close question comes first, followed by exactly what the finish button said for the same
    // bill.
    EXPECT_EQ(messages.texts(), QStringList{u"当前入库单据还未保存，是否要保存？"_s} + finish);
    // A part above the total would open the part-payment dialog. None opened, so both runs stopped
    // before that check.
    EXPECT_TRUE(modals.opened().isEmpty());
    messages.answer(Msg::Answer::No);
    window->close();
}

TEST_F(ReceiptWindowTest, APartPaidAboveTheTotalIsRefused) {
    open();
    header();
    draft(u"A1"_s, u"60"_s, 1);
    draft(u"A1"_s, u"40"_s, 1);
    // Two openings are expected: the first from the part-payment button, the second from the
    // finish once a line has been deleted.
    modals
        .then([](QDialog& d) {
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyingfu"_s)->text(), u"100.00"_s);
            // 120 against 100 payable is refused, and the dialog stays open with the amount cut to
            // 100.00. The next OK accepts that.
            Type(Find(&d, u"Edtbenci"_s), u"120"_s);
            Click(Find(&d, u"Btnok"_s));
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtbenci"_s)->text(), u"100.00"_s);
            EXPECT_TRUE(d.isVisible());
            Click(Find(&d, u"Btnok"_s)); // the whole amount: cash
        })
        .then([](QDialog& d) {
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyingfu"_s)->text(), u"60.00"_s);
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtbenci"_s)->text(), u"100.00"_s);
        });
    click(u"Btnzhifubufen"_s);
    EXPECT_EQ(messages.shown().front().text, u"本次实付金额不得大于应付金额！"_s);
    EXPECT_EQ(find<QLabel>(u"Lblyifu"_s)->text(), u"100.00"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    // With a part payment entered, the payment mode is settled by the amount and can't be chosen
    // by hand.
    EXPECT_FALSE(find<QComboBox>(u"Cmbfkfs"_s)->isEnabled());

    // A line goes: the part is now above the total, and finish says so.
    lines().setCurrent(1);
    click(u"BtnDeleteSP"_s);
    // Rows count from 0, so the 40 line was deleted: 60 is payable while 100 stays paid. One line
    // is left, so the payment mode remains locked.
    EXPECT_FALSE(find<QComboBox>(u"Cmbfkfs"_s)->isEnabled());
    messages.clear();
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"部分付款金额不能大于总应付金额！"_s});
    // The refused finish opened the dialog again, showing 60.00 payable and the old 100.00 paid.
    EXPECT_EQ(modals.opened().size(), 2);
    EXPECT_EQ(count(u"select count(*) from rkd"_s), 0);

    // Deleting the last line frees the payment mode again.
    click(u"BtnDeleteSP"_s);
    EXPECT_TRUE(find<QComboBox>(u"Cmbfkfs"_s)->isEnabled());
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    // The paid amount goes back to 0 with the last line, and the part-payment button then refuses
    // an empty bill without opening a dialog.
    EXPECT_EQ(find<QLabel>(u"Lblyifu"_s)->text(), u"0"_s);
    messages.clear();
    click(u"Btnzhifubufen"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"还没有选择好要入库的商品！"_s});
}

TEST_F(ReceiptWindowTest, AFullReceiptSavedFromTheWindowUpdatesStockCostAndSupplier) {
    // The supplier starts with 500 payable, 500 paid and nothing owed, so the sums below show that
    // the receipt is added to the account and doesn't replace it.
    db().exec(u"insert into ghsyfyt (ghs, yfje, yf, wfje) values ('华南通讯', 500, 500, 0)"_s);
    open();
    // The header as typed: initials located on leaving the boxes.
    auto* supplier = find<QComboBox>(u"Cmbgys"_s);
    Type(supplier, u"hn"_s);
    leave(window.get(), supplier);
    EXPECT_EQ(supplier->currentText(), u"华南通讯"_s);
    auto* handler = find<QComboBox>(u"Cmbjsr"_s);
    Type(handler, u"001"_s);
    leave(window.get(), handler);
    EXPECT_EQ(handler->currentText(), u"张三"_s);
    find<QComboBox>(u"Cmbshck"_s)->setEditText(u"主仓库"_s);
    Type(find(u"Edtbz"_s), u"首批"_s);

    modals
        .then([](QDialog& picker) {
            pick(picker, 0);
            pick(picker, 1);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(enter(u"1000"_s, u"SN1\nSN2"_s))
        .then(enter(u"8"_s, {}, u"5"_s)) // earphones: 10 at 5 and 5 at 8 give 6
        .then([](QDialog& d) {
            Type(Find(&d, u"Edtbenci"_s), u"40"_s);
            Click(Find(&d, u"Btnok"_s));
        });
    click(u"BtnAddSP"_s);
    click(u"Btnzhifubufen"_s);
    // 40 paid out of 2 x 1000 + 5 x 8 = 2040 leaves a debt, so the payment mode switches to credit
    // by itself.
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"挂帐"_s);

    const QString number = billNo();
    messages.clear();
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.texts(), (QStringList{u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                                             u"保存成功！如要查询请通过采购入库单管理查询。"_s}));

    auto phone = db().first(u"select * from kcxx where spbh='P1'"_s);
    EXPECT_EQ(phone->integer(u"kcsl"), 2);
    EXPECT_EQ(phone->money(u"cbj"), Currency(1000));
    auto earphones = db().first(u"select * from kcxx where spbh='A1'"_s);
    EXPECT_EQ(earphones->integer(u"kcsl"), 15);
    // The cost price is the weighted average over old and new stock: (10 x 5 + 5 x 8) / 15 = 6.
    EXPECT_EQ(earphones->money(u"cbj"), Currency(6));
    EXPECT_EQ(count(u"select count(*) from spch where ghs='华南通讯' and ck='主仓库'"_s), 3);
    auto account = db().first(u"select * from ghsyfyt where ghs='华南通讯'"_s);
    // 500 + 2040 is payable and 500 + 40 is paid, which leaves 2000 owed.
    EXPECT_EQ(account->money(u"yfje"), Currency(2540));
    EXPECT_EQ(account->money(u"yf"), Currency(540));
    EXPECT_EQ(account->money(u"wfje"), Currency(2000));
    auto bill = db().first(u"select * from rkd where rkid=?"_s, {number});
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->text(u"fkfs"), u"挂帐"_s);
    EXPECT_EQ(bill->text(u"bz"), u"首批"_s);
    // The bill keeps its own debt, 2040 - 40. It matches the account's only because the supplier
    // owed nothing before.
    EXPECT_EQ(bill->money(u"wfje"), Currency(2000));

    // Ready for the next receipt, on the same date.
    EXPECT_EQ(billNo(), today("RK") + u"0002"_s);
    EXPECT_EQ(find<QLabel>(u"Lblfkdh"_s)->text(), today("FK") + u"0002"_s);
    EXPECT_TRUE(lines().isEmpty());
    // The window is cleared in place and not rebuilt, so the combo box pointer taken at the start
    // is still good.
    EXPECT_EQ(supplier->currentText(), QString());
    EXPECT_EQ(find<QLineEdit>(u"Edtbz"_s)->text(), QString());
    EXPECT_TRUE(find<QComboBox>(u"Cmbfkfs"_s)->isEnabled());
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    EXPECT_EQ(find<QLabel>(u"Lblyifu"_s)->text(), u"0"_s);
}

TEST_F(ReceiptWindowTest, AFailedSaveKeepsTheBillAndItsLines) {
    // Stock -2 receiving 2 leaves no cost price to compute.
    db().exec(u"update kcxx set kcsl=-2, cbj=10 where spbh='A1'"_s);
    open();
    header();
    draft(u"A1"_s, u"12"_s, 2);
    const QString number = billNo();
    messages.clear();
    click(u"BtnSure"_s);
    // The confirmation and then the failure. The saved message must not appear.
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_TRUE(messages.last().text.startsWith(u"商品“耳机乙”"_s));
    EXPECT_EQ(messages.last().icon, Msg::Icon::Warning);
    EXPECT_EQ(billNo(), number);
    EXPECT_EQ(lines().rowCount(), 1);
    EXPECT_EQ(find<QComboBox>(u"Cmbgys"_s)->currentText(), u"华南通讯"_s);
    EXPECT_EQ(count(u"select count(*) from rkd"_s), 0);
    // The line still carries the bill's key, so the same bill can be corrected and finished again.
    EXPECT_EQ(count(u"select count(*) from rkinfo where rkid_bak=?"_s, {key()}), 1);
}

TEST_F(ReceiptWindowTest, ADateChangeTakesTheLinesToTheNewNumber) {
    open();
    draft(u"A1"_s, u"8"_s, 1);
    draft(u"A1"_s, u"9"_s, 1);
    // Setting the date is enough to renumber the bill. No bill exists on that day, so the counter
    // starts at 0001.
    find<QDateEdit>(u"DTrkrq"_s)->setDate(QDate(2018, 10, 8));
    EXPECT_EQ(billNo(), u"RK201810080001"_s);
    EXPECT_EQ(find<QLabel>(u"Lblfkdh"_s)->text(), u"FK201810080001"_s);
    EXPECT_EQ(lines().rowCount(), 2);
    // Both keys are rewritten in the table. Rows left under the old number would drop out of the
    // bill.
    EXPECT_EQ(count(u"select count(*) from rkinfo where rkid='RK201810080001' and rkid_bak=?"_s, {key()}), 2);

    // Delete-all addresses the same rows the grid shows.
    click(u"BtnDeleteSP"_s);
    trigger(u"SubMenu_DeleteAll"_s);
    // The first question comes from deleting the current line, the second from deleting the rest;
    // both are answered Yes.
    EXPECT_EQ(messages.texts(), (QStringList{u"确实要删除当前明细商品？"_s, u"确实要删除所有明细商品？"_s}));
    EXPECT_EQ(count(u"select count(*) from rkinfo"_s), 0);
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(ReceiptWindowTest, EditingALineOfTheBill) {
    open();
    draft(u"P1"_s, u"1000"_s, 1, u"SN1"_s);
    modals.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"修改入库商品信息"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtch"_s)->text(), u"SN1"_s);
        // A line with a serial stands for one piece, so its quantity can't be edited.
        EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtjhsl"_s)->isReadOnly());
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhjg"_s)->text(), u"1000"_s);
        // OLD1 is in stock already: the edit is refused, the dialog stays open and the focus
        // returns to the serial.
        Type(Find(&d, u"Edtch"_s), u"OLD1"_s);
        Click(Find(&d, u"Btnok"_s));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), Find(&d, u"Edtch"_s));
        Type(Find(&d, u"Edtch"_s), u" SN1 "_s); // its own serial is not looked up
        Type(Find(&d, u"Edtjhjg"_s), u"950.5"_s);
        Type(Find(&d, u"Cmbys"_s), u"白"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    find<DataGrid>(u"DBGridEh1"_s)->rowDoubleClicked(0);
    EXPECT_EQ(messages.texts(), QStringList{u"您输入的串号：OLD1与数据库中已经重复！请检查。"_s});
    auto line = db().first(u"select * from rkinfo"_s);
    // 950.5 in ten-thousandths. With a quantity of 1, price and amount are the same.
    EXPECT_EQ(line->money(u"jhj"), Currency::fromRaw(9505000));
    EXPECT_EQ(line->money(u"zje"), Currency::fromRaw(9505000));
    EXPECT_EQ(line->text(u"ys"), u"白"_s);
    EXPECT_EQ(line->text(u"ch_id"), u"SN1"_s);
    // The data set behind the grid must show the edit too, not just the table.
    EXPECT_EQ(lines().currentRow().text(u"ys"), u"白"_s);

    // With the data set closed there is no current line, and the edit button has to answer with a
    // message and no dialog.
    lines().close();
    messages.clear();
    click(u"BtnEdtSP"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"表格里没有可修改的商品明细信息！"_s});
}

// An edited line holds what the table holds: the grid, its footer, the
// part-payment check at finish and the print all read 33.50 x 4 = 134.00.
TEST_F(ReceiptWindowTest, AnEditedLineReadsAsStoredEverywhereTheBillUsesIt) {
    // Puts the report templates into the test's program directory, where printing looks for them.
    program.copyReports();
    open();
    header();
    draft(u"A1"_s, u"33.5"_s, 3);
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhjg"_s)->text(), u"33.5"_s);
        Type(Find(&d, u"Edtjhsl"_s), u"4"_s);
        Click(Find(&d, u"Btnok"_s)); // Yes: no serial
    });
    click(u"BtnEdtSP"_s);
    auto* grid = find<DataGrid>(u"DBGridEh1"_s);
    EXPECT_EQ(grid->cellText(0, 4), u"33.50"_s);
    EXPECT_EQ(grid->cellText(0, 6), u"134.00"_s);
    EXPECT_EQ(grid->footerText(6), u"134.00"_s);

    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblyingfu"_s)->text(), u"134.00"_s);
        Type(Find(&d, u"Edtbenci"_s), u"100"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    click(u"Btnzhifubufen"_s);
    // The label keeps the amount as typed, while the report below prints it with two decimals.
    EXPECT_EQ(find<QLabel>(u"Lblyifu"_s)->text(), u"100"_s);

    QString pages;
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        // A failed ASSERT leaves only this lambda, not the test. The page text would then stay
        // empty and the check after the click would fail as well.
        ASSERT_TRUE(preview);
        Report& r = preview->report();
        EXPECT_EQ(r.memoText(u"Meo_yfje"), u"134.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"壹佰叁拾肆元整"_s);
        EXPECT_EQ(r.memoText(u"Meo_yf"), u"100.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_wfje"), u"34.00"_s);
        pages = r.pageText(0);
    });
    messages.clear();
    click(u"BtnPrintSP"_s);
    EXPECT_TRUE(pages.contains(u"33.50"_s));
    EXPECT_TRUE(messages.shown().isEmpty());

    const QString number = billNo();
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.texts(), (QStringList{u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                                             u"保存成功！如要查询请通过采购入库单管理查询。"_s}));
    auto bill = db().first(u"select * from rkd where rkid=?"_s, {number});
    ASSERT_TRUE(bill);
    // 134 - 100 paid; the bill is saved with the edited amount, not with the 100.50 of the three
    // pieces first drafted.
    EXPECT_EQ(bill->money(u"wfje"), Currency(34));
}

TEST_F(ReceiptWindowTest, PrintsTheBillBeingEntered) {
    program.copyReports();
    db().exec(u"update baseset set gs_name='晴岩通讯'"_s);
    open();
    header();
    draft(u"A1"_s, u"617.28"_s, 2);
    find<QComboBox>(u"Cmbfkfs"_s)->setCurrentIndex(1);
    // 2 x 617.28 = 1234.56, so paying 234.56 leaves a round 1000.00. The three figures differ, and
    // a mix-up between the memos would show.
    find<QLabel>(u"Lblyifu"_s)->setText(u"234.56"_s);
    QString pages;
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        Report& r = preview->report();
        EXPECT_EQ(r.memoText(u"Meo_Name"), u"晴岩通讯"_s);
        EXPECT_EQ(r.memoText(u"Meo_Rkdh"), billNo());
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"壹仟贰佰叁拾肆元伍角陆分"_s);
        EXPECT_EQ(r.memoText(u"Meo_yfje"), u"1234.56"_s);
        EXPECT_EQ(r.memoText(u"Meo_yf"), u"234.56"_s);
        EXPECT_EQ(r.memoText(u"Meo_wfje"), u"1000.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_fkfs"), u"挂帐"_s);
        EXPECT_EQ(r.memoText(u"Meo_czy"), u"系统管理员"_s);
        pages = r.pageText(0);
    });
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
    EXPECT_TRUE(pages.contains(u"耳机乙"_s));
    EXPECT_TRUE(pages.contains(u"华南通讯"_s));
    EXPECT_TRUE(messages.shown().isEmpty());

    // Without lines there is nothing to print; without the template nothing either.
    db().exec(u"delete from rkinfo"_s);
    // The rows were deleted behind the window's back; until it rereads them it would still hold
    // the old line.
    lines().refresh();
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(messages.last().text, u"没有要打印的入库明细数据！"_s);
    // One line, even at price 0, gets past the check for an empty bill, so the missing template is
    // what stops the print.
    draft(u"A1"_s, u"0"_s, 1);
    find<QLabel>(u"Lblyifu"_s)->setText(u"0"_s);
    QFile::remove(program.dir() + u"report/cgrkd.rmf"_s);
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(messages.last().text, u"找不到报表文件“cgrkd.rmf”，重新安装软件可能会解决问题。"_s);
    EXPECT_EQ(messages.last().caption, u"报表文件丢失"_s);
}

TEST_F(ReceiptWindowTest, ANewGoodsItemReceivedFromTheBill) {
    // The category is inserted before the window opens so that the new item can be filed under it;
    // its name ends up in lbmc.
    db().exec(u"insert into splb (id, pid, lb_name, pyjm, haschild, gdtc, sjtc, lrtc) values "
              u"(2, 0, '手机', 'SJ', 0, 5, 1.5, 2)"_s);
    open();
    modals.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"添加商品明细"_s);
        Type(Find(&d, u"Edtspbh"_s), u"N1"_s);
        Type(Find(&d, u"Edtspmc"_s), u"新机"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtpyjm"_s)->text(), u"XJ"_s);
        Type(Find(&d, u"Cmblb"_s), u"手机"_s);
        Type(Find(&d, u"Edtjj"_s), u"800"_s);
        // The price typed for the goods is carried over as the price of this receipt, and the
        // lines below are valued with it.
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjhjg"_s)->text(), u"800"_s);
        Type(Find(&d, u"Meoch"_s), u"N-1\nN-2\nN-3"_s);
        Click(Find(&d, u"Btnsave"_s));
    });
    click(u"BtnAddNew"_s);
    EXPECT_TRUE(messages.shown().isEmpty());
    auto item = db().first(u"select * from kcxx where spbh='N1'"_s);
    ASSERT_TRUE(item);
    // The item exists at once but with no stock: the three phones are only draft lines until the
    // bill is finished.
    EXPECT_EQ(item->integer(u"kcsl"), 0);
    EXPECT_EQ(item->text(u"lbmc"), u"手机"_s);
    EXPECT_EQ(lines().rowCount(), 3);
    EXPECT_EQ(count(u"select count(*) from rkinfo where rkid_bak=? and sl=1 and zje=800"_s, {key()}), 3);

    // Without the right the dialog does not open.
    db().exec(u"update operator set cggl_cgrk_addnew=0"_s);
    trigger(u"SubMenu_AddNew"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"对不起，您没有这个权限！"_s});
    EXPECT_EQ(modals.opened().size(), 1);
}

} // namespace

TEST_F(ReceiptWindowTest, OpensWithTheCursorInTheSupplierBox) {
    Tfrmcgrk& w = open();
    QWidget* supplier = find(QStringLiteral("Cmbgys"));
    // An editable combo box may pass the focus to the line edit inside it, so the box and a direct
    // child of it both count.
    EXPECT_TRUE(w.focusWidget() == supplier || w.focusWidget()->parentWidget() == supplier);
}

// The next receipt is typed straight after the saved message's Enter: the
// keys behind it land in the supplier box, where the next bill starts.
TEST_F(ReceiptWindowTest, KeysTypedBehindTheSavedMessageStartTheNextBill) {
    open();
    // Typed keys go to whichever widget has the focus, so the window has to be active here.
    ShowActive(window.get());
    header();
    draft(u"A1"_s, u"8"_s, 1);
    // One string per message box, set up before the click that opens them. The first Return
    // confirms the save; the second closes the saved message, and "hn" follows directly behind it.
    BoxTypist typist({u"\r"_s, u"\rhn"_s});
    click(u"BtnSure"_s);
    // Lets the keys still waiting be delivered before the results are read.
    Settle();
    ASSERT_EQ(typist.texts().size(), 2);
    EXPECT_EQ(typist.texts()[1], u"保存成功！如要查询请通过采购入库单管理查询。"_s);
    auto* supplier = find<QComboBox>(u"Cmbgys"_s);
    // Still the bare initials: they are turned into a supplier's name only when the box is left.
    EXPECT_EQ(supplier->currentText(), u"hn"_s);
    EXPECT_TRUE(supplier->isAncestorOf(window->focusWidget()));
}

// Keys typed ahead of a busy window are acted on as if typed slowly: the
// finish button's Alt key acts before the keys behind it (they once went
// into the supplier box first, and the save was refused for "华南通讯y"),
// and the keys typed at the question and the saved message reach them even
// before the window system has moved the focus to them (they were dropped).
TEST_F(ReceiptWindowTest, KeysTypedInABurstActAsTypedSlowly) {
    // Each case lists the keys, whether the bill gets saved, and the text the supplier box must
    // hold at the end, which shows where the last keys landed.
    const struct {
        const char* what;
        QStringList keys;
        bool saved;
        QString supplier;
    } cases[] = {
        {"saved, the next bill typed", {u"Alt+S"_s, u"y"_s, u"Return"_s, u"h"_s, u"x"_s}, true, u"hx"_s},
        {"not saved", {u"Alt+S"_s, u"n"_s, u"x"_s}, false, u"华南通讯x"_s},
    };
    // Both speeds share one set of expected results, so a difference between slow and burst typing
    // fails the test.
    for (const auto& c : cases)
        for (const bool burst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (burst ? ", in a burst" : ", slowly"));
            // A pass that isn't saved leaves its draft line, and the next pass would start on the
            // same number.
            db().exec(u"delete from rkinfo"_s);
            open();
            ShowActive(window.get());
            header();
            draft(u"A1"_s, u"8"_s, 1);
            const QString no = billNo();
            auto* supplier = find<QComboBox>(u"Cmbgys"_s);
            // Starts in the supplier box, so a key that gets ahead of Alt+S shows up in its text.
            supplier->setFocus();
            QStringList boxes{u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(no)};
            if (c.saved)
                boxes << u"保存成功！如要查询请通过采购入库单管理查询。"_s;
            {
                // The typist lives only in this block, so it is gone before MsgScript is created
                // for the rest of the pass.
                KeyTypist typist;
                if (burst)
                    typist.inBurst(c.keys);
                else
                    typist.slowly(c.keys);
                EXPECT_EQ(typist.boxes(), boxes);
            }
            MsgScript quiet;
            EXPECT_EQ(count(u"select count(*) from rkd where rkid=?"_s, {no}), c.saved ? 1 : 0);
            // After a save the box was cleared, so "h" and "x" stand alone. After No the old name
            // is still there and "x" is added at its end.
            EXPECT_EQ(supplier->currentText(), c.supplier);
            EXPECT_TRUE(supplier->isAncestorOf(window->focusWidget()) || supplier == window->focusWidget());
            window.reset();
        }
}
