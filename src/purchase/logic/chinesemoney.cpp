#include "purchase/logic/chinesemoney.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Digits = u"零壹贰叁肆伍陆柒捌玖";
// Unit of a yuan digit by its position from the ones digit (0-based here).
constexpr QStringView YuanUnits = u"元拾佰仟万拾佰仟亿拾佰仟万拾佰";
constexpr QStringView FenUnits = u"分角";

QList<int> digitsOf(std::int64_t n) {
    QList<int> d; // lowest first
    for (; n > 0; n /= 10)
        d.append(static_cast<int>(n % 10));
    return d;
}

// A zero digit still writes the unit that closes its group: 元 and 亿
// always, 万 when its group of four holds a non-zero digit.
bool writesUnitWhenZero(const QList<int>& digits, qsizetype pos) {
    if (pos == 0 || pos == 8)
        return true;
    if (pos == 4 || pos == 12) {
        for (qsizetype i = pos; i < pos + 4 && i < digits.size(); ++i)
            if (digits[i] != 0)
                return true;
    }
    return false;
}

} // namespace

QString MoneyToChineseUpper(Currency amount) {
    if (amount < Currency())
        amount = -amount;
    const std::int64_t fen = amount.rounded(2).raw() / 100;
    const std::int64_t yuan = fen / 100;
    const int cents = static_cast<int>(fen % 100);

    QString out;
    const QList<int> y = digitsOf(yuan);
    int zeros = 0;
    for (qsizetype pos = y.size() - 1; pos >= 0; --pos) {
        if (y[pos] != 0) {
            if (zeros > 0)
                out += Digits[0];
            out += Digits[y[pos]];
            out += YuanUnits[pos];
            zeros = 0;
        } else {
            if (writesUnitWhenZero(y, pos))
                out += YuanUnits[pos];
            ++zeros;
        }
    }
    const QList<int> f = digitsOf(cents);
    for (qsizetype pos = f.size() - 1; pos >= 0; --pos)
        if (f[pos] != 0) {
            out += Digits[f[pos]];
            out += FenUnits[pos];
        }
    if (cents % 10 == 0)
        out += u'整';
    return out;
}
