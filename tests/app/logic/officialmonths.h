#pragma once
// A lunar month as the official calendar has it (the lists are made by
// gen_lunar_months.mjs): the lunar year and month, the Gregorian day it
// starts on and its length.
#include <string>

struct OfficialMonth {
    int year;
    int month;
    bool leap;
    int startYear, startMonth, startDay;
    int days;
};

inline std::string monthName(const OfficialMonth& m) {
    return std::to_string(m.year) + (m.leap ? " leap " : " ") + std::to_string(m.month);
}
