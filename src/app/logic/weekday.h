#pragma once
// The weekday as the status bar shows it.
#include <QDate>
#include <QString>

// "星期日" for a Sunday through "星期六" for a Saturday; empty for an invalid date.
QString WeekdayName(const QDate& date);
