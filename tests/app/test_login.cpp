// Signing in, changing operator and the lock screen, driven by name as an
// operator would, against a fresh shipped database.
#include "app/frmabout.h"
#include "app/frmlikai.h"
#include "app/frmlogin.h"
#include "app/logic/password.h"
#include "app/logic/weekday.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the login, change-of-operator and lock windows by finding controls by object name, typing
// and clicking, then reads the window, the recorded messages and the shared globals. The base
// fixture supplies a temporary program with its database and a message recorder; the lock-screen
// fixture adds a window already shown. CurrentOperator, ShowAfterUnlock and PasswordKey outlive a
// dialog, so tests preset them to a value the expected action must change or leave alone. Accounts
// a window is to list are inserted before that window is made.
const QString Admin = u"系统管理员"_s;
// Sorts before the administrator by name but comes after him by id.
const QString Cashier = u"收银员"_s;

// Delivers the key straight to the widget, whichever window the desktop has active. Qt passes an
// unaccepted key press on to the parent, which is how Esc sent to a line edit reaches its dialog.
// No release event is sent.
void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    Settle();
}

// The fixture is built anew for each test, so renamed tables, deleted operators and changed
// passwords need no undoing.
class SignIn : public ::testing::Test {
protected:
    // Encodes with PasswordKeySetting() rather than the PasswordKey global, so the row is right
    // even while that global is empty. The connection must be open, so call this before any
    // disconnect.
    void addOperator(const QString& name, const QString& password) {
        tp.db().exec(u"insert into operator (czy, pass) values (?, ?)"_s,
                     {name, EncodePassword(password, PasswordKeySetting())});
    }
    // The row is matched by name; an unknown name updates nothing and raises no failure here.
    void setPassword(const QString& name, const QString& password) {
        tp.db().exec(u"update operator set pass=? where czy=?"_s,
                     {EncodePassword(password, PasswordKeySetting()), name});
    }
    TempProgram tp;
    MsgScript msgs;
};

using MakeDialog = std::function<std::unique_ptr<QDialog>()>;
// Factories rather than instances, so that each round of a loop gets a window with no state from
// the round before. The name is for SCOPED_TRACE. Every kind must derive from SignInDialog,
// because PasswordDecidesAcceptance casts to it.
const std::pair<const char*, MakeDialog> SignInKinds[] = {
    {"Tfrmlogin", [] { return std::make_unique<Tfrmlogin>(); }},
    {"Tfrmrelogin", [] { return std::make_unique<Tfrmrelogin>(); }},
};

// ---- login -------------------------------------------------------------

TEST_F(SignIn, LoginShowPreparesFolderConnectionKeyAndList) {
    addOperator(Cashier, u"abc"_s);
    // Taking away the connection and the key first proves that showing the window brings both
    // back; otherwise the checks below could pass on what the fixture had already set up.
    tp.dm().disconnect();
    PasswordKey.clear();

    Tfrmlogin dlg;
    dlg.show();
    Settle();

    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(dlg.windowTitle(), u"操作员登陆"_s);
    EXPECT_TRUE(QDir(tp.dir() + u"backup"_s).exists());
    EXPECT_TRUE(QDir(tp.dir() + u"Excel"_s).exists());
    EXPECT_TRUE(tp.dm().connected());
    EXPECT_EQ(PasswordKey, PasswordKeySetting());

    auto* user = Find<QComboBox>(&dlg, u"UserCmb"_s);
    ASSERT_TRUE(user);
    // A list that takes no typing limits the choice to operators that were read from the database.
    EXPECT_FALSE(user->isEditable());
    ASSERT_EQ(user->count(), 2);
    // The administrator in first place shows that the list runs by id, since the cashier would
    // lead if it were sorted by name.
    EXPECT_EQ(user->itemText(0), Admin);
    EXPECT_EQ(user->itemText(1), Cashier);
    EXPECT_EQ(user->currentText(), Admin);

    auto* pass = Find<QLineEdit>(&dlg, u"PasswordEdt"_s);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.focusWidget(), pass);
    EXPECT_EQ(Find<QPushButton>(&dlg, u"SureBtn"_s)->text(), u"确定(&O)"_s);
    EXPECT_EQ(Find<QPushButton>(&dlg, u"BitBtn1"_s)->text(), u"取消(&C)"_s);
    // The hint combines the minimise and maximise bits, so either one left on fails the check.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

// Tab walks the controls in the order of the form and comes round again;
// the lock screen's disabled operator box is never reached.
TEST_F(SignIn, TabWalksTheControlsInFormOrder) {
    // The shared table covers the two sign-in windows only, so this one repeats them and adds the
    // lock screen.
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> kinds[] = {
        {"Tfrmlogin", [] { return std::make_unique<Tfrmlogin>(); }},
        {"Tfrmrelogin", [] { return std::make_unique<Tfrmrelogin>(); }},
        {"Tfrmlikai", [] { return std::make_unique<Tfrmlikai>(); }},
    };
    // Each order names its first control again at the end to prove the wrap: the five entries here
    // take four Tab presses, the last leading from BitBtn1 back to UserCmb.
    const QStringList signIn = {u"UserCmb"_s, u"PasswordEdt"_s, u"SureBtn"_s, u"BitBtn1"_s, u"UserCmb"_s};
    const QStringList lock = {u"EdtPass"_s, u"SureBtn"_s, u"CloseBtn"_s, u"EdtPass"_s};
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        std::unique_ptr<QDialog> dlg = make();
        dlg->show();
        Settle();
        // The name is wrapped in std::string because comparing two char pointers with == would
        // compare addresses.
        const QStringList& order = std::string(kind) == "Tfrmlikai" ? lock : signIn;
        // The windows open with the focus on different controls, so the walk sets its own starting
        // point.
        Find(dlg.get(), order.first())->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            press(dlg->focusWidget(), Qt::Key_Tab);
            // A null focus must stop the test here, since the next line and the next press both
            // dereference it.
            ASSERT_TRUE(dlg->focusWidget());
            EXPECT_EQ(dlg->focusWidget()->objectName(), order[i]) << "step " << i;
        }
    }
}

// The check is the same for both windows: trimmed typed text against the
// stored password, exactly.
TEST_F(SignIn, PasswordDecidesAcceptance) {
    addOperator(Cashier, u"abc"_s);
    struct Case {
        QString user, typed;
        bool accepted;
    };
    // " 888\t" is trimmed to "888" and accepted, while "8888" fails, so a matching beginning is
    // not enough. "ABC" against "abc" shows that case counts, and the cashier typing "888" shows
    // that another operator's password does not help.
    const Case cases[] = {
        {Admin, u"888"_s, true},    {Admin, u" 888\t"_s, true}, {Admin, u"8888"_s, false},
        {Admin, QString(), false},  {Admin, u"abc"_s, false},   {Cashier, u"abc"_s, true},
        {Cashier, u"ABC"_s, false}, {Cashier, u"888"_s, false},
    };
    for (const auto& [kind, make] : SignInKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.user.toStdString() + " [" + c.typed.toStdString() + "]");
            // The name belongs to neither operator, so the check can tell an acceptance, which
            // replaces it, from a refusal, which must leave it. ShowAfterUnlock is preset to true
            // for the same reason: acceptance has to turn it off.
            CurrentOperator = u"前一位"_s;
            ShowAfterUnlock = true;
            // One recorder serves all sixteen rounds (two windows, eight cases), and the refusal
            // branch expects exactly one message.
            msgs.clear();
            std::unique_ptr<QDialog> dlg = make();
            dlg->show();
            Settle();
            Type(Find(dlg.get(), u"UserCmb"_s), c.user);
            Type(Find(dlg.get(), u"PasswordEdt"_s), c.typed);
            Click(Find(dlg.get(), u"SureBtn"_s));
            Settle();

            // An unchecked cast, valid because both factories make classes derived from
            // SignInDialog.
            auto* sign = static_cast<SignInDialog*>(dlg.get());
            if (c.accepted) {
                EXPECT_FALSE(dlg->isVisible());
                EXPECT_EQ(dlg->result(), QDialog::Accepted);
                EXPECT_TRUE(sign->loginAccepted());
                EXPECT_EQ(CurrentOperator, c.user);
                EXPECT_FALSE(ShowAfterUnlock);
                EXPECT_TRUE(msgs.shown().isEmpty());
            } else {
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_FALSE(sign->loginAccepted());
                EXPECT_EQ(CurrentOperator, u"前一位"_s);
                EXPECT_TRUE(ShowAfterUnlock);
                ASSERT_EQ(msgs.shown().size(), 1);
                EXPECT_EQ(msgs.last().caption, u"密码错误"_s);
                EXPECT_EQ(dlg->focusWidget(), Find(dlg.get(), u"PasswordEdt"_s));
            }
        }
    }
}

// Only the typed text is trimmed. Typing " abc " gives "abc", which differs from the stored " abc
// ", and typing "abc" differs in the same way, so both attempts are refused.
TEST_F(SignIn, OperatorWithBlanksAroundStoredPasswordCanNeverSignIn) {
    addOperator(Cashier, u" abc "_s);
    for (const QString& typed : {u" abc "_s, u"abc"_s}) {
        Tfrmlogin dlg;
        dlg.show();
        Type(Find(&dlg, u"UserCmb"_s), Cashier);
        Type(Find(&dlg, u"PasswordEdt"_s), typed);
        Click(Find(&dlg, u"SureBtn"_s));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.loginAccepted());
    }
}

TEST_F(SignIn, EnterMovesFromUserToPasswordAndThenSignsIn) {
    // Emptied so that the administrator's name at the end can only have come from this sign-in.
    CurrentOperator.clear();
    Tfrmlogin dlg;
    dlg.show();
    Settle();
    auto* user = Find<QComboBox>(&dlg, u"UserCmb"_s);
    auto* pass = Find<QLineEdit>(&dlg, u"PasswordEdt"_s);
    user->setFocus();
    // Enter on the list has to move the focus and not press OK; the window still being visible
    // afterwards is the proof.
    press(user, Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), pass);
    EXPECT_TRUE(dlg.isVisible());

    Type(pass, u"888"_s);
    press(pass, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentOperator, Admin);
}

TEST_F(SignIn, AcceptedLoginThroughOpenModal) {
    CurrentOperator.clear();
    ModalScript modal;
    // The step is queued first because OpenModal blocks until the dialog is closed. No operator is
    // chosen, so this also relies on the administrator being preselected.
    modal.then([](QDialog& d) {
        Type(Find(&d, u"PasswordEdt"_s), u"888"_s);
        Click(Find(&d, u"SureBtn"_s));
    });
    Tfrmlogin dlg;
    EXPECT_EQ(OpenModal(dlg), QDialog::Accepted);
    EXPECT_TRUE(dlg.loginAccepted());
    EXPECT_EQ(CurrentOperator, Admin);
}

// Cancel, Esc and the window's close all mean "end the program".
TEST_F(SignIn, LoginLeftWithoutOperatorIsRejected) {
    // The functions take a Tfrmlogin because close() is called on the window itself, while the
    // other two ways go through a control.
    const std::pair<const char*, std::function<void(Tfrmlogin&)>> ways[] = {
        {"cancel", [](Tfrmlogin& d) { Click(Find(&d, u"BitBtn1"_s)); }},
        {"esc", [](Tfrmlogin& d) { press(Find(&d, u"PasswordEdt"_s), Qt::Key_Escape); }},
        {"close", [](Tfrmlogin& d) { d.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        CurrentOperator.clear();
        Tfrmlogin dlg;
        dlg.show();
        Settle();
        // The right password is typed before leaving, so the rejection comes from the way the
        // window was left and not from a wrong entry.
        Type(Find(&dlg, u"PasswordEdt"_s), u"888"_s);
        leave(dlg);
        Settle();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.loginAccepted());
        EXPECT_TRUE(CurrentOperator.isEmpty());
    }
}

TEST_F(SignIn, FailureWhileShowingIsReportedAndTheWindowStays) {
    // With the table gone the query made while showing must fail, yet the error has to end as a
    // message and not escape from show().
    tp.db().exec(u"alter table operator rename to operator_gone"_s);
    Tfrmlogin dlg;
    dlg.show();
    Settle();
    ASSERT_EQ(msgs.shown().size(), 1);
    // Only the table's name is looked for, which leaves the rest of the error wording free.
    EXPECT_TRUE(msgs.last().text.contains(u"operator"_s)) << msgs.last().text.toStdString();
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Find<QComboBox>(&dlg, u"UserCmb"_s)->count(), 0);

    // With nobody listed, OK never accepts an empty operator.
    Click(Find(&dlg, u"SureBtn"_s));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.loginAccepted());
}

TEST_F(SignIn, OperatorRemovedWhileListedIsRefused) {
    Tfrmlogin dlg;
    dlg.show();
    Settle();
    // The row goes after the list was filled, so the name can still be chosen although the
    // database no longer knows it.
    tp.db().exec(u"delete from operator where czy=?"_s, {Admin});
    // An absent row must not read as an empty stored password.
    Type(Find(&dlg, u"PasswordEdt"_s), QString());
    Click(Find(&dlg, u"SureBtn"_s));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.loginAccepted());
}

// The reminder follows the first operator by id, whoever is chosen later.
TEST_F(SignIn, ReminderFollowsTheFirstOperatorOnly) {
    struct Case {
        const char* name;
        QString adminPassword, cashierPassword, choose;
        bool shown;
    };
    // In the fourth case the administrator has "123" and the chosen cashier "888": the reminder
    // stays hidden because only the first operator's password counts. In the second the choice is
    // again the cashier, but the administrator still has "888", so it shows.
    const Case cases[] = {
        {"shipped", u"888"_s, u"abc"_s, Admin, true},
        {"first still initial, other chosen", u"888"_s, u"abc"_s, Cashier, true},
        {"first changed", u"123"_s, u"abc"_s, Admin, false},
        {"first changed, chosen one initial", u"123"_s, u"888"_s, Cashier, false},
        {"blanks are not the initial password", u" 888"_s, u"abc"_s, Admin, false},
    };
    for (const Case& c : cases) {
        // The administrator is updated in place so that his row stays first by id. The cashier is
        // deleted and inserted again, which also works in the first round, when there is no such
        // row yet.
        setPassword(Admin, c.adminPassword);
        tp.db().exec(u"delete from operator where czy=?"_s, {Cashier});
        addOperator(Cashier, c.cashierPassword);
        for (const auto& [kind, make] : SignInKinds) {
            SCOPED_TRACE(std::string(kind) + " " + c.name);
            std::unique_ptr<QDialog> dlg = make();
            dlg->show();
            Settle();
            Type(Find(dlg.get(), u"UserCmb"_s), c.choose);
            Settle();
            // This label is Lblhint on the sign-in windows but LblHint on the lock screen, and the
            // lookup by object name is case-sensitive.
            auto* hint = Find<QLabel>(dlg.get(), u"Lblhint"_s);
            EXPECT_EQ(hint->isVisible(), c.shown);
            // It never names the password.
            EXPECT_EQ(hint->text(), u"操作员仍在使用初始密码，请及时修改。"_s);
        }
    }
}

// ---- change of operator ------------------------------------------------

TEST_F(SignIn, ReloginChangesOperatorOnlyOnAcceptance) {
    addOperator(Cashier, u"abc"_s);
    // Kept for comparison at the end: changing operator must leave the key as it was.
    const QString key = PasswordKey;
    {
        Tfrmrelogin dlg;
        dlg.show();
        Settle();
        EXPECT_EQ(dlg.windowTitle(), u"更换操作员重新登陆"_s);
        // Unlike the login, the focus stays on the operator list.
        EXPECT_EQ(dlg.focusWidget(), Find(&dlg, u"UserCmb"_s));
        Type(Find(&dlg, u"UserCmb"_s), Cashier);
        // Valid details are entered before cancelling, so an unchanged operator shows that
        // choosing and typing alone have no effect.
        Type(Find(&dlg, u"PasswordEdt"_s), u"abc"_s);
        Click(Find(&dlg, u"BitBtn1"_s));
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(CurrentOperator, Admin);
    }
    ShowAfterUnlock = true;
    ModalScript modal;
    modal.then([](QDialog& d) {
        Type(Find(&d, u"UserCmb"_s), Cashier);
        Type(Find(&d, u"PasswordEdt"_s), u"abc"_s);
        Click(Find(&d, u"SureBtn"_s));
    });
    Tfrmrelogin dlg;
    EXPECT_EQ(OpenModal(dlg), QDialog::Accepted);
    EXPECT_EQ(CurrentOperator, Cashier);
    EXPECT_FALSE(ShowAfterUnlock);
    EXPECT_EQ(PasswordKey, key);
    // The folder that the login creates is still absent, so this window does not repeat the
    // login's preparation.
    EXPECT_FALSE(QDir(tp.dir() + u"Excel"_s).exists());
}

// 2 to 8 June 2024 covers each weekday once. The invalid QDate must give an empty name.
TEST(Weekday, NamesSundayToSaturday) {
    const std::pair<QDate, QString> cases[] = {
        {QDate(2024, 6, 2), u"星期日"_s}, {QDate(2024, 6, 3), u"星期一"_s}, {QDate(2024, 6, 4), u"星期二"_s},
        {QDate(2024, 6, 5), u"星期三"_s}, {QDate(2024, 6, 6), u"星期四"_s}, {QDate(2024, 6, 7), u"星期五"_s},
        {QDate(2024, 6, 8), u"星期六"_s}, {QDate(2000, 1, 1), u"星期六"_s}, {QDate(), QString()},
    };
    for (const auto& [date, name] : cases)
        EXPECT_EQ(WeekdayName(date), name) << date.toString(Qt::ISODate).toStdString();
}

// ---- fixed frames ------------------------------------------------------

// The sign-in windows and the about window have a fixed frame: the system
// menu only (the lock screen not even that), no minimise or maximise, and a
// size the operator cannot drag.
TEST_F(SignIn, WindowsWithAFixedFrame) {
    addOperator(Cashier, u"abc"_s);
    // The factories are taken from SignInKinds by index, so that table needs at least two entries;
    // their order is of no matter here, as both expect a system menu.
    const struct {
        MakeDialog make;
        bool systemMenu;
    } cases[] = {
        {SignInKinds[0].second, true},
        {SignInKinds[1].second, true},
        {[] { return std::make_unique<Tfrmabout>(); }, true},
        {[] { return std::make_unique<Tfrmlikai>(); }, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        ExpectFixedDialog(*dialog, c.systemMenu);
    }
    EXPECT_TRUE(msgs.shown().isEmpty());
}

// ---- lock screen -------------------------------------------------------

class LockScreen : public SignIn {
protected:
    // The window reads the operator and the passwords as they stand at this point. A test that
    // needs others must make a second window, as the reminder test does.
    void SetUp() override {
        dlg = std::make_unique<Tfrmlikai>();
        dlg->show();
        Settle();
    }
    // Declared in the derived class, so it is destroyed before the database and the message
    // recorder of the base.
    std::unique_ptr<Tfrmlikai> dlg;
};

TEST_F(LockScreen, ShowsTheCurrentOperatorAndTheReminder) {
    auto* user = Find<QLineEdit>(dlg.get(), u"EdtUserName"_s);
    EXPECT_EQ(dlg->windowTitle(), u"暂时离开，系统锁定..."_s);
    EXPECT_EQ(user->text(), Admin);
    EXPECT_FALSE(user->isEnabled());
    EXPECT_EQ(dlg->focusWidget(), Find(dlg.get(), u"EdtPass"_s));
    EXPECT_EQ(Find<QLineEdit>(dlg.get(), u"EdtPass"_s)->echoMode(), QLineEdit::Password);
    // Either bit alone fails the check: the frame must offer neither a close button nor a system
    // menu.
    EXPECT_FALSE(dlg->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    auto* hint = Find<QLabel>(dlg.get(), u"LblHint"_s);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), u"管理员仍在使用初始密码，请及时修改。"_s);

    // The reminder is about the operator who is signed in, whoever that is.
    addOperator(Cashier, u"888"_s);
    setPassword(Admin, u"123"_s);
    // The administrator now has "123" and gets no reminder; the cashier has "888" and gets one.
    // The operator is set before the window is made, since the window takes its name from it.
    for (const auto& [op, shown] : {std::pair{Admin, false}, std::pair{Cashier, true}}) {
        CurrentOperator = op;
        Tfrmlikai other;
        other.show();
        Settle();
        EXPECT_EQ(Find<QLabel>(&other, u"LblHint"_s)->isVisible(), shown) << op.toStdString();
    }
    EXPECT_TRUE(msgs.shown().isEmpty());
}

TEST_F(LockScreen, WrongPasswordKeepsItLocked) {
    auto* pass = Find<QLineEdit>(dlg.get(), u"EdtPass"_s);
    Type(pass, u"999"_s);
    Click(Find(dlg.get(), u"SureBtn"_s));
    Settle();
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"请输入正确的登陆密码解除锁定！"_s);
    EXPECT_EQ(msgs.last().caption, u"密码错误"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);
    EXPECT_TRUE(dlg->isVisible());
    // The wrong entry stays in the box, where the operator can correct it.
    EXPECT_EQ(pass->text(), u"999"_s);
    EXPECT_EQ(dlg->focusWidget(), pass);
    EXPECT_FALSE(ShowAfterUnlock);
    EXPECT_EQ(CurrentOperator, Admin);
}

// Esc, close() and a direct reject() are separate routes in Qt, and each must be refused. The open
// connection at the end shows that none of them took the path of CloseBtn, which disconnects.
TEST_F(LockScreen, RefusesEscAndEveryClose) {
    press(Find(dlg.get(), u"EdtPass"_s), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->close());
    EXPECT_TRUE(dlg->isVisible());
    dlg->reject();
    Settle();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(tp.dm().connected());
}

TEST_F(LockScreen, RightPasswordUnlocks) {
    // The blanks are trimmed here as they are at sign-in.
    Type(Find(dlg.get(), u"EdtPass"_s), u" 888 "_s);
    Click(Find(dlg.get(), u"SureBtn"_s));
    Settle();
    EXPECT_TRUE(msgs.shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Unlocking turns this flag on, whereas an accepted sign-in turns it off.
    EXPECT_TRUE(ShowAfterUnlock);
    EXPECT_TRUE(tp.dm().connected());
}

// The one way out without a password: the result is Rejected, the connection is closed and the
// flag stays off, so a caller can tell it from an unlock.
TEST_F(LockScreen, CloseButtonDisconnectsAndLeaves) {
    Click(Find(dlg.get(), u"CloseBtn"_s));
    Settle();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(tp.dm().connected());
    EXPECT_FALSE(ShowAfterUnlock);
}

} // namespace
