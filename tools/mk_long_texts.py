#!/usr/bin/python3
"""Writes the .xls workbook of the sheet reader's long-texts test.

Run once after changing it and commit the workbook:
    /usr/bin/python3 tools/mk_long_texts.py tests/masterdata/data/long_texts.xls
Needs python3-xlwt. A text longer than a record of the file goes on in the
records after it, as spreadsheet programs write it; the test rebuilds every
text with the same rule (longText) and compares them whole.
"""
import sys

import xlwt


def long_text(length, seed, wide):
    """Character i of the text: a Chinese character, or a Latin letter or
    digit for a narrow text, from a rule the test repeats."""
    if wide:
        return "".join(chr(0x4E00 + (seed * 131 + i * 7919) % 20000) for i in range(length))
    return "".join("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(seed + i) % 36] for i in range(length))


# (code, name, remark length, remark seed, wide)
ROWS = [
    ("L1", "短备注", 12, 1, True),
    ("L2", "两千字", 2000, 2, True),
    ("L3", "六千字", 6000, 3, True),
    ("L4", "四千字母", 4000, 4, False),
    ("L5", "八千字", 8000, 5, True),
    ("L6", "五千字", 5000, 6, True),
    ("L7", "七千字母", 7000, 7, False),
]


def main(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for col, title in enumerate(["商品编号", "商品名称", "备注"]):
        sheet.write(0, col, title)
    for r, (code, name, length, seed, wide) in enumerate(ROWS, start=1):
        sheet.write(r, 0, code)
        sheet.write(r, 1, name)
        sheet.write(r, 2, long_text(length, seed, wide))
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/masterdata/data/long_texts.xls")
