#include "accounts/register.h"

void RegisterAccountsWindows() {}
