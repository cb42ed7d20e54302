#include "kit/db/currency.h"

#include <cmath>
#include <stdexcept>

MoneyOverflow::MoneyOverflow()
    : MoneyOverflow(QStringLiteral("金额"), QStringLiteral("没有保存，请检查单价、折扣、数量和金额。")) {}

MoneyOverflow::MoneyOverflow(const QString& figure, const QString& advice)
    : SaveRefused(figure +
                      QStringLiteral("太大，超出了本软件能准确计算和记录的范围（最大为 %1）！")
                          .arg(Currency::maxStoredText()) +
                      advice,
                  QStringLiteral("错误"), SaveRefused::Kind::Error) {}

void ThrowMoneyOverflow() {
    throw MoneyOverflow();
}

void RefuseFigure(const QString& what, const std::optional<Currency>& value, const QString& advice) {
    throw MoneyOverflow(what + (value ? u' ' + value->toString() + u' ' : QString()), advice);
}

void RefuseBelowZero(const QString& what, const QString& word, Currency value, const QString& box) {
    if (value < Currency())
        throw SaveRefused(QStringLiteral("%1为%2，%3不能小于0，不能保存！请修改%4。")
                              .arg(what, value.toString(), word, box),
                          QStringLiteral("错误"), SaveRefused::Kind::Warning);
}

QString ChangeBox(const QString& box) {
    return QStringLiteral("没有保存，请修改%1。").arg(box);
}

namespace {

// A Currency in a QVariant (a sum past what a REAL keeps exactly, as a
// result reads it) converts as a REAL's value does: to its exact text and
// to the nearest double.
[[maybe_unused]] const bool CurrencyConverts = [] {
    QMetaType::registerConverter<Currency, QString>(&Currency::toString);
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    return true;
}();

// num / den rounded to the nearest integer, an exact half to the even one.
__int128 roundHalfEven(__int128 num, __int128 den) {
    if (den == 0)
        throw std::domain_error("division by zero");
    // Neither sign change below may wrap.
    constexpr __int128 wideMin = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
    if (num == wideMin || den == wideMin)
        ThrowMoneyOverflow();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    if (r > den - r || (r == den - r && (q & 1) != 0))
        q += 1;
    return q;
}

bool fits(__int128 q) {
    return q >= INT64_MIN && q <= INT64_MAX;
}

std::int64_t divRoundHalfEven(__int128 num, __int128 den) {
    const __int128 q = roundHalfEven(num, den);
    if (!fits(q))
        ThrowMoneyOverflow();
    return static_cast<std::int64_t>(q);
}

} // namespace

std::optional<Currency> Currency::nearest(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // value = mantissa * 2^exponent with a whole mantissa below 2^53, so
    // value * Scale is a whole number below 2^67 over a power of two: the
    // ten-thousandths are rounded once, from the exact product. Multiplying
    // in double first would round twice and miss amounts from about 2^37 on.
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    // A whole mantissa is at least 2^52: from 2^52 on the value is past the
    // range; below 2^-68 of it, less than half a ten-thousandth.
    if (exponent >= 0)
        return std::nullopt;
    if (exponent < -68)
        return Currency();
    // The divisor is a power of two: the floor and the remainder are shifts
    // (every sum of an enquiry rounds each of its figures here).
    const int shift = -exponent;
    const __int128 num = __int128{mantissa} * Scale;
    const __int128 floor = num >> shift;
    const __int128 rest = num - (floor << shift);
    const __int128 half = __int128{1} << (shift - 1);
    const __int128 raw = floor + (rest > half || (rest == half && (floor & 1) != 0) ? 1 : 0);
    if (!fits(raw))
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(raw));
}

namespace {

thread_local int strayFiguresReadAsZero = 0;

} // namespace

StrayFiguresReadAsZero::StrayFiguresReadAsZero() {
    ++strayFiguresReadAsZero;
}

StrayFiguresReadAsZero::~StrayFiguresReadAsZero() {
    --strayFiguresReadAsZero;
}

Currency Currency::fromDouble(double value) {
    const std::optional<Currency> c = nearest(value);
    if (!c) {
        if (strayFiguresReadAsZero > 0)
            return {};
        ThrowMoneyOverflow();
    }
    return *c;
}

Currency Currency::fromQuotient(__int128 num, __int128 den) {
    return fromRaw(divRoundHalfEven(num, den));
}

Currency Currency::stored() const {
    if (!storable())
        ThrowMoneyOverflow();
    return *this;
}

QString Currency::maxStoredText() {
    return fromRaw(MaxStoredRaw).toString();
}

std::optional<Currency> Currency::parse(QStringView text) {
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (QChar ch : t) {
        if (ch == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        anyDigit = true;
        int d = ch.unicode() - u'0';
        if (seenPoint) {
            if (++fracDigits > 4)
                return std::nullopt;
            frac = frac * 10 + d;
        } else {
            whole = whole * 10 + d;
            if (whole > INT64_MAX / Scale)
                return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    for (int i = fracDigits; i < 4; ++i)
        frac *= 10;
    // Every amount Currency holds, the most negative one too.
    const __int128 raw = __int128{whole} * Scale + frac;
    if (raw > (negative ? -__int128{INT64_MIN} : __int128{INT64_MAX}))
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
}

QString Currency::toString() const {
    // Unsigned, so the most negative amount has a magnitude too.
    const std::uint64_t a = raw_ < 0 ? 0 - static_cast<std::uint64_t>(raw_) : static_cast<std::uint64_t>(raw_);
    QString s = QString::number(a / Scale);
    const std::uint64_t frac = a % Scale;
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return raw_ < 0 ? u'-' + s : s;
}

QString Currency::toString2() const {
    const std::int64_t cents = divRoundHalfEven(raw_, 100);
    const std::uint64_t a = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    QString s = QString::number(a / 100) + u'.' + QString::number(a % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + s : s;
}

std::optional<Currency> MoneyTotal::money() const {
    if (!inRange(raw_))
        return std::nullopt;
    return Currency::fromRaw(static_cast<std::int64_t>(raw_));
}

Currency MoneyTotal::value() const {
    const std::optional<Currency> m = money();
    if (!m)
        ThrowMoneyOverflow();
    return *m;
}

QString MoneyTotal::toString() const {
    if (const std::optional<Currency> m = money())
        return m->toString();
    // Past 64 bits: the digits of the magnitude, the last four after the point.
    unsigned __int128 a =
        raw_ < 0 ? 0 - static_cast<unsigned __int128>(raw_) : static_cast<unsigned __int128>(raw_);
    QString digits;
    while (a != 0) {
        digits.prepend(QChar(u'0' + static_cast<int>(a % 10)));
        a /= 10;
    }
    QString frac = digits.right(4);
    digits.chop(4);
    while (frac.endsWith(u'0'))
        frac.chop(1);
    const QString s = frac.isEmpty() ? digits : digits + u'.' + frac;
    return raw_ < 0 ? u'-' + s : s;
}

Currency operator*(Currency a, Currency b) {
    return Currency::fromRaw(divRoundHalfEven(static_cast<__int128>(a.raw_) * b.raw_, Currency::Scale));
}

Currency operator/(Currency a, Currency b) {
    return Currency::fromRaw(divRoundHalfEven(static_cast<__int128>(a.raw_) * Currency::Scale, b.raw_));
}

Currency operator/(Currency a, std::int64_t n) {
    return Currency::fromRaw(divRoundHalfEven(a.raw_, n));
}

Currency Currency::rounded(int decimals) const {
    if (decimals >= 4)
        return *this;
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return fromRaw(divRoundHalfEven(raw_, step)) * step;
}
