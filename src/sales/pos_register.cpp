#include "sales/register.h"

void RegisterPosWindows() {}
