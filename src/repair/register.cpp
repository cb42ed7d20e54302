/*
 * Ties the class names of three repair windows to small factories, so that the main window can
 * open one by name; a dialog is created only when its factory runs.
 */
#include "repair/register.h"

#include "app/windowregistry.h"
#include "repair/frmwxgzlx.h"
#include "repair/frmwxsl.h"
#include "repair/frmwxsl_sf_info.h"

void RegisterRepairWindows() {
    RegisterWindow(QStringLiteral("Tfrmwxgzlx"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmwxgzlx(parent); });
    RegisterWindow(QStringLiteral("Tfrmwxsl"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmwxsl(parent); });
    RegisterWindow(QStringLiteral("Tfrmwxsl_sf_info"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmwxsl_sf_info(parent); });
}
