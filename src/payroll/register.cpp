/*
 * Registers three payroll windows under their class names, each with a factory that makes a new
 * window for the given parent. The bonus records are not among them, as their globals must be set
 * first.
 */
#include "payroll/register.h"

#include "app/windowregistry.h"
#include "payroll/frmyggz.h"
#include "payroll/frmyggz_info.h"
#include "payroll/frmyggz_tc_info.h"

using namespace Qt::StringLiterals;

void RegisterPayrollWindows() {
    RegisterWindow(u"Tfrmyggz"_s, [](QWidget* parent) -> QDialog* { return new Tfrmyggz(parent); });
    RegisterWindow(u"Tfrmyggz_info"_s, [](QWidget* parent) -> QDialog* { return new Tfrmyggz_info(parent); });
    RegisterWindow(u"Tfrmyggz_tc_info"_s,
                   [](QWidget* parent) -> QDialog* { return new Tfrmyggz_tc_info(parent); });
}
