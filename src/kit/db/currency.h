#pragma once
// Money: a whole number of ten-thousandths. Sums are exact; a product or a
// quotient is rounded once to 0.0001, an exact half going to the even digit.
#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int units) : raw_(std::int64_t{units} * Scale) {}
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    // A stored REAL value; rounded to four places.
    static Currency fromDouble(double value);
    // "12", "12.5", "-0.0001", ".5"; a "." is the only decimal mark, at most
    // four decimals, no grouping, no exponent. Blanks around are allowed.
    static std::optional<Currency> parse(QStringView text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }
    // Shortest text: "5", "1.5", "0", "-0.0025".
    QString toString() const;
    // Two decimals for display, rounded half to even: "5.00".
    QString toString2() const;

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr auto operator<=>(const Currency&) const = default;

    constexpr Currency operator-() const { return fromRaw(-raw_); }
    constexpr Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
    constexpr Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr Currency operator*(Currency a, std::int64_t n) { return fromRaw(a.raw_ * n); }
    friend constexpr Currency operator*(std::int64_t n, Currency a) { return fromRaw(a.raw_ * n); }
    friend Currency operator*(Currency a, Currency b);
    // Throws std::domain_error on a zero divisor.
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, std::int64_t n);

    // Rounds to `decimals` places (0..4), half to even.
    Currency rounded(int decimals) const;

private:
    std::int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Currency)
