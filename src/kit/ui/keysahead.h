#pragma once
// Keys typed ahead of a busy screen. The shop's assistant types the next
// box's digits right behind the Enter that closes a message box, a button's
// Alt key and what follows, twenty keys in a burst: each key belongs to the
// window it was typed into and lands there, in the order typed, once that
// window (or the box in front of it) can take it.
#include <QPointer>

class QDialog;
class QWidget;

// Installed once on the application. Every key the window system gives the
// program is queued for the window it came for and handed on one at a time,
// through Qt's own key delivery (shortcut override, Alt keys, then the focus
// widget), never re-sent through the window system nor waiting for the
// window manager:
// - a key for a window a modal box keeps behind goes to the box, as it would
//   have, typed a moment later; a key for a window closed meanwhile goes to
//   the window it went back to; a key for a window gone is dropped;
// - a window acting on a key (a button's click, a lookup behind Enter) takes
//   the next one once it is done, while the box or menu that action brings
//   takes its keys meanwhile;
// - a button's Alt key and a message box's Y or N click at once, so the keys
//   typed behind come after the click;
// - a click, a wheel turn, a context menu asked for or the focus moving, that
//   comes while keys typed before it still wait, waits behind them: the
//   click acts on what was typed, a menu takes only the keys typed after it
//   opened, and the keys typed after a click go where it put the focus;
// - a window closing hands the keyboard back to the window below only while
//   the X server still gives it to the closing one: a key typed into
//   another program the operator has moved to stays there;
// - a box shown takes the keyboard with the time of the program's last
//   event, so a busy program asking late takes nothing from another program
//   the operator has moved to since.
void KeepKeysInOrder();

// Keys taken in and not yet handed to a window.
int KeysWaiting();

// The window a message box belongs to: the one in front, or while that is a
// box closed a moment ago, the window that box went back to.
QWidget* WindowUnderBoxes();

// A message box is kept, hidden, after it returns, until another window has
// the focus: keys typed behind the one that closed it reach the program
// only while their window is there, and then go where its caller put the
// focus.
class KeysBehindBox {
public:
    explicit KeysBehindBox(QDialog* box);
    ~KeysBehindBox();
    KeysBehindBox(const KeysBehindBox&) = delete;
    KeysBehindBox& operator=(const KeysBehindBox&) = delete;

private:
    QPointer<QObject> keeper_;
};

// While one lives, keys typed wait in the queue: for work that takes no
// input until its progress shows.
class KeysWait {
public:
    KeysWait();
    ~KeysWait();
    KeysWait(const KeysWait&) = delete;
    KeysWait& operator=(const KeysWait&) = delete;
};
