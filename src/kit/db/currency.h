#pragma once
// Money: a whole number of ten-thousandths. Sums are exact; a product or a
// quotient is rounded once to 0.0001, an exact half going to the even digit.
// No operation wraps: one whose result leaves the 64-bit range throws
// MoneyOverflow, which the windows show as a refusal and whose transaction
// rolls back. The file keeps money as a REAL, exact to four places only up
// to MaxStoredRaw; a figure beyond it is refused where it is stored.
#include "kit/db/saverefused.h"

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

// A money figure too large to be computed or kept exactly.
class MoneyOverflow : public SaveRefused {
public:
    // Said of a bill's figures: the prices, discounts and quantities.
    MoneyOverflow();
    // `figure` names the figure (whose, which, and its amount when there is
    // one); `advice` says what was not done and what to check.
    MoneyOverflow(const QString& figure, const QString& advice);
};
[[noreturn]] void ThrowMoneyOverflow();

// While one lives on a thread, a stored figure that is no amount (NaN, an
// infinity, one past the range) reads as zero there instead of stopping the
// reading: for a reader that names such figures itself and goes on judging
// the rest (the shop checker). Nothing is written meanwhile.
class StrayFiguresReadAsZero {
public:
    StrayFiguresReadAsZero();
    ~StrayFiguresReadAsZero();
    StrayFiguresReadAsZero(const StrayFiguresReadAsZero&) = delete;
    StrayFiguresReadAsZero& operator=(const StrayFiguresReadAsZero&) = delete;
};

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    // The largest amount a REAL column keeps exactly to four places,
    // 549755813887.9999: below 2^39 neighbouring doubles are at most 2^-14
    // apart, so the double nearest an amount lies within 2^-15 < 0.00005 of
    // it and fromDouble gives the amount back; from 2^39 on they are 2^-13
    // (0.000122) apart and some amounts share a double.
    static constexpr std::int64_t MaxStoredRaw = (std::int64_t{1} << 39) * Scale - 1;

    constexpr Currency() = default;
    constexpr Currency(int units) : raw_(std::int64_t{units} * Scale) {}
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    // A stored REAL value, rounded to four places (half to even) from its
    // exact binary value, so that every storable amount reads back as
    // written; MoneyOverflow for NaN, infinities and values past the range.
    static Currency fromDouble(double value);
    // The same, none where fromDouble throws.
    static std::optional<Currency> nearest(double value);
    // "12", "12.5", "-0.0001", ".5"; a "." is the only decimal mark, at most
    // four decimals, no grouping, no exponent. Blanks around are allowed.
    static std::optional<Currency> parse(QStringView text);

    // num / den to 0.0001 (den ten-thousandths per unit of the result),
    // rounded half to even; MoneyOverflow when it leaves the range.
    static Currency fromQuotient(__int128 num, __int128 den);

    constexpr std::int64_t raw() const { return raw_; }
    // Whether the file keeps this amount exactly.
    constexpr bool storable() const { return raw_ >= -MaxStoredRaw && raw_ <= MaxStoredRaw; }
    // This amount, or MoneyOverflow when the file cannot keep it exactly.
    Currency stored() const;
    // The largest amount the file keeps, as the refusals name it.
    static QString maxStoredText();
    // The double nearest the amount: raw_ converts exactly up to 2^53 and
    // the one division rounds once.
    double toDouble() const { return static_cast<double>(raw_) / Scale; }
    // Shortest text: "5", "1.5", "0", "-0.0025".
    QString toString() const;
    // Two decimals for display, rounded half to even: "5.00".
    QString toString2() const;

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr auto operator<=>(const Currency&) const = default;

    constexpr Currency operator-() const {
        if (raw_ == INT64_MIN)
            ThrowMoneyOverflow();
        return fromRaw(-raw_);
    }
    constexpr Currency& operator+=(Currency o) {
        if (__builtin_add_overflow(raw_, o.raw_, &raw_))
            ThrowMoneyOverflow();
        return *this;
    }
    constexpr Currency& operator-=(Currency o) {
        if (__builtin_sub_overflow(raw_, o.raw_, &raw_))
            ThrowMoneyOverflow();
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr Currency operator*(Currency a, std::int64_t n) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a.raw_, n, &r))
            ThrowMoneyOverflow();
        return fromRaw(r);
    }
    friend constexpr Currency operator*(std::int64_t n, Currency a) { return a * n; }
    friend Currency operator*(Currency a, Currency b);
    // Throws std::domain_error on a zero divisor.
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, std::int64_t n);

    // Rounds to `decimals` places (0..4), half to even.
    Currency rounded(int decimals) const;

private:
    std::int64_t raw_ = 0;
};

// An exact sum of amounts that may run past what Currency holds on the way
// (a column of large figures of both signs): whatever the order they are
// added in, the sum is the same, and only the end must fit.
class MoneyTotal {
public:
    constexpr MoneyTotal() = default;
    constexpr explicit MoneyTotal(Currency c) : raw_(c.raw()) {}
    constexpr MoneyTotal& operator+=(Currency c) {
        raw_ += c.raw();
        return *this;
    }
    // `times` the amount, as a quantity times a price.
    constexpr MoneyTotal& add(Currency c, std::int64_t times) {
        raw_ += __int128{c.raw()} * times;
        return *this;
    }
    // Whole ten-thousandths, as read from a column that keeps them.
    constexpr MoneyTotal& addRaw(__int128 raw) {
        raw_ += raw;
        return *this;
    }
    constexpr __int128 raw() const { return raw_; }
    // Whether `raw` ten-thousandths lie within what the program computes, as
    // far from zero on either side: Currency holds one amount more below
    // (-922337203685477.5808), which no total takes, so that a total and its
    // opposite are either both shown or both past the range.
    static constexpr bool inRange(__int128 raw) { return raw >= -INT64_MAX && raw <= INT64_MAX; }
    // The sum, none when it is not inRange.
    std::optional<Currency> money() const;
    // The sum; MoneyOverflow when it is not inRange.
    Currency value() const;
    // The exact figure, past what Currency holds too: "12.5", "-0.0001".
    QString toString() const;
    constexpr auto operator<=>(const MoneyTotal&) const = default;

private:
    __int128 raw_ = 0;
};

// Refuses (MoneyOverflow) a figure the file cannot keep exactly, in words
// that name it: `what` says whose figure and which ("第2行商品“G1”（编号：
// G1）的金额"), its amount follows when it could be worked out at all, and
// `advice` says what was not done and what to change (ChangeBox).
[[noreturn]] void RefuseFigure(const QString& what, const std::optional<Currency>& value,
                               const QString& advice);
// "没有保存，请修改<box>。": the advice that names the box or figure to change.
QString ChangeBox(const QString& box);

// The figure `work` works out, when the file keeps it exactly; otherwise
// refused as RefuseFigure says, also when working it out passes what the
// program computes.
template <class Work> Currency KeptFigure(const QString& what, Work&& work, const QString& advice) {
    std::optional<Currency> value;
    try {
        value = work();
    } catch (const MoneyOverflow&) {
    }
    if (!value || !value->storable())
        RefuseFigure(what, value, advice);
    return *value;
}
// The same of a figure already worked out.
inline Currency KeptFigure(const QString& what, Currency value, const QString& advice) {
    if (!value.storable())
        RefuseFigure(what, value, advice);
    return value;
}

// Refuses (SaveRefused, caption "错误", warning) a price or an amount when it
// is below zero, which no bill or goods item may hold: "<what>为-5，<word>不能小于0，
// 不能保存！请修改<box>。", where `what` names whose figure and which, as
// RefuseFigure's does, and `box` what to change.
void RefuseBelowZero(const QString& what, const QString& word, Currency value, const QString& box);

Q_DECLARE_METATYPE(Currency)
