#pragma once
// The text a spreadsheet shows for a number in a cell's number format: the
// sheet readers give every cell as it is displayed ("00123" for 123 in
// 00000, "2024/5/1" for a date, "88.50" for 88.4955... in 0.00).
#include <QString>

// The format code of a built-in number format id, as a Chinese spreadsheet
// program shows it (14 is "yyyy/m/d"); "General" for an unknown id.
QString BuiltInNumberFormat(int id);

// `value` shown in the format code, as a spreadsheet program shows it. Sections
// (positive;negative;zero;text) with their conditions ([>100], implied ones
// where none is given), quoted and escaped literals, digit placeholders
// 0 # ?, grouping and scaling commas, percent, exponent, fractions, the
// date, time (with fractions of a second) and elapsed-time ([h]) codes, the
// names of months, weekdays (ddd, aaa ...) and halves of the day in the
// section's language ([$-409] English, [$-411] Japanese, else Chinese), the
// symbol of [$¥-804] and the Chinese numerals of [DBNum1], [DBNum2] and
// [DBNum3] are honoured; colours and other brackets are passed over. General, and a format of a text section only,
// give the shortest text of 15 significant digits. date1904 picks the
// workbook's date system.
QString FormatNumber(double value, const QString& format, bool date1904 = false);

// A text cell as a spreadsheet program shows it in the cell's format: in
// its text section, the fourth, or else the one holding @ (the first such,
// when every section after it holds @ too), each @ the text and the
// literals around it as they are ("SP"@ shows 77001 as SP77001). A format
// without one shows the text as it is; an empty text stays empty.
QString FormatText(const QString& text, const QString& format);
