/*
 * Registers a factory under a text name for each of the ten price-protection and rebate windows,
 * so that they can be opened by name without the opener including their classes.
 */
#include "rebate/register.h"

#include "app/windowregistry.h"
#include "rebate/frmghsfl.h"
#include "rebate/frmghsjb.h"
#include "rebate/frmghsjb_fl_manage.h"
#include "rebate/frmkhfl.h"
#include "rebate/frmkhjb.h"
#include "rebate/frmkhjb_fl_manage.h"
#include "rebate/ppinfo.h"

void RegisterRebateWindows() {
    // Registering creates no window: the lambda runs when the window is asked for and makes a new
    // one with the given parent. The return type is written out because the lambda would otherwise
    // return the derived pointer type. The name is the lookup key, so it must match the text used
    // by whoever opens the window.
    RegisterWindow(QStringLiteral("Tfrmghsjb"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsjb(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsfl"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsfl(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsjb_fl_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsjb_fl_manage(parent); });
    RegisterWindow(QStringLiteral("Tfrmkhjb"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkhjb(parent); });
    RegisterWindow(QStringLiteral("Tfrmkhfl"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkhfl(parent); });
    RegisterWindow(QStringLiteral("Tfrmkhjb_fl_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkhjb_fl_manage(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsjbinfo"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsjbinfo(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsflinfo"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsflinfo(parent); });
    RegisterWindow(QStringLiteral("Tfrmkhflinfo"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkhflinfo(parent); });
    RegisterWindow(QStringLiteral("Tfrmkhjbinfo"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkhjbinfo(parent); });
}
