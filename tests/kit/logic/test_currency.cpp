#include "kit/db/currency.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace {

Currency C(const char* s) {
    return *Currency::parse(QString::fromLatin1(s));
}

TEST(Currency, Parse) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> raw;
    } cases[] = {
        {"5", 50000},     {"1.5", 15000},   {"-0.0001", -1}, {".5", 5000},      {" 12.30 ", 123000},
        {"0", 0},         {"1,5", {}},      {"1.23456", {}}, {"", {}},          {"abc", {}},
        {"1.2.3", {}},    {"1e3", {}},      {"-", {}},       {".", {}},         {"+7", 70000},
        {"999999999999", 9999999999990000},
        // The whole range, as a sum past what the file keeps is carried.
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"922337203685477.5808", {}},
        {"-922337203685477.5809", {}},
        {"9223372036854775807", {}},
    };
    for (const auto& c : cases) {
        auto v = Currency::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(v.has_value(), c.raw.has_value()) << c.text;
        if (v) {
            EXPECT_EQ(v->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Currency, ProductsAndQuotientsRoundHalfToEven) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* result;
    } cases[] = {
        {"0.0001", '*', "0.5", "0"},      // exact half, even digit 0 stays
        {"0.0003", '*', "0.5", "0.0002"}, // 0.00015 -> 0.0002
        {"0.0005", '*', "0.5", "0.0002"}, // 0.00025 -> 0.0002
        {"1.5", '*', "3", "4.5"},
        {"-0.0003", '*', "0.5", "-0.0002"},
        {"10", '/', "3", "3.3333"},
        {"20", '/', "3", "6.6667"},
        {"0.0005", '/', "2", "0.0002"},
        {"0.0007", '/', "2", "0.0004"},
        {"80", '/', "6", "13.3333"},
    };
    for (const auto& c : cases) {
        Currency r = c.op == '*' ? C(c.a) * C(c.b) : C(c.a) / C(c.b);
        EXPECT_EQ(r, C(c.result)) << c.a << c.op << c.b << " gave " << r.toString().toStdString();
    }
    EXPECT_THROW(C("1") / Currency(), std::domain_error);
}

TEST(Currency, Text) {
    struct Case {
        const char* in;
        const char* shortest;
        const char* two;
    } cases[] = {
        {"5", "5", "5.00"},           {"1.5", "1.5", "1.50"},    {"0", "0", "0.00"},
        {"-2.25", "-2.25", "-2.25"},  {"0.0025", "0.0025", "0.00"}, {"0.005", "0.005", "0.00"},
        {"0.015", "0.015", "0.02"},   {"-0.0001", "-0.0001", "0.00"}, {"1234567.8", "1234567.8", "1234567.80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C(c.in).toString(), QString::fromLatin1(c.shortest));
        EXPECT_EQ(C(c.in).toString2(), QString::fromLatin1(c.two)) << c.in;
    }
}

TEST(Currency, StoredDoublesComeBackExact) {
    for (const char* s :
         {"0.1", "0.7", "10.0025", "13.3333", "-99999.9999", "0.0001",
          // read back one off (.0005, .0016, ...) when the double was
          // scaled by 10000 in double and rounded again
          "300000000000.0004", "300000000000.0015", "274877906944.0029", "-399999999999.9993"})
        EXPECT_EQ(Currency::fromDouble(C(s).toDouble()), C(s)) << s;
}

// A double that is no four-place amount (an SQL product, a sum with a
// binary tail) is rounded once from its exact value, a half to the even
// digit, as every other rounding of money.
TEST(Currency, AnyDoubleIsRoundedOnceFromItsExactValue) {
    const struct {
        double value;
        const char* amount;
    } cases[] = {
        {0.03125, "0.0312"}, // exactly 312.5 ten-thousandths
        {0.09375, "0.0938"}, // 937.5
        {-0.03125, "-0.0312"}, {0.1 + 0.2, "0.3"}, {1e-300, "0"},
        {-5e-324, "0"},        {2.675, "2.675"},   {900000000000000.0, "900000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.value), C(c.amount)) << c.value;
    for (double beyond :
         {1e15, -1e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
        EXPECT_FALSE(Currency::nearest(beyond)) << beyond;
        EXPECT_THROW(Currency::fromDouble(beyond), MoneyOverflow) << beyond;
    }
}

// No operation wraps round: one whose result leaves the range is refused,
// and one that lands just inside it is exact.
TEST(Currency, EveryOperationDetectsOverflow) {
    const Currency max = Currency::fromRaw(INT64_MAX);
    const Currency min = Currency::fromRaw(INT64_MIN);
    const Currency big = C("99999999.9999");
    const struct {
        const char* name;
        std::function<Currency()> op;
    } overflowing[] = {
        {"sum", [&] { return max + Currency::fromRaw(1); }},
        {"difference", [&] { return min - Currency::fromRaw(1); }},
        {"+=", [&] { Currency c = max; return c += max; }},
        {"negation of the least", [&] { return -min; }},
        {"times a count", [&] { return big * 1000000000; }},
        {"count times", [&] { return std::int64_t{-1000000000} * big; }},
        // 99999999.9999 squared: 10^16, beyond the 64-bit ten-thousandths
        {"product", [&] { return big * big; }},
        {"quotient", [&] { return max / C("0.5"); }},
        {"quotient by a count", [&] { return min / -1; }},
        {"rounding up at the top", [&] { return max.rounded(0); }},
        {"a stored number too large", [] { return Currency::fromDouble(1e20); }},
        {"not a number", [] { return Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()); }},
        {"a wide quotient", [] { return Currency::fromQuotient(__int128{INT64_MAX} * 4, 2); }},
    };
    for (const auto& c : overflowing) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.op(), MoneyOverflow);
    }
    EXPECT_EQ(max + min, Currency::fromRaw(-1));
    EXPECT_EQ(big * 90000, C("8999999999991"));
    EXPECT_EQ((-max).raw(), -INT64_MAX);
    EXPECT_EQ(min.toString(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(Currency::fromQuotient(__int128{INT64_MAX} * 2, 2), max);
}

// A REAL keeps every amount to four places below 2^39: each comes back
// from its double, checked for every amount near the top and near the
// powers of two where the doubles' spacing doubles. From 2^39 on some
// amounts share a double, so the top is the largest amount kept.
TEST(Currency, StorableUpToWhatARealKeepsExactly) {
    const Currency top = C("549755813887.9999");
    EXPECT_EQ(top.raw(), Currency::MaxStoredRaw);
    EXPECT_EQ(Currency::maxStoredText(), QStringLiteral("549755813887.9999"));
    EXPECT_TRUE(top.storable());
    EXPECT_TRUE((-top).storable());
    EXPECT_EQ(top.stored(), top);
    const Currency next = top + C("0.0001");
    EXPECT_FALSE(next.storable());
    EXPECT_FALSE((-next).storable());
    EXPECT_THROW(next.stored(), MoneyOverflow);

    const std::int64_t unit = Currency::Scale;
    const std::int64_t span = 50000;
    const auto backFromDouble = [](std::int64_t raw) {
        return Currency::fromDouble(Currency::fromRaw(raw).toDouble()).raw() == raw;
    };
    for (const std::int64_t centre :
         {Currency::MaxStoredRaw, (std::int64_t{1} << 38) * unit, (std::int64_t{1} << 37) * unit,
          (std::int64_t{1} << 36) * unit, std::int64_t{3000000000000000}, std::int64_t{0}}) {
        std::optional<std::int64_t> firstOff;
        for (std::int64_t raw = centre - span; raw <= std::min(centre + span, Currency::MaxStoredRaw); ++raw)
            if (!firstOff && (!backFromDouble(raw) || !backFromDouble(-raw)))
                firstOff = raw;
        EXPECT_FALSE(firstOff) << "reads back wrong: "
                               << Currency::fromRaw(*firstOff).toString().toStdString();
    }
    std::int64_t sharing = 0;
    for (std::int64_t raw = Currency::MaxStoredRaw + 1; raw <= Currency::MaxStoredRaw + span; ++raw)
        sharing += backFromDouble(raw) ? 0 : 1;
    EXPECT_GT(sharing, span / 10);
}

} // namespace
