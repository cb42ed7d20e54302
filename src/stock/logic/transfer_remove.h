#pragma once
// The removal of a saved stock transfer, which reverses its save.
#include "kit/db/db.h"

#include <QString>

// Deletes the saved transfer `billNo` and moves its goods back: each serial
// from the destination to the source, each quantity from the destination
// holding to the source holding. Refused, changing nothing, when the bill is
// gone, a serial is no longer in the destination, or a destination holding
// holds less than the lines took into it.
void removeTransfer(Db& db, const QString& billNo);
