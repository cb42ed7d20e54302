// Generates solar_terms.inc: the day of each of the 24 solar terms of 1900..2101 in China's
// time (UTC+8), as lunar.cpp reads them. 2101 is there for the perpetual calendar's last month,
// whose six weeks run into January 2101 (小寒 on the 5th). The lunar months come from
// gen_lunar_months.mjs, which also checks this table against them.
//
// Not part of the normal build. Needs liberfa-dev. Build and run from this folder:
//   g++ -std=c++20 -O2 -o /tmp/gen_solar_terms gen_solar_terms.cpp -lerfa
//   /tmp/gen_solar_terms > solar_terms.inc
// The report on stderr lists the solar terms that fall within ten minutes of midnight in
// China: for those the day depends on the last seconds of precision.
//
// A term is the moment the sun's apparent longitude reaches a multiple of 15 degrees, from
// ERFA's Earth ephemeris (eraEpv00), light-time, IAU 2006 precession and 2000A nutation;
// Delta T from the Espenak-Meeus polynomials; the day is taken in China's time, UTC+8.

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int FirstYear = 1900;
constexpr int LastYear = 2101;
constexpr int YearCount = LastYear - FirstYear + 1;
constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;

double normDeg(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Apparent geocentric longitude of the sun, degrees, on the true ecliptic and equinox of date,
// at Julian day jdTT (Terrestrial Time; TDB differs by less than 2 ms).
double sunApparentLongitude(double jdTT) {
    // The sun is seen where it was when its light left it: take the Earth's heliocentric position
    // one light-time earlier. This also gives the annual aberration to within 0.01".
    constexpr double LightDaysPerAu = 499.004783836 / 86400.0;
    double pvh[2][3], pvb[2][3];
    eraEpv00(jdTT, 0.0, pvh, pvb);
    const double r = std::sqrt(pvh[0][0] * pvh[0][0] + pvh[0][1] * pvh[0][1] + pvh[0][2] * pvh[0][2]);
    eraEpv00(jdTT - r * LightDaysPerAu, 0.0, pvh, pvb);
    double sun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
    double rm[3][3], ecl[3];
    eraEcm06(jdTT, 0.0, rm); // ICRS -> mean ecliptic and equinox of date
    eraRxp(rm, sun, ecl);
    double dpsi, deps;
    eraNut06a(jdTT, 0.0, &dpsi, &deps);
    return normDeg((std::atan2(ecl[1], ecl[0]) + dpsi) / Deg);
}

// Delta T = TT - UT in seconds, Espenak-Meeus polynomials.
double deltaT(double year) {
    double t;
    if (year < 1920) {
        t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year < 1986) {
        t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year < 2005) {
        t = year - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t +
               0.00002373599 * t * t * t * t * t;
    }
    if (year < 2050) {
        t = year - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (year - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - year);
}

double julianDay(int y, int m, double d) { // Gregorian
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const int a = y / 100;
    const int b = 2 - a + a / 4;
    return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + d + b - 1524.5;
}

void civilFromJd(double jd, int& y, int& m, int& d, double& frac) {
    const double z0 = std::floor(jd + 0.5);
    frac = jd + 0.5 - z0;
    const long z = static_cast<long>(z0);
    const long alpha = static_cast<long>((z - 1867216.25) / 36524.25);
    const long a = z + 1 + alpha - alpha / 4;
    const long b = a + 1524;
    const long c = static_cast<long>((b - 122.1) / 365.25);
    const long dd = static_cast<long>(365.25 * c);
    const long e = static_cast<long>((b - dd) / 30.6001);
    d = static_cast<int>(b - dd - static_cast<long>(30.6001 * e));
    m = static_cast<int>(e < 14 ? e - 1 : e - 13);
    y = static_cast<int>(m > 2 ? c - 4716 : c - 4715);
}

// Moment (JDE) when the sun's apparent longitude reaches `target` degrees, near jde0.
double solveLongitude(double target, double jde0) {
    double jde = jde0;
    for (int i = 0; i < 50; ++i) {
        double diff = target - sunApparentLongitude(jde);
        diff = std::remainder(diff, 360.0);
        jde += diff * 365.2422 / 360.0;
        if (std::fabs(diff) < 1e-8)
            break;
    }
    return jde;
}

struct TermDay {
    int day;
    double minutesFromMidnight; // distance of the moment to the nearest midnight, UTC+8
};

TermDay termDay(int year, int month, bool second) {
    const double lon = normDeg(285.0 + 30.0 * (month - 1) + (second ? 15.0 : 0.0));
    const double jde0 = julianDay(year, month, second ? 21.0 : 6.0);
    const double jde = solveLongitude(lon, jde0);
    const double jdUt = jde - deltaT(year + (month - 0.5) / 12.0) / 86400.0;
    int y, m, d;
    double frac;
    civilFromJd(jdUt + 8.0 / 24.0, y, m, d, frac);
    if (y != year || m != month) {
        std::fprintf(stderr, "term outside its month: %d-%d\n", year, month);
        std::exit(1);
    }
    return {d, std::min(frac, 1.0 - frac) * 1440.0};
}

} // namespace

int main() {
    // Sanity of the sun model: Meeus, Astronomical Algorithms, example 25.b: 1992-10-13 0h TD,
    // apparent longitude 199 deg 54' 21.818" from the full VSOP87.
    const double check = sunApparentLongitude(2448908.5);
    std::fprintf(stderr, "check 1992-10-13: %.6f, off by %.2f\" from 199.906061\n", check,
                 (check - (199 + 54 / 60.0 + 21.818 / 3600)) * 3600);

    std::vector<uint8_t> terms;
    for (int y = FirstYear; y <= LastYear; ++y)
        for (int m = 1; m <= 12; ++m) {
            const TermDay a = termDay(y, m, false);
            const TermDay b = termDay(y, m, true);
            for (const auto& [td, second] : {std::pair{a, 0}, std::pair{b, 1}})
                if (td.minutesFromMidnight < 10)
                    std::fprintf(stderr, "near midnight: %d-%02d-%02d (%s term), %.1f min\n", y, m, td.day,
                                 second ? "second" : "first", td.minutesFromMidnight);
            if (a.day < 1 || a.day > 15 || b.day < 15 || b.day > 30) {
                std::fprintf(stderr, "term day out of nibble range: %d-%d\n", y, m);
                return 1;
            }
            terms.push_back(uint8_t(((15 - a.day) << 4) | (b.day - 15)));
        }

    std::printf(
        "// Generated by gen_solar_terms.cpp: the solar terms of %d..%d in China's time (UTC+8).\n"
        "// Do not edit by hand: change the generator and run it again.\n\n",
        FirstYear, LastYear);
    std::printf("// One byte per calendar month January %d..December %d: high half 15 - day of the\n"
                "// first term, low half day of the second term - 15.\n",
                FirstYear, LastYear);
    std::printf("const uint8_t SolarTermTable[%d] = {", YearCount * 12);
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i % 12 == 0)
            std::printf("\n    /* %d */", FirstYear + int(i / 12));
        std::printf(" 0x%02X,", terms[i]);
    }
    std::printf("\n};\n");
    return 0;
}
