#pragma once
// The windows of the subsystems, by class name. Each subsystem library
// registers its windows from one function called at start-up, so the main
// window opens them without knowing their classes.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

using WindowFactory = std::function<QDialog*(QWidget* parent)>;

void RegisterWindow(const QString& className, WindowFactory factory);
void UnregisterWindow(const QString& className);
bool IsWindowRegistered(const QString& className);
// Every registered class name, sorted (tests open them all).
QStringList RegisteredWindows();
// nullptr when the class is not registered.
QDialog* CreateWindow(const QString& className, QWidget* parent);
