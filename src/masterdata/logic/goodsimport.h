#pragma once
// The goods import: a sheet's header row names the goods columns, every row
// below it is one goods item. All cells are checked before the first write;
// then one transaction appends the rows with zero stock, their short codes
// and their category's commission rates.
#include "kit/db/db.h"
#include "kit/text/sheetcells.h"

#include <QList>
#include <QStringList>

#include <functional>

// Cells as displayed, row 0 the header; rows may be shorter than others.
// A sheet of such texts holds no numbers (SheetCells).
using SheetRows = QList<QStringList>;
using ImportProgress = std::function<void(int row)>;

// Whether a header text names a goods column: the columns of a sheet the
// import reads (the reading keeps only these).
bool IsGoodsHeader(const QString& header);

// The first fault, column by column from the left, each column top to
// bottom: the message naming the spreadsheet row; empty when the sheet
// passes. Also refuses a code repeated within the sheet and a sheet lacking
// a column the goods need.
//
// A money cell holding a number is imported at that number, exactly, when
// its shown text writes the same amount, maybe with grouping commas, a
// currency sign or unit (¥, 元), a unit of the goods after it ("88.88元/台")
// or fewer trailing zeros. One whose shown text
// is another amount (rounded, scaled, its sign hidden, a per cent or a date)
// is refused naming both figures and the format to give the cell. A number
// with a decimal past the fourth is refused naming both, never rounded,
// whatever it shows. Only a formula's binary noise past the fifteen digits a
// sheet keeps (100*1.1 holds 110.00000000000001), in a number below 1e10, is
// no such decimal: that number is imported at the amount of four places
// nearest it, when its shown text writes that amount. A money cell of text
// is imported as typed: a plain number of at most four decimals, zeros past
// them aside. A figure below zero is refused, however it is written; every
// refusal of a figure quotes it.
//
// A whole-number cell (the stock limits, the warranty) holding a number is
// read the same way: imported at that number when its shown text writes it,
// maybe with grouping commas, zero decimals, a sign in brackets or a unit
// of the goods after it ("12 台"); refused naming both figures when it shows
// another (rounded, its sign hidden, a word of scale such as 万) or holds a
// fraction, a formula's binary noise aside, whatever it shows. One of text
// is imported as typed: a plain whole number.
//
// A formula whose result the sheet did not keep (none, or an empty one
// where a number belongs) is refused naming its cell, in every column read.
QString CheckGoodsSheet(Db& db, const SheetCells& sheet);
// Checks, then appends every data row in one transaction; `progress` gets
// each row's index. A fault is thrown as SaveRefused ("提示", warning)
// before anything is written. Returns the number of goods appended.
int ImportGoodsSheet(Db& db, const SheetCells& sheet, const ImportProgress& progress = {});
