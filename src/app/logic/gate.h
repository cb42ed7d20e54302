#pragma once
// The permission gate: one Boolean column of the signed-in operator's row.
#include "kit/db/db.h"

// True when `CurrentOperator` holds the right. A null value, an unknown
// operator or a name that is not a permission column reads as refused.
bool HasPermission(Db& db, QStringView column);
