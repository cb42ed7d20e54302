#!/usr/bin/python3
"""Writes the .xls workbook of the number-format test of both workbook kinds.

Run once after changing it and commit the workbook:
    /usr/bin/python3 tools/mk_shown_formats.py tests/kit/data/shown_formats.xls
Needs python3-xlwt. Each row holds a format code as text and a number in
that format. tests/kit/test_cellformat.cpp builds the same sheet as .xlsx
(ShownFormatCases); keep the two in step.
"""
import sys

import xlwt

CASES = [
    (0.1, '"Val: "@'),
    (0.123456, "h:mm:ss.00"),
    (12.5, "[$¥-804]#,##0.00"),
    (12.5, "[$€-407] #,##0.00"),
    (2024, "[DBNum1][$-804]0"),
    (45000, '[DBNum1][$-804]yyyy"年"m"月"d"日"'),
    (10.5, "[DBNum2][$-804]General"),
    (45000, "[$-1E000804]yyyy\\年m\\月d\\日"),
    (45000, "[$-804]aaaa"),
    (45000, "[$-804]AAAA"),
]


def main(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "格式")
    sheet.write(0, 1, "数值")
    for r, (value, fmt) in enumerate(CASES, start=1):
        sheet.write(r, 0, fmt)
        sheet.write(r, 1, value, xlwt.easyxf(num_format_str=fmt))
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/kit/data/shown_formats.xls")
