#pragma once
// Reading a workbook the operator picked, in a bounded child process
// (ReadFirstSheetBounded), while a progress dialog over `parent` shows how
// far it is and offers to stop it. The window stays responsive meanwhile.
#include "kit/xlsx/sheetreader.h"

#include <optional>

class QWidget;

// The kept rows; nothing when the operator stopped the reading. Throws what
// ReadFirstSheetBounded throws.
std::optional<SheetCells> ReadSheetWithProgress(QWidget* parent, const QString& path,
                                                const SheetColumns& keep, const SheetBounds& bounds = {});
