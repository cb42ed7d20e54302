#include "sales/register.h"

#include "app/windowregistry.h"
#include "sales/frmxsck.h"

void RegisterSalesWindows() {
    RegisterWindow(QStringLiteral("Tfrmxsck"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmxsck(parent); });
}
