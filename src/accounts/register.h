#pragma once
// Puts the account books into the main window's registry and the settle
// dialogs behind the bill lists' hook.
void RegisterAccountsWindows();
