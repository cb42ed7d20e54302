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
#include "kit/ui/keysahead.h"
#include "sales/frmxsck_pos.h"
#include "support/support.h"
#include "xdesktop.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

XDesktop* Desktop = nullptr;
QString Manager;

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

QMessageBox* visibleBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// Longer than the window manager ever took in the shop: the keys wait for
// their window all the same.
constexpr int LongStallMs = 8000;

// The supplier, customer, warehouses and employee the bills' boxes pick.
const QString PartiesSeed = uR"(
    insert into ghsxx (ghsmc, pyjm) values ('华信通讯', 'hxtx');
    insert into khxx (khmc, pyjm) values ('王五', 'ww');
    insert into ckxx (ckmc, pyjm) values ('总仓', 'zc'), ('分仓', 'fc');
    insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'zs');
)"_s;

class KeysThroughXTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Desktop->running())
            GTEST_SKIP() << Desktop->whyNot().toStdString();
        RegisterEveryWindow();
        program.db().execScript(PartiesSeed);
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

// A box already up is answered and a name typed behind at once, while the
// window manager is held for a long while: the name goes to the bill, and
// once the bill has closed meanwhile, it is dropped rather than typed into
// the next receipt.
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
            QMessageBox* box = visibleBox();
            if (typed || !box || !WmReport(box).framed)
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
        EXPECT_TRUE(typed) << "the box never showed";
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


// Bursts as a quick operator types them through the X server: 20 keys 5 ms
// apart, with the machine busy. Every message box a bill window shows to
// keys (its Alt keys on an empty bill, then its header's refusals one by
// one, each box filled in turn) is answered in the burst that brings it by
// Enter, and once it is up and focused by Escape; the digits typed behind
// must all land, in order, in the box its caller puts the focus in. The
// bill lists' menus opened by their Alt keys answer Escape, Down and Return.
constexpr int BurstKeys = 20;
constexpr int BurstGapMs = 5;

struct Tally {
    int bursts = 0;
    int typed = 0;
    int lost = 0;
    int misplaced = 0;
    QStringList faults;
};

// What was shown while a burst ran: message boxes by text, other dialogs
// and menus by class.
class Shown : public QObject {
public:
    Shown() { qApp->installEventFilter(this); }
    QStringList boxes, dialogs;
    int menus = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            boxes << box->text();
        else if (qobject_cast<QMenu*>(watched))
            ++menus;
        else if (auto* d = qobject_cast<QDialog*>(watched); d && d->isWindow())
            dialogs << QString::fromLatin1(d->metaObject()->className());
        return false;
    }
};

// The text boxes of the windows shown, with what they hold.
QHash<QWidget*, QString> textBoxes() {
    QHash<QWidget*, QString> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QLineEdit* e : top->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(e->parentWidget()))
                out.insert(e, e->text());
        for (QComboBox* c : top->findChildren<QComboBox*>())
            if (c->isEditable())
                out.insert(c, c->currentText());
    }
    return out;
}

// The text box that holds `w` (a combo's own edit is the combo's).
QWidget* textBoxOf(QWidget* w) {
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        return w->parentWidget();
    if (qobject_cast<QLineEdit*>(w) || (qobject_cast<QComboBox*>(w) && static_cast<QComboBox*>(w)->isEditable()))
        return w;
    return nullptr;
}

void setText(QWidget* box, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(box))
        c->setEditText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(text);
}

class KeyBursts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Desktop->running())
            GTEST_SKIP() << Desktop->whyNot().toStdString();
        RegisterEveryWindow();
        program.copyReports();
        program.db().execScript(PartiesSeed);
        Msg::setHandler({});
        setModalHandler({});
    }

    // Types `keys` in one burst once `ready` holds (checked as the program
    // runs, in whatever loop it runs), then lets the program go on until
    // every key is through and no box or menu waits for more. A box, menu
    // or dialog still up long after is closed and told.
    void burst(const QStringList& keys, const std::function<bool()>& ready, QWidget* window) {
        std::unique_ptr<KeyboardBurst> typing;
        QElapsedTimer since;
        since.start();
        QElapsedTimer whole;
        whole.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!typing && (!ready || ready())) {
                typing = std::make_unique<KeyboardBurst>(keys, BurstGapMs);
                since.restart();
            }
            if (since.elapsed() < 15000)
                return;
            since.restart();
            if (QWidget* popup = QApplication::activePopupWidget()) {
                tally.faults << u"menu left open"_s;
                popup->close();
            } else if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                       modal && modal != window) {
                tally.faults << QString::fromLatin1(modal->metaObject()->className()) + u" left waiting"_s;
                modal->reject();
            } else if (QMessageBox* box = visibleBox()) {
                // Up, yet not the box the program waits in: nothing else
                // would ever close it.
                tally.faults << u"box left up behind another window"_s;
                box->reject();
            }
        });
        tick.start(10);
        int quiet = 0;
        bool synced = false;
        while (quiet < 6) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
            if (!typing || !typing->done()) {
                if (since.elapsed() >= 20000 && !typing) {
                    tally.faults << u"never ready to type"_s;
                    break;
                }
                continue;
            }
            if (!synced) {
                XSync();
                synced = true;
            }
            const bool idle = KeysWaiting() == 0 && !QApplication::activePopupWidget() && !visibleBox() &&
                              (!window || QApplication::activeModalWidget() == window ||
                               !QApplication::activeModalWidget());
            quiet = idle ? quiet + 1 : 0;
            if (!idle && whole.elapsed() >= 120000) {
                tally.faults << u"never quiet after its keys (keys waiting %1, menu %2, box %3)"_s.arg(
                                    QString::number(KeysWaiting()),
                                    QApplication::activePopupWidget() ? u"open"_s : u"none"_s,
                                    visibleBox() ? u"up"_s : u"none"_s);
                break;
            }
        }
        tick.stop();
        ++tally.bursts;
        tally.typed += keys.size();
    }

    // Where the window's keys go: the window manager may not have handed the
    // window the keyboard back yet once a box is gone, and its keys then go
    // to the box it will focus.
    static QWidget* focusOf(QWidget* window) {
        QWidget* f = QApplication::focusWidget();
        return f || !window ? f : window->focusWidget();
    }

    // The digits behind a box: all in the focused text box, in order, nowhere
    // else; none anywhere when a button has the focus. Every box is put back
    // as it was, so that a later round starts from what it expects.
    void judge(const QHash<QWidget*, QString>& before, const QString& digits, const QString& what,
               QWidget* window) {
        QWidget* target = textBoxOf(focusOf(window));
        const QHash<QWidget*, QString> after = textBoxes();
        int landed = 0;
        int elsewhere = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const QString was = before.value(it.key());
            const QString added = it.value().startsWith(was) ? it.value().mid(was.size()) : it.value();
            if (it.key() != target) {
                elsewhere += added.size();
                if (it.value() != was)
                    setText(it.key(), was);
                continue;
            }
            // The digits in order (the longest run of them kept in order),
            // then anything else.
            std::vector<std::vector<int>> common(added.size() + 1, std::vector<int>(digits.size() + 1, 0));
            for (qsizetype i = 1; i <= added.size(); ++i)
                for (qsizetype j = 1; j <= digits.size(); ++j)
                    common[i][j] = added[i - 1] == digits[j - 1]
                                       ? common[i - 1][j - 1] + 1
                                       : std::max(common[i - 1][j], common[i][j - 1]);
            landed = common[added.size()][digits.size()];
            elsewhere += int(added.size()) - landed;
            setText(target, was);
        }
        // On a button the keys act on nothing that can be seen.
        const int lost = target ? int(digits.size()) - landed : 0;
        if (!target)
            tally.typed -= int(digits.size());
        tally.lost += lost;
        tally.misplaced += elsewhere;
        if (lost || elsewhere) {
            QStringList changed;
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (it.value() != before.value(it.key()))
                    changed << it.key()->objectName() + u"="_s + it.value();
            tally.faults << u"%1: %2 lost, %3 elsewhere (in %4; %5)"_s.arg(what).arg(lost).arg(elsewhere).arg(
                                target ? target->objectName() : u"-"_s, changed.join(u", "_s));
        }
    }

    // One box brought by `alt`: answered by Enter in the burst that brings
    // it, then by Escape once it is up and focused. The box's texts.
    QStringList answerBoth(QDialog* window, const QString& alt, const QString& what) {
        QStringList texts;
        for (const bool early : {true, false}) {
            const QString digits = u"1234567890123456789"_s.left(early ? BurstKeys - 2 : BurstKeys - 1);
            QStringList keys;
            if (early)
                keys << alt << u"Return"_s;
            else
                keys << u"Escape"_s;
            for (const QChar c : digits)
                keys << QString(c);
            const QHash<QWidget*, QString> before = textBoxes();
            const Shown shown;
            std::function<bool()> ready;
            if (!early) {
                OperatorTypes({alt});
                // Up, framed by the window manager.
                ready = [] {
                    QMessageBox* box = visibleBox();
                    const WmWindow wm = box ? WmReport(box) : WmWindow{};
                    return wm.framed && wm.viewable;
                };
            }
            burst(keys, ready, window);
            const QString answer = what + (early ? u" (Enter)"_s : u" (Escape)"_s);
            if (shown.boxes.size() != 1 || !shown.dialogs.isEmpty())
                tally.faults << answer + u": shown "_s + (shown.boxes + shown.dialogs).join(u", "_s);
            texts << shown.boxes;
            judge(before, digits, answer, window);
        }
        return texts;
    }

    void everyBox(const QString& className) {
        std::unique_ptr<QDialog> bill(CreateWindow(className, nullptr));
        ShowActive(bill.get());
        WmSettle(bill.get());
        QWidget* start = textBoxOf(bill->focusWidget());
        if (!start) {
            tally.faults << className + u": no box to start in"_s;
            return;
        }
        // The Alt keys that answer an empty bill with a box.
        for (const QString& alt : {u"Alt+E"_s, u"Alt+D"_s, u"Alt+B"_s, u"Alt+P"_s}) {
            const QKeySequence sequence(alt);
            bool present = false;
            for (QAbstractButton* b : bill->findChildren<QAbstractButton*>())
                present = present || (b->isVisible() && b->isEnabled() && b->shortcut() == sequence);
            if (!present)
                continue;
            start->setFocus();
            answerBoth(bill.get(), alt, className + u" "_s + alt);
        }
        // The header's refusals, each box filled once refused.
        for (int round = 0; round < 8; ++round) {
            start->setFocus();
            answerBoth(bill.get(), u"Alt+S"_s, className + u" Alt+S #"_s + QString::number(round + 1));
            auto* named = qobject_cast<QComboBox*>(textBoxOf(focusOf(bill.get())));
            if (!named)
                break;
            QStringList taken;
            for (QComboBox* c : bill->findChildren<QComboBox*>())
                if (c != named)
                    taken << c->currentText();
            QString name;
            for (int i = 0; i < named->count() && name.isEmpty(); ++i)
                if (!named->itemText(i).trimmed().isEmpty() && !taken.contains(named->itemText(i)))
                    name = named->itemText(i);
            if (name.isEmpty()) {
                tally.faults << className + u": no name to fill "_s + named->objectName();
                break;
            }
            Type(named, name);
        }
        MsgScript closing;
        closing.answer(Msg::Answer::No);
        bill->hide();
        bill.reset();
        Settle();
    }

    // A bill list's menus: Escape closes each, Down and Return pick.
    void menus(const QString& className) {
        std::unique_ptr<QDialog> list(CreateWindow(className, nullptr));
        ShowActive(list.get());
        WmSettle(list.get());
        const struct {
            QStringList keys;
            QStringList dialogs;
        } cases[] = {
            {{u"Alt+G"_s, u"Escape"_s}, {}},
            {{u"Alt+P"_s, u"Escape"_s}, {}},
            {{u"Alt+G"_s, u"Down"_s, u"Down"_s, u"Return"_s, u"Escape"_s}, {u"ReportDesigner"_s}},
        };
        for (const auto& c : cases) {
            const Shown shown;
            burst(c.keys, {}, list.get());
            if (shown.menus != 1 || shown.dialogs != c.dialogs || !shown.boxes.isEmpty()) {
                tally.lost += int(c.keys.size()) - 1;
                tally.faults << className + u" "_s + c.keys.join(u' ') + u": %1 menu(s), "_s.arg(shown.menus) +
                                    (shown.boxes + shown.dialogs).join(u", "_s);
            }
        }
        list->hide();
        list.reset();
        Settle();
    }

    TempProgram program;
    Tally tally;
};

TEST_F(KeyBursts, BehindEveryBoxOfEveryBillAndThroughEveryListsMenus) {
    const BusyLoad load(3);
    const BusyLoop busy;
    for (const QString& bill : {u"Tfrmcgrk"_s, u"Tfrmcgth"_s, u"Tfrmxsck"_s, u"Tfrmxsth"_s, u"Tfrmkcdb"_s,
                                u"Tfrmkcpd"_s, u"Tfrmkhfl"_s, u"Tfrmghsfl"_s, u"Tfrmkhjb"_s, u"Tfrmghsjb"_s})
        everyBox(bill);
    for (const QString& list : {u"Tfrmcgrk_manage"_s, u"Tfrmcgth_manage"_s, u"Tfrmxsck_manage"_s,
                                u"Tfrmxsth_manage"_s, u"Tfrmkcdb_manage"_s, u"Tfrmkcpdmanage"_s,
                                u"Tfrmghsjb_fl_manage"_s, u"Tfrmkhjb_fl_manage"_s})
        menus(list);
    std::printf("key bursts under %s: %d bursts, %d keys typed, %d lost, %d misplaced\n", qPrintable(Manager),
                tally.bursts, tally.typed, tally.lost, tally.misplaced);
    std::fflush(stdout);
    EXPECT_EQ(tally.lost, 0);
    EXPECT_EQ(tally.misplaced, 0);
    EXPECT_TRUE(tally.faults.isEmpty()) << tally.faults.join(u"\n"_s).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    Manager = WindowManagerOf(argc, argv);
    XDesktop desktop(*FindScreen(u"1366x768"_s), Manager);
    Desktop = &desktop;
    return RunScreenTests(argc, argv, &desktop);
}
