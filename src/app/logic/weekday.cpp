/*
 * Looks the weekday name up in a fixed table that starts with Sunday, so Monday is entry 1 and
 * Sunday's 7 wraps to 0.
 */
#include "app/logic/weekday.h"

#include <array>

QString WeekdayName(const QDate& date) {
    if (!date.isValid())
        return QString();
    static constexpr std::array<const char16_t*, 7> Names = {u"星期日", u"星期一", u"星期二", u"星期三",
                                                             u"星期四", u"星期五", u"星期六"};
    // dayOfWeek() counts Monday as 1 and Sunday as 7.
    return QString::fromUtf16(Names[static_cast<size_t>(date.dayOfWeek() % 7)]);
}
