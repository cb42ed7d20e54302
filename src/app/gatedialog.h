#pragma once
// The gate as windows use it: refuses with the message when not granted.
#include <QString>

// Asks the gate for `column`; shows "对不起，您没有这个权限！" when refused, and
// why when the permission could not be read (false too).
bool CheckPermission(QStringView column);
