#include "kit/xlsx/sheetprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

std::optional<QList<QStringList>> ReadSheetWithProgress(QWidget* parent, const QString& path,
                                                        const SheetColumns& keep, const SheetBounds& bounds) {
    QProgressDialog dialog(u"正在读取Excel文件，请稍候..."_s, u"停止(&S)"_s, 0, 1000, parent);
    dialog.setObjectName(u"SheetReadProgress"_s);
    dialog.setWindowTitle(u"读取Excel文件"_s);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // A small sheet is read before the dialog would show.
    dialog.setMinimumDuration(400);
    dialog.setValue(0);
    bool stopped = false;
    QList<QStringList> rows = ReadFirstSheetBounded(
        path, keep, bounds, [&](int permille) { dialog.setValue(std::min(permille, 999)); },
        [&] {
            QCoreApplication::processEvents();
            return dialog.wasCanceled();
        },
        &stopped);
    if (stopped)
        return std::nullopt;
    return rows;
}
