#include "app/gatedialog.h"

#include "app/logic/dm.h"
#include "app/logic/gate.h"
#include "kit/ui/msg.h"

bool CheckPermission(QStringView column) {
    // Called straight from buttons and menu items: a permission that could
    // not be read (the file busy, the server gone) is said here and refuses.
    try {
        if (DM && HasPermission(DM->db(), column))
            return true;
    } catch (const DbError& e) {
        Msg::exception(e);
        return false;
    }
    Msg::info(QStringLiteral("对不起，您没有这个权限！"), QStringLiteral("提示"));
    return false;
}
