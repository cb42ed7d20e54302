// Administration: rights written from the tree and read by the gate,
// operator maintenance, the manual backup, the restore and the
// initialisation of the database.
#include "app/logic/adminsettings.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/gate.h"
#include "app/logic/operators.h"
#include "app/logic/password.h"
#include "app/logic/settings.h"
#include "app/logic/signin.h"
#include "support/logic/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh fixture object and so a TempProgram of its own, and rows written by one
// test do not reach the next. CurrentOperator and PasswordKey live outside the fixture, so a test
// that depends on one of them sets it itself.
class Admin : public ::testing::Test {
protected:
    TempProgram tp;
    Db& db() { return tp.db(); }
    qint64 goodsCount() { return db().count(u"select count(*) from kcxx"_s); }
    // The code serves as both spbh and spmc, so a test can tell its rows apart by that one word.
    void addGoods(const QString& code) {
        db().exec(u"insert into kcxx (spbh, spmc, lbmc) values (?, ?, '手机')"_s, {code, code});
    }
    // A row in each table the initialisation empties; the ledger's kept
    // totals get theirs from a ledger row, as in the shop (their keys are
    // never null, and a server's keys cannot be).
    void fillClearedTables() {
        // The order of the two conditions matters: ygz_tc_info carries the prefix of the totals
        // tables too, so it has to be matched before the prefix test leaves those out.
        for (const QString& table : ClearAllTables()) {
            if (table == u"ygz_tc_info"_s)
                db().exec(u"insert into ygz_tc_info (jsr, khmc, spbh, sl) values ('李四', '乙', 'P0', 1)"_s);
            else if (!table.startsWith(u"ygz_tc_"_s))
                db().exec(u"insert into "_s + table + u" default values"_s);
        }
        // The one ledger row names a jsr, a khmc and a spbh, so its triggers must have made
        // exactly one row in each totals table. A failed ASSERT here ends only this helper; the
        // calling test goes on.
        for (const char* kept : {"ygz_tc_jsr", "ygz_tc_kh", "ygz_tc_sp"})
            ASSERT_EQ(db().count(u"select count(*) from "_s + QLatin1StringView(kept)), 1) << kept;
    }
};

TEST_F(Admin, RightsWrittenFromTheTreeAreWhatTheGateReads) {
    // AddOperator returns a refusal or nothing, so a false result means accepted. The blanks
    // around the name are dropped on saving, which is why the calls below find the operator by the
    // bare name.
    ASSERT_FALSE(AddOperator(db(), u"  小王 "_s, u"abc"_s));
    WritePermissions(db(), u"小王"_s, {u"xtgl_gsxx"_s, u"jbsz_spzl"_s});
    CurrentOperator = u"小王"_s;
    EXPECT_TRUE(HasPermission(db(), u"xtgl_gsxx"));
    EXPECT_TRUE(HasPermission(db(), u"jbsz_spzl"));
    EXPECT_FALSE(HasPermission(db(), u"xtgl_user_setquxian"));
    EXPECT_EQ(ReadGrantedPermissions(db(), u"小王"_s), (QSet<QString>{u"xtgl_gsxx"_s, u"jbsz_spzl"_s}));
    // A second grant replaces the first: every column is written.
    WritePermissions(db(), u"小王"_s, {u"sjwh_sjbf"_s});
    EXPECT_FALSE(HasPermission(db(), u"xtgl_gsxx"));
    EXPECT_TRUE(HasPermission(db(), u"sjwh_sjbf"));
    // A right taken away on another computer counts at the next check here.
    const std::unique_ptr<Db> other = tp.openDb();
    // The program's own connection has just answered true for sjwh_sjbf. An answer remembered from
    // that check, instead of read again, would fail the next expectation.
    WritePermissions(*other, u"小王"_s, {u"xtgl_gsxx"_s});
    EXPECT_FALSE(HasPermission(db(), u"sjwh_sjbf"));
    EXPECT_TRUE(HasPermission(db(), u"xtgl_gsxx"));
    // An unknown operator throws even with an empty set of rights, so a write that reaches no row
    // cannot pass for a success.
    EXPECT_THROW(WritePermissions(db(), u"无此人"_s, {}), DbError);
}

TEST_F(Admin, OperatorAddDeleteAndPasswordRefusals) {
    struct Case {
        QString name, password, message;
    };
    // This operator is there for the duplicate case below, where the same name comes with blanks
    // around it and still counts as taken.
    ASSERT_FALSE(AddOperator(db(), u"ONeil店员"_s, u" p w "_s));
    // Each row breaks one rule and is sound in the rest, so its message can come from that rule
    // alone. A password of blanks counts as empty, although blanks around a real password are
    // kept.
    const Case cases[] = {
        {u"  "_s, u"1"_s, u"请填写操作员名！"_s},
        {u"a'b"_s, u"1"_s, u"操作员名称中不能出现引号！"_s},
        {u"张三"_s, u"   "_s, u"请填写该操作员的登陆密码！"_s},
        {u" ONeil店员 "_s, u"1"_s, u"操作员名称重复，请检查！"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto refusal = AddOperator(db(), c.name, c.password);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, c.message);
    }
    // The password is stored with its blanks, so the trimmed old password no longer matches.
    PasswordKey = PasswordKeySetting();
    EXPECT_EQ(DecodePassword(db().scalar(u"select pass from operator where czy='ONeil店员'"_s).toString()),
              u" p w "_s);
    // Both new passwords agree, so the refusal can only be about the old one: trimmed, it is "p
    // w", while the stored one still has its outer blanks.
    auto r = ChangePassword(db(), u"ONeil店员"_s, u" p w "_s, u"x"_s, u"x"_s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, u"输入的旧密码错误，您无权修改！"_s);

    ASSERT_FALSE(AddOperator(db(), u"李四"_s, u"old"_s));
    r = ChangePassword(db(), u"李四"_s, u"old"_s, u"new1"_s, u"new2"_s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, u"两次输入的密码不一致！"_s);
    // The two new passwords are compared without their outer blanks, so " new " and "new" agree;
    // what gets stored is the first one as typed, blanks included.
    EXPECT_FALSE(ChangePassword(db(), u"李四"_s, u"old"_s, u" new "_s, u"new"_s));
    EXPECT_EQ(DecodePassword(db().scalar(u"select pass from operator where czy='李四'"_s).toString()),
              u" new "_s);

    // The first name is the operator to delete, the second the one signed in. The check only
    // answers from these two names and has no database to change; DeleteOperator does the
    // removing.
    EXPECT_EQ(CheckOperatorDelete(u"李四"_s, u"李四"_s)->text, u"不能删除当前登陆操作员！"_s);
    EXPECT_EQ(CheckOperatorDelete(u"系统管理员"_s, u"李四"_s)->text, u"不能删除超级用户——系统管理员！"_s);
    EXPECT_FALSE(CheckOperatorDelete(u"李四"_s, u"系统管理员"_s));
    DeleteOperator(db(), u"李四"_s);
    EXPECT_EQ(db().count(u"select count(*) from operator where czy='李四'"_s), 0);
}

TEST_F(Admin, BackupTwiceOnOneDayLeavesOneCopyThatOpens) {
    // The folder has to exist before the backup: RunManualBackup throws BackupError for a missing
    // one, as the failed-backup test shows.
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    // The time is passed in, so the file name and LastBackDate can be foretold: the date gives
    // Mo_20260305.db, and 9:00 plus 3600 seconds gives the 10:00:00 expected below.
    const QDateTime first(QDate(2026, 3, 5), QTime(9, 0, 0));
    addGoods(u"A1"_s);
    const QString file = RunManualBackup(db(), folder, first);
    EXPECT_EQ(file, folder + u"Mo_20260305.db"_s);
    addGoods(u"A2"_s);
    EXPECT_EQ(RunManualBackup(db(), folder, first.addSecs(3600)), file);
    // Listed before the copy is opened, since opening a database may put side files next to it.
    // One name here means the second backup took the first one's place and left no visible work
    // file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Mo_20260305.db"_s});
    Db copy(file, DatabasePassword());
    // Two goods rows show that the file holds the later state; a second run that kept the
    // morning's copy would leave one.
    EXPECT_EQ(copy.count(u"select count(*) from kcxx"_s), 2);
    EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), u"2026-03-05 10:00:00"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"backpath"), folder);
    // The folder as an earlier version kept it, without its closing separator.
    const QString copied = RunManualBackup(db(), tp.dir() + u"copies"_s, first.addDays(1));
    EXPECT_EQ(copied, folder + u"Mo_20260306.db"_s);
    EXPECT_TRUE(QFileInfo::exists(copied));
    // The setting keeps its closing separator though this last call was given the folder without
    // it.
    EXPECT_EQ(ReadBaseSetText(db(), u"backpath"), folder);
}

TEST_F(Admin, FailedBackupKeepsTheDaysCopyAndTheSettings) {
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 0, 0));
    RunManualBackup(db(), folder, now);
    // A marker no backup would write itself, so any change of the setting by the failing run
    // shows, even one with the same date.
    WriteBaseSet(db(), u"LastBackDate", u"earlier"_s);
    EXPECT_THROW(RunManualBackup(db(), folder + u"missing/"_s, now.addSecs(60)), BackupError);
    EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), u"earlier"_s);
    Db copy(folder + u"Mo_20260305.db"_s, DatabasePassword());
    EXPECT_GE(copy.count(u"select count(*) from operator"_s), 1);
}

TEST_F(Admin, RestoreRefusesWhatIsNotACopyOfThisDatabase) {
    const QString backupDir = tp.dir() + u"backup/"_s;
    QDir().mkpath(backupDir);
    addGoods(u"KEEP"_s);
    const QString text = tp.dir() + u"Mo_text.db"_s;
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database at all, only some text................");
    }
    const QString otherKey = tp.dir() + u"Mo_otherkey.db"_s;
    {
        // This file does have an operator table, so nothing but its key is wrong. The block closes
        // the connection before the restore looks at the file.
        Db other(otherKey, u"another key"_s, Db::Mode::Create);
        other.exec(u"create table operator (id)"_s);
    }
    const QString foreign = tp.dir() + u"Mo_foreign.db"_s;
    {
        // The opposite case: the right key opens it, but it holds only a table t and so is no copy
        // of this database.
        Db other(foreign, DatabasePassword(), Db::Mode::Create);
        other.exec(u"create table t (id)"_s);
    }
    for (const QString& source : {text, otherKey, foreign, tp.dir() + u"Mo_missing.db"_s}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_THROW(RestoreDatabase(source, tp.dbPath(), DatabasePassword(), backupDir, QDate(2026, 3, 5)),
                     BackupError);
        // A refused restore must leave the program connected and its rows in place; the next line
        // needs that connection for its query.
        ASSERT_TRUE(tp.dm().connected());
        EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='KEEP'"_s), 1);
    }
}

TEST_F(Admin, RestoreOfAGoodCopyBringsItsRowsBackAfterASafetyCopy) {
    const QString backupDir = tp.dir() + u"backup/"_s;
    QDir().mkpath(backupDir);
    addGoods(u"OLD"_s);
    const QString copy = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
    // The live data is made to differ from the copy, so OLD and NEW tell below which state each
    // file holds.
    db().exec(u"delete from kcxx"_s);
    addGoods(u"NEW"_s);
    const QString safety = RestoreShop(db(), copy, DatabasePassword(), backupDir, QDate(2026, 3, 5));
    EXPECT_EQ(safety, backupDir + u"Mo_0305_bak.db"_s);
    // In place: the open connection reads the restored rows.
    EXPECT_EQ(db().scalar(u"select group_concat(spbh) from kcxx"_s).toString(), u"OLD"_s);
    // NEW in the safety copy proves that it was taken before the restore overwrote the live data.
    // Its name has only the month and day of the date passed in, 0305.
    Db safe(safety, DatabasePassword());
    EXPECT_EQ(safe.scalar(u"select group_concat(spbh) from kcxx"_s).toString(), u"NEW"_s);
}

TEST_F(Admin, InitialisationEmptiesExactlyTheBusinessTables) {
    // The 43 tables of the bills, and the movement order, the removals'
    // marks, the return links, the salesmen's, customers' and goods items'
    // totals, the sold records bought back and the older writings of
    // serials that belong to them.
    ASSERT_EQ(ClearAllTables().size(), 51);
    // These eight, added to the 43 tables of the bills, make up the 51.
    EXPECT_TRUE(ClearAllTables().contains(u"djxh"_s) && ClearAllTables().contains(u"djsc"_s) &&
                ClearAllTables().contains(u"xsthjl"_s) && ClearAllTables().contains(u"ygz_tc_jsr"_s) &&
                ClearAllTables().contains(u"ygz_tc_kh"_s) && ClearAllTables().contains(u"ygz_tc_sp"_s) &&
                ClearAllTables().contains(u"hgjl"_s) && ClearAllTables().contains(u"chxf"_s));
    // Every table to be cleared gets a row first; otherwise the zero counts below would prove
    // nothing.
    fillClearedTables();
    db().exec(u"insert into splb (id, pid, lb_name) values (900, 0, '保留类')"_s);
    // Taken after the splb row is added, so the comparison after clearing covers at least that
    // known row.
    const QString kept = TablesSnapshot(db(), {"operator", "baseset", "fieldshow", "splb", "ckxx", "ygxx"});
    int last = 0;
    // The callback is told how far the clearing has come; last keeps only the final number, which
    // must equal the count of tables.
    ClearAllData(db(), [&](int n) { last = n; });
    EXPECT_EQ(last, 51);
    for (const QString& table : ClearAllTables())
        EXPECT_EQ(db().count(u"select count(*) from "_s + table), 0) << table.toStdString();
    EXPECT_EQ(TablesSnapshot(db(), {"operator", "baseset", "fieldshow", "splb", "ckxx", "ygxx"}), kept);
    // The next bill is marked for the employee bill list again, and its
    // ledger row summed.
    db().exec(u"insert into xsd (xsid) values ('XS1')"_s);
    EXPECT_EQ(db().count(u"select count(*) from tempygb_stale where djh='XS1'"_s), 1);
    // These keys differ from those fillClearedTables used, so the totals of 2 can only come from
    // this row, through triggers that outlived the clearing.
    db().exec(u"insert into ygz_tc_info (jsr, khmc, spbh, sl) values ('张三', '甲', 'P1', 2)"_s);
    EXPECT_EQ(db().count(u"select sl from ygz_tc_jsr where jsr='张三'"_s), 2);
    EXPECT_EQ(db().count(u"select sl from ygz_tc_kh where khmc='甲'"_s), 2);
    EXPECT_EQ(db().count(u"select sl from ygz_tc_sp where spbh='P1'"_s), 2);
}

TEST_F(Admin, InitialisationFailingAtTheTenthTableLeavesEverything) {
    fillClearedTables();
    // Index 9 is the tenth table. If the list is reordered, this stops the test before it fails at
    // some other place than its name says.
    ASSERT_EQ(ClearAllTables().at(9), u"ghsytk"_s);
    // The trigger fires once for each row deleted, so it needs the row fillClearedTables put into
    // ghsytk; on an empty table the clearing would go through.
    db().exec(
        u"create trigger stop_clear before delete on ghsytk begin select raise(abort, 'disk full'); end"_s);
    const QStringList tables = ClearAllTables();
    // One count per table in the list's order, so a single comparison also covers the nine tables
    // listed before the failing one.
    auto counts = [&] {
        QStringList out;
        for (const QString& t : tables)
            out << QString::number(db().count(u"select count(*) from "_s + t));
        return out;
    };
    const QStringList before = counts();
    EXPECT_THROW(ClearAllData(db()), DbError);
    EXPECT_EQ(counts(), before);
}

TEST_F(Admin, NumberingRulesAreCheckedInOrderAndSaved) {
    struct Case {
        NumberingRules rules;
        QString message, focus;
    };
    // The goods fields are checked before the employee ones, and the limits are tried from both
    // sides: a length of 10 passes where 11 fails, and the fifth row's prefix of 11 letters is
    // refused while the sixth row's 10 letters pass, leaving only the employee length to refuse.
    const Case cases[] = {
        {{u""_s, u""_s, false, u"4"_s, u""_s, false}, u"请输入商品编号的自动编号位数！"_s, u"Edtspbh_len"_s},
        {{u"11"_s, u""_s, false, u"4"_s, u""_s, false},
         u"商品编号的自动编号位数最多只能到10位！"_s,
         u"Edtspbh_len"_s},
        {{u"0"_s, u""_s, false, u"4"_s, u""_s, false},
         u"商品编号的自动编号位数不能为0！"_s,
         u"Edtspbh_len"_s},
        {{u"4x"_s, u""_s, false, u"4"_s, u""_s, false},
         u"商品编号的自动编号位数必须为整数！"_s,
         u"Edtspbh_len"_s},
        {{u"10"_s, u"ABCDEFGHIJK"_s, false, u"4"_s, u""_s, false},
         u"商品编号的编号前缀字符最多只能10个字符！"_s,
         u"Edtspbh_first"_s},
        {{u"10"_s, u"ABCDEFGHIJ"_s, false, u"11"_s, u""_s, false},
         u"员工工号的自动编号位数最多只能到10位！"_s,
         u"Edtyggh_len"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto refusal = SaveNumberingRules(db(), c.rules);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, c.message);
        // The refusal also names the input field to return to, so a renamed field has to be
        // changed in the rules as well.
        EXPECT_EQ(refusal->focus, c.focus);
    }
    // What is saved is the cleaned value: "007" becomes 7, " SP " loses its blanks, and the two
    // switches are stored as 1 and 0.
    ASSERT_FALSE(SaveNumberingRules(db(), {u"007"_s, u" SP "_s, true, u"3"_s, u""_s, false}));
    EXPECT_EQ(ReadBaseSetInt(db(), u"spbh_len"), 7);
    EXPECT_EQ(ReadBaseSetText(db(), u"spbh_first"), u"SP"_s);
    EXPECT_EQ(ReadBaseSetInt(db(), u"spbh_auto"), 1);
    EXPECT_EQ(ReadBaseSetInt(db(), u"yggh_auto"), 0);
}

// Whoever can sign in with a password can change it: the old password is
// checked as the login checks it, and a full-width space is part of it.
TEST_F(Admin, PasswordChangeChecksAsTheLoginDoes) {
    PasswordKey = PasswordKeySetting();
    ASSERT_FALSE(AddOperator(db(), u"小张"_s, u"密码\u3000"_s));
    ASSERT_TRUE(CheckOperatorPassword(db(), u"小张"_s, u"密码\u3000"_s));
    // Leaving out the full-width space must fail. QString::trimmed() strips that character too, so
    // trimming a password with it would make these two the same.
    ASSERT_FALSE(CheckOperatorPassword(db(), u"小张"_s, u"密码"_s));
    struct Case {
        QString name, old, new1, new2, refusal; // refusal empty: accepted
    };
    // The rows run in order on one account and build on each other: the two refusals leave the
    // password alone, the third row drops the ordinary blank and the tab and changes it, and the
    // fourth signs off the third's new password as its old one.
    const Case cases[] = {
        {u"小张"_s, u"密码"_s, u"x"_s, u"x"_s, u"输入的旧密码错误，您无权修改！"_s},
        {u"小张"_s, u"密码\u3000"_s, u"新\u3000"_s, u"新"_s, u"两次输入的密码不一致！"_s},
        {u"小张"_s, u" 密码\u3000\t"_s, u"新\u3000"_s, u"新\u3000 "_s, {}},
        {u"小张"_s, u"新\u3000"_s, u"再新"_s, u"再新"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.old + u" -> "_s + c.new1).toStdString());
        const auto r = ChangePassword(db(), c.name, c.old, c.new1, c.new2);
        EXPECT_EQ(r ? r->text : QString(), c.refusal);
    }
    EXPECT_TRUE(CheckOperatorPassword(db(), u"小张"_s, u"再新"_s));

    // An operator removed meanwhile (by another computer) changes nothing and is told so.
    const auto gone = ChangePassword(db(), u"无此人"_s, {}, u"x"_s, u"x"_s);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->text.contains(u"〖无此人〗"_s)) << gone->text.toStdString();
}

TEST_F(Admin, EachAgreementWritesOnlyItsOwnColumns) {
    // The quote must come back unchanged, and the two saves of the sales text that follow must not
    // touch this one; it is read again after them.
    SaveAgreement(db(), Agreement::Repair, true, u"保修'条款"_s);
    // Line breaks and ordinary blanks at both ends are dropped, unlike the full-width indent in
    // the next save.
    SaveAgreement(db(), Agreement::Sales, true, u"\n  售出不退 \n\n"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"Sellxyinfo"), u"售出不退"_s);
    // The full-width spaces that indent a Chinese paragraph are kept.
    SaveAgreement(db(), Agreement::Sales, true, u"\r\n\u3000\u3000一、售出不退。\r\n"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"Sellxyinfo"), u"\u3000\u3000一、售出不退。"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"Repairxyinfo"), u"保修'条款"_s);
    SaveCompanyInfo(db(), {u" 晴岩 "_s, u"a'b"_s, u""_s, u""_s});
    EXPECT_EQ(ReadBaseSetText(db(), u"gs_name"), u"晴岩"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"gs_fr"), u"a'b"_s);
}

} // namespace
