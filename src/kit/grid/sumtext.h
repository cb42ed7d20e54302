#pragma once
// The sum under a column, as a grid's footer and a printed total show it.
#include <QString>
#include <QStringView>

class DataSet;

// The sum of a column over the rows loaded, in the display format (plain
// when empty); 0 when the rows are closed or lack the column. Exact however
// far past what the file keeps it goes; past what the program computes,
// words that say so instead of a wrong figure.
QString SumText(const DataSet* rows, QStringView column, const QString& format);
