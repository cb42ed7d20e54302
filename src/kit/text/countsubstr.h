#pragma once
// Occurrences of one text in another. With a single quote as the searched
// text it is the quote guard of the entry dialogs.
#include <QString>

// Non-overlapping, case-sensitive occurrences of `sub` (never empty) in `s`.
int CountSubStr(const QString& s, const QString& sub);
