#pragma once
// Keys typed ahead of a focus move. Enter moves the focus to the next box, and
// leaving a box may take a moment (a lookup, a wait for another computer);
// the typist goes on meanwhile. Keys queued for the box that Enter left,
// before the window got to the Enter, belong where the focus went: they are
// handed on to the control that has the window's focus once they come.
#include <QPointer>

class QDialog;
class QWidget;

// Keys are acted on in the order typed, however busy the window: installed
// once on the application. A button's Alt key presses it at once, so the keys
// typed behind go where its action leaves the focus (the platform would press
// it a moment later, after them); a message box's Y or N likewise. A key
// queued for a window before a modal one opened over it goes to the modal
// window instead of being dropped, as it would have, typed a moment later.
// Keys that the box's loop runs after the key that closed it wait for its
// caller to move the focus. On X each key reaches the program once it has
// acted on the one before, and belongs to the window it was typed into: it
// waits for that window, or for the modal window in front of it, however
// long the window manager takes to give it the focus; a box closed
// meanwhile hands it to the window it went back to, and once its window is
// gone it is dropped, never typed into another. Keys typed behind a
// button's Alt key wait until its click is done, or go to the box it brings.
void KeepKeysInOrder();

// Called after a focus move away from `left`: keys already queued for it, or
// for a control inside it, go to its window's focus until the queue is through.
void KeysFollowFocusFrom(QWidget* left);

// The same for a message box, which is a window of its own: the keys typed
// behind the Enter that closes it were queued for the box, and the focus
// lands in a box of the window below only once its caller goes on. Made
// before the box runs; told when it has returned, it hands what the box got
// after closing to the control with the focus once the caller has moved it,
// and frees the box (kept hidden until then) once no more keys can come for
// it: when another window has the focus.
// The window a message box belongs to: the one in front, or while that is a
// box closed a moment ago, the window that box went back to.
QWidget* WindowUnderBoxes();

class KeysBehindBox {
public:
    explicit KeysBehindBox(QDialog* box);
    // The box has returned: its caller moves the focus next.
    ~KeysBehindBox();
    KeysBehindBox(const KeysBehindBox&) = delete;
    KeysBehindBox& operator=(const KeysBehindBox&) = delete;

private:
    QPointer<QObject> keeper_;
};
