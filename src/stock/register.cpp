#include "stock/register.h"

void RegisterStockWindows() {}
