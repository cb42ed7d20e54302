/*
 * Registers two sales dialogs by name, then calls the two other registration functions, so a
 * single call covers the whole sales group.
 */
#include "sales/register.h"

#include "app/windowregistry.h"
#include "sales/frmxsck.h"
#include "sales/frmxsth.h"

void RegisterSalesWindows() {
    RegisterWindow(QStringLiteral("Tfrmxsck"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmxsck(parent); });
    RegisterWindow(QStringLiteral("Tfrmxsth"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmxsth(parent); });
    RegisterPosWindows();
    RegisterSalesListWindows();
}
