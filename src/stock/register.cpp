/*
 * Makes the stock dialogs available by name. Each entry pairs a name with a function that builds
 * the dialog on the parent it is given, so registering creates no window.
 */
#include "stock/register.h"

#include "app/windowregistry.h"
#include "stock/frmchsearch.h"
#include "stock/frmkcdb.h"
#include "stock/frmkcdb_manage.h"
#include "stock/frmkcpd.h"
#include "stock/frmkcpdmanage.h"
#include "stock/frmkctj.h"
#include "stock/frmviewch_history.h"

// The factories return a plain pointer: a dialog built with a parent is deleted along with it, and
// one built without a parent is left to the caller.
void RegisterStockWindows() {
    RegisterWindow(QStringLiteral("Tfrmkcdb"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkcdb(parent); });
    RegisterWindow(QStringLiteral("Tfrmkcdb_manage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkcdb_manage(parent); });
    RegisterWindow(QStringLiteral("Tfrmchsearch"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmchsearch(parent); });
    RegisterWindow(QStringLiteral("Tfrmkctj"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkctj(parent); });
    RegisterWindow(QStringLiteral("Tfrmviewch_history"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmviewch_history(parent); });
    RegisterWindow(QStringLiteral("Tfrmkcpd"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkcpd(parent); });
    RegisterWindow(QStringLiteral("Tfrmkcpdmanage"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmkcpdmanage(parent); });
}
