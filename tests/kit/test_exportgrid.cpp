#include "kit/xlsxread.h"

#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/xlsx/exportgrid.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        grid.setColumns({
            {u"mc"_s, u"名称"_s, 120},
            {u"bz"_s, u"备注"_s, 90, Qt::AlignLeft, {}, {}, false},
            {u"je"_s, u"金额"_s, 80, Qt::AlignRight, u"###0.00"_s},
            {u"sl"_s, u"数量"_s, 60},
        });
        grid.setDataSet(ds.get());
        setSaveFileChooser([this](QWidget*, const QString& folder, const QString& fileName) {
            offeredFolder = folder;
            offeredName = fileName;
            return chosen;
        });
        setExportFileOpener([this](const QString& path) { opened << path; });
    }
    void TearDown() override {
        setSaveFileChooser({});
        setExportFileOpener({});
        setProgramDir(QString());
    }

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<DataSet> ds;
    DataGrid grid;
    QString chosen = dir.path() + QStringLiteral("/out.xlsx");
    QString offeredFolder, offeredName;
    QStringList opened;
    GridExport options{u"表格内没有要导出的数据！"_s, {}, false, u"颜色信息资料"_s, 20};
};

TEST_F(ExportTest, WritesVisibleColumnsUnderBoldTitlesWithNumbersAsNumbers) {
    MsgScript msgs;
    msgs.answer(Msg::Answer::No);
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
    EXPECT_EQ(ds->current(), 1);

    XlsxSheet s = ReadXlsx(chosen);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.columns, 3);
    EXPECT_EQ(s.row(0), (QStringList{u"名称"_s, u"金额"_s, u"数量"_s}));
    EXPECT_EQ(s.row(1), (QStringList{u"0012"_s, u"-0.25"_s, u"100000"_s}));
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
    EXPECT_NEAR(s.widths.value(1) * 7, 80 + 20, 7);
    EXPECT_NEAR(s.widths.value(2) * 7, 60 + 20, 7);
}

TEST_F(ExportTest, YesOpensTheFileAndAnEmptyNameOffersTheFirstTitle) {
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
        ds->open(u"select id,mc,bz,je,sl from t order by id"_s);
        for (int col : {0, 2, 3})
            grid.setColumnVisible(col, true);
        chosen = dir.path() + QStringLiteral("/out.xlsx");
        MsgScript msgs;
        c.setup(*this);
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
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/out.xlsx")));
    }
}

TEST_F(ExportTest, ConfirmationComesBeforeTheDialogAndNoStops) {
    MsgScript msgs;
    msgs.answer(Msg::Answer::No);
    options.confirmQuestion = u"确实要导出库存报警商品数据到EXCEL文件吗？"_s;
    EXPECT_FALSE(ExportGridToExcel(grid, options));
    EXPECT_EQ(msgs.texts(), QStringList{options.confirmQuestion});
    EXPECT_TRUE(offeredName.isEmpty());
}

TEST_F(ExportTest, AWriteErrorIsShown) {
    MsgScript msgs;
    chosen = dir.path() + QStringLiteral("/no/such/folder/out.xlsx");
    EXPECT_FALSE(ExportGridToExcel(grid, options));
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_TRUE(grid.updatesEnabled());
}

} // namespace
