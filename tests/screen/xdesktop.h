#pragma once
// A desktop of its own for the screen test: an X server of a given size on a
// free display with a window manager that frames every window, and what that
// window manager says of a window (its frame, its state, what it allows).
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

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
    explicit XDesktop(const ScreenSpec& screen);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;
    bool running() const { return why_.isEmpty(); }
    QString whyNot() const { return why_; }

private:
    pid_t server_ = 0;
    pid_t manager_ = 0;
    QString why_;
};

// What the window manager reports of a shown top-level window, in device
// pixels of the X screen.
struct WmWindow {
    QRect client;    // the window's inside
    QRect frame;     // inside plus the frame the window manager drew
    bool framed = false;
    bool viewable = false;
    QStringList allowed; // _NET_WM_ALLOWED_ACTIONS, without the prefix
};

WmWindow WmReport(const QWidget* window);
// The screen's work area as the window manager publishes it.
QRect WmWorkArea();
// Asks the window manager to minimise the window, as its title-bar button does.
void WmIconify(const QWidget* window);
// Lets the window manager and the program finish with a window: events are
// processed until its frame has stayed the same for a moment.
void WmSettle(const QWidget* window);
