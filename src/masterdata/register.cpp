/*
 * Fills the window registry in one pass: the admin, dictionary, goods and party groups each add
 * their own windows through a function of theirs, and six more windows are added here by name.
 * Each of these six names is paired with a small factory that builds a new dialog for the parent
 * it is given, so registering constructs no window.
 */
#include "masterdata/register.h"

#include "app/adminwindows.h"
#include "app/windowregistry.h"
#include "masterdata/dictionaries.h"
#include "masterdata/frmspzl_alert.h"
#include "masterdata/frmspzl_chinfo.h"
#include "masterdata/goodsadmin.h"
#include "masterdata/goodswindows.h"
#include "masterdata/parties.h"

void RegisterMasterdataWindows() {
    // The shell registers nothing of its own from main; its windows come here.
    RegisterAdminWindows();
    RegisterDictionaryWindows();
    RegisterGoodsWindows();
    RegisterPartyWindows();
    // The catalogue's "查看串号" opens it through the registry.
    RegisterWindow(QStringLiteral("Tfrmspzl_chinfo"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmspzl_chinfo(parent); });
    // The key is a plain string that the compiler does not tie to the class: renaming the class
    // leaves the key, and whoever opens by it, as it was.
    RegisterWindow(QStringLiteral("Tfrmspzl_alert"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmspzl_alert(parent); });
    RegisterWindow(QStringLiteral("Tfrmspzl_tj"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmspzl_tj(parent); });
    RegisterWindow(QStringLiteral("Tfrmspzl_in_excel"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmspzl_in_excel(parent); });
    RegisterWindow(QStringLiteral("Tfrmspzlfieldviewset"),
                   [](QWidget* parent) -> QDialog* { return new Tfrmspzlfieldviewset(parent); });
    RegisterWindow(QStringLiteral("TfrmfrozenCols"),
                   [](QWidget* parent) -> QDialog* { return new TfrmfrozenCols(parent); });
}
