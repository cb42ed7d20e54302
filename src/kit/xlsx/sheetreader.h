#pragma once
// Reads the first sheet of a workbook as the texts its cells show, with the
// number a cell holds beside its text: .xlsx (a zip of XML parts) and the
// older binary .xls. The kind is taken from the file's content, not from
// its name.
//
// A workbook is a file someone hands in, so the reading keeps to limits
// that a crafted file cannot pass: the rows, the columns kept, the text
// kept and the text of one cell, the unpacked size of a part, the shared
// texts, the cell styles and the length of a number format. What passes
// them is refused with the reason; nothing is made for the cells the
// caller does not keep. A cell that cannot be read as it is (a shared text
// that is not there, or one longer than a cell holds) is refused naming it,
// and so is a zip that holds two parts of one name.
#include "kit/text/sheetcells.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace SheetLimit {
// Rows from the header down to the last used one, in any column.
constexpr int Rows = 100000;
// Columns kept (those the caller asks for by their header).
constexpr int Columns = 32;
// Characters of all kept cells together.
constexpr qint64 Characters = qint64(32) << 20;
// Unpacked bytes of one part of an .xlsx, and bytes of an .xls.
constexpr qint64 PartBytes = qint64(128) << 20;
constexpr qint64 XlsBytes = qint64(64) << 20;
constexpr int SharedStrings = 1000000;
constexpr int CellStyles = 65536;
// A spreadsheet program keeps a number format to 255 characters, and a
// cell to 32767.
constexpr int FormatLength = 255;
constexpr int CellCharacters = 32767;
// Bytes of an .xlsx part between two of its tags: no cell within the limit
// above takes a megabyte, however its characters are written, so a longer
// text is refused as it is unpacked rather than once it is whole.
constexpr qint64 TextBytes = qint64(1) << 20;
} // namespace SheetLimit

// Whether the column with this header (its cell in row 1) is kept.
using SheetColumns = std::function<bool(const QString& header)>;
// How far the reading is, in thousandths.
using SheetProgress = std::function<void(int permille)>;

// Rows from the first down to the last used one (in any column, kept or
// not); each row holds the kept columns only, in the sheet's order, as far
// as its last used kept cell. Without `keep` every column with a header is
// kept. Every cell comes as the sheet shows it: a number, or the result a
// formula kept, in its cell's number format (FormatNumber); such a cell
// brings its number too. Throws std::runtime_error with the reason when the
// file cannot be read or passes a limit.
SheetCells ReadFirstSheetCells(const QString& path, const SheetColumns& keep = {},
                               const SheetProgress& progress = {});
// The same cells, as shown only.
QList<QStringList> ReadFirstSheet(const QString& path, const SheetColumns& keep = {},
                                  const SheetProgress& progress = {});

// The reading was stopped because it took more processor time or memory
// than a sheet may (ReadFirstSheetBounded).
struct SheetReadOverLimit : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the reading child may spend. Time on the clock is no bound: on a busy
// machine a valid sheet takes long but little processor time, and the
// operator can stop a reading that takes too long for him.
struct SheetBounds {
    int cpuSeconds = 30; // the reading's own processor time
    qint64 memoryBytes = qint64(1) << 30;
};

// ReadFirstSheetCells in a child process held to the bounds, which hands
// back only the kept columns. `progress` is called as the child reports;
// `stop` is asked between reports and stops the child when true (the
// result is then empty and `stopped` set). Throws what ReadFirstSheet
// throws, or SheetReadOverLimit.
SheetCells ReadFirstSheetBounded(const QString& path, const SheetColumns& keep = {},
                                 const SheetBounds& bounds = {}, const SheetProgress& progress = {},
                                 const std::function<bool()>& stop = {}, bool* stopped = nullptr);

// What the child runs; ReadFirstSheetBounded runs ReadFirstSheetCells, a
// test stands in a reading that is slow or greedy.
using SheetReading = std::function<SheetCells(const SheetProgress& report)>;

// ReadFirstSheetBounded with the given reading in the child; `path` names
// the file in what is said.
SheetCells ReadInBoundedChild(const QString& path, const SheetReading& reading,
                              const SheetBounds& bounds = {}, const SheetProgress& progress = {},
                              const std::function<bool()>& stop = {}, bool* stopped = nullptr);
