/*
 * Checks that the part-payment dialogs show a bill's due and open amounts, refuse more than is
 * due, ask before closing and write the result back to the bill. Each test builds a BillSide first
 * and then opens a dialog on its label and combo, so the dialog is destroyed before the widgets it
 * was given. The outcome is read from the dialog's labels, the recorded messages and the BillSide.
 * The loops over Members clear the messages before counting, because one record serves the whole
 * loop.
 */
#include "purchase/partpayment.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The bill window's side of the dialog: its hidden part label and its
// payment-mode combo.
struct BillSide {
    // Declared first, since the label and the combo are built with its address; as their parent it
    // also deletes them.
    QWidget window;
    QLabel* part = new QLabel(u"0"_s, &window);
    QComboBox* mode = new QComboBox(&window);
    // The first item added to an empty combo becomes current, so a bill starts as 现付 and a later
    // 挂帐 can only come from the dialog.
    BillSide() { mode->addItems({u"现付"_s, u"挂帐"_s}); }
    PartPaymentTarget target() { return {part, mode}; }
};

using Make = std::function<PartPaymentDialog*(PartPaymentTarget)>;

// What differs between the dialog classes: dueName and openName are object names to find labels
// by, above is the refusal of too large an amount.
struct Member {
    const char* what;
    Make make;
    QString caption, dueName, openName, above, question;
};

// Turns a dialog type into a value the table can hold. The caller owns the new dialog and puts it
// into a unique_ptr at once.
template <typename T> Make maker() {
    return [](PartPaymentTarget t) -> PartPaymentDialog* { return new T(t); };
}

// Each question is worked for 100 due with 30 typed: the due and the rest carry two decimals, the
// paid amount stands as typed.
const Member Members[] = {
    {"receipt", maker<Tfrmzhifubufen>(), u"采购入库--向供货商支付部分款"_s, u"Lblyingfu"_s, u"Lblweifu"_s,
     u"本次实付金额不得大于应付金额！"_s,
     u"应付金额【100.00】元，本次实付〖30〗元，还有〖70.00〗元未付，是否确认？"_s},
    {"purchase return", maker<Tfrmtuikuanbufen>(), u"采购退货--供货商部分退款"_s, u"Lblyingtui"_s,
     u"Lblweitui"_s, u"本次实退金额不得大于应退金额！"_s,
     u"应退金额【100.00】元，本次实退〖30〗元，还有〖70.00〗元未退，是否确认？"_s},
    {"sales-out", maker<Tfrmshoukuanbufen>(), u"销售出库--收取客户部分销售款"_s, u"Lblyingshou"_s,
     u"Lblweishou"_s, u"本次实收金额不得大于应收金额！"_s,
     u"应收金额【100.00】元，本次实收〖30〗元，还有〖70.00〗元未收，是否确认？"_s},
    {"sales return", maker<Tfrmxsthbufentuikuan>(), u"销售退货--支付部分退货款"_s, u"Lblyingfu"_s,
     u"Lblweifu"_s, u"本次实付金额不得大于应付金额！"_s,
     u"应付金额【100.00】元，本次实付〖30〗元，还有〖70.00〗元未付，是否确认？"_s},
};

class PartPaymentTest : public ::testing::Test {
protected:
    // The due is always 100; part is what the bill already holds, so "20" opens with 80.00 left.
    std::unique_ptr<PartPaymentDialog> open(const Member& m, BillSide& bill, const QString& part = u"0"_s) {
        std::unique_ptr<PartPaymentDialog> dlg(m.make(bill.target()));
        dlg->setBill(u"RK201810080001"_s, Currency(100), part);
        dlg->show();
        Settle();
        return dlg;
    }
    static QString text(QWidget* dlg, const QString& name) { return Find<QLabel>(dlg, name)->text(); }
    static QLineEdit* amount(QWidget* dlg) { return Find<QLineEdit>(dlg, u"Edtbenci"_s); }
    // Qt gives focus only within the active window, and clearFocus does nothing to a box without
    // focus, so the box has to gain it before it can lose it.
    static void leaveAmount(QWidget* dlg) {
        QApplication::setActiveWindow(dlg);
        amount(dlg)->setFocus();
        Settle();
        amount(dlg)->clearFocus();
        Settle();
    }

    MsgScript messages;
};

TEST_F(PartPaymentTest, EveryMemberAsksInItsWordsAndWritesBackOnAccount) {
    for (const Member& m : Members) {
        SCOPED_TRACE(m.what);
        BillSide bill;
        auto dlg = open(m, bill);
        EXPECT_EQ(dlg->windowTitle(), m.caption);
        EXPECT_EQ(text(dlg.get(), u"Lblid"_s), u"RK201810080001"_s);
        EXPECT_EQ(text(dlg.get(), m.dueName), u"100.00"_s);
        EXPECT_EQ(text(dlg.get(), m.openName), u"100.00"_s);

        Type(amount(dlg.get()), u"30"_s);
        EXPECT_EQ(text(dlg.get(), m.openName), u"70.00"_s);
        messages.clear();
        // This answer serves one question only; the second click on OK finds none scripted and
        // goes through as Yes.
        messages.answer(Msg::Answer::No);
        Click(Find(dlg.get(), u"Btnok"_s));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, m.question);
        EXPECT_EQ(messages.last().buttons, Msg::Buttons::YesNo);
        EXPECT_TRUE(dlg->isVisible()); // No keeps it open, the bill unchanged
        EXPECT_EQ(bill.part->text(), u"0"_s);

        Click(Find(dlg.get(), u"Btnok"_s)); // Yes
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(bill.part->text(), u"30"_s);
        EXPECT_EQ(bill.mode->currentText(), u"挂帐"_s);
        EXPECT_FALSE(bill.mode->isEnabled());
    }
}

// Less than a cent left open is still open on account: the question says so.
TEST_F(PartPaymentTest, TheQuestionSaysWhatReallyStaysOpen) {
    const Member& m = Members[0];
    BillSide bill;
    std::unique_ptr<PartPaymentDialog> dlg(m.make(bill.target()));
    // Set up by hand because open() fixes the due at 100. 100.005 - 99.99 leaves 0.015, which two
    // decimals could not show.
    dlg->setBill(u"RK201810080001"_s, *Currency::parse(u"100.005"), u"0"_s);
    dlg->show();
    Settle();
    Type(amount(dlg.get()), u"99.99"_s);
    messages.answer(Msg::Answer::No);
    Click(Find(dlg.get(), u"Btnok"_s));
    EXPECT_EQ(messages.last().text, u"应付金额【100.00】元，本次实付〖99.99〗元，还有〖0.015〗元未付，是否确认？"_s);
}

TEST_F(PartPaymentTest, TheWholeAmountMakesItCashAndAnEmptyBoxNothingPaid) {
    const Member& m = Members[0];
    struct Case {
        QString typed, part, mode;
    } cases[] = {{u"100"_s, u"100"_s, u"现付"_s}, {u" "_s, u"0"_s, u"挂帐"_s}};
    // Opening with 20 already paid shows that the typed value replaces it: 100 leaves nothing open
    // and gives 现付, while a blank counts as 0 and leaves the whole bill on account.
    for (const Case& c : cases) {
        BillSide bill;
        auto dlg = open(m, bill, u"20"_s);
        EXPECT_EQ(amount(dlg.get())->text(), u"20"_s);
        EXPECT_EQ(text(dlg.get(), m.openName), u"80.00"_s);
        Type(amount(dlg.get()), c.typed);
        Click(Find(dlg.get(), u"Btnok"_s));
        EXPECT_EQ(bill.part->text(), c.part);
        EXPECT_EQ(bill.mode->currentText(), c.mode);
        EXPECT_FALSE(bill.mode->isEnabled());
    }
}

TEST_F(PartPaymentTest, AnAmountAboveTheDueIsRefusedOnLeavingAndAtOk) {
    for (const Member& m : Members) {
        SCOPED_TRACE(m.what);
        BillSide bill;
        auto dlg = open(m, bill);
        Type(amount(dlg.get()), u"120"_s);
        messages.clear();
        leaveAmount(dlg.get());
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, m.above);
        EXPECT_EQ(messages.last().caption, u"错误"_s);
        EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
        // The refused 120 is replaced by the full due, not by the amount that stood there before.
        EXPECT_EQ(amount(dlg.get())->text(), u"100.00"_s);

        // OK reached without leaving the box checks again, and writes nothing.
        amount(dlg.get())->setText(u"100.01"_s);
        messages.clear();
        Click(Find(dlg.get(), u"Btnok"_s));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, m.above);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(bill.part->text(), u"0"_s);
        EXPECT_TRUE(bill.mode->isEnabled());
    }
}

TEST_F(PartPaymentTest, LeavingTheAmountBoxBlankOrWithNoAmount) {
    BillSide bill;
    auto dlg = open(Members[0], bill);
    QLineEdit* box = amount(dlg.get());
    box->clear();
    leaveAmount(dlg.get());
    EXPECT_EQ(box->text(), u"0"_s);
    box->setText(u"1.2.3"_s); // pasted
    messages.clear();
    leaveAmount(dlg.get());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.last().text, u"输入的不是货币型数据！请检查。"_s);
    EXPECT_EQ(messages.last().caption, u"提示"_s);
}

} // namespace
