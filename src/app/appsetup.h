#pragma once
// What the application object gets before the first window is made, the same
// for the program and for the tests of its windows: Chinese words, dates,
// calendars and numbers whatever the machine's language; the program's own
// icon on every window; windows kept on the screen; lasting waits shown;
// calendars of date boxes opened from the keyboard.
#include <QIcon>

class QApplication;

void SetUpApplication(QApplication& app);

// The program's icon: a handset, drawn here at the sizes title bars and task
// bars ask for, so no picture file has to travel with the program.
QIcon ProgramIcon();
