// A number shown in its cell's format, as the sheet readers give it.
#include "kit/xlsx/cellformat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CellFormat, NumbersShowAsTheirFormatSays) {
    struct Case {
        double value;
        QString format;
        QString shown;
    };
    const Case cases[] = {
        {123, u"00000"_s, u"00123"_s},
        {100 / 1.13, u"0.00"_s, u"88.50"_s},
        {2.675, u"0.00"_s, u"2.68"_s}, // the decimal half, not the binary value below it
        {-5, u"0"_s, u"-5"_s},
        {1234567.891, u"#,##0.00"_s, u"1,234,567.89"_s},
        {-1234.5, u"#,##0.00;(#,##0.00)"_s, u"(1,234.50)"_s},
        {0, u"0.00;-0.00;\"-\""_s, u"-"_s},
        {1500000, u"#,##0,"_s, u"1,500"_s},
        {0.256, u"0.0%"_s, u"25.6%"_s},
        {12345, u"0.00E+00"_s, u"1.23E+04"_s},
        {12.5, u"\"¥\"#,##0.00"_s, u"¥12.50"_s},
        {1, u"[Red]0.00"_s, u"1.00"_s},
        {5551234, u"000-0000"_s, u"555-1234"_s},
        {0.5, u"#.##"_s, u".5"_s},
        {1.5, u"0.0#"_s, u"1.5"_s},
        {1.256, u"0.0#"_s, u"1.26"_s},
        {10.0 / 3, u"General"_s, u"3.33333333333333"_s},
        {12.34565, u"@"_s, u"12.34565"_s},
        {45413, u"yyyy-mm-dd"_s, u"2024-05-01"_s},
        {45413, BuiltInNumberFormat(14), u"2024/5/1"_s},
        {45413.75, u"yyyy/m/d h:mm"_s, u"2024/5/1 18:00"_s},
        {45413, u"[$-804]yyyy\"年\"m\"月\"d\"日\";@"_s, u"2024年5月1日"_s},
        {45413, BuiltInNumberFormat(31), u"2024年5月1日"_s},
        {0.5, u"h:mm"_s, u"12:00"_s},
        {0.75 + 30.0 / 86400, u"hh:mm:ss"_s, u"18:00:30"_s},
        {59, u"yyyy-mm-dd"_s, u"1900-02-28"_s},
        {61, u"yyyy-mm-dd"_s, u"1900-03-01"_s},
        {2958465.5, u"yyyy-mm-dd h:mm"_s, u"9999-12-31 12:00"_s},
        // Past the last day a spreadsheet knows, the cell holds no date.
        {2958466, u"yyyy-mm-dd"_s, u"2958466"_s},
        {1e308, u"yyyy-mm-dd"_s, u"1E+308"_s},
        {1e308, BuiltInNumberFormat(14), u"1E+308"_s},
        {1e308, u"h:mm"_s, u"1E+308"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
    EXPECT_EQ(FormatNumber(0, u"yyyy-mm-dd"_s, true), u"1904-01-01"_s);
    EXPECT_EQ(FormatNumber(2957003, u"yyyy-mm-dd"_s, true), u"9999-12-31"_s);
    EXPECT_EQ(FormatNumber(2957004, u"yyyy-mm-dd"_s, true), u"2957004"_s);
}

} // namespace
