#include "app/gatedialog.h"

#include "app/logic/dm.h"
#include "app/logic/gate.h"
#include "kit/ui/msg.h"

bool CheckPermission(QStringView column) {
    try {
        if (DM && HasPermission(DM->db(), column))
            return true;
    } catch (const std::exception& e) {
        // The right could not be read (the database busy or gone): nothing
        // is done, and the operator is told why instead of the program ending
        // in the button's handler.
        Msg::exception(e, BusyTexts::Reading);
        return false;
    }
    Msg::info(QStringLiteral("对不起，您没有这个权限！"), QStringLiteral("提示"));
    return false;
}
