/*
 * Registers a factory for each of the two sales list windows under its class name; each factory
 * passes the caller's parent on.
 */
#include "sales/register.h"

#include "app/windowregistry.h"
#include "sales/frmxsck_manage.h"
#include "sales/frmxsth_manage.h"

void RegisterSalesListWindows() {
    RegisterWindow(QStringLiteral("Tfrmxsck_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmxsck_manage(parent); });
    RegisterWindow(QStringLiteral("Tfrmxsth_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmxsth_manage(parent); });
}
