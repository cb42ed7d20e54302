/*
 * Registers a factory for each window under its class name, so other code can create it from the
 * name alone.
 */
#include "masterdata/dictionaries.h"

#include "app/windowregistry.h"
#include "masterdata/frmjldw.h"
#include "masterdata/frmyssz.h"

void RegisterDictionaryWindows() {
    RegisterWindow(QStringLiteral("Tfrmyssz"), [](QWidget* parent) { return new Tfrmyssz(parent); });
    RegisterWindow(QStringLiteral("Tfrmjldw"), [](QWidget* parent) { return new Tfrmjldw(parent); });
}
