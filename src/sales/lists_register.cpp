#include "sales/register.h"

void RegisterSalesListWindows() {}
