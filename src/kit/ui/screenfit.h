#pragma once
// Every window opens within the room its screen leaves (a 1366x768 laptop,
// a larger font): no larger than that room, with its title bar and buttons
// on the screen. Windows are laid out at their design sizes scaled to the
// font; this is the one place that bounds them to the screen.
#include <QSize>

class QMdiSubWindow;
class QWidget;

// The room a window may take on its screen: the available area less the
// frame and title bar the window manager adds.
QSize ScreenRoom(const QWidget* window);

// The size bounded to the room of the window's screen (never below a
// small floor, so a window on a tiny screen stays usable).
QSize FitOnScreen(QSize size, const QWidget* window);

// Bounds the window's size to its screen's room, and moves it onto the
// screen when any of its frame lies outside, centred where it fits.
void FitWindowOnScreen(QWidget* window);

// Fits every top-level window as it is shown, before it is first drawn and
// again after its own show work (which may fill lists that widen it).
// Called once, after the application object is made.
void KeepWindowsOnScreen();

// Keeps a child window of a work area (a multiple-document area) within the
// part of the area that shows: at its own size where there is room, never
// larger than the area, its title bar inside; again whenever the area
// changes size (a window manager may maximise the main window only later).
void KeepInArea(QMdiSubWindow* sub);
