#include "kit/xlsx/sheetprogress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

std::optional<SheetCells> ReadSheetWithProgress(QWidget* parent, const QString& path,
                                                const SheetColumns& keep, const SheetBounds& bounds) {
    const QString reading = u"正在读取Excel文件，请稍候..."_s;
    QProgressDialog dialog(reading, u"停止(&S)"_s, 0, 1000, parent);
    dialog.setObjectName(u"SheetReadProgress"_s);
    dialog.setWindowTitle(u"读取Excel文件"_s);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // A small sheet is read before the dialog would show.
    dialog.setMinimumDuration(400);
    dialog.setValue(0);
    // The clock only informs: on a busy machine a sheet may take long, and
    // whether to wait is the operator's to say.
    QElapsedTimer clock;
    clock.start();
    qint64 shownSeconds = 0;
    bool stopped = false;
    SheetCells cells = ReadFirstSheetBounded(
        path, keep, bounds, [&](int permille) { dialog.setValue(std::min(permille, 999)); },
        [&] {
            if (const qint64 seconds = clock.elapsed() / 1000; seconds != shownSeconds) {
                shownSeconds = seconds;
                dialog.setLabelText(reading + u"\n已用 %1 秒。"_s.arg(seconds));
            }
            QCoreApplication::processEvents();
            return dialog.wasCanceled();
        },
        &stopped);
    if (stopped)
        return std::nullopt;
    return cells;
}
