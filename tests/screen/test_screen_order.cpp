// Keys and clicks as an operator makes them through the X server, with the
// program held still a moment (as a busy computer holds it) or typed at in
// a burst while it is busy: what was typed before a click lands before the
// click acts, what was typed after it goes where it put the focus, a box
// answers the keyboard whenever the operator comes back to it, and what the
// operator types into another program stays there.
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/db/db.h"
#include "kit/ui/keysahead.h"
#include "kit/ui/msg.h"
#include "support/support.h"
#include "xdesktop.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

XDesktop* Desktop = nullptr;
QString Manager;

// Each case runs twice: with the program held still from before the first
// key until after the last, and in one burst while the program is busy.
enum class Pace { Held, Burst };

const char* paceName(Pace pace) {
    return pace == Pace::Held ? "held" : "burst";
}

struct Tally {
    int cases = 0;
    int typed = 0;
    int lost = 0;
    int misplaced = 0;
    int taken = 0; // typed into another program, landed in this one
};
Tally Total;

// The whole table's line, once every case has run.
class TallyLine : public ::testing::Environment {
public:
    void TearDown() override {
        std::printf("input order under %s: %d cases, %d keys typed, %d lost, %d misplaced, %d taken\n",
                    qPrintable(Manager), Total.cases, Total.typed, Total.lost, Total.misplaced, Total.taken);
        std::fflush(stdout);
    }
};

void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Runs the events until `done` holds, at most `ms`; whether it came to hold.
bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

QString peerProgram() {
    return QCoreApplication::applicationDirPath() + u"/xpeer"_s;
}

// The operator's hands (xpeer do): the program runs on meanwhile, unless a
// step holds it.
void hands(const QStringList& steps) {
    QProcess p;
    p.start(peerProgram(), QStringList{u"do"_s} + steps);
    ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
    while (p.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

QString self() {
    return QString::number(::getpid());
}

QString at(QPoint p) {
    return u"click:%1,%2"_s.arg(p.x()).arg(p.y());
}

QString keys(const QStringList& k) {
    return u"keys:"_s + k.join(u',');
}

// The keys that put a character into a box.
int characters(const QStringList& k) {
    int n = 0;
    for (const QString& key : k)
        n += key.size() == 1;
    return n;
}

// The longest run of `typed` found in order in `got`.
int inOrder(const QString& got, const QString& typed) {
    std::vector<std::vector<int>> common(got.size() + 1, std::vector<int>(typed.size() + 1, 0));
    for (qsizetype i = 1; i <= got.size(); ++i)
        for (qsizetype j = 1; j <= typed.size(); ++j)
            common[i][j] = got[i - 1] == typed[j - 1] ? common[i - 1][j - 1] + 1
                                                      : std::max(common[i - 1][j], common[i][j - 1]);
    return common[got.size()][typed.size()];
}

// Another program of the operator's: a window of its own that tells the
// keys it is given.
class Peer {
public:
    Peer() {
        process_.start(peerProgram(), {u"window"_s});
        process_.waitForStarted();
        // Shown and kept by the window manager.
        runUntil(
            [this] {
                read();
                for (const auto& kept : XClientWindows())
                    if (window_ && kept.first == window_)
                        return true;
                return process_.state() != QProcess::Running;
            },
            60000);
        WmSettleWindow(window_);
        middle_ = XWindowMiddle(window_);
    }
    ~Peer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }
    quint32 window() const { return window_; }
    // The middle of its window, where the operator clicks to move to it.
    QPoint middle() const { return middle_; }
    // The keys it got so far.
    QString got() {
        read();
        return got_;
    }
    bool focused() const { return window_ && XFocusWindow() == window_; }

private:
    void read() {
        process_.waitForReadyRead(0);
        while (process_.canReadLine()) {
            const QString line = QString::fromLatin1(process_.readLine()).trimmed();
            if (line.startsWith(u"window "_s))
                window_ = line.mid(7).toUInt();
            else if (line.startsWith(u"key "_s))
                got_ += line.mid(4);
        }
    }

    QProcess process_;
    quint32 window_ = 0;
    QPoint middle_;
    QString got_;
};

class InputOrder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Desktop->running())
            GTEST_SKIP() << Desktop->whyNot().toStdString();
        RegisterEveryWindow();
        Msg::setHandler({});
        setModalHandler({});
    }

    // Lets the program take in all it was given: no key waiting, no box
    // or menu still coming, for a few rounds in a row.
    static void settle() {
        XSync();
        int quiet = 0;
        QElapsedTimer t;
        t.start();
        while (quiet < 10 && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
            quiet = KeysWaiting() == 0 ? quiet + 1 : 0;
        }
        Settle();
    }

    // Typed on the program's window, held or in a burst.
    static void type(Pace pace, const QStringList& before, std::optional<QPoint> click,
                     const QStringList& after) {
        QStringList steps;
        if (pace == Pace::Held) {
            steps << u"stop:"_s + self();
            if (!before.isEmpty())
                steps << keys(before);
            steps << u"wait:300"_s;
            if (click)
                steps << at(*click);
            if (!after.isEmpty())
                steps << keys(after);
            steps << u"cont:"_s + self();
            hands(steps);
            settle();
            return;
        }
        const BusyLoad load(3);
        const BusyLoop busy;
        steps << u"gap:5"_s;
        if (!before.isEmpty())
            steps << keys(before);
        if (click)
            steps << at(*click);
        if (!after.isEmpty())
            steps << keys(after);
        hands(steps);
        settle();
    }

    void count(const QString& what, int typed, int lost, int misplaced, int taken) {
        ++Total.cases;
        Total.typed += typed;
        Total.lost += lost;
        Total.misplaced += misplaced;
        Total.taken += taken;
        if (lost || misplaced || taken)
            faults_ << u"%1: %2 lost, %3 misplaced, %4 taken"_s.arg(what).arg(lost).arg(misplaced).arg(taken);
    }

    QStringList faults_;
};

QHash<QWidget*, QString> textsOf(QWidget* window) {
    QHash<QWidget*, QString> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()) && !e->parentWidget()->inherits("QAbstractSpinBox"))
            out.insert(e, e->text());
    for (QComboBox* c : window->findChildren<QComboBox*>())
        out.insert(c, c->currentText());
    for (QDateEdit* d : window->findChildren<QDateEdit*>())
        out.insert(d, d->text());
    return out;
}

// Keys, then a click on a control, then keys: those before the click land
// in the box they were typed into, before the click acts; those after go
// where the click put the focus.
TEST_F(InputOrder, KeysTypedBeforeAClickLandBeforeItActs) {
    struct Case {
        const char* what;
        QString window;
        QString from; // the box typed into first, emptied
        QStringList before;
        QString click; // the control clicked, if any
        QPointF where; // where on it
        QStringList after;
        QString fromGets;   // what the first box holds after
        QString clickGets;  // what the clicked box holds after
        bool saves = false; // the click saves: the figure is read back
    };
    const QStringList digits{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    const Case cases[] = {
        {"a click on another box",
         u"Tfrmgsxx"_s,
         u"Edtlxdh"_s,
         digits,
         u"Edtfr"_s,
         {0.5, 0.5},
         {u"5"_s, u"6"_s},
         u"1234"_s,
         u"56"_s},
        {"a click on a button that saves",
         u"Tfrmgsxx"_s,
         u"Edtlxdh"_s,
         digits,
         u"SureBtn"_s,
         {0.5, 0.5},
         {},
         u"1234"_s,
         {},
         true},
        {"a click on a combo box",
         u"Tfrmcgrk"_s,
         u"Edtbz"_s,
         digits,
         u"Cmbfkfs"_s,
         {0.5, 0.5},
         {u"Escape"_s},
         u"1234"_s,
         {}},
        {"a click on a date box",
         u"Tfrmcgrk"_s,
         u"Edtbz"_s,
         digits,
         u"DTrkrq"_s,
         {0.15, 0.5},
         {},
         u"1234"_s,
         {}},
        {"a context menu inside a burst",
         u"Tfrmgsxx"_s,
         u"Edtlxdh"_s,
         {u"1"_s, u"2"_s, u"Menu"_s, u"Escape"_s, u"3"_s, u"4"_s},
         {},
         {},
         {},
         u"1234"_s,
         {}},
    };
    TempProgram program;
    program.db().execScript(u"insert into ghsxx (ghsmc, pyjm) values ('华信通讯', 'hxtx');"_s);
    for (const Case& c : cases) {
        for (const Pace pace : {Pace::Held, Pace::Burst}) {
            const QString what =
                u"%1 (%2)"_s.arg(QString::fromUtf8(c.what), QString::fromLatin1(paceName(pace)));
            SCOPED_TRACE(what.toStdString());
            // The saved box's words are answered by the script.
            MsgScript messages;
            if (!c.saves)
                Msg::setHandler({});
            std::unique_ptr<QDialog> window(CreateWindow(c.window, nullptr));
            ShowActive(window.get());
            WmSettle(window.get());
            auto* from = Find<QLineEdit>(window.get(), c.from);
            if (auto* name = window->findChild<QLineEdit*>(u"Edtgsmc"_s))
                name->setText(u"晴岩通讯"_s);
            from->clear();
            QWidget* clicked = c.click.isEmpty() ? nullptr : Find<QWidget>(window.get(), c.click);
            if (auto* e = qobject_cast<QLineEdit*>(clicked))
                e->clear();
            from->setFocus();
            Settle();
            const QHash<QWidget*, QString> before = textsOf(window.get());
            std::optional<QPoint> click;
            if (clicked)
                click = OnXScreen(clicked, c.where);
            type(pace, c.before, click, c.after);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            const int typed = characters(c.before) + characters(c.after);
            int lost = 0;
            int misplaced = 0;
            if (c.saves) {
                const auto row = ReadBaseSetRow(DM->db());
                const QString saved = row ? row->text(u"gs_dh") : QString();
                const int landed = inOrder(saved, c.fromGets);
                lost = int(c.fromGets.size()) - landed;
                misplaced = int(saved.size()) - landed;
                EXPECT_TRUE(messages.texts().contains(u"公司信息修改成功！"_s))
                    << messages.texts().join(u" | "_s).toStdString();
            } else {
                const QHash<QWidget*, QString> after = textsOf(window.get());
                for (auto it = after.cbegin(); it != after.cend(); ++it) {
                    const QString was = before.value(it.key());
                    const QString added =
                        it.value().startsWith(was) ? it.value().mid(was.size()) : it.value();
                    QString meant;
                    if (it.key() == from)
                        meant = c.fromGets;
                    else if (it.key() == clicked)
                        meant = c.clickGets;
                    const int landed = inOrder(added, meant);
                    lost += int(meant.size()) - landed;
                    misplaced += int(added.size()) - landed;
                }
                // Keys behind the click went where it put the focus.
                if (clicked) {
                    QWidget* focus = QApplication::focusWidget();
                    while (focus && focus->objectName().isEmpty())
                        focus = focus->parentWidget();
                    EXPECT_EQ(focus ? focus->objectName() : QString(), c.click);
                }
            }
            QStringList changed;
            if (!c.saves) {
                const QHash<QWidget*, QString> after = textsOf(window.get());
                for (auto it = after.cbegin(); it != after.cend(); ++it)
                    if (it.value() != before.value(it.key()))
                        changed << it.key()->objectName() + u"="_s + it.value();
            }
            count(what + u" ["_s + changed.join(u", "_s) + u"]"_s, typed, lost, misplaced, 0);
            MsgScript closing;
            closing.answer(Msg::Answer::No);
            window->hide();
            window.reset();
            Settle();
        }
    }
    EXPECT_TRUE(faults_.isEmpty()) << faults_.join(u"\n"_s).toStdString();
}

// The window a question is asked over.
class Asking : public QDialog {
public:
    Asking() {
        setWindowTitle(u"提问"_s);
        resize(560, 420);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(u"提问的窗口"_s, this));
        edit_ = new QLineEdit(this);
        edit_->setObjectName(u"EdtName"_s);
        layout->addWidget(edit_);
        layout->addStretch();
    }
    QLineEdit* edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

QMessageBox* shownBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// A box up, then the operator moves to another program and back to the
// window under the box: the box takes the keyboard again and is answered by
// its key; and with the box answered while the program is held, the keys
// the operator then types into the other program stay there.
TEST_F(InputOrder, ABoxAnswersTheKeyboardAndLeavesAnotherProgramsKeysAlone) {
    enum class Kind { AnsweredAfterComingBack, KeysIntoAnotherProgram };
    TempProgram program;
    for (const Kind kind : {Kind::AnsweredAfterComingBack, Kind::KeysIntoAnotherProgram}) {
        for (const Pace pace : {Pace::Held, Pace::Burst}) {
            const QString what =
                u"%1 (%2)"_s.arg(kind == Kind::AnsweredAfterComingBack
                                     ? u"a box answered after another program had the focus"_s
                                     : u"keys typed into another program after a box closes"_s,
                                 QString::fromLatin1(paceName(pace)));
            SCOPED_TRACE(what.toStdString());
            Peer peer;
            ASSERT_NE(peer.window(), 0u);
            Asking window;
            ShowActive(&window);
            WmSettle(&window);
            window.edit()->setFocus();
            const QPoint under = OnXScreen(&window, {0.04, 0.04});
            // The operator's part, played while the box is up (in its loop).
            bool played = false;
            QTimer::singleShot(0, &window, [&] {
                played = true;
                // The box up and given the keyboard (on a program that never
                // gives it, once the window manager has had all the time it
                // needs).
                runUntil([] { return shownBox() && shownBox()->winId() == XFocusWindow(); }, 8000);
                const QString peerWindow = QString::number(peer.window());
                if (kind == Kind::AnsweredAfterComingBack) {
                    hands({at(peer.middle()), u"focus:"_s + peerWindow});
                    // Back to the window under the box; the operator types
                    // once the other program has left the front.
                    const QStringList back{at(under), u"wait:300"_s, u"focusnot:"_s + peerWindow,
                                           keys({u"n"_s})};
                    if (pace == Pace::Held) {
                        hands(QStringList{u"stop:"_s + self()} + back + QStringList{u"cont:"_s + self()});
                    } else {
                        const BusyLoad load(3);
                        const BusyLoop busy;
                        hands(back);
                    }
                } else {
                    // The box answered, then to the other program and its keys
                    // once it is in front.
                    const QStringList away{keys({u"Return"_s}), at(peer.middle()), u"wait:300"_s,
                                           u"focus:"_s + peerWindow, keys({u"a"_s, u"b"_s, u"c"_s})};
                    if (pace == Pace::Held) {
                        hands(QStringList{u"stop:"_s + self()} + away + QStringList{u"cont:"_s + self()});
                    } else {
                        const BusyLoad load(3);
                        const BusyLoop busy;
                        hands(QStringList{u"gap:5"_s} + away);
                    }
                }
                // Answered, or closed as by Esc and told. What was typed
                // behind the key that closed it waits for this to return.
                runUntil([] { return !shownBox(); }, 10000);
                if (QMessageBox* box = shownBox())
                    box->reject();
            });
            const Msg::Answer answer = Msg::yesNoCancel(u"是否继续？"_s);
            ASSERT_TRUE(played);
            int typed = 0, lost = 0, taken = 0;
            if (kind == Kind::AnsweredAfterComingBack) {
                settle();
                typed = 1;
                taken = int(peer.got().size());
                lost = answer == Msg::Answer::No ? 0 : 1 - taken;
            } else {
                EXPECT_EQ(answer, Msg::Answer::Yes);
                settle();
                runFor(300);
                hands({u"gap:5"_s, keys({u"x"_s, u"y"_s, u"z"_s})});
                settle();
                runFor(300);
                typed = 6;
                taken = int(window.edit()->text().size());
                lost = std::max(0, typed - inOrder(peer.got(), u"abcxyz"_s) - taken);
            }
            count(what, typed, lost, 0, taken);
            window.hide();
            Settle();
        }
    }
    EXPECT_TRUE(faults_.isEmpty()) << faults_.join(u"\n"_s).toStdString();
}

// The boxes at the start that stand with no window under them: answered by
// the keyboard, the program ends or goes on.
TEST_F(InputOrder, TheStartsBoxesAnswerTheKeyboard) {
    struct Case {
        const char* what;
        bool database; // a database beside the program, whose index the start puts back
        QString key;
        bool goesOn; // answered, the program goes on to its main window; else it ends
    };
    const Case cases[] = {
        {"the start's box of a missing database", false, u"Return"_s, false},
        {"the start's box of a repaired database", true, u"Return"_s, true},
    };
    for (const Case& c : cases) {
        for (const Pace pace : {Pace::Held, Pace::Burst}) {
            const QString what =
                u"%1 (%2)"_s.arg(QString::fromUtf8(c.what), QString::fromLatin1(paceName(pace)));
            SCOPED_TRACE(what.toStdString());
            QTemporaryDir dir;
            ASSERT_TRUE(QFile::copy(BuiltProgramDir() + u"/qymobile"_s, dir.filePath(u"qymobile"_s)));
            if (c.database) {
                ASSERT_TRUE(
                    QFile::copy(BuiltProgramDir() + u"/qymobile.db"_s, dir.filePath(u"qymobile.db"_s)));
                QFile::setPermissions(dir.filePath(u"qymobile.db"_s), QFile::ReadOwner | QFile::WriteOwner);
                Db db(dir.filePath(u"qymobile.db"_s), DatabasePassword());
                db.exec(u"drop index idx_xsd_jzid"_s);
            }
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(u"QY_HEADLESS_MESSAGES"_s);
            env.remove(u"QY_DATABASE_URL"_s);
            const QString instance = u"qytest-"_s + QUuid::createUuid().toString(QUuid::Id128);
            env.insert(u"QY_INSTANCE_NAME"_s, instance);
            p.setProcessEnvironment(env);
            p.start(dir.filePath(u"qymobile"_s), {});
            ASSERT_TRUE(p.waitForStarted());
            const qint64 pid = p.processId();
            const auto ours = [pid](bool normal) {
                for (const auto& [w, isNormal] : XClientWindows())
                    if (XWindowPid(w) == pid && isNormal == normal && (normal || XWindowModal(w)))
                        return true;
                return false;
            };
            // The box up (framed by the window manager) and given the keyboard.
            // A box, not the notice the start shows while it repairs the
            // database (no button, gone before the box comes), which a key
            // typed too soon would find: the operator answers the box once
            // it is up.
            EXPECT_TRUE(runUntil([&] { return ours(false); }, 60000)) << "no box";
            runUntil(
                [pid] {
                    const quint32 focus = XFocusWindow();
                    return XWindowPid(focus) == pid && XWindowModal(focus);
                },
                8000);
            if (pace == Pace::Held) {
                hands({u"stop:"_s + QString::number(pid), keys({c.key}), u"wait:300"_s,
                       u"cont:"_s + QString::number(pid)});
            } else {
                const BusyLoad load(3);
                hands({keys({c.key})});
            }
            const bool answered = c.goesOn
                                      ? runUntil([&] { return ours(true); }, 20000)
                                      : runUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
            count(what, 1, answered ? 0 : 1, 0, 0);
            p.kill();
            p.waitForFinished();
            // Killed, the program leaves its instance files behind.
            QFile::remove(QDir::temp().filePath(instance + u".lock"_s));
            QLocalServer::removeServer(instance + u".instance"_s);
        }
    }
    EXPECT_TRUE(faults_.isEmpty()) << faults_.join(u"\n"_s).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    Manager = WindowManagerOf(argc, argv);
    XDesktop desktop(*FindScreen(u"1366x768"_s), Manager);
    Desktop = &desktop;
    ::testing::AddGlobalTestEnvironment(new TallyLine);
    return RunScreenTests(argc, argv, &desktop);
}
