#include "rebate/register.h"

#include "app/windowregistry.h"
#include "rebate/frmghsfl.h"
#include "rebate/frmghsjb.h"
#include "rebate/frmghsjb_fl_manage.h"

void RegisterRebateWindows() {
    RegisterWindow(QStringLiteral("Tfrmghsjb"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsjb(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsfl"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsfl(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsjb_fl_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmghsjb_fl_manage(parent); });
}
