#pragma once
// The goods import: a sheet's header row names the goods columns, every row
// below it is one goods item. All cells are checked before the first write;
// then one transaction appends the rows with zero stock, their short codes
// and their category's commission rates.
#include "kit/db/db.h"

#include <QList>
#include <QStringList>

#include <functional>

// Cells as displayed, row 0 the header; rows may be shorter than others.
using SheetRows = QList<QStringList>;
using ImportProgress = std::function<void(int row)>;

// Whether a header text names a goods column: the columns of a sheet the
// import reads (the reading keeps only these).
bool IsGoodsHeader(const QString& header);

// The first fault, column by column from the left, each column top to
// bottom: the message naming the spreadsheet row; empty when the sheet
// passes. Also refuses a code repeated within the sheet and a sheet lacking
// a column the goods need. A money cell with more than four decimals is
// taken rounded to four, an exact half to the even digit.
QString CheckGoodsSheet(Db& db, const SheetRows& rows);
// Checks, then appends every data row in one transaction; `progress` gets
// each row's index. A fault is thrown as SaveRefused ("提示", warning)
// before anything is written. Returns the number of goods appended.
int ImportGoodsSheet(Db& db, const SheetRows& rows, const ImportProgress& progress = {});
