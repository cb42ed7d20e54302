/*
 * Registers one dialog by name, with a factory building a new one per call.
 */
#include "sales/register.h"

#include "app/windowregistry.h"
#include "sales/frmxsck_pos.h"

void RegisterPosWindows() {
    RegisterWindow(QStringLiteral("Tfrmxsck_pos"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmxsck_pos(parent); });
}
