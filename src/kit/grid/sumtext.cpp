/*
 * Totals one dataset column for display, giving a fixed message in place of a figure when the sum
 * overflows.
 */
#include "kit/grid/sumtext.h"

#include "kit/db/dataset.h"
#include "kit/grid/displayformat.h"

QString SumText(const DataSet* rows, QStringView column, const QString& format) {
    Currency total;
    try {
        if (rows && rows->isOpen() && rows->columns().find(column) >= 0)
            total = rows->sum(column);
    } catch (const MoneyOverflow&) {
        return QStringLiteral("超出计算范围");
    }
    // Passed on as Currency, so the format rounds the exact total.
    return format.isEmpty() ? total.toString() : DisplayFormat(format).apply(QVariant::fromValue(total));
}
