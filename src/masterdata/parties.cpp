/*
 * Registers a factory for each of four list windows under a text name, so a window can be created
 * from that name alone; the caller's parent is passed on to it.
 */
#include "masterdata/parties.h"

#include "app/windowregistry.h"
#include "masterdata/frmckxx.h"
#include "masterdata/frmghsxx.h"
#include "masterdata/frmkhxx.h"
#include "masterdata/frmygxx.h"

void RegisterPartyWindows() {
    RegisterWindow(QStringLiteral("Tfrmkhxx"), [](QWidget* parent) { return new Tfrmkhxx(parent); });
    RegisterWindow(QStringLiteral("Tfrmghsxx"), [](QWidget* parent) { return new Tfrmghsxx(parent); });
    RegisterWindow(QStringLiteral("Tfrmckxx"), [](QWidget* parent) { return new Tfrmckxx(parent); });
    RegisterWindow(QStringLiteral("Tfrmygxx"), [](QWidget* parent) { return new Tfrmygxx(parent); });
}
