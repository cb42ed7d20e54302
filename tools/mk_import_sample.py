#!/usr/bin/python3
"""Writes the sample workbook of the goods import, shipped beside the program.

Run once after changing it and commit the workbook:
    /usr/bin/python3 tools/mk_import_sample.py sample/商品资料导入模板.xls
Needs python3-xlwt. Every category used is one the shipped database carries,
so the sample imports as it stands into a fresh shop.
"""
import sys

import xlwt

HEADER = ["商品编号", "商品名称", "附带配件", "单位", "产地", "保修时间", "类别名称",
          "预设进价", "预设售价", "预设批发价", "库存上限", "库存下限", "备注"]

ROWS = [
    ["PJ0001", "原装充电器", "数据线", "个", "深圳", 6, "配件类", 25, 45, 38, 200, 10, "5V 2A"],
    ["PJ0002", "蓝牙耳机", "充电盒", "副", "东莞", 12, "配件类", 80.5, 139, 120, 100, 5, ""],
    ["PJ0003", "手机保护壳", "", "个", "广州", 0, "配件类", 3.2, 15, 10, 500, 20, "透明软壳"],
    ["", "钢化膜", "", "张", "深圳", 0, "配件类", 1.5, 10, 6, 1000, 50, "编号可以不填"],
]

WIDTHS = [12, 16, 10, 6, 8, 10, 10, 10, 10, 11, 10, 10, 16]


def main(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    bold = xlwt.easyxf("font: bold on; align: horiz center")
    for col, title in enumerate(HEADER):
        sheet.write(0, col, title, bold)
        sheet.col(col).width = 256 * WIDTHS[col]
    for r, row in enumerate(ROWS, start=1):
        for col, value in enumerate(row):
            if value != "":
                sheet.write(r, col, value)
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sample/商品资料导入模板.xls")
