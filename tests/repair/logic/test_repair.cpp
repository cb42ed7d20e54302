/*
 * Checks the rules of repair orders without opening a window. Pure functions for warranty, fault
 * text and pick-up wording come first; the fixture tests then take orders through the database.
 * SaveRepairIntake writes an order to wxd under its number, AddRepairCharge files charges in
 * wxdinfo under that number, and SettlePickUp closes the order by its id, after which charges are
 * refused. Many tests compare snapshots of both tables, so a refusal that had already written
 * something would show.
 */
#include "repair/logic/repair.h"
#include "support/logic/pgserver.h"

#include "kit/db/saverefused.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// The last day is exclusive. January 31 plus one month clamps to February 28, so an intake on the
// 27th is covered and one on the 28th is not. No months, or no purchase date, means out of
// warranty.
TEST(Warranty, EndsAfterTheMonthsClampedToTheMonthsEnd) {
    const struct {
        QDate purchase;
        int months;
        QDate intake;
        const char16_t* status;
    } cases[] = {
        {{2015, 1, 31}, 1, {2015, 2, 27}, InWarranty},
        {{2015, 1, 31}, 1, {2015, 2, 28}, OutOfWarranty},
        // Sold thirteen months ago with twelve months of warranty.
        {{2017, 9, 9}, 12, {2018, 10, 9}, OutOfWarranty},
        {{2017, 9, 9}, 12, {2018, 9, 8}, InWarranty},
        {{2017, 9, 9}, 0, {2017, 9, 9}, OutOfWarranty},
        {QDate(), 12, {2018, 9, 8}, OutOfWarranty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intake.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(WarrantyStatus(c.purchase, c.months, c.intake), QString::fromUtf16(c.status));
    }
}

TEST(FaultLines, AppendsEachTickedTypeOnce) {
    EXPECT_EQ(AppendFaultLines({}, {u"不开机"_s, u"屏碎"_s}), u"不开机，\n屏碎，"_s);
    // 不开机 is in the text already and is skipped. 进水了 was typed without a closing comma and stays
    // as it is; 屏碎 goes on a new line after it.
    EXPECT_EQ(AppendFaultLines(u"不开机，\n进水了"_s, {u"不开机"_s, u"屏碎"_s}),
              u"不开机，\n进水了\n屏碎，"_s);
}

TEST(PickUpTexts, NameTheRefundOrTheAmountToPay) {
    const struct {
        const char *prepaid, *total;
        QString hint, tail;
    } cases[] = {
        {"100", "75.5", u"需退还〖24.50〗元！"_s, u"需退还顾客〖24.50〗元，是否确认？"_s},
        {"0", "80", u"需再补交〖80.00〗元！"_s, u"需再补交〖80.00〗元，是否确认？"_s},
        {"75.5", "75.5", {}, u"〗元，结余金额 0.00 元，是否确认？"_s},
        // 49.995 to pay is shown half to even.
        {"50", "99.995", u"需再补交〖50.00〗元！"_s, u"需再补交〖50.00〗元，是否确认？"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // The total goes in first, the prepaid sum second, the reverse of the table's columns. The
        // balance is prepaid less total: 100 - 75.5 gives 24.50 to refund, 0 - 80 gives 80.00 to
        // pay, and an even balance has no hint.
        const PickUpFigures f{money(c.total), money(c.prepaid)};
        EXPECT_EQ(BalanceHint(f.balance()), c.hint);
        const QString q = PickUpQuestion(f);
        EXPECT_TRUE(q.startsWith(
            u"总维修费【%1】元，预收维修费〖%2〗元，"_s.arg(f.total.toString2(), f.prepaid.toString2())))
            << q.toStdString();
        // The tail for an even balance begins with the bracket that closes the prepaid sum, so it
        // overlaps the start checked above and shows that no other clause stands between them.
        EXPECT_TRUE(q.endsWith(c.tail)) << q.toStdString();
    }
}

// orders is open on the whole of wxd from the start; lines has only its table set until openLines
// gives it an order. Charge edits and removals act on the current row of lines, order removal on
// the current row of orders.
class RepairTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }

    void SetUp() override {
        orders = std::make_unique<DataSet>(db());
        orders->setTable(u"wxd"_s);
        orders->open(u"select * from wxd order by id desc"_s);
        lines = std::make_unique<DataSet>(db());
        lines->setTable(u"wxdinfo"_s);
    }

    // The status contradicts the dates: twelve months from 2017-09-09 end on 2018-09-09, a month
    // before the intake, yet the field says in warranty. A save that merely copied the field would
    // fail the first fixture test.
    RepairIntake soldHere(const QString& number) {
        RepairIntake in;
        in.number = number;
        in.intakeDate = QDate(2018, 10, 9);
        in.handler = u"张三"_s;
        in.customer = u"王五"_s;
        in.goodsName = u"P1手机"_s;
        in.serial = u"A"_s;
        in.goodsCode = u"P1"_s;
        in.price = money("999");
        in.purchaseDate = QDate(2017, 9, 9);
        in.warrantyMonths = 12;
        in.warrantyStatus = QString::fromUtf16(InWarranty); // as shown on an earlier intake date
        in.prepaid = money("50");
        return in;
    }

    void openLines(const QString& orderNo) {
        lines->open(u"select * from wxdinfo where wxdh=?"_s, {orderNo});
    }

    // Dated one day after the intake of soldHere, so it is accepted while the order is in repair.
    // Passing open as false uses the rows already in lines and leaves this select out of a
    // statement trace.
    void charge(const QString& orderNo, const char* fee, bool open = true) {
        if (open)
            openLines(orderNo);
        AddRepairCharge(*lines, orderNo,
                        {QDate(2018, 10, 10), money(fee), u"李四"_s, u"换屏"_s, u"系统管理员"_s});
    }

    // Declared before the data sets so that it is destroyed after them: they are built on its
    // database.
    TempProgram program;
    std::unique_ptr<DataSet> orders, lines;
};

TEST_F(RepairTest, IntakeBumpsATakenNumberAndTakesTheStatusOfTheIntakeDay) {
    EXPECT_EQ(SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s)), u"WX201810090001"_s);
    // A second intake still showing the same number gets the next one.
    EXPECT_EQ(SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s)), u"WX201810090002"_s);
    ASSERT_EQ(orders->rowCount(), 2);
    const Row& r = orders->currentRow();
    EXPECT_EQ(r.text(u"wxdh"), u"WX201810090002"_s);
    EXPECT_EQ(r.text(u"sfgb"), QString::fromUtf16(OutOfWarranty));
    EXPECT_EQ(r.text(u"wxzt"), QString::fromUtf16(InRepair));
    EXPECT_EQ(r.text(u"sxqk"), u"售后维修"_s);
    EXPECT_EQ(r.text(u"gmrq"), u"2017-09-09"_s);
    EXPECT_EQ(r.money(u"yswxfy"), money("50"));
}

TEST_F(RepairTest, AnotherPhoneLeavesTheSaleColumnsEmpty) {
    RepairIntake in = soldHere(u"WX201810090001"_s);
    in.soldHere = false;
    in.purchaseDate = QDate();
    in.warrantyStatus = u"未过保"_s;
    SaveRepairIntake(*orders, in);
    const auto row = db().first(u"select * from wxd"_s);
    // The intake still carries code P1 and a price of 999, so spbh is NULL and the price zero
    // because soldHere is false, not for want of input.
    for (const char16_t* column : {u"spbh", u"chck", u"gmjsr", u"gmrq"})
        EXPECT_TRUE(row->isNull(column)) << QString::fromUtf16(column).toStdString();
    EXPECT_TRUE(row->money(u"sj").isZero());
    EXPECT_EQ(row->text(u"sfgb"), u"未过保"_s);
    EXPECT_EQ(row->text(u"sxqk"), u"客户送修"_s);
}

TEST_F(RepairTest, PickUpStoresTheExactSumOnceAndOnlyWhileInRepair) {
    const QString no = SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    const qint64 id = orders->currentRow().integer(u"id");
    // These charges tell an exact sum from a sum of rounded ones: 80.005 + 19.990 is 99.995, shown
    // as 100.00, while rounding each half to even first would give 80.00 + 19.99 = 99.99.
    charge(no, "80.005");
    charge(no, "19.990");

    const PickUpFigures f = SettlePickUp(db(), id, QDate(2018, 10, 12), u"赵六"_s);
    EXPECT_EQ(f.total, money("99.995"));
    EXPECT_EQ(f.total.toString2(), u"100.00"_s);
    EXPECT_EQ(f.balance(), money("-49.995"));
    EXPECT_EQ(BalanceHint(f.balance()), u"需再补交〖50.00〗元！"_s);
    const auto row = db().first(u"select * from wxd where id=?"_s, {id});
    EXPECT_EQ(row->money(u"wxzfy"), money("99.995"));
    EXPECT_EQ(row->text(u"wxzt"), QString::fromUtf16(PickedUp));
    EXPECT_EQ(row->text(u"qjrq"), u"2018-10-12"_s);
    EXPECT_EQ(row->text(u"qjjsr"), u"赵六"_s);

    // Settled once: a second settlement and further charges are refused, nothing changes.
    const QString after = TablesSnapshot(db(), {"wxd", "wxdinfo"});
    EXPECT_THROW(SettlePickUp(db(), id, QDate(2018, 10, 13), u"钱七"_s), SaveRefused);
    EXPECT_THROW(charge(no, "5"), SaveRefused);
    // Edit and removal work on the current row, so the lines are loaded and the first is chosen.
    // Only the settled order then stands in the way.
    openLines(no);
    lines->setCurrent(0);
    EXPECT_THROW(EditRepairCharge(*lines, {QDate(2018, 10, 13), money("1"), u"李四"_s, {}, u"甲"_s}),
                 SaveRefused);
    EXPECT_THROW(RemoveRepairCharge(*lines), SaveRefused);
    EXPECT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(TablesSnapshot(db(), {"wxd", "wxdinfo"}), after);
}

// A charge dated before its phone came in is refused, added or edited; the
// day it came in is taken.
TEST_F(RepairTest, AChargeIsNeverDatedBeforeItsPhoneCameIn) {
    const QString no = SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    openLines(no);
    EXPECT_THROW(AddRepairCharge(*lines, no, {QDate(2018, 10, 8), money("5"), u"李四"_s, {}, u"甲"_s}),
                 SaveRefused);
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo"_s), 0);
    AddRepairCharge(*lines, no, {QDate(2018, 10, 9), money("5"), u"李四"_s, {}, u"甲"_s});
    lines->setCurrent(0);
    EXPECT_THROW(EditRepairCharge(*lines, {QDate(2018, 9, 30), money("6"), u"李四"_s, {}, u"甲"_s}), SaveRefused);
    EXPECT_EQ(db().first(u"select wxrq, wxfy from wxdinfo"_s)->text(u"wxrq"), u"2018-10-09"_s);
}

// A pick-up dated before the phone came in or before its newest charge is
// refused before anything is written, naming that day; on that day it goes
// through.
TEST_F(RepairTest, APickUpIsNeverDatedBeforeItsPhoneCameInOrItsNewestCharge) {
    const QString no = SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    const qint64 id = orders->currentRow().integer(u"id");
    charge(no, "10");
    AddRepairCharge(*lines, no, {QDate(2018, 10, 11), money("5"), u"李四"_s, {}, u"甲"_s});
    // Entered last but dated the 10th, so the newest charge is the one of the 11th by its date,
    // not the last one entered.
    charge(no, "20");
    // October 8 is before the intake and before the charges, and the refusal names the intake.
    // October 10 is past the intake but a day short of the newest charge.
    const struct {
        QDate date;
        QString refusal;
    } cases[] = {
        {QDate(2018, 10, 8), u"取机日期不能早于送修日期（2018-10-09），请重新选择日期！"_s},
        {QDate(2018, 10, 10), u"取机日期不能早于最后一笔维修收费的日期（2018-10-11），请重新选择日期！"_s},
    };
    const QString before = TablesSnapshot(db(), {"wxd", "wxdinfo"});
    for (const auto& c : cases) {
        try {
            SettlePickUp(db(), id, c.date, u"赵六"_s);
            ADD_FAILURE() << c.date.toString().toStdString() << ": settled";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.refusal);
        }
        EXPECT_EQ(TablesSnapshot(db(), {"wxd", "wxdinfo"}), before);
    }
    SettlePickUp(db(), id, QDate(2018, 10, 11), u"赵六"_s);
    EXPECT_EQ(db().scalar(u"select qjrq from wxd where id=?"_s, {id}).toString(), u"2018-10-11"_s);
}

// A charge added on another computer after the operator was shown the total
// is not settled under the balance the operator agreed to.
TEST_F(RepairTest, APickUpIsRefusedWhenTheChargesChangedSinceTheyWereShown) {
    const QString no = SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    const qint64 id = orders->currentRow().integer(u"id");
    charge(no, "60");
    // The prepaid sum is passed in and the total is read from the charges: 60 here. The charge
    // added next makes it 75.5, so shown.total is out of date when it is handed to SettlePickUp.
    const PickUpFigures shown = ReadPickUpFigures(db(), no, money("50"));
    charge(no, "15.5");
    const QString before = TablesSnapshot(db(), {"wxd", "wxdinfo"});
    try {
        SettlePickUp(db(), id, QDate(2018, 10, 12), u"赵六"_s, shown.total);
        ADD_FAILURE() << "settled under a total no longer true";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(
            e.text(),
            u"该维修单的收费记录刚被另一台电脑改动过，总维修费现为【75.50】元。请退出后重新进行取机结算！"_s);
    }
    EXPECT_EQ(TablesSnapshot(db(), {"wxd", "wxdinfo"}), before);
    // The refusal left the order in repair, so a second try with the true total goes through.
    EXPECT_EQ(SettlePickUp(db(), id, QDate(2018, 10, 12), u"赵六"_s, money("75.5")).total, money("75.5"));
}

TEST_F(RepairTest, PickUpWithoutChargesWritesZero) {
    SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    const PickUpFigures f =
        SettlePickUp(db(), orders->currentRow().integer(u"id"), QDate(2018, 10, 12), u"赵六"_s);
    EXPECT_TRUE(f.total.isZero());
    EXPECT_EQ(db().scalar(u"select wxzfy from wxd"_s).toDouble(), 0.0);
}

TEST_F(RepairTest, RemovingAnOrderTakesItsLinesAllOrNothing) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QString first = SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    charge(first, "10");
    const QString second = SaveRepairIntake(*orders, soldHere(u"WX201810090002"_s));
    charge(second, "20");
    charge(second, "30");
    // An appended order stands at the end of the list until it is loaded again.
    orders->setCurrent(orders->rowCount() - 1);
    ASSERT_EQ(orders->currentRow().text(u"wxdh"), second);

    const QString before = TablesSnapshot(db(), {"wxd", "wxdinfo"});
    // The trigger makes the delete in wxd fail, so whatever the removal had already deleted from
    // wxdinfo must come back, and the list must keep its row. It has to be dropped before the
    // removal that is to succeed.
    db().exec(
        u"create trigger fail_order_delete before delete on wxd begin select raise(abort, 'disk full'); end"_s);
    EXPECT_THROW(RemoveRepairOrder(*orders), DbError);
    EXPECT_EQ(TablesSnapshot(db(), {"wxd", "wxdinfo"}), before);
    EXPECT_EQ(orders->rowCount(), 2);
    db().exec(u"drop trigger fail_order_delete"_s);

    const QStringList statements = TracedStatements(db(), [&] { RemoveRepairOrder(*orders); });
    EXPECT_EQ(db().count(u"select count(*) from wxd"_s), 1);
    // One line under the first order and one line in all: both lines of the second order went and
    // no other did.
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo where wxdh=?"_s, {first}), 1);
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo"_s), 1);
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

TEST_F(RepairTest, ChargeAndPickUpStatementsUseIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    const QString no = SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    const qint64 id = orders->currentRow().integer(u"id");
    openLines(no);
    const QStringList statements = TracedStatements(db(), [&] {
        charge(no, "10", false);
        SettlePickUp(db(), id, QDate(2018, 10, 12), u"赵六"_s);
        // Asks for a number already taken, so the statements that find the next free number are
        // traced too.
        SaveRepairIntake(*orders, soldHere(u"WX201810090001"_s));
    });
    for (const QString& sql : statements)
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
}

} // namespace
