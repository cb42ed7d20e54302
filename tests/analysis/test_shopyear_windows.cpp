// A year of a small shop driven through the real windows, opened from the
// registry as the main window opens them: every bill kind entered through
// its picker and line dialogs, settled from the books and the bill lists,
// removed from the lists. The shop's invariants and the file's integrity
// are checked after every step, so a window that writes wrongly shows at
// the step that did it; any warning or error shown fails the step.
#include "analysis/logic/invariants.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/db/dataset.h"
#include "kit/ui/numberbox.h"
#include "masterdata/listwindow.h"
#include "purchase/billframe.h"
#include "repair/frmwxsl_js.h"
#include "repair/frmwxsl_sf.h"
#include "repair/frmwxsl_sl.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const int Year = 2025;
const QString Store = u"总仓"_s;
const QString Branch = u"分仓"_s;
const QString Supplier = u"甲"_s;
const QString Customer = u"王五"_s;
const QString Clerk = u"张三"_s;

QDate day(int month, int d) {
    return QDate(Year, month, d);
}

// Presses a key on whatever control of the window has the focus, as the
// keyboard would.
void press(QWidget* window, int key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    Settle();
}

void setCombo(QWidget* root, const QString& name, const QString& text) {
    Find<QComboBox>(root, name)->setEditText(text);
}

void chooseItem(QWidget* root, const QString& name, const QString& text) {
    auto* box = Find<QComboBox>(root, name);
    box->setCurrentIndex(box->findText(text));
}

// Makes the row of `rows` whose `column` holds `value` current.
bool selectRow(DataSet& rows, const QString& column, const QString& value) {
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.row(i).text(column) == value) {
            rows.setCurrent(i);
            return true;
        }
    ADD_FAILURE() << "no row with " << column.toStdString() << " = " << value.toStdString();
    return false;
}

// Picker steps: the upper grid's rows whose columns hold the values are
// chosen one by one (each entry dialog takes the next step of the script),
// then the picker is closed by OK.
using Match = QList<std::pair<QString, QString>>;
ModalScript::Step pickRows(QList<Match> rows, bool widenDates = false) {
    return [rows, widenDates](QDialog& picker) {
        if (widenDates) {
            Find<QDateEdit>(&picker, u"DT1"_s)->setDate(QDate(2000, 1, 1));
            Click(Find(&picker, u"Btnsearch"_s));
        }
        DataSet& goods = *DM->FDQuery8;
        for (const Match& m : rows) {
            int found = -1;
            for (int i = 0; i < goods.rowCount() && found < 0; ++i) {
                bool all = true;
                for (const auto& [column, value] : m)
                    all = all && goods.row(i).text(column) == value;
                if (all)
                    found = i;
            }
            if (found < 0) {
                ADD_FAILURE() << "picker has no row " << m.value(0).second.toStdString();
                continue;
            }
            goods.setCurrent(found);
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
        }
        Click(Find(&picker, u"Btnok"_s));
    };
}

// An entry dialog: the boxes typed, the serials ticked, OK pressed.
ModalScript::Step fill(QList<std::pair<QString, QString>> boxes, QStringList ticked = {}) {
    return [boxes, ticked](QDialog& d) {
        for (const auto& [name, text] : boxes)
            Type(Find(&d, name), text);
        if (!ticked.isEmpty()) {
            auto* list = Find<QListWidget>(&d, u"CheckList"_s);
            for (int i = 0; i < list->count(); ++i)
                if (ticked.contains(list->item(i)->text()))
                    list->item(i)->setCheckState(Qt::Checked);
        }
        Click(Find(&d, u"Btnok"_s));
    };
}

// The part-payment dialog of a bill: the amount, OK.
ModalScript::Step part(QString amount) {
    return fill({{u"Edtbenci"_s, amount}});
}

// A settle dialog: a handler, the amount (or the open rest it proposes), OK.
ModalScript::Step settleWith(QString amountBox, QString amount = {}) {
    return [amountBox, amount](QDialog& d) {
        Find<QComboBox>(&d, u"Cmbjsr"_s)->setCurrentIndex(0);
        if (!amount.isEmpty())
            Find<QLineEdit>(&d, amountBox)->setText(amount);
        Click(Find(&d, u"Btnok"_s));
    };
}

// Suppliers 甲 and 乙, customer 王五, warehouses 总仓 and 分仓, employees
// 张三 and 李四. Phone P1 (serials, commission on every sale) and earphones
// G1, nothing in stock yet.
class ShopYearWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEveryWindow();
        db().execScript(uR"(
            insert into ghsxx (ghsmc, pyjm) values ('甲', 'J'), ('乙', 'Y');
            insert into khxx (khmc, pyjm) values ('王五', 'WW');
            insert into ckxx (ckmc, pyjm) values ('总仓', 'ZC'), ('分仓', 'FC');
            insert into ygxx (gh, xm, pyjm, zw, rzrq, jbgz, btgz) values
                ('0001', '张三', 'ZS', '店长', '2024-01-02', 3000, 200),
                ('0002', '李四', 'LS', '店员', '2024-01-02', 2500, 0);
            insert into ys (ysmc, pyjm) values ('黑', 'H');
            insert into wxgzlx (gzmc, pyjm) values ('屏碎', 'PS');
            insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, kcsl, jj, cbj, zjjj, sj, pfj, bxsj, gdtc, sjtc, lrtc)
                values ('P1', '手机甲', 'SJJ', '充电器', '台', '深圳', 0, 800, null, 0, 999, 950, 12, 5, 1, 10),
                       ('G1', '耳机', 'EJ', '', '个', '东莞', 0, 6, null, 0, 20, 15, 0, 0, 1, 0);
        )"_s);
        // No ticket printer here.
        WriteBaseSet(db(), u"isprint_pos", 0);
        program.copyReports();
    }

    Db& db() { return program.db(); }

    // The window as the main menu opens it, through the registry.
    QDialog& open(const QString& className) {
        window.reset(CreateWindow(className, nullptr));
        if (!window)
            throw std::logic_error("not registered: " + className.toStdString());
        window->show();
        window->activateWindow();
        Settle();
        return *window;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    void click(const QString& name) { Click(find(name)); }
    DataSet& listed() { return dynamic_cast<ListWindow&>(*window).list(); }

    // Runs one step and checks the shop after it: no warning, error or
    // unexpected message was shown, the saves said so, the data keeps its
    // rules and the file is sound.
    void step(const QString& name, const std::function<void()>& run, const QStringList& said = {}) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        run();
        window.reset();
        // Questions are answered Yes; any other message is one the step expects.
        for (const Msg::Record& m : messages.shown()) {
            EXPECT_TRUE(m.icon != Msg::Icon::Warning && m.icon != Msg::Icon::Error) << m.text.toStdString();
            EXPECT_TRUE(m.buttons != Msg::Buttons::Ok || said.contains(m.text)) << m.text.toStdString();
        }
        for (const QString& text : said)
            EXPECT_TRUE(messages.texts().contains(text))
                << text.toStdString() << " not in: " << messages.texts().join(u" | "_s).toStdString();
        EXPECT_TRUE(modals.done()) << "dialogs left unshown after "
                                   << modals.opened().join(u',').toStdString();
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
        EXPECT_EQ(db().scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        ++steps;
    }

    // ---- bills entered through their windows; each returns its number ----

    // A bill window: its class, its date box and number label, the header
    // boxes with what they take.
    struct Bill {
        QString window, date, number;
        QList<std::pair<QString, QString>> header;
    };
    // Opens the window on `date` with its header filled and adds the goods:
    // the picker step, then one entry dialog step a line. The number shown.
    QString enterBill(const Bill& b, const QDate& date, ModalScript::Step picker,
                      const QList<ModalScript::Step>& entries) {
        open(b.window);
        find<QDateEdit>(b.date)->setDate(date);
        for (const auto& [box, text] : b.header)
            setCombo(window.get(), box, text);
        modals.then(std::move(picker));
        for (const ModalScript::Step& e : entries)
            modals.then(e);
        click(u"BtnAddSP"_s);
        return find<QLabel>(b.number)->text();
    }
    // Part paid now through the part-payment dialog, or the rest on account
    // by the mode box; then the bill saved.
    void finishBill(const QString& partPaid = {}, const QString& onAccountBox = {}) {
        // The operator typed the remark last.
        if (auto* bill = dynamic_cast<BillFrame*>(window.get()))
            find(bill->config().remarkName)->setFocus();
        if (!partPaid.isEmpty()) {
            modals.then(part(partPaid));
            click(u"Btnzhifubufen"_s);
        }
        if (!onAccountBox.isEmpty())
            chooseItem(window.get(), onAccountBox, u"挂帐"_s);
        click(u"BtnSure"_s);
    }

    QString receive(const QDate& date, const QStringList& serials, const QString& accessories,
                    const QString& paidNow) {
        // Without accessories only the phones are received.
        const bool both = !accessories.isEmpty();
        QList<Match> goods{{{u"spbh"_s, u"P1"_s}}};
        QList<ModalScript::Step> entries{fill({{u"Edtjhjg"_s, u"800"_s}, {u"MeoCh"_s, serials.join(u'\n')}})};
        if (both) {
            goods << Match{{u"spbh"_s, u"G1"_s}};
            entries << fill({{u"Edtjhjg"_s, u"6"_s}, {u"Edtjhsl"_s, accessories}});
        }
        const QString no = enterBill({u"Tfrmcgrk"_s,
                                      u"DTrkrq"_s,
                                      u"Lblrkdh"_s,
                                      {{u"Cmbgys"_s, Supplier}, {u"Cmbshck"_s, Store}, {u"Cmbjsr"_s, Clerk}}},
                                     date, pickRows(goods), entries);
        EXPECT_EQ(DM->FDQuery1->rowCount(), serials.size() + (both ? 1 : 0)); // a line a serial
        finishBill(paidNow);
        return no;
    }

    QString returnToSupplier(const QDate& date, const QString& serial, const QString& accessories) {
        const QString no = enterBill({u"Tfrmcgth"_s,
                                      u"DTthrq"_s,
                                      u"Lblthdh"_s,
                                      {{u"Cmbgys"_s, Supplier}, {u"Cmbthck"_s, Store}, {u"Cmbjsr"_s, Clerk}}},
                                     date, pickRows({{{u"spbh"_s, u"P1"_s}}, {{u"spbh"_s, u"G1"_s}}}),
                                     {fill({{u"Edtthjg"_s, u"800"_s}}, {serial}),
                                      fill({{u"Edtthjg"_s, u"6"_s}, {u"Edtthsl"_s, accessories}})});
        finishBill({}, u"Cmbtkfs"_s);
        return no;
    }

    QString sell(const QDate& date, const QString& serial, const QString& accessories,
                 const QString& paidNow) {
        const QString no =
            enterBill({u"Tfrmxsck"_s,
                       u"DTxsrq"_s,
                       u"Lblxsdh"_s,
                       {{u"Cmbkhmc"_s, Customer}, {u"Cmbchck"_s, Store}, {u"Cmbjsr"_s, Clerk}}},
                      date,
                      pickRows({{{u"spbh"_s, u"P1"_s}, {u"ghs"_s, Supplier}},
                                {{u"spbh"_s, u"G1"_s}, {u"ghs"_s, Supplier}}}),
                      {fill({{u"Edtxsjg"_s, u"999"_s}}, {serial}),
                       fill({{u"Edtxsjg"_s, u"20"_s}, {u"Edtxssl"_s, accessories}})});
        finishBill(paidNow);
        return no;
    }

    // The point of sale: the serials typed into the entry box, Enter.
    void posEnter(const QString& entry) {
        Type(find(u"Edtch"_s), entry);
        press(window.get(), Qt::Key_Return);
    }
    void posHeader() {
        setCombo(window.get(), u"Cmbkhmc"_s, Customer);
        setCombo(window.get(), u"Cmbchck"_s, Store);
        setCombo(window.get(), u"Cmbjsr"_s, Clerk);
    }
    void posCheckout() {
        modals.then([](QDialog& d) {
            Type(Find(&d, u"Edtshishou"_s), u"5000"_s);
            press(&d, Qt::Key_F5);
        });
        press(window.get(), Qt::Key_F8);
    }
    // Closes the point of sale as the operator does, nothing left on it.
    void posClose() {
        EXPECT_EQ(DM->FDQy_Temp->rowCount(), 0);
        window->close();
        Settle();
    }

    QString takeBack(const QDate& date, const QString& serial, const QString& accessories) {
        const QString no =
            enterBill({u"Tfrmxsth"_s,
                       u"DTtsrq"_s,
                       u"Lbltsdh"_s,
                       {{u"Cmbkhmc"_s, Customer}, {u"Cmbshck"_s, Store}, {u"Cmbjsr"_s, Clerk}}},
                      date, pickRows({{{u"spbh"_s, u"P1"_s}, {u"ch_id"_s, serial}}, {{u"spbh"_s, u"G1"_s}}}),
                      {fill({{u"Edttsdj"_s, u"999"_s}}), fill({{u"Edttssl"_s, accessories}})});
        finishBill({}, u"Cmbfkfs"_s);
        return no;
    }

    QString transfer(const QDate& date, const QString& serial, const QString& accessories) {
        const QString no = enterBill({u"Tfrmkcdb"_s,
                                      u"DTdbrq"_s,
                                      u"Lbldbdh"_s,
                                      {{u"Cmbdcck"_s, Store}, {u"Cmbdrck"_s, Branch}, {u"Cmbjsr"_s, Clerk}}},
                                     date, pickRows({{{u"spbh"_s, u"P1"_s}}, {{u"spbh"_s, u"G1"_s}}}),
                                     {fill({}, {serial}), fill({{u"Edtdbsl"_s, accessories}})});
        finishBill();
        return no;
    }

    // Counts the earphones of 甲 in the store one short of the book.
    QString stocktake(const QDate& date) {
        const qint64 book =
            db().count(u"select rksl from sprkinfo where spbh='G1' and ck=? and ghs=?"_s, {Store, Supplier});
        const QString no = enterBill(
            {u"Tfrmkcpd"_s, u"DTpdrq"_s, u"Lblpddh"_s, {{u"Cmbpdck"_s, Store}, {u"Cmbpdr"_s, Clerk}}}, date,
            pickRows({{{u"spbh"_s, u"G1"_s}, {u"ghs"_s, Supplier}}}), {[book](QDialog& d) {
                auto* box = Find<NumberBox>(&d, u"Edtpdsl"_s);
                box->clear();
                Type(box, QString::number(book - 1));
                Click(Find(&d, u"Btnok"_s));
            }});
        finishBill();
        return no;
    }

    // Settles `billNo` from a book or a bill list with the settle dialog.
    void settleFrom(const QString& window_, const QString& key, const QString& billNo, const QString& tool,
                    const QString& amountBox, const QString& amount = {}) {
        open(window_);
        ASSERT_TRUE(selectRow(listed(), key, billNo));
        modals.then(settleWith(amountBox, amount));
        click(tool);
    }

    // Removes `billNo` from its list after the question.
    void removeFrom(const QString& window_, const QString& table, const QString& key, const QString& billNo) {
        open(window_);
        ASSERT_TRUE(selectRow(listed(), key, billNo));
        click(u"TBtnDelete"_s);
        EXPECT_EQ(left(table, key, billNo), -1) << billNo.toStdString();
    }

    // What is still open on the bill: its `column` in `table`, -1 when gone.
    qint64 left(const QString& table, const QString& key, const QString& billNo, const QString& column = {}) {
        const auto r = db().first(
            u"select %1 as v from %2 where %3=?"_s.arg(column.isEmpty() ? u"0"_s : column, table, key),
            {billNo});
        return r ? r->integer(u"v") : -1;
    }

    // A price-protection or rebate bill of phone P1 with its line; its
    // picker looks back over every date.
    QString ppBill(const QString& cls, const QString& numberLabel, const QString& party, const QDate& date,
                   ModalScript::Step line) {
        return enterBill({cls,
                          u"DTkdrq"_s,
                          numberLabel,
                          {{party, party == u"Cmbghs"_s ? Supplier : Customer}, {u"Cmbjsr"_s, Clerk}}},
                         date, pickRows({{{u"spbh"_s, u"P1"_s}}}, true), {std::move(line)});
    }

    void payroll(int month) {
        open(u"Tfrmyggz"_s);
        modals.then([month](QDialog& d) {
            Find<QDateEdit>(&d, u"DTDate"_s)->setDate(day(month, 1));
            Find<QSpinBox>(&d, u"Speyufen"_s)->setValue(month);
            Click(Find(&d, u"BtnOk"_s));
        });
        click(u"TBtnBuildGzb"_s);
        // The month's pay credits each employee with the commission rows of
        // the month, and those agree with the ranking of its days.
        const QString yf = day(month, 1).toString(u"yyyy-MM"_s);
        EXPECT_EQ(CheckCommissionAgreement(db(), yf).join(u'\n').toStdString(), "");
        for (const Row& r :
             db().query(u"select y.xm, coalesce(i.tcje,0) as pay, (select coalesce(sum(ztcje),0) "
                        u"from ygz_tc_info t where t.yf=? and t.jsr=y.xm) as rows "
                        u"from ygxx y left join ygz_info i on i.gh=y.gh and i.yf=?"_s,
                        {yf, yf})
                 .rows)
            EXPECT_EQ(r.money(u"pay"), r.money(u"rows"))
                << yf.toStdString() << ' ' << r.text(u"xm").toStdString();
        EXPECT_EQ(db().count(u"select count(*) from ygz_info where yf=?"_s, {yf}), 2);
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<QDialog> window;
    int steps = 0;
};

const QString Saved = u"保存成功！如要查询请通过%1管理查询。"_s;

// After a save the focus is where the next bill starts, the first box of the
// window's tab order, and not where the operator left the last bill: the next
// customer's code typed into the remark of a sales return was once lost
// there. Every bill window of the shared bill frame, each finished from its
// remark box.
TEST_F(ShopYearWindowsTest, AfterEverySaveTheFocusIsWhereTheNextBillStarts) {
    const auto ppFinished = [this](const QString& cls, const QString& number, const QString& party,
                                   const QList<std::pair<QString, QString>>& line, const QString& onAccountBox) {
        ppBill(cls, number, party, day(1, 10), fill(line));
        finishBill({}, onAccountBox);
    };
    const struct {
        const char* bill;
        QString start;
        std::function<void()> enter;
    } bills[] = {
        {"receipt", u"Cmbgys"_s,
         [&] { receive(day(1, 3), {u"01A"_s, u"01B"_s, u"01C"_s, u"01D"_s}, u"5"_s, {}); }},
        {"purchase return", u"Cmbgys"_s, [&] { returnToSupplier(day(1, 4), u"01D"_s, u"1"_s); }},
        // Two sales: the customer keeps one for the price protection below.
        {"sales-out", u"Cmbkhmc"_s,
         [&] {
             sell(day(1, 5), u"01C"_s, u"1"_s, {});
             window.reset();
             sell(day(1, 5), u"01A"_s, u"1"_s, {});
         }},
        {"sales return", u"Cmbkhmc"_s, [&] { takeBack(day(1, 6), u"01A"_s, u"1"_s); }},
        {"transfer", u"Cmbdcck"_s, [&] { transfer(day(1, 7), u"01B"_s, u"1"_s); }},
        {"stocktaking", u"Cmbpdck"_s, [&] { stocktake(day(1, 8)); }},
        {"supplier price protection", u"Cmbghs"_s,
         [&] {
             ppFinished(u"Tfrmghsjb"_s, u"Lbljbdh"_s, u"Cmbghs"_s, {{u"Edtxjj"_s, u"750"_s}, {u"Edtjbsl"_s, u"1"_s}},
                        u"Cmbtkfs"_s);
         }},
        {"supplier rebate", u"Cmbghs"_s,
         [&] {
             ppFinished(u"Tfrmghsfl"_s, u"Lblfldh"_s, u"Cmbghs"_s, {{u"Edtflsl"_s, u"1"_s}, {u"Edtfldj"_s, u"5"_s}},
                        u"Cmbtkfs"_s);
         }},
        {"customer price protection", u"Cmbkhmc"_s,
         [&] { ppFinished(u"Tfrmkhjb"_s, u"Lbljbdh"_s, u"Cmbkhmc"_s, {{u"Edtxsj"_s, u"949"_s}}, u"Cmbfkfs"_s); }},
        {"customer rebate", u"Cmbkhmc"_s,
         [&] {
             ppFinished(u"Tfrmkhfl"_s, u"Lblfldh"_s, u"Cmbkhmc"_s, {{u"Edtflsl"_s, u"1"_s}, {u"Edtfldj"_s, u"5"_s}},
                        u"Cmbfkfs"_s);
         }},
    };
    for (const auto& b : bills) {
        SCOPED_TRACE(b.bill);
        messages.clear();
        b.enter();
        EXPECT_TRUE(messages.texts().join(u'|').contains(u"保存成功"_s)) << messages.texts().join(u'|').toStdString();
        // The box itself, or the edit inside it.
        QWidget* focus = window->focusWidget();
        while (focus && (focus->objectName().isEmpty() || focus->objectName().startsWith(u"qt_"_s)))
            focus = focus->parentWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), b.start);
        window.reset();
    }
}
const QString Removed = u"单据删除成功！"_s;

TEST_F(ShopYearWindowsTest, AYearOfTheShopThroughItsWindowsKeepsItSound) {
    QElapsedTimer clock;
    clock.start();
    QString receipt, purchaseReturn, sale, salesReturn, move, count;
    QString supplierPp, supplierRebate, customerPp, customerRebate, lateReceipt;

    // Month 1: every kind once.
    step(u"receipt with serials"_s,
         [&] {
             receipt =
                 receive(day(1, 3), {u"01A"_s, u"01B"_s, u"01C"_s, u"01D"_s, u"01E"_s}, u"20"_s, u"1000"_s);
         },
         {Saved.arg(u"采购入库单"_s)});
    step(u"purchase return"_s, [&] { purchaseReturn = returnToSupplier(day(1, 4), u"01E"_s, u"2"_s); },
         {Saved.arg(u"采购退货单"_s)});
    step(u"sales-out bill"_s, [&] { sale = sell(day(1, 5), u"01A"_s, u"3"_s, u"500"_s); },
         {Saved.arg(u"销售出库单"_s)});
    step(u"point of sale with a held order"_s,
         [&] {
             open(u"Tfrmxsck_pos"_s);
             posHeader();
             posEnter(u"01B"_s);
             press(window.get(), Qt::Key_F6);
             posHeader();
             posEnter(u"01C"_s);
             posEnter(u"G1"_s);
             posCheckout();
             modals.then([](QDialog& d) {
                 ASSERT_EQ(DM->FDQuery7->rowCount(), 1);
                 DM->FDQuery7->setCurrent(0);
                 press(&d, Qt::Key_Return);
             });
             press(window.get(), Qt::Key_F7);
             posCheckout();
             posClose();
             EXPECT_EQ(db().count(u"select count(*) from xsd where xsid<>?"_s, {sale}), 2);
         },
         {u"挂单成功！"_s, Saved.arg(u"销售出库单"_s)});
    step(u"sales return"_s, [&] { salesReturn = takeBack(day(1, 6), u"01A"_s, u"1"_s); },
         {Saved.arg(u"销售退货单"_s)});
    step(u"transfer"_s, [&] { move = transfer(day(1, 7), u"01D"_s, u"2"_s); }, {Saved.arg(u"库存调拨单"_s)});
    step(u"stocktaking"_s, [&] { count = stocktake(day(1, 8)); }, {Saved.arg(u"库存盘点单"_s)});

    step(u"settlements from the books"_s,
         [&] {
             settleFrom(u"Tfrmghsyfk"_s, u"rkid"_s, receipt, u"TBtnFukuan"_s, u"Edtbcfk"_s, u"500"_s);
             settleFrom(u"Tfrmghsysk"_s, u"djid"_s, purchaseReturn, u"TBtnShouKuan"_s, u"Edtbctk"_s,
                        u"100"_s);
             settleFrom(u"Tfrmkhysk"_s, u"xsid"_s, sale, u"TBtnShoukuan"_s, u"Edtbcsk"_s, u"100"_s);
             settleFrom(u"Tfrmkhytk"_s, u"djid"_s, salesReturn, u"BtnFukuan"_s, u"Edtbcfk"_s, u"100"_s);
         },
         {u"本次付款操作成功！"_s, u"本次退款操作成功！"_s, u"本次收款操作成功！"_s});
    step(u"settlements from the bill lists"_s,
         [&] {
             settleFrom(u"Tfrmcgrk_manage"_s, u"rkid"_s, receipt, u"TBtnFukuan"_s, u"Edtbcfk"_s);
             settleFrom(u"Tfrmcgth_manage"_s, u"thid"_s, purchaseReturn, u"TBtnTuikuan"_s, u"Edtbctk"_s);
             settleFrom(u"Tfrmxsck_manage"_s, u"xsid"_s, sale, u"TBtnShouKuan"_s, u"Edtbcsk"_s);
             settleFrom(u"Tfrmxsth_manage"_s, u"tsid"_s, salesReturn, u"TBtnfukuan"_s, u"Edtbcfk"_s);
             EXPECT_EQ(left(u"rkd"_s, u"rkid"_s, receipt, u"wfje"_s), 0);
             EXPECT_EQ(left(u"thd"_s, u"thid"_s, purchaseReturn, u"wtje"_s), 0);
             EXPECT_EQ(left(u"xsd"_s, u"xsid"_s, sale, u"wsje"_s), 0);
             EXPECT_EQ(left(u"xsthd"_s, u"tsid"_s, salesReturn, u"wfje"_s), 0);
         },
         {u"本次付款操作成功！"_s, u"本次退款操作成功！"_s, u"本次收款操作成功！"_s});

    step(u"price protection and rebate from the supplier"_s,
         [&] {
             supplierPp = ppBill(u"Tfrmghsjb"_s, u"Lbljbdh"_s, u"Cmbghs"_s, day(1, 10),
                                 fill({{u"Edtxjj"_s, u"750"_s}, {u"Edtjbsl"_s, u"2"_s}}));
             finishBill(u"10"_s);
             supplierRebate = ppBill(u"Tfrmghsfl"_s, u"Lblfldh"_s, u"Cmbghs"_s, day(1, 10),
                                     fill({{u"Edtflsl"_s, u"3"_s}, {u"Edtfldj"_s, u"12.5"_s}}));
             finishBill({}, u"Cmbtkfs"_s);
             settleFrom(u"Tfrmghsjb_fl_manage"_s, u"djid"_s, supplierPp, u"TBtnTuikuan"_s, u"Edtbctk"_s);
             EXPECT_EQ(db().count(u"select count(*) from ghsytk where djid=? and wtje=0"_s, {supplierPp}), 1);
         },
         {u"保存成功！如要查询请通过供货商价保返利综合记录查询。"_s, u"本次退款操作成功！"_s});
    step(u"price protection and rebate to the customer"_s,
         [&] {
             customerPp = ppBill(u"Tfrmkhjb"_s, u"Lbljbdh"_s, u"Cmbkhmc"_s, day(1, 11),
                                 fill({{u"Edtxsj"_s, u"949"_s}}));
             finishBill({}, u"Cmbfkfs"_s);
             customerRebate = ppBill(u"Tfrmkhfl"_s, u"Lblfldh"_s, u"Cmbkhmc"_s, day(1, 11),
                                     fill({{u"Edtflsl"_s, u"1"_s}, {u"Edtfldj"_s, u"20"_s}}));
             finishBill({}, u"Cmbfkfs"_s);
             settleFrom(u"Tfrmkhjb_fl_manage"_s, u"djid"_s, customerPp, u"TBtnFukuan"_s, u"Edtbcfk"_s,
                        u"20"_s);
         },
         {u"保存成功！如要查询请通过客户价保返利综合记录查询。"_s, u"本次付款操作成功！"_s});

    step(u"repair of a phone sold at the point of sale"_s,
         [&] {
             open(u"Tfrmwxsl"_s);
             modals.then([](QDialog& d) {
                 Type(Find(&d, u"Edtch"_s), u"01C"_s);
                 dynamic_cast<Tfrmwxsl_sl&>(d).lookUpSerial();
                 EXPECT_EQ(Find<QLabel>(&d, u"Lblkhmc"_s)->text(), Customer);
                 Find<QListWidget>(&d, u"CheckListGz"_s)->item(0)->setCheckState(Qt::Checked);
                 Click(Find(&d, u"BitBtn1"_s));
                 setCombo(&d, u"Cmbjsr"_s, Clerk);
                 Find<NumberBox>(&d, u"Edtysfy"_s)->setText(u"50"_s);
                 Click(Find(&d, u"Btnok"_s));
             });
             click(u"TBtnWxsl"_s);
             modals.then([](QDialog& d) {
                 setCombo(&d, u"Cmbjsr"_s, u"李四"_s);
                 Find<NumberBox>(&d, u"Edtwxfy"_s)->setText(u"80"_s);
                 dynamic_cast<Tfrmwxsl_sf&>(d).save();
             });
             click(u"TBtnWxsf"_s);
             modals.then([](QDialog& d) {
                 setCombo(&d, u"Cmbqjjsr"_s, Clerk);
                 dynamic_cast<Tfrmwxsl_js&>(d).settle();
             });
             click(u"TBtnQjjs"_s);
             EXPECT_EQ(
                 db().count(u"select count(*) from wxd where ch_id='01C' and wxzt='取机' and wxzfy=80"_s), 1);
         },
         {u"本店售出手机维修受理成功！"_s, u"该笔维修收费记录保存完毕！"_s});
    step(u"a receipt to be taken back whole"_s,
         [&] {
             lateReceipt = receive(day(1, 20), {u"01X"_s, u"01Y"_s}, {}, {});
         },
         {Saved.arg(u"采购入库单"_s)});
    step(u"pay of the month"_s, [&] { payroll(1); }, {u"操作成功！"_s});

    step(u"removals from the lists"_s,
         [&] {
             removeFrom(u"Tfrmcgrk_manage"_s, u"rkd"_s, u"rkid"_s, lateReceipt);
             removeFrom(u"Tfrmkhjb_fl_manage"_s, u"khjbfldtemp"_s, u"djid"_s, customerRebate);
             removeFrom(u"Tfrmkhjb_fl_manage"_s, u"khjbfldtemp"_s, u"djid"_s, customerPp);
             removeFrom(u"Tfrmghsjb_fl_manage"_s, u"ghsjbfldtemp"_s, u"djid"_s, supplierRebate);
             removeFrom(u"Tfrmghsjb_fl_manage"_s, u"ghsjbfldtemp"_s, u"djid"_s, supplierPp);
         },
         {Removed});
    // A removal is judged by the bills saved after it, whatever their dates:
    // the count, saved after the transfer, moved the earphones the transfer
    // took from the store, so the transfer stays; the count, saved last of
    // them, goes (the point of sale, dated today, was saved before it).
    {
        messages.clear();
        open(u"Tfrmkcdb_manage"_s);
        ASSERT_TRUE(selectRow(listed(), u"dbid"_s, move));
        click(u"TBtnDelete"_s);
        window.reset();
        EXPECT_TRUE(messages.texts().join(u'|').contains(u"的出入库业务，不能删除本单据！"_s))
            << messages.texts().join(u'|').toStdString();
        EXPECT_NE(left(u"dbd"_s, u"dbid"_s, move), -1);
        messages.clear();
        removeFrom(u"Tfrmkcpdmanage"_s, u"pdd"_s, u"pddh"_s, count);
        EXPECT_TRUE(messages.texts().contains(Removed)) << messages.texts().join(u'|').toStdString();
    }
    // The phones sold, returned to the supplier or moved to the branch stay where those bills put them.
    EXPECT_EQ(db().count(u"select count(*) from spch where ck=? and ghs=?"_s, {Store, Supplier}), 1);

    // The further months: a lighter round with the bills dated in the month.
    for (int month = 2; month <= 12; ++month) {
        const QString m = QString::number(month).rightJustified(2, u'0');
        QString bought, sold;
        step(u"receipt of month "_s + m,
             [&] {
                 bought = receive(day(month, 2), {m + u"A"_s, m + u"B"_s, m + u"C"_s}, u"5"_s, {});
             },
             {Saved.arg(u"采购入库单"_s)});
        step(u"sale of month "_s + m, [&] { sold = sell(day(month, 9), m + u"A"_s, u"1"_s, u"100"_s); },
             {Saved.arg(u"销售出库单"_s)});
        step(u"point of sale of month "_s + m,
             [&] {
                 open(u"Tfrmxsck_pos"_s);
                 posHeader();
                 posEnter(m + u"B"_s);
                 posCheckout();
                 posClose();
             },
             {Saved.arg(u"销售出库单"_s)});
        step(u"settlement of month "_s + m,
             [&] { settleFrom(u"Tfrmkhysk"_s, u"xsid"_s, sold, u"TBtnShoukuan"_s, u"Edtbcsk"_s); },
             {u"本次收款操作成功！"_s});
        step(u"pay of month "_s + m, [&] { payroll(month); }, {u"操作成功！"_s});
        EXPECT_EQ(db().count(u"select count(*) from rkd where rkid=? and rkrq=?"_s,
                             {bought, day(month, 2).toString(u"yyyy-MM-dd"_s)}),
                  1);
    }
    // What the year leaves: a receipt a month, a sale and a checkout a month
    // beside the two checkouts of the first, every removed bill gone.
    EXPECT_EQ(db().count(u"select count(*) from rkd"_s), 12);
    // The first month's sale, purchase return, sales return and transfer stay; its count is gone.
    EXPECT_EQ(db().count(u"select count(*) from xsd"_s), 25);
    for (const QString& table : {u"thd"_s, u"xsthd"_s, u"dbd"_s})
        EXPECT_EQ(db().count(u"select count(*) from %1"_s.arg(table)), 1) << table.toStdString();
    EXPECT_EQ(db().count(u"select count(*) from pdd"_s), 0);
    for (const QString& table : {u"ghsjbfldtemp"_s, u"khjbfldtemp"_s})
        EXPECT_EQ(db().count(u"select count(*) from %1"_s.arg(table)), 0) << table.toStdString();
    EXPECT_EQ(db().count(u"select count(distinct yf) from ygz_info"_s), 12);
    // The point of sale sells today.
    EXPECT_EQ(
        CheckCommissionAgreement(db(), QDate::currentDate().toString(u"yyyy-MM"_s)).join(u'\n').toStdString(),
        "");
    // A sale a month from February, and the first month's kept sale and return.
    EXPECT_EQ(db().count(u"select count(*) from ygz_tc_info where yf like '2025-%'"_s), 11 * 2 + 4);
    std::cout << "[ shop year ] " << steps << " steps through the windows in " << clock.elapsed() << " ms\n";
}

} // namespace
