#include "app/logic/gate.h"

#include "app/logic/dm.h"
#include "app/logic/permissions.h"

bool HasPermission(Db& db, QStringView column) {
    // Only names from the permission table ever reach the SQL text.
    if (!isPermissionColumn(column) || CurrentOperator.isEmpty())
        return false;
    QVariant v = db.scalar(QStringLiteral("select %1 from operator where czy=?").arg(column.toString()),
                           {CurrentOperator});
    return !v.isNull() && v.toLongLong() != 0;
}
