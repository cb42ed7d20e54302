// Keys typed through the X server as a keyboard types them: each goes to the
// window that has the server's focus when it comes, and the program takes in
// all that have come before it acts on the first. Typed in one burst while
// the program is busy and the window manager slow, they end as the same keys
// typed slowly: the box a key opens gets the keys typed behind it, and those
// behind the key that closes it go where its caller puts the focus.
#include "app/appsetup.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/os/os.h"
#include "sales/frmxsck_pos.h"
#include "support/support.h"
#include "xdesktop.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

XDesktop* Desktop = nullptr;

// The program's loop blocked for 50 to 100 ms now and then, as while it
// reads a list or prints.
class BusyLoop {
public:
    BusyLoop() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QThread::msleep(std::uniform_int_distribution<int>(50, 100)(random_));
            timer_.start(std::uniform_int_distribution<int>(60, 160)(random_));
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
    std::mt19937 random_{97};
};

enum class Typing { Slowly, AtPace, InBurst, InBurstLongStall };

struct Case {
    const char* what;
    std::function<QDialog*()> make;
    QString from;        // the box the focus starts in
    QString keys;        // QKeySequence texts, space-separated
    QStringList watched; // boxes whose texts the result holds
};

// The dialogs other than message boxes shown over the window, by class.
class ShownDialogs : public QObject {
public:
    explicit ShownDialogs(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    const QStringList& names() const { return names_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog != window_ &&
            !qobject_cast<QMessageBox*>(dialog))
            names_ << QString::fromLatin1(dialog->metaObject()->className());
        return false;
    }

private:
    const QWidget* window_;
    QStringList names_;
};

// Longer than the window manager ever took in the shop: the keys wait for
// their window all the same.
constexpr int LongStallMs = 8000;

class KeysThroughXTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Desktop->running())
            GTEST_SKIP() << Desktop->whyNot().toStdString();
        RegisterEveryWindow();
        program.db().execScript(uR"(
            insert into ghsxx (ghsmc, pyjm) values ('华信通讯', 'hxtx');
            insert into khxx (khmc, pyjm) values ('王五', 'ww');
            insert into ckxx (ckmc, pyjm) values ('总仓', 'zc'), ('分仓', 'fc');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'zs');
        )"_s);
    }

    // What the operator sees once the keys are through: the messages shown,
    // the control with the focus and what it holds, and the watched boxes.
    std::string typeInto(const Case& c, Typing typing) {
        std::unique_ptr<QDialog> window(c.make());
        window->show();
        WmSettle(window.get());
        ShowActive(window.get());
        Find<QWidget>(window.get(), c.from)->setFocus();
        QStringList seen;
        const ShownDialogs dialogs(window.get());
        // A dialog still waiting once the window manager has long gone on
        // never got its keys: closed, and told.
        QStringList leftWaiting;
        QElapsedTimer since;
        since.start();
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (since.elapsed() < LongStallMs + 4000 || !modal || modal == window.get() ||
                qobject_cast<QMessageBox*>(modal))
                return;
            leftWaiting << QString::fromLatin1(modal->metaObject()->className()) + u" (left waiting)"_s;
            modal->reject();
        });
        guard.start(500);
        {
            KeyTypist typist(&OperatorTypes);
            const QStringList keys = c.keys.split(u' ');
            switch (typing) {
            case Typing::Slowly:
                typist.slowly(keys, 400);
                break;
            case Typing::AtPace: {
                BusyLoop busy;
                typist.slowly(keys, 120);
                break;
            }
            case Typing::InBurst:
            case Typing::InBurstLongStall: {
                BusyLoad load(3);
                BusyLoop busy;
                // The box the keys open waits for its frame and the focus,
                // or for longer than any patience the program might have.
                const int stallMs = typing == Typing::InBurst ? 1200 : LongStallMs;
                Desktop->stallManager(stallMs);
                typist.inBurst(keys, stallMs + 1500);
                break;
            }
            }
            seen = dialogs.names() + typist.boxes() + leftWaiting;
        }
        guard.stop();
        MsgScript closing;
        closing.answer(Msg::Answer::No);
        QWidget* focus = window->focusWidget();
        while (focus && focus->objectName().isEmpty() && focus->parentWidget())
            focus = focus->parentWidget();
        seen << (focus ? focus->objectName() + u": "_s + textOf(focus) : u"(no focus)"_s);
        for (const QString& name : c.watched)
            seen << name + u": "_s + textOf(Find<QWidget>(window.get(), name));
        window->hide();
        window.reset();
        Settle();
        return seen.join(u" | "_s).toStdString();
    }

    static QString textOf(QWidget* w) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->currentText();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text();
        return {};
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

QDialog* registered(const QString& className) {
    return CreateWindow(className, nullptr);
}

// A button's Alt key, a message box it brings, and the keys typed behind
// it: the receipt's and the transfer's finish with an empty header, the
// refusal closed by Enter (the y before it does nothing there), and the
// name typed into the box the refusal names.
TEST_F(KeysThroughXTest, KeysBehindAMessageBoxEndAsTypedSlowly) {
    const Case cases[] = {
        {"receipt", [] { return registered(u"Tfrmcgrk"_s); }, u"Cmbgys"_s, u"Alt+S y Return h x"_s, {}},
        {"transfer", [] { return registered(u"Tfrmkcdb"_s); }, u"Cmbdcck"_s, u"Alt+S y Return h x"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string slow = typeInto(c, Typing::Slowly);
        EXPECT_TRUE(slow.ends_with(" | " + c.from.toStdString() + ": hx")) << slow;
        EXPECT_EQ(typeInto(c, Typing::InBurst), slow);
    }
    SCOPED_TRACE("a box the window manager focuses late");
    EXPECT_EQ(typeInto(cases[0], Typing::InBurstLongStall), typeInto(cases[0], Typing::Slowly));
}

// A box already in front is answered and a name typed behind at once, while
// the window manager gives the bill its focus back only after a long while:
// the name waits for the bill, and once the bill has closed meanwhile, it is
// dropped rather than typed into the next receipt.
TEST_F(KeysThroughXTest, KeysBehindAnAnsweredBoxWaitForTheirWindowOnly) {
    struct Answering {
        const char* answer;
        bool billCloses;
        int stallMs;
        const char* result;
    };
    const Answering cases[] = {
        {"Return", false, LongStallMs, "Cmbgys: 731"},
        {"Escape", false, LongStallMs, "Cmbgys: 731"},
        {"Return", true, 2500, "Cmbgys: "},
    };
    for (const Answering& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.billCloses ? ", the bill closes" : ""));
        std::unique_ptr<QDialog> bill(registered(u"Tfrmcgrk"_s));
        ShowActive(bill.get());
        WmSettle(bill.get());
        Find<QWidget>(bill.get(), u"Cmbgys"_s)->setFocus();
        // The typist shows the real boxes, the one in front first.
        KeyTypist typist(&OperatorTypes);
        // The bill the operator meets next, opened as the first goes.
        std::unique_ptr<QDialog> next;
        const auto openNext = [&bill, &next] {
            QObject::connect(bill.get(), &QObject::destroyed, [&next] {
                next.reset(registered(u"Tfrmcgrk"_s));
                next->show();
                Find<QWidget>(next.get(), u"Cmbgys"_s)->setFocus();
            });
            bill.release()->deleteLater();
        };
        // Once the box has the focus, the answer and the name in one burst.
        bool typed = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
            if (typed || !box || !box->isVisible())
                return;
            typed = true;
            if (c.billCloses)
                QObject::connect(box, &QDialog::finished, bill.get(), openNext);
            Desktop->stallManager(c.stallMs);
            OperatorTypes({QString::fromLatin1(c.answer), u"7"_s, u"3"_s, u"1"_s});
        });
        {
            BusyLoad load(3);
            BusyLoop busy;
            watch.start(20);
            OperatorTypes({u"Alt+S"_s});
            typist.waitQuiet(c.stallMs + 4000);
            watch.stop();
        }
        EXPECT_TRUE(typed) << "the box never got the focus";
        // Only the box answered: no refusal of a name typed elsewhere.
        QStringList seen = typist.boxes().mid(1);
        MsgScript closing;
        closing.answer(Msg::Answer::No);
        QDialog* shown = c.billCloses ? next.get() : bill.get();
        ASSERT_TRUE(shown);
        seen << u"Cmbgys: "_s + textOf(Find<QWidget>(shown, u"Cmbgys"_s));
        EXPECT_EQ(seen.join(u" | "_s).toStdString(), c.result);
        shown->hide();
        bill.reset();
        next.reset();
        Settle();
    }
}

// The report designer that a list's Alt key opens gets the keys typed
// behind, however late the window manager gives it the focus.
TEST_F(KeysThroughXTest, TheDesignerOpenedByItsAltKeyGetsTheKeysTypedBehind) {
    program.copyReports();
    // The designer itself, run as the window runs it.
    setModalHandler({});
    const Case c{"supplier enquiry",
                 [] { return registered(u"Tfrmghsgh_bill_info"_s); },
                 u"Cmbghs"_s,
                 u"Alt+G Escape"_s,
                 {}};
    const std::string slow = typeInto(c, Typing::Slowly);
    EXPECT_EQ(slow, "ReportDesigner | Cmbghs: ");
    EXPECT_EQ(typeInto(c, Typing::InBurstLongStall), slow);
}

// A window whose save, before it refuses, waits a moment for a list as a
// busy shop's window does: Enter moves the focus from one box to the next.
class WaitingSave : public QDialog {
public:
    WaitingSave() {
        auto* layout = new QVBoxLayout(this);
        for (const QString& name : {u"EdtFirst"_s, u"EdtNext"_s}) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(name);
            layout->addWidget(edit);
            QObject::connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        }
        auto* save = new QPushButton(u"保存(&S)"_s, this);
        save->setAutoDefault(false);
        layout->addWidget(save);
        QObject::connect(save, &QPushButton::clicked, this, [this] {
            QEventLoop reading;
            QTimer::singleShot(400, &reading, &QEventLoop::quit);
            reading.exec();
            Msg::warning(u"请填写第一项！"_s);
            findChild<QWidget*>(u"EdtFirst"_s)->setFocus();
        });
    }
};

// A button's Alt key whose box shows only after the button has waited:
// the Enter typed behind answers the box, not the window below it.
TEST_F(KeysThroughXTest, AnAltKeysBoxThatShowsLateGetsItsAnswer) {
    const Case c{"waiting save",
                 [] { return new WaitingSave; },
                 u"EdtNext"_s,
                 u"Alt+S Return 7 3 1"_s,
                 {u"EdtNext"_s}};
    const std::string slow = typeInto(c, Typing::Slowly);
    EXPECT_EQ(slow, "请填写第一项！ | EdtFirst: 731 | EdtNext: ");
    EXPECT_EQ(typeInto(c, Typing::InBurst), slow);
}

// A header typed by short codes, each looked up as Enter leaves its box:
// every name lands in its own box however fast it is typed.
TEST_F(KeysThroughXTest, AHeaderTypedFastEndsAsTypedSlowly) {
    const Case cases[] = {
        {"sales-out bill",
         [] { return registered(u"Tfrmxsck"_s); },
         u"Cmbchck"_s,
         u"z c Return Return z s Return"_s,
         {u"Cmbchck"_s, u"Cmbjsr"_s}},
        {"point of sale",
         [] { return new Tfrmxsck_pos; },
         u"Cmbchck"_s,
         u"z c Return z s Return"_s,
         {u"Cmbchck"_s, u"Cmbjsr"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string slow = typeInto(c, Typing::Slowly);
        EXPECT_TRUE(slow.ends_with(" | Cmbchck: 总仓 | Cmbjsr: 张三")) << slow;
        EXPECT_EQ(typeInto(c, Typing::AtPace), slow);
        EXPECT_EQ(typeInto(c, Typing::InBurst), slow);
    }
}

} // namespace

int main(int argc, char** argv) {
    XDesktop desktop(*FindScreen(u"1366x768"_s));
    Desktop = &desktop;
    return RunScreenTests(argc, argv, &desktop);
}
