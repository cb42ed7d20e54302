#pragma once
// The export button of a list: the visible columns of a grid, with their
// titles and widths, and every loaded row to an .xlsx workbook the operator
// names, then the offer to open it.
#include <QString>
#include <QWidget>

#include <functional>

class DataGrid;

// What differs between the windows that export.
struct GridExport {
    QString emptyMessage = {};    // the grid holds no rows ("提示", information)
    QString confirmQuestion = {}; // asked before the save dialog when not empty
    bool confirmFirst = false;    // ask before looking whether the grid is empty
    QString fileName = {};        // offered in the save dialog; empty: the first column's title
    int widthAddend = 20;         // pixels added to each column's width
};

// Runs the whole export with its messages; false when nothing was written.
bool ExportGridToExcel(DataGrid& grid, const GridExport& options);

// Writes the workbook whole or not at all: a bold title row, then the rows in
// the grid's order, numbers as numbers (amounts to their four places), thin
// borders round and inside the block, column widths from the grid plus the
// addend. Throws FileWriteError (kit/os/wholefile.h) with the reason.
void WriteGridWorkbook(const DataGrid& grid, const QString& path, int widthAddend);

// The save dialog: returns the chosen path, or an empty text when cancelled.
// Tests put in a function that answers with a path.
using SaveFileChooser =
    std::function<QString(QWidget* parent, const QString& folder, const QString& fileName)>;
void setSaveFileChooser(SaveFileChooser chooser);
// Opens the written file; OpenWithDesktop unless a test replaces it.
void setExportFileOpener(std::function<void(const QString& path)> opener);
