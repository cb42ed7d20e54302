/*
 * Gives the window registry a factory for each account book under its class name, so a book is
 * created only when asked for, and installs ShowSettleDialog as the settle opener.
 */
#include "accounts/register.h"

#include "accounts/books.h"
#include "accounts/settledialog.h"
#include "app/windowregistry.h"
#include "purchase/settleopen.h"

using namespace Qt::StringLiterals;

void RegisterAccountsWindows() {
    RegisterWindow(u"Tfrmghsyfk"_s, [](QWidget* parent) { return new Tfrmghsyfk(parent); });
    RegisterWindow(u"Tfrmghsysk"_s, [](QWidget* parent) { return new Tfrmghsysk(parent); });
    RegisterWindow(u"Tfrmkhysk"_s, [](QWidget* parent) { return new Tfrmkhysk(parent); });
    RegisterWindow(u"Tfrmkhytk"_s, [](QWidget* parent) { return new Tfrmkhytk(parent); });
    SetSettleOpener(&ShowSettleDialog);
}
