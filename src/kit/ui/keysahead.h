#pragma once
// Keys typed ahead of a focus move. Enter moves the focus to the next box, and
// leaving a box may take a moment (a lookup, a wait for another computer);
// the typist goes on meanwhile. Keys queued for the box that Enter left,
// before the window got to the Enter, belong where the focus went: they are
// handed on to the control that has the window's focus once they come.
class QWidget;

// Called after a focus move away from `left`: keys already queued for it, or
// for a control inside it, go to its window's focus until the queue is through.
void KeysFollowFocusFrom(QWidget* left);
