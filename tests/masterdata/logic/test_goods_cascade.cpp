#include "masterdata/logic/goods.h"
#include "support/logic/support.h"

#include <QSet>

#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What a row of `code` holds in a copied column before the rename.
QString copied(const QString& code, const char16_t* column) {
    const QStringView c(column);
    if (c == u"spbh")
        return code;
    return code + (c == u"spmc" ? u"名"_s : c == u"peijian" ? u"配件"_s : c == u"dw" ? u"单位"_s : u"产地"_s);
}

// A goods item "OLD" with rows in every table that copies it, beside rows of
// another item "KEEP" that no rename of OLD may touch.
class GoodsCascadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().exec(u"insert into splb (id, pid, lb_name) values (2, 0, '手机')"_s);
        db().exec(
            u"insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, bxsj, lbmc, kcsl, jj, zjjj, zjjhrq, cbj) "
            u"values ('OLD', '旧名', 'JM', '充电器', '台', '深圳', 12, '手机', 7, 100, 90, '2024-01-02', 95.5)"_s);
        for (const GoodsCascadeStep& step : GoodsRenameCascade) {
            const QString t = QString::fromUtf16(step.table);
            for (const QString& code : {u"OLD"_s, u"KEEP"_s}) {
                QStringList columns;
                QVariantList values;
                for (const char16_t* c : step.columns) {
                    columns << QString::fromUtf16(c);
                    values << copied(code, c);
                }
                db().exec(u"insert into %1 (%2) values (%3)"_s.arg(
                              t, columns.join(u", "_s), QStringList(columns.size(), u"?"_s).join(u", "_s)),
                          values);
            }
        }
        for (const char* t : {"templssp", "temp_xsinfo", "kcxx_temp"})
            db().exec(u"insert into %1 (spbh, spmc) values ('OLD', '旧名')"_s.arg(QLatin1String(t)));
        grid().setTable(u"kcxx"_s);
        grid().open(u"select * from kcxx order by id"_s);
    }

    Db& db() { return program.db(); }
    DataSet& grid() { return *DM->FDQuery8; }

    static GoodsItem renamed() {
        GoodsItem item;
        item.spbh = u"NEW"_s;
        item.spmc = u"新名'引号"_s;
        item.pyjm = u"XM"_s;
        item.peijian = u"耳机"_s;
        item.dw = u"部"_s;
        item.cd = u"东莞"_s;
        item.lbmc = u"手机"_s;
        item.bxsj = 6;
        item.jj = Currency(120);
        item.sj = Currency(150);
        item.gdtc = Currency(5);
        return item;
    }

    // Every table of the cascade still holds OLD's rows as they were.
    void expectUntouched() {
        for (const GoodsCascadeStep& step : GoodsRenameCascade) {
            const QString t = QString::fromUtf16(step.table);
            EXPECT_EQ(db().count(u"select count(*) from %1 where spbh='OLD' and %2=?"_s.arg(
                                     t, QString::fromUtf16(step.columns.back())),
                                 {copied(u"OLD"_s, step.columns.back())}),
                      1)
                << t.toStdString();
            EXPECT_EQ(db().count(u"select count(*) from %1 where spbh='NEW'"_s.arg(t)), 0) << t.toStdString();
        }
        EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='OLD' and spmc='旧名'"_s), 1);
    }

    TempProgram program;
};

TEST_F(GoodsCascadeTest, CoversEveryTableThatCopiesAGoodsCode) {
    // The pick staging, the point-of-sale lines and the print copy are
    // working copies that are rebuilt, not records; the goods items' kept
    // sales totals follow their ledger rows by its triggers.
    QSet<QString> copying;
    for (const Row& t : db().query(u"select name from sqlite_master where type='table'"_s).rows) {
        const QString name = t.text(u"name");
        for (const Row& c : db().query(u"pragma table_info(%1)"_s.arg(name)).rows)
            if (c.text(u"name") == u"spbh"_s)
                copying << name;
    }
    for (const QString& skipped : {u"kcxx"_s, u"kcxx_temp"_s, u"templssp"_s, u"temp_xsinfo"_s, u"ygz_tc_sp"_s})
        copying.remove(skipped);
    QSet<QString> cascaded;
    for (const GoodsCascadeStep& step : GoodsRenameCascade)
        cascaded << QString::fromUtf16(step.table);
    EXPECT_EQ(cascaded, copying);
    EXPECT_EQ(std::size(GoodsRenameCascade), 19u);
}

TEST_F(GoodsCascadeTest, RenameMovesEveryCopyAndLeavesOtherItems) {
    ASSERT_EQ(EditGoods(grid(), renamed()), GoodsSave::Saved);
    for (const GoodsCascadeStep& step : GoodsRenameCascade) {
        const QString t = QString::fromUtf16(step.table);
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(db().count(u"select count(*) from %1 where spbh='OLD'"_s.arg(t)), 0);
        auto moved = db().first(u"select * from %1 where spbh='NEW'"_s.arg(t));
        ASSERT_TRUE(moved);
        auto kept = db().first(u"select * from %1 where spbh='KEEP'"_s.arg(t));
        ASSERT_TRUE(kept);
        const GoodsItem now = renamed();
        for (const char16_t* column : step.columns) {
            const QStringView c(column);
            const QString want = c == u"spbh"      ? now.spbh
                                 : c == u"spmc"    ? now.spmc
                                 : c == u"peijian" ? now.peijian
                                 : c == u"dw"      ? now.dw
                                                   : now.cd;
            EXPECT_EQ(moved->text(c), want) << c.toString().toStdString();
            EXPECT_EQ(kept->text(c), copied(u"KEEP"_s, column)) << c.toString().toStdString();
        }
    }
    for (const char* t : {"templssp", "temp_xsinfo", "kcxx_temp"})
        EXPECT_EQ(db().count(u"select count(*) from %1 where spbh='OLD'"_s.arg(QLatin1String(t))), 1) << t;

    auto item = db().first(u"select * from kcxx"_s);
    EXPECT_EQ(item->text(u"spbh"), u"NEW"_s);
    EXPECT_EQ(item->integer(u"bxsj"), 6);
    EXPECT_EQ(item->money(u"jj"), Currency(120));
    // Stock and purchase figures are not the dialog's.
    EXPECT_EQ(item->integer(u"kcsl"), 7);
    EXPECT_EQ(item->money(u"zjjj"), Currency(90));
    EXPECT_EQ(item->text(u"zjjhrq"), u"2024-01-02"_s);
    EXPECT_EQ(item->money(u"cbj"), Currency::fromRaw(955000));
    EXPECT_EQ(grid().currentRow().text(u"spbh"), u"NEW"_s);
    // The kept sales totals go with the ledger rows to the new code.
    EXPECT_EQ(db().count(u"select coalesce(sum(n),0) from ygz_tc_sp where spbh='OLD'"_s), 0);
    EXPECT_EQ(db().count(u"select coalesce(sum(n),0) from ygz_tc_sp where spbh='NEW'"_s), 1);
    EXPECT_EQ(db().count(u"select coalesce(sum(n),0) from ygz_tc_sp where spbh='KEEP'"_s), 1);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(GoodsCascadeTest, FailureMidCascadeLeavesEveryTableAsItWas) {
    // The repair orders (13th of 18) refuse the update.
    db().exec(u"create trigger fail_wxd before update on wxd begin select raise(abort, 'wxd locked'); end"_s);
    EXPECT_THROW(EditGoods(grid(), renamed()), DbError);
    expectUntouched();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(grid().state(), DataSet::State::Browse);
    EXPECT_EQ(grid().currentRow().text(u"spbh"), u"OLD"_s);

    // A second attempt starts again from the stored code.
    db().exec(u"drop trigger fail_wxd"_s);
    ASSERT_EQ(EditGoods(grid(), renamed()), GoodsSave::Saved);
    EXPECT_EQ(db().count(u"select count(*) from wxd where spbh='NEW'"_s), 1);
}

TEST_F(GoodsCascadeTest, FailureAtThePostRollsTheCascadeBack) {
    db().exec(
        u"create trigger fail_kcxx before update on kcxx begin select raise(abort, 'kcxx locked'); end"_s);
    EXPECT_THROW(EditGoods(grid(), renamed()), DbError);
    expectUntouched();
}

TEST_F(GoodsCascadeTest, TakenCodeIsRefusedBeforeAnythingChanges) {
    db().exec(u"insert into kcxx (spbh, spmc, lbmc) values ('NEW', '别的', '手机')"_s);
    EXPECT_EQ(EditGoods(grid(), renamed()), GoodsSave::Duplicate);
    expectUntouched();
    EXPECT_FALSE(db().inTransaction());
}

// Another computer adds the same code while this one is checking for it:
// the check waits for that save, finds the code taken and adds nothing.
TEST_F(GoodsCascadeTest, ACodeAddedMeanwhileOnAnotherComputerIsRefused) {
    const auto other = db().another();
    auto saving = std::make_unique<Transaction>(*other);
    other->exec(u"insert into kcxx (spbh, spmc, lbmc) values ('NEW', '别的', '手机')"_s);
    const auto own = db().another();
    GoodsSave result = GoodsSave::Saved;
    std::thread adding([&] {
        DataSet goods(*own);
        goods.setTable(u"kcxx"_s);
        goods.open(u"select * from kcxx order by id"_s);
        result = AddGoods(goods, renamed());
    });
    // Long enough for the check to run and wait on the other save.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    saving->commit();
    adding.join();
    EXPECT_EQ(result, GoodsSave::Duplicate);
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='NEW'"_s), 1);
}

} // namespace
