#pragma once
// A dialog the program cannot go on without (the sign-in, the lock screen)
// stays in front of the window it guards and is never lost behind a
// minimise the window manager offers anyway: minimised while its owner
// shows, it takes the owner down with it, and it comes back whenever the
// owner is shown, restored or activated again; with its owner hidden it is
// the program's only window and stays up.
class QDialog;
class QWidget;

void KeepInFrontOf(QDialog* dialog, QWidget* owner);
