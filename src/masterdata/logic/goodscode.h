#pragma once
// Proposals for the code of a new goods item, from the numbering rule of the
// settings row (`spbh_first` prefix, `spbh_len` digits) and the code of the
// newest goods item. A proposal is not reserved: the save refuses duplicates.
#include "kit/db/db.h"

#include <QString>

#include <optional>

struct GoodsCodeRule {
    QString prefix;
    int length = 0;
};

// The decimal text of n with zeros in front up to `length` digits; never cut.
QString FillDigits(qint64 n, int length);

// The code after `newest` (the newest item's code; absent for an empty
// table); nothing when the newest code does not follow the rule.
std::optional<QString> ProposeGoodsCode(const GoodsCodeRule& rule, const std::optional<QString>& newest);

GoodsCodeRule ReadGoodsCodeRule(Db& db);
// Whether the add dialogs fill in the proposal by themselves (`spbh_auto`).
bool GoodsCodeIsAutomatic(Db& db);
// The proposal for the next goods item of the database.
std::optional<QString> NextGoodsCode(Db& db);
