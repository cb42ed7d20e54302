/*
 * Tests SettleBill, which pays off an open bill in part or in full, against a real database. The
 * fixture seeds a bill together with its party's running account and, on the refund side, its twin
 * row, then settles and reads the rows back as short texts such as "100|40|60|挂帐". KindTables and
 * TwinTable name the tables and columns, so the same test body runs for each kind of settlement.
 * Refusals are checked twice over: by the message thrown, and by comparing a snapshot of the
 * tables taken before and after.
 */
#include "kit/db/saverefused.h"
#include "support/logic/pgserver.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/paymode.h"
#include "purchase/logic/settle.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

// Failures show texts, not arrays of UTF-16 units.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A fixed day makes the record numbers predictable: the first payment made on it is
// FK201903200001.
const QDate Today(2019, 3, 20);

// Dereferences the parse result without a check, so the text must be a valid amount.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// Where each kind keeps its bill, its record and its running account, for
// seeding and reading back.
struct KindTables {
    SettleKind kind;
    // Table and column names, held as text to be put into the statements. The seeds and the
    // expected results keep due equal to done plus open, as in 100 due, 40 done and 60 open.
    const char16_t* book;
    const char16_t* number;
    const char16_t* party;
    const char16_t* mode;
    const char16_t* due;
    const char16_t* done;
    const char16_t* open;
    BillSeries records;
    const char16_t* recordAmount;
    const char16_t* recordBill;
    RunningAccount account;
};

const KindTables Payment{
    SettleKind::SupplierPayment, u"rkd",  u"rkid", u"ghs",          u"fkfs", u"yfje", u"yf", u"wfje",
    SupplierPaymentNo,           u"fkje", u"rkid", SupplierPayables};
const KindTables Refund{
    SettleKind::SupplierRefund, u"ghsytk", u"djid", u"ghs",         u"tkfs", u"ytje", u"yt", u"wtje",
    SupplierRefundNo,           u"tkje",   u"djid", SupplierRefunds};
const KindTables Collection{SettleKind::CustomerCollection,
                            u"xsd",
                            u"xsid",
                            u"khmc",
                            u"fkfs",
                            u"ysje",
                            u"ys",
                            u"wsje",
                            CustomerCollectionNo,
                            u"skje",
                            u"xsid",
                            CustomerReceivables};
// The amount columns have the same names as those of Payment, but they lie in khyfk and the
// running account is the customer's.
const KindTables CustomerPay{
    SettleKind::CustomerPayment, u"khyfk", u"djid", u"khmc",         u"fkfs", u"yfje", u"yf", u"wfje",
    CustomerPaymentNo,           u"fkje",  u"djid", CustomerPayables};

// A twin of a refund-side book row.
struct TwinTable {
    const char16_t* table;
    const char16_t* number;
    const char16_t* party; // where the twin keeps the party
    const char16_t* mode;
    const char16_t* due;
    const char16_t* done;
    const char16_t* open;
};
// The twin tables name their columns differently: the supplier is in ghs here but in ghsmc in
// ghsjbfldtemp, and the bill number is in thid here but in djid there.
const TwinTable Thd{u"thd", u"thid", u"ghs", u"tkfs", u"ytje", u"yt", u"wtje"};
const TwinTable SupplierCombo{u"ghsjbfldtemp", u"djid", u"ghsmc", u"tkfs", u"ytje", u"yt", u"wtje"};
const TwinTable Xsthd{u"xsthd", u"tsid", u"khmc", u"fkfs", u"yfje", u"yf", u"wfje"};
const TwinTable CustomerCombo{u"khjbfldtemp", u"djid", u"khmc", u"fkfs", u"yfje", u"yf", u"wfje"};

QString s(const char16_t* t) {
    return QString::fromUtf16(t);
}

class SettleTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }

    // A bill on account as its save leaves it: the bill (or book) row and the
    // party's running account raised by its money.
    void seedBill(const KindTables& k, const QString& no, const QString& party, const char* due,
                  const char* done = "0", const QString& type = {}) {
        // What is open is worked out from the other two, so a bill cannot be seeded with amounts
        // that disagree: 200 due and 50 done leave 150.
        const BillMoney m{money(due), money(done), money(due) - money(done), false};
        QString cols = u"%1, %2, %3, %4, %5, %6"_s.arg(s(k.number), s(k.party), s(k.mode), s(k.due),
                                                       s(k.done), s(k.open));
        QVariantList values{
            no, party, PayOnAccount.toString(), bindable(m.due), bindable(m.settled), bindable(m.open)};
        // The type column, its value and the extra placeholder in the insert all depend on this
        // same test; they must be added together or the statement would not match its values.
        if (!type.isEmpty()) {
            cols += u", djlx"_s;
            values << type;
        }
        db().exec(u"insert into %1 (%2) values (?,?,?,?,?,?%3)"_s.arg(s(k.book), cols,
                                                                      type.isEmpty() ? QString() : u",?"_s),
                  values);
        // Adds to the account and does not set it, so several bills of one party sum up: 100.1 and
        // 250 give 350.1 due.
        AddToRunningAccount(db(), k.account, party, m);
    }

    // Leaves the running account alone, since seedBill has already counted the money once for the
    // bill and its twin.
    void seedTwin(const TwinTable& t, const QString& no, const QString& party, const char* due,
                  const char* done = "0") {
        db().exec(u"insert into %1 (%2, %3, %4, %5, %6, %7) values (?,?,?,?,?,?)"_s.arg(
                      s(t.table), s(t.number), s(t.party), s(t.mode), s(t.due), s(t.done), s(t.open)),
                  {no, party, PayOnAccount.toString(), bindable(money(due)), bindable(money(done)),
                   bindable(money(due) - money(done))});
    }

    Settled settle(const KindTables& k, const QString& no, const char* amount, const QString& recordNo = {}) {
        Settlement st;
        st.kind = k.kind;
        st.billNo = no;
        // A test that gives no number gets the next free one; a number passed in plays the one a
        // window showed earlier and may have been taken since.
        st.recordNo = recordNo.isEmpty() ? NextMoneyRecordNo(db(), k.records, Today) : recordNo;
        st.handler = u"张三"_s;
        // The blanks are deliberate: the record is expected to hold the remark trimmed.
        st.remark = u" 转账 "_s;
        st.amount = money(amount);
        return SettleBill(db(), st, Today);
    }

    // due|done|open|mode of a row, the amounts as stored (a REAL trace shows).
    QString amounts(const char16_t* table, const char16_t* numberCol, const QString& no, const char16_t* due,
                    const char16_t* done, const char16_t* open, const char16_t* mode) {
        const Result r = db().query(u"select %3, %4, %5, %6 from %1 where %2=?"_s.arg(
                                        s(table), s(numberCol), s(due), s(done), s(open), s(mode)),
                                    {no});
        // A missing or doubled row comes back as "<0 rows>" or "<2 rows>", so the comparison fails
        // with the reason in view and no row is read that is not there.
        if (r.size() != 1)
            return u"<%1 rows>"_s.arg(r.size());
        const Row& row = r.rows.front();
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << row.value(i).toString();
        return parts.join(u'|');
    }
    QString billAmounts(const KindTables& k, const QString& no) {
        return amounts(k.book, k.number, no, k.due, k.done, k.open, k.mode);
    }
    QString twinAmounts(const TwinTable& t, const QString& no) {
        return amounts(t.table, t.number, no, t.due, t.done, t.open, t.mode);
    }
    QString accountAmounts(const KindTables& k, const QString& party) {
        const RunningAccount& a = k.account;
        const Result r = db().query(u"select %3, %4, %5 from %1 where %2=?"_s.arg(
                                        a.table, a.partyColumn, a.dueColumn, a.doneColumn, a.openColumn),
                                    {party});
        if (r.size() != 1)
            return u"<%1 rows>"_s.arg(r.size());
        return triple(r.rows.front());
    }
    // The first three columns read as money (rounded to four places, as
    // every reader of a running account reads it).
    static QString triple(const Row& row) {
        // Rounding takes away traces of REAL sums: 300.29999999999995 reads as 300.3. A test that
        // looks for such traces must therefore query the column itself.
        return u"%1|%2|%3"_s.arg(Currency::fromDouble(row.value(0).toDouble()).toString(),
                                 Currency::fromDouble(row.value(1).toDouble()).toString(),
                                 Currency::fromDouble(row.value(2).toDouble()).toString());
    }

    // Every row of the tables a settlement writes, as text.
    QString snapshot() {
        // A table a settlement writes to has to be in this list; otherwise a write left behind by
        // a refused settlement would go unnoticed.
        return TablesSnapshot(db(),
                              {"rkd", "xsd", "ghsytk", "khyfk", "thd", "xsthd", "ghsjbfldtemp", "khjbfldtemp",
                               "ghsyfyt", "khysyf", "ghsyfkinfo", "ghsytkinfo", "khyskinfo", "khyfkinfo"});
    }

    // gtest builds a new fixture for each test. The tests reuse bill numbers such as
    // RK201903010001 and expect the first record number of the day, so they rely on starting
    // without each other's rows.
    TempProgram program;
};

// ---- a receipt paid in two steps, then refused

TEST_F(SettleTest, ReceiptPaidInStepsTurnsToCashAndThenRefusesMore) {
    // Follows one receipt of 100 through payments of 40 and 60. The bill stays on account after
    // the first and turns to 现付 with the second, when nothing is left open, and the running
    // account moves by the same amounts.
    const QString rk = u"RK201903010001"_s;
    seedBill(Payment, rk, u"S1"_s, "100");
    ASSERT_EQ(accountAmounts(Payment, u"S1"_s), u"100|0|100"_s);

    const Settled first = settle(Payment, rk, "40");
    EXPECT_EQ(first.recordNo, u"FK201903200001"_s);
    EXPECT_EQ(first.amount, Currency(40));
    EXPECT_EQ(first.open, Currency(60));
    EXPECT_FALSE(first.inFull);
    EXPECT_EQ(billAmounts(Payment, rk), u"100|40|60|挂帐"_s);
    EXPECT_EQ(accountAmounts(Payment, u"S1"_s), u"100|40|60"_s);

    const Result records = db().query(u"select * from ghsyfkinfo"_s);
    ASSERT_EQ(records.size(), 1);
    const Row& r = records.rows.front();
    EXPECT_EQ(r.text(u"fkid"), u"FK201903200001"_s);
    EXPECT_EQ(r.text(u"fkrq"), u"2019-03-20"_s);
    EXPECT_EQ(r.text(u"ghs"), u"S1"_s);
    EXPECT_EQ(r.money(u"fkje"), Currency(40));
    EXPECT_EQ(r.text(u"jsr"), u"张三"_s);
    EXPECT_EQ(r.text(u"czy"), u"系统管理员"_s);
    EXPECT_EQ(r.text(u"bz"), u"转账"_s);
    EXPECT_EQ(r.text(u"rkid"), rk);

    const Settled second = settle(Payment, rk, "60");
    EXPECT_EQ(second.recordNo, u"FK201903200002"_s);
    EXPECT_TRUE(second.inFull);
    EXPECT_EQ(billAmounts(Payment, rk), u"100|100|0|现付"_s);
    EXPECT_EQ(accountAmounts(Payment, u"S1"_s), u"100|100|0"_s);
    // The settlement has closed its own transaction, so nothing seen so far depends on a later
    // commit.
    EXPECT_FALSE(db().inTransaction());

    const QString before = snapshot();
    try {
        // The amount is 0 on purpose: an open bill accepts 0, so the refusal here can come just
        // from the bill being paid already.
        settle(Payment, rk, "0");
        ADD_FAILURE() << "a bill paid in full was settled again";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"该笔入库单已经付过款了！"_s);
        EXPECT_EQ(e.caption(), u"提示"_s);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
}

// ---- the four kinds, with the refund side's twins

struct KindCase {
    const char* name;
    // A case points at the constants above, and its twin pointers are null where the kind has no
    // twin row, so they must be tested before use.
    const KindTables* kind;
    const char16_t* type;       // the book row's type on the refund side
    const TwinTable* twin;      // the twin that moves
    const TwinTable* bystander; // the other possible twin, which must not move
    const char16_t* notOpen;
};

// On the refund side the type picks the twin: 退货单 goes to the return's own table, 价保单 and 返利单 to
// the combined list. The names become part of the test names, so they have to be unique and made
// of letters, digits or underscores.
const KindCase KindCases[] = {
    {"SupplierPayment", &Payment, nullptr, nullptr, nullptr, u"该笔入库单已经付过款了！"},
    {"SupplierRefundOfReturn", &Refund, u"退货单", &Thd, &SupplierCombo, u"该笔单据已经退过款了！"},
    {"SupplierRefundOfPriceProtection", &Refund, u"价保单", &SupplierCombo, &Thd, u"该笔单据已经退过款了！"},
    {"SupplierRefundOfRebate", &Refund, u"返利单", &SupplierCombo, &Thd, u"该笔单据已经退过款了！"},
    {"CustomerCollection", &Collection, nullptr, nullptr, nullptr, u"该笔销售单已经收过款了！"},
    {"CustomerPaymentOfReturn", &CustomerPay, u"退货单", &Xsthd, &CustomerCombo, u"该笔单据已经付过款了！"},
    {"CustomerPaymentOfPriceProtection", &CustomerPay, u"价保单", &CustomerCombo, &Xsthd,
     u"该笔单据已经付过款了！"},
    {"CustomerPaymentOfRebate", &CustomerPay, u"返利单", &CustomerCombo, &Xsthd, u"该笔单据已经付过款了！"},
};

class SettleKindTest : public SettleTest, public ::testing::WithParamInterface<KindCase> {};

// Starts with 200 due and 50 done. Settling 30 gives 80 done and 120 open, and settling 120 then
// closes the bill. The bill, its twin and the account must agree after each step.
TEST_P(SettleKindTest, MovesBillTwinRecordAndAccountTogether) {
    const KindCase& c = GetParam();
    const KindTables& k = *c.kind;
    const QString no = u"B201903010001"_s;
    const QString party = u"甲"_s;
    const QString type = c.type ? s(c.type) : QString();
    seedBill(k, no, party, "200", "50", type);
    if (c.twin) {
        seedTwin(*c.twin, no, party, "200", "50");
        // Another bill's row under the other twin table with the same number
        // would be a fault of the data; here it only proves the type decides.
        seedTwin(*c.bystander, no, party, "999");
    }

    const Settled part = settle(k, no, "30");
    EXPECT_EQ(part.open, Currency(120));
    EXPECT_EQ(billAmounts(k, no), u"200|80|120|挂帐"_s);
    if (c.twin) {
        // Both texts have the order due, done, open, mode, so the twin can be compared directly
        // with the bill although its columns are named differently.
        EXPECT_EQ(twinAmounts(*c.twin, no), billAmounts(k, no));
    }
    EXPECT_EQ(accountAmounts(k, party), u"200|80|120"_s);

    const Settled rest = settle(k, no, "120");
    EXPECT_TRUE(rest.inFull);
    EXPECT_EQ(billAmounts(k, no), u"200|200|0|现付"_s);
    if (c.twin) {
        EXPECT_EQ(twinAmounts(*c.twin, no), billAmounts(k, no));
        EXPECT_EQ(twinAmounts(*c.bystander, no), u"999|0|999|挂帐"_s);
    }
    EXPECT_EQ(accountAmounts(k, party), u"200|200|0"_s);

    // Sorted by id, the order of writing, so the record of 30 comes before the one of 120.
    const Result records = db().query(u"select %1, %2, %3 from %4 order by id"_s.arg(
        k.records.column, s(k.recordAmount), s(k.recordBill), k.records.table));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.rows[0].money(s(k.recordAmount)), Currency(30));
    EXPECT_EQ(records.rows[1].money(s(k.recordAmount)), Currency(120));
    EXPECT_EQ(records.rows[1].text(s(k.recordBill)), no);
    // The prefix depends on the kind, while the day and the running number do not: this is the
    // second record of the day.
    EXPECT_EQ(records.rows[1].text(k.records.column), k.records.prefix.toString() + u"201903200002"_s);

    try {
        settle(k, no, "1");
        ADD_FAILURE() << "settled a bill with nothing open";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), s(c.notOpen));
    }
    // The text thrown and the text the kind publishes must be the same, so a change to one that
    // misses the other shows up here.
    EXPECT_EQ(SettleTextsOf(k.kind).notOpen, s(c.notOpen));
}

// Each case is named after its name field and not its index, so a failure tells which kind broke.
INSTANTIATE_TEST_SUITE_P(Kinds, SettleKindTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<KindCase>& p) {
                             return std::string(p.param.name);
                         });

// A running account near the largest sum the file keeps exactly, or past it
// already (a file of an earlier version): a settlement that would take its
// done sum past it is refused, naming the party, and writes nothing.
TEST_F(SettleTest, ASettlementTakingTheRunningAccountPastTheRangeKeptIsRefused) {
    // In the first case 549755813877.9999 + 10.01 = 549755813888.0099, just past the limit of
    // 549755813887.9999 named in the message; 10.00 would have reached it exactly. In the second
    // the sum is past the limit beforehand, so even 0.01 is refused.
    const struct {
        const char* done;   // the account's done sum before the settlement
        const char* amount; // settled now
    } accounts[] = {{"549755813877.9999", "10.01"}, {"1000000000000", "0.01"}};
    for (const KindCase& c : KindCases)
        for (const auto& a : accounts) {
            SCOPED_TRACE(std::string(c.name) + " " + a.done);
            const KindTables& k = *c.kind;
            const QString no = u"B201903010001"_s;
            const QString party = u"甲"_s;
            // The eight kinds and two accounts make sixteen rounds in one database under one bill
            // number, so the rows of the round before must go first. The record tables need no
            // clearing, as a refused settlement writes no record.
            db().execScript(u"delete from %1; delete from %2;"_s.arg(s(k.book), k.account.table));
            if (c.twin)
                db().execScript(u"delete from %1;"_s.arg(s(c.twin->table)));
            seedBill(k, no, party, "20", "0", c.type ? s(c.type) : QString());
            if (c.twin)
                seedTwin(*c.twin, no, party, "20");
            // Just the done sum is raised. The seeded due and open sums stay at 20 and no longer
            // add up with it, which does not matter for this check.
            db().exec(u"update %1 set %2=? where %3=?"_s.arg(k.account.table, k.account.doneColumn,
                                                           k.account.partyColumn),
                      {QString::fromLatin1(a.done), party});
            const QString before = snapshot();
            try {
                settle(k, no, a.amount);
                ADD_FAILURE() << "the running account went past the range kept exactly";
            } catch (const SaveRefused& e) {
                // The account's table tells a supplier from a customer, because payments and
                // refunds of one supplier share a table; comparing the kinds would need more
                // cases.
                EXPECT_TRUE(e.text().startsWith(
                    (k.account.table == SupplierPayables.table ? u"供货商“甲”"_s : u"客户“甲”"_s)))
                    << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(u"549755813887.9999"_s));
            }
            EXPECT_EQ(snapshot(), before);
        }
}

// ---- amounts: open amounts with fractions of a cent, zero, too much

TEST_F(SettleTest, OpenAmountAsShownSettlesTheExactOpenAmount) {
    // 10.0050 shows as 10.00 (half to even).
    seedBill(Payment, u"RK201903010001"_s, u"S1"_s, "10.005");
    // The entered 10.00 is less than the 10.005 open, yet it pays the bill off, and the record
    // holds 10.005. Otherwise 0.005 would stay open that the operator could neither see nor enter.
    const Settled done = settle(Payment, u"RK201903010001"_s, "10.00");
    EXPECT_EQ(done.amount, money("10.005"));
    EXPECT_EQ(done.open, Currency());
    EXPECT_TRUE(done.inFull);
    EXPECT_EQ(billAmounts(Payment, u"RK201903010001"_s), u"10.005|10.005|0|现付"_s);
    EXPECT_EQ(accountAmounts(Payment, u"S1"_s), u"10.005|10.005|0"_s);
    EXPECT_EQ(db().query(u"select fkje from ghsyfkinfo"_s).rows.front().money(u"fkje"), money("10.005"));
}

// Only the open amount's two-decimal figure stands for the exact open
// amount: an amount between the figure and the open amount is recorded as
// entered and leaves the rest open.
TEST_F(SettleTest, OtherAmountsNearTheOpenAmountAreRecordedAsEntered) {
    // In the last case 10.006 shows as 10.01. That is more than is open, but as it is the shown
    // figure it is recorded as 10.006 and leaves 0. The 10.004 of the first case is not the shown
    // 10.00, so 0.001 stays open.
    const struct {
        const char* open;
        const char* entered;
        const char* recorded;
        const char* left;
    } cases[] = {
        {"10.005", "10.004", "10.004", "0.001"},
        {"10.005", "10.0001", "10.0001", "0.0049"},
        {"10.006", "10.0055", "10.0055", "0.0005"},
        {"10.006", "10.01", "10.006", "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        // Gives each case a bill of its own, numbered with four digits from 0001, so its record
        // can be found by rkid although the supplier is the same.
        const QString no = u"RK20190301%1"_s.arg(++n, 4, 10, QChar(u'0'));
        seedBill(Payment, no, u"S1"_s, c.open);
        const Settled done = settle(Payment, no, c.entered);
        EXPECT_EQ(done.amount, money(c.recorded));
        EXPECT_EQ(done.open, money(c.left));
        EXPECT_EQ(done.inFull, done.open.isZero());
        EXPECT_EQ(db().first(u"select fkje from ghsyfkinfo where rkid=?"_s, {no})->money(u"fkje"),
                  money(c.recorded));
    }
}

TEST_F(SettleTest, AmountAboveTheShownOpenAmountIsRefused) {
    seedBill(Payment, u"RK201903010001"_s, u"S1"_s, "10.005");
    seedBill(Collection, u"XS201903010001"_s, u"K1"_s, "10.005");
    const QString before = snapshot();
    // 10.005 shows as 10.00, so 10.01 is too much by either figure. A negative amount gets another
    // message, since it is turned down as an amount and not for its size.
    const struct {
        const KindTables* kind;
        const char16_t* no;
        const char* amount;
        const char16_t* text;
    } cases[] = {
        {&Payment, u"RK201903010001", "10.01", u"本次付款金额不能超过未付金额！"},
        {&Collection, u"XS201903010001", "10.01", u"本次收款金额不能超过未收金额！"},
        {&Payment, u"RK201903010001", "-1", u"输入的不是货币型数据！请检查。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        try {
            settle(*c.kind, s(c.no), c.amount);
            ADD_FAILURE() << "not refused";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), s(c.text));
            EXPECT_EQ(e.caption(), u"提示"_s);
        }
        // The snapshot is taken once before the loop, so it also shows that the earlier refusals
        // left nothing behind.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SettleTest, CentAmountsLeaveNoTraceOfRealArithmetic) {
    // In REAL arithmetic 300.3 - 100.1 is 200.20000000000002 and 100.1 +
    // 200.2 is 300.29999999999995; what is left after the rest is paid must
    // be a true 0, not a trace that a filter on open amounts finds.
    const QString no = u"XS201903010001"_s;
    seedBill(Collection, no, u"K1"_s, "300.3");
    settle(Collection, no, "100.1");
    const Settled rest = settle(Collection, no, "200.2");
    EXPECT_TRUE(rest.inFull);
    // Compared in SQL on the stored value, because accountAmounts rounds and would hide the trace
    // this test is looking for.
    EXPECT_EQ(db().count(u"select count(*) from xsd where wsje<>0 or ys<>300.3"_s), 0);
    EXPECT_EQ(db().count(u"select count(*) from khysyf where wsje<>0 or ys<>300.3"_s), 0);
}

TEST_F(SettleTest, BillSavesAddToTheRunningAccountWithoutRealTraces) {
    // 70.07 + 12.345 is 82.41499999999999 in REAL arithmetic.
    BillMoney first{Currency::parse(u"70.07"_s).value(), Currency(), Currency::parse(u"70.07"_s).value()};
    BillMoney second{Currency::parse(u"12.345"_s).value(), Currency(), Currency::parse(u"12.345"_s).value()};
    AddToRunningAccount(db(), SupplierPayables, u"S9"_s, first);
    AddToRunningAccount(db(), SupplierPayables, u"S9"_s, second);
    // A count of 1 proves two things: the stored sums equal 82.415 without a trace, and the second
    // save added to the first one's row instead of making another.
    EXPECT_EQ(db().count(u"select count(*) from ghsyfyt where ghs='S9' and yfje=82.415 and wfje=82.415"_s), 1);
}

// Zero is a valid amount for an open bill: it leaves a record of 0 behind, while the bill and the
// account keep their 100 open.
TEST_F(SettleTest, ZeroWritesARecordOfZeroAndMovesNothing) {
    const QString no = u"RK201903010001"_s;
    seedBill(Payment, no, u"S1"_s, "100");
    const Settled done = settle(Payment, no, "0");
    EXPECT_FALSE(done.inFull);
    EXPECT_EQ(done.open, Currency(100));
    EXPECT_EQ(billAmounts(Payment, no), u"100|0|100|挂帐"_s);
    EXPECT_EQ(accountAmounts(Payment, u"S1"_s), u"100|0|100"_s);
    EXPECT_EQ(db().count(u"select count(*) from ghsyfkinfo where fkje=0"_s), 1);
}

// ---- the running account and the record number

TEST_F(SettleTest, PartyWithoutRunningAccountGetsOneThatAddsUp) {
    const QString no = u"TH201903010001"_s;
    seedBill(Refund, no, u"S2"_s, "300", "100", u"退货单"_s);
    seedTwin(Thd, no, u"S2"_s, "300", "100");
    // seedBill has just made the account row, so it is deleted to leave a bill whose party has
    // none.
    db().exec(u"delete from ghsyfyt"_s);

    settle(Refund, no, "50");

    // The bill's due, what it has had settled and what is still open.
    EXPECT_EQ(accountAmounts(Refund, u"S2"_s), u"300|150|150"_s);
    // One row of ghsyfyt holds both the payable and the refund sums of a supplier. The row made
    // for the refund must therefore read as zero on the payable side.
    EXPECT_EQ(accountAmounts(Payment, u"S2"_s), u"0|0|0"_s);
}

TEST_F(SettleTest, RecordNumberTakenMeanwhileIsMovedOn) {
    const QString no = u"KJB201903010001"_s;
    seedBill(CustomerPay, no, u"K1"_s, "80", "0", u"价保单"_s);
    seedTwin(CustomerCombo, no, u"K1"_s, "80");
    // Asked for before the other payment is inserted, as a window would do it, so this is
    // FK201903200001 and is taken by the time the settlement runs.
    const QString shown = NextMoneyRecordNo(db(), CustomerPaymentNo, Today);
    // Another computer's sales return paid its customer under the shown number.
    db().exec(
        u"insert into khyfkinfo (fkid, fkrq, khmc, fkje, djid) values (?, '2019-03-20', 'K9', 5, 'TS')"_s,
        {shown});
    // The supplier side's own "FK" sequence does not count.
    db().exec(u"insert into ghsyfkinfo (fkid) values ('FK201903200002')"_s);

    // The number moves on by one, to FK201903200002. Had the supplier's record of that number
    // counted as well, the result would end in 0003.
    const Settled done = settle(CustomerPay, no, "80", shown);

    EXPECT_EQ(done.recordNo, u"FK201903200002"_s);
    EXPECT_EQ(db().count(u"select count(*) from khyfkinfo where fkid=? and djid=?"_s, {done.recordNo, no}),
              1);
}

// ---- all or nothing

// The twin lost, the twin doubled, or the last write failing in the database.
struct FailureCase {
    const char* name;
    // One SQL statement without its closing semicolon, which the test adds. It runs after the
    // seeding, to spoil a bill that would otherwise settle.
    const char16_t* setup;
    bool refused; // SaveRefused rather than the database's error
};

// The first two cases leave no twin row or two of them, which the settlement itself detects. The
// third lets it go on until the update of thd, where the trigger raises a database error.
const FailureCase FailureCases[] = {
    {"TwinMissing", u"delete from thd", true},
    {"TwinTwice", u"insert into thd (thid, tkfs) values ('TH201903010001', '挂帐')", true},
    {"LastWriteFails",
     u"create trigger fail before update on thd begin select raise(abort, 'disk full'); end", false},
};

class SettleFailureTest : public SettleTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SettleFailureTest, LeavesEverythingAsItWas) {
    const QString th = u"TH201903010001"_s;
    seedBill(Refund, th, u"S1"_s, "100", "0", u"退货单"_s);
    seedTwin(Thd, th, u"S1"_s, "100");
    db().execScript(s(GetParam().setup) + u";"_s);
    // Taken after the setup, so the damage the setup did is part of the state that must be kept.
    const QString before = snapshot();

    if (GetParam().refused)
        EXPECT_THROW(settle(Refund, th, "100"), SaveRefused);
    else
        EXPECT_THROW(settle(Refund, th, "100"), DbError);

    // The settlement asked for the full 100, so any write to the bill, the account or the records
    // that was not rolled back would differ here.
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Failures, SettleFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& p) {
                             return std::string(p.param.name);
                         });

// A refund of type 价保单 moves its row in ghsjbfldtemp. It must succeed with thd empty and must not
// create a row there.
TEST_F(SettleTest, PriceProtectionRefundNeedsNoReturnHeader) {
    const QString gjb = u"GJB201903010001"_s;
    seedBill(Refund, gjb, u"S1"_s, "100", "0", u"价保单"_s);
    seedTwin(SupplierCombo, gjb, u"S1"_s, "100");
    EXPECT_TRUE(settle(Refund, gjb, "100").inFull);
    EXPECT_EQ(twinAmounts(SupplierCombo, gjb), u"100|100|0|现付"_s);
    EXPECT_EQ(db().count(u"select count(*) from thd"_s), 0);
}

TEST_F(SettleTest, MissingBillOrUnknownTypeIsRefused) {
    // 调价单 is not one of the types that have a twin table here, so the settlement is refused
    // although the bill itself is open.
    seedBill(Refund, u"X201903010001"_s, u"S1"_s, "100", "0", u"调价单"_s);
    // A rebate whose combined-list row is missing: the operator is told in
    // words of the shop which of the bill's rows is amiss.
    seedBill(Refund, u"GFL201903010001"_s, u"S1"_s, "100", "0", u"返利单"_s);
    seedBill(CustomerPay, u"TS201903010001"_s, u"C1"_s, "100", "0", u"退货单"_s);
    const QString before = snapshot();
    EXPECT_THROW(settle(Refund, u"X201903010001"_s, "1"), SaveRefused);
    // The message names the bill, the list in which its row is looked for and the number of rows
    // found, 0 in both cases.
    const struct {
        const KindTables* kind;
        QString billNo, text;
    } twinless[] = {
        {&Refund, u"GFL201903010001"_s,
         u"单据“GFL201903010001”在供货商价保返利单中有0条记录，应为一条，本次结算没有保存！请核对该单据。"_s},
        {&CustomerPay, u"TS201903010001"_s,
         u"单据“TS201903010001”在销售退货单中有0条记录，应为一条，本次结算没有保存！请核对该单据。"_s},
    };
    for (const auto& t : twinless) {
        try {
            settle(*t.kind, t.billNo, "1");
            ADD_FAILURE() << "settled a bill without its twin";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), t.text);
        }
    }
    // A bill removed since its list showed it is said to be gone, not paid,
    // and the operator is told to read the list again.
    const struct {
        const KindTables* kind;
        const char16_t* text;
    } gone[] = {
        {&Payment, u"该笔入库单已经不存在了，请刷新列表！"},
        {&Refund, u"该笔单据已经不存在了，请刷新列表！"},
        {&Collection, u"该笔销售单已经不存在了，请刷新列表！"},
        {&CustomerPay, u"该笔单据已经不存在了，请刷新列表！"},
    };
    for (const auto& g : gone) {
        try {
            settle(*g.kind, u"B201903019999"_s, "1");
            ADD_FAILURE() << "settled a bill that does not exist";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), s(g.text));
        }
        // As with the paid bills, the published text for a bill that is gone must match the one
        // thrown.
        EXPECT_EQ(SettleTextsOf(g.kind->kind).gone, s(g.text));
    }
    // One comparison for the whole test: none of the refusals above may have written anything.
    EXPECT_EQ(snapshot(), before);
}

// SettleBill opens a transaction of its own, but inside an open one its commit must not make the
// work final. The outer one ends here without a commit, so a settlement that had returned normally
// is undone as well.
TEST_F(SettleTest, JoinsATransactionAlreadyOpen) {
    seedBill(Payment, u"RK201903010001"_s, u"S1"_s, "100");
    const QString before = snapshot();
    {
        Transaction outer(db());
        settle(Payment, u"RK201903010001"_s, "100");
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_EQ(snapshot(), before);
}

// ---- invariants over a sequence

TEST_F(SettleTest, AccountsEqualTheirBillsAfterASequence) {
    // On the payment side the due sum is 100.1 + 250 = 350.1, and the done sum is 50 + 33.33 + 200
    // + 66.77 = 350.1, so nothing stays open. The order mixes the two sides and the bills, so a
    // sum booked to the wrong side or bill would show.
    seedBill(Payment, u"RK201903010001"_s, u"S1"_s, "100.1");
    seedBill(Payment, u"RK201903010002"_s, u"S1"_s, "250", "50");
    seedBill(Refund, u"TH201903010001"_s, u"S1"_s, "70.07", "0", u"退货单"_s);
    seedTwin(Thd, u"TH201903010001"_s, u"S1"_s, "70.07");
    seedBill(Refund, u"GFL201903010001"_s, u"S1"_s, "12.345", "0", u"返利单"_s);
    seedTwin(SupplierCombo, u"GFL201903010001"_s, u"S1"_s, "12.345");

    settle(Payment, u"RK201903010001"_s, "33.33");
    settle(Payment, u"RK201903010002"_s, "200");
    settle(Refund, u"TH201903010001"_s, "0.07");
    // 12.345 shows as 12.34, so this settles the whole bill and leaves no 0.005 open.
    settle(Refund, u"GFL201903010001"_s, "12.34");
    settle(Payment, u"RK201903010001"_s, "66.77");
    settle(Refund, u"TH201903010001"_s, "70");

    const struct {
        const KindTables* kind;
        const char16_t* book;
    } sides[] = {{&Payment, u"rkd"}, {&Refund, u"ghsytk"}};
    for (const auto& side : sides) {
        const KindTables& k = *side.kind;
        // The sums are made in REAL arithmetic and may carry a trace, so they pass through the
        // same rounding as the account before the two are compared.
        const Row sums = *db().first(u"select sum(%2), sum(%3), sum(%4) from %1 where ghs='S1'"_s.arg(
            s(side.book), s(k.due), s(k.done), s(k.open)));
        EXPECT_EQ(accountAmounts(k, u"S1"_s), triple(sums));
    }
    EXPECT_EQ(accountAmounts(Payment, u"S1"_s), u"350.1|350.1|0"_s);
    EXPECT_EQ(twinAmounts(Thd, u"TH201903010001"_s), billAmounts(Refund, u"TH201903010001"_s));
    EXPECT_EQ(twinAmounts(SupplierCombo, u"GFL201903010001"_s), billAmounts(Refund, u"GFL201903010001"_s));
    EXPECT_EQ(billAmounts(Refund, u"GFL201903010001"_s), u"12.345|12.345|0|现付"_s);
}

TEST_F(SettleTest, StatementsFindTheirRowsThroughIndexes) {
    // The plans read below are those of the file engine, so there is nothing to check when the
    // tests run on a server.
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    for (const KindCase& c : KindCases) {
        // The case name is part of the bill number, which keeps the eight cases apart in the one
        // database they share.
        const QString no = QString::fromLatin1(c.name) + u"201903010001"_s;
        seedBill(*c.kind, no, u"甲"_s, "10", "0", c.type ? s(c.type) : QString());
        if (c.twin)
            seedTwin(*c.twin, no, u"甲"_s, "10");
        const QStringList statements = TracedStatements(db(), [&] { settle(*c.kind, no, "5"); });
        // Guards against an empty trace: with no statements caught, the loop below would pass
        // without checking anything.
        EXPECT_GE(statements.size(), 5);
        for (const QString& sql : statements)
            EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
    }
}

} // namespace
