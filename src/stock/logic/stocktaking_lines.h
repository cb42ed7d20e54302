#pragma once
// The draft lines of a stocktaking: one counted holding each, written by the
// counted-quantity dialog straight into `pddinfo` under the bill's draft key.
// A line keeps the warehouse it was counted in, the goods item's cost price
// rounded to the cent, the holding quantity when it was picked (the book
// quantity), the counted quantity and the gain or loss worked out from them.
#include "app/logic/saveorder.h"
#include "kit/db/currency.h"
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"

#include <QString>

#include <optional>

// The stocktaking's lines: no staging, no amount summed into a total.
inline constexpr DraftTable StocktakingDrafts{u"pddinfo", u"pddh", u"pddh_bak", u"", u""};

// The gain or loss of one count. The cost is the goods item's, rounded to
// the cent as the line shows and stores it; the value is worked out from
// that rounded cost, and is MoneyOverflow when the file cannot keep it.
struct StocktakingCount {
    Currency cost;
    qint64 book = 0;
    qint64 counted = 0;
    // Counted less booked; SaveRefused, naming the count, when it passes
    // what the program computes (a huge count against a stock below zero).
    qint64 difference() const;
    Currency value() const;
};
StocktakingCount CountOf(Currency cost, qint64 book, qint64 counted);

// A holding picked for counting, as the picker lists it.
struct StocktakingPick {
    QString billNo;   // the number shown
    QString draftKey; // billNo + computer name
    QString warehouse;
    QString spbh, spmc, peijian, ys, dw, cd, ghs;
    Currency cost; // the goods item's cost price, unrounded
    qint64 book = 0;
    qint64 counted = 0;
    // The newest place in the save order when `book` was read (the picker's
    // listing); none: read with the line, as the book was read just before.
    std::optional<qint64> seenOrder;
};

// The column a picker lists beside each holding's book quantity: the newest
// place in the save order (NewestOrderPlace), read in the same statement.
inline QString SavedOrderColumn() {
    return NewestOrderPlace.toString() + QStringLiteral(" as pdxh");
}

// Appends the draft line of a picked holding; returns its id. Refused
// (SaveRefused, "提醒") when the bill already counts the holding (goods code
// and supplier under the draft key) or the count is below zero.
qint64 addStocktakingDraft(Db& db, const StocktakingPick& pick);

// A new counted quantity for draft line `id`; the gain or loss is worked out
// again from the line's own book quantity and cost. Refused below zero or
// when the line is gone.
void recountStocktakingDraft(Db& db, qint64 id, qint64 counted);
