#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "masterdata/frmspzl_chinfo.h"
#include "support/logic/pgserver.h"
#include "support/support.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Phone P1 has two handsets in 总仓 and one in 分仓, none in 东仓; a serial
// of P1 lies in a warehouse that is no longer listed.
class SerialViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.db().execScript(uR"(
            insert into ckxx (ckmc, pyjm, fzr, lxdh) values ('总仓', 'ZC', '王', '123'), ('分仓', 'FC', '', ''),
                ('东仓', 'DC', '', '');
            insert into spch (spbh, spmc, peijian, dw, ys, cd, ch_id, ck) values
                ('P1', '手机甲', '充电器', '台', '黑', '深圳', 'A1', '总仓'),
                ('P1', '手机甲', '充电器', '台', '白', '深圳', 'A2', '分仓'),
                ('P1', '手机甲', '充电器', '台', '黑', '深圳', 'A3', '总仓'),
                ('P1', '手机甲', '充电器', '台', '黑', '深圳', 'A4', '旧仓'),
                ('P2', '手机乙', '', '台', '红', '', 'B1', '东仓');
        )"_s);
    }

    QString text(const QString& name) { return Find<QLabel>(&viewer, name)->text(); }
    QString serials() { return Find<QPlainTextEdit>(&viewer, u"MeoCh"_s)->toPlainText(); }

    TempProgram program;
    MsgScript messages;
    Tfrmspzl_chinfo viewer;
};

TEST_F(SerialViewerTest, ListsEveryWarehouseAndTheSerialsOfTheOneSelected) {
    Find<QLabel>(&viewer, u"Lblspbh"_s)->setText(u"P1"_s);
    Find<QLabel>(&viewer, u"Lblkcsl"_s)->setText(u"9"_s);
    viewer.show();
    Settle();

    EXPECT_EQ(viewer.windowTitle(), u"查看手机串号信息"_s);
    EXPECT_EQ(text(u"Lblspmc"_s), u"手机甲"_s);
    EXPECT_EQ(text(u"Lblpeijian"_s), u"充电器"_s);
    EXPECT_EQ(text(u"Lblys"_s), u"黑"_s);
    EXPECT_EQ(text(u"Lblkcsl"_s), u"9"_s);
    DataSet& list = *DM->FDQuery1;
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.row(0).text(u"ckmc"), u"总仓"_s);
    EXPECT_EQ(list.row(0).integer(u"sl"), 2);
    EXPECT_EQ(list.row(0).text(u"fzr"), u"王"_s);
    EXPECT_EQ(list.row(1).integer(u"sl"), 1);
    EXPECT_EQ(list.row(2).integer(u"sl"), 0);
    EXPECT_EQ(serials(), u"A1\nA3"_s);
    EXPECT_EQ(text(u"Lblch_count"_s), u"数量：2"_s);

    list.setCurrent(2);
    EXPECT_EQ(serials(), QString());
    EXPECT_EQ(text(u"Lblch_count"_s), u"数量：0"_s);
    list.setCurrent(1);
    EXPECT_EQ(serials(), u"A2"_s);

    viewer.close();
    EXPECT_FALSE(list.isOpen());
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Another computer commits while the viewer opens, longer than the viewer
// waits: it says that nothing was read, and its warehouse grid shows none of
// the rows another window left in the dataset.
TEST_F(SerialViewerTest, AReadingThatGivesUpShowsNoOtherWindowsRows) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's locks: on a server a save holds no reading off";
    DM->FDQuery1->open(
        u"with recursive n(i) as (select 1 union all select i+1 from n where i<4533) select i as ckmc from n"_s);
    Db other(program.dbPath(), DatabasePassword());
    other.exec(u"BEGIN EXCLUSIVE"_s);
    const WaitAtMost brief(program.db(), 100);
    Find<QLabel>(&viewer, u"Lblspbh"_s)->setText(u"P1"_s);
    viewer.show();
    Settle();
    EXPECT_EQ(messages.texts(), QStringList{BusyTexts::Reading});
    EXPECT_EQ(Find<QAbstractItemView>(&viewer, u"DBGridEh1"_s)->model()->rowCount(), 0);
    other.exec(u"ROLLBACK"_s);
}

} // namespace
