#include "kit/xlsx/exportgrid.h"

#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>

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

void check(lxw_error e) {
    if (e != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(e));
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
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
    const QByteArray file = QFile::encodeName(path);
    // Rows go out in order, so the workbook need not hold them all.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> book(workbook_new_opt(file.constData(), &options),
                                                                [](lxw_workbook* b) {
                                                                    if (b)
                                                                        workbook_close(b);
                                                                });
    if (!book)
        throw std::runtime_error("cannot create the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    lxw_format* cell = workbook_add_format(book.get());
    format_set_border(cell, LXW_BORDER_THIN);
    lxw_format* title = workbook_add_format(book.get());
    format_set_border(title, LXW_BORDER_THIN);
    format_set_bold(title);

    // The sheet is read at the spreadsheet's own font, so it takes the
    // columns' design widths, whatever the font of this screen.
    for (int j = 0; j < columns.size(); ++j) {
        int c = columns[j];
        check(worksheet_set_column_pixels(sheet, j, j, grid.designWidth(c) + widthAddend, nullptr));
        check(worksheet_write_string(sheet, 0, j, grid.columns()[c].title.toUtf8().constData(), title));
    }
    const int rows = ds && ds->isOpen() ? ds->rowCount() : 0;
    QList<int> fields;
    for (int c : columns)
        fields << grid.gridModel()->fieldIndex(c);
    for (int r = 0; r < rows; ++r) {
        const Row& row = ds->row(r);
        for (int j = 0; j < columns.size(); ++j) {
            QVariant v = fields[j] < 0 ? QVariant() : row.value(fields[j]);
            if (v.isNull())
                check(worksheet_write_blank(sheet, r + 1, j, cell));
            else if (isNumber(v))
                check(worksheet_write_number(sheet, r + 1, j, v.toDouble(), cell));
            else
                check(worksheet_write_string(sheet, r + 1, j, v.toString().toUtf8().constData(), cell));
        }
    }
    lxw_error e = workbook_close(book.release());
    if (e != LXW_NO_ERROR)
        throw std::runtime_error(
            QStringLiteral("%1: %2")
                .arg(QString::fromLocal8Bit(lxw_strerror(e)), QDir::toNativeSeparators(path))
                .toStdString());
}

bool ExportGridToExcel(DataGrid& grid, const GridExport& options) {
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
