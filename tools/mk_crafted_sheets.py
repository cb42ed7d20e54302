#!/usr/bin/python3
"""Writes crafted workbooks that once froze the goods import, took
gigabytes or were read as something they do not hold: cells in the last
column, a part that unpacks to a gigabyte, millions of shared texts, an
endless number format, sector chains of an .xls that run in a loop, cells
naming shared texts that are not there, two zip entries of one name, a
cell of a hundred megabytes, whole or cut into pieces, shared texts
longer than a cell holds, a workbook under a password, formulas that keep
no result and texts in the text section of their format; and a sound
workbook of Excel 5.0/95. Only the standard library is used.

    /usr/bin/python3 tools/mk_crafted_sheets.py OUTDIR [--full]

Without --full the shapes are small enough to commit to the fuzz corpus
(tools/fuzz/corpus/sheetreader) and still pass the reader's limits; with
--full they have the sizes that were measured (a 1 MB .xlsx unpacking to
1 GB, a 16 MB .xls), and two sound sheets at the largest size the reader
admits are added, to measure what an admitted sheet costs.
"""
import os
import struct
import sys
import zipfile
import zlib

HEADER = ["商品编号", "商品名称", "类别名称", "预设进价", "预设售价", "预设批发价",
          "库存上限", "库存下限", "备注"]

# ---- .xlsx

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.spreadsheetml.worksheet+xml"/></Types>')
WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<sheetData>')
SHEET_TAIL = '</sheetData></worksheet>'


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def inline(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)


def write_xlsx(path, sheet_chunks, extra=None, twin=None, whole=False):
    """sheet_chunks: an iterable of str pieces of sheetData, streamed into
    the zip so that a part of a gigabyte never sits in memory. `twin` names
    a part written a second time, after the first. With `whole` the chunks
    are the sheet part itself, head and tail included."""
    def member(name):
        # A fixed time, so that the same shape gives the same bytes.
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        return info
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(member("[Content_Types].xml"), CONTENT_TYPES)
        z.writestr(member("xl/workbook.xml"), WORKBOOK)
        z.writestr(member("xl/_rels/workbook.xml.rels"), RELS)
        for name, data in (extra or {}).items():
            if isinstance(data, str):
                z.writestr(member(name), data)
            else:
                with z.open(member(name), "w", force_zip64=True) as part:
                    for piece in data:
                        part.write(piece.encode())
        with z.open(member("xl/worksheets/sheet1.xml"), "w", force_zip64=True) as part:
            if not whole:
                part.write(SHEET_HEAD.encode())
            for piece in sheet_chunks:
                part.write(piece.encode())
            if not whole:
                part.write(SHEET_TAIL.encode())
        if twin:
            import warnings
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # the duplicate is the point
                z.writestr(member(twin), TWIN_TEXT.get(twin, SHEET_HEAD + SHEET_TAIL))


def header_row():
    return '<row r="1">%s</row>' % "".join(
        inline(column_name(c) + "1", t) for c, t in enumerate(HEADER))


def xlsx_last_column(path, rows):
    """Every row one cell in XFD, the last column, whose header is kept."""
    def chunks():
        yield '<row r="1">%s%s</row>' % (inline("A1", "商品名称"), inline("XFD1", "备注"))
        for r in range(2, rows + 2):
            yield '<row r="%d"><c r="XFD%d"><v>%d</v></c></row>' % (r, r, r - 1)
    write_xlsx(path, chunks())


def xlsx_unpacks_large(path, megabytes):
    """A sheet part of little but blanks: a megabyte packed, a gigabyte
    unpacked."""
    def chunks():
        yield header_row()
        blank = " " * (1 << 20)
        for _ in range(megabytes):
            yield blank
    write_xlsx(path, chunks())


def xlsx_shared_strings(path, count):
    def strings():
        yield ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/'
               'spreadsheetml/2006/main" count="%d" uniqueCount="%d">' % (count, count))
        piece = "<si><t>x</t></si>" * 1000
        for _ in range(count // 1000):
            yield piece
        yield "</sst>"
    write_xlsx(path, iter([header_row()]), {"xl/sharedStrings.xml": strings()})


def xlsx_long_format(path, length, cells):
    styles = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/'
              'spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="%s"/>'
              '</numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>'
              % ("0" * length))

    def chunks():
        yield header_row()
        for r in range(2, cells + 2):
            yield '<row r="%d"><c r="D%d" s="1"><v>%d.5</v></c></row>' % (r, r, r)
    write_xlsx(path, chunks(), {"xl/styles.xml": styles})


SHARED_TWO = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/'
              'spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>诺基亚</t></si>'
              '<si><t>摩托罗拉</t></si></sst>')
TWIN_TEXT = {"xl/sharedStrings.xml": SHARED_TWO.replace("诺基亚", "另一个"),
             "xl/workbook.xml": WORKBOOK.replace("Sheet1", "Sheet2")}


def xlsx_shared_index(path, index, strings=True):
    """The name cell of row 2 names shared text `index` of two (or of none,
    without the shared texts' part)."""
    def chunks():
        yield header_row()
        yield '<row r="2"><c r="B2" t="s"><v>%s</v></c></row>' % index
    write_xlsx(path, chunks(), {"xl/sharedStrings.xml": SHARED_TWO} if strings else None)


def xlsx_twin(path, part):
    """A sound sheet whose zip holds `part` twice, the second different."""
    def chunks():
        yield header_row()
        yield '<row r="2"><c r="B2" t="s"><v>0</v></c></row>'
    write_xlsx(path, chunks(), {"xl/sharedStrings.xml": SHARED_TWO}, twin=part)


def xlsx_long_text(path, characters, column):
    """Row 2 holds one inline text of `characters` letters in `column`
    (B is the goods name; J is no goods column)."""
    def chunks():
        yield '<row r="1">%s%s</row>' % (header_row()[len('<row r="1">'):-len('</row>')],
                                          inline("J1", "其他"))
        yield '<row r="2"><c r="%s2" t="inlineStr"><is><t>' % column
        block = "x" * (1 << 20)
        for _ in range(characters >> 20):
            yield block
        yield "x" * (characters & ((1 << 20) - 1))
        yield '</t></is></c></row>'
    write_xlsx(path, chunks())


# What may stand inside a text without ending it.
SPLITTERS = ("<!-- -->", "<?note ?>", "<![CDATA[x]]>")


def split_text(characters, piece=500 << 10):
    """`characters` letters cut every `piece` by a comment, a processing
    instruction and a CDATA section in turn: no piece is long, the text
    is."""
    done, cuts = 0, 0
    while done < characters:
        n = min(piece, characters - done)
        yield "x" * n
        done += n
        if done < characters:
            yield SPLITTERS[cuts % len(SPLITTERS)]
            cuts += 1


def xlsx_split_cell(path, characters):
    """Row 2 holds one inline text in the name column, split as split_text
    does."""
    def chunks():
        yield header_row()
        yield '<row r="2"><c r="B2" t="inlineStr"><is><t>'
        yield from split_text(characters)
        yield '</t></is></c></row>'
    write_xlsx(path, chunks())


def xlsx_long_shared_text(path, pieces, ref):
    """Shared text 1 (the second) is made of `pieces`; the cell `ref`, if
    any, names it."""
    def strings():
        yield ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/'
               'spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>诺基亚</t></si><si><t>')
        yield from pieces
        yield '</t></si></sst>'

    def chunks():
        yield header_row()
        yield '<row r="2"><c r="B2" t="s"><v>0</v></c></row>'
        if ref:
            yield '<row r="3"><c r="%s" t="s"><v>1</v></c></row>' % ref
    write_xlsx(path, chunks(), {"xl/sharedStrings.xml": strings()})


def xlsx_bad_xml(path, kind):
    """A sheet part cut short, with a closing tag that does not match, or
    with an entity that expands past what an XML reader allows."""
    row = '<row r="2"><c r="B2" t="inlineStr"><is><t>%s</t></is></c></row>'
    if kind == "cut":
        chunks = [header_row(), '<row r="2"><c r="B2" t="inlineStr"><is><t>诺基']
    elif kind == "mismatch":
        chunks = [header_row(), '<row r="2"><c r="B2" t="inlineStr"><is><t>诺基亚</is></t></c></row>']
    else:
        chunks = [header_row(), row % "&e;"]
    body = SHEET_HEAD + "".join(chunks) + (SHEET_TAIL if kind != "cut" else "")
    if kind == "entities":
        entities = '<!ENTITY a "%s">' % ("x" * 100) + "".join(
            '<!ENTITY %s "%s">' % (chr(ord("b") + i), ("&%s;" % chr(ord("a") + i)) * 10) for i in range(4))
        body = body.replace("<worksheet", "<!DOCTYPE worksheet [%s]><worksheet" % entities, 1)
    write_xlsx(path, iter([body]), whole=True)


def xlsx_formula_without_result(path):
    """A goods row whose price, name and code are formulas that no program
    worked out: no result is kept beside them, so they show nothing."""
    def chunks():
        yield header_row()
        cells = ['<c r="A2" t="str"><f>"G"&amp;B3</f></c>', '<c r="B2"><f>B3</f></c>',
                 inline("C2", "手机"), '<c r="D2"><f>D3*2</f></c>']
        cells += ['<c r="%s2"><v>%s</v></c>' % (c, v) for c, v in zip("EFGH", ("120", "110", "50", "2"))]
        yield '<row r="2">%s</row>' % "".join(cells)
    write_xlsx(path, chunks())


def xlsx_formula_empty_result(path, column, formula):
    """A sound goods row but for one cell: a formula whose result is kept
    empty, as some programs write every formula they never worked out; the
    warranty column (J) is there too."""
    def chunks():
        yield header_row()[:-len("</row>")] + inline("J1", "保修时间") + "</row>"
        cells = [inline("A2", "G000002"), inline("B2", "新机"), inline("C2", "手机")]
        cells += ['<c r="%s2"><v>%s</v></c>' % (c, v) for c, v in zip("DEFGH", ("100.5", "120", "110", "50", "2"))]
        cells += [inline("I2", "备注"), '<c r="J2"><v>12</v></c>']
        cells = [c for c in cells if not c.startswith('<c r="%s2"' % column)]
        cells.append('<c r="%s2"><f>%s</f><v></v></c>' % (column, formula))
        cells.sort(key=lambda c: (len(c.split('"')[1]), c.split('"')[1]))
        yield '<row r="2">%s</row>' % "".join(cells)
    write_xlsx(path, chunks())


def xlsx_goods(path, rows):
    """A sound goods sheet of `rows` rows, every goods column filled."""
    def chunks():
        yield header_row()
        for r in range(2, rows + 2):
            cells = [inline("A%d" % r, "G%06d" % r), inline("B%d" % r, "新机%d" % r),
                     inline("C%d" % r, "手机")]
            cells += ['<c r="%s%d"><v>%s</v></c>' % (c, r, v)
                      for c, v in zip("DEFGH", ("100.5", "120", "110", "50", "2"))]
            cells.append(inline("I%d" % r, "备注%d" % r))
            yield '<row r="%d">%s</row>' % (r, "".join(cells))
    write_xlsx(path, chunks())


# ---- .xls: BIFF8 records in a compound file

def record(kind, data):
    return struct.pack("<HH", kind, len(data)) + data


def biff_text(text):
    data = text.encode("utf-16-le")
    return struct.pack("<HB", len(text), 1) + data


def biff5_text(text, length=None):
    """A BIFF5 text: its length in bytes, then the bytes in the workbook's
    code page (936 here)."""
    data = text.encode("gbk")
    return struct.pack("<H", len(data) if length is None else length) + data


def label(row, column, text, biff5=False):
    return record(0x0204, struct.pack("<HHH", row, column, 0) + (biff5_text(text) if biff5 else biff_text(text)))


def number(row, column, value):
    return record(0x0203, struct.pack("<HHHd", row, column, 0, value))


def bof(kind, biff5=False):
    if biff5:
        return record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 1996))
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0, 0, 0, 0x0600))


def workbook_stream(cells, biff5=False, globals_extra=b""):
    """Globals (BOF, one sheet, EOF) and a worksheet holding `cells`; a
    BIFF5 workbook names its code page (936) among the globals."""
    bof_globals = bof(0x0005, biff5) + (record(0x0042, struct.pack("<H", 936)) if biff5 else b"") + globals_extra
    name = "Sheet1"

    def globals_with(offset):
        sheet_name = struct.pack("B", len(name)) + name.encode() if biff5 else struct.pack("BB", len(name), 0) + name.encode()
        sheet = record(0x0085, struct.pack("<IBB", offset, 0, 0) + sheet_name)
        return bof_globals + sheet + record(0x000A, b"")
    head = globals_with(0)
    head = globals_with(len(head))
    sheet = bof(0x0010, biff5)
    body = b"".join(cells) + record(0x000A, b"")
    stream = head + sheet + body
    # A stream under 4096 bytes would go to the mini stream; keep it out.
    return stream + b"\0" * max(0, 4096 - len(stream))


FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD


def compound_file(stream, fat_hook=None, header_hook=None, book_kind=2, book_name="Workbook"):
    """One "Workbook" stream in sectors of 512 bytes, then the directory,
    then the table of sectors. The hooks may damage the table or header;
    `book_kind` is the kind its directory entry gives the Workbook (2, a
    stream)."""
    size = 512
    book = (len(stream) + size - 1) // size
    fat_count, extra_count = 1, 0
    while True:
        extra_count = max(0, (fat_count - 109 + 126) // 127)
        if (book + 1 + fat_count + extra_count) <= fat_count * 128:
            break
        fat_count += 1
    fat_start = book + 1
    extra_start = fat_start + fat_count
    fat = [FREE] * (fat_count * 128)
    for i in range(book):
        fat[i] = i + 1 if i + 1 < book else END
    fat[book] = END
    for i in range(fat_count):
        fat[fat_start + i] = FATSECT
    for i in range(extra_count):
        fat[extra_start + i] = 0xFFFFFFFC
    if fat_hook:
        fat_hook(fat, book)
    # Table sectors past the header's 109 are listed in extra sectors of
    # 127 entries and a link to the next.
    listed = list(range(fat_start, fat_start + fat_count))
    extra = b""
    for i in range(extra_count):
        part = listed[109 + 127 * i:109 + 127 * (i + 1)]
        link = extra_start + i + 1 if i + 1 < extra_count else END
        extra += struct.pack("<128I", *(part + [FREE] * (127 - len(part)) + [link]))

    def entry(name, kind, child, start, length):
        encoded = (name + "\0").encode("utf-16-le") if name else b""
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
                + struct.pack("<III", FREE, FREE, child) + b"\0" * 16 + struct.pack("<I", 0)
                + b"\0" * 16 + struct.pack("<III", start, length, 0))
    directory = (entry("Root Entry", 5, 1, END, 0) + entry(book_name, book_kind, FREE, 0, len(stream))
                 + entry("", 0, FREE, FREE, 0) * 2)
    difat = listed[:109]
    header = bytearray(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
                       + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
                       + struct.pack("<IIIIIIIII", 0, fat_count, book, 0, 4096, END, 0,
                                     extra_start if extra_count else END, extra_count)
                       + struct.pack("<109I", *(difat + [FREE] * (109 - len(difat)))))
    if header_hook:
        header_hook(header, book, book + 1 + fat_count + extra_count)
    out = bytes(header) + stream.ljust(book * size, b"\0") + directory
    out += struct.pack("<%dI" % len(fat), *fat) + extra
    return out


def xls_last_column(path, rows, column=0xFFFF):
    """Every row one number in column 65535, beyond any sheet's last."""
    cells = [label(0, 0, "商品名称"), label(0, column, "备注")]
    cells += [number(r, column, r) for r in range(1, rows + 1)]
    with open(path, "wb") as f:
        f.write(compound_file(workbook_stream(cells)))


# Text cells in the text section of their number format, and a number in
# one, which shows as it is; the formula's text result comes in a STRING.
TEXT_SECTIONS = [("商品编号", '"SP"@', "77001"), ("商品名称", '@" 和 "@', "诺基亚"),
                 ("备注", '"前"@"后"@', "X"), ("附带配件", '0;-0;0;"T"@', "abc"), ("库存上限", '"SP"@', 5)]


def xls_text_sections(path, biff5=False, date1904=False):
    """The cells of TEXT_SECTIONS below their headers, in BIFF8 (texts from
    the shared table, the formula's in a STRING) or BIFF5, in either date
    system."""
    def fmt(index, code):
        if biff5:
            data = code.encode("gbk")
            return record(0x041E, struct.pack("<HB", index, len(data)) + data)
        return record(0x041E, struct.pack("<H", index) + biff_text(code))

    def xf(index):
        return record(0x00E0, struct.pack("<HH", 0, index) + b"\0" * (12 if biff5 else 16))

    globals_extra = record(0x0022, struct.pack("<H", 1 if date1904 else 0))
    globals_extra += b"".join(fmt(164 + i, code) for i, (_, code, _) in enumerate(TEXT_SECTIONS))
    globals_extra += xf(0) + b"".join(xf(164 + i) for i in range(len(TEXT_SECTIONS)))
    texts = [t for _, _, t in TEXT_SECTIONS[:3] if isinstance(t, str)]
    if not biff5:
        globals_extra += record(0x00FC, struct.pack("<II", len(texts), len(texts)) +
                                b"".join(biff_text(t) for t in texts))
    cells = [label(0, c, h, biff5) for c, (h, _, _) in enumerate(TEXT_SECTIONS)]
    for c, (_, _, value) in enumerate(TEXT_SECTIONS):
        style = c + 1
        if c == 3:  # a formula whose result is a text
            cells.append(record(0x0006, struct.pack("<HHH", 1, c, style) +
                                struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF) + struct.pack("<HI", 0, 0) + b"\0\0"))
            cells.append(record(0x0207, biff5_text(value) if biff5 else biff_text(value)))
        elif isinstance(value, str) and not biff5:
            cells.append(record(0x00FD, struct.pack("<HHHI", 1, c, style, texts.index(value))))
        elif isinstance(value, str):
            cells.append(record(0x0204, struct.pack("<HHH", 1, c, style) + biff5_text(value)))
        else:
            cells.append(record(0x0203, struct.pack("<HHHd", 1, c, style, value)))
    with open(path, "wb") as f:
        f.write(compound_file(workbook_stream(cells, biff5, globals_extra), book_name="Book" if biff5 else "Workbook"))


def xls_chain_loop(path, kilobytes):
    """The Workbook stream's last sector leads back to its first, and the
    stream claims 4 GB: a reader that follows the chain goes round."""
    cells = [label(0, c, t) for c, t in enumerate(HEADER)]
    cells += [number(r, 0xFF, r) for r in range(1, 60)]
    stream = workbook_stream(cells)
    stream = stream.ljust(kilobytes << 10, b"\0")

    def loop(fat, book):
        fat[book - 1] = 0
    data = bytearray(compound_file(stream, fat_hook=loop))
    # The directory entry's size: 0xFFFFFF00.
    directory = 512 + ((len(stream) + 511) // 512) * 512
    struct.pack_into("<I", data, directory + 128 + 120, 0xFFFFFF00)
    with open(path, "wb") as f:
        f.write(data)


def xls_difat_loop(path, kilobytes, mini_shift=6):
    """The extra table of table sectors names itself as its next sector,
    and claims four billion of them. A `mini_shift` of 0 gives small
    sectors no size, which once left the file to another reader: it went
    round the loop to a gigabyte."""
    cells = [label(0, c, t) for c, t in enumerate(HEADER)]
    stream = workbook_stream(cells).ljust(kilobytes << 10, b"\0")

    def loop(header, book, total):
        struct.pack_into("<I", header, 0x2C, 0xFFFFFFF0)  # sectors of the table
        struct.pack_into("<I", header, 0x44, 0)           # first extra sector: 0
        struct.pack_into("<I", header, 0x48, 0xFFFFFFF0)  # and four billion of them
        struct.pack_into("<H", header, 0x20, mini_shift)
    data = bytearray(compound_file(stream, header_hook=loop))
    # Sector 0 lists sector 0 in every slot and leads to itself.
    struct.pack_into("<128I", data, 512, *([0] * 128))
    with open(path, "wb") as f:
        f.write(data)


def xls_freexl_grid(path):
    """A sound sheet whose dimensions reach the last row and column of a
    sheet, under a directory entry that calls the Workbook a storage: the
    reader finds no workbook in it. A reader that took it made room for
    every cell the dimensions span (some 270 MB)."""
    dimensions = record(0x0200, struct.pack("<IIHHH", 0, 65536, 0, 256, 0))
    cells = [dimensions] + [label(0, c, t) for c, t in enumerate(HEADER)] + [label(1, 1, "新机")]
    with open(path, "wb") as f:
        f.write(compound_file(workbook_stream(cells), book_kind=1))


def xls_goods(path, rows):
    cells = [label(0, c, t) for c, t in enumerate(HEADER)]
    for r in range(1, rows + 1):
        cells += [label(r, 0, "G%06d" % r), label(r, 1, "新机%d" % r), label(r, 2, "手机")]
        cells += [number(r, 3 + i, v) for i, v in enumerate((100.5, 120, 110, 50, 2))]
        cells.append(label(r, 8, "备注%d" % r))
    with open(path, "wb") as f:
        f.write(compound_file(workbook_stream(cells)))


def rk(row, column, value, xf=0):
    """A whole number as an RK cell."""
    return record(0x027E, struct.pack("<HHHi", row, column, xf, value << 2 | 2))


def xls5_goods(path, rows):
    """A workbook of the 1995 kind (BIFF5, a "Book" stream, texts in code
    page 936): the goods header and rows of texts, numbers in a number
    format, whole numbers as RK and MULRK cells, formulas that keep a
    number and a text result, and a text with formatting runs."""
    formats = record(0x041E, struct.pack("<HB", 164, 4) + b"0.00")
    styles = b"".join(record(0x00E0, struct.pack("<HH", 0, 164 if i == 16 else 0) + b"\0" * 12) for i in range(17))
    cells = [label(0, c, t, biff5=True) for c, t in enumerate(HEADER)]
    for r in range(1, rows + 1):
        cells += [label(r, 0, "G%06d" % r, biff5=True), label(r, 1, "新机%d" % r, biff5=True)]
        # A text with one formatting run after it.
        cells.append(record(0x00D6, struct.pack("<HHH", r, 2, 0) + biff5_text("手机") + struct.pack("<BBH", 1, 0, 0)))
        cells.append(record(0x0203, struct.pack("<HHHd", r, 3, 16, 100.5)))
        cells.append(rk(r, 4, 120))
        cells.append(record(0x00BD, struct.pack("<HHHiHiH", r, 5, 0, 110 << 2 | 2, 0, 50 << 2 | 2, 6)))
        # Formulas: a number kept, then a text result in the STRING after it.
        cells.append(record(0x0006, struct.pack("<HHHdHI", r, 7, 0, 2.0, 0, 0) + b"\0\0"))
        cells.append(record(0x0006, struct.pack("<HHH", r, 8, 0) + struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
                            + struct.pack("<HI", 0, 0) + b"\0\0"))
        cells.append(record(0x0207, biff5_text("备注%d" % r)))
    stream = workbook_stream(cells, biff5=True, globals_extra=formats + styles)
    with open(path, "wb") as f:
        f.write(compound_file(stream, book_name="Book"))


def xls_password(path):
    """A workbook kept under a password: its records after FILEPASS are
    enciphered, and read as they are they give texts of noise."""
    filepass = record(0x002F, struct.pack("<HHH", 1, 1, 1) + b"\x5a" * 48)
    cells = [label(0, c, t) for c, t in enumerate(HEADER)] + [label(1, 1, "新机")]
    with open(path, "wb") as f:
        f.write(compound_file(workbook_stream(cells, globals_extra=filepass)))


def main(out, full):
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    if full:
        xlsx_last_column(p("xlsx_xfd_5000_rows.xlsx"), 5000)
        xls_last_column(p("xls_last_column_1000_rows.xls"), 1000)
        xls_last_column(p("xls_last_column_65535_rows.xls"), 65535)
        xlsx_unpacks_large(p("xlsx_unpacks_1gb.xlsx"), 1024)
        xlsx_shared_strings(p("xlsx_5m_shared_strings.xlsx"), 5000000)
        xlsx_long_format(p("xlsx_format_400k_chars.xlsx"), 400000, 1000)
        xls_chain_loop(p("xls_chain_loop_4mb.xls"), 4096)
        xls_chain_loop(p("xls_chain_loop_16mb.xls"), 16384)
        xls_difat_loop(p("xls_difat_loop_4mb.xls"), 4096)
        xls_difat_loop(p("xls_difat_loop_16mb.xls"), 16384)
        xls_difat_loop(p("xls_difat_loop_no_mini_size_64kb.xls"), 64, mini_shift=0)
        xlsx_long_text(p("xlsx_100mb_name.xlsx"), 100 << 20, "B")
        xlsx_long_text(p("xlsx_100mb_other_column.xlsx"), 100 << 20, "J")
        xlsx_split_cell(p("xlsx_100mb_name_in_pieces.xlsx"), 100 << 20)
        xlsx_long_shared_text(p("xlsx_100mb_shared_text_in_pieces.xlsx"), split_text(100 << 20), "B3")
        xlsx_goods(p("xlsx_goods_99999_rows.xlsx"), 99999)
        xls_goods(p("xls_goods_65535_rows.xls"), 65535)
    else:
        xlsx_last_column(p("crafted_xlsx_last_column.xlsx"), 5000)
        xls_last_column(p("crafted_xls_last_column.xls"), 1000)
        xlsx_unpacks_large(p("crafted_xlsx_unpacks_large.xlsx"), 160)
        xlsx_shared_strings(p("crafted_xlsx_shared_strings.xlsx"), 1050000)
        xlsx_long_format(p("crafted_xlsx_long_format.xlsx"), 400000, 1000)
        xls_chain_loop(p("crafted_xls_chain_loop.xls"), 64)
        xls_difat_loop(p("crafted_xls_difat_loop.xls"), 64)
        xls_difat_loop(p("crafted_xls_difat_loop_no_mini_size.xls"), 8, mini_shift=0)
        xls_freexl_grid(p("crafted_xls_freexl_grid.xls"))
        xls5_goods(p("goods_sample_biff5.xls"), 4)
        xlsx_formula_without_result(p("formula_without_result.xlsx"))
        for name, column, formula in (("price", "D", "1+1"), ("warranty", "J", "6*2"),
                                      ("remark", "I", '"备"&amp;"注"')):
            xlsx_formula_empty_result(p("formula_empty_result_%s.xlsx" % name), column, formula)
        xls_text_sections(p("text_sections_biff8.xls"))
        xls_text_sections(p("text_sections_biff5.xls"), biff5=True)
        xls_text_sections(p("text_sections_1904.xls"), date1904=True)
        xls_password(p("crafted_xls_password.xls"))
        for name, index in (("2pow32", "4294967296"), ("20_digits", "99999999999999999999"), ("letters", "abc"),
                            ("empty", ""), ("fraction", "0.5"), ("past_end", "2"), ("minus_one", "-1"),
                            ("int_max", "2147483647")):
            xlsx_shared_index(p("crafted_xlsx_shared_index_%s.xlsx" % name), index)
        xlsx_shared_index(p("crafted_xlsx_no_shared_strings.xlsx"), "0", strings=False)
        for name, part in (("sheet", "xl/worksheets/sheet1.xml"), ("strings", "xl/sharedStrings.xml"),
                           ("workbook", "xl/workbook.xml")):
            xlsx_twin(p("crafted_xlsx_twin_%s.xlsx" % name), part)
        xlsx_long_text(p("crafted_xlsx_long_name.xlsx"), 4 << 20, "B")
        xlsx_long_text(p("crafted_xlsx_long_other_column.xlsx"), 4 << 20, "J")
        xlsx_long_text(p("crafted_xlsx_cell_40000.xlsx"), 40000, "B")
        xlsx_split_cell(p("crafted_xlsx_cell_in_pieces.xlsx"), 16 << 20)
        xlsx_long_shared_text(p("crafted_xlsx_shared_text_in_pieces.xlsx"), split_text(16 << 20), "B3")
        xlsx_long_shared_text(p("crafted_xlsx_shared_text_32768.xlsx"), ["x" * 32768], "J3")
        xlsx_long_shared_text(p("crafted_xlsx_shared_text_unused.xlsx"), ["x" * 32768], None)
        for kind in ("cut", "mismatch", "entities"):
            xlsx_bad_xml(p("crafted_xlsx_xml_%s.xlsx" % kind), kind)


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--full"]
    main(args[0] if args else "tools/fuzz/corpus/sheetreader", "--full" in sys.argv)
