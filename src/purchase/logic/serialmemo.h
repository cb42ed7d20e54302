#pragma once
// The serial numbers typed into a line dialog, one a line, as the memo holds
// them: a line break at the very end closes the last line and opens none.
#include <QString>
#include <QStringList>

#include <optional>

QStringList MemoLines(const QString& text);
// Each line is a serial in any writing (kit/text/serial.h).
// The lines that are not blank in their one form.
int CountFilledLines(const QStringList& lines);
// The number (from 1) of the first line that is blank in its one form.
std::optional<int> FirstBlankLine(const QStringList& lines);
// The first serial that a later line repeats in any writing, in its one
// form (two blank lines repeat each other).
std::optional<QString> FirstRepeatedLine(const QStringList& lines);
