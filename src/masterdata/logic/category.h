#pragma once
// Goods categories (`splb`): a tree by `pid`, each with three default
// commission rates that a goods item copies when it is given the category.
// Goods refer to their category by name (`kcxx.lbmc`).
#include "kit/db/db.h"

#include <QString>

#include <optional>

// The label of the root of every category tree; not a category.
inline constexpr char16_t RootCategoryName[] = u"所有类别";
// The built-in top-level category that goods items cannot be given.
inline constexpr char16_t AccessoryCategoryName[] = u"配件类";

struct CategoryRates {
    Currency gdtc; // fixed amount per item sold
    Currency sjtc; // percent of the sale amount
    Currency lrtc; // percent of the profit
};

struct CategoryValues {
    QString name;
    QString pyjm;
    CategoryRates rates;
};

enum class CategorySave { Saved, Duplicate };

// The largest id + 1; 1 for an empty table.
qint64 NextCategoryId(Db& db);
// The rates of the category of that name, when there is one.
std::optional<CategoryRates> CategoryRatesOf(Db& db, const QString& name);
bool CategoryExists(Db& db, const QString& name);

// Adds a category under the category named `parentName` (top level when no
// category has that name, as for the root) and marks the parent as having
// children. One transaction; a name already present is refused.
CategorySave AddCategory(Db& db, const QString& parentName, const CategoryValues& values);
// Rewrites the category named `oldName`; a new name is refused when taken.
// The goods of the category follow the new name in the same transaction, so
// they stay under their node and can still be saved.
CategorySave EditCategory(Db& db, const QString& oldName, const CategoryValues& values);
// Deletes the category named `name`, a child of `parentName` (the root label
// for a top-level one). When it was its parent's last child the parent no
// longer has children. The goods that carry its name keep it. One
// transaction.
void DeleteCategory(Db& db, const QString& parentName, const QString& name);
