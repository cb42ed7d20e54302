// The goods import reads a workbook as the sheet shows it: codes with
// leading zeros, dates, the kept results of formulas, in .xlsx and in .xls,
// and beside each the number its cell holds; money with more than four
// decimals is refused, naming its row and column, never rounded, also where
// the sheet shows it rounded.
// The window reads only the goods columns, off its own thread, and the
// operator can stop a reading that takes long.
#include "app/pathchooser.h"
#include "kit/db/saverefused.h"
#include "kit/xlsx/sheetreader.h"
#include "masterdata/goodsadmin.h"
#include "masterdata/logic/goodsimport.h"
#include "support/support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// The sheet of tools/mk_formatted_cells.py (committed as .xls), built
// here as .xlsx: each cell a value with its number format, or a formula
// with the result a spreadsheet program keeps.
struct Cell {
    QString text; // a formula when it starts with "="
    double number = 0;
    const char* format = nullptr;
    bool isNumber = false;
};
Cell num(double v, const char* format = nullptr) {
    return {QString(), v, format, true};
}
Cell str(const QString& t) {
    return {t, 0, nullptr, false};
}
Cell formula(const QString& f, double result, const char* format = nullptr) {
    return {f, result, format, false};
}

const QStringList Header = {u"商品编号"_s,   u"商品名称"_s, u"类别名称"_s, u"预设进价"_s, u"预设售价"_s,
                            u"预设批发价"_s, u"库存上限"_s, u"库存下限"_s, u"备注"_s};

QList<QList<Cell>> formattedRows() {
    return {
        {num(123, "00000"), str(u"诺基亚"_s), str(u"手机"_s), formula(u"=100/1.13"_s, 100 / 1.13, "0.00"),
         num(12.34565), formula(u"=150*0.8"_s, 150 * 0.8), num(50), num(2, "0"), num(45413, "yyyy-mm-dd")},
        {num(7, "00000"), str(u"摩托罗拉"_s), str(u"手机"_s), num(12.34575), num(0.5, "0.00"),
         formula(u"=10/3"_s, 10.0 / 3), num(1234), num(3), num(45413, "m/d/yy")},
        {str(u"ABC"_s), str(u"三星"_s), str(u"手机"_s), str(u"5.00005"_s), str(u"5.00015"_s),
         num(100, "0.00"), num(10), num(1), num(0.5, "h:mm")},
    };
}

void writeXlsx(const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < Header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), Header[c].toUtf8().constData(), nullptr);
    const auto rows = formattedRows();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            lxw_format* format = nullptr;
            if (cell.format) {
                format = workbook_add_format(book);
                // The short date is the built-in format 14, which a
                // spreadsheet shows in the local way.
                if (qstrcmp(cell.format, "m/d/yy") == 0)
                    format_set_num_format_index(format, 14);
                else
                    format_set_num_format(format, cell.format);
            }
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            if (cell.isNumber)
                worksheet_write_number(sheet, row, col, cell.number, format);
            else if (cell.text.startsWith(u'='))
                worksheet_write_formula_num(sheet, row, col, cell.text.toUtf8().constData(), format,
                                            cell.number);
            else
                worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), format);
        }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

class GoodsImportSheets : public ::testing::Test {
protected:
    GoodsImportSheets() {
        db().exec(
            u"insert into splb (id, pid, lb_name, gdtc, sjtc, lrtc) values (100, 0, '手机', 5, 2.5, 1)"_s);
    }
    TempProgram tp;
    Db& db() { return tp.db(); }
    QTemporaryDir dir;
};

TEST_F(GoodsImportSheets, CellsReadAsTheSheetShowsThemInBothFormats) {
    const QString xlsx = dir.filePath(u"formatted.xlsx"_s);
    writeXlsx(xlsx);
    const QString xls = SourceDir() + u"/tests/masterdata/data/formatted_cells.xls"_s;
    const SheetRows shown = {
        Header,
        {u"00123"_s, u"诺基亚"_s, u"手机"_s, u"88.50"_s, u"12.34565"_s, u"120"_s, u"50"_s, u"2"_s,
         u"2024-05-01"_s},
        {u"00007"_s, u"摩托罗拉"_s, u"手机"_s, u"12.34575"_s, u"0.50"_s, u"3.33333333333333"_s, u"1234"_s,
         u"3"_s, u"2024/5/1"_s},
        {u"ABC"_s, u"三星"_s, u"手机"_s, u"5.00005"_s, u"5.00015"_s, u"100.00"_s, u"10"_s, u"1"_s,
         u"12:00"_s},
    };
    // Each number comes with the text it shows as, a formula's kept result too.
    const struct {
        int row, column;
        double number;
    } numbers[] = {{1, 0, 123},   {1, 3, 100 / 1.13}, {1, 4, 12.34565}, {1, 5, 120}, {1, 7, 2},
                   {1, 8, 45413}, {2, 3, 12.34575},   {2, 6, 1234},     {3, 5, 100}, {3, 8, 0.5}};
    for (const QString& file : {xlsx, xls}) {
        SCOPED_TRACE(file.toStdString());
        const SheetCells rows = ReadFirstSheetCells(file);
        EXPECT_EQ(rows.texts, shown);
        for (const auto& n : numbers)
            EXPECT_EQ(rows.number(n.row, n.column), n.number) << n.row << "," << n.column;
        for (int column : {1, 2, 3, 4})
            EXPECT_EQ(rows.number(3, column), std::nullopt) << "text in column " << column;
    }
}

TEST_F(GoodsImportSheets, MoneyPastFourDecimalsIsRefusedAndFormattedCellsAreStoredAsShown) {
    const QString xlsx = dir.filePath(u"formatted.xlsx"_s);
    writeXlsx(xlsx);
    const QString xls = SourceDir() + u"/tests/masterdata/data/formatted_cells.xls"_s;
    for (const QString& file : {xlsx, xls}) {
        SCOPED_TRACE(file.toStdString());
        db().exec(u"delete from kcxx"_s);
        SheetCells rows = ReadFirstSheetCells(file);
        auto refusal = [&] {
            try {
                ImportGoodsSheet(db(), rows);
            } catch (const SaveRefused& e) {
                return e.text();
            }
            return QString();
        };
        // Shown rounded to two decimals, the number itself is refused.
        EXPECT_EQ(
            refusal(),
            u"要导入的EXCEL数据中，第2行的预设进价“88.50”（单元格中的数值为“88.49557522123895”）"
            u"超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s);
        // The operator types the figures again in the sheet.
        auto retype = [&](int row, int column, double number, const QString& shown) {
            rows.texts[row][column] = shown;
            rows.setNumber(row, column, number);
        };
        retype(1, 3, 88.5, u"88.50"_s);
        EXPECT_EQ(refusal(),
                  u"要导入的EXCEL数据中，第3行的预设进价“12.34575”超过四位小数，本软件的金额只能记到0.0001，"
                  u"不能导入！请在表格中改为最多四位小数后再导入。"_s);
        EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), 0);
        retype(1, 4, 12.3456, u"12.3456"_s);
        retype(2, 3, 12.3458, u"12.3458"_s);
        retype(2, 5, 3.3333, u"3.3333"_s);
        rows.texts[3][3] = u"5"_s;
        rows.texts[3][4] = u"5.0002"_s;
        EXPECT_EQ(ImportGoodsSheet(db(), rows), 3);
        const Result stored = db().query(u"select spbh, jj, sj, pfj, kcsx, kcxx, bz from kcxx order by id"_s);
        QStringList got;
        for (const Row& r : stored.rows)
            got << QStringList{r.text(u"spbh"),
                               r.money(u"jj").toString(),
                               r.money(u"sj").toString(),
                               r.money(u"pfj").toString(),
                               r.text(u"kcsx"),
                               r.text(u"kcxx"),
                               r.text(u"bz")}
                       .join(u'|');
        EXPECT_EQ(got, (QStringList{
                           u"00123|88.5|12.3456|120|50|2|2024-05-01"_s,
                           u"00007|12.3458|0.5|3.3333|1234|3|2024/5/1"_s,
                           u"ABC|5|5.0002|100|10|1|12:00"_s,
                       }));
    }
}

// A text cell is imported as the sheet shows it in its format's text
// section (once without it: a code shown as SP77001 was imported as 77001);
// a formula the sheet keeps no result of is refused as what it is.
TEST_F(GoodsImportSheets, TextsAreImportedAsShownAndAFormulaWithoutAResultIsRefused) {
    const QString xlsx = dir.filePath(u"sections.xlsx"_s);
    lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* code = workbook_add_format(book);
    format_set_num_format(code, "\"SP\"@");
    lxw_format* name = workbook_add_format(book);
    format_set_num_format(name, "@\"型\"");
    const QStringList cells = {u"77001"_s, u"诺基亚"_s, u"手机"_s, u"100"_s, u"120"_s,
                               u"110"_s,   u"5"_s,      u"1"_s,    u"备注"_s};
    for (int c = 0; c < Header.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), Header[c].toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, 1, lxw_col_t(c), cells[c].toUtf8().constData(),
                               c == 0   ? code
                               : c == 1 ? name
                                        : nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_EQ(ImportGoodsSheet(db(), ReadFirstSheetCells(xlsx)), 1);
    const auto row = db().first(u"select spbh, spmc from kcxx"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"spbh"), u"SP77001"_s);
    EXPECT_EQ(row->text(u"spmc"), u"诺基亚型"_s);

    const SheetCells unworked =
        ReadFirstSheetCells(SourceDir() + u"/tools/fuzz/corpus/sheetreader/formula_without_result.xlsx"_s);
    EXPECT_EQ(unworked.unworked, (QList<QPoint>{{0, 1}, {1, 1}, {3, 1}}));
    EXPECT_EQ(CheckGoodsSheet(db(), unworked),
              u"要导入的EXCEL数据中，第2行的商品编号是公式，表格中没有保存它的计算结果，不能导入！"
              u"请用表格程序打开这个文件，重新计算并保存后再导入。"_s);
}

// Some programs write every formula with its result kept empty ("<v></v>")
// until a spreadsheet program works it out: such a cell holds no figure
// and no text, in a column that must be filled as in one that may be
// empty, and is refused naming its row and column (once a warranty was
// imported as 0, a remark blank and a price refused as empty).
TEST_F(GoodsImportSheets, AFormulaWithAnEmptyResultIsRefusedInEveryColumn) {
    const struct {
        const char* file;
        QPoint cell;
        QString column;
    } cases[] = {
        {"formula_empty_result_price.xlsx", {3, 1}, u"预设进价"_s},
        {"formula_empty_result_warranty.xlsx", {9, 1}, u"保修时间"_s},
        {"formula_empty_result_remark.xlsx", {8, 1}, u"备注"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const SheetCells rows =
            ReadFirstSheetCells(SourceDir() + u"/tools/fuzz/corpus/sheetreader/"_s + QLatin1String(c.file));
        EXPECT_EQ(rows.unworked, QList<QPoint>{c.cell});
        EXPECT_EQ(CheckGoodsSheet(db(), rows),
                  u"要导入的EXCEL数据中，第2行的%1是公式，表格中没有保存它的计算结果，不能导入！"
                  u"请用表格程序打开这个文件，重新计算并保存后再导入。"_s.arg(c.column));
    }
    // A text result kept empty is an empty text.
    const QString xlsx = dir.filePath(u"empty_text.xlsx"_s);
    lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList cells = {u"G1"_s, u"新机"_s, u"手机"_s, u"100"_s, u"120"_s, u"110"_s, u"5"_s, u"1"_s};
    for (int c = 0; c < Header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), Header[c].toUtf8().constData(), nullptr);
    for (int c = 0; c < cells.size(); ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
    worksheet_write_formula_str(sheet, 1, 8, "=\"\"", nullptr, "");
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const SheetCells rows = ReadFirstSheetCells(xlsx);
    EXPECT_EQ(rows.unworked, QList<QPoint>());
    EXPECT_EQ(ImportGoodsSheet(db(), rows), 1);
}

// The rule of tools/mk_long_texts.py: character i of a text.
QString longText(int length, int seed, bool wide) {
    QString out;
    for (int i = 0; i < length; ++i)
        out += wide ? QChar(char16_t(0x4E00 + (seed * 131 + qint64(i) * 7919) % 20000))
                    : QChar(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(seed + i) % 36]);
    return out;
}

// Texts longer than a record of an .xls go on in the records after it, the
// characters' width given again at each; every text reads whole.
TEST(XlsLongTexts, TextsOverSeveralRecordsReadWhole) {
    const SheetRows rows = ReadFirstSheet(SourceDir() + u"/tests/masterdata/data/long_texts.xls"_s);
    const struct {
        const char16_t* code;
        int length, seed;
        bool wide;
    } expected[] = {
        {u"L1", 12, 1, true},   {u"L2", 2000, 2, true}, {u"L3", 6000, 3, true},  {u"L4", 4000, 4, false},
        {u"L5", 8000, 5, true}, {u"L6", 5000, 6, true}, {u"L7", 7000, 7, false},
    };
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], (QStringList{u"商品编号"_s, u"商品名称"_s, u"备注"_s}));
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const auto& e = expected[r];
        ASSERT_EQ(rows[r + 1].size(), 3);
        EXPECT_EQ(rows[r + 1][0], QString::fromUtf16(e.code));
        const QString want = longText(e.length, e.seed, e.wide);
        const QString& got = rows[r + 1][2];
        EXPECT_EQ(got.size(), want.size());
        qsizetype differs = 0;
        while (differs < std::min(got.size(), want.size()) && got[differs] == want[differs])
            ++differs;
        EXPECT_EQ(differs, want.size()) << "first difference at character " << differs;
    }
}

// The import window over a temporary program, the path chooser answering
// with `path`.
class ImportWindow : public ::testing::Test {
protected:
    ImportWindow() {
        db().exec(
            u"insert into splb (id, pid, lb_name, gdtc, sjtc, lrtc) values (100, 0, '手机', 5, 2.5, 1)"_s);
        setPathChooser([this](QWidget*, const PathRequest&) { return path; });
        window.show();
    }
    ~ImportWindow() override { setPathChooser({}); }
    Db& db() { return tp.db(); }
    QLabel* count() { return Find<QLabel>(&window, u"Lblcount"_s); }
    // Presses the button; when a progress dialog shows meanwhile, `onProgress`
    // gets it.
    void press(const QString& button, const std::function<void(QProgressDialog&)>& onProgress = {}) {
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(w);
                    d && d->objectName() == u"SheetReadProgress"_s && d->isVisible() && onProgress) {
                    watch.stop();
                    // The list may hold windows that go while it runs.
                    onProgress(*d);
                    return;
                }
        });
        watch.start();
        Click(Find(&window, button));
    }
    TempProgram tp;
    MsgScript msgs;
    QTemporaryDir dir;
    QString path;
    Tfrmspzl_in_excel window;
};

// A goods sheet whose other columns run to the last one (XFD): the import
// reads the goods columns only; the rows count down to the last used one.
TEST_F(ImportWindow, OnlyTheGoodsColumnsAreRead) {
    path = dir.filePath(u"wide.xlsx"_s);
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList header = Header.mid(0, 8);
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 0, 16383, "杂项", nullptr);
    for (int r = 1; r <= 3; ++r) {
        const QStringList cells = {u"W%1"_s.arg(r), u"宽表%1"_s.arg(r), u"手机"_s, u"100"_s,
                                   u"120"_s,        u"110"_s,           u"5"_s,    u"1"_s};
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 16383, r, nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    press(u"BitBtn1"_s);
    EXPECT_EQ(count()->text(), u"3"_s);
    EXPECT_TRUE(count()->isVisible());
    press(u"Btnok"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"数据导入成功！本次共导入数据 3 条。"_s});
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh like 'W%'"_s), 3);
}

// A price or a whole number is the number its cell holds. Shown with
// grouping commas (a price also with a currency sign or unit) it is imported
// as held; shown as another figure (its sign hidden, rounded, scaled) it is
// refused naming both figures and what to change, as is a negative price
// however it is written.
TEST_F(ImportWindow, AFigureIsTheNumberItsCellHolds) {
    const QString below = u"小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s;
    const QString wholeFormat =
        u"，显示的不是实际的金额，不能导入！请在表格中把该单元格设为能显示全部数字的格式（如0.00##）后再导入。"_s;
    const QString wholeNumberFormat =
        u"，显示的不是实际的数值，不能导入！请在表格中把该单元格设为能显示全部数字的格式（如0）后再导入。"_s;
    enum { Cost = 3, Upper = 6, Lower = 7, Warranty = 8 };
    const struct {
        double price;
        const char* format;
        const char* text; // the cell holds this text instead of the number
        QString imported; // the figure stored, when the row is imported
        QString refusal;  // after "要导入的EXCEL数据中，第2行的" and the column
        int column = Cost;
    } cases[] = {
        {1234.5, "#,##0.00", nullptr, u"1234.5"_s, {}},
        {42, "\"¥\"#,##0.00", nullptr, u"42"_s, {}},
        {7, "0\" 元\"", nullptr, u"7"_s, {}},
        // Any currency's code is taken as its sign is (once refused).
        {12.5, "\"USD \"0.00", nullptr, u"12.5"_s, {}},
        {1234.5, "#,##0.00 [$USD]", nullptr, u"1234.5"_s, {}},
        {12.5, "[$€-407] #,##0.00", nullptr, u"12.5"_s, {}},
        {-5, "0;0", nullptr, {}, u"“5”（单元格中的数值为“-5”）"_s + below},
        {-0.00001, "0.00", nullptr, {}, u"“0.00”（单元格中的数值为“-0.00001”）"_s + below},
        {12345678, "0.0,,", nullptr, {}, u"显示为“12.3”，而单元格中的数值为“12345678”"_s + wholeFormat},
        {88.4955, "0.00_ ", nullptr, {}, u"显示为“88.50”，而单元格中的数值为“88.4955”"_s + wholeFormat},
        {2.675, "0.00", nullptr, {}, u"显示为“2.68”，而单元格中的数值为“2.675”"_s + wholeFormat},
        {1.23456,
         "0.00",
         nullptr,
         {},
         u"“1.23”（单元格中的数值为“1.23456”）超过四位小数，本软件的金额只能记到0.0001，不能导入！"
         u"请在表格中改为最多四位小数后再导入。"_s},
        {123456789012.3456,
         nullptr,
         nullptr,
         {},
         u"显示为“123456789012.346”，而单元格中的数值为“123456789012.3456”，显示的不是实际的金额，不能导入！"
         u"表格最多显示15位数字，请在表格中把该单元格设为文本格式，输入“123456789012.3456”后再导入。"_s},
        {-5, "0.00;(0.00)", nullptr, {}, u"“(5.00)”"_s + below},
        {-5, "0;\"−\"0", nullptr, {}, u"“−5”"_s + below},
        {-5, "0;\"－\"0", nullptr, {}, u"“－5”"_s + below},
        {-5, "0;0-", nullptr, {}, u"“5-”"_s + below},
        {0, nullptr, "(5.00)", {}, u"“(5.00)”"_s + below},
        {0, nullptr, "－5", {}, u"“－5”"_s + below},
        {0, nullptr, "−5", {}, u"“−5”"_s + below},
        {0, nullptr, "5-", {}, u"“5-”"_s + below},
        {1234, "#,##0", nullptr, u"1234"_s, {}, Upper},
        {2.6,
         "0",
         nullptr,
         {},
         u"“3”（单元格中的数值为“2.6”）带有小数，本软件的库存上限只能是整数，不能导入！请在表格中改为整数后再导入。"_s,
         Upper},
        {-5, "0;0", nullptr, {}, u"显示为“5”，而单元格中的数值为“-5”"_s + wholeNumberFormat, Lower},
        // A unit after the figure, as the goods are counted.
        {88.88, "0.00\"元/台\"", nullptr, u"88.88"_s, {}},
        {12, "0\" 台\"", nullptr, u"12"_s, {}, Upper},
        {12, "0\"个月\"", nullptr, u"12"_s, {}, Warranty},
        {12, "0\"万\"", nullptr, {}, u"显示为“12万”，而单元格中的数值为“12”"_s + wholeNumberFormat, Upper},
    };
    const QStringList header = Header.mid(0, 8) << u"保修时间"_s;
    const QStringList stored = {{}, {}, {}, u"jj"_s, {}, {}, u"kcsx"_s, u"kcxx"_s, u"bxsj"_s};
    int n = 0;
    for (const auto& c : cases) {
        const QString code = u"E%1"_s.arg(++n);
        SCOPED_TRACE(code.toStdString());
        path = dir.filePath(code + u".xlsx"_s);
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (int col = 0; col < header.size(); ++col)
            worksheet_write_string(sheet, 0, lxw_col_t(col), header[col].toUtf8().constData(), nullptr);
        const QStringList cells = {
            code, u"价格%1"_s.arg(n), u"手机"_s, u"100"_s, u"120"_s, u"110"_s, u"5"_s, u"1"_s, u"12"_s};
        for (int col = 0; col < cells.size(); ++col)
            if (col != c.column)
                worksheet_write_string(sheet, 1, lxw_col_t(col), cells[col].toUtf8().constData(), nullptr);
        lxw_format* format = nullptr;
        if (c.format) {
            format = workbook_add_format(book);
            format_set_num_format(format, c.format);
        }
        if (c.text)
            worksheet_write_string(sheet, 1, lxw_col_t(c.column), c.text, nullptr);
        else
            worksheet_write_number(sheet, 1, lxw_col_t(c.column), c.price, format);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

        msgs.clear();
        press(u"BitBtn1"_s);
        press(u"Btnok"_s);
        const auto row = db().first(u"select * from kcxx where spbh=?"_s, {code});
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(msgs.texts(), QStringList{u"数据导入成功！本次共导入数据 1 条。"_s});
            const QString column = stored[c.column];
            EXPECT_EQ(!row               ? QString()
                      : c.column == Cost ? row->money(column).toString()
                                         : QString::number(row->integer(column)),
                      c.imported);
        } else {
            EXPECT_EQ(msgs.texts(),
                      QStringList{u"要导入的EXCEL数据中，第2行的"_s + header[c.column] + c.refusal});
            EXPECT_FALSE(row);
        }
    }
}

TEST_F(ImportWindow, ACraftedSheetIsRefusedWithTheReason) {
    path = SourceDir() + u"/tools/fuzz/corpus/sheetreader/crafted_xlsx_shared_strings.xlsx"_s;
    press(u"BitBtn1"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"Excel文件〖%1〗中的共享文字超过1000000条，无法读取。"_s.arg(path)});
    EXPECT_FALSE(count()->isVisible());
}

// A reading that hangs (a pipe nobody writes) shows its progress and stops
// at the operator's word, with nothing said and nothing written.
TEST_F(ImportWindow, TheOperatorStopsAReadingThatHangs) {
    path = dir.filePath(u"never.xlsx"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const qint64 before = db().count(u"select count(*) from kcxx"_s);
    for (const QString& button : {u"BitBtn1"_s, u"Btnok"_s}) {
        SCOPED_TRACE(button.toStdString());
        bool shown = false;
        press(button, [&](QProgressDialog& d) {
            shown = true;
            EXPECT_EQ(d.windowTitle(), u"读取Excel文件"_s);
            d.cancel();
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(msgs.texts().isEmpty());
        EXPECT_FALSE(count()->isVisible());
    }
    EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), before);
}

} // namespace
