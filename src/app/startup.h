#pragma once
// The program's start: one instance per machine, the database opened with
// its password, then the main window.
class QApplication;

// Runs the program in an application object already made; returns the exit code.
int RunProgram(QApplication& app);
