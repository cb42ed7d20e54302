// The workbook reader keeps within its limits whatever a file claims: only
// the asked-for columns are kept and rows stay sparse, crafted shapes are
// refused with the reason, and the bounded reading stops a child that spends
// too much or is no longer wanted.
#include "kit/xlsx/sheetreader.h"
#include "support/logic/support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString corpus(const QString& name) {
    return SourceDir() + u"/tools/fuzz/corpus/sheetreader/"_s + name;
}

QString refusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Headers in the given columns of row 1, and one cell below in each.
void writeXlsx(const QString& path, const QList<std::pair<int, QString>>& headers, int lastRow = 1) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (const auto& [column, text] : headers)
        worksheet_write_string(sheet, 0, lxw_col_t(column), text.toUtf8().constData(), nullptr);
    for (const auto& [column, text] : headers)
        worksheet_write_number(sheet, 1, lxw_col_t(column), column, nullptr);
    if (lastRow > 1)
        worksheet_write_string(sheet, lxw_row_t(lastRow), 0, "last", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

const SheetColumns Goods = [](const QString& h) { return h == u"商品名称"_s || h == u"备注"_s; };

// Cells far to the right (XFD in .xlsx, column 65535 of an .xls record)
// once made every row as wide as the sheet: gigabytes for a few thousand
// rows. Only the kept columns are made now, and the rows count down to the
// last used one whatever column holds it.
TEST(SheetReader, CellsInTheLastColumnKeepRowsSparse) {
    const struct {
        const char* file;
        int dataRows;
    } cases[] = {{"crafted_xlsx_last_column.xlsx", 5000}, {"crafted_xls_last_column.xls", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QList<QStringList> rows = ReadFirstSheet(corpus(QString::fromLatin1(c.file)), Goods);
        ASSERT_EQ(rows.size(), c.dataRows + 1);
        EXPECT_EQ(rows[0], (QStringList{u"商品名称"_s, u"备注"_s}));
        EXPECT_EQ(rows[1], (QStringList{QString(), u"1"_s}));
        EXPECT_EQ(rows.last(), (QStringList{QString(), QString::number(c.dataRows)}));
    }
    // A column the caller does not keep still counts its rows.
    const QList<QStringList> rows = ReadFirstSheet(corpus(u"crafted_xlsx_last_column.xlsx"_s),
                                                   [](const QString& h) { return h == u"商品名称"_s; });
    ASSERT_EQ(rows.size(), 5001);
    EXPECT_EQ(rows[0], QStringList{u"商品名称"_s});
    EXPECT_TRUE(rows[5000].isEmpty());
}

// A workbook of Excel 5.0/95 (texts in its code page, no shared texts)
// reads as the newer kind does: texts, numbers in their cell's format with
// the numbers themselves beside them, RK and MULRK cells, and the kept
// results of formulas, numbers and texts.
TEST(SheetReader, AnExcel95WorkbookReadsAsShown) {
    const SheetCells cells = ReadFirstSheetCells(corpus(u"goods_sample_biff5.xls"_s));
    const QList<QStringList>& rows = cells.texts;
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (QStringList{u"商品编号"_s, u"商品名称"_s, u"类别名称"_s, u"预设进价"_s, u"预设售价"_s,
                                    u"预设批发价"_s, u"库存上限"_s, u"库存下限"_s, u"备注"_s}));
    EXPECT_EQ(rows[4], (QStringList{u"G000004"_s, u"新机4"_s, u"手机"_s, u"100.50"_s, u"120"_s, u"110"_s,
                                    u"50"_s, u"2"_s, u"备注4"_s}));
    QList<std::optional<double>> held;
    for (int column = 0; column < rows[4].size(); ++column)
        held << cells.number(4, column);
    EXPECT_EQ(held, (QList<std::optional<double>>{std::nullopt, std::nullopt, std::nullopt, 100.5, 120, 110,
                                                  50, 2, std::nullopt}));
}

TEST(SheetReader, CraftedShapesAreRefusedWithTheReason) {
    const QString noWorkbook =
        u"中没有能读取的工作簿（Excel 5.0至2003的.xls），无法读取。请用Excel打开它，另存为"
        u"Excel工作簿（*.xlsx）后再导入。"_s;
    const struct {
        const char* file;
        QString reason;
    } cases[] = {
        {"crafted_xlsx_unpacks_large.xlsx", u"中的〖xl/worksheets/sheet1.xml〗解压后超过128MB，无法读取。"_s},
        {"crafted_xlsx_shared_strings.xlsx", u"中的共享文字超过1000000条，无法读取。"_s},
        {"crafted_xlsx_long_format.xlsx", u"中有超过255个字符的数字格式，无法读取。"_s},
        {"crafted_xls_chain_loop.xls", u"已损坏（其中的数据块首尾相连），无法读取。"_s},
        // Its table of sectors names itself as its continuation, over a
        // stream that is no workbook: refused, where a reader that follows
        // the chain goes round it for ever.
        {"crafted_xls_difat_loop.xls", u"已损坏，无法读取。"_s},
        // The same, with small sectors of no size: a reader that followed it
        // went round the loop to a gigabyte.
        {"crafted_xls_difat_loop_no_mini_size.xls", u"已损坏，无法读取。"_s},
        // A workbook whose stream is none this reader takes: its entry made a
        // storage, or too short for the sectors with no small sectors to hold
        // it. Once left to another reader, which read past its own buffers
        // on both (the second and third found by fuzzing).
        {"crafted_xls_freexl_grid.xls", noWorkbook},
        {"crash_xls_overflow_workbook_as_storage.xls", noWorkbook},
        {"crash_xls_overflow_stream_in_no_mini_stream.xls", noWorkbook},
        // Its records past the password are enciphered: once read as texts of noise.
        {"crafted_xls_password.xls", u"设有密码，无法读取。请用Excel打开它，去掉密码另存后再导入。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = corpus(QString::fromLatin1(c.file));
        EXPECT_EQ(refusal([&] { ReadFirstSheet(path); }), u"Excel文件〖%1〗"_s.arg(path) + c.reason);
    }
}

// A cell that cannot be read as it is, and a zip whose parts are not each
// one of a name, are refused naming the cell or the part: a shared text
// named by anything but a plain number of one of them (once read as the
// first text or as empty), a text longer than a cell holds, kept or not
// (once read whole first, at hundreds of megabytes), also one cut into
// pieces by comments, processing instructions and CDATA sections (once
// counted piece by piece) and a shared one (once refused by its number
// only), two entries of one name (once the first read and the second
// ignored).
TEST(SheetReader, CellsThatCannotBeReadAsTheyAreAreRefusedNamingThem) {
    const QString missing = u"的工作表1中单元格〖B2〗引用的共享文字“%1”不存在，无法读取。"_s;
    const QString tooLong = u"的工作表1中单元格〖%1〗的文字超过32767个字符，无法读取。"_s;
    const QString twin = u"中有两个名为〖%1〗的部分，无法读取。"_s;
    const struct {
        const char* file;
        QString reason;
    } cases[] = {
        {"crafted_xlsx_shared_index_2pow32.xlsx", missing.arg(u"4294967296"_s)},
        {"crafted_xlsx_shared_index_20_digits.xlsx", missing.arg(u"99999999999999999999"_s)},
        {"crafted_xlsx_shared_index_letters.xlsx", missing.arg(u"abc"_s)},
        {"crafted_xlsx_shared_index_empty.xlsx", missing.arg(QString())},
        {"crafted_xlsx_shared_index_fraction.xlsx", missing.arg(u"0.5"_s)},
        {"crafted_xlsx_shared_index_past_end.xlsx", missing.arg(u"2"_s)},
        {"crafted_xlsx_shared_index_minus_one.xlsx", missing.arg(u"-1"_s)},
        {"crafted_xlsx_shared_index_int_max.xlsx", missing.arg(u"2147483647"_s)},
        {"crafted_xlsx_no_shared_strings.xlsx", missing.arg(u"0"_s)},
        {"crafted_xlsx_cell_40000.xlsx", tooLong.arg(u"B2"_s)},
        {"crafted_xlsx_long_name.xlsx", tooLong.arg(u"B2"_s)},
        {"crafted_xlsx_long_other_column.xlsx", tooLong.arg(u"J2"_s)},
        {"crafted_xlsx_cell_in_pieces.xlsx", tooLong.arg(u"B2"_s)},
        {"crafted_xlsx_shared_text_32768.xlsx", tooLong.arg(u"J3"_s)},
        {"crafted_xlsx_shared_text_in_pieces.xlsx", tooLong.arg(u"B3"_s)},
        // No cell uses it: the shared text itself is named.
        {"crafted_xlsx_shared_text_unused.xlsx", u"中的第2条共享文字超过32767个字符，无法读取。"_s},
        {"crafted_xlsx_twin_sheet.xlsx", twin.arg(u"xl/worksheets/sheet1.xml"_s)},
        {"crafted_xlsx_twin_strings.xlsx", twin.arg(u"xl/sharedStrings.xml"_s)},
        {"crafted_xlsx_twin_workbook.xlsx", twin.arg(u"xl/workbook.xml"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = corpus(QString::fromLatin1(c.file));
        EXPECT_EQ(refusal([&] { ReadFirstSheet(path, Goods); }), u"Excel文件〖%1〗"_s.arg(path) + c.reason);
    }
    // Four megabytes of text, and sixteen in pieces, are stopped as they
    // unpack: a child with 32 MB to spare refuses the cell rather than
    // running out.
    SheetBounds small;
    small.memoryBytes = qint64(32) << 20;
    const std::pair<const char*, const char*> stopped[] = {{"crafted_xlsx_long_other_column.xlsx", "J2"},
                                                           {"crafted_xlsx_cell_in_pieces.xlsx", "B2"},
                                                           {"crafted_xlsx_shared_text_in_pieces.xlsx", "B3"}};
    for (const auto& [file, cell] : stopped) {
        SCOPED_TRACE(file);
        const QString path = corpus(QString::fromLatin1(file));
        EXPECT_EQ(refusal([&] { ReadFirstSheetBounded(path, Goods, small); }),
                  u"Excel文件〖%1〗"_s.arg(path) + tooLong.arg(QString::fromLatin1(cell)));
    }
}

// A file that cannot be opened, and a part the XML reader cannot read, say
// why in Chinese; the reader's own words go to the log.
TEST(SheetReader, WhatCannotBeReadSaysWhyInChinese) {
    QTemporaryDir dir;
    const QString none = dir.filePath(u"none.xlsx"_s);
    const struct {
        QString path;
        QString reason;
    } files[] = {
        {dir.path(), u"无法打开Excel文件〖%1〗：这是一个文件夹。"_s},
        {none, u"无法打开Excel文件〖%1〗：文件不存在。"_s},
        {corpus(u"crafted_xlsx_xml_cut.xlsx"_s),
         u"Excel文件〖%1〗已损坏（〖xl/worksheets/sheet1.xml〗的内容不完整），无法读取。"_s},
        {corpus(u"crafted_xlsx_xml_mismatch.xlsx"_s),
         u"Excel文件〖%1〗已损坏（〖xl/worksheets/sheet1.xml〗第1行的格式不正确），无法读取。"_s},
        {corpus(u"crafted_xlsx_xml_entities.xlsx"_s),
         u"Excel文件〖%1〗已损坏（〖xl/worksheets/sheet1.xml〗第1行的格式不正确），无法读取。"_s},
    };
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    for (const auto& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        EXPECT_EQ(refusal([&] { ReadFirstSheet(f.path); }), f.reason.arg(f.path));
    }
    qInstallMessageHandler(before);
    EXPECT_TRUE(logged.join(u'\n').contains(u"mismatch"_s)) << logged.join(u'\n').toStdString();
}

TEST(SheetReader, RowsAndKeptColumnsHaveALimit) {
    QTemporaryDir dir;
    const QString tall = dir.filePath(u"tall.xlsx"_s), wide = dir.filePath(u"wide.xlsx"_s);
    // The last row a sheet may use is row 100000 (index 99999).
    writeXlsx(tall, {{0, u"备注"_s}}, SheetLimit::Rows - 1);
    EXPECT_EQ(ReadFirstSheet(tall).size(), SheetLimit::Rows);
    writeXlsx(tall, {{0, u"备注"_s}}, SheetLimit::Rows);
    EXPECT_EQ(refusal([&] { ReadFirstSheet(tall); }),
              u"Excel文件〖%1〗的工作表1超过100000行，无法读取。"_s.arg(tall));

    QList<std::pair<int, QString>> headers;
    for (int c = 0; c <= SheetLimit::Columns; ++c)
        headers << std::pair{c * 500, u"备注"_s};
    writeXlsx(wide, headers);
    EXPECT_EQ(refusal([&] { ReadFirstSheet(wide); }),
              u"Excel文件〖%1〗的工作表1中要读取的列超过32列，无法读取。"_s.arg(wide));
    headers.removeLast();
    writeXlsx(wide, headers);
    const QList<QStringList> rows = ReadFirstSheet(wide);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].size(), SheetLimit::Columns);
    EXPECT_EQ(rows[1].last(), u"15500"_s);
}

// A file that never comes (a pipe nobody writes) stands for a reading that
// hangs: the operator stops it.
class BoundedRead : public ::testing::Test {
protected:
    BoundedRead() { EXPECT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0); }
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"never.xlsx"_s);
};

TEST_F(BoundedRead, ReadsAsInProcessAndReportsProgress) {
    const QString path = corpus(u"crafted_xlsx_last_column.xlsx"_s);
    QList<int> seen;
    const SheetCells rows = ReadFirstSheetBounded(path, Goods, {}, [&](int permille) { seen << permille; });
    EXPECT_EQ(rows, ReadFirstSheetCells(path, Goods));
    EXPECT_EQ(rows.number(5000, 1), 5000); // the numbers come along
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.cbegin(), seen.cend()));
    EXPECT_GT(seen.last(), 900);
    // Formulas without a kept result come back marked.
    const QString formulas = corpus(u"formula_without_result.xlsx"_s);
    const SheetCells marked = ReadFirstSheetBounded(formulas);
    EXPECT_EQ(marked, ReadFirstSheetCells(formulas));
    EXPECT_TRUE(marked.isUnworked(1, 3));
    // A refusal in the child comes back as it was said.
    const QString loop = corpus(u"crafted_xls_chain_loop.xls"_s);
    EXPECT_EQ(refusal([&] { ReadFirstSheetBounded(loop); }), refusal([&] { ReadFirstSheet(loop); }));
}

TEST_F(BoundedRead, TheOperatorStopsAHangingRead) {
    int asked = 0;
    bool stopped = false;
    const SheetCells rows = ReadFirstSheetBounded(
        fifo, {}, {}, {}, [&] { return ++asked == 3; }, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(rows.texts.isEmpty());
    EXPECT_EQ(asked, 3);
}

// Only what the child spends stops it, never the clock: a reading that
// waits long (a busy machine once had a valid 41 MB sheet refused after
// 90 s of which the child used 3.5 s) reads, one past its processor time or
// its memory is refused saying which. Stand-ins take the sheet's place.
TEST(BoundedChild, OnlyProcessorTimeAndMemoryStopAReading) {
    const QList<QStringList> sheet = {{u"商品名称"_s}, {u"诺基亚"_s}};
    const QString path = u"/tmp/商品.xls"_s;
    const QString advice =
        u"请用Excel打开这个文件检查是否完好，或把数据分成几个较小的Excel文件后分别导入。"_s;
    const struct {
        const char* what;
        SheetReading read;
        QString refusal;
    } cases[] = {
        {"waits three seconds",
         [&](const SheetProgress&) {
             sleep(3);
             return sheet;
         },
         {}},
        {"computes past its second",
         [&](const SheetProgress&) {
             QElapsedTimer clock;
             clock.start();
             volatile double x = 0;
             while (clock.elapsed() < 30000)
                 x = x + 1;
             return sheet;
         },
         u"读取Excel文件〖/tmp/商品.xls〗用去的处理器时间超过了1秒，已停止。"_s + advice},
        {"takes memory past 32 MB",
         [&](const SheetProgress&) {
             QList<QByteArray> kept;
             for (int i = 0; i < 2048; ++i)
                 kept << QByteArray(1 << 20, 'x');
             return sheet;
         },
         u"读取Excel文件〖/tmp/商品.xls〗所需的内存超过了32MB，已停止。"_s + advice},
    };
    SheetBounds bounds;
    bounds.cpuSeconds = 1;
    bounds.memoryBytes = qint64(32) << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        try {
            EXPECT_EQ(ReadInBoundedChild(path, c.read, bounds), sheet);
            EXPECT_TRUE(c.refusal.isEmpty()) << "not refused";
        } catch (const SheetReadOverLimit& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.refusal);
        }
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

// A reading past the memory it may have is stopped and says so with the
// limit, as the other bounds do (once only "cannot read", or "no sheet 1"):
// a thousand rows of 32 texts of a thousand characters, each kept.
TEST(SheetReaderMemory, AWorkbookNeedingMoreMemoryThanAllowedSaysTheLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"wide.xlsx"_s);
    {
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        const QByteArray text = QByteArray(1000, 'x');
        for (lxw_col_t c = 0; c < 32; ++c) {
            worksheet_write_string(sheet, 0, c, QByteArray::number(c).constData(), nullptr);
            for (lxw_row_t r = 1; r <= 1000; ++r)
                worksheet_write_string(sheet, r, c, text.constData(), nullptr);
        }
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    SheetBounds small;
    small.memoryBytes = qint64(32) << 20;
    try {
        ReadFirstSheetBounded(path, {}, small);
        ADD_FAILURE() << "read within 32 MB";
    } catch (const SheetReadOverLimit& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            u"读取Excel文件〖%1〗所需的内存超过了32MB，已停止。请用Excel打开"_s.arg(path)))
            << e.what();
    } catch (const std::runtime_error& e) {
        ADD_FAILURE() << e.what();
    }
    // With the memory it needs, it reads.
    const QList<QStringList> rows = ReadFirstSheetBounded(path).texts;
    ASSERT_EQ(rows.size(), 1001);
    EXPECT_EQ(rows[1000].size(), 32);
}

// Every committed fuzz input of the reader, in a child held to a time and
// a memory far below what the crafted shapes once took: each reads or is
// refused for its own reason, never stopped by a bound.
TEST(SheetReaderCorpus, EveryInputStaysWithinTimeAndMemory) {
    SheetBounds bounds;
    bounds.cpuSeconds = 20;
    bounds.memoryBytes = qint64(512) << 20;
    const QDir dir(SourceDir() + u"/tools/fuzz/corpus/sheetreader"_s);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        try {
            ReadFirstSheetBounded(dir.filePath(name), {}, bounds);
        } catch (const SheetReadOverLimit& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::runtime_error&) {
        }
    }
}

} // namespace
