// Every top-level window on a common screen, under a window manager that
// frames it: opened as the program opens it, then maximised, each must have
// its frame (title bar first) within the screen's work area, and every box,
// button and caption it shows within the screen and whole inside the window,
// nothing squeezed below what its layout needs. The screen is named on the
// command line (--screen=1366x768_144dpi); ctest runs one entry per screen.
#include "accounts/settledialog.h"
#include "app/appsetup.h"
#include "app/frmlogin.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/os/os.h"
#include "kit/ui/screenfit.h"
#include "sales/frmgdinfo.h"
#include "sales/frmxsck_pos.h"
#include "sales/frmxsck_pos_jz.h"
#include "sales/frmxsck_pos_sz.h"
#include "support/support.h"
#include "xdesktop.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const ScreenSpec* Screen = nullptr;
XDesktop* Desktop = nullptr;

// The part of the widget its ancestors show, in the window's coordinates;
// empty for a control inside a scrolled area, which is reached by scrolling.
std::optional<QRect> shownPart(const QWidget* w, const QWidget* window) {
    QRect r = w->rect();
    for (const QWidget* p = w; p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            return std::nullopt;
        r = r.translated(p->pos()).intersected(p->parentWidget()->rect());
    }
    return r;
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

QString rectText(const QRect& r) {
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct Faults {
    QStringList offScreen; // the frame or a control beyond the work area
    QStringList inside;    // squeezed or cut inside the window
};

// What is wrong with the shown window, as the window manager has it.
Faults faults(const QString& cls, QWidget* window, const QString& state) {
    Faults out;
    const QString who = cls + u" ("_s + state + u')';
    const QRect area = WmWorkArea();
    const WmWindow wm = WmReport(window);
    if (!wm.framed)
        out.offScreen << who + u": not framed by the window manager (%1)"_s.arg(Desktop->managerState());
    else if (!area.contains(wm.frame))
        out.offScreen << who + u": frame "_s + rectText(wm.frame) + u" beyond the work area "_s + rectText(area);
    const double dpr = window->devicePixelRatioF();
    if (QLayout* layout = window->layout()) {
        // A fractional scale rounds a window's size through device pixels.
        const int slack = dpr == std::floor(dpr) ? 0 : 1;
        const QSize least = layout->totalMinimumSize() - QSize(slack, slack);
        if (window->width() < least.width() || window->height() < least.height())
            out.inside << who + u": %1x%2 below its layout's %3x%4"_s.arg(window->width())
                                    .arg(window->height())
                                    .arg(least.width())
                                    .arg(least.height());
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window || !isControl(w) || w->size().isEmpty())
            continue;
        const std::optional<QRect> part = shownPart(w, window);
        if (!part)
            continue;
        const QString name = QString::fromLatin1(w->metaObject()->className()) + u" \""_s + w->objectName() +
                             u"\" "_s + (qobject_cast<QAbstractButton*>(w)
                                            ? static_cast<QAbstractButton*>(w)->text()
                                            : qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text().left(20)
                                                                       : QString());
        if (part->size() != w->size())
            out.inside << who + u": "_s + name + u" cut to %1x%2 of %3x%4"_s.arg(part->width())
                                                    .arg(part->height())
                                                    .arg(w->width())
                                                    .arg(w->height());
        // On the X screen: the window's inside as placed plus the control's
        // place in it (one device pixel of rounding on a scaled desktop).
        const QRect local(w->mapTo(window, QPoint(0, 0)), w->size());
        const QRect device(wm.client.x() + int(std::floor(local.x() * dpr)),
                           wm.client.y() + int(std::floor(local.y() * dpr)), int(std::ceil(local.width() * dpr)),
                           int(std::ceil(local.height() * dpr)));
        if (wm.framed && !area.adjusted(-1, -1, 1, 1).contains(device))
            out.offScreen << who + u": "_s + name + u" at "_s + rectText(device) + u" beyond the screen"_s;
    }
    return out;
}

using Maker = std::function<QDialog*()>;

// The windows opened under load in an ordinary run, in this order: small
// dialogs each followed by a large window, so a large one that opened
// where the small one had stood is seen.
const QStringList LoadedWindows{
    u"Tfrmlogin"_s, u"Tfrmchsearch"_s, u"Tfrmckxx"_s,     u"Tfrmghsjb"_s,
    u"Tfrmxsck"_s,  u"Tfrmxsck_pos"_s, u"Tfrmgdinfo"_s,   u"Tfrmxsck_manage"_s,
};

// Every top-level window of the program: the registered ones (the menu's
// windows, the till among them), the sign-in, the settle dialogs and the
// till's own dialogs.
QList<QPair<QString, Maker>> everyWindow(std::unique_ptr<Tfrmxsck_pos>& till) {
    QList<QPair<QString, Maker>> out;
    for (const QString& cls : RegisteredWindows())
        out.append({cls, [cls]() -> QDialog* { return CreateWindow(cls, nullptr); }});
    out.append({u"Tfrmlogin"_s, [] { return new Tfrmlogin; }});
    out.append({u"Tfrmrelogin"_s, [] { return new Tfrmrelogin; }});
    for (SettleKind k : {SettleKind::SupplierPayment, SettleKind::SupplierRefund, SettleKind::CustomerCollection,
                         SettleKind::CustomerPayment})
        out.append({QString::fromUtf16(SettleMemberOf(k).className), [k] { return NewSettleDialog(k); }});
    out.append({u"Tfrmghsytk_tk"_s, [] { return new Tfrmghsytk_tk; }});
    out.append({u"Tfrmkhyfk_fk"_s, [] { return new Tfrmkhyfk_fk; }});
    out.append({u"Tfrmxsck_pos_jz"_s, [&till] { return new Tfrmxsck_pos_jz(*till, 1); }});
    out.append({u"Tfrmgdinfo"_s, [&till] { return new Tfrmgdinfo(*till); }});
    out.append({u"Tfrmxsck_pos_sz"_s, [] { return new Tfrmxsck_pos_sz; }});
    return out;
}

// What the windows opened showed: how many were checked, which had any of
// their frame or controls off the screen, and every fault found.
struct Tally {
    int checked = 0;
    QStringList offWindows;
    QStringList offScreen;
    QStringList inside;
};

// Shows a window the way a test wants it shown (at once, or while the
// window manager is slow), then lets the window manager finish with it.
using Opening = std::function<void(const std::function<void()>& show)>;

// Opens each window as the program opens it, then maximised, and checks it
// each time by the frame the window manager reports.
Tally checkEach(const QList<QPair<QString, Maker>>& windows, const Opening& open, int stillMs) {
    Tally out;
    // One window alone, to look at it (not used by ctest).
    const QString only = qEnvironmentVariable("SCREEN_TEST_ONLY");
    for (const auto& [cls, make] : windows) {
        if (!only.isEmpty() && cls != only)
            continue;
        QPointer<QDialog> w;
        try {
            w = make();
        } catch (const std::exception&) {
            continue;
        }
        if (!w)
            continue;
        open([&w] { w->show(); });
        WmSettle(w, stillMs);
        if (!only.isEmpty() && w) {
            const WmWindow r = WmReport(w);
            std::cout << "qt " << rectText(w->geometry()).toStdString() << " frame "
                      << rectText(w->frameGeometry()).toStdString() << " wm " << rectText(r.client).toStdString()
                      << " / " << rectText(r.frame).toStdString() << std::endl;
        }
        if (!w || !w->isVisible()) {
            delete w.data();
            continue;
        }
        ++out.checked;
        Faults f = faults(cls, w, u"opened"_s);
        open([&w] { w->showMaximized(); });
        WmSettle(w, stillMs);
        if (w) {
            const Faults m = faults(cls, w, u"maximised"_s);
            f.offScreen += m.offScreen;
            f.inside += m.inside;
        }
        if (!f.offScreen.isEmpty())
            out.offWindows << cls;
        out.offScreen += f.offScreen;
        out.inside += f.inside;
        delete w.data();
        Settle();
    }
    return out;
}

void report(const Tally& t, const char* how) {
    std::cout << "screen " << Screen->name.toStdString() << how << ": " << t.checked << " windows checked, "
              << t.offWindows.size() << " off screen" << (t.offWindows.isEmpty() ? "" : ": ")
              << t.offWindows.join(u", "_s).toStdString() << std::endl;
}

// Lets events run for a while, as the program does while it waits.
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// A busy machine's window manager: it is held still while a window is
// shown, so the frame comes late, and again a moment after it goes on, while
// the program is already fitting the window by the frame it has.
class SlowManager {
public:
    explicit SlowManager(unsigned seed) : random_(seed) {}

    void open(const std::function<void()>& show) {
        // Now and then longer than a program would wait for a frame.
        const int first = ++opened_ % 3 == 0 ? pick(2200, 3000) : pick(0, 400);
        Desktop->stallManager(first);
        show();
        pump(first + pick(0, 80));
        const int second = pick(0, 300);
        Desktop->stallManager(second);
        pump(second);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::mt19937 random_;
    int opened_ = 0;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Desktop || !Desktop->running())
            GTEST_SKIP() << (Desktop ? Desktop->whyNot() : u"no screen named"_s).toStdString();
        RegisterEveryWindow();
        program.copyReports();
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

TEST_F(ScreenTest, EveryWindowLiesOnTheScreenByItsFrame) {
    if (qEnvironmentVariableIsSet("SCREEN_LOAD_ONLY"))
        GTEST_SKIP() << "only the test under load was asked for";
    std::unique_ptr<Tfrmxsck_pos> till = std::make_unique<Tfrmxsck_pos>();
    const Tally t = checkEach(everyWindow(till), [](const std::function<void()>& show) { show(); }, 0);
    report(t, "");
    if (qEnvironmentVariableIsSet("SCREEN_TEST_ONLY"))
        return;
    EXPECT_GT(t.checked, 40) << "the registry was not filled";
    EXPECT_TRUE(t.offScreen.isEmpty()) << t.offScreen.join(u'\n').toStdString();
    EXPECT_TRUE(t.inside.isEmpty()) << t.inside.join(u'\n').toStdString();
}

// The same check while the machine is busy: the window manager frames and
// places each window late, and again after the program has placed it by an
// earlier frame. The windows follow one another as an operator opens them:
// large bills after small dialogs, the till, a list, an enquiry. Every window
// is checked with SCREEN_LOAD_ALL set; SCREEN_LOAD_BUSY adds that many busy
// processes, SCREEN_LOAD_SEED picks the stalls.
TEST_F(ScreenTest, EveryWindowLiesOnTheScreenWhenTheWindowManagerIsSlow) {
    std::unique_ptr<Tfrmxsck_pos> till = std::make_unique<Tfrmxsck_pos>();
    QList<QPair<QString, Maker>> windows = everyWindow(till);
    if (!qEnvironmentVariableIsSet("SCREEN_LOAD_ALL")) {
        const QStringList chosen = LoadedWindows;
        QList<QPair<QString, Maker>> some;
        for (const QString& cls : chosen)
            for (const auto& entry : std::as_const(windows))
                if (entry.first == cls)
                    some << entry;
        ASSERT_EQ(some.size(), chosen.size()) << "a chosen window is not registered";
        windows = some;
    }
    const unsigned seed = qEnvironmentVariableIsSet("SCREEN_LOAD_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("SCREEN_LOAD_SEED"))
                              : unsigned(qHash(Screen->name));
    std::cout << "stalls seeded " << seed << std::endl;
    BusyLoad busy(qEnvironmentVariableIntValue("SCREEN_LOAD_BUSY"));
    SlowManager manager(seed);
    const Tally t = checkEach(
        windows, [&manager](const std::function<void()>& show) { manager.open(show); }, 400);
    report(t, " under load");
    EXPECT_EQ(t.checked, windows.size());
    EXPECT_TRUE(t.offScreen.isEmpty()) << t.offScreen.join(u'\n').toStdString();
    EXPECT_TRUE(t.inside.isEmpty()) << t.inside.join(u'\n').toStdString();
}

// A window the window manager moves long after it was shown and placed (a
// busy machine's window manager answers seconds late) is placed on the screen
// again: how long ago the window was shown never makes the window manager's
// move the operator's.
TEST_F(ScreenTest, AWindowMovedLateByTheWindowManagerIsPlacedAgain) {
    QElapsedTimer shown;
    shown.start();
    std::unique_ptr<QDialog> w(CreateWindow(u"Tfrmkctj"_s, nullptr));
    ASSERT_TRUE(w);
    w->show();
    WmSettle(w.get());
    const QRect area = WmWorkArea();
    ASSERT_TRUE(area.contains(WmReport(w.get()).frame)) << rectText(WmReport(w.get()).frame).toStdString();
    int highest = INT_MAX; // the client's top while it was away, in device pixels
    QObject::connect(w->windowHandle(), &QWindow::yChanged, w.get(),
                     [&] { highest = std::min(highest, WmReport(w.get()).client.top()); });
    pump(int(std::max<qint64>(0, 6000 - shown.elapsed())));
    const WmWindow before = WmReport(w.get());
    WmMoveFrame(w.get(), QPoint(area.left() + 59, area.top() - 20));
    WmSettle(w.get(), 300);
    const WmWindow after = WmReport(w.get());
    EXPECT_LT(highest - (before.client.top() - before.frame.top()), area.top()) << "the window manager did not move it";
    EXPECT_TRUE(area.contains(after.frame)) << rectText(after.frame).toStdString();
}

// A window the operator drags partly off the screen by its title bar stays
// where it was put, however soon after it was shown.
TEST_F(ScreenTest, AWindowTheOperatorDragsPartlyOffTheScreenStaysThere) {
    std::unique_ptr<QDialog> w(CreateWindow(u"Tfrmkctj"_s, nullptr));
    ASSERT_TRUE(w);
    w->show();
    WmSettle(w.get());
    const QRect area = WmWorkArea();
    const WmWindow before = WmReport(w.get());
    ASSERT_TRUE(area.contains(before.frame)) << rectText(before.frame).toStdString();
    const int by = area.left() - before.frame.left() - before.frame.width() / 3;
    OperatorDrag(w.get(), QPoint(by, 0));
    WmSettle(w.get(), 300);
    const WmWindow after = WmReport(w.get());
    EXPECT_LT(after.frame.left(), area.left() - before.frame.width() / 4) << rectText(after.frame).toStdString();
    EXPECT_EQ(after.frame.top(), before.frame.top());
}

// The program as it starts: the main window maximised with its navigation
// panel. The window lies on the screen by its frame, and its work area shows
// every category and shortcut of the panel (scrolled where it is small).
TEST_F(ScreenTest, TheNavigationPanelFitsTheMainWindowsWorkArea) {
    const QDir built(BuiltProgramDir() + u"/picture"_s);
    QDir().mkpath(program.dir() + u"picture"_s);
    for (const QString& f : built.entryList(QDir::Files))
        QFile::copy(built.filePath(f), program.dir() + u"picture/"_s + f);
    TfrmMain main;
    ASSERT_TRUE(main.runFirstShow(TfrmMain::Login::Skip));
    main.showMaximized();
    WmSettle(&main, 300);
    const Faults f = faults(u"TfrmMain"_s, &main, u"maximised"_s);
    EXPECT_TRUE(f.offScreen.isEmpty()) << f.offScreen.join(u'\n').toStdString();
    const QStringList out = NavigationOutOfReach(main);
    EXPECT_TRUE(out.isEmpty()) << out.join(u'\n').toStdString();
    main.hide();
}

// The sign-in is a fixed dialog: the window manager offers no maximise or
// resize, and a minimise (its menu still offers one on some desktops) does
// not hide it, for nothing else of the program is on the screen to bring it
// back by.
TEST_F(ScreenTest, TheSignInStaysAFixedDialogOnTheScreen) {
    Tfrmlogin login;
    login.show();
    WmSettle(&login);
    const WmWindow before = WmReport(&login);
    ASSERT_TRUE(before.framed);
    EXPECT_FALSE(before.allowed.contains(u"MAXIMIZE_HORZ"_s)) << before.allowed.join(u' ').toStdString();
    EXPECT_FALSE(before.allowed.contains(u"RESIZE"_s)) << before.allowed.join(u' ').toStdString();
    WmIconify(&login);
    WmSettle(&login);
    const WmWindow after = WmReport(&login);
    EXPECT_TRUE(after.viewable);
    EXPECT_FALSE(login.isMinimized());
    EXPECT_TRUE(WmWorkArea().contains(after.frame)) << rectText(after.frame).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QString name = u"1366x768"_s;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--screen="))
            name = QString::fromLocal8Bit(argv[i] + 9);
    Screen = FindScreen(name);
    std::unique_ptr<XDesktop> desktop;
    if (Screen) {
        desktop = std::make_unique<XDesktop>(*Screen);
        Desktop = desktop.get();
    }
    return RunScreenTests(argc, argv, Desktop);
}
