#include "masterdata/register.h"

#include "masterdata/dictionaries.h"
#include "masterdata/goodswindows.h"
#include "masterdata/parties.h"

void RegisterMasterdataWindows() {
    RegisterDictionaryWindows();
    RegisterGoodsWindows();
    RegisterPartyWindows();
}
