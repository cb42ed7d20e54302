#include "app/gatedialog.h"

#include "app/logic/dm.h"
#include "app/logic/gate.h"
#include "kit/ui/msg.h"

bool CheckPermission(QStringView column) {
    if (DM && HasPermission(DM->db(), column))
        return true;
    Msg::info(QStringLiteral("对不起，您没有这个权限！"), QStringLiteral("提示"));
    return false;
}
