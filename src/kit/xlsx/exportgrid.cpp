#include "kit/xlsx/exportgrid.h"

#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/onework.h"
#include "kit/xlsx/sheetwriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>


namespace {

QString defaultChooser(QWidget* parent, const QString& folder, const QString& fileName) {
    QFileDialog dialog(parent, QStringLiteral("导出Excel文件"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    dialog.selectFile(fileName);
    if (OpenModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

SaveFileChooser& chooser() {
    static SaveFileChooser c;
    return c;
}

std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> o;
    return o;
}

// Restores the normal cursor when the export leaves, by whatever way.
struct CursorGuard {
    bool on = false;
    void set() {
        if (!on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        on = true;
    }
    void restore() {
        if (on)
            QApplication::restoreOverrideCursor();
        on = false;
    }
    ~CursorGuard() { restore(); }
};

bool isWhole(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

void setSaveFileChooser(SaveFileChooser c) {
    chooser() = std::move(c);
}

void setExportFileOpener(std::function<void(const QString&)> o) {
    opener() = std::move(o);
}

void WriteGridWorkbook(const DataGrid& grid, const QString& path, int widthAddend) {
    const DataSet* ds = grid.dataSet();
    const QList<int> columns = grid.visibleColumns();
    SheetWriter sheet(path);
    // The sheet is read at the spreadsheet's own font, so it takes the
    // columns' design widths, whatever the font of this screen.
    QList<int> widths;
    QList<SheetCell> titles;
    for (int c : columns) {
        widths << grid.designWidth(c) + widthAddend;
        titles << SheetCell{SheetCell::Kind::Text, grid.columns()[c].title, true};
    }
    sheet.setColumnWidths(widths);
    sheet.addRow(titles);
    const int rows = ds && ds->isOpen() ? ds->rowCount() : 0;
    QList<int> fields;
    for (int c : columns)
        fields << grid.gridModel()->fieldIndex(c);
    QList<SheetCell> cells(columns.size());
    for (int r = 0; r < rows; ++r) {
        const Row& row = ds->row(r);
        for (int j = 0; j < columns.size(); ++j) {
            const QVariant v = fields[j] < 0 ? QVariant() : row.value(fields[j]);
            SheetCell& cell = cells[j];
            cell = SheetCell{};
            if (v.isNull()) {
            } else if (isWhole(v)) {
                // A spreadsheet keeps fifteen digits of a number: a longer
                // whole number is written as its exact figure in text.
                const QString whole = v.toString();
                const bool exact = whole.size() - whole.startsWith(u'-') <= 15;
                cell = {exact ? SheetCell::Kind::Number : SheetCell::Kind::Text, whole};
            } else if (v.metaType() == QMetaType::fromType<Currency>()) {
                // A sum past what a double keeps to four places: a number
                // cell would hold the double nearest it, which every
                // spreadsheet reads back off by a ten-thousandth or more,
                // so the exact figure is written as its text.
                const Currency money = v.value<Currency>();
                cell = {money.storable() ? SheetCell::Kind::Number : SheetCell::Kind::Text, money.toString()};
            } else if (isNumber(v)) {
                // Money is read back from REAL columns and sums: written as
                // its four places, not as the binary residue of a double.
                const QString text = SheetWriter::numberText(v.toDouble());
                if (!text.isEmpty())
                    cell = {SheetCell::Kind::Number, text};
            } else {
                cell = {SheetCell::Kind::Text, v.toString()};
            }
        }
        sheet.addRow(cells);
    }
    sheet.commit();
}

bool ExportGridToExcel(DataGrid& grid, const GridExport& options) {
    const OneWork one;
    if (!one)
        return false;
    DataSet* ds = grid.dataSet();
    auto ask = [&] { return options.confirmQuestion.isEmpty() || Msg::yesNo(options.confirmQuestion); };
    if (options.confirmFirst && !ask())
        return false;
    if (!ds || !ds->isOpen() || ds->isEmpty()) {
        Msg::info(options.emptyMessage, QStringLiteral("提示"));
        return false;
    }
    if (!options.confirmFirst && !ask())
        return false;

    CursorGuard cursor;
    try {
        QString fileName = options.fileName;
        if (fileName.isEmpty() && !grid.columns().isEmpty())
            fileName = grid.columns().first().title;
        if (grid.visibleColumns().isEmpty()) {
            Msg::warning(QStringLiteral("表格内没有要导出的字段！"), QStringLiteral("提醒"));
            return false;
        }
        const QString folder = ProgramDir() + QStringLiteral("Excel");
        QString path =
            chooser() ? chooser()(&grid, folder, fileName) : defaultChooser(&grid, folder, fileName);
        if (path.isEmpty())
            return false;
        cursor.set();
        // The grid is not repainted while the rows are walked.
        grid.setUpdatesEnabled(false);
        struct Resume {
            DataGrid& g;
            ~Resume() { g.setUpdatesEnabled(true); }
        } resume{grid};
        WriteGridWorkbook(grid, path, options.widthAddend);
        cursor.restore();
        if (Msg::yesNo(QStringLiteral("数据导出成功！现在要打开查看吗？"))) {
            if (opener())
                opener()(path);
            else
                OpenWithDesktop(path);
        }
        return true;
    } catch (const std::exception& e) {
        cursor.restore();
        Msg::error(QString::fromUtf8(e.what()));
        return false;
    }
}
