#pragma once
// A dialog that the category picker writes its choice into. The opener sets
// its own SplbPick... flag, hands itself to the picker and opens it; the
// picker never knows the opener's class.
#include "masterdata/logic/category.h"

#include <optional>

class CategoryPickTarget {
public:
    virtual ~CategoryPickTarget() = default;
    // The chosen category's name, and its rates when its row was found.
    virtual void setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) = 0;
};
