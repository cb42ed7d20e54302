#pragma once
// The serial numbers typed into a line dialog, one a line, as the memo holds
// them: a line break at the very end closes the last line and opens none.
#include <QString>
#include <QStringList>

#include <optional>

QStringList MemoLines(const QString& text);
// The lines that are not blank once trimmed.
int CountFilledLines(const QStringList& lines);
// The number (from 1) of the first line that is blank once trimmed.
std::optional<int> FirstBlankLine(const QStringList& lines);
// The first line that a later line repeats exactly as typed (blanks and
// case count; two blank lines repeat each other).
std::optional<QString> FirstRepeatedLine(const QStringList& lines);
