#include "stock/register.h"

#include "app/windowregistry.h"
#include "stock/frmchsearch.h"
#include "stock/frmkcdb.h"
#include "stock/frmkcdb_manage.h"

void RegisterStockWindows() {
    RegisterWindow(QStringLiteral("Tfrmkcdb"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkcdb(parent); });
    RegisterWindow(QStringLiteral("Tfrmkcdb_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkcdb_manage(parent); });
    RegisterWindow(QStringLiteral("Tfrmchsearch"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmchsearch(parent); });
}
