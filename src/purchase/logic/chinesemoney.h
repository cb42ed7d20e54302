#pragma once
// The total of a printed bill in Chinese capital money words.
#include "kit/db/currency.h"

#include <QString>

// 1234.56 gives 壹仟贰佰叁拾肆元伍角陆分, 100 gives 壹佰元整. The amount is
// rounded to fen first (half to even). Callers pass the absolute value and
// print "零元整" themselves for 0, for which this gives "整" alone; a
// negative amount is written as its absolute value.
QString MoneyToChineseUpper(Currency amount);
