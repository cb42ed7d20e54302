#pragma once
// Reads the first sheet of a workbook as the texts its cells show: .xlsx
// (a zip of XML parts) and the older binary .xls. The kind is taken from
// the file's content, not from its name.
#include <QList>
#include <QString>
#include <QStringList>

// Rows from the first down to the last used one; each row as long as it has
// cells up to its last used one. Every cell comes as the sheet shows it:
// a number, or the result a formula kept, in its cell's number format
// (FormatNumber). Throws std::runtime_error with the reason when the file
// cannot be read.
QList<QStringList> ReadFirstSheet(const QString& path);
