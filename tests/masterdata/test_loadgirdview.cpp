#include "kit/grid/datagrid.h"
#include "kit/ui/widgets.h"
#include "masterdata/frmspzl.h"
#include "masterdata/goodsgridview.h"
#include "support/support.h"

#include <QAction>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

class GoodsGridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().exec(
            u"insert into kcxx (spbh, spmc, bxsj, kcsl, sj, sjtc) values ('SP001', '诺基亚', 6, 3, 1500, 1.5)"_s);
        db().exec(
            u"insert into kcxx (spbh, spmc, bxsj, kcsl, sj, sjtc) values ('SP002', '华为', 12, 4, 2500, 0)"_s);
        data.setTable(u"kcxx"_s);
        data.open(AllGoodsSql());
        SetupGoodsGrid(grid);
        grid.setDataSet(&data);
    }
    Db& db() { return program.db(); }
    QStringList fields() const {
        QStringList out;
        for (const GridColumn& c : grid.columns())
            out << c.field;
        return out;
    }

    TempProgram program;
    MsgScript msgs;
    DataSet data{program.db()};
    DataGrid grid;
};

} // namespace

// The stored layout reversed, three rows hidden, one caption and width
// changed: positions, captions, widths and visibility follow the rows, the
// alignment and format follow the field, hidden columns keep their field.
TEST_F(GoodsGridLayoutTest, AppliesAShuffledPartlyHiddenLayout) {
    db().execScript(uR"(
        update fieldshow set index_id = 18 - index_id;
        update fieldshow set is_show = 0 where field_name in ('peijian', 'cd', 'kcxx');
        update fieldshow set f_name = '零售价', f_width = 95 where field_name = 'sj';
    )"_s);
    LoadGirdView(grid);
    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();

    const QList<GridColumn>& c = grid.columns();
    ASSERT_EQ(c.size(), 19);
    // Reversed, except where a hidden row left the design field in place:
    // cd at 4, kcxx at 14, sjtc at 16.
    EXPECT_EQ(fields(), (QStringList{u"bz"_s, u"lrtc"_s, u"sjtc"_s, u"gdtc"_s, u"cd"_s, u"kcsx"_s, u"cbj"_s,
                                     u"zjjhrq"_s, u"zjjj"_s, u"pfj"_s, u"sj"_s, u"jj"_s, u"kcsl"_s, u"bxsj"_s,
                                     u"kcxx"_s, u"dw"_s, u"sjtc"_s, u"spmc"_s, u"spbh"_s}));
    for (int hidden : {4, 14, 16})
        EXPECT_FALSE(grid.isColumnVisible(hidden)) << hidden;
    EXPECT_EQ(grid.visibleColumns().size(), 16);
    EXPECT_EQ(c[4].title, u"产地"_s); // a hidden column keeps its design title
    EXPECT_EQ(c[0].title, u"   备注"_s);
    EXPECT_EQ(c[0].alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(c[10].title, u"零售价"_s);
    EXPECT_EQ(grid.columnWidth(10), Scaled(95));
    EXPECT_EQ(c[17].alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(c[18].alignment, Qt::AlignCenter);
    EXPECT_EQ(c[18].width, 80);

    // Formats went with their fields.
    EXPECT_EQ(grid.cellText(0, 13), u"6个月"_s);
    EXPECT_EQ(grid.cellText(0, 10), u"1500.00"_s);
    EXPECT_EQ(grid.cellText(0, 2), u"1.50%"_s);
    EXPECT_EQ(grid.cellText(0, 18), u"SP001"_s);
    // The footer: label and count by position, the stock total under kcsl.
    EXPECT_EQ(grid.footerText(0), u"合计："_s);
    EXPECT_EQ(grid.footerText(1), u"2"_s);
    EXPECT_EQ(grid.footerText(12), u"7"_s);
    EXPECT_EQ(grid.footerText(6), QString());
}

TEST_F(GoodsGridLayoutTest, ARowBeyondTheColumnsIsShownAfterTheOthersApply) {
    db().exec(u"update fieldshow set f_name='编号' where field_name='spbh'"_s);
    db().exec(u"insert into fieldshow (table_name, field_name, f_name, f_width, index_id, is_show) "
              u"values ('spzl', 'pyjm', '拼音', 60, 19, 1)"_s);
    LoadGirdView(grid);
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_EQ(grid.columns().size(), 19);
    EXPECT_EQ(grid.columns()[0].title, u"编号"_s);
}

// What the grid shows after columns are moved and resized and the layout is
// saved is what the next opening shows; hidden columns keep their rows.
TEST_F(GoodsGridLayoutTest, SavedWidthsAndOrderComeBack) {
    db().exec(u"update fieldshow set is_show=0 where field_name='cd'"_s);
    {
        Tfrmspzl catalogue;
        catalogue.show();
        Settle();
        DataGrid* g = catalogue.grid();
        QHeaderView* header = g->horizontalHeader();
        header->moveSection(header->visualIndex(1), 0); // spmc first
        header->resizeSection(8, Scaled(120));          // sj wider
        for (QAction* a : g->actions())
            if (a->objectName() == u"N_SaveGrid")
                a->trigger();
        EXPECT_EQ(msgs.texts(), QStringList{u"商品资料表格属性保存成功！"_s});
        catalogue.close();
    }
    EXPECT_EQ(db().scalar(u"select index_id from fieldshow where field_name='cd'"_s).toInt(), 4);
    EXPECT_EQ(db().scalar(u"select f_width from fieldshow where field_name='sj'"_s).toInt(), 120);

    LoadGirdView(grid);
    const QStringList f = fields();
    EXPECT_EQ(f.mid(0, 3), (QStringList{u"spmc"_s, u"spbh"_s, u"peijian"_s}));
    EXPECT_EQ(grid.columns()[0].title, u"商品名称"_s);
    EXPECT_EQ(grid.columnWidth(8), Scaled(120));
    EXPECT_EQ(f[8], u"sj"_s);
}
