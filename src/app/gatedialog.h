#pragma once
// The gate as windows use it: refuses with the message when not granted.
#include <QString>

// Asks the gate for `column` at the moment of the action; shows "对不起，您没有
// 这个权限！" when refused, and the reason when the right cannot be read
// (refused too). Never throws, so every button may call it first.
bool CheckPermission(QStringView column);
