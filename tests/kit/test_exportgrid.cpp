/*
 * Exports a real DataGrid over a small database with ExportGridToExcel, then reads the workbook
 * back to check cells, styles and widths. The save dialog and the file opener are replaced by
 * callbacks that record what they were given, and MsgScript records the message boxes and supplies
 * the answers. A test therefore sets up data, the chosen path and the scripted answers first, runs
 * the export, and looks at the result, the boxes and the file. The later tests cover refusals,
 * failed writes and figures that a number cell cannot hold exactly.
 */
#include "kit/xlsxread.h"

#include "support/logic/filesizelimit.h"

#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/xlsx/exportgrid.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A grid of three columns, the middle one hidden, over rows of text,
// numbers and a null; the save dialog answers with a file in a temp folder.
class ExportTest : public ::testing::Test {
public:
    void SetUp() override {
        setProgramDir(dir.path());
        db = std::make_unique<Db>(dir.path() + QStringLiteral("/e.db"), QStringLiteral("pw"),
                                  Db::Mode::Create);
        db->execScript(QStringLiteral(
            "create table t (id integer primary key, mc text, bz text, je real, sl integer);"
            "insert into t (mc, bz, je, sl) values ('红色','甲',12.5,3),('O''Neil 蓝',null,null,0),"
            "('0012','丙',-0.25,100000);"));
        ds = std::make_unique<DataSet>(*db);
        ds->open(QStringLiteral("select id,mc,bz,je,sl from t order by id"));
        // Grid indexes are 0 mc, 1 bz (hidden), 2 je and 3 sl. The sheet leaves bz out, so there
        // je is column 1 and sl is column 2. The id is in the data but not in the grid.
        grid.setColumns({
            {u"mc"_s, u"名称"_s, 120},
            {u"bz"_s, u"备注"_s, 90, Qt::AlignLeft, {}, {}, false},
            {u"je"_s, u"金额"_s, 80, Qt::AlignRight, u"###0.00"_s},
            {u"sl"_s, u"数量"_s, 60},
        });
        grid.setDataSet(ds.get());
        // An empty answer from this callback stands for a cancelled dialog.
        setSaveFileChooser([this](QWidget*, const QString& folder, const QString& fileName) {
            offeredFolder = folder;
            offeredName = fileName;
            return chosen;
        });
        setExportFileOpener([this](const QString& path) { opened << path; });
    }
    // Both callbacks capture this fixture and outlive it unless cleared, so a later export would
    // call into a destroyed object.
    void TearDown() override {
        setSaveFileChooser({});
        setExportFileOpener({});
        setProgramDir(QString());
    }

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<DataSet> ds;
    // The grid keeps a plain pointer to ds. Being declared after ds and db, it is destroyed before
    // them, and dir goes last.
    DataGrid grid;
    QString chosen = dir.path() + QStringLiteral("/out.xlsx");
    QString offeredFolder, offeredName;
    QStringList opened;
    // The first text is the message for a list without rows, the other is the file name offered in
    // the dialog, and 20 is the number of pixels added to each column's width.
    GridExport options{u"表格内没有要导出的数据！"_s, {}, false, u"颜色信息资料"_s, 20};
};

TEST_F(ExportTest, WritesVisibleColumnsUnderBoldTitlesWithNumbersAsNumbers) {
    MsgScript msgs;
    msgs.answer(Msg::Answer::No);
    // Sorts by mc ascending, which turns the id order 红色, O'Neil 蓝, 0012 into the reverse.
    grid.titleClicked(0, false); // the sheet follows the grid's order
    ds->setCurrent(1);
    ASSERT_TRUE(ExportGridToExcel(grid, options));

    EXPECT_EQ(offeredFolder, dir.path() + QStringLiteral("/Excel"));
    EXPECT_EQ(offeredName, u"颜色信息资料"_s);
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"数据导出成功！现在要打开查看吗？"_s);
    EXPECT_EQ(msgs.last().caption, u"提示"_s);
    EXPECT_EQ(msgs.last().buttons, Msg::Buttons::YesNo);
    EXPECT_TRUE(opened.isEmpty()); // No leaves it written and unopened
    // The export has to visit all the rows, yet the current row must be where the user left it.
    EXPECT_EQ(ds->current(), 1);

    XlsxSheet s = ReadXlsx(chosen);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.columns, 3);
    EXPECT_EQ(s.row(0), (QStringList{u"名称"_s, u"金额"_s, u"数量"_s}));
    EXPECT_EQ(s.row(1), (QStringList{u"0012"_s, u"-0.25"_s, u"100000"_s}));
    // A null amount becomes an empty cell, while a stored zero is written as 0.
    EXPECT_EQ(s.row(2), (QStringList{u"O'Neil 蓝"_s, QString(), u"0"_s}));
    EXPECT_EQ(s.row(3), (QStringList{u"红色"_s, u"12.5"_s, u"3"_s}));
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(s.cell(c, 0).bold) << c;
        EXPECT_FALSE(s.cell(c, 1).bold) << c;
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(s.cell(c, r).bordered) << c << "," << r;
    }
    EXPECT_FALSE(s.cell(0, 1).number); // a text of digits stays text
    EXPECT_TRUE(s.cell(1, 1).number);
    EXPECT_TRUE(s.cell(2, 1).number);
    // Widths in pixels: the grid's plus the addend (Excel counts 7 pixels a character).
    EXPECT_NEAR(s.widths.value(0) * 7, 120 + 20, 7);
    // Sheet column 1 takes its width from je, 80 + 20 = 100 pixels. The hidden column's 90 + 20 =
    // 110 would fall outside the tolerance of 7, which is one character.
    EXPECT_NEAR(s.widths.value(1) * 7, 80 + 20, 7);
    EXPECT_NEAR(s.widths.value(2) * 7, 60 + 20, 7);
}

TEST_F(ExportTest, YesOpensTheFileAndAnEmptyNameOffersTheFirstTitle) {
    // No answer is scripted here, and the question about opening then counts as Yes.
    MsgScript msgs;
    options.fileName.clear();
    ASSERT_TRUE(ExportGridToExcel(grid, options));
    EXPECT_EQ(offeredName, u"名称"_s);
    EXPECT_EQ(opened, QStringList{chosen});
}

TEST_F(ExportTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(ExportTest&)> setup;
        QString message;
        QString caption;
        Msg::Icon icon;
    };
    const Case cases[] = {
        {"empty list", [](ExportTest& t) { t.ds->open(u"select id,mc,bz,je,sl from t where 0"_s); },
         u"表格内没有要导出的数据！"_s, u"提示"_s, Msg::Icon::Information},
        {"closed list", [](ExportTest& t) { t.ds->close(); }, u"表格内没有要导出的数据！"_s, u"提示"_s,
         Msg::Icon::Information},
        {"no visible column",
         [](ExportTest& t) {
             for (int c = 0; c < 4; ++c)
                 t.grid.setColumnVisible(c, false);
         },
         u"表格内没有要导出的字段！"_s, u"提醒"_s, Msg::Icon::Warning},
        {"cancelled", [](ExportTest& t) { t.chosen.clear(); }, QString(), QString(), Msg::Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case may leave the list empty or closed, the columns hidden or the path cleared, so
        // all of these are put back before the next one.
        ds->open(u"select id,mc,bz,je,sl from t order by id"_s);
        for (int col : {0, 2, 3})
            grid.setColumnVisible(col, true);
        chosen = dir.path() + QStringLiteral("/out.xlsx");
        MsgScript msgs;
        c.setup(*this);
        // The dialog callback always receives a name in these cases, so a name still empty after
        // the export proves that the dialog was not reached.
        offeredName.clear();
        EXPECT_FALSE(ExportGridToExcel(grid, options));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(msgs.shown().isEmpty());
        } else {
            ASSERT_EQ(msgs.shown().size(), 1);
            EXPECT_EQ(msgs.last().text, c.message);
            EXPECT_EQ(msgs.last().caption, c.caption);
            EXPECT_EQ(msgs.last().icon, c.icon);
            EXPECT_TRUE(offeredName.isEmpty()); // no save dialog
        }
        // The path is spelled out because the cancelled case has emptied chosen.
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/out.xlsx")));
    }
}

TEST_F(ExportTest, ConfirmationComesBeforeTheDialogAndNoStops) {
    MsgScript msgs;
    msgs.answer(Msg::Answer::No);
    options.confirmQuestion = u"确实要导出库存报警商品数据到EXCEL文件吗？"_s;
    EXPECT_FALSE(ExportGridToExcel(grid, options));
    // The confirmation is the only box: after No there is neither a success nor an error message.
    EXPECT_EQ(msgs.texts(), QStringList{options.confirmQuestion});
    EXPECT_TRUE(offeredName.isEmpty());
}

TEST_F(ExportTest, AWriteErrorIsShown) {
    MsgScript msgs;
    chosen = dir.path() + QStringLiteral("/no/such/folder/out.xlsx");
    EXPECT_FALSE(ExportGridToExcel(grid, options));
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_EQ(msgs.last().text, u"无法保存Excel文件“%1”：文件夹不存在。"_s.arg(chosen));
    // Painting must be on again after a failure too, or the grid would stay frozen on screen.
    EXPECT_TRUE(grid.updatesEnabled());
}

// An unreadable file gives an empty array, so callers must check the size before taking two equal
// results as proof.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook that cannot be written whole is never called a success: the
// reason is said in Chinese and the workbook exported before stays as it was.
TEST_F(ExportTest, AFailedWriteKeepsTheEarlierWorkbookAndSaysWhy) {
    // Random text keeps the file large even when compressed: 64 hex digits hold 32 random bytes,
    // so 3000 rows need about 96000 bytes, above the largest limit of 66 * 1024 = 67584.
    db->execScript(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
        "insert into t (mc, bz, je, sl) select hex(randomblob(32)), null, i * 1.25, i from n;"));
    ds->open(QStringLiteral("select id,mc,bz,je,sl from t order by id"));
    {
        MsgScript msgs;
        msgs.answer(Msg::Answer::No);
        ASSERT_TRUE(ExportGridToExcel(grid, options));
    }
    const QByteArray before = bytesOf(chosen);
    // If the workbook were smaller than the largest limit, that case would succeed and test
    // nothing.
    ASSERT_GT(before.size(), 66 * 1024);

    struct Case {
        const char* what;
        std::function<void()> harm;   // done before the export
        std::function<void()> repair; // undone after it
        QString reason;
    };
    // Declared outside the cases because one callback creates the limit and another removes it.
    std::unique_ptr<FileSizeLimit> limit;
    const Case cases[] = {
        {"8 KB limit", [&] { limit = std::make_unique<FileSizeLimit>(8 * 1024); }, [&] { limit.reset(); },
         u"文件超出了系统允许的大小"_s},
        {"40 KB limit", [&] { limit = std::make_unique<FileSizeLimit>(40 * 1024); }, [&] { limit.reset(); },
         u"文件超出了系统允许的大小"_s},
        {"66 KB limit", [&] { limit = std::make_unique<FileSizeLimit>(66 * 1024); }, [&] { limit.reset(); },
         u"文件超出了系统允许的大小"_s},
        {"read-only workbook",
         [&] { QFile::setPermissions(chosen, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); },
         [&] { QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup); },
         u"文件是只读的"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MsgScript msgs;
        c.harm();
        const bool written = ExportGridToExcel(grid, options);
        // Repaired before any check, since the limit would also apply to other files the process
        // writes, and a failing ASSERT leaves the test at once.
        c.repair();
        EXPECT_FALSE(written);
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
        EXPECT_TRUE(msgs.last().text.startsWith(u"无法保存Excel文件“%1”："_s.arg(chosen)))
            << msgs.last().text.toStdString();
        EXPECT_TRUE(msgs.last().text.contains(c.reason)) << msgs.last().text.toStdString();
        EXPECT_EQ(bytesOf(chosen), before);
        // The pattern would also match a partial file left beside the workbook under a name that
        // begins with out.xlsx.
        EXPECT_EQ(QDir(dir.path()).entryList({u"out.xlsx*"_s}, QDir::Files), QStringList{u"out.xlsx"_s});
    }
    // The export writes beside the workbook and uses no temporary folder.
    qputenv("TMPDIR", QFile::encodeName(dir.path() + u"/no/such/folder"_s));
    MsgScript msgs;
    msgs.answer(Msg::Answer::No);
    const bool written = ExportGridToExcel(grid, options);
    // Unset before the checks, so that nothing later looks for its temporary folder in a place
    // that does not exist.
    qunsetenv("TMPDIR");
    EXPECT_TRUE(written);
    // Three rows from SetUp, the 3000 added ones and the title row.
    EXPECT_EQ(ReadXlsx(chosen).rows, 3 + 3000 + 1);
}

// Amounts read back from REAL columns and sums carry binary residue; the
// sheet holds the four places they are.
TEST_F(ExportTest, MoneyIsWrittenAsItsFourPlaces) {
    db->execScript(QStringLiteral("delete from t;"
                                  "insert into t (mc, je, sl) values ('a', 604.8492999999999, 1),"
                                  "('b', 25213.52740000001, 2), ('c', 7.400000000000001, 3),"
                                  "('d', 9274935.6212, 4);"));
    ds->open(QStringLiteral("select id,mc,bz,je,sl from t order by id"));
    MsgScript msgs;
    msgs.answer(Msg::Answer::No);
    ASSERT_TRUE(ExportGridToExcel(grid, options));
    // Looks at the raw XML because the digits as stored are what matters: 604.8492999999999 must
    // be written as 604.8493, and 7.400000000000001 as 7.4 without padding zeros.
    const QByteArray sheet = ReadZipEntry(chosen, "xl/worksheets/sheet1.xml");
    for (const char* v : {"<v>604.8493</v>", "<v>25213.5274</v>", "<v>7.4</v>", "<v>9274935.6212</v>"})
        EXPECT_TRUE(sheet.contains(v)) << v;
    const XlsxSheet s = ReadXlsx(chosen);
    EXPECT_TRUE(s.cell(1, 1).number);
}

// A number cell holds a double. A sum past what a double keeps to four
// places (1144571466373.305) would read back off by a ten-thousandth in any
// spreadsheet, and a spreadsheet keeps fifteen digits of a whole number (a
// stock limit typed or imported as 12345678901234567): the sheet holds such a
// figure exactly, as text; figures within it stay numbers.
TEST_F(ExportTest, AFigurePastWhatANumberCellHoldsIsWrittenAsItsExactFigure) {
    struct Cell {
        const char* text;
        bool number;
    };
    // The money limit is 2^39 = 549755813888. From there on, neighbouring doubles lie 2^-13, about
    // 0.00012, apart, which is wider than one ten-thousandth; just below it they lie about 0.00006
    // apart. So 549755813887.9999 stays a number, while the sum of -549755813887.9999 and -0.0001
    // reaches the limit and becomes text. For whole numbers, fifteen nines are still a number and
    // seventeen digits are text.
    const struct {
        const char* what;
        // Each select returns the same field names as SetUp's query, so the grid's columns still
        // find their data.
        QString rows, select;
        // Counted in the sheet, not in the grid: 1 is je and 2 is sl.
        int column;
        QList<Cell> cells;
    } cases[] = {
        {"money sums",
         u"insert into t (mc, je, sl) values ('a', 381523822124.435, 1), ('a', 381523822124.435, 1),"
         "('a', 381523822124.435, 1), ('b', -549755813887.9999, 1), ('b', -0.0001, 1),"
         "('c', 549755813887.9999, 1);"_s,
         u"select min(id) as id, mc, null as bz, money_sum(je) as je, sum(sl) as sl from t "
         "group by mc order by mc"_s,
         1,
         {{"1144571466373.305", false}, {"-549755813888", false}, {"549755813887.9999", true}}},
        {"whole numbers",
         u"insert into t (mc, sl) values ('a', 12345678901234567), ('b', -9223372036854775807),"
         "('c', 999999999999999), ('d', -999999999999999);"_s,
         u"select id,mc,bz,je,sl from t order by id"_s,
         2,
         {{"12345678901234567", false},
          {"-9223372036854775807", false},
          {"999999999999999", true},
          {"-999999999999999", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->execScript(u"delete from t;"_s + c.rows);
        ds->open(c.select);
        MsgScript msgs;
        msgs.answer(Msg::Answer::No);
        ASSERT_TRUE(ExportGridToExcel(grid, options));
        const XlsxSheet s = ReadXlsx(chosen);
        // Cells are listed in the order of the select, and r + 1 skips the title row.
        for (int r = 0; r < c.cells.size(); ++r) {
            EXPECT_EQ(s.cell(c.column, r + 1).text, QString::fromLatin1(c.cells[r].text)) << r;
            EXPECT_EQ(s.cell(c.column, r + 1).number, c.cells[r].number) << r;
        }
    }
}

} // namespace
