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

// A section is taken by its condition, given or implied, and only the
// first shows a minus sign of its own; fractions, elapsed time and scaling
// commas show as a spreadsheet program shows them (once a price of 50.5
// read 51, -3 read 3.0, 1.5 read " 0/2" and 2.5 days in [h]:mm "12:00").
TEST(CellFormat, ConditionsFractionsElapsedTimeAndScaling) {
    struct Case {
        double value;
        QString format;
        QString shown;
    };
    const Case cases[] = {
        // conditions
        {50.5, u"[>100]0;0.00"_s, u"50.50"_s},
        {150, u"[>100]0;0.00"_s, u"150"_s},
        {-150, u"[>100]0;0.00"_s, u"150.00"_s}, // the second section shows no sign
        {7.5, u"[<0]0.00;0"_s, u"8"_s},
        {-7.5, u"[<0]0.00;0"_s, u"7.50"_s},
        {-3, u"[<0]\"neg\" 0;0.0"_s, u"neg 3"_s},
        {3, u"[<0]\"neg\" 0;0.0"_s, u"3.0"_s},
        {-5, u"[<10]0.0;0"_s, u"-5.0"_s},      // a bound other than zero keeps the sign
        {5, u"[>100]0;[<-100]0.00"_s, u"5"_s}, // no section takes it
        {-150, u"[>100]0;[<-100]0.00"_s, u"150.00"_s},
        {50, u"[>100]\"big\";\"neg\";\"mid\""_s, u"mid"_s},
        {-50, u"[>100]\"big\";\"neg\";\"mid\""_s, u"neg"_s},
        {100, u"[>=100]0.0;0"_s, u"100.0"_s},
        {0, u"0.0;(0)"_s, u"0.0"_s}, // of two sections the first takes zero
        {-2, u"0.0;(0)"_s, u"(2)"_s},
        {0, u"0;-0;\"zero\""_s, u"zero"_s},
        {3, u"[<0]\"neg\" 0;\"[>0]\" 0"_s, u"[>0] 3"_s}, // a quoted bracket is text
        // fractions
        {1.5, u"# ?/?"_s, u"1 1/2"_s},
        {60, u"# ?/?"_s, u"60    "_s},
        {3.75, u"# ?\?/?\?"_s, u"3  3/4 "_s},
        {99.999, BuiltInNumberFormat(13), u"100      "_s},
        {1.5, BuiltInNumberFormat(12), u"1 1/2"_s},
        {0.5, u"# ?/?"_s, u" 1/2"_s},
        {0, u"# ?/?"_s, u"0    "_s},
        {-1.5, u"# ?/?"_s, u"-1 1/2"_s},
        {1.5, u"?/?"_s, u"3/2"_s},
        {0.3, u"# ?/8"_s, u" 2/8"_s},
        {2.34, u"0 ?/100"_s, u"2 34/100"_s},
        // elapsed time
        {2.5, u"[h]:mm"_s, u"60:00"_s},
        {100, BuiltInNumberFormat(46), u"2400:00:00"_s},
        {0.75, u"[mm]:ss"_s, u"1080:00"_s},
        {1.0 / 86400 * 90061, u"[ss]"_s, u"90061"_s},
        {-0.5, u"[h]:mm"_s, u"-12:00"_s},
        // scaling commas
        {12345678, u"0.0,,"_s, u"12.3"_s},
        {1234567, u"#,##0.0,"_s, u"1,234.6"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
}

} // namespace
