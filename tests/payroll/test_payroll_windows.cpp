/*
 * Runs the payroll windows as an operator would and checks their lists, messages and the stored
 * figures. A test usually generates its months through the payroll functions, opens a window,
 * queues the steps for the coming dialogs and clicks the tool that opens them. In the main window
 * DM->FDQuery1 holds the months and DM->FDQuery2 the lines of the current one, and both are read
 * directly; the other windows give out their own list. The exact message sequences matter, because
 * they show which questions were asked and where an action stopped.
 */
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "payroll/frmyggz.h"
#include "payroll/frmyggz_info.h"
#include "payroll/frmyggz_jc_info.h"
#include "payroll/frmyggz_tc_info.h"
#include "payroll/logic/payroll.h"
#include "payroll/register.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

const QString March = u"2019-03"_s;

// Sends a real press and release to the middle of the widget, so its own mouse handling runs. On
// release no button is held any more, which is why the two events differ in their buttons.
void ClickInto(QWidget* w) {
    const QPointF at(w->rect().center());
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    Settle();
}

QStringList column(DataSet& rows, const QString& field) {
    QStringList out;
    // A closed data set gives an empty list, just like an open one without rows. Tests that care
    // about the difference ask isOpen() themselves.
    for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
        out << rows.row(i).text(field);
    return out;
}

// Employees 0001 张三 (3000 + 200) and 0002 李四 (2500 + 0, "O'Neil" as
// position); a sale and a return of 张三 in March.
class PayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().execScript(uR"(
            insert into ygxx (gh, xm, zw, rzrq, jbgz, btgz) values ('0001', '张三', '店长', '2018-01-02', 3000, 200),
                ('0002', '李四', 'O''Neil', '2018-05-06', 2500, 0);
            insert into ygz_tc_info (yf, rq, jsr, chck, khmc, spbh, spmc, sl, dj, zje, lr, gdtcje, ztcje) values
                ('2019-03', '2019-03-01', '张三', '主仓', '客户甲', 'G1', '手机', 1, 1000, 1000, 200, 20, 20),
                ('2019-03', '2019-03-09', '张三', '主仓', '客户甲', 'G1', '手机', -1, 1000, 1000, -200, -20, -20),
                ('2019-03', '2019-03-10', '张三', '主仓', '客户乙', 'G2', '耳机', 2, 50, 100, 40, 5, 5);
        )"_s);
    }
    Db& db() { return program.db(); }
    template <class W> W& open(std::unique_ptr<W>& w) {
        // The caller's pointer owns the window and keeps it open until the test ends; the
        // reference is for convenience.
        w = std::make_unique<W>();
        w->show();
        Settle();
        return *w;
    }
    static ModalScript::Step buildMonth(int year, int month) {
        // The step runs after this function has returned, so year and month are captured by value.
        // The year goes in through the date box and the month through the spin box.
        return [=](QDialog& d) {
            Find<QDateEdit>(&d, u"DTDate"_s)->setDate(QDate(year, month, 1));
            Find<QSpinBox>(&d, u"Speyufen"_s)->setValue(month);
            Click(Find(&d, u"BtnOk"_s));
        };
    }
    static ModalScript::Step enterBonus(const QDate& date, const QString& amount,
                                        const QString& reason = {}) {
        // Usable in two ways: queued for the next dialog, or called directly on one that is
        // already open to make several entries in a row.
        return [=](QDialog& d) {
            Find<QDateEdit>(&d, u"DTDate"_s)->setDate(date);
            Find<QLineEdit>(&d, u"Edtjcje"_s)->setText(amount);
            Find<QLineEdit>(&d, u"Edtshiyou"_s)->setText(reason);
            Click(Find(&d, u"Btnok"_s));
        };
    }
    Row line(const QString& gh, const QString& month = March) {
        return *db().first(u"select * from ygz_info where yf=? and gh=?"_s, {month, gh});
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

TEST_F(PayWindowTest, TheMenuOpensTheThreeWindows) {
    RegisterPayrollWindows();
    for (const QString& name : {u"Tfrmyggz"_s, u"Tfrmyggz_info"_s, u"Tfrmyggz_tc_info"_s}) {
        std::unique_ptr<QDialog> w(CreateWindow(name, nullptr));
        // The pointer is tested first, so a name that creates nothing fails here without being
        // dereferenced.
        EXPECT_TRUE(w && QString::fromLatin1(w->metaObject()->className()) == name) << name.toStdString();
        // Takes the name out of the registry again, so it does not stay behind for later tests in
        // the same process.
        UnregisterWindow(name);
    }
}

TEST_F(PayWindowTest, WithoutAPayrollTheActionsAnswerWithTheirMessages) {
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    EXPECT_TRUE(DM->FDQuery1->isEmpty());
    // Without a current month there is nothing to read lines for, so the second query is not even
    // opened.
    EXPECT_FALSE(DM->FDQuery2->isOpen());
    for (const QString& tool : {u"TBtnAddJc"_s, u"TBtnDelete"_s, u"TBtnExport"_s, u"TBtnPrint"_s})
        Click(Find(w.get(), tool));
    Find<QAction>(w.get(), u"SubMenu_JCSearch"_s)->trigger();
    // One message for each action, in the order they were triggered. None of them got as far as
    // opening a dialog.
    EXPECT_EQ(messages.texts(),
              (QStringList{u"没有要录入奖惩信息的员工！"_s, u"没有要删除的员工月工资数据！"_s,
                           u"表格内没有要导出的员工工资数据！"_s, u"没有要打印的员工工资数据！"_s,
                           u"没有要查询的员工！"_s}));
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_F(PayWindowTest, GeneratesAMonthAndRegeneratesAfterBothQuestions) {
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    modals.then(buildMonth(2019, 3));
    Click(Find(w.get(), u"TBtnBuildGzb"_s));
    // A month that does not exist yet takes one question, and with no answer scripted the
    // generation goes ahead.
    EXPECT_EQ(messages.texts(), (QStringList{u"确实要生成2019-03月份的工资表吗？"_s, u"操作成功！"_s}));
    EXPECT_EQ(column(*DM->FDQuery1, u"yf"_s), QStringList{March});
    EXPECT_EQ(column(*DM->FDQuery2, u"hjje"_s), (QStringList{u"3205"_s, u"2500"_s}));
    EXPECT_EQ(column(*DM->FDQuery2, u"zw"_s), (QStringList{u"店长"_s, u"O'Neil"_s}));

    // No to the first question keeps the month as it was.
    db().exec(u"update ygxx set jbgz=3100 where gh='0001'"_s);
    messages.clear();
    // The answer is set before the click because the question comes up while the click is being
    // handled.
    messages.answer(Msg::Answer::No);
    modals.then(buildMonth(2019, 3));
    Click(Find(w.get(), u"TBtnBuildGzb"_s));
    EXPECT_EQ(
        messages.texts(),
        QStringList{u"2019-03月份的工资表已经存在，确实要重新生成该月份的工资表吗？\r\r如果重新生成工资表，"
                    u"则以员工当前工资为依据！"_s});
    // The raise to 3100 is already stored with the employee, so 3000 here proves that the line was
    // not generated again.
    EXPECT_EQ(line(u"0001"_s).money(u"jbgz"), Currency(3000));

    messages.clear();
    modals.then(buildMonth(2019, 3));
    Click(Find(w.get(), u"TBtnBuildGzb"_s));
    // Two questions, as the month exists, and then the message of success.
    EXPECT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(line(u"0001"_s).money(u"jbgz"), Currency(3100));
    // 3100 + 200 + 5 for the first employee and 2500 for the second.
    EXPECT_EQ(column(*DM->FDQuery1, u"hjje"_s), QStringList{u"5805"_s});
}

// The entry shows on its month's line at once, with the line's total and
// the month's totals; the dialog stays for another entry.
TEST_F(PayWindowTest, ABonusChangesItsMonthsLineAndTotalsAtOnce) {
    GeneratePayroll(db(), u"2019-02"_s);
    GeneratePayroll(db(), March);
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    // Months are listed newest first, so row 1 is February. The entries below are dated in March,
    // which shows that the date decides the month they go to, not the row on screen.
    DM->FDQuery1->setCurrent(1); // February on screen
    ASSERT_EQ(DM->FDQuery2->currentRow().text(u"gh"), u"0001"_s);
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblzw"_s)->text(), u"店长"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblrzrq"_s)->text(), u"2018-01-02"_s);
        // Both entries go into the same open dialog. The amount box must be empty afterwards,
        // ready for the next one.
        enterBonus(QDate(2019, 3, 10), u"-50"_s, u"迟到"_s)(d);
        enterBonus(QDate(2019, 3, 11), u"20"_s)(d);
        EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtjcje"_s)->text().isEmpty());
    });
    Click(Find(w.get(), u"TBtnAddJc"_s));
    EXPECT_EQ(messages.texts(), (QStringList{u"员工〖张三〗奖惩金额【-50】元，是否确认？"_s,
                                             u"奖惩金额添加成功！您需要重新生成该奖惩月的工资表！"_s,
                                             u"员工〖张三〗奖惩金额【20】元，是否确认？"_s,
                                             u"奖惩金额添加成功！您需要重新生成该奖惩月的工资表！"_s}));
    // -50 + 20 = -30, which takes the March line from 3205 to 3175.
    EXPECT_EQ(line(u"0001"_s).money(u"jcje"), Currency(-30));
    EXPECT_EQ(line(u"0001"_s).money(u"hjje"), Currency(3175));
    EXPECT_EQ(line(u"0001"_s, u"2019-02"_s).money(u"jcje"), Currency());
    // March is 3175 + 2500 = 5675. February has no commissions, so it stays at 3200 + 2500 = 5700.
    EXPECT_EQ(column(*DM->FDQuery1, u"hjje"_s), (QStringList{u"5675"_s, u"5700"_s}));
    EXPECT_EQ(column(*DM->FDQuery1, u"jcje"_s), (QStringList{u"-30"_s, u"0"_s}));
}

TEST_F(PayWindowTest, AnEmptyAmountIsRefused) {
    GeneratePayroll(db(), March);
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    // Confirms with the amount still empty: the message comes instead of the question, and no
    // entry is written.
    modals.then([](QDialog& d) { Click(Find(&d, u"Btnok"_s)); });
    Click(Find(w.get(), u"TBtnAddJc"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"请输入奖惩金额！"_s});
    EXPECT_EQ(db().count(u"select count(*) from ygz_jc_info"_s), 0);
}

// A click into the amount or the reason takes its whole text, to be typed
// over at once.
TEST_F(PayWindowTest, AClickSelectsTheWholeAmountOrReason) {
    GeneratePayroll(db(), March);
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    modals.then([](QDialog& d) {
        for (const QString& name : {u"Edtjcje"_s, u"Edtshiyou"_s}) {
            auto* box = Find<QLineEdit>(&d, name);
            box->setText(u"12"_s);
            // With nothing selected beforehand, the selection found after the click can come only
            // from the click.
            box->deselect();
            ClickInto(box);
            EXPECT_EQ(box->selectedText(), u"12"_s) << name.toStdString();
        }
    });
    Click(Find(w.get(), u"TBtnAddJc"_s));
}

// After the entries the window reads its figures again where it stands:
// the month searched for and the line the operator was on stay.
TEST_F(PayWindowTest, AfterABonusTheSearchedMonthAndTheLineStay) {
    GeneratePayroll(db(), u"2019-02"_s);
    GeneratePayroll(db(), March);
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    modals.then([](QDialog& d) {
        // The date box supplies the year alone. It stands on January while the spin box asks for
        // February, and February is found.
        Find<QDateEdit>(&d, u"DTYear"_s)->setDate(QDate(2019, 1, 1));
        Find<QSpinBox>(&d, u"Speyufen"_s)->setValue(2);
        Click(Find(&d, u"SearchBtn"_s));
    });
    Click(Find(w.get(), u"TBtnSearch"_s));
    // Moves off the first line, because a window that simply reloaded would be back on row 0 and
    // the check on the line would prove nothing.
    DM->FDQuery2->setCurrent(1);
    ASSERT_EQ(DM->FDQuery2->currentRow().text(u"gh"), u"0002"_s);
    modals.then(enterBonus(QDate(2019, 2, 10), u"15"_s));
    Click(Find(w.get(), u"TBtnAddJc"_s));
    EXPECT_EQ(column(*DM->FDQuery1, u"yf"_s), QStringList{u"2019-02"_s});
    EXPECT_EQ(DM->FDQuery2->currentRow().text(u"gh"), u"0002"_s);
    EXPECT_EQ(DM->FDQuery2->currentRow().money(u"jcje"), Currency(15));
    EXPECT_EQ(column(*DM->FDQuery1, u"jcje"_s), QStringList{u"15"_s});
}

TEST_F(PayWindowTest, MonthSearchAndDelete) {
    GeneratePayroll(db(), u"2019-02"_s);
    GeneratePayroll(db(), March);
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    // The month is copied into the inner step, which runs after searchMonth has returned.
    auto searchMonth = [](int month) {
        return [=](QDialog& d) {
            Find<QDateEdit>(&d, u"DTYear"_s)->setDate(QDate(2019, 1, 1));
            Find<QSpinBox>(&d, u"Speyufen"_s)->setValue(month);
            Click(Find(&d, u"SearchBtn"_s));
        };
    };
    modals.then(searchMonth(2));
    Click(Find(w.get(), u"TBtnSearch"_s));
    EXPECT_EQ(column(*DM->FDQuery1, u"yf"_s), QStringList{u"2019-02"_s});
    EXPECT_EQ(column(*DM->FDQuery2, u"yf"_s), (QStringList{u"2019-02"_s, u"2019-02"_s}));
    modals.then(searchMonth(7));
    Click(Find(w.get(), u"TBtnSearch"_s));
    EXPECT_TRUE(DM->FDQuery1->isEmpty());
    // When no month is found the lines are closed too, so those of the previous search do not stay
    // on screen.
    EXPECT_FALSE(DM->FDQuery2->isOpen());

    // Refresh drops the search and lists both months again. March comes first and is therefore the
    // one deleted below.
    Click(Find(w.get(), u"TBtnRefresh"_s));
    AddBonusEntry(db(), {QDate(2019, 3, 3), u"0001"_s, Currency(10), {}, u"系统管理员"_s});
    messages.answer(Msg::Answer::Yes);
    Click(Find(w.get(), u"TBtnDelete"_s));
    EXPECT_EQ(messages.texts(), (QStringList{u"确实要删除所有员工【2019-03】月的工资数据吗？"_s,
                                             u"当前选择月工资数据删除成功！"_s}));
    EXPECT_EQ(column(*DM->FDQuery1, u"yf"_s), QStringList{u"2019-02"_s});
    // The current month moves on to February, and its two lines are shown in place of the deleted
    // ones.
    EXPECT_EQ(column(*DM->FDQuery2, u"yf"_s).size(), 2);
    EXPECT_EQ(db().count(u"select count(*) from ygz_info where yf=?"_s, {March}), 0);
    // The entry for March is kept, although the pay it had been added to is gone.
    EXPECT_EQ(db().count(u"select count(*) from ygz_jc_info"_s), 1);
}

// Opened for one employee by the line's menu; a search runs over everyone,
// a value with a quote in it is simply looked for, and Refresh goes back to
// the employee.
TEST_F(PayWindowTest, RecordsOfOneEmployeeSearchAndDelete) {
    GeneratePayroll(db(), March);
    // March is already generated, so these entries change its lines as they are added, before the
    // window is opened.
    AddBonusEntry(db(), {QDate(2019, 3, 3), u"0001"_s, Currency(10), u"好"_s, u"系统管理员"_s});
    AddBonusEntry(db(), {QDate(2019, 3, 5), u"0001"_s, Currency(-50), {}, u"系统管理员"_s});
    AddBonusEntry(db(), {QDate(2019, 3, 4), u"0002"_s, Currency(7), {}, u"系统管理员"_s});
    std::unique_ptr<Tfrmyggz> w;
    open(w);
    modals.then([&](QDialog& d) {
        // A cast to a reference throws if another dialog was opened, so it also checks which one
        // came up. The first employee's two entries are listed newest first; the second employee's
        // is not among them.
        auto& records = dynamic_cast<Tfrmyggz_jc_info&>(d);
        EXPECT_EQ(column(records.list(), u"jcrq"_s), (QStringList{u"2019-03-05"_s, u"2019-03-03"_s}));
        // Queued from within the running step, because the search dialog opens on top of the
        // records dialog.
        modals.then([](QDialog& s) {
            Find<QComboBox>(&s, u"TiaoJianCmb"_s)->setCurrentText(u"职务"_s);
            Find<QLineEdit>(&s, u"SearchStrEdt"_s)->setText(u"O'Neil"_s);
            Click(Find(&s, u"SearchBtn"_s));
        });
        Click(Find(&d, u"TBtnSearch"_s));
        EXPECT_EQ(column(records.list(), u"gh"_s), QStringList{u"0002"_s});
        Click(Find(&d, u"TBtnRefresh"_s));
        EXPECT_EQ(column(records.list(), u"gh"_s), (QStringList{u"0001"_s, u"0001"_s}));
        Click(Find(&d, u"TBtnDelete"_s)); // the penalty, newest first
        EXPECT_EQ(column(records.list(), u"je"_s), QStringList{u"10"_s});
    });
    Find<QAction>(w.get(), u"SubMenu_JCSearch"_s)->trigger();
    // The dialogs in the order they were opened, the search from inside the records.
    EXPECT_EQ(modals.opened(), (QStringList{u"Tfrmyggz_jc_info"_s, u"Tfrmyggz_jc_info_search"_s}));
    EXPECT_EQ(messages.texts(),
              (QStringList{u"确实要删除员工【张三】，奖惩金额〖-50〗元的这条奖惩信息数据吗？"_s,
                           u"奖惩信息记录删除成功！您需要重新生成该月的工资表！"_s}));
    // The deleted penalty is out of its month's pay.
    EXPECT_EQ(line(u"0001"_s).money(u"jcje"), Currency(10));
    // With the penalty gone the month is 3205 + 10 for the first employee and 2500 + 7 for the
    // second, 5722 together.
    EXPECT_EQ(column(*DM->FDQuery1, u"hjje"_s), QStringList{u"5722"_s});
}

TEST_F(PayWindowTest, DetailListComparesAmountsAndMonth) {
    GeneratePayroll(db(), u"2019-02"_s);
    // Entered before March is generated, so it reaches the line through generation and makes that
    // line's bonuses -10, while the other three lines have 0.
    AddBonusEntry(db(), {QDate(2019, 3, 3), u"0002"_s, Currency(-10), {}, u"系统管理员"_s});
    GeneratePayroll(db(), March);
    std::unique_ptr<Tfrmyggz_info> w;
    open(w);
    EXPECT_EQ(column(w->list(), u"yf"_s), (QStringList{March, u"2019-02"_s, March, u"2019-02"_s}));

    // The first case sets just the operator and leaves the amount as the dialog offers it; only
    // the March line with -10 is below zero. The second needs both conditions: base pay of 3000
    // meets the limit exactly and 2500 does not. The third looks for a name containing a quote and
    // has to find nothing, without an error message.
    const struct {
        const char* name;
        std::function<void(QDialog&)> fill;
        QStringList months, numbers;
    } cases[] = {
        {"penalties outweigh bonuses",
         [](QDialog& d) { Find<QComboBox>(&d, u"Cmbjcje_tj"_s)->setCurrentText(u"<"_s); },
         {March},
         {u"0002"_s}},
        {"month and base pay",
         [](QDialog& d) {
             Find<QCheckBox>(&d, u"Check1"_s)->setChecked(true);
             Find<QDateEdit>(&d, u"DTYear"_s)->setDate(QDate(2019, 6, 1));
             Find<QSpinBox>(&d, u"Speyufen"_s)->setValue(2);
             Find<QComboBox>(&d, u"Cmbjbgz_tj"_s)->setCurrentText(u">="_s);
             Find<QLineEdit>(&d, u"Edtjbgz"_s)->setText(u"3000"_s);
         },
         {u"2019-02"_s},
         {u"0001"_s}},
        {"a quote in a name", [](QDialog& d) { Find<QLineEdit>(&d, u"Edtxm"_s)->setText(u"张'"_s); }, {}, {}},
    };
    for (const auto& c : cases) {
        // Capturing c by reference is enough here, since the step runs during the click below,
        // within the same turn of the loop.
        modals.then([&](QDialog& d) {
            c.fill(d);
            Click(Find(&d, u"BtnSearch"_s));
        });
        Click(Find(w.get(), u"TBtnSearch"_s));
        EXPECT_EQ(column(w->list(), u"yf"_s), c.months) << c.name;
        // The line found by the second case has no bonuses, so it would be missing if the first
        // case's condition had been carried over.
        EXPECT_EQ(column(w->list(), u"gh"_s), c.numbers) << c.name;
    }
    // The text after << is evaluated only when the check fails, so last() is not called while
    // there are no messages.
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.last().text.toStdString();

    modals.then([](QDialog& d) {
        Find<QComboBox>(&d, u"Cmbhjje_tj"_s)->setCurrentText(u"="_s);
        // The box is cleared explicitly, as a comparison with no amount is what has to be refused.
        Find<QLineEdit>(&d, u"Edthjje"_s)->clear();
        Click(Find(&d, u"BtnSearch"_s));
    });
    Click(Find(w.get(), u"TBtnSearch"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"请输入合计金额！"_s});
}

TEST_F(PayWindowTest, CommissionListShowsReturnsInRedAndPrints) {
    // Printing further down needs the report files, so they are copied into the test program
    // first.
    program.copyReports();
    std::unique_ptr<Tfrmyggz_tc_info> w;
    open(w);
    // Newest first by date: the sale of the 10th, the return of the 9th and the sale of the 1st.
    // The return is therefore row 1, the one expected in red.
    EXPECT_EQ(column(w->list(), u"sl"_s), (QStringList{u"2"_s, u"-1"_s, u"1"_s}));
    DataGrid* grid = w->grid();
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_NE(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    modals.then([](QDialog& d) {
        Find<QRadioButton>(&d, u"Opt2"_s)->setChecked(true);
        Find<QComboBox>(&d, u"TiaoJianCmb"_s)->setCurrentText(u"客户名称"_s);
        Find<QComboBox>(&d, u"Cmbtj"_s)->setEditText(u"客户甲"_s);
        Click(Find(&d, u"SearchBtn"_s));
    });
    Click(Find(w.get(), u"TBtnSearch"_s));
    // Both remaining rows belong to the first customer: the return with -20 and the sale with 20.
    // The sale to the other customer is filtered out.
    EXPECT_EQ(column(w->list(), u"ztcje"_s), (QStringList{u"-20"_s, u"20"_s}));

    modals.then([](QDialog& d) {
        // The cast throws unless the dialog is the print preview. A count of 2 shows that the
        // report prints the rows found by the search, not all three.
        Report& r = dynamic_cast<ReportPreview&>(d).report();
        EXPECT_EQ(r.memoText(u"Meo_hj"), u"   共打印记录数：2"_s);
        EXPECT_TRUE(r.pageText(0).contains(u"客户甲"_s));
    });
    Click(Find(w.get(), u"TBtnPrint"_s));
    EXPECT_EQ(modals.opened().last(), u"ReportPreview"_s);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.last().text.toStdString();
}

} // namespace
