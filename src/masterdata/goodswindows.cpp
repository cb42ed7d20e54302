/*
 * Lets the window registry build a Tfrmspzl from its name string.
 */
#include "masterdata/goodswindows.h"

#include "app/windowregistry.h"
#include "masterdata/frmspzl.h"

void RegisterGoodsWindows() {
    RegisterWindow(QStringLiteral("Tfrmspzl"), [](QWidget* parent) { return new Tfrmspzl(parent); });
}
