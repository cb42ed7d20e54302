#pragma once
// The amount a REAL holds, as a figure shown or imported reads it.
#include "kit/db/currency.h"

#include <optional>

// The amount whose nearest REAL `value` is, or, below 1e10, the one its
// fifteen significant digits write, where the rest is the binary noise of
// arithmetic (100*1.1 is 110.00000000000001); none for a REAL with a
// decimal past the fourth.
std::optional<Currency> HeldAmount(double value);
