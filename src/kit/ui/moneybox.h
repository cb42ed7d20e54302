#pragma once
// Money behind a money box stays exact. A box shows money with two
// decimals; a value put in here is kept behind the box, and as long as the
// box holds that value's two-decimal figure (left as shown or typed again)
// NumberBox::money() gives the exact value, so an OK without a change writes
// back what was there. Any other text is the amount it says.
#include "kit/db/currency.h"

#include <QString>

class NumberBox;

// Shows `value` with two decimals and keeps it exact behind the box.
void SetMoney(NumberBox* box, Currency value);
// A money text as the opener wrote it ("950", "999.00"); one of more than
// two decimals is shown as its two-decimal figure and kept exact. A text
// that is no amount is shown as is.
void SetMoneyText(NumberBox* box, const QString& exactText);
// The two-decimal figure of `value`, typed into the box, stands for that
// exact value too (the amount due of a part payment).
void AlsoStandsFor(NumberBox* box, Currency value);
