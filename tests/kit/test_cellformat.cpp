// A number shown in its cell's format, as the sheet readers give it.
#include "kit/xlsx/cellformat.h"
#include "kit/xlsx/sheetreader.h"
#include "support/logic/support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

// Texts in a failure as they read, not as their bytes.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct FormatCase {
    double value;
    QString format;
    QString shown;
};

// The cells of tests/kit/data/shown_formats.xls (tools/mk_shown_formats.py),
// in its order; the test builds the same sheet as .xlsx. Keep the two in step.
QList<FormatCase> ShownFormatCases() {
    return {
        {0.1, u"\"Val: \"@"_s, u"0.1"_s}, // a text section only: the number shows as General
        {0.123456, u"h:mm:ss.00"_s, u"2:57:46.60"_s},
        {12.5, u"[$¥-804]#,##0.00"_s, u"¥12.50"_s},
        {12.5, u"[$€-407] #,##0.00"_s, u"€ 12.50"_s},
        {2024, u"[DBNum1][$-804]0"_s, u"二千〇二十四"_s},
        {45000, u"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\""_s, u"二〇二三年三月十五日"_s},
        {10.5, u"[DBNum2][$-804]General"_s, u"壹拾点伍"_s},
        {45000, u"[$-1E000804]yyyy\\年m\\月d\\日"_s, u"二〇二三年三月十五日"_s},
        {45000, u"[$-804]aaaa"_s, u"星期三"_s},
        // as a sheet saved by a program that writes its codes in capitals carries it
        {45000, u"[$-804]AAAA"_s, u"星期三"_s},
    };
}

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
        // the 1900 system counts every day from 1899-12-30
        {59, u"yyyy-mm-dd"_s, u"1900-02-27"_s},
        {60, u"yyyy-mm-dd"_s, u"1900-02-28"_s},
        {61, u"yyyy-mm-dd"_s, u"1900-03-01"_s},
        {2958465.5, u"yyyy-mm-dd h:mm"_s, u"9999-12-31 12:00"_s},
        // A negative number is a day before the first, and the time of that
        // day; in a section of its own it shows its size.
        {-0.5, u"yyyy-mm-dd hh:mm"_s, u"1899-12-29 12:00"_s},
        {-0.5, u"mm:ss"_s, u"00:00"_s},
        {-0.0001, u"h:mm:ss.000"_s, u"23:59:51.360"_s},
        {-1.25, u"h:mm;-h:mm"_s, u"-6:00"_s},
        {-0.5, u"[<0]h:mm;0"_s, u"12:00"_s},
        {-45000.75, u"yyyy-mm-dd;-yyyy-mm-dd"_s, u"-2023-03-15"_s},
        {-115860, u"yyyy-mm-dd"_s, u"1582-10-03"_s}, // before 1582-10-15 in the Julian calendar
        {-693595, u"yyyy-mm-dd"_s, u"0001-01-01"_s},
        {-693596, u"yyyy-mm-dd"_s, u"-693596"_s}, // before the first year, as after the last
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

// What the sheet shows where it once read otherwise: a number in a format
// of a text section only ("Val: @"), fractions of a second (rounded up to a
// whole second), a currency symbol within [$sym-locale] (passed over), Chinese
// numerals of [DBNum1] and [DBNum2], and Japanese and Korean ones (plain
// digits), and weekdays of aaa/aaaa (the letters).
TEST(CellFormat, TextSectionsFractionsOfASecondCurrenciesAndChineseNumerals) {
    for (const FormatCase& c : ShownFormatCases())
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
    const FormatCase cases[] = {
        // a text section is never a number's
        {-0.1, u"\"Val: \"@"_s, u"-0.1"_s},
        {-5, u"0.00;@"_s, u"-5.00"_s},
        {0, u"0.0;\"neg\";@"_s, u"0.0"_s},
        {7, u"\"@\"0"_s, u"@7"_s}, // a quoted @ is text
        // fractions of a second
        {0.123456, BuiltInNumberFormat(47), u"57:46.6"_s},
        // A clock never rounds up into the next second: its seconds are cut,
        // and its fraction too where rounding would reach the next second.
        {59.996 / 86400, u"mm:ss.00"_s, u"00:59.99"_s},
        {1 - 0.0004 / 86400, u"h:mm:ss.000"_s, u"23:59:59.999"_s},
        {45000 + (36000 + 0.9996) / 86400, u"yyyy-mm-dd hh:mm:ss.000"_s, u"2023-03-15 10:00:00.999"_s},
        {0.123456, u"h:mm:ss"_s, u"2:57:46"_s},
        {59.996 / 86400, u"h:mm"_s, u"0:00"_s},
        {45000 + 10.0 / 24, u"h:mm:ss.000"_s, u"10:00:00.000"_s}, // at its 15 digits, not just below
        {1.0 / 3, u"h:mm:ss"_s, u"8:00:00"_s},
        // Beside a date, a time that rounds to the next day shows as its 00:00.
        {45001 - 0.4 / 86400, u"yyyy-mm-dd hh:mm"_s, u"2023-03-16 00:00"_s},
        {45001 - 0.6 / 86400, u"yyyy-mm-dd hh:mm:ss"_s, u"2023-03-15 23:59:59"_s},
        {45001 - 0.0004 / 86400, u"yyyy-mm-dd"_s, u"2023-03-16"_s},
        {-1e-7, u"yyyy-mm-dd hh:mm"_s, u"1899-12-30 00:00"_s},
        // An elapsed time is rounded, into the next second too.
        {59.996 / 86400, u"[h]:mm:ss.00"_s, u"0:01:00.00"_s},
        {0.123456, u"[h]:mm:ss"_s, u"2:57:47"_s},
        // currency symbols
        {-12.5, u"[$¥-804]#,##0.00"_s, u"-¥12.50"_s},
        {1234.5, u"[$USD] #,##0"_s, u"USD 1,235"_s},
        {12.5, u"[$-804]0.0"_s, u"12.5"_s},
        // Chinese numerals
        {10, u"[DBNum1][$-804]0"_s, u"一十"_s},
        {0, u"[DBNum1][$-804]0"_s, u"〇"_s},
        {100000, u"[DBNum1]0"_s, u"一十万"_s},
        {20240, u"[DBNum1]#,##0"_s, u"二万〇二百四十"_s},
        {100000001, u"[DBNum1]0"_s, u"一亿〇一"_s},
        {-2024, u"[DBNum1][$-804]0"_s, u"－二千〇二十四"_s},
        {-12.5, u"[DBNum2][$-804]0.00"_s, u"负壹拾贰点伍零"_s},
        {2024, u"[DBNum1][$-804]0\"号3\""_s, u"二千〇二十四号三"_s}, // over the whole text
        {1e12 + 5, u"[DBNum1][$-804]0"_s, u"一兆〇五"_s},
        {12345, u"[DBNum1][$-804]0.0E+00"_s, u"1.2E+04"_s}, // an exponent keeps the digits
        {1.5, u"[DBNum2][$-804]# ?/?"_s, u"壹 壹/贰"_s},
        {12.5, u"[DBNum3][$-804]0.00"_s, u"１２．５０"_s},
        {12.5, u"[DBNum2][$-804]0.00"_s, u"壹拾贰点伍零"_s},
        {1002003, u"[DBNum2][$-804]0"_s, u"壹佰万贰仟零叁"_s},
        {0.5, u"[DBNum1]General"_s, u"〇．五"_s},
        {-0.5, u"[DBNum2][$-804]General"_s, u"-零点伍"_s},
        {45000, u"[DBNum2][$-804]yyyy\"年\"m\"月\"d\"日\""_s, u"贰零贰叁年叁月拾伍日"_s},
        {45000, u"[DBNum1][$-804]yy\"年\"mm\"月\""_s, u"二三年三月"_s},
        {45000 + 15.0 / 24 + 5.0 / 1440, u"[DBNum1][$-804]h\"时\"m\"分\""_s,
         u"一十五时五分"_s}, // a time alone: with units
        {45000.5, u"[DBNum1][$-804]d\"日\"h\"时\"m\"分\""_s, u"十五日一二时〇分"_s}, // beside a date: digits
        {45004.375, u"[DBNum1][$-804]yyyy-mm-dd hh:mm:ss"_s, u"二〇二三-三-十九 〇九:〇〇:〇〇"_s},
        {45000.5, u"[DBNum1][$-804]hh:mm"_s, u"一十二:〇"_s},
        {2.5, u"[DBNum1][$-804][h]\"时\"mm\"分\""_s, u"六十时〇分"_s},
        {2024, u"[DBNum1][$-409]0"_s, u"2024"_s}, // no Chinese numerals outside Chinese
        // numerals of the locale, as a workbook saved by another program writes them
        {2024, u"[$-1E000804]0"_s, u"二〇二四"_s},
        {2024, u"[$-1F000804]0"_s, u"贰零贰肆"_s},
        {2024, u"[$-20000804]0"_s, u"２０２４"_s},
        {12.5, u"[$-1E000804]0.00"_s, u"一二．五〇"_s},
        {45000.5, u"[$-1E000804]h:mm"_s, u"一二:〇〇"_s},
        {45000, u"[$-1F000804]yyyy\\年m\\月d\\日"_s, u"贰零贰叁年叁月拾伍日"_s},
        {45000, u"[$-1E000804]yyyy\\年m\\月d\\日 h:mm"_s, u"二〇二三年三月十五日 〇:〇〇"_s},
        {-1.5, u"[DBNum1][$-804]# ?/?"_s, u"-一 一/二"_s}, // a fraction keeps its minus sign
        {-1234567.5, u"[DBNum3]#,##0"_s,
         u"－１，２３４，５６８"_s}, // full-width commas between full-width digits
        // Traditional Chinese, Japanese and Korean numerals
        {-12.5, u"[DBNum2][$-404]0.00"_s, u"負壹拾貳點伍零"_s},
        {45005.75, u"[DBNum1][$-404]e"_s, u"一一二"_s},
        {0, u"[DBNum1][$-411]0"_s, u"〇"_s},
        {12.5, u"[DBNum1][$-411]0"_s, u"十三"_s},
        {-1010, u"[DBNum1][$-411]0"_s, u"−一千十"_s},
        {1002003, u"[DBNum2][$-411]0"_s, u"百萬弐阡参"_s},
        {1e16, u"[DBNum1][$-411]0"_s, u"一京"_s},
        {12.5, u"[DBNum3][$-411]0.0"_s, u"１２．５"_s},
        {45000, u"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\""_s, u"令和五年三月十五日"_s},
        {2.5, u"[DBNum1][$-411]e"_s, u"三十三"_s},
        {0, u"[DBNum1][$-412]0"_s, u"零"_s},
        {2024, u"[DBNum1][$-412]0"_s, u"二千二十四"_s},
        {2024, u"[DBNum2][$-412]0"_s, u"貳阡零貳拾四"_s},
        {-12.5, u"[DBNum2][$-412]0.00"_s, u"－壹拾貳點伍零"_s},
        {12.5, u"[DBNum3][$-412]0"_s, u"１십３"_s},
        {45000, u"[DBNum3][$-412]yy\"年\"mm\"月\""_s, u"２３年０３月"_s},
        {45000, u"[DBNum1][$-412]h:mm AM/PM"_s, u"一十二:零 오전"_s},
        // weekdays
        {45000, u"[$-804]aaa"_s, u"三"_s},
        {45001 + 3, u"yyyy-mm-dd aaaa"_s, u"2023-03-19 星期日"_s},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
}

// Names, eras, accounting zeros, per cent signs, the first days and
// fractions of a given denominator as the spreadsheet shows them under a
// Chinese locale (once "Monday", "P", the codes of an era, " ¥-00 ",
// 5000.0%%, 1899-12-31 for day 0 and a blank too many): names in the
// section's language, else Chinese.
TEST(CellFormat, NamesZerosAndPerCentsShowAsTheSpreadsheetShowsThem) {
    const double monday = 45005.75, wednesday = 45000; // 2023-03-20 18:00, 2023-03-15
    const QString accounting = u"_ ¥* #,##0.00_ ;_ ¥* -#,##0.00_ ;_ ¥* \"-\"??_ ;_ @_ "_s;
    const FormatCase cases[] = {
        // names of days, months and halves of the day
        {monday, u"dddd"_s, u"星期一"_s},
        {monday, u"ddd"_s, u"一"_s},
        {monday, u"[$-804]ddd"_s, u"一"_s},
        {monday, u"[$-409]dddd"_s, u"Monday"_s},
        {monday, u"[$-409]ddd"_s, u"Mon"_s},
        {wednesday, u"[$-409]aaa"_s, u"Wed"_s},
        {wednesday, u"[$-411]aaa"_s, u"水"_s},
        {wednesday, u"[$-411]aaaa"_s, u"水曜日"_s},
        {monday, u"[$-411]dddd"_s, u"月曜日"_s},
        {monday, u"mmm"_s, u"3月"_s},
        {monday, u"mmmm"_s, u"三月"_s},
        {monday, u"mmmmm"_s, u"三"_s},
        {monday, u"[$-409]mmmm"_s, u"March"_s},
        {monday, BuiltInNumberFormat(15), u"20-3月-23"_s},
        {monday, u"dddd, mmmm d, yyyy"_s, u"星期一, 三月 20, 2023"_s},
        {monday, u"[$-409]dddd, mmmm d, yyyy"_s, u"Monday, March 20, 2023"_s},
        {monday, u"h:mm AM/PM"_s, u"6:00 下午"_s},
        {monday, u"[$-409]h:mm AM/PM"_s, u"6:00 PM"_s},
        {monday, u"[$-411]h:mm AM/PM"_s, u"6:00 午後"_s},
        {monday, u"h:mm A/P"_s, u"6:00 p"_s},
        {0.25, u"h:mm a/p"_s, u"6:00 a"_s},
        {wednesday, u"ddddd"_s, u"星期三15"_s},
        // Korean: its own weekdays, aaa in Chinese characters, English months
        {monday, u"[$-412]dddd"_s, u"월요일"_s},
        {monday, u"[$-412]ddd"_s, u"월"_s},
        {wednesday, u"[$-412]aaaa"_s, u"水曜日"_s},
        {monday, u"[$-412]mmmm"_s, u"March"_s},
        {monday, u"[$-412]mmm"_s, u"Mar"_s},
        {monday, u"[$-412]h:mm AM/PM"_s, u"6:00 오후"_s},
        // the languages of Europe; a month after a day of the month in
        // Russian and Czech in the genitive, unless a mark touches it
        {monday, u"[$-407]dddd, d. mmmm yyyy"_s, u"Montag, 20. März 2023"_s},
        {45292, u"[$-C07]d. mmm yyyy"_s, u"1. Jän 2024"_s},
        {monday, u"[$-807]h:mm AM/PM"_s, u"6:00 nachm."_s},
        {monday, u"[$-40C]ddd d mmm"_s, u"lun. 20 mars"_s},
        {monday, u"[$-C0A]h:mm AM/PM"_s, u"6:00 p.\u00A0m."_s},
        {monday, u"[$-410]dddd"_s, u"lunedì"_s},
        {monday, u"[$-416]mmmm"_s, u"março"_s},
        {monday, u"[$-413]mmm"_s, u"mrt"_s},
        {monday, u"[$-419]dddd d mmmm yyyy"_s, u"понедельник 20 марта 2023"_s},
        {monday, u"[$-419]mmmm, d"_s, u"марта, 20"_s},
        {monday, u"[$-419]mmmm yyyy"_s, u"Март 2023"_s},
        {monday, u"[$-419]d.mmmm"_s, u"20.Март"_s},
        {monday, u"[$-419]d mmmmm"_s, u"20 м"_s},
        {monday, u"[$-405]d. mmmm"_s, u"20. března"_s},
        {monday, u"[$-405]mmmm d"_s, u"březen 20"_s},
        // eras and years in them
        {monday, u"[$-411]ggge\"年\"m\"月\"d\"日\""_s, u"令和5年3月20日"_s},
        {monday, u"[$-411]gge"_s, u"令5"_s},
        {monday, u"[$-411]ge.m.d"_s, u"R5.3.20"_s},
        {monday, u"[$-411]ee"_s, u"05"_s},
        {monday, u"[$-411]gggg"_s, u"令和R"_s},
        {43585, u"[$-411]ggge"_s, u"平成31"_s},
        {43586, u"[$-411]ggge"_s, u"令和1"_s},
        {0, u"[$-411]ggge"_s, u"明治32"_s},
        {-200000, u"[$-411]ggg e ee"_s, u"西暦 52 1352"_s},
        {monday, u"[$-404]ggge\"年\""_s, u"中華民國112年"_s},
        {0, u"[$-404]ggge\"年\""_s, u"中華民國前13年"_s},
        {monday, u"[$-404]e"_s, u"112"_s},
        {monday, u"ggg e ee"_s, u"公元 23 2023"_s},
        {monday, u"ge.m.d"_s, u"23.3.20"_s},
        {monday, u"[$-412]ggg e"_s, u"西曆紀元 23"_s},
        {monday, u"[$-407]g ggg e"_s, u"n. Chr. nach Christus 23"_s},
        // a ? before the point: a blank for a zero, as the accounting zero shows
        {0, accounting, u" ¥-   "_s},
        {-3.5, accounting, u" ¥-3.50 "_s},
        {0, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)"_s, u" $-   "_s},
        {0, u"_ ¥* #,##0_ ;_ ¥* -#,##0_ ;_ ¥* \"-\"_ ;_ @_ "_s, u" ¥- "_s},
        {0, u"\"-\"??"_s, u"-  "_s},
        {0.5, u"?.??"_s, u" .5 "_s},
        {12, u"??.??"_s, u"12.  "_s},
        // per cent signs: the number in hundredths once, however many
        {0.5, u"0.0%%"_s, u"50.0%%"_s},
        {0.005, u"0.0%%"_s, u"0.5%%"_s},
        {0.5, u"0%%%"_s, u"50%%%"_s},
        // the first days of the 1900 system, from 1899-12-30
        {0, u"yyyy-mm-dd"_s, u"1899-12-30"_s},
        {0.25, u"yyyy/m/d h:mm"_s, u"1899/12/30 6:00"_s},
        {0, u"dddd"_s, u"星期六"_s},
        {1, u"yyyy-mm-dd"_s, u"1899-12-31"_s},
        {1, u"dddd"_s, u"星期日"_s},
        // a whole number in a fraction of a given denominator: no blanks for its digits
        {0, u"# ?/8"_s, u"0   "_s},
        {-5, u"# ?/8"_s, u"-5   "_s},
        {0.03, u"# ?/8"_s, u"0   "_s},
        {7, u"# ?\?/100"_s, u"7    "_s},
        {1.3, u"# ?/8"_s, u"1 2/8"_s},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
}

// Where the sheet once read otherwise than the spreadsheet shows it: a
// section of literals only shows no minus sign ("-低" for 低), a given
// denominator takes the lower of two equally near fractions (" 1/1000" for
// 0.0005), a point with no place shown after it goes ("7." for 7), and
// General writes a number past 2^53 with an exponent of three digits
// ("E+16" for E+016) and a whole number below it whole.
TEST(CellFormat, LiteralsFractionsPointsAndGeneralAsTheSpreadsheetShowsThem) {
    const QString levels = u"[<=-100]\"低\";[>=100]\"高\";0.0"_s;
    const FormatCase cases[] = {
        {-1500, levels, u"低"_s},
        {1500, levels, u"高"_s},
        {-50, levels, u"50.0"_s},
        {-5, u"[<10]\"x\";0"_s, u"x"_s},
        {-1500, u"[<=-100]0;[>=100]\"高\";0.0"_s, u"-1500"_s},
        {0.0005, u"# ?/1000"_s, u"0   "_s},
        {0.0015, u"# ?/1000"_s, u" 1/1000"_s},
        {0.0016, u"# ?/1000"_s, u" 2/1000"_s},
        {0.1875, u"# ?/8"_s, u" 1/8"_s},
        {1.0625, u"# ?/8"_s, u"1   "_s},
        {2.345, u"0 ?/100"_s, u"2 35/100"_s},
        {0.25, u"?/2"_s, u"0/2"_s},
        {1.5, u"?/2"_s, u"3/2"_s},
        {7, u"#.##"_s, u"7"_s},
        {7.001, u"#.##"_s, u"7"_s},
        {0, u"#.##"_s, u""_s},
        {7, u"0."_s, u"7"_s},
        {7, u"#.??"_s, u"7.  "_s},
        {7, u"#.0#"_s, u"7.0"_s},
        {1.2345678901234568e16, u"General"_s, u"1.23456789012346E+016"_s},
        {-9.99e15, u"General"_s, u"-9.99E+015"_s},
        {1e20, u"General"_s, u"1E+020"_s},
        {1234567890123456, u"General"_s, u"1234567890123456"_s},
        {123456789012345.6, u"General"_s, u"123456789012346"_s},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
}

// A text cell shows in the text section of its format: the fourth, or the
// one holding @ (once shown without it, so that a code shown as SP77001 was
// read as 77001).
TEST(CellFormat, TextsShowInTheirTextSection) {
    const struct {
        QString text, format, shown;
    } cases[] = {
        {u"77001"_s, u"\"SP\"@"_s, u"SP77001"_s},
        {u"诺基亚"_s, u"@\" 和 \"@"_s, u"诺基亚 和 诺基亚"_s},
        {u"X"_s, u"\"前\"@\"后\"@"_s, u"前X后X"_s},
        {u"abc"_s, u"#,##0.00;[Red]-#,##0.00;\"-\";\"~\"@"_s, u"~abc"_s},
        {u"abc"_s, u"0;\"n\"@"_s, u"nabc"_s},
        {u"abc"_s, u"0;-0;0;\"only\""_s, u"only"_s}, // a fourth section without @ hides the text
        {u"abc"_s, u"0;-0;0;"_s, u""_s},
        {u"abc"_s, u"[$-804]\\S@_)"_s, u"Sabc "_s},
        {u"abc"_s, u"*-@"_s, u"abc"_s},
        {u"abc"_s, u"\"t\"@\\@"_s, u"tabc@"_s},
        {u"abc"_s, u"0.00"_s, u"abc"_s},
        {u"abc"_s, u"0 \"@\""_s, u"abc"_s},        // a quoted @ is no text's place
        {u"abc"_s, u"0;\"n\"@;0"_s, u"abc"_s},     // a number's section after the text's
        {u"abc"_s, u"\"a\"@;\"b\"@"_s, u"aabc"_s}, // the first of two
        {u""_s, u"\"SP\"@"_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.text, c.format), c.shown)
            << c.text.toStdString() << " in " << c.format.toStdString();
}

// The readers show a text cell, a formula's text result too, in its
// format's text section, in every kind of workbook; a number in a format of
// a text section only shows as it is.
TEST(CellFormat, WorkbooksShowTextCellsInTheirTextSection) {
    const QStringList header = {u"商品编号"_s, u"商品名称"_s, u"备注"_s, u"附带配件"_s, u"库存上限"_s};
    const QStringList shown = {u"SP77001"_s, u"诺基亚 和 诺基亚"_s, u"前X后X"_s, u"Tabc"_s, u"5"_s};
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"sections.xlsx"_s);
    lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* codes[] = {"\"SP\"@", "@\" 和 \"@", "\"前\"@\"后\"@", "0;-0;0;\"T\"@", "\"SP\"@"};
    lxw_format* formats[5];
    for (int c = 0; c < 5; ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), nullptr);
        formats[c] = workbook_add_format(book);
        format_set_num_format(formats[c], codes[c]);
    }
    worksheet_write_string(sheet, 1, 0, "77001", formats[0]);
    worksheet_write_string(sheet, 1, 1, "诺基亚", formats[1]);
    worksheet_write_string(sheet, 1, 2, "X", formats[2]);
    worksheet_write_formula_str(sheet, 1, 3, "=\"ab\"&\"c\"", formats[3], "abc");
    worksheet_write_number(sheet, 1, 4, 5, formats[4]);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const QString corpus = SourceDir() + u"/tools/fuzz/corpus/sheetreader/"_s;
    for (const QString& file :
         {xlsx, corpus + u"text_sections_biff8.xls"_s, corpus + u"text_sections_biff5.xls"_s,
          corpus + u"text_sections_1904.xls"_s}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(ReadFirstSheet(file), (QList<QStringList>{header, shown}));
    }
}

// Both kinds of workbook show these cells alike: each row holds a format
// code as text and a number in that format.
TEST(CellFormat, BothKindsOfWorkbookShowTheCellsAlike) {
    const QList<FormatCase> cases = ShownFormatCases();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"shown.xlsx"_s);
    lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "格式", nullptr);
    worksheet_write_string(sheet, 0, 1, "数值", nullptr);
    for (int r = 0; r < cases.size(); ++r) {
        const QByteArray code = cases[r].format.toUtf8();
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, code.constData());
        worksheet_write_string(sheet, lxw_row_t(r + 1), 0, code.constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 1, cases[r].value, format);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    for (const QString& file : {xlsx, SourceDir() + u"/tests/kit/data/shown_formats.xls"_s}) {
        SCOPED_TRACE(file.toStdString());
        const QList<QStringList> rows = ReadFirstSheet(file);
        ASSERT_EQ(rows.size(), cases.size() + 1);
        for (int r = 0; r < cases.size(); ++r)
            EXPECT_EQ(rows[r + 1], (QStringList{cases[r].format, cases[r].shown}));
    }
}

// A crafted format (long, brackets and quotes left open, fractions of a
// second past what a clock keeps, numerals of a number's every digit) shows
// something and returns.
TEST(CellFormat, CraftedFormatsShowWithoutHarm) {
    const struct {
        double value;
        QString format;
        QString shown;
    } cases[] = {
        {12.5, u"[$¥-804"_s, u"¥"_s},
        {12.5, u"[DBNum1"_s, u""_s},
        {12.5, u"\"Val: @"_s, u"Val: @"_s},
        {0.5, u"ss.0000000000"_s, u"00.0000000000"_s},
        {1e12, u"[h]:mm:ss.000"_s, u"24000000000000:00:00.000"_s},
        {1e20, u"[DBNum1]0"_s, u"一亿兆"_s},
        {1e308, u"0%"_s, u"1E+308"_s}, // past what a number holds once scaled
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format.toStdString();
    // Long runs of what opens something, each left open.
    for (const QChar open : {u'[', u'"', u'\\', u'$', u'.', u';', u'@', u'a', u's'}) {
        for (const QString& tail : {QString(), u"0.00"_s, u"[$¥-804]yyyy"_s, u"[DBNum2]h:mm:ss.00"_s}) {
            const QString format = QString(20000, open) + tail;
            EXPECT_NO_THROW(FormatNumber(45000.123456, format)) << int(open.unicode());
            EXPECT_NO_THROW(FormatNumber(-1e300, format)) << int(open.unicode());
        }
    }
    const QString numerals = FormatNumber(1e300, u"[DBNum2]0"_s);
    EXPECT_TRUE(numerals.startsWith(u"壹"_s)) << numerals.left(40).toStdString();
    EXPECT_FALSE(numerals.contains(u'0')) << numerals.left(40).toStdString();
}

} // namespace
