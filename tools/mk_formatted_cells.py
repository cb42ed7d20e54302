#!/usr/bin/python3
"""Writes the .xls workbook of the goods import's formatted-cells test.

Run once after changing it and commit the workbook:
    /usr/bin/python3 tools/mk_formatted_cells.py tests/masterdata/data/formatted_cells.xls
Needs python3-xlwt. xlwt keeps no result for a formula, so the result a
spreadsheet program would have kept is put into each formula record here.
The test builds the same sheet as .xlsx itself; keep the two in step.
"""
import struct
import sys

import xlwt
from xlwt import BIFFRecords

HEADER = ["商品编号", "商品名称", "类别名称", "预设进价", "预设售价", "预设批发价",
          "库存上限", "库存下限", "备注"]

# (value, number format); a formula is ("=text", format, kept result).
ROWS = [
    [(123, "00000"), ("诺基亚", None), ("手机", None), ("=100/1.13", "0.00", 100 / 1.13),
     (12.34565, None), ("=150*0.8", None, 150 * 0.8), (50, None), (2, "0"), (45413, "yyyy-mm-dd")],
    [(7, "00000"), ("摩托罗拉", None), ("手机", None), (12.34575, None),
     (0.5, "0.00"), ("=10/3", None, 10 / 3), (1234, None), (3, None), (45413, "M/D/YY")],
    [("ABC", None), ("三星", None), ("手机", None), ("5.00005", None),
     ("5.00015", None), (100, "0.00"), (10, None), (1, None), (0.5, "h:mm")],
]

cached = {}
_init = BIFFRecords.FormulaRecord.__init__


def _with_result(self, row, col, xf_index, rpn, calc_flags=0):
    _init(self, row, col, xf_index, rpn, calc_flags)
    if (row, col) in cached:
        data = self._rec_data
        self._rec_data = data[:6] + struct.pack("<d", cached[(row, col)]) + data[14:]


BIFFRecords.FormulaRecord.__init__ = _with_result


def main(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for col, title in enumerate(HEADER):
        sheet.write(0, col, title)
    for r, row in enumerate(ROWS, start=1):
        for col, cell in enumerate(row):
            value, fmt = cell[0], cell[1]
            style = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
            if isinstance(value, str) and value.startswith("="):
                cached[(r, col)] = cell[2]
                sheet.write(r, col, xlwt.Formula(value[1:]), style)
            else:
                sheet.write(r, col, value, style)
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/masterdata/data/formatted_cells.xls")
