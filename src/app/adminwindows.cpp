/*
 * Fills the window registry with one factory per administration window, keyed by class name.
 */
#include "app/adminwindows.h"

#include "app/frmdatamaint.h"
#include "app/frmsetquanxian.h"
#include "app/frmsettings.h"
#include "app/windowregistry.h"

// W must be constructible from a QWidget* parent and convert to QDialog*. The lambda captures
// nothing, so each call simply makes a new window under the parent it is given.
template <class W> static void reg(const char* name) {
    RegisterWindow(QString::fromLatin1(name), [](QWidget* parent) -> QDialog* { return new W(parent); });
}

void RegisterAdminWindows() {
    reg<Tfrmsetquanxian>("Tfrmsetquanxian");
    reg<Tfrmsetquanxian_add>("Tfrmsetquanxian_add");
    reg<Tfrmsetquanxian_edit>("Tfrmsetquanxian_edit");
    reg<Tfrmdatabackup>("Tfrmdatabackup");
    reg<Tfrmdatarestore>("Tfrmdatarestore");
    reg<Tfrmdataclearall>("Tfrmdataclearall");
    reg<Tfrmgsxx>("Tfrmgsxx");
    reg<Tfrmprinttitleset>("Tfrmprinttitleset");
    reg<Tfrmbianhaoguize_set>("Tfrmbianhaoguize_set");
}
