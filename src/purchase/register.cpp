/*
 * Registers a factory for each of four purchase windows under its class name; a window is
 * constructed only when its factory is called, with the parent given then.
 */
#include "purchase/register.h"

#include "app/windowregistry.h"
#include "purchase/frmcgrk.h"
#include "purchase/frmcgrk_manage.h"
#include "purchase/frmcgth.h"
#include "purchase/frmcgth_manage.h"

void RegisterPurchaseWindows() {
    // The return type is spelled out because the lambda would otherwise return a Tfrmcgrk pointer.
    RegisterWindow(QStringLiteral("Tfrmcgrk"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgrk(parent); });
    RegisterWindow(QStringLiteral("Tfrmcgth"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgth(parent); });
    RegisterWindow(QStringLiteral("Tfrmcgrk_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgrk_manage(parent); });
    RegisterWindow(QStringLiteral("Tfrmcgth_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmcgth_manage(parent); });
}
