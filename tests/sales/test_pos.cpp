#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/os/printsystem.h"
#include "kit/report/report.h"
#include "kit/ui/modal.h"
#include "sales/frmxsck_pos.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_save.h"
#include "sales/logic/ticketbook.h"
#include "sales/register.h"
#include "sales/salesticket.h"
#include "salewindow.h"
#include "support/logic/pgserver.h"
#include "support/printsystem.h"
#include "support/logic/billdrafts.h"
#include "support/logic/queryplan.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString today(const char* prefix, int sequence) {
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(u"yyyyMMdd"_s) +
           QString::number(sequence).rightJustified(4, u'0');
}

// What the till says it can do when the ticket does not print.
const QString CheckTheName = u"请在“小票打印参数设置”里检查小票打印机的名称，并确认打印服务在运行"_s;
const QString SellWithoutTicket = u"；也可以按 F1 去掉“是否打印小票”的勾，不打印小票结账。"_s;

// Presses a key on whatever control of the window has the focus, as the
// keyboard would.
void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
    Settle();
}

// The shop of the sales-out tests (serials A B C of 甲 and D of 乙 for P1 at
// 999, earphones G1 at 20 from both, X1 with an empty holding), sold over
// the point-of-sale screen.
class PosTest : public SaleWindowTest {
protected:
    void TearDown() override { closePos(); }
    // Closed as the cashier closes it, its lines discarded.
    void closePos() {
        if (pos) {
            messages.answer(Msg::Answer::Yes);
            pos->close();
        }
        pos.reset();
    }

    Tfrmxsck_pos& openPos() {
        pos = std::make_unique<Tfrmxsck_pos>();
        pos->show();
        pos->activateWindow();
        Settle();
        return *pos;
    }
    // Opened with the ticket to print, the header filled and A entered.
    void openPrintingA() {
        WriteBaseSet(db(), u"isprint_pos", 1);
        openPos();
        posHeader();
        enter(u"A"_s);
    }
    template <typename T = QWidget> T* at(const QString& name) { return Find<T>(pos.get(), name); }
    // The control with the focus, a combo for its edit.
    QString focused() {
        QWidget* f = pos->focusWidget();
        return f && f->objectName().isEmpty() && f->parentWidget() ? f->parentWidget()->objectName()
                                                                   : (f ? f->objectName() : QString());
    }
    QString number() { return at<QLabel>(u"Lblxsdh"_s)->text(); }
    void posHeader() {
        at<QComboBox>(u"Cmbkhmc"_s)->setEditText(u"王五"_s);
        at<QComboBox>(u"Cmbchck"_s)->setEditText(u"总仓"_s);
        at<QComboBox>(u"Cmbjsr"_s)->setEditText(u"张三"_s);
    }
    // Types into the entry box and presses Enter there.
    void enter(const QString& text) {
        Type(at(u"Edtch"_s), text);
        press(pos.get(), Qt::Key_Return);
    }
    DataSet& shown() { return *DM->FDQy_Temp; }
    QStringList shownSerials() {
        QStringList out;
        for (const Row& r : shown().rows())
            out << r.text(u"ch_id");
        return out;
    }
    // `serial` entered on the till of `computer` under `no`, and that sale's
    // checkout as the till makes it.
    PosSale tillSale(const QString& no, const QString& computer, const QString& serial) {
        EXPECT_EQ(EnterPosItem(db(), {no, u"总仓"_s, u"张三"_s, CurrentOperator, computer}, serial).kind,
                  PosEntryResult::Kind::Added);
        PosSale sale;
        sale.saleNo = no;
        sale.date = QDate::currentDate();
        sale.customer = u"王五"_s;
        sale.warehouse = u"总仓"_s;
        sale.handler = u"张三"_s;
        sale.cashier = CurrentOperator;
        sale.computerName = computer;
        sale.operatorName = CurrentOperator;
        return sale;
    }
    // A checkout step: types the amount and presses F5.
    static ModalScript::Step payWith(QString amount) {
        return [amount](QDialog& d) {
            Type(Find(&d, u"Edtshishou"_s), amount);
            press(&d, Qt::Key_F5);
        };
    }

    // With the ticket printer unknown, without a print system or with one
    // whose scheduler is not running, whatever this computer has: the sale
    // is undone and F1 saves it without a ticket.
    void failedTicketUndoesTheSale(StandInPrintSystem::Kind kind) {
        StandInPrintSystem printSystem(kind);
        // A scheduler that is not running knows no printer: that it is not
        // running is what is said.
        const QString why = (kind == StandInPrintSystem::Kind::None
                                 ? u"找不到打印机“NoSuchPrinter”！"_s + CheckTheName
                                 : u"打印机“NoSuchPrinter”不能使用：打印服务没有运行。"
                                   u"请启动打印服务（或重新启动电脑）后再结账"_s) +
                            SellWithoutTicket;
        WriteBaseSet(db(), u"isprint_pos", 1);
        WriteBaseSet(db(), u"print_name", u"NoSuchPrinter"_s);
        openPos();
        posHeader();
        enter(u"A"_s);
        enter(u"C"_s);
        const QString sold = number();
        bool stayedOpen = false;
        modals.then([&](QDialog& d) {
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyingshou"_s)->text(), u"1998.00"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblhjsl"_s)->text(), u"2"_s);
            auto* print = Find<QCheckBox>(&d, u"CheckBox1"_s);
            EXPECT_TRUE(print->isChecked());
            Type(Find(&d, u"Edtshishou"_s), u"2000"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblzhaoling"_s)->text(), u"2.00"_s);
            press(&d, Qt::Key_F5);
            EXPECT_EQ(messages.last().text, u"小票打印失败，本单没有保存："_s + why);
            EXPECT_EQ(count(u"select count(*) from xsd"_s), 0);
            EXPECT_EQ(count(u"select count(*) from spch where ch_id in ('A', 'C')"_s), 2);
            EXPECT_EQ(count(u"select count(*) from khyskinfo"_s), 0);
            stayedOpen = d.isVisible();
            EXPECT_EQ(number(), sold);
            press(&d, Qt::Key_F1);
            EXPECT_FALSE(print->isChecked());
            press(&d, Qt::Key_F5);
        });
        press(pos.get(), Qt::Key_F8);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过销售出库单管理查询。"_s);
        EXPECT_EQ(count(u"select count(*) from xsd where xsid=? and fkfs='现付' and xslx='零售' and ysje=1998"_s,
                        {sold}),
                  1);
        EXPECT_EQ(count(u"select count(*) from spch where ch_id in ('A', 'C')"_s), 0);
        // The box's state is remembered for the next checkout.
        EXPECT_FALSE(ReadBaseSetBool(db(), u"isprint_pos"));
        // The screen moved on only after the commit.
        EXPECT_EQ(number(), today("XS", 2));
        EXPECT_EQ(shown().rowCount(), 0);
        EXPECT_TRUE(at<QComboBox>(u"Cmbkhmc"_s)->currentText().isEmpty());
        EXPECT_EQ(at<QLabel>(u"Lblyinfu"_s)->text(), u"1998.00"_s);
        EXPECT_EQ(at<QLabel>(u"Lblshifu"_s)->text(), u"2000.00"_s);
        EXPECT_EQ(at<QLabel>(u"Lblzhaoling"_s)->text(), u"2.00"_s);
    }

    std::unique_ptr<Tfrmxsck_pos> pos;
};

TEST(SalesTicket, PrintsTheSaleAndItsAmounts) {
    TempProgram program;
    Db& db = program.db();
    db.exec(u"update baseset set printtitle1=?, printend1=?"_s, {u"晴岩通讯"_s, u"谢谢惠顾"_s});
    db.execScript(uR"(
        insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id) values
            ('XS201810080001', 'P1', '手机甲', 1999, 1, 100, 1999, 'A'),
            ('XS201810080001', 'G1', '耳机', 1999, 1, 100, 1999, '');
    )"_s);
    DataSet lines(db);
    lines.open(PosLinesSql, {u"XS201810080001"_s, LocalComputerName()});
    Report ticket = SalesTicketReport(db,
                                      {u"XS201810080001"_s, u" 王五 "_s, u"张三"_s, u"系统管理员"_s,
                                       u"2018-10-08 09:30:00"_s, 2, u"3998.00"_s, Currency(4000), u"2.00"_s},
                                      lines);
    ticket.prepare();
    ASSERT_EQ(ticket.pageCount(), 1);
    const QString text = ticket.pageText(0);
    for (const QString& s :
         {u"晴岩通讯"_s, u"XS201810080001"_s, u"\n王五\n"_s, u"消费2项,合计：3998.00"_s,
          u"付款金额:4000.00,找零:2.00"_s, u"出单时间：2018-10-08 09:30:00"_s, u"谢谢惠顾"_s, u"1999.00"_s})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // Every line prints its serial caption, also the line without serial.
    EXPECT_EQ(text.count(u"串号:"_s), 2);
    // The rules print whole, dashed and double, none cut to an ellipsis.
    EXPECT_EQ(text.count(QString(31, u'-')), 3) << text.toStdString();
    EXPECT_EQ(text.count(QString(31, u'=')), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(u'\u2026')) << text.toStdString();
    EXPECT_EQ(ticket.layout().page.size, QSizeF(58, 297));
}

// The ticket prints the quantities its box holds; one too long for it (the
// program takes up to 461168601842739) is told in the till's own words,
// naming the line and what to do, where it once gave the report designer's
// advice to widen a box the till offers no designer for.
TEST(SalesTicket, AQuantityTooLongForItsBoxIsToldInTheTillsWords) {
    TempProgram program;
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    Db& db = program.db();
    const struct {
        qint64 quantity;
        bool prints;
    } cases[] = {{1234567890123, true}, {46116860184273, false}, {461168601842739, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        db.exec(u"delete from temp_xsinfo"_s);
        db.exec(u"insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id) values "
                u"('XS201810080001', 'G1', '耳机', 0.01, ?, 100, 0.01, '')"_s,
                {c.quantity});
        DataSet lines(db);
        lines.open(PosLinesSql, {u"XS201810080001"_s, LocalComputerName()});
        const SalesTicket sale{
            u"XS201810080001"_s, u"王五"_s, u"张三"_s,   u"系统管理员"_s, u"2018-10-08 09:30:00"_s,
            c.quantity,          u"0.01"_s, Currency(1), u"0.99"_s};
        if (c.prints) {
            Report ticket = SalesTicketReport(db, sale, lines);
            ASSERT_NO_THROW(ticket.prepare());
            EXPECT_TRUE(ticket.pageText(0).contains(u"\n%1\n"_s.arg(c.quantity)))
                << ticket.pageText(0).toStdString();
            continue;
        }
        try {
            PrintSalesTicket(db, sale, lines, QString(), u"小票"_s);
            ADD_FAILURE() << "printed";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(),
                      u"小票打印失败，本单没有保存：小票只有 58 毫米宽，印不下第 1 行商品“耳机”的数量“%1”。"
                      u"请把这一行的数量改小，分成几单结账"_s.arg(c.quantity) +
                          SellWithoutTicket);
        }
        EXPECT_TRUE(printSystem.printed().isEmpty());
    }
}

// The labels and values of the ticket's head and foot sit where the ticket
// paper expects them, and each label prints on one line in its narrow box.
TEST(SalesTicket, HeadAndFootMemosKeepTheirPlaces) {
    const ReportTemplate layout = SalesTicketLayout();
    const struct {
        const char16_t* name;
        QRectF rect;
    } memos[] = {
        {u"Meo_date1", {4.2, 13.2, 14.8, 4.8}}, {u"Meo_xsdh", {19.5, 13.2, 35.0, 4.8}},
        {u"Memo4", {4.2, 18.5, 14.8, 4.8}},     {u"Meo_khmc", {19.5, 18.5, 35.0, 4.8}},
        {u"Memo8", {4.2, 13.8, 11.6, 4.8}},     {u"Meo_czy", {16.3, 13.8, 37.7, 4.8}},
        {u"Meo_jsr1", {4.2, 19.1, 11.6, 4.8}},  {u"Meo_jsr", {16.3, 19.1, 37.7, 4.8}},
    };
    for (const auto& m : memos) {
        const Memo* memo = layout.findMemo(m.name);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->rect, m.rect) << QString::fromUtf16(m.name).toStdString();
    }

    TempProgram program;
    program.db().exec(u"insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id) values "
                      u"('XS201810080001', 'G1', '耳机', 20, 1, 100, 20, '')"_s);
    DataSet lines(program.db());
    lines.open(PosLinesSql, {u"XS201810080001"_s, QString()});
    Report ticket = SalesTicketReport(program.db(),
                                      {u"XS201810080001"_s, u"王五"_s, u"张三"_s, u"系统管理员"_s,
                                       u"2018-10-08 09:30:00"_s, 1, u"20.00"_s, Currency(20), u"0.00"_s},
                                      lines);
    ticket.prepare();
    ASSERT_EQ(ticket.pageCount(), 1);
    const QString text = ticket.pageText(0);
    for (const QString& label : {u"销售单号:"_s, u"客户名称:"_s, u"操作员:"_s, u"经办人:"_s})
        EXPECT_TRUE(text.contains(label)) << label.toStdString() << "\n" << text.toStdString();
}

TEST_F(PosTest, OpensFromTheRegistryOnTheDaysNextNumber) {
    RegisterSalesWindows();
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmxsck_pos"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmxsck_pos"_s);
    made.reset();
    UnregisterWindow(u"Tfrmxsck_pos"_s);

    openPos();
    EXPECT_EQ(number(), today("XS", 1));
    EXPECT_EQ(at<QLabel>(u"Lblsyy"_s)->text(), CurrentOperator);
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"0.00"_s);
    EXPECT_EQ(at<QComboBox>(u"Cmbchck"_s)->count(), 2);
    EXPECT_TRUE(at<QComboBox>(u"Cmbchck"_s)->currentText().isEmpty());
}

// Enter presses no button it is not aimed at. Opened as the main window
// opens it, the screen's first button (新增) would be its default: Enter on
// a line of the grid, or Down and Enter in the customer box as a cashier
// picks a name, opened the quick-add customer dialog.
TEST_F(PosTest, EnterPressesNoButtonItIsNotAimedAt) {
    pos = std::make_unique<Tfrmxsck_pos>();
    modals.then([&](QDialog&) {
        pos->activateWindow();
        Settle();
        posHeader();
        enter(u"A"_s);
        enter(u"B"_s);
        ASSERT_EQ(shown().rowCount(), 2);
        const QStringList opened = modals.opened();

        at(u"DBGridEh1"_s)->setFocus();
        shown().setCurrent(1);
        press(pos.get(), Qt::Key_Return);
        EXPECT_EQ(modals.opened(), opened) << "Enter on a line of the grid";
        at(u"Cmbkhmc"_s)->setFocus();
        press(pos.get(), Qt::Key_Down);
        press(pos.get(), Qt::Key_Enter);
        EXPECT_EQ(modals.opened(), opened) << "Down and Enter in the customer box";
        EXPECT_EQ(shown().rowCount(), 2);

        // Enter walks the header in its order, to the entry box.
        at(u"Cmbkhmc"_s)->setFocus();
        QStringList walked;
        for (int i = 0; i < 4; ++i) {
            press(pos.get(), Qt::Key_Return);
            walked << focused();
        }
        EXPECT_EQ(walked, (QStringList{u"Cmbchck"_s, u"Cmbjsr"_s, u"Edtbz"_s, u"Edtch"_s}));

        // The button that has the focus still answers Enter.
        at(u"Btnkh_add"_s)->setFocus();
        press(pos.get(), Qt::Key_Return);
        EXPECT_EQ(modals.opened().size(), opened.size() + 1);
        EXPECT_EQ(modals.opened().last(), u"Tfrmaddkhxx"_s);
        messages.answer(Msg::Answer::Yes);
    });
    OpenModal(*pos);
    EXPECT_TRUE(modals.done());
}

// The customer, warehouse and handler boxes have keys of their own, shown in
// their captions, and Tab goes from the entry boxes through the header and
// back: it once wandered, and the cashier reached the header only through a
// refusal.
TEST_F(PosTest, TheHeaderIsReachedFromTheKeyboard) {
    ShowActive(&openPos());
    const struct {
        Qt::Key key;
        QString box;
    } keys[] = {{Qt::Key_K, u"Cmbkhmc"_s}, {Qt::Key_C, u"Cmbchck"_s}, {Qt::Key_J, u"Cmbjsr"_s}};
    for (const auto& k : keys) {
        at(u"Edtch"_s)->setFocus();
        QTest::keyClick(pos->windowHandle(), k.key, Qt::AltModifier);
        Settle();
        EXPECT_EQ(focused(), k.box);
    }
    at(u"Edtch"_s)->setFocus();
    QStringList walked;
    for (int i = 0; i < 12; ++i) {
        press(pos.get(), Qt::Key_Tab);
        walked << focused();
    }
    EXPECT_EQ(walked, (QStringList{u"Edtzhekou"_s, u"Edtdj"_s, u"Edtsl"_s, u"Cmbkhmc"_s, u"Btnkh_add"_s,
                                   u"Cmbchck"_s, u"Cmbjsr"_s, u"Edtbz"_s, u"DBGridEh1"_s, u"Button2"_s,
                                   u"Edtch"_s, u"Edtzhekou"_s}));
}

TEST_F(PosTest, EntryAddsSerialsAndSingleHoldingsWithThePickersChecks) {
    openPos();
    posHeader();
    enter(u"A"_s);
    EXPECT_EQ(shownSerials(), QStringList{u"A"_s});
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"999.00"_s);
    EXPECT_TRUE(at<QLineEdit>(u"Edtch"_s)->text().isEmpty());

    const struct {
        const char* what;
        QString entry, message, entryAfter;
    } cases[] = {
        {"serial twice", u"A"_s, u"该串号的商品已经输入了！"_s, u"A"_s},
        {"nothing found", u"没有"_s, u"找不到符合条件的商品资料！"_s, {}},
        // One holding, empty: refused as the picker refuses it.
        {"empty holding", u"旧款"_s, u"数量不足，请另选！"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        enter(c.entry);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(at<QLineEdit>(u"Edtch"_s)->text(), c.entryAfter);
    }
    EXPECT_EQ(shown().rowCount(), 1);
}

TEST_F(PosTest, PickerAddsAHoldingWithoutSerialsAndRefusesSerialGoods) {
    openPos();
    posHeader();
    // 耳机 is held from 甲 and 乙: the picker lists both.
    modals.then([](QDialog& d) {
        EXPECT_EQ(DM->FDQuery8->rowCount(), 2);
        DM->FDQuery8->setCurrent(sale_steps::holdingRow(u"G1"_s, u"乙"_s));
        press(&d, Qt::Key_Return);
    });
    if (OnTestServer()) {
        // The statements and their plans are the file engine's to tell.
        enter(u"耳机"_s);
    } else {
        const QStringList run = TracedStatements(db(), [&] { enter(u"耳机"_s); });
        // The picker lists the holdings found through the warehouse's index.
        const QStringList listing = run.filter(u"instr("_s);
        ASSERT_EQ(listing.size(), 1);
        EXPECT_EQ(SlowPlanLines(db(), listing[0]), QStringList()) << listing[0].toStdString();
    }
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmxsck_pos_select"_s});

    ASSERT_EQ(shown().rowCount(), 1);
    EXPECT_EQ(shown().row(0).text(u"ghs"), u"乙"_s);
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"20.00"_s);

    // Phones have serials from 甲: sold by serial only; the picker closes.
    messages.clear();
    modals.then([](QDialog& d) {
        DM->FDQuery8->setCurrent(sale_steps::holdingRow(u"P1"_s, u"甲"_s));
        Click(Find(&d, u"SpeedButton1"_s));
        EXPECT_FALSE(d.isVisible());
    });
    enter(u"P1"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"该商品有串号，请直接输入串号销售！"_s});
    EXPECT_EQ(shown().rowCount(), 1);
    EXPECT_TRUE(at<QLineEdit>(u"Edtch"_s)->text().isEmpty());
}

TEST_F(PosTest, KeysActWhereverTheFocusIs) {
    openPos();
    posHeader();
    enter(u"耳机"_s); // two holdings: the picker takes 甲's
    modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
    enter(u"耳机"_s);
    enter(u"B"_s);
    ASSERT_EQ(shown().rowCount(), 2);

    // Up from a combo puts the focus into the grid.
    at(u"Cmbjsr"_s)->setFocus();
    press(pos.get(), Qt::Key_Up);
    EXPECT_EQ(pos->focusWidget(), at(u"DBGridEh1"_s));

    // The numeric pad's + and - step the current line's quantity, typed
    // anywhere; the - key never goes below 1.
    shown().setCurrent(0);
    at(u"Edtbz"_s)->setFocus();
    press(pos.get(), Qt::Key_Plus, Qt::KeypadModifier);
    press(pos.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(shown().row(0).integer(u"sl"), 3);
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"1059.00"_s);
    messages.clear();
    for (int i = 0; i < 3; ++i)
        press(pos.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(shown().row(0).integer(u"sl"), 1);
    EXPECT_EQ(messages.texts(), QStringList{u"再减就要到 0 了！不能减少了"_s});
    // On a serial line the keys refuse.
    shown().setCurrent(1);
    messages.clear();
    press(pos.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(messages.last().text, u"一个串号只对应一个商品，不能增加销售数量"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Warning);

    // Delete in the entry box asks for the current line; No keeps it.
    at(u"Edtch"_s)->setFocus();
    messages.clear();
    messages.answer(Msg::Answer::No);
    press(pos.get(), Qt::Key_Delete);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.last().text, u"确实要删除当前明细商品 “ 串号：B，\r\r商品名称：手机甲” 吗？"_s);
    EXPECT_EQ(shown().rowCount(), 2);
    press(pos.get(), Qt::Key_Delete);
    EXPECT_EQ(shownSerials(), QStringList{QString()});

    // Space in the remark checks the sale out (the dialog opens).
    at(u"Edtbz"_s)->setFocus();
    press(pos.get(), Qt::Key_Space);
    EXPECT_EQ(modals.opened().last(), u"Tfrmxsck_pos_jz"_s);
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(modals.opened().size(), 4);

    // End empties every line after one question.
    messages.clear();
    press(pos.get(), Qt::Key_End);
    EXPECT_EQ(messages.texts(), QStringList{u"确实要删除当前的所有明细商品吗？"_s});
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 0);
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"0.00"_s);
}

// The total has its room: the boxes of the entry row keep their places as it
// grows from nothing to a dear phone.
TEST_F(PosTest, TheEntryBoxesStayPutAsTheTotalGrows) {
    openPos();
    posHeader();
    const QStringList boxes{u"Edtch"_s, u"Edtzhekou"_s, u"Edtdj"_s, u"Edtsl"_s};
    auto places = [&] {
        QList<int> out;
        for (const QString& box : boxes)
            out << at(box)->mapTo(pos.get(), QPoint()).x();
        return out;
    };
    ASSERT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"0.00"_s);
    const QList<int> before = places();
    enter(u"A"_s);
    Type(at(u"Edtdj"_s), u"6499"_s);
    press(pos.get(), Qt::Key_Return);
    ASSERT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"6499.00"_s);
    EXPECT_EQ(places(), before);
}

TEST_F(PosTest, LineBoxesApplyOnEnter) {
    openPos();
    posHeader();
    modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
    enter(u"耳机"_s);
    // Discount 90 on 20.00, then quantity 3: 54.00.
    Type(at(u"Edtzhekou"_s), u"90"_s);
    press(pos.get(), Qt::Key_Return);
    EXPECT_EQ(pos->focusWidget(), at(u"Edtdj"_s));
    Type(at(u"Edtsl"_s), u"3"_s);
    press(pos.get(), Qt::Key_Return);
    EXPECT_EQ(pos->focusWidget(), at(u"Edtch"_s));
    EXPECT_EQ(shown().row(0).money(u"zje"), Currency(54));
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"54.00"_s);
    // More than 甲's 10 on hand is refused and the box keeps the focus.
    messages.clear();
    Type(at(u"Edtsl"_s), u"11"_s);
    press(pos.get(), Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{u"再增加该商品的数量就要超过库存了！"_s});
    EXPECT_EQ(pos->focusWidget(), at(u"Edtsl"_s));
    EXPECT_EQ(shown().row(0).integer(u"sl"), 3);
}

// A figure typed into a line box and not yet applied is taken before the
// sale is checked out or held: the checkout once showed the old amount due
// while the bill sold the new quantity.
TEST_F(PosTest, ABoxTypedAndNotLeftCountsBeforeCheckoutAndHold) {
    openPos();
    posHeader();
    modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
    enter(u"耳机"_s);
    Type(at(u"Edtsl"_s), u"3"_s);
    QString due;
    modals.then([&](QDialog& d) {
        due = Find<QLabel>(&d, u"Lblyingshou"_s)->text();
        Type(Find(&d, u"Edtshishou"_s), u"60"_s);
        press(&d, Qt::Key_F5);
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(due, u"60.00"_s);
    EXPECT_EQ(count(u"select count(*) from xsd where ysje=60 and ys=60"_s), 1);
    EXPECT_EQ(count(u"select count(*) from xsinfo where spbh='G1' and sl=3 and zje=60"_s), 1);

    // A figure the line cannot take stops the checkout and the hold, and
    // the box keeps the focus to be corrected.
    posHeader();
    modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
    enter(u"耳机"_s);
    const QStringList opened = modals.opened();
    for (Qt::Key key : {Qt::Key_F8, Qt::Key_F6}) {
        SCOPED_TRACE(key);
        Type(at(u"Edtsl"_s), u"99"_s);
        messages.clear();
        press(pos.get(), key);
        EXPECT_EQ(messages.texts(), QStringList{u"再增加该商品的数量就要超过库存了！"_s});
        EXPECT_EQ(modals.opened(), opened);
        EXPECT_EQ(pos->focusWidget(), at(u"Edtsl"_s));
        EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 0);
        EXPECT_EQ(shown().row(0).integer(u"sl"), 1);
    }
    // Typed right, the hold parks the corrected line.
    Type(at(u"Edtsl"_s), u"2"_s);
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_F6);
    EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 1);
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo where spbh='G1' and sl=2 and zje=40"_s), 1);
}

// The sale a checkout or a hold moves on to may show lines waiting from a
// sale left for a held order; its total is theirs, not 0.00.
TEST_F(PosTest, TheNextSaleShowsTheTotalOfTheLinesItShows) {
    openPos();
    posHeader();
    enter(u"A"_s);
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_F6); // A held; B entered on the next sale
    enter(u"B"_s);
    const QString withB = number();
    // The one held order taken back.
    const auto retrieve = [&](const QString& serial) {
        modals.then([](QDialog& d) { press(&d, Qt::Key_F5); });
        press(pos.get(), Qt::Key_F7);
        ASSERT_EQ(shownSerials(), QStringList{serial});
    };

    // A checked out leaves B to be the next sale.
    retrieve(u"A"_s);
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    ASSERT_EQ(shownSerials(), QStringList{u"B"_s});
    EXPECT_EQ(number(), withB);
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"999.00"_s);

    // B held, C entered, B taken back and changed (no longer held), then
    // held again: C is the next sale.
    posHeader();
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_F6);
    enter(u"C"_s);
    retrieve(u"B"_s);
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_Delete);
    enter(u"D"_s);
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_F6);
    ASSERT_EQ(shownSerials(), QStringList{u"C"_s});
    EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), u"999.00"_s);
}

// The line boxes refuse what is not a price, a discount or a quantity, each
// with its own words; the line keeps its figures.
TEST_F(PosTest, LineBoxesRefuseWhatIsNotAFigure) {
    openPos();
    posHeader();
    modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
    enter(u"耳机"_s);
    const QString invalid = u"输入的数据不合法！请检查。"_s;
    const struct {
        const char16_t *box, *text;
        QString message;
    } cases[] = {
        {u"Edtzhekou", u"-5", invalid},
        {u"Edtzhekou", u"-0.001", invalid},
        {u"Edtdj", u"-0.001", invalid},
        {u"Edtsl", u"1,000", u"输入的不是整数！请检查。"_s},
        {u"Edtsl", u"１２３", u"输入的不是整数！请检查。"_s},
        {u"Edtsl", u"12.34567", u"输入的不是整数！请检查。"_s},
        // 10^11 at quantity 1 is kept; ten of them are not.
        {u"Edtdj", u"100000000000", {}},
        {u"Edtsl", u"10",
         u"第1行商品“耳机”（编号：G1）的金额 1000000000000 太大，超出了本软件能准确计算和记录的范围（最大为 "
         u"549755813887.9999）！没有保存，请修改数量。"_s},
    };
    for (const auto& c : cases) {
        const QString box = QString::fromUtf16(c.box);
        SCOPED_TRACE(box.toStdString() + " " + QString::fromUtf16(c.text).toStdString());
        const Row before = shown().row(0);
        messages.clear();
        Type(at(box), QString::fromUtf16(c.text));
        press(pos.get(), Qt::Key_Return);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.message.isEmpty())
            continue;
        EXPECT_EQ(pos->focusWidget(), at(box));
        const Row after = DM->db().first(u"select * from temp_xsinfo"_s).value();
        for (const char16_t* column : {u"zk", u"dj", u"sl", u"zje"})
            EXPECT_EQ(after.money(column), before.money(column)) << QString::fromUtf16(column).toStdString();
        EXPECT_EQ(at<QLabel>(u"Lblzje"_s)->text(), before.money(u"zje").toString2());
        // The cashier puts the line's own figure back.
        const QString own = box == u"Edtzhekou"_s ? before.money(u"zk").toString()
                            : box == u"Edtdj"_s   ? before.money(u"dj").toString()
                                                  : QString::number(before.integer(u"sl"));
        Type(at(box), own);
        press(pos.get(), Qt::Key_Return);
    }
}

// An invalid tendered amount is told once, as it is typed; saving it again
// unchanged refuses without saying it twice.
TEST_F(PosTest, AnInvalidTenderedAmountIsToldOnce) {
    openPos();
    posHeader();
    enter(u"A"_s);
    modals.then([&](QDialog& d) {
        messages.clear();
        Type(Find(&d, u"Edtshishou"_s), u"9..9"_s);
        press(&d, Qt::Key_F5);
        Find(&d, u"Button1"_s)->setFocus();
        EXPECT_EQ(messages.texts(), QStringList{u"输入的数据不合法！请检查。"_s});
        EXPECT_TRUE(d.isVisible());
        Type(Find(&d, u"Edtshishou"_s), u"999"_s);
        press(&d, Qt::Key_F5);
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过销售出库单管理查询。"_s);
}

// The price box shows two decimals: Enter in it untouched keeps the line's
// exact price, so the customer pays no more than the price; a figure typed
// anew is the price.
TEST_F(PosTest, TheUntouchedPriceBoxKeepsTheExactPrice) {
    struct Case {
        const char* code;
        const char* price;
        const char* shown;
    };
    for (const Case& c : {Case{"P1", "999.9999", "1000.00"}, Case{"G1", "12.3457", "12.35"}}) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        const Currency price = *Currency::parse(QString::fromLatin1(c.price));
        db().exec(u"update kcxx set sj=? where spbh=?"_s, {bindable(price), code});
        openPos();
        posHeader();
        modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
        enter(code == u"P1"_s ? u"A"_s : u"耳机"_s);
        ASSERT_EQ(at<QLineEdit>(u"Edtdj"_s)->text(), QString::fromLatin1(c.shown));
        at(u"Edtdj"_s)->setFocus();
        press(pos.get(), Qt::Key_Return);
        EXPECT_EQ(shown().row(0).money(u"dj"), price);
        EXPECT_EQ(shown().row(0).money(u"zje"), price);
        Type(at(u"Edtdj"_s), QString::fromLatin1(c.shown));
        at(u"Edtdj"_s)->setFocus();
        press(pos.get(), Qt::Key_Return);
        EXPECT_EQ(shown().row(0).money(u"dj"), price);
        Type(at(u"Edtdj"_s), u"12"_s);
        at(u"Edtdj"_s)->setFocus();
        press(pos.get(), Qt::Key_Return);
        EXPECT_EQ(shown().row(0).money(u"dj"), Currency(12));
        TearDown();
        db().exec(u"delete from temp_xsinfo"_s);
    }
}

TEST_F(PosTest, AFailedTicketUndoesTheSaleAndF1LetsItSaveWithoutOne) {
    failedTicketUndoesTheSale(StandInPrintSystem::Kind::None);
}

TEST_F(PosTest, AFailedTicketUndoesTheSaleAlsoWhenThePrintSchedulerIsStopped) {
    failedTicketUndoesTheSale(StandInPrintSystem::Kind::SchedulerStopped);
}

// The ticket printer's queue refuses the job (a queue set to reject, a
// stopped scheduler): the print system says so at submission, and the sale
// is undone with that reason instead of being reported saved.
// With a print system running, the ticket is handed over held and prints
// once the sale is committed. A ticket the till cannot note undoes the sale
// and is cancelled. Tickets a till left held (it ended between hand-over and
// release) are settled when the screen opens again: printed for a sale in
// the books, cancelled for one that is not.
TEST_F(PosTest, TheTicketPrintsOnlyForASavedSale) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    openPrintingA();
    const QString first = number();
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过销售出库单管理查询。"_s);
    const QString pc = LocalComputerName();
    const QString checkout = db().scalar(u"select jzid from xsd where xsid=?"_s, {first}).toString();
    ASSERT_FALSE(checkout.isEmpty());
    // The job's title names this till and the checkout.
    const QString ticket = TicketJobTitle(pc, checkout);
    EXPECT_EQ(printSystem.printed(), QStringList{ticket});
    EXPECT_TRUE(printSystem.held().isEmpty());

    TicketBook book = pos->ticketBook();
    ASSERT_TRUE(QDir().mkpath(book.path()));
    posHeader();
    enter(u"B"_s);
    modals.then([&](QDialog& d) {
        Type(Find(&d, u"Edtshishou"_s), u"999"_s);
        press(&d, Qt::Key_F5);
        EXPECT_TRUE(messages.last().text.startsWith(u"小票打印失败，本单没有保存：无法记录小票打印任务"_s))
            << messages.last().text.toStdString();
        EXPECT_TRUE(d.isVisible());
        press(&d, Qt::Key_Escape);
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(count(u"select count(*) from xsd"_s), 1);
    EXPECT_TRUE(printSystem.held().isEmpty());
    EXPECT_EQ(printSystem.printed(), QStringList{ticket});
    ASSERT_TRUE(QDir().rmdir(book.path()));

    closePos();
    const QString lp = QStandardPaths::findExecutable(u"lp"_s);
    book.note({SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, ticket), first, first + pc, checkout, {}});
    const QString lost = today("XS", 9), never = NewCheckoutId();
    book.note({SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, TicketJobTitle(pc, never)), lost, lost + pc, never,
               {}});
    ASSERT_EQ(printSystem.held().size(), 2);
    openPos();
    EXPECT_EQ(printSystem.printed(), (QStringList{ticket, ticket}));
    EXPECT_EQ(printSystem.cancelled(), QStringList{TicketJobTitle(pc, never)});
    EXPECT_TRUE(printSystem.held().isEmpty());
    EXPECT_TRUE(book.tickets().isEmpty());
}

// The print system's scheduler stops once it has queued the ticket: the
// release is refused, and the sale is saved with its ticket still held and
// noted. A killed attempt's ticket is noted too. While the scheduler stays
// stopped, an opening of the till can neither release nor cancel them: both
// stay, held and noted. Once it runs again, the next opening prints the
// saved sale's ticket and cancels the other.
TEST_F(PosTest, ARefusedReleaseOrCancelKeepsTheTicketForTheNextOpening) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    openPrintingA();
    printSystem.stopAfterNextHeldJob();
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(count(u"select count(*) from xsd"_s), 1);
    const QString ticket = TicketJobTitle(LocalComputerName(), db().scalar(u"select jzid from xsd"_s).toString());
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts()[0], u"保存成功！如要查询请通过销售出库单管理查询。"_s);
    EXPECT_EQ(messages.last().text,
              u"本单已经保存，但小票还留在打印队列里没有打印：打印任务 小票机-1 没有放行打印：打印服务没有运行。"
              u"请启动打印服务（或重新启动电脑）后再试。\n下次结账或重新打开 POS 销售窗口时会再打印。"_s);
    EXPECT_EQ(printSystem.held(), QStringList{ticket});
    TicketBook book = pos->ticketBook();
    ASSERT_EQ(book.tickets().size(), 1);

    closePos();
    printSystem.start();
    const QString lost = today("XS", 9), pc = LocalComputerName(), killed = NewCheckoutId();
    const QString notSaved = TicketJobTitle(pc, killed);
    book.note({SubmitHeldPrintJobWithLp(QStandardPaths::findExecutable(u"lp"_s), {}, u"/dev/null"_s, notSaved),
               lost, lost + pc, killed, {}});
    printSystem.stop();
    openPos();
    EXPECT_EQ(printSystem.held(), (QStringList{ticket, notSaved}));
    EXPECT_EQ(book.tickets().size(), 2);
    EXPECT_TRUE(printSystem.printed().isEmpty());

    closePos();
    printSystem.start();
    openPos();
    EXPECT_EQ(printSystem.printed(), QStringList{ticket});
    EXPECT_EQ(printSystem.cancelled(), QStringList{notSaved});
    EXPECT_TRUE(printSystem.held().isEmpty());
    EXPECT_TRUE(book.tickets().isEmpty());
}

// The print system loses its queue while a saved sale's ticket waits in it
// held (its release refused, the cashier told that it prints at the next
// checkout): the till's next opening no longer finds it in the list, and
// tells the cashier the sale's number and how to print it again. Told once,
// its note goes.
TEST_F(PosTest, ATicketTheQueueNoLongerListsIsToldWithItsSale) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    openPrintingA();
    const QString first = number();
    printSystem.stopAfterNextHeldJob();
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    ASSERT_EQ(printSystem.held().size(), 1);
    closePos();
    printSystem.start();
    printSystem.loseQueue();

    messages.clear();
    openPos();
    EXPECT_EQ(messages.texts(),
              QStringList{u"下面的小票在打印队列里找不到，本机不会再自动打印或取消它：\n"
                          u"· 销售单 %1 已经保存：小票如果没有打印出来，请在“销售出库单管理”里选中这一单，"
                          u"用“报表打印”里的“打印单个销售单”打印给顾客。\n"
                          u"这些小票以后不再提示；不会操作时请联系系统管理员。"_s.arg(first)});
    EXPECT_TRUE(pos->ticketBook().tickets().isEmpty());
    closePos();
    messages.clear();
    openPos();
    EXPECT_EQ(messages.texts(), QStringList());
}

// A print system whose list cuts titles to 16 bytes, within the checkout's
// identity, cannot show whose a held job is. The ticket of a sale saved
// while its release was refused stays held and noted, and the cashier is
// told how to print it: at the next checkout, once while the screen stays
// open, and again when it opens. Printed by hand, it is told no more.
TEST_F(PosTest, ATicketTheQueueCannotTellStaysHeldAndTheCashierIsTold) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    printSystem.listTitlesCutAt(16);
    openPrintingA();
    const QString first = number();
    printSystem.stopAfterNextHeldJob();
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    ASSERT_EQ(printSystem.held().size(), 1);
    const QString ticket = printSystem.held().front();
    printSystem.start();
    const QString saved = u"保存成功！如要查询请通过销售出库单管理查询。"_s;
    const QString told =
        u"下面的小票还暂停在打印队列里没有打印，本机也不会再自动打印或取消它："
        u"打印系统列出的任务名称太短，认不出是哪一单的小票。\n"
        u"· 销售单 %1 已经保存：请打开系统的打印队列，在打印机“小票机”里找到打印任务 1（名称以“%2”开头），"
        u"让它继续打印；不要这张小票时把它取消。\n"
        u"打印或取消以后就不再提示；不会操作时请联系系统管理员。"_s.arg(first, ticket.left(16));

    for (const QString& serial : {u"B"_s, u"C"_s}) {
        SCOPED_TRACE(serial.toStdString());
        messages.clear();
        posHeader();
        enter(serial);
        modals.then(payWith(u"999"_s));
        press(pos.get(), Qt::Key_F8);
        const QStringList expected = serial == u"B"_s ? QStringList{saved, told} : QStringList{saved};
        EXPECT_EQ(messages.texts(), expected);
        EXPECT_EQ(printSystem.held(), QStringList{ticket});
        EXPECT_EQ(pos->ticketBook().tickets().size(), 1);
    }
    EXPECT_EQ(printSystem.printed().size(), 2);
    closePos();
    messages.clear();
    openPos();
    EXPECT_EQ(messages.texts(), QStringList{told});
    EXPECT_EQ(messages.last().icon, Msg::Icon::Warning);

    closePos();
    EXPECT_EQ(ReleasePrintJob(u"小票机-1"_s, {}), QString());
    messages.clear();
    openPos();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_TRUE(pos->ticketBook().tickets().isEmpty());
    EXPECT_EQ(printSystem.printed().size(), 3);
}

// Each answer of the print system that stops the ticket is said for what
// it is, with what the cashier can do about it; the sale is not saved and
// the checkout stays open for another try, or for F1 and a sale without a
// ticket.
TEST_F(PosTest, EachRefusalOfThePrintSystemSaysWhatTheCashierCanDo) {
    using Kind = StandInPrintSystem::Kind;
    using Answer = StandInPrintSystem::Answer;
    const QString again = u"请再结账一次；仍然不行，请联系系统管理员检查打印系统"_s;
    const struct {
        const char* name;
        Kind kind;
        QString printer;
        std::function<void(StandInPrintSystem&)> answers;
        QString said; // after "小票打印失败，本单没有保存：", before SellWithoutTicket
    } cases[] = {
        {"no print system, a printer it does not have", Kind::None, u"NoSuchPrinter"_s, {},
         u"找不到打印机“NoSuchPrinter”！"_s + CheckTheName},
        {"the scheduler not running", Kind::SchedulerStopped, {}, {},
         u"默认打印机不能使用：打印服务没有运行。请启动打印服务（或重新启动电脑）后再结账"_s},
        {"a scheduler that does not answer", Kind::NotAnswering, {}, {},
         u"无法使用默认打印机：打印系统 3 秒内没有回应，打印服务可能停住了。请重新启动打印服务（或重新启动电脑）后再结账"_s},
        {"a printer it does not have", Kind::Running, u"NoSuchPrinter"_s, {},
         u"打印机“NoSuchPrinter”不能使用：打印系统里没有这台打印机。"_s + CheckTheName},
        {"a printer that rejects jobs", Kind::Running, {}, [](StandInPrintSystem& p) { p.reject(); },
         u"默认打印机不能使用：这台打印机现在不接受打印任务（在打印系统里被设为拒绝任务）。"
         u"请在打印机设置里让它接受任务，或在“小票打印参数设置”里改用别的打印机"_s},
        {"lpstat killed", Kind::Running, {}, [](StandInPrintSystem& p) { p.answer("lpstat", Answer::Killed); },
         u"默认打印机不能使用：打印程序 lpstat 异常结束。"_s + again},
        {"lp not permitted", Kind::Running, {}, [](StandInPrintSystem& p) { p.answer("lp", Answer::Forbidden); },
         u"默认打印机没有接受打印任务：打印系统不允许这样做（没有权限）。"
         u"请联系系统管理员在打印系统里给予权限，或在“小票打印参数设置”里改用别的打印机"_s},
        {"the scheduler not responding to lp", Kind::Running, {},
         [](StandInPrintSystem& p) { p.answer("lp", Answer::NotResponding); },
         u"默认打印机没有接受打印任务：打印服务没有回应，可能停住了。请重新启动打印服务（或重新启动电脑）后再结账"_s},
        {"lp killed", Kind::Running, {}, [](StandInPrintSystem& p) { p.answer("lp", Answer::Killed); },
         u"默认打印机没有接受打印任务：打印程序 lp 异常结束。"_s + again},
    };
    WriteBaseSet(db(), u"isprint_pos", 1);
    openPos();
    posHeader();
    enter(u"A"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPrintSystem printSystem(c.kind);
        if (c.answers)
            c.answers(printSystem);
        WriteBaseSet(db(), u"print_name", c.printer);
        modals.then([&](QDialog& d) {
            Type(Find(&d, u"Edtshishou"_s), u"999"_s);
            press(&d, Qt::Key_F5);
            EXPECT_EQ(messages.last().text, u"小票打印失败，本单没有保存："_s + c.said + SellWithoutTicket);
            EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
            EXPECT_TRUE(d.isVisible());
            press(&d, Qt::Key_Escape);
        });
        press(pos.get(), Qt::Key_F8);
        EXPECT_EQ(count(u"select count(*) from xsd"_s), 0);
        EXPECT_EQ(shown().rowCount(), 1);
        if (c.kind == Kind::Running) {
            EXPECT_TRUE(printSystem.held().isEmpty() && printSystem.printed().isEmpty());
        }
    }
}

// Tills that ended between handing their ticket over and noting the job's
// id leave held jobs that only their titles name. The till finds them when
// it opens, from the whole titles and from a list that cuts them at 31
// bytes: the ticket of a sale that its checkout saved prints, that of a
// checkout that never committed is cancelled, another computer's stays. A
// print system whose scheduler is stopped keeps them for the next opening.
TEST_F(PosTest, HeldJobsAreFoundByTheirTitleAndSettledWhenTheTillOpens) {
    const QString pc = LocalComputerName();
    const TicketBook book(db(), pc, program.dir());
    TicketBook notes(db(), pc, program.dir());
    const struct {
        int listedBytes;
        QString sold, notSold; // the serials of the two checkouts
    } cases[] = {{39, u"B"_s, u"C"_s}, {31, u"C"_s, u"D"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listedBytes);
        StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
        printSystem.listTitlesCutAt(c.listedBytes);
        const QString lp = QStandardPaths::findExecutable(u"lp"_s);
        struct Killed {};
        // A checkout of `serial` killed once the print system took its
        // ticket: before its commit or after it.
        const auto killed = [&](const QString& serial, bool committed) {
            const QString no = OpenPosSale(db(), QDate::currentDate(), pc);
            PosSale sale = tillSale(no, pc, serial);
            sale.checkout = NewCheckoutId();
            notes.note({{}, no, no + pc, sale.checkout, {}});
            try {
                savePosSale(db(), sale, [&](const PosSaved& s) {
                    SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, TicketJobTitle(pc, s.checkout));
                    if (!committed)
                        throw Killed{};
                });
            } catch (const Killed&) {
                ClearPos(db(), pc);
            }
            return TicketJobTitle(pc, sale.checkout);
        };
        const QString sold = killed(c.sold, true);
        const QString notSold = killed(c.notSold, false);
        const QString theirs = TicketJobTitle(u"OTHER-PC"_s, NewCheckoutId());
        SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, theirs);
        ASSERT_EQ(printSystem.held().size(), 3);

        printSystem.stop();
        openPos();
        EXPECT_EQ(printSystem.held().size(), 3);
        EXPECT_EQ(book.tickets().size(), 2);
        closePos();

        printSystem.start();
        openPos();
        closePos();
        EXPECT_EQ(printSystem.printed(), QStringList{sold});
        EXPECT_EQ(printSystem.cancelled(), QStringList{notSold});
        EXPECT_EQ(printSystem.held(), QStringList{theirs});
        EXPECT_TRUE(book.tickets().isEmpty());
    }
}

// The print system loses its queue (its spool gone, a reinstall) while the
// till's ticket is held and noted by its id, and gives that id again to
// another computer's ticket. When the till opens, that job is left as it
// is, whether the till's sale is in the books (its ticket would be
// released) or a restore took it out (its ticket would be cancelled), and
// the note is struck.
TEST_F(PosTest, ANotedJobWhoseIdThePrintSystemGaveAgainIsLeftAlone) {
    if (OnTestServer())
        GTEST_SKIP() << "restores a copy of the database file";
    const QString pc = LocalComputerName();
    const QString copy = program.dir() + u"before.db"_s;
    const QString backups = program.dir() + u"backup/"_s;
    ASSERT_TRUE(QDir().mkpath(backups));
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored" : "in the books");
        StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
        WriteBackupCopy(db(), copy);
        openPrintingA();
        printSystem.stopAfterNextHeldJob();
        modals.then(payWith(u"999"_s));
        press(pos.get(), Qt::Key_F8);
        closePos();
        const QList<HeldTicket> noted = TicketBook(db(), pc, program.dir()).tickets();
        ASSERT_EQ(noted.size(), 1);
        ASSERT_EQ(noted.front().job, u"小票机-1"_s);
        if (restored)
            RestoreDatabase(copy, db().path(), DatabasePassword(), backups, QDate::currentDate());

        printSystem.start();
        printSystem.loseQueue();
        const QString theirs = TicketJobTitle(u"TILL-Q"_s, NewCheckoutId());
        ASSERT_EQ(SubmitHeldPrintJobWithLp(QStandardPaths::findExecutable(u"lp"_s), {}, u"/dev/null"_s, theirs),
                  u"小票机-1"_s);
        openPos();
        closePos();
        EXPECT_EQ(printSystem.held(), QStringList{theirs});
        EXPECT_TRUE(printSystem.printed().isEmpty());
        EXPECT_TRUE(printSystem.cancelled().isEmpty());
        EXPECT_TRUE(TicketBook(db(), pc, program.dir()).tickets().isEmpty());
        RestoreDatabase(copy, db().path(), DatabasePassword(), backups, QDate::currentDate());
        messages.clear();
    }
}

// A restore puts the file back to a copy from before a ticketed checkout
// whose ticket the print system still holds; the next checkout, of this
// till or of another computer, saves another sale under the same sale
// number. The held ticket is cancelled, never printed for that sale: its
// checkout's identity is none that the file or another computer gives
// again.
TEST_F(PosTest, ATicketHeldAcrossARestorePrintsForNoOtherSale) {
    if (OnTestServer())
        GTEST_SKIP() << "restores a copy of the database file";
    using Answer = StandInPrintSystem::Answer;
    const struct {
        const char* name;
        bool handOverKilled;  // the first checkout's `lp` ends, job queued, without an answer: refused
        QString next;         // the computer of the next checkout; empty: this till
        bool nextUnreleased;  // the next checkout's release is refused too
    } cases[] = {
        {"release refused, restore, the till sells again", false, {}, false},
        {"hand-over unanswered, restore, another computer sells", true, u"TILL-Q"_s, false},
        {"release refused, restore, the till sells again, its release refused too", false, {}, true},
    };
    const QString pc = LocalComputerName();
    const QString copy = program.dir() + u"before.db"_s;
    const QString backups = program.dir() + u"backup/"_s;
    ASSERT_TRUE(QDir().mkpath(backups));
    WriteBaseSet(db(), u"isprint_pos", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
        const QString lp = QStandardPaths::findExecutable(u"lp"_s);
        WriteBackupCopy(db(), copy);
        const QString sale = today("XS", 1);

        // The first checkout sells A; its ticket stays held and noted.
        openPrintingA();
        ASSERT_EQ(number(), sale);
        if (c.handOverKilled)
            printSystem.answer("lp", Answer::KilledAfterQueueing);
        else
            printSystem.stopAfterNextHeldJob();
        modals.then([&](QDialog& d) {
            payWith(u"999"_s)(d);
            if (d.isVisible())
                press(&d, Qt::Key_Escape);
        });
        press(pos.get(), Qt::Key_F8);
        EXPECT_EQ(count(u"select count(*) from xsd"_s), c.handOverKilled ? 0 : 1);
        closePos();
        const QList<HeldTicket> noted = TicketBook(db(), pc, program.dir()).tickets();
        ASSERT_EQ(noted.size(), 1);
        const QString first = TicketJobTitle(pc, noted.front().checkout);
        ASSERT_EQ(printSystem.held(), QStringList{first});

        RestoreDatabase(copy, db().path(), DatabasePassword(), backups, QDate::currentDate());
        printSystem.start();
        printSystem.answer("lp", Answer::Normally);
        // The next checkout's settling cannot cancel the held ticket.
        printSystem.answer("cancel", Answer::NotResponding);
        if (c.nextUnreleased)
            printSystem.stopAfterNextHeldJob();
        if (c.next.isEmpty()) {
            openPos();
            posHeader();
            enter(u"B"_s);
            ASSERT_EQ(number(), sale);
            modals.then(payWith(u"999"_s));
            press(pos.get(), Qt::Key_F8);
            closePos();
        } else {
            TicketBook book(db(), c.next, program.dir());
            const auto submit = [&](const PosSaved&, const QString& title) {
                return SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, title);
            };
            savePosSaleWithTicket(db(), tillSale(sale, c.next, u"B"_s), book, TicketJobs(),
                                  TicketHandOver{u"小票机"_s, submit});
        }
        ASSERT_EQ(count(u"select count(*) from xsd where xsid=?"_s, {sale}), 1);
        const QString second =
            TicketJobTitle(c.next.isEmpty() ? pc : c.next, db().scalar(u"select jzid from xsd"_s).toString());

        // The print system answers again, and the till opens.
        printSystem.start();
        printSystem.answer("cancel", Answer::Normally);
        openPos();
        closePos();
        EXPECT_EQ(printSystem.printed(), QStringList{second});
        EXPECT_EQ(printSystem.cancelled(), QStringList{first});
        EXPECT_TRUE(printSystem.held().isEmpty());
        EXPECT_TRUE(TicketBook(db(), pc, program.dir()).tickets().isEmpty());

        RestoreDatabase(copy, db().path(), DatabasePassword(), backups, QDate::currentDate());
        messages.clear();
    }
}

// Another computer sells a handset of the till's sale under the sale's
// number: the checkout is refused naming it, and the lines stay on the
// screen. The till then ends without closing; opened again, it shows its
// lines under its next number, and the cashier sells the rest.
TEST_F(PosTest, TheTillShowsItsOwnLinesAfterAnotherComputerTookItsNumber) {
    openPos();
    posHeader();
    enter(u"A"_s);
    enter(u"C"_s);
    const QString first = number();
    SalesHeader h;
    h.billNo = first;
    h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, QDate::currentDate());
    h.date = QDate::currentDate();
    h.customer = u"王五"_s;
    h.warehouse = u"总仓"_s;
    h.handler = u"张三"_s;
    h.paymentMode = PayCash.toString();
    h.saleType = SaleRetail;
    h.computerName = u"OTHER-PC"_s;
    h.operatorName = CurrentOperator;
    ASSERT_EQ(saveSalesOut(db(), h,
                           shop::InsertDrafts(db(), h.computerName, u"xsinfo", u"dj", first,
                                              {{u"P1"_s, "999", 1, u"A"_s}}, u", ghs"_s, {u"甲"_s}))
                  .billNo,
              first);
    modals.then([&](QDialog& d) {
        Type(Find(&d, u"Edtshishou"_s), u"2000"_s);
        press(&d, Qt::Key_F5);
        EXPECT_TRUE(messages.last().text.contains(u"串号“A”"_s)) << messages.last().text.toStdString();
        press(&d, Qt::Key_Escape);
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(shownSerials(), (QStringList{u"A"_s, u"C"_s}));

    // Ended without closing, as a till that was killed.
    pos.reset();
    openPos();
    EXPECT_EQ(number(), today("XS", 2));
    EXPECT_EQ(shownSerials(), (QStringList{u"A"_s, u"C"_s}));
    posHeader();
    enter(u"C"_s);
    EXPECT_EQ(messages.last().text, u"该串号的商品已经输入了！"_s);
    shown().setCurrent(0);
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_Delete);
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过销售出库单管理查询。"_s);
    EXPECT_EQ(db().scalar(u"select group_concat(ch_id) from xsinfo where xsid=?"_s, {today("XS", 2)}).toString(),
              u"C"_s);
}

TEST_F(PosTest, ATicketTheQueueRefusesUndoesTheSaleAndSaysWhy) {
    WriteBaseSet(db(), u"isprint_pos", 1);
    WriteBaseSet(db(), u"print_name", u"小票机"_s);
    QString refusal = u"打印机“小票机”没有接受打印任务：lp: Destination \"小票机\" is not accepting jobs."_s;
    QStringList submitted;
    SetPrintJobSubmitter([&](const QString& printer, const QString& pdf, const QString&) {
        if (!refusal.isEmpty())
            throw ReportError(refusal);
        submitted << printer << QString::number(QFileInfo(pdf).size() > 0);
    });
    struct Restore {
        ~Restore() { SetPrintJobSubmitter({}); }
    } restore;
    openPos();
    posHeader();
    enter(u"A"_s);
    const QString sold = number();
    modals.then([&](QDialog& d) {
        Type(Find(&d, u"Edtshishou"_s), u"999"_s);
        press(&d, Qt::Key_F5);
        EXPECT_EQ(messages.last().text, u"小票打印失败，本单没有保存："_s + refusal +
                                            u"请检查小票打印机和“小票打印参数设置”；仍然不行，请联系系统管理员"_s +
                                            SellWithoutTicket);
        EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
        EXPECT_EQ(count(u"select count(*) from xsd"_s), 0);
        EXPECT_EQ(count(u"select count(*) from spch where ch_id='A'"_s), 1);
        EXPECT_TRUE(d.isVisible());
        refusal.clear();
        press(&d, Qt::Key_F5);
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过销售出库单管理查询。"_s);
    EXPECT_EQ(submitted, (QStringList{u"小票机"_s, u"1"_s}));
    EXPECT_EQ(count(u"select count(*) from xsd where xsid=?"_s, {sold}), 1);
}

// The print system hangs: the ticket printer is looked up before the save
// takes the file, so no other computer waits on it; the checkout ends with
// a plain message, writes nothing and keeps the till's lines.
TEST_F(PosTest, AHungPrintSystemIsMetBeforeTheSaveTakesTheFile) {
    WriteBaseSet(db(), u"isprint_pos", 1);
    WriteBaseSet(db(), u"print_name", u"小票机"_s);
    const QString hung = u"无法使用打印机“小票机”：打印系统 3 秒内没有回应，打印服务可能停住了。"_s;
    QStringList lookedUp;
    SetPrinterLookup([&](const QString& printer) {
        lookedUp << printer << (db().inTransaction() ? u"in a transaction"_s : u"outside"_s);
        throw PrintSystemError(PrintTrouble::NotAnswering, hung);
    });
    bool submitted = false;
    SetPrintJobSubmitter([&](const QString&, const QString&, const QString&) { submitted = true; });
    struct Restore {
        ~Restore() {
            SetPrinterLookup({});
            SetPrintJobSubmitter({});
        }
    } restore;
    openPos();
    posHeader();
    enter(u"A"_s);
    modals.then([&](QDialog& d) {
        Type(Find(&d, u"Edtshishou"_s), u"999"_s);
        press(&d, Qt::Key_F5);
        EXPECT_EQ(messages.last().text, u"小票打印失败，本单没有保存："_s + hung +
                                            u"请重新启动打印服务（或重新启动电脑）后再结账"_s + SellWithoutTicket);
        EXPECT_TRUE(d.isVisible());
        press(&d, Qt::Key_Escape);
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(lookedUp, (QStringList{u"小票机"_s, u"outside"_s}));
    EXPECT_FALSE(submitted);
    EXPECT_EQ(count(u"select count(*) from xsd"_s), 0);
    EXPECT_EQ(shown().rowCount(), 1);
}

// Another computer is saving past the busy timeout: the checkout says so in
// the program's words, saves nothing and keeps the sale for another try.
TEST_F(PosTest, ABusyDatabaseSaysAnotherComputerIsSavingAndKeepsTheSale) {
    openPos();
    posHeader();
    enter(u"A"_s);
    enter(u"C"_s);
    const auto other = db().another();
    auto saving = std::make_unique<Transaction>(*other);
    other->awaitWrites();
    const WaitAtMost brief(db(), 100);
    modals.then([&](QDialog& d) {
        Type(Find(&d, u"Edtshishou"_s), u"2000"_s);
        press(&d, Qt::Key_F5);
        EXPECT_EQ(messages.last().text, DbBusyText);
        EXPECT_EQ(messages.last().caption, u"提示"_s);
        EXPECT_TRUE(d.isVisible());
        saving.reset();
        press(&d, Qt::Key_F5);
    });
    const QString sold = number();
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.texts().filter(DbBusyText).size(), 1);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过销售出库单管理查询。"_s);
    EXPECT_EQ(count(u"select count(*) from xsinfo where xsid=?"_s, {sold}), 2);
}

// Two tills on one file: this screen lists, takes back and clears only its
// own held orders and working lines; the other computer's stay.
TEST_F(PosTest, TheHeldOrdersOfAnotherComputerAreNotListedNorCleared) {
    db().execScript(uR"(
        insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id, computer)
            values ('XS201810080001', 'P1', '手机甲', 999, 1, 100, 999, 'B', 'OTHER-PC');
        insert into gdinfo (xsid, spmcinfo, computer) values ('XS201810080001', '品名：手机甲  串号：B，', 'OTHER-PC');
    )"_s);
    openPos();
    posHeader();
    messages.clear();
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(messages.texts(), QStringList{u"系统之前没有挂单！"_s});
    enter(u"A"_s);
    press(pos.get(), Qt::Key_F6);
    QStringList listed;
    modals.then([&](QDialog&) {
        for (const Row& r : DM->FDQuery7->rows())
            listed << r.text(u"spmcinfo");
    });
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(listed, QStringList{u"品名：手机甲  串号：A，"_s});
    closePos();
    EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 1);
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo where computer='OTHER-PC'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 1);
}

TEST_F(PosTest, CheckoutRefusesShortMoneyAndAQuantityOfNothing) {
    openPos();
    posHeader();
    modals.then([](QDialog& d) { press(&d, Qt::Key_Return); });
    enter(u"耳机"_s);
    Type(at(u"Edtsl"_s), u"0"_s);
    press(pos.get(), Qt::Key_Return);
    EXPECT_EQ(shown().row(0).integer(u"sl"), 0);
    enter(u"A"_s);
    modals.then([&](QDialog& d) {
        messages.clear();
        Type(Find(&d, u"Edtshishou"_s), u"998.99"_s);
        press(&d, Qt::Key_F5);
        EXPECT_EQ(messages.texts(), QStringList{u"实收金额不能少于应收款！"_s});
        Type(Find(&d, u"Edtshishou"_s), u"999"_s);
        press(&d, Qt::Key_F5);
        EXPECT_TRUE(d.isVisible());
    });
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(count(u"select count(*) from xsd"_s), 0);
    EXPECT_EQ(shown().rowCount(), 2);
}

TEST_F(PosTest, AHeldOrderIsSoldOnceAndItsNumberNotReused) {
    openPos();
    posHeader();
    enter(u"A"_s);
    press(pos.get(), Qt::Key_F6);
    EXPECT_EQ(messages.texts(), (QStringList{u"确实要挂单吗？"_s, u"挂单成功！"_s}));
    EXPECT_EQ(number(), today("XS", 2));
    enter(u"B"_s);
    press(pos.get(), Qt::Key_F6);
    EXPECT_EQ(number(), today("XS", 3));
    EXPECT_EQ(shown().rowCount(), 0);

    // F7 lists both; Enter takes back the first.
    modals.then([](QDialog& d) {
        EXPECT_EQ(DM->FDQuery7->rowCount(), 2);
        DM->FDQuery7->setCurrent(0);
        press(&d, Qt::Key_Return);
    });
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(number(), today("XS", 1));
    EXPECT_EQ(shownSerials(), QStringList{u"A"_s});
    EXPECT_EQ(at<QComboBox>(u"Cmbkhmc"_s)->currentText(), u"王五"_s);

    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(count(u"select count(*) from xsd"_s), 1);
    EXPECT_NE(number(), today("XS", 2));
    EXPECT_EQ(shown().rowCount(), 0);

    QStringList listed;
    modals.then([&](QDialog&) {
        for (const Row& r : DM->FDQuery7->rows())
            listed << r.text(u"xsid");
    });
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(listed, QStringList{today("XS", 2)});
}

TEST_F(PosTest, HeldOrderDeletedWithItsLines) {
    openPos();
    posHeader();
    messages.clear();
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(messages.texts(), QStringList{u"系统之前没有挂单！"_s});
    enter(u"A"_s);
    press(pos.get(), Qt::Key_F6);
    modals.then([&](QDialog& d) {
        messages.clear();
        press(&d, Qt::Key_F4);
        EXPECT_EQ(messages.texts(), QStringList{u"确实要删除当前的挂单“品名：手机甲  串号：A，”吗？"_s});
        EXPECT_EQ(DM->FDQuery7->rowCount(), 0);
    });
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 0);
    // The serial may be entered again.
    enter(u"A"_s);
    EXPECT_EQ(shownSerials(), QStringList{u"A"_s});
}

// A held order from before tills kept their own is listed here while another
// till takes it back: deleting it here (F4, Yes) takes nothing of the other
// till's, says so, and the list no longer shows it.
TEST_F(PosTest, AHeldOrderAnotherTillTookBackIsNotDeletedHere) {
    const QString no = today("XS", 7);
    db().execScript(uR"(
        insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id, ghs)
            values ('%1', 'P1', '手机甲', 999, 1, 100, 999, 'B', '甲');
        insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id, ghs)
            values ('%1', 'P1', '手机甲', 999, 1, 100, 999, 'C', '甲');
        insert into gdinfo (xsid, spmcinfo) values ('%1', '品名：手机甲  串号：B，品名：手机甲  串号：C，');
    )"_s.arg(no));
    openPos();
    modals.then([&](QDialog& d) {
        ASSERT_EQ(DM->FDQuery7->rowCount(), 1);
        TakeOverPosSale(db(), no, u"OTHER-PC"_s);
        messages.clear();
        messages.answer(Msg::Answer::Yes);
        press(&d, Qt::Key_F4);
        EXPECT_EQ(messages.texts(),
                  (QStringList{u"确实要删除当前的挂单“品名：手机甲  串号：B，品名：手机甲  串号：C，”吗？"_s,
                               HeldOrderGone}));
        EXPECT_EQ(DM->FDQuery7->rowCount(), 0);
    });
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(count(u"select count(*) from gdinfo where xsid=? and computer='OTHER-PC'"_s, {no}), 1);
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo where xsid=? and computer='OTHER-PC'"_s, {no}), 2);
}

// Another computer has the file to itself past the busy timeout: the count
// F7 reads and the next sale read after a saved checkout say what was not
// read, never that the sale was not saved; the next entry reads it again.
TEST_F(PosTest, ABusyFileAtF7OrAfterACheckoutSaysWhatWasNotRead) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's locks: on a server a save holds no reading off";
    openPos();
    posHeader();
    enter(u"A"_s);
    press(pos.get(), Qt::Key_F6);
    ASSERT_EQ(count(u"select count(*) from gdinfo"_s), 1);
    Db other(db().path(), DatabasePassword());
    sqlite3_busy_timeout(db().handle(), 100);
    other.exec(u"BEGIN EXCLUSIVE"_s);
    messages.clear();
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(messages.texts(), QStringList{PosBusyTexts::HeldList});
    EXPECT_TRUE(modals.opened().isEmpty());

    pos->startNextSale(today("XS", 3), u"999.00"_s, u"1000.00"_s, u"1.00"_s);
    EXPECT_EQ(messages.last().text, PosBusyTexts::NextSale);
    EXPECT_EQ(number(), today("XS", 3));
    EXPECT_EQ(shown().rowCount(), 0);
    other.exec(u"ROLLBACK"_s);
    posHeader();
    enter(u"B"_s);
    EXPECT_EQ(shownSerials(), QStringList{u"B"_s});
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo where xsid=? and ch_id='B'"_s, {today("XS", 3)}), 1);
}

// Another computer is saving past the busy timeout: holding, deleting a
// held order and closing the screen each say what they did not do, and do
// it once the file is free; the screen stays open with its lines.
TEST_F(PosTest, ABusyFileSaysWhatTheTillDidNotDo) {
    openPos();
    posHeader();
    enter(u"A"_s);
    const auto other = db().another();
    auto saving = std::make_unique<Transaction>(*other);
    other->awaitWrites();
    const WaitAtMost brief(db(), 100);
    messages.clear();
    press(pos.get(), Qt::Key_F6);
    EXPECT_EQ(messages.last().text, PosBusyTexts::Hold);
    EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 0);
    saving.reset();
    press(pos.get(), Qt::Key_F6);
    ASSERT_EQ(count(u"select count(*) from gdinfo"_s), 1);

    saving = std::make_unique<Transaction>(*other);

    other->awaitWrites();
    modals.then([&](QDialog& d) {
        press(&d, Qt::Key_F4);
        EXPECT_EQ(messages.last().text, PosBusyTexts::DeleteHeld);
        press(&d, Qt::Key_Escape);
    });
    press(pos.get(), Qt::Key_F7);
    EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 1);

    press(pos.get(), Qt::Key_Escape);
    EXPECT_EQ(messages.last().text, PosBusyTexts::Close);
    EXPECT_TRUE(pos->isVisible());
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 1);
    saving.reset();
    press(pos.get(), Qt::Key_Escape);
    EXPECT_FALSE(pos->isVisible());
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 0);
    EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 0);
    pos.reset();
}

TEST_F(PosTest, TicketSettingsStoreTextsAsTypedAndTheTrimmedPrinter) {
    openPos();
    modals.then([](QDialog& d) {
        Type(Find(&d, u"CmbPrinters"_s), u"  小票机  "_s);
        Type(Find(&d, u"Edttitle_1"_s), u" 晴岩通讯 "_s);
        Type(Find(&d, u"Edtend_2"_s), u"欢迎再来"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    Click(at(u"Button2"_s));
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmxsck_pos_sz"_s});
    EXPECT_EQ(messages.texts(), QStringList{u"小票打印机参数设置成功！"_s});
    EXPECT_EQ(ReadBaseSetText(db(), u"print_name"), u"小票机"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"printtitle1"), u" 晴岩通讯 "_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"printend2"), u"欢迎再来"_s);
}

// The printers offered are the print system's, the default one chosen while
// none is named, so that a save names it; a print system that is stopped or
// never answers offers none, and the dialog still opens and saves what is typed.
TEST_F(PosTest, TicketSettingsOfferThePrintSystemsPrintersAndOpenWithoutIt) {
    const struct {
        const char* what;
        StandInPrintSystem::Kind kind;
        QStringList offered;
        QString saved;
    } cases[] = {
        {"running", StandInPrintSystem::Kind::Running, {u"小票机"_s}, u"小票机"_s},
        {"scheduler stopped", StandInPrintSystem::Kind::SchedulerStopped, {}, QString()},
        {"not answering", StandInPrintSystem::Kind::NotAnswering, {}, QString()},
    };
    openPos();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrintSystem printSystem(c.kind);
        WriteBaseSet(db(), u"print_name", QString());
        messages.clear();
        QStringList offered;
        QString shown;
        modals.then([&](QDialog& d) {
            auto* printers = Find<QComboBox>(&d, u"CmbPrinters"_s);
            for (int i = 0; i < printers->count(); ++i)
                offered << printers->itemText(i);
            shown = printers->currentText();
            Click(Find(&d, u"BtnSave"_s));
        });
        Click(at(u"Button2"_s));
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(shown, c.saved);
        EXPECT_EQ(messages.texts(), QStringList{u"小票打印机参数设置成功！"_s});
        EXPECT_EQ(ReadBaseSetText(db(), u"print_name"), c.saved);
    }
}

// Texts of 100,000 characters in the settings: the checkout prints its
// ticket and goes through. The settings window shows each cut to what the
// ticket prints on its line in the least size, says so, and saves them so.
TEST_F(PosTest, TheShopsLongestTextsNeitherStopACheckoutNorStayInTheSettings) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    const QString longest = u"晴岩通讯手机专卖"_s.repeated(12500);
    for (const char16_t* column : {u"printtitle1", u"printtitle2", u"printend1", u"printend2"})
        WriteBaseSet(db(), column, longest);
    openPrintingA();
    modals.then(payWith(u"999"_s));
    press(pos.get(), Qt::Key_F8);
    EXPECT_EQ(messages.texts(), QStringList{u"保存成功！如要查询请通过销售出库单管理查询。"_s});
    EXPECT_EQ(printSystem.printed(),
              QStringList{TicketJobTitle(LocalComputerName(), db().scalar(u"select jzid from xsd"_s).toString())});

    messages.clear();
    QString shown;
    modals.then([&](QDialog& d) {
        shown = Find<QLineEdit>(&d, u"Edttitle_1"_s)->text();
        EXPECT_EQ(messages.texts(), QStringList{u"首行文字一、首行文字二、结束行文字一、结束行文字二太长，"
                                                u"小票上一行打印不下，框里只留下了能打印的部分，保存后生效。"_s});
        Type(Find(&d, u"Edtend_2"_s), longest.left(100));
        messages.clear();
        Click(Find(&d, u"BtnSave"_s));
    });
    Click(at(u"Button2"_s));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.size(), 100);
    EXPECT_TRUE(longest.startsWith(shown));
    EXPECT_EQ(messages.texts(), (QStringList{u"结束行文字二太长，小票上一行打印不下，只保存了能打印的部分。"_s,
                                             u"小票打印机参数设置成功！"_s}));
    EXPECT_EQ(ReadBaseSetText(db(), u"printtitle1"), shown);
    EXPECT_EQ(ReadBaseSetText(db(), u"printend1"), ReadBaseSetText(db(), u"printend2"));
}

// While a text is typed, the settings window shows under its box what the
// ticket prints of it, where it once said so only after 保存, and then
// closed: a text that fits shows nothing there, and nothing is said or saved
// before 保存.
TEST_F(PosTest, TicketSettingsShowWhatPrintsWhileTheTextsAreTyped) {
    const QString longText = u"晴岩通讯手机专卖"_s.repeated(10);
    const QString stored = ReadBaseSetText(db(), u"printtitle1");
    openPos();
    modals.then([&](QDialog& d) {
        const struct {
            const char16_t* box;
            QString typed;
            bool cut;
        } cases[] = {
            {u"Edttitle_1", longText, true},
            {u"Edttitle_2", u"晴岩通讯"_s, false},
            {u"Edtend_1", longText.left(60), true},
            {u"Edtend_2", QString(), false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.box).toStdString());
            Type(Find(&d, QString::fromUtf16(c.box)), c.typed);
            const QString note = Find<QLabel>(&d, u"LblPrints_"_s + QString::fromUtf16(c.box).mid(3))->text();
            if (!c.cut) {
                EXPECT_EQ(note, QString());
                continue;
            }
            const QString head = u"太长，小票上一行只打印得下："_s;
            ASSERT_TRUE(note.startsWith(head)) << note.toStdString();
            const QString prints = note.mid(head.size());
            EXPECT_FALSE(prints.isEmpty());
            EXPECT_LT(prints.size(), c.typed.size());
            EXPECT_TRUE(c.typed.startsWith(prints)) << prints.toStdString();
        }
        // Shortened to what prints, the note goes.
        auto* title = Find<QLineEdit>(&d, u"Edttitle_1"_s);
        const QString note = Find<QLabel>(&d, u"LblPrints_title_1"_s)->text();
        Type(title, note.mid(note.indexOf(u'：') + 1));
        EXPECT_EQ(Find<QLabel>(&d, u"LblPrints_title_1"_s)->text(), QString());
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        Click(Find(&d, u"BtnExit"_s));
    });
    Click(at(u"Button2"_s));
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmxsck_pos_sz"_s});
    EXPECT_EQ(ReadBaseSetText(db(), u"printtitle1"), stored);
}

TEST_F(PosTest, ClosingAsksAndThenDiscardsEveryLineAndHeldOrder) {
    openPos();
    posHeader();
    enter(u"A"_s);
    press(pos.get(), Qt::Key_F6);
    enter(u"B"_s);
    messages.answer(Msg::Answer::No);
    press(pos.get(), Qt::Key_Escape);
    EXPECT_TRUE(pos->isVisible());
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 2);
    messages.answer(Msg::Answer::Yes);
    press(pos.get(), Qt::Key_Escape);
    EXPECT_FALSE(pos->isVisible());
    EXPECT_EQ(count(u"select count(*) from temp_xsinfo"_s), 0);
    EXPECT_EQ(count(u"select count(*) from gdinfo"_s), 0);
    pos.reset();
}

} // namespace

// A goods name wider than its box prints whole on the box's one line, in a
// smaller font: never cut without a sign, nor two halved lines.
TEST(SalesTicket, ALongGoodsNamePrintsWholeOnItsBoxsOneLine) {
    TempProgram program;
    const QString name = u"苹果 iPhone 15 Pro Max 1TB 原色钛金属"_s;
    program.db().exec(u"insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id) values "
                      u"('XS201810080001', 'G1', ?, 9999, 1, 100, 9999, '')"_s,
                      {name});
    DataSet lines(program.db());
    lines.open(PosLinesSql, {u"XS201810080001"_s, QString()});
    Report ticket = SalesTicketReport(program.db(),
                                      {u"XS201810080001"_s, u"王五"_s, u"张三"_s, u"系统管理员"_s,
                                       u"2018-10-08 09:30:00"_s, 1, u"9999.00"_s, Currency(9999), u"0.00"_s},
                                      lines);
    ticket.prepare();
    ASSERT_EQ(ticket.pageCount(), 1);
    int found = 0;
    for (const PageItem& item : ticket.pages()[0].items) {
        if (item.style.name != u"Memo1")
            continue;
        ++found;
        const QString& printed = item.text;
        EXPECT_EQ(printed, name);
        EXPECT_LT(item.style.font.size, 9);
        const QFontMetricsF metrics(MemoQFont(item.style.font));
        EXPECT_LE(metrics.horizontalAdvance(printed), item.rect.width() * 100);
        // The box keeps one line's height: nothing below it is covered.
        EXPECT_NEAR(item.rect.height(), 4.8, 1e-9);
    }
    EXPECT_EQ(found, 1);
}

// The shop's texts print on their one-line boxes cut to the box's width in
// the least size, with a sign that they go on, whatever their length:
// measured a piece at a time, a long line is never measured whole, where
// its width would overflow.
TEST(SalesTicket, TheShopsTextsPrintCutToTheirBoxesWhateverTheirLength) {
    const struct {
        const char16_t* memo;
        const char16_t* column;
        const char16_t* piece;
    } texts[] = {{u"Meo_title", u"printtitle1", u"晴岩通讯"},
                 {u"Meo_title2", u"printtitle2", u"Qingyan Mobile "},
                 {u"Meo_endstr1", u"printend1", u"谢谢惠顾，欢迎再来 "},
                 {u"Meo_endstr2", u"printend2", u"售后电话 0571-8888 "}};
    TempProgram program;
    program.db().exec(u"insert into temp_xsinfo (xsid, spbh, spmc, dj, sl, zk, zje, ch_id) values "
                      u"('XS201810080001', 'G1', '耳机', 20, 1, 100, 20, '')"_s);
    DataSet lines(program.db());
    lines.open(PosLinesSql, {u"XS201810080001"_s, QString()});
    for (const qsizetype length : {60000, 70000, 80000, 100000, 150000}) {
        SCOPED_TRACE(length);
        QHash<QString, QString> full;
        for (const auto& t : texts) {
            QString text = QString::fromUtf16(t.piece).repeated(length / 4 + 1).left(length);
            program.db().exec(u"update baseset set %1=?"_s.arg(QString::fromUtf16(t.column)), {text});
            full.insert(QString::fromUtf16(t.memo), text);
        }
        Report ticket = SalesTicketReport(program.db(),
                                          {u"XS201810080001"_s, u"王五"_s, u"张三"_s, u"系统管理员"_s,
                                           u"2018-10-08 09:30:00"_s, 1, u"20.00"_s, Currency(20), u"0.00"_s},
                                          lines);
        ASSERT_NO_THROW(ticket.prepare());
        ASSERT_EQ(ticket.pageCount(), 1);
        int found = 0;
        for (const PageItem& item : ticket.pages()[0].items) {
            const QString text = full.value(item.style.name);
            if (text.isEmpty())
                continue;
            ++found;
            SCOPED_TRACE(item.style.name.toStdString());
            const QString& printed = item.text;
            ASSERT_TRUE(printed.endsWith(u'…')) << printed.left(100).toStdString();
            ASSERT_GT(printed.size(), 1);
            EXPECT_TRUE(text.startsWith(printed.chopped(1)));
            // It fits the box, and one more character would not but for the
            // last few hundredths of its width, kept free for the fonts' rounding.
            const QFontMetricsF metrics(MemoQFont(item.style.font));
            const double width = item.rect.width() * 100;
            EXPECT_LE(metrics.horizontalAdvance(printed), width);
            EXPECT_GT(metrics.horizontalAdvance(text.left(printed.size()) + u'…'), width * 0.96 - 100);
        }
        EXPECT_EQ(found, 4);
    }
}
