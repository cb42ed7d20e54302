// The settings row: every read goes to the database, writes land in the
// first row only, and a column name never reaches SQL unless it is one of
// the row's own.
#include "app/logic/dm.h"
#include "app/logic/password.h"
#include "app/logic/settings.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

class Settings : public ::testing::Test {
protected:
    TempProgram tp;
};

TEST_F(Settings, WritesAreSeenByTheNextRead) {
    struct Case {
        QString column;
        QVariant written;
        QVariant read;
    };
    const Case cases[] = {
        {u"gs_name"_s, u"晴岩通讯 O'Neil 店"_s, u"晴岩通讯 O'Neil 店"_s},
        {u"spbh_len"_s, 8, 8},
        {u"back_hint"_s, true, 1},
        {u"Sellxyinfo"_s, u"第一行\n第二行"_s, u"第一行\n第二行"_s},
        {u"LastBackDate"_s, QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        WriteBaseSet(tp.db(), c.column, c.written);
        QVariant v = ReadBaseSet(tp.db(), c.column);
        EXPECT_EQ(v.isNull(), c.read.isNull());
        if (!c.read.isNull()) {
            EXPECT_EQ(v.toString(), c.read.toString());
        }
        std::optional<Row> row = ReadBaseSetRow(tp.db());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value(c.column).toString(), c.read.toString());
    }
    EXPECT_TRUE(ReadBaseSetBool(tp.db(), u"back_hint"));
    EXPECT_EQ(ReadBaseSetInt(tp.db(), u"SPBH_LEN"), 8);

    // Nothing is held between reads: a change made behind the reader's back shows at once.
    tp.db().exec(u"update baseset set gs_name='另一家'"_s);
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"gs_name"), u"另一家"_s);
}

TEST_F(Settings, OnlyTheRowsOwnColumnsAreAccepted) {
    for (const QString& bad : {u"pass"_s, u"gs_name from baseset; --"_s, u""_s, u"id"_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(ReadBaseSet(tp.db(), bad), DbError);
        EXPECT_THROW(WriteBaseSet(tp.db(), bad, 1), DbError);
    }
}

TEST_F(Settings, FirstRowIsTheOneReadAndWritten) {
    tp.db().exec(u"insert into baseset (id, gs_name) values (7, '第二行')"_s);
    WriteBaseSet(tp.db(), u"gs_name", u"首行"_s);
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"gs_name"), u"首行"_s);
    EXPECT_EQ(tp.db().scalar(u"select gs_name from baseset where id=7"_s).toString(), u"第二行"_s);

    tp.db().exec(u"delete from baseset"_s);
    EXPECT_TRUE(ReadBaseSet(tp.db(), u"gs_name").isNull());
    EXPECT_FALSE(ReadBaseSetBool(tp.db(), u"searchdefault"));
    EXPECT_FALSE(ReadBaseSetRow(tp.db()));
    EXPECT_NO_THROW(WriteBaseSet(tp.db(), u"gs_name", u"无行"_s));
    EXPECT_EQ(tp.db().count(u"select count(*) from baseset"_s), 0);
}

// The shipped operator's password and the "no backup folder" marker are the
// same three digits: the login reminder and the backup window both rely on it.
TEST_F(Settings, ShippedRowsShareTheInitialPassword) {
    const QString initial = QString::fromUtf16(InitialPassword);
    EXPECT_EQ(initial.size(), 3);
    EXPECT_EQ(ReadBaseSetText(tp.db(), u"backpath"), initial);
    const QString stored =
        tp.db().scalar(u"select pass from operator where czy=?"_s, {u"系统管理员"_s}).toString();
    EXPECT_EQ(DecodePassword(stored, PasswordKeySetting()), initial);
}

} // namespace
