#pragma once
// What a customer paid for one piece of a returnable sales line (`xsjl`):
// the refund price a sales return proposes for it.
#include "kit/db/db.h"

// `sold` is the `xsjl` row (id, dj, sl, zje). A line of a sales-out bill
// gives its price; a till line its price after the till's discount, exact to
// four places.
Currency PaidUnitPrice(Db& db, const Row& sold);
