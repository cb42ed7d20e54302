#include "kit/db/heldamount.h"

#include <QString>

#include <cmath>

std::optional<Currency> HeldAmount(double value) {
    const std::optional<Currency> amount = Currency::nearest(value);
    // Below 1e10 the fifteen digits reach past the fourth decimal, so that a
    // real fifth one shows in them.
    if (amount && (amount->toDouble() == value ||
                   (std::abs(value) < 1e10 && Currency::parse(QString::number(value, 'g', 15)) == amount)))
        return amount;
    return std::nullopt;
}
