/*
 * Drives the sales-out window as a user would, through its boxes, buttons and dialogs, then checks
 * labels, message texts and the database tables behind it. Tests open the window on the fixture's
 * seeded shop, fill the header and either pick goods through scripted dialogs or write draft lines
 * directly into the database. Dialog steps and message answers are queued before the click that
 * needs them, because that click does not return until its modal dialog has closed. Draft lines
 * written directly show up only after the lines dataset is refreshed. The last tests also take in
 * the point of sale and check where typed keys land when the window cannot keep up.
 */
#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "sales/frmxsck_pos.h"
#include "sales/register.h"
#include "salewindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>

#include <future>
#include <thread>

using namespace Qt::StringLiterals;
using namespace sale_steps;

namespace {

// Gives the front part of a number issued today: "XS" on 8 October 2018 becomes XS20181008. The
// tests append the four-digit sequence, so the first bill of that day would be XS201810080001.
QString today(const char* prefix) {
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(u"yyyyMMdd"_s);
}

// Creates the window by name through the registry, then opens it directly to check its starting
// state. The registry pointer is only a QDialog, so the meta-object's class name is what proves
// which window was built. The registration is taken back here because the fixture does not do it.
TEST_F(SaleWindowTest, OpensFromTheRegistryOnTheNextNumbers) {
    RegisterSalesWindows();
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmxsck"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmxsck"_s);
    made.reset();
    UnregisterWindow(u"Tfrmxsck"_s);

    open();
    EXPECT_EQ(window->windowTitle(), u"销售出库"_s);
    // The fixture saves receipts but no sale, so both sequences must start at 0001.
    EXPECT_EQ(billNo(), today("XS") + u"0001"_s);
    EXPECT_EQ(find<QLabel>(u"Lblskdh"_s)->text(), today("SK") + u"0001"_s);
    EXPECT_EQ(find<QLabel>(u"Lblyishou"_s)->text(), u"0"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbxslx"_s)->currentText(), u"零售"_s);
    // The fixture registers a single customer, 王五.
    EXPECT_EQ(find<QComboBox>(u"Cmbkhmc"_s)->count(), 1);
}

// Both refusals must come before the picker opens, so no modal step is queued and the list of
// opened dialogs has to stay empty. A warehouse of one blank counts as none chosen, while 分仓 is a
// registered warehouse that holds nothing.
TEST_F(SaleWindowTest, AddNeedsAWarehouseWithHoldings) {
    open();
    const struct {
        const char* what;
        QString warehouse, message;
    } cases[] = {
        {"no warehouse", u" "_s, u"请选择出货仓库！"_s},
        {"nothing held there", u"分仓"_s, u"出货仓库“分仓”中没有库存商品！请重新选择仓库。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        header(u"王五"_s, c.warehouse);
        messages.clear();
        click(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
    }
    EXPECT_TRUE(modals.opened().isEmpty());
}

// Each case spoils one header field and leaves the others valid, so the message can be traced to
// that field. WW is the short code of 王五; set as text without any key being typed, it is not
// turned into the name and is refused as unregistered.
TEST_F(SaleWindowTest, FinishRefusesAnUnregisteredCustomerOrWarehouse) {
    open();
    const struct {
        const char* what;
        QString customer, warehouse, text, caption;
    } cases[] = {
        {"no customer", {}, u"总仓"_s, u"请选择或填写客户名称！"_s, u"提示"_s},
        {"unknown customer", u"WW"_s, u"总仓"_s,
         u"所填写的客户名称未登记，请在下拉列表中选取或点击“新增”按钮录入！"_s, u"提醒"_s},
        {"unknown warehouse", u"王五"_s, u"西仓"_s, u"所填写的仓库不存在！"_s, u"错误"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        header(c.customer, c.warehouse);
        messages.clear();
        click(u"BtnSure"_s);
        // Stops here unless exactly one message was shown, since the checks below read the last
        // one.
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, c.text);
        EXPECT_EQ(messages.last().caption, c.caption);
    }
}

// The customer's quick add writes into this window's customer box.
TEST_F(SaleWindowTest, QuickAddedCustomerBecomesTheBillsCustomer) {
    // The flag is a global, cleared after the window opens so that the true seen inside the dialog
    // can only come from the click on the add button.
    open();
    AddKhxxForXsck = false;
    modals.then([](QDialog& d) {
        EXPECT_TRUE(AddKhxxForXsck);
        Type(Find(&d, u"Edtkhmc"_s), u"赵六"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    click(u"Btnkh_add"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbkhmc"_s)->currentText(), u"赵六"_s);
    EXPECT_EQ(count(u"select count(*) from khxx where khmc='赵六'"_s), 1);
}

// A serial line and a line without serial picked wholesale, a part
// collected now, finished: the save runs and the window is ready for the
// next bill.
TEST_F(SaleWindowTest, ASalePickedCollectedInPartAndFinished) {
    // The four queued steps run in the order the dialogs open, and they nest: each pick in the
    // first step opens an entry dialog, so steps two and three run while the picker's step is
    // still in progress. The fourth waits for the part-payment button further down.
    open();
    header();
    // Index 1 is wholesale, which is why the entry dialog later offers 950 instead of the retail
    // 999. It has to be chosen before goods are added, because the first lines lock this box.
    find<QComboBox>(u"Cmbxslx"_s)->setCurrentIndex(1);
    modals
        .then([](QDialog& picker) {
            pick(picker, u"P1"_s);
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtxsjg"_s)->text(), u"950"_s);
            // The offered price is only a suggestion and is overtyped with 990. enter() returns a
            // step, called here at once on the dialog already open.
            enter(u"990"_s, {u"A"_s})(d);
        })
        .then(enter(u"12.50"_s, {}, u"3"_s))
        .then([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), u"销售出库--收取客户部分销售款"_s);
            // One handset at 990 plus 3 earphones at 12.50 is 990 + 37.50 = 1027.50.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyingshou"_s)->text(), u"1027.50"_s);
            Type(Find(&d, u"Edtbenci"_s), u"500"_s);
            Click(Find(&d, u"Btnok"_s));
        });
    click(u"BtnAddSP"_s);
    // An assert, because the checks below index both rows.
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().row(0).text(u"ch_id"), u"A"_s);
    EXPECT_EQ(lines().row(0).text(u"ghs"), u"甲"_s);
    EXPECT_EQ(lines().row(1).money(u"zje"), *Currency::parse(u"37.5"_s));
    EXPECT_FALSE(find(u"Cmbchck"_s)->isEnabled());
    EXPECT_FALSE(find(u"Cmbxslx"_s)->isEnabled());

    // Collecting 500 of 1027.50 leaves a balance, so the payment mode switches to 挂帐 and is locked
    // there.
    click(u"Btnzhifubufen"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"挂帐"_s);
    EXPECT_FALSE(find(u"Cmbfkfs"_s)->isEnabled());

    // Kept before saving, because a successful save moves the label on to the next bill's number.
    const QString number = billNo();
    messages.clear();
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.texts(), (QStringList{u"销售出库单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                                             u"保存成功！如要查询请通过销售出库单管理查询。"_s}));
    const auto xsd = db().first(u"select * from xsd where xsid=?"_s, {number});
    ASSERT_TRUE(xsd);
    EXPECT_EQ(xsd->text(u"xslx"), u"批发"_s);
    EXPECT_EQ(xsd->text(u"khmc"), u"王五"_s);
    EXPECT_EQ(xsd->money(u"ysje"), *Currency::parse(u"1027.5"_s));
    EXPECT_EQ(xsd->money(u"ys"), Currency(500));
    // The sold serial leaves the stock table. G1 from 甲 drops from 10 to 7, and the query names
    // the supplier because 乙 has a separate holding of the same goods. Here count() reads the
    // stored quantity itself, not a number of rows.
    EXPECT_EQ(count(u"select count(*) from spch where ch_id='A'"_s), 0);
    EXPECT_EQ(count(u"select rksl from sprkinfo where spbh='G1' and ghs='甲'"_s), 7);

    // Ready for the next bill.
    EXPECT_EQ(lines().rowCount(), 0);
    EXPECT_EQ(billNo(), today("XS") + u"0002"_s);
    // These boxes were locked by the lines and the part payment; a bill with no lines has to free
    // them again.
    for (const QString& box : {u"Cmbchck"_s, u"Cmbxslx"_s, u"Cmbfkfs"_s})
        EXPECT_TRUE(find(box)->isEnabled()) << box.toStdString();
    EXPECT_EQ(find<QComboBox>(u"Cmbkhmc"_s)->currentText(), QString());
    EXPECT_EQ(find<QComboBox>(u"Cmbxslx"_s)->currentText(), u"零售"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    EXPECT_EQ(find<QLabel>(u"Lblyishou"_s)->text(), u"0"_s);
}

// A draft line of the shown bill, as the picker leaves it.
void addDraft(Db& db, const QString& key, const QString& number, const QString& code, const QString& supplier,
              const QString& price, qint64 qty, const QString& serial = {}) {
    // The price is dereferenced without a check, so callers must pass text that parses as money.
    const Currency p = *Currency::parse(price);
    // The name, unit and origin are copied from the goods table, so an unknown code inserts no row
    // at all. The number and the key (number plus computer name) must be those of the bill on
    // screen for the line to belong to it. The amount is worked out here: 4 at 20 stores 80.
    db.exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, ch_id, ghs) "
            "select ?, ?, spbh, spmc, peijian, '黑', dw, cd, ?, ?, ?, ?, ? from kcxx where spbh=?"_s,
            {number, key, bindable(p), qty, bindable(p * qty), serial, supplier, code});
}

// Edited from the bill, a serial line takes another serial only from its
// own supplier's holding in the shipping warehouse.
TEST_F(SaleWindowTest, EditingALineKeepsItsSupplierHolding) {
    // E matches the edited line in goods and supplier and differs only in warehouse, so its
    // refusal can only be due to the warehouse.
    db().exec(u"insert into spch (ch_id, spbh, ck, ghs) values ('E', 'P1', '分仓', '甲')"_s);
    open();
    header();
    addDraft(db(), key(), billNo(), u"P1"_s, u"甲"_s, u"999"_s, 1, u"A"_s);
    lines().refresh();
    const struct {
        const char* what;
        QString serial;
        bool accepted;
    } cases[] = {
        {"another supplier's handset", u"D"_s, false},
        {"in another warehouse", u"E"_s, false},
        {"not in stock at all", u"Z"_s, false},
        {"the same holding", u"B"_s, true},
    };
    // The refused serials come first and the accepted one last, because accepting B replaces the A
    // that the refused cases expect to find still stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        modals.then([&](QDialog& d) {
            // Stock is counted per holding: A, B and C from 甲 make 3, and D from 乙 is left out.
            EXPECT_EQ(Find<QLabel>(&d, u"Lbldqkc"_s)->text(), u"3"_s);
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtxsjg"_s)->text(), u"999.00"_s);
            Type(Find(&d, u"Edtch"_s), c.serial);
            Click(Find(&d, u"Btnok"_s));
            // A refused serial leaves the dialog open for another try; only an accepted one closes
            // it.
            EXPECT_EQ(d.isVisible(), !c.accepted);
        });
        click(u"BtnEdtSP"_s);
        // No condition is needed, as this bill's single draft is the only row in the table.
        const QString stored = db().first(u"select ch_id from xsinfo"_s)->text(u"ch_id");
        if (c.accepted) {
            EXPECT_TRUE(messages.texts().isEmpty());
            EXPECT_EQ(stored, c.serial);
        } else {
            EXPECT_EQ(messages.texts(),
                      QStringList{u"您输入的串号：%1 在数据库中不存在，不能销售！"_s.arg(c.serial)});
            EXPECT_EQ(stored, u"A"_s);
        }
    }
}

// From the bill, the lines of one holding together must fit it.
TEST_F(SaleWindowTest, EditingALineWeighsTheBillsLinesOnItsHolding) {
    // Two lines of 4 and 3 draw on the same holding of 10, and the second is edited. Its old
    // quantity must not count against the new one: 4 + 6 = 10 just fits, while counting the old 3
    // as well would give 13 and refuse it.
    open();
    header();
    addDraft(db(), key(), billNo(), u"G1"_s, u"甲"_s, u"20"_s, 4);
    addDraft(db(), key(), billNo(), u"G1"_s, u"甲"_s, u"20"_s, 3);
    lines().refresh();
    lines().setCurrent(1);
    // One Yes for each press of OK, since the question about the missing serial is asked again on
    // the second try.
    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::Yes);
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lbldqkc"_s)->text(), u"10"_s);
        Type(Find(&d, u"Edtxssl"_s), u"7"_s); // 4 + 7 > 10
        Click(Find(&d, u"Btnok"_s));
        EXPECT_TRUE(d.isVisible());
        Type(Find(&d, u"Edtxssl"_s), u"6"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    click(u"BtnEdtSP"_s);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"确实不输入串号吗？"_s, u"本次销售数量与已销售数量之和不能大于当前库存数量！"_s,
                           u"确实不输入串号吗？"_s}));
    EXPECT_EQ(lines().row(1).integer(u"sl"), 6);
    // The amount follows the new quantity: 6 at 20 is 120.
    EXPECT_EQ(lines().row(1).money(u"zje"), Currency(120));
}

// The bill being entered prints with its sale type and, when the settings
// ask for it, the sales agreement; the names need only be filled in.
TEST_F(SaleWindowTest, PrintsTheBillBeingEntered) {
    // The report files and both settings are put in place before the window opens, so they are
    // there whenever it reads them.
    program.copyReports();
    WriteBaseSet(db(), u"IsPrintSell", 1);
    WriteBaseSet(db(), u"Sellxyinfo", u"七日包换"_s);
    open();
    // 路人 is not a registered customer. Finishing the bill would refuse the name, but printing
    // accepts it.
    header(u"路人"_s);
    find<QComboBox>(u"Cmbxslx"_s)->setCurrentIndex(1);
    addDraft(db(), key(), billNo(), u"P1"_s, u"甲"_s, u"950"_s, 1, u"A"_s);
    // Repeats serial A on purpose: the duplicate has to stop printing before any preview opens.
    addDraft(db(), key(), billNo(), u"P1"_s, u"甲"_s, u"950"_s, 1, u"A"_s);
    lines().refresh();
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"选择的销售商品中有重复串号：A，请检查！"_s});
    EXPECT_TRUE(modals.opened().isEmpty());

    // Only the newest line, the one with the highest id, is changed, which leaves A and B as
    // distinct serials.
    db().exec(u"update xsinfo set ch_id='B' where id=(select max(id) from xsinfo)"_s);
    lines().refresh();
    find<QComboBox>(u"Cmbfkfs"_s)->setCurrentIndex(1);
    // The collected amount is set directly on the label, without going through the part-payment
    // dialog. With two handsets at 950 the report must show 1900.00 due, 100.00 received and
    // 1800.00 open.
    find<QLabel>(u"Lblyishou"_s)->setText(u"100"_s);
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        Report& r = preview->report();
        EXPECT_EQ(r.memoText(u"Meo_xsdh"), billNo());
        EXPECT_EQ(r.memoText(u"Meo_khmc"), u"路人"_s);
        EXPECT_EQ(r.memoText(u"Meo_xslx"), u"批发"_s);
        EXPECT_EQ(r.memoText(u"Meosellxy"), u"七日包换"_s);
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"壹仟玖佰元整"_s);
        EXPECT_EQ(r.memoText(u"Meo_ysje"), u"1900.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_ys"), u"100.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_wsje"), u"1800.00"_s);
    });
    messages.clear();
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
    EXPECT_TRUE(messages.shown().isEmpty());
}

// A fast typist's keys after Enter go where Enter sends the focus, however
// busy the window is with leaving the box: here another computer holds the
// file for a moment, so the lookup of what was typed waits, and the keys
// come from the window system behind the Enter, as they were typed.
// They once stayed in that box, the next one left empty. The bill frame and
// the point of sale walk their headers each in their own way.
TEST_F(SaleWindowTest, KeysTypedBehindEnterGoWhereTheFocusWent) {
    WriteBaseSet(db(), u"isprint_pos", 0);
    const struct {
        const char* what;
        std::function<QDialog*()> make;
        QString from, typed, located, to;
    } cases[] = {
        {"sales-out bill", [] { return new Tfrmxsck; }, u"Cmbkhmc"_s, u"WW"_s, u"王五"_s, u"Cmbchck"_s},
        {"point of sale", [] { return new Tfrmxsck_pos; }, u"Cmbchck"_s, u"ZC"_s, u"总仓"_s, u"Cmbjsr"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> w(c.make());
        ShowActive(w.get());
        auto* from = Find<QComboBox>(w.get(), c.from);
        from->setFocus();
        Type(from, c.typed);
        // Judged before the other computer starts: a thread is never left running.
        QWidget* typedInto = QApplication::focusWidget();
        // The focus may sit on the line edit inside the combo box, so a child of the box is
        // accepted as well as the box itself.
        ASSERT_TRUE(typedInto == from || from->isAncestorOf(typedInto));

        std::promise<void> held;
        // Plays the other computer over its own connection: it takes the exclusive lock, signals
        // that it has it, and keeps it for 300 ms. The lock goes when the transaction leaves scope
        // at the end of the thread.
        std::thread otherComputer([other = db().another(), &held] {
            const Transaction exclusive(*other, Transaction::Lock::Exclusive);
            other->awaitWrites();
            held.set_value();
            QThread::msleep(300);
        });
        // Without this wait the keys could be handled before the lock is taken, and the lookup
        // would have nothing to wait for.
        held.get_future().wait();
        const std::pair<int, QString> keys[] = {{Qt::Key_Return, u"\r"_s}, {Qt::Key_Z, u"z"_s}, {Qt::Key_S, u"s"_s}};
        // The events are addressed to the window and not to a box, so the receiver is settled only
        // when each key is delivered. That is what lets Z and S follow the focus that Enter moves.
        for (const auto& [key, text] : keys)
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                WindowSystemKey(w->windowHandle(), type, key, Qt::NoModifier, text);
        Settle();
        otherComputer.join();
        // A second round of event handling, for whatever could finish only once the lock was
        // released.
        Settle();

        auto* to = Find<QComboBox>(w.get(), c.to);
        EXPECT_EQ(from->currentText(), c.located);
        // No Enter follows these two keys, so the text stays as typed and is not looked up.
        EXPECT_EQ(to->currentText(), u"zs"_s);
        EXPECT_TRUE(to == QApplication::focusWidget() || to->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        messages.answer(Msg::Answer::Yes);
        w->close();
        Settle();
    }
}

// The header typed ahead of a busy window ends as typed slowly: each name
// looked up in its own box, the next one's keys in the next box (the
// handler's box was once left empty). A handler is found by its exact code,
// so "zs" stays as typed.
TEST_F(SaleWindowTest, AHeaderTypedInABurstEndsAsTypedSlowly) {
    // Each window is run twice, first slowly and then in a burst, against the same expected
    // values, so the slow run serves as the yardstick. In the sales-out bill, w w Return must
    // become 王五, z c Return must become 总仓, and the focus must end on the payment mode.
    WriteBaseSet(db(), u"isprint_pos", 0);
    const struct {
        const char* what;
        std::function<QDialog*()> make;
        QString from, keys, located, nextBox, next, to;
    } cases[] = {
        {"sales-out bill", [] { return new Tfrmxsck; }, u"Cmbkhmc"_s, u"w w Return z c Return"_s, u"王五"_s,
         u"Cmbchck"_s, u"总仓"_s, u"Cmbfkfs"_s},
        {"point of sale", [] { return new Tfrmxsck_pos; }, u"Cmbchck"_s, u"z c Return z s Return"_s, u"总仓"_s,
         u"Cmbjsr"_s, u"zs"_s, u"Edtbz"_s},
    };
    for (const auto& c : cases)
        for (const bool burst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (burst ? ", in a burst" : ", slowly"));
            std::unique_ptr<QDialog> w(c.make());
            ShowActive(w.get());
            auto* from = Find<QComboBox>(w.get(), c.from);
            from->setFocus();
            {
                KeyTypist typist;
                const QStringList keys = c.keys.split(u' ');
                if (burst)
                    typist.inBurst(keys);
                else
                    typist.slowly(keys);
                EXPECT_TRUE(typist.boxes().isEmpty()) << typist.boxes().join(u'|').toStdString();
            }
            // The Yes for closing comes from a separate script, created only after the typist's
            // block has ended.
            MsgScript closing;
            closing.answer(Msg::Answer::Yes);
            EXPECT_EQ(from->currentText(), c.located);
            EXPECT_EQ(Find<QComboBox>(w.get(), c.nextBox)->currentText(), c.next);
            QWidget* focus = w->focusWidget();
            // The object name is matched on the focused widget or its parent, because an editable
            // combo box hands the focus to its unnamed inner line edit, while a plain edit such as
            // Edtbz holds it itself.
            EXPECT_TRUE(focus && (focus->objectName() == c.to || focus->parentWidget()->objectName() == c.to))
                << (focus ? focus->objectName().toStdString() : "no focus");
            w->close();
            Settle();
        }
}

} // namespace
