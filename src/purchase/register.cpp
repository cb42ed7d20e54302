#include "purchase/register.h"

#include "app/windowregistry.h"
#include "purchase/frmcgrk.h"

void RegisterPurchaseWindows() {
    RegisterWindow(QStringLiteral("Tfrmcgrk"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgrk(parent); });
}
