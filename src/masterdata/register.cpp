#include "masterdata/register.h"

void RegisterMasterdataWindows() {
}
