#pragma once
// Whether goods of a saved bill have moved on since: the bill lists look in
// the goods movement ledger before they remove a bill whose goods a later
// bill took (a receipt returned or sold, a sale taken back).
#include "kit/db/db.h"

#include <QString>

// A movement of the kind (spzhd.bj: "tk", "xs", "ts") of the goods code,
// and, when a serial is given, of that serial. The ledger is not asked which
// bill the movement drew from.
bool HasMovement(Db& db, const QString& mark, const QString& code, const QString& serial);
