#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "kit/ui/msg.h"
#include "support/support.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Every handler shows what it caught the same way; the icon follows the kind.
TEST(MsgException, ShowsEachKindWithItsCaptionAndIcon) {
    struct Case {
        std::function<void()> fail;
        QString text, caption;
        Msg::Icon icon;
    };
    const Case cases[] = {
        {[] { throw SaveRefused(u"请选择供货商！"_s); }, u"请选择供货商！"_s, u"提示"_s, Msg::Icon::Information},
        {[] { throw SaveRefused(u"串号重复"_s, u"错误"_s, SaveRefused::Kind::Warning); }, u"串号重复"_s, u"错误"_s,
         Msg::Icon::Warning},
        {[] { throw SaveRefused(u"单号用完"_s, u"错误"_s, SaveRefused::Kind::Error); }, u"单号用完"_s, u"错误"_s,
         Msg::Icon::Error},
        {[] { throw DbError(u"no such table: 库存"_s); }, u"no such table: 库存"_s, u"错误"_s, Msg::Icon::Error},
        // Another computer saving past the busy timeout: said plainly, no statement.
        {[] { throw DbError(DbBusyText, 5, u"COMMIT"_s); }, DbBusyText, u"提示"_s, Msg::Icon::Warning},
        {[] { throw std::runtime_error("磁盘已满"); }, u"磁盘已满"_s, u"错误"_s, Msg::Icon::Error},
    };
    for (const Case& c : cases) {
        MsgScript msgs;
        EXPECT_FALSE(Msg::guard(c.fail));
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text, c.text);
        EXPECT_EQ(msgs.last().caption, c.caption);
        EXPECT_EQ(msgs.last().icon, c.icon);
    }
    MsgScript msgs;
    EXPECT_TRUE(Msg::guard([] {}));
    EXPECT_TRUE(msgs.shown().isEmpty());
}

// An action's own busy text names who held the file: a computer saving, or
// computers reading while the action waited to commit.
TEST(MsgException, ABusyActionSaysWhoHeldTheFileInItsOwnWords) {
    const struct {
        bool readers;
        QString text;
    } cases[] = {
        {false, u"另一台电脑正在保存数据，数据库忙，本单没有删除。请稍后再删除一次。"_s},
        {true, u"另一台电脑正在读取数据（查询、打印、备份或检查），数据库忙，本单没有删除。请稍后再删除一次。"_s},
    };
    for (const auto& c : cases) {
        MsgScript msgs;
        EXPECT_FALSE(
            Msg::guard(BusyTexts::Removal, [&] { throw DbError(DbBusyText, 5, u"COMMIT"_s, c.readers); }));
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text, c.text);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);
    }
}

// A save the full disk refused says, besides the cause, that it was not
// done and what lets it be done; the rows are as before the save.
TEST(MsgException, ASaveTheFullDiskRefusedSaysWhatToDo) {
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    db.execScript(u"create table t (id integer primary key, v text); insert into t (v) values ('a');"_s);
    db.exec(u"pragma max_page_count = "_s + QString::number(db.count(u"pragma page_count"_s)));
    MsgScript msgs;
    EXPECT_FALSE(Msg::guard([&] {
        Transaction t(db);
        db.exec(u"insert into t (v) select hex(randomblob(4000))"_s);
        t.commit();
    }));
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"写入数据失败：磁盘空间不足。刚才的操作没有完成，请腾出磁盘空间后再试一次。"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_EQ(db.count(u"select count(*) from t"_s), 1);
}

// The system's messages part their lines with carriage returns; the box
// shows them as line breaks, the one that came as a pair included.
TEST(MsgBox, CarriageReturnsBreakTheLines) {
    BoxTypist typist({u"\r"_s, u"\r"_s});
    Msg::info(u"数据恢复成功！\r\r已备份了一次数据"_s);
    Msg::error(u"无法写入\r\n请检查"_s);
    EXPECT_EQ(typist.texts(), (QStringList{u"数据恢复成功！\n\n已备份了一次数据"_s, u"无法写入\n请检查"_s}));
}

} // namespace
