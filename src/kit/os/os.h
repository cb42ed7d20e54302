#pragma once
// What the program asks of the operating system: its folder, the computer's
// name, opening a file with the desktop, the printers.
#include <QString>
#include <QStringList>

// The folder of the running program, with a trailing separator.
QString ProgramDir();
// Tests run the program's windows from a temporary folder.
void setProgramDir(const QString& dir);
QString LocalComputerName();
// Opens a file or folder with the desktop's default program; false when
// nothing could be started.
bool OpenWithDesktop(const QString& path);
QStringList PrinterNames();
// A setting read from the environment, with the value it has when unset.
QString Setting(const char* name, const QString& fallback);
