#pragma once
// A desktop of its own for the screen test: an X server of a given size on a
// free display with a window manager that frames every window, and what that
// window manager says of a window (its frame, its state, what it allows).
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QTemporaryDir;
class QWidget;

// A common screen: its size in device pixels and how the desktop scales
// (environment of the program).
struct ScreenSpec {
    QString name;
    int width;
    int height;
    QList<QPair<QByteArray, QByteArray>> environment;
};

const QList<ScreenSpec>& CommonScreens();
const ScreenSpec* FindScreen(const QString& name);

// Starts the X server and the window manager, each on a display nobody
// uses, and points the program at them. Without them installed it starts
// nothing and says why.
class XDesktop {
public:
    // `manager`: the window manager's program, openbox or fluxbox.
    explicit XDesktop(const ScreenSpec& screen, const QString& manager = QStringLiteral("openbox"));
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;
    bool running() const { return why_.isEmpty(); }
    QString whyNot() const { return why_; }
    // Holds the window manager still for a moment, as a busy machine does:
    // windows shown meanwhile wait for their frame. Another thread lets it
    // go on, for the program may meanwhile wait on an X server that the
    // window manager holds grabbed.
    void stallManager(int ms);
    // How the window manager's process stands ("running", "stopped",
    // "exited", "gone"), for a window it never framed.
    QString managerState() const;

private:
    QString endedHow() const;

    pid_t server_ = 0;
    pid_t manager_ = 0;
    QByteArray managerSaid_;                  // the file its output goes to
    mutable std::optional<int> managerEnded_; // its wait status, once reaped
    std::thread release_;
    std::unique_ptr<QTemporaryDir> managerHome_;
    QString why_;
};

// Runs the screen tests of the process in an application of the program's
// set-up: on `desktop`'s X server, or off screen where it did not start.
int RunScreenTests(int argc, char** argv, const XDesktop* desktop);
// The window manager a test run is given by --wm=NAME, openbox unless named.
QString WindowManagerOf(int argc, char** argv);

// What the window manager reports of a shown top-level window, in device
// pixels of the X screen.
struct WmWindow {
    QRect client; // the window's inside
    QRect frame;  // inside plus the frame the window manager drew
    bool framed = false;
    bool viewable = false;
    QStringList allowed; // _NET_WM_ALLOWED_ACTIONS, without the prefix
};

WmWindow WmReport(const QWidget* window);

// Busy processes that keep every core working while it lives: the load a
// shop's computer has when it scans, prints and backs up at once.
class BusyLoad {
public:
    explicit BusyLoad(int processes);
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    QList<pid_t> children_;
};
// The screen's work area as the window manager publishes it.
QRect WmWorkArea();
// Asks the window manager to minimise the window, as its title-bar button does.
void WmIconify(const QWidget* window);
// Asks the window manager to move the window's frame to a place on the X
// screen, as a pager does: the window manager moves it, not the operator.
void WmMoveFrame(const QWidget* window, QPoint frameTopLeft);
// The operator drags the window by its title bar with the mouse (through the
// X server's test input), the program answering between the steps.
void OperatorDrag(const QWidget* window, QPoint by);
// The operator types keys (QKeySequence text: "Alt+S", "Return", "x")
// through the X server's test input, all at once: the server gives each to
// the window that has its focus when it comes.
void OperatorTypes(const QStringList& keys);
// A keyboard of its own types the keys (as OperatorTypes takes them),
// `gapMs` apart, while the program goes on.
class KeyboardBurst {
public:
    KeyboardBurst(const QStringList& keys, int gapMs);
    ~KeyboardBurst();
    KeyboardBurst(const KeyboardBurst&) = delete;
    KeyboardBurst& operator=(const KeyboardBurst&) = delete;
    // Every key typed and handed by the X server to the window it was for.
    bool done() const { return done_; }

private:
    std::atomic<bool> done_{false};
    std::thread typing_;
};
// A round trip to the X server: what it sent the program before is in.
void XSync();
// The window that has the X server's input focus now.
quint32 XFocusWindow();
// The process that owns a top-level window (_NET_WM_PID), 0 when unknown.
qint64 XWindowPid(quint32 window);
// The window is a modal one (a box that waits for its answer).
bool XWindowModal(quint32 window);
// The top-level windows the window manager keeps, with whether each is a
// normal window (not a dialog).
QList<QPair<quint32, bool>> XClientWindows();
// The middle of a window on the X screen, and a wait until the window
// manager has framed it and left it still.
QPoint XWindowMiddle(quint32 window);
void WmSettleWindow(quint32 window);
// Where a point of `w` lies on the X screen, in its pixels.
QPoint OnXScreen(const QWidget* w, QPointF fraction = {0.5, 0.5});
// The program's loop blocked for 50 to 100 ms now and then, as while it
// reads a list or prints.
class BusyLoop {
public:
    BusyLoop();
    ~BusyLoop();
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

private:
    struct Timer;
    std::unique_ptr<Timer> timer_;
};
// Lets the window manager and the program finish with a window: events are
// processed until its frame has stayed the same for a moment, and for at
// least `stillMs` (a busy window manager may act again after a pause).
void WmSettle(const QWidget* window, int stillMs = 0);
