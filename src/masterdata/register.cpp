#include "masterdata/register.h"

#include "masterdata/dictionaries.h"

void RegisterMasterdataWindows() {
    RegisterDictionaryWindows();
}
