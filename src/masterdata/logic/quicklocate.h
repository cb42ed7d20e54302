#pragma once
// The lookups behind the name boxes that turn typed pinyin initials (or a
// code) into the full name of a unit, colour, customer, supplier, warehouse,
// employee or category. The first row the database returns is the match.
#include "masterdata/logic/category.h"

#include <QString>

#include <optional>

// Each kind fixes its lookup, table and name column.
enum class LocateKind {
    UnitExact,         // jldw: short code or name, exactly
    ColourExact,       // ys: short code or name, exactly
    CustomerInitials,  // khxx: short code containing the text, any case
    SupplierInitials,  // ghsxx
    WarehouseInitials, // ckxx
    ColourInitials,    // ys
    UnitInitials,      // jldw
    Employee,          // ygxx: employee number or short code, exactly
    Category,          // splb: short code or name containing the text,
                       // never the root label or the accessories category
};

struct LocateMatch {
    QString name;
    // Filled for the category lookup only.
    std::optional<CategoryRates> rates;
};

// Looks up the trimmed text; nothing for an empty text or when no row
// matches. Throws DbError.
std::optional<LocateMatch> QuickLocateByPinyin(Db& db, LocateKind kind, const QString& text);
