/*
 * Checks how monthly pay is generated, corrected by bonus entries and deleted, on a fresh database
 * with two employees. Generation builds one line per employee in ygz_info from base pay,
 * allowance, the month's bonus entries and its commissions, and one totals row in ygz. Adding or
 * deleting an entry later has to bring both up to date without a new generation. Whatever fails,
 * by a database error or an amount out of range, has to leave the tables as they were, which the
 * tests prove by comparing snapshots taken before and after.
 */
#include "payroll/logic/payroll.h"
#include "support/logic/pgserver.h"
#include "sales/logic/commission.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount within the range.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

const QString March = u"2019-03"_s;

// Two employees, 0001 张三 (3000 + 200) and 0002 李四 (2500.5 + 0), and
// goods G1 with a fixed commission of 10 and 1% of the sale price.
class PayrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        employee(u"0001"_s, u"张三"_s, "3000", "200");
        employee(u"0002"_s, u"李四"_s, "2500.5", "0");
        db().exec(u"insert into kcxx (spbh,spmc,cbj,gdtc,sjtc,lrtc) values ('G1','手机',800,10,1,0)"_s);
    }
    Db& db() { return program.db(); }

    void employee(const QString& gh, const QString& xm, const char* base, const char* allowance) {
        db().exec(u"insert into ygxx (gh,xm,zw,rzrq,jbgz,btgz) values (?,?,'店员','2018-01-02',?,?)"_s,
                  {gh, xm, bindable(money(base)), bindable(money(allowance))});
    }
    // A sale (or return) of one G1 at the price, credited to the salesman.
    void sale(const QString& salesman, const QDate& date, const char* price,
              CommissionSign sign = CommissionSign::Sale) {
        // One piece at the price, so price and amount are equal. With the goods from SetUp a price
        // of 1500 earns 10 + 15 = 25, and a return takes the same sum back.
        CommissionLine l;
        l.date = date;
        l.employee = salesman;
        l.code = u"G1"_s;
        l.quantity = 1;
        l.price = money(price);
        l.amount = money(price);
        AppendCommissionRow(db(), l, sign);
    }
    qint64 bonus(const QString& gh, const QDate& date, const char* amount) {
        // The blanks around the reason are there on purpose: a later test expects it stored
        // without them. The returned id is what DeleteBonusEntry takes.
        return AddBonusEntry(db(), {date, gh, money(amount), u" 表现好 "_s, u"系统管理员"_s});
    }
    Row line(const QString& gh, const QString& month = March) {
        // The row must exist, because the result is dereferenced unchecked. Tests that expect no
        // line count rows instead.
        return *db().first(u"select * from ygz_info where yf=? and gh=?"_s, {month, gh});
    }
    Row totals(const QString& month = March) {
        return *db().first(u"select * from ygz where yf=?"_s, {month});
    }

    // Every line's total is its four parts, and the totals row is the sum of
    // the lines, column by column.
    void expectConsistent(const QString& month = March) {
        // sums and cols run in parallel: sums[i] adds up column cols[i] over the lines and is then
        // compared with the same column of the totals row.
        Currency sums[5];
        const char* cols[] = {"jbgz", "btgz", "jcje", "tcje", "hjje"};
        for (const Row& r : db().query(u"select * from ygz_info where yf=?"_s, {month}).rows) {
            EXPECT_EQ(r.money(u"hjje"),
                      r.money(u"jbgz") + r.money(u"btgz") + r.money(u"jcje") + r.money(u"tcje"))
                << r.text(u"gh").toStdString();
            for (int i = 0; i < 5; ++i)
                sums[i] += r.money(QString::fromLatin1(cols[i]));
        }
        const Row t = totals(month);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(t.money(QString::fromLatin1(cols[i])), sums[i]) << cols[i];
    }

    TempProgram program;
};

TEST(PayMonth, HasATwoDigitMonth) {
    EXPECT_EQ(PayMonth(2019, 3), u"2019-03"_s);
    EXPECT_EQ(PayMonth(2019, 12), u"2019-12"_s);
    EXPECT_EQ(PayMonth(QDate(2019, 2, 28)), u"2019-02"_s);
}

TEST_F(PayrollTest, LinesAddBasePayAllowanceBonusesAndNetCommission) {
    bonus(u"0001"_s, QDate(2019, 3, 5), "100");
    bonus(u"0001"_s, QDate(2019, 3, 20), "-30.25");
    bonus(u"0002"_s, QDate(2019, 2, 28), "999"); // February: not in March
    sale(u"张三"_s, QDate(2019, 3, 1), "1000");  // 10 + 10
    sale(u"张三"_s, QDate(2019, 3, 2), "1500");  // 10 + 15
    sale(u"张三"_s, QDate(2019, 3, 9), "1000", CommissionSign::Return);
    sale(u"张三"_s, QDate(2019, 4, 1), "1000"); // April
    sale(u"王五"_s, QDate(2019, 3, 1), "1000"); // no employee of that name
    // Commissions are credited by the employee's name, while bonus entries go by the number.
    sale(u"李四"_s, QDate(2019, 3, 3), "2000", CommissionSign::Return);

    GeneratePayroll(db(), March);

    // Bonuses are 100 - 30.25 = 69.75 and commissions 20 + 25 - 20 = 25, so the line comes to 3000
    // + 200 + 69.75 + 25 = 3294.75.
    const Row a = line(u"0001"_s);
    EXPECT_EQ(a.text(u"xm"), u"张三"_s);
    EXPECT_EQ(a.money(u"jcje"), money("69.75"));
    EXPECT_EQ(a.money(u"tcje"), money("25"));
    EXPECT_EQ(a.money(u"hjje"), money("3294.75"));
    // Only a return in the month: the commission is negative.
    const Row b = line(u"0002"_s);
    // The returned 2000 takes back 10 + 20 = 30, which leaves 2500.5 - 30 = 2470.5. The two lines
    // together make 5765.25, and their commissions 25 - 30 = -5.
    EXPECT_EQ(b.money(u"jcje"), Currency());
    EXPECT_EQ(b.money(u"tcje"), money("-30"));
    EXPECT_EQ(b.money(u"hjje"), money("2470.5"));
    EXPECT_EQ(totals().money(u"hjje"), money("5765.25"));
    EXPECT_EQ(totals().money(u"tcje"), money("-5"));
    expectConsistent();
}

TEST_F(PayrollTest, RegeneratingReplacesTheMonthWithCurrentPay) {
    GeneratePayroll(db(), March);
    db().exec(u"update ygxx set jbgz=3500 where gh='0001'"_s);
    GeneratePayroll(db(), March);
    // One totals row and two lines show that the second run replaced the first instead of adding
    // to it. The new base pay gives 3500 + 2500.5 = 6000.5.
    EXPECT_EQ(db().count(u"select count(*) from ygz where yf=?"_s, {March}), 1);
    EXPECT_EQ(db().count(u"select count(*) from ygz_info where yf=?"_s, {March}), 2);
    EXPECT_EQ(line(u"0001"_s).money(u"jbgz"), money("3500"));
    EXPECT_EQ(totals().money(u"jbgz"), money("6000.5"));
    expectConsistent();
}

TEST_F(PayrollTest, WithoutEmployeesTheTotalsRowIsZero) {
    db().exec(u"delete from ygxx"_s);
    GeneratePayroll(db(), March);
    // The totals row is written even when there are no lines to add up; totals() relies on finding
    // it.
    const Row t = totals();
    EXPECT_EQ(t.money(u"hjje"), Currency());
    EXPECT_EQ(db().count(u"select count(*) from ygz_info"_s), 0);
}

TEST_F(PayrollTest, AFailedRegenerationKeepsTheMonth) {
    GeneratePayroll(db(), March);
    const QString before = TablesSnapshot(db(), {"ygz", "ygz_info"});
    // The trigger breaks the second run when it writes the totals row. The old lines and totals
    // must both survive, so replacing a month has to be all or nothing.
    db().exec(u"create trigger fail before insert on ygz begin select raise(abort, 'disk full'); end"_s);
    EXPECT_THROW(GeneratePayroll(db(), March), DbError);
    EXPECT_EQ(TablesSnapshot(db(), {"ygz", "ygz_info"}), before);
}

// The entry lands on the line of its own month, with the line's total and
// the totals row, at once; generating again gives the same figures.
TEST_F(PayrollTest, ABonusForAGeneratedMonthKeepsThePayConsistent) {
    GeneratePayroll(db(), u"2019-02"_s);
    GeneratePayroll(db(), March);
    const Row before = line(u"0001"_s);
    bonus(u"0001"_s, QDate(2019, 3, 10), "-50");
    bonus(u"0001"_s, QDate(2019, 3, 11), "120.5");

    // The two entries make -50 + 120.5 = 70.5, added to a line that was generated without any
    // bonus.
    EXPECT_EQ(line(u"0001"_s).money(u"jcje"), money("70.5"));
    EXPECT_EQ(line(u"0001"_s).money(u"hjje"), before.money(u"hjje") + money("70.5"));
    EXPECT_EQ(line(u"0001"_s, u"2019-02"_s).money(u"jcje"), Currency()); // the other month is untouched
    expectConsistent();
    expectConsistent(u"2019-02"_s);
    GeneratePayroll(db(), March);
    EXPECT_EQ(line(u"0001"_s).money(u"hjje"), before.money(u"hjje") + money("70.5"));
    // 3200 + 70.5 for the first employee and 2500.5 for the second.
    EXPECT_EQ(totals().money(u"hjje"), money("5771"));
    EXPECT_EQ(db().first(u"select jcsy,rq,jcrq from ygz_jc_info order by id"_s)->text(u"jcsy"), u"表现好"_s);
}

TEST_F(PayrollTest, ABonusForAMonthNotGeneratedWritesOnlyTheEntry) {
    GeneratePayroll(db(), March);
    const QString before = TablesSnapshot(db(), {"ygz", "ygz_info"});
    // April has no payroll yet, so the entry is stored for a later generation and no pay row
    // changes.
    bonus(u"0001"_s, QDate(2019, 4, 2), "80");
    bonus(u"0009"_s, QDate(2019, 3, 2), "80"); // no line in March
    EXPECT_EQ(TablesSnapshot(db(), {"ygz", "ygz_info"}), before);
    const Row e = *db().first(u"select * from ygz_jc_info order by id"_s);
    // rq holds the month an entry counts for and jcrq its full date, both taken from the one date
    // passed in.
    EXPECT_EQ(e.text(u"rq"), u"2019-04"_s);
    EXPECT_EQ(e.text(u"jcrq"), u"2019-04-02"_s);
    EXPECT_EQ(e.money(u"je"), money("80"));
    EXPECT_EQ(e.text(u"czy"), u"系统管理员"_s);
}

TEST_F(PayrollTest, AFailedBonusWritesNothing) {
    GeneratePayroll(db(), March);
    const QString before = TablesSnapshot(db(), {"ygz", "ygz_info", "ygz_jc_info"});
    // A bonus for a generated month also updates the totals row, and the trigger makes that update
    // fail. The entry and the change to the line must then be undone as well.
    db().exec(u"create trigger fail before update on ygz begin select raise(abort, 'disk full'); end"_s);
    EXPECT_THROW(bonus(u"0001"_s, QDate(2019, 3, 10), "10"), DbError);
    EXPECT_EQ(TablesSnapshot(db(), {"ygz", "ygz_info", "ygz_jc_info"}), before);
}

TEST_F(PayrollTest, DeletingAnEntryTakesItBackOutOfItsMonth) {
    const qint64 early = bonus(u"0001"_s, QDate(2019, 3, 1), "40"); // before generation
    GeneratePayroll(db(), March);
    const qint64 late = bonus(u"0001"_s, QDate(2019, 3, 9), "-15"); // after
    // The first entry reached the line through generation, the second by the direct update, which
    // left 40 - 15 = 25. Deleting both must bring the bonuses to zero and the total back to 3000 +
    // 200.
    DeleteBonusEntry(db(), early);
    DeleteBonusEntry(db(), late);
    EXPECT_EQ(line(u"0001"_s).money(u"jcje"), Currency());
    EXPECT_EQ(line(u"0001"_s).money(u"hjje"), money("3200"));
    expectConsistent();
    EXPECT_EQ(db().count(u"select count(*) from ygz_jc_info"_s), 0);
}

TEST_F(PayrollTest, DeletingAMonthKeepsItsEntries) {
    bonus(u"0001"_s, QDate(2019, 3, 1), "40");
    GeneratePayroll(db(), March);
    GeneratePayroll(db(), u"2019-04"_s);
    DeletePayrollMonth(db(), March);
    EXPECT_FALSE(PayrollExists(db(), March));
    EXPECT_TRUE(PayrollExists(db(), u"2019-04"_s));
    EXPECT_EQ(db().count(u"select count(*) from ygz_info where yf=?"_s, {March}), 0);
    // The bonus entry outlives the month's pay, so generating March again would count it once
    // more.
    EXPECT_EQ(db().count(u"select count(*) from ygz_jc_info"_s), 1);
}

// Eight bonuses of 68719476735.9999 make a pay line of 549755813887.9992,
// just under the top of what the file keeps: every entry and the month made
// again keep it to the last 0.0001. What would take an employee's entries of
// a month, a line or the month's totals past 549755813887.9999 is refused
// before anything is written.
TEST_F(PayrollTest, BonusesBuiltToTheTopOfTheRangeAreKeptExactly) {
    // With no base pay or allowance the bonuses alone make up the line and the totals, so all
    // three reach the limit together.
    db().exec(u"update ygxx set jbgz=0, btgz=0"_s);
    GeneratePayroll(db(), March);
    for (int day = 1; day <= 8; ++day)
        bonus(u"0001"_s, QDate(2019, 3, day), "68719476735.9999");
    const Currency eight = money("549755813887.9992");
    const auto expectEight = [&] {
        EXPECT_EQ(line(u"0001"_s).money(u"jcje"), eight);
        EXPECT_EQ(line(u"0001"_s).money(u"hjje"), eight);
        EXPECT_EQ(totals().money(u"hjje"), eight);
        expectConsistent();
    };
    expectEight();
    GeneratePayroll(db(), March);
    expectEight();

    const auto snapshot = [&] { return TablesSnapshot(db(), {"ygz", "ygz_info", "ygz_jc_info"}); };
    const QString before = snapshot();
    // 549755813887.9992 + 0.0008 is 549755813888, which is 0.0001 above the maximum.
    EXPECT_THROW(bonus(u"0001"_s, QDate(2019, 3, 9), "0.0008"), MoneyOverflow);
    // April is not generated, so there is no line to overflow. The first entry sits exactly on the
    // maximum and is accepted; the next is refused because of the sum of the employee's entries in
    // that month.
    bonus(u"0002"_s, QDate(2019, 4, 1), "549755813887.9999");
    const QString april = snapshot();
    EXPECT_THROW(bonus(u"0002"_s, QDate(2019, 4, 2), "0.0001"), MoneyOverflow);
    EXPECT_EQ(snapshot(), april);
    // Without the April entry the tables must match the snapshot taken before the refused March
    // bonus, which shows that it left nothing behind.
    db().exec(u"delete from ygz_jc_info where rq='2019-04'"_s);
    EXPECT_EQ(snapshot(), before);
    // Each line is kept, their sum is not: the month stays as it was.
    db().exec(u"update ygxx set jbgz=0.0008 where gh='0002'"_s);
    EXPECT_THROW(GeneratePayroll(db(), March), MoneyOverflow);
    EXPECT_EQ(snapshot(), before);
}

// A figure past the range is refused naming the employee (or the whole
// month), which figure it is and its amount, and what to check: a payroll
// has no prices, discounts or quantities.
TEST_F(PayrollTest, AFigurePastTheRangeNamesTheEmployeeAndTheFigure) {
    const QString range = u"太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999）！"_s;
    const QString notGenerated = u"工资表没有生成，请检查员工的基本工资、补贴工资、奖惩金额和销售提成。"_s;
    const QString notSaved = u"奖惩信息没有保存，请检查奖惩金额。"_s;
    // before prepares the data and may be empty; run is the call that has to be refused with the
    // given text.
    struct Case {
        const char* name;
        const char* pay0001; // jbgz,btgz of 张三; 李四 has none
        std::function<void()> before, run;
        QString text;
    };
    const auto generate = [&] { GeneratePayroll(db(), March); };
    // The sums that go over are 549755813887.9999 + 0.0002 within one line, 300000000000 twice in
    // one employee's commissions, and 549755813887.9999 + 0.0008 across two lines that are each in
    // range. The fourth amount is too large by itself, and the last adds 0.0001 to a line already
    // at the maximum.
    const Case cases[] = {
        {"a line's total", "549755813887.9999,0.0002", {}, generate,
         u"员工〖张三〗（工号 0001）2019-03月的合计金额 549755813888.0001 "_s + range + notGenerated},
        {"a commission sum", "0,0",
         [&] {
             for (int i = 0; i < 2; ++i)
                 db().exec(u"insert into ygz_tc_info (yf,jsr,ztcje) values ('2019-03','张三',300000000000)"_s);
         },
         generate, u"员工〖张三〗（工号 0001）2019-03月的提成金额 600000000000 "_s + range + notGenerated},
        {"the month's sum", "549755813887.9999,0",
         [&] { db().exec(u"update ygxx set jbgz=0.0008 where gh='0002'"_s); }, generate,
         u"2019-03月全体员工的基本工资合计 549755813888.0007 "_s + range + notGenerated},
        {"the amount typed", "0,0", {}, [&] { bonus(u"0001"_s, QDate(2019, 3, 9), "549755813888"); },
         u"员工〖张三〗（工号 0001）的奖惩金额 549755813888 "_s + range + notSaved},
        {"a generated line", "549755813887.9999,0", generate,
         [&] { bonus(u"0001"_s, QDate(2019, 3, 9), "0.0001"); },
         u"员工〖张三〗（工号 0001）2019-03月的合计金额 549755813888 "_s + range + notSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pay = QString::fromLatin1(c.pay0001).split(u',');
        // Rows and pay left by the previous case would change the sums, so each case starts from
        // empty pay tables and a second employee without pay.
        for (const char* table : {"ygz", "ygz_info", "ygz_jc_info", "ygz_tc_info"})
            db().exec(u"delete from "_s + QString::fromLatin1(table));
        db().exec(u"update ygxx set jbgz=0, btgz=0 where gh='0002'"_s);
        db().exec(u"update ygxx set jbgz=?, btgz=? where gh='0001'"_s,
                  {bindable(money(qPrintable(pay[0]))), bindable(money(qPrintable(pay[1])))});
        // Calling an empty std::function throws, hence the test.
        if (c.before)
            c.before();
        // Taken after the preparation, so that it already contains a month generated there.
        const QString kept = TablesSnapshot(db(), {"ygz", "ygz_info", "ygz_jc_info"});
        try {
            c.run();
            ADD_FAILURE() << "saved";
        } catch (const MoneyOverflow& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.caption(), u"错误"_s);
        }
        EXPECT_EQ(TablesSnapshot(db(), {"ygz", "ygz_info", "ygz_jc_info"}), kept);
    }
}

TEST_F(PayrollTest, GenerationFindsItsRowsByIndexes) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    // The month exists and has an entry before tracing starts, so the traced run has old rows to
    // replace. As the first entry of a new database it is the one deleted below by id 1.
    bonus(u"0001"_s, QDate(2019, 3, 1), "40");
    GeneratePayroll(db(), March);
    const QStringList statements = TracedStatements(db(), [&] {
        GeneratePayroll(db(), March);
        bonus(u"0001"_s, QDate(2019, 3, 2), "5");
        DeleteBonusEntry(db(), 1);
    });
    // A statement whose plan SlowPlanLines reports on fails the test, with its text in the
    // message.
    for (const QString& sql : statements) {
        // The employee list is read whole on purpose.
        if (sql.startsWith(u"select gh,xm,jbgz,btgz from ygxx"_s))
            continue;
        EXPECT_TRUE(SlowPlanLines(db(), sql).isEmpty()) << sql.toStdString();
    }
}

} // namespace
