#include "purchase/register.h"

#include "app/windowregistry.h"
#include "purchase/frmcgrk.h"
#include "purchase/frmcgth.h"

void RegisterPurchaseWindows() {
    RegisterWindow(QStringLiteral("Tfrmcgrk"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgrk(parent); });
    RegisterWindow(QStringLiteral("Tfrmcgth"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgth(parent); });
}
