#pragma once
// The two payment modes of a bill with money, in the order its mode box lists them.
#include <QStringView>

inline constexpr QStringView PayCash = u"现付";
inline constexpr QStringView PayOnAccount = u"挂帐";
