// The shop's schema judged against the program's, on either engine: each
// object taken away, turned off or made otherwise is named by the checker
// and put right by the next start, which says so and works the kept totals
// out again; a save that meets such a fault says what is wrong in Chinese;
// a figure that is no amount is named where it is and the rest judged; and
// a shop a later version extended is refused wherever this one would drop
// what it added.
#include "analysis/logic/invariants.h"
#include "analysis/logic/shopcheck.h"
#include "app/logic/createdb.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/shopcopy.h"
#include "app/logic/shopschema.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The statement a fault is made with, in either engine's words (empty: the
// fault is not one of that engine).
struct Statement {
    const char* file;
    const char* server;
};

void run(Db& db, const Statement& s) {
    if (db.onServer())
        db.execNative(QString::fromUtf8(s.server));
    else
        db.execScript(QString::fromUtf8(s.file));
}

bool hasLine(const QStringList& lines, const QString& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
}

// The lines of the kept totals of the goods, past the schema's own.
QStringList goodsTotals(const QStringList& findings) {
    QStringList out;
    for (const QString& f : findings)
        if (!f.startsWith(u"schema:"_s) && f.contains(u"ygz_tc_sp"_s))
            out << f;
    return out;
}

// Opens the shop as the program's start does.
std::unique_ptr<TDM> start(const TempProgram& tp) {
    return tp.conninfo().isEmpty() ? std::make_unique<TDM>(tp.dbPath(), DatabasePassword())
                                   : std::make_unique<TDM>(ServerAddress{tp.conninfo()});
}

// A commission row that the kept totals of its goods take in as it comes.
void sellOne(Db& db) {
    db.exec(u"insert into ygz_tc_info (yf, rq, jsr, khmc, spbh, sl, zje, lr, dh) values ('2026-03', "
            u"'2026-03-05', "
            u"'张三', '王五', 'G1', 1, 18, 3, 'XS1')"_s);
}

TEST(SchemaCheck, WhatIsTakenOrTurnedOffIsNamedAndTheStartPutsItRight) {
    struct Case {
        const char* name;
        Statement fault;
        const char* named; // the checker's line starts so
        // What a save meets before the start: its words hold this (none: it goes through).
        const char* saveSays = nullptr;
    };
    const Case cases[] = {
        {"an index dropped",
         {"drop index idx_xsd_jzid", "drop index idx_xsd_jzid"},
         "schema: index idx_xsd_jzid missing"},
        {"the saved sales lines' view dropped",
         {"drop view saved_xsinfo", "drop view saved_xsinfo"},
         "schema: view saved_xsinfo missing",
         "数据库中缺少本软件要用的表或视图 saved_xsinfo"},
        {"a kept total's trigger dropped",
         {"drop trigger ygz_tc_sp_insert", "drop trigger ygz_tc_sp_insert on ygz_tc_info"},
         "schema: trigger ygz_tc_sp_insert missing"},
        {"a kept total's trigger turned off",
         {"", "alter table ygz_tc_info disable trigger ygz_tc_sp_insert"},
         "schema: trigger ygz_tc_sp_insert disabled"},
        {"the triggers of the ledger turned off",
         {"", "alter table ygz_tc_info disable trigger user"},
         "schema: trigger qy_id_ygz_tc_info disabled",
         "给表 ygz_tc_info 的新行编号的触发器"},
        {"the save order's sequence dropped",
         {"", "drop trigger qy_seq_djxh on djxh"},
         "schema: trigger qy_seq_djxh missing"},
        {"an index made in the server's own order of NULL",
         {"", "drop index idx_xsd_xsid; create index idx_xsd_xsid on xsd (xsid)"},
         "schema: index idx_xsd_xsid: on xsd (xsid), the program's on xsd (xsid nulls first)"},
        {"a primary key dropped",
         {"", "alter table xsd drop constraint xsd_pkey"},
         "schema: primary key xsd missing"},
        {"a function the sums call replaced",
         {"",
          "create or replace function money_rest(x double precision) returns double precision language sql "
          "immutable as $$ select 0::double precision $$"},
         "schema: function money_rest(x double precision) differs"},
        {"a kept total's trigger given a condition",
         {"drop trigger ygz_tc_sp_insert; CREATE TRIGGER ygz_tc_sp_insert AFTER INSERT ON ygz_tc_info WHEN "
          "new.sl > 1000000000 BEGIN INSERT INTO ygz_tc_sp_change VALUES (new.spbh, 1, new.sl, new.zje, "
          "new.lr, "
          "new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje); END;",
          "drop trigger ygz_tc_sp_insert on ygz_tc_info; create trigger ygz_tc_sp_insert after insert on "
          "ygz_tc_info for each row when (new.sl > 1000000000) execute function ygz_tc_sp_keep()"},
         "schema: trigger ygz_tc_sp_insert differs"},
        {"a kept total's trigger narrowed to one column",
         {"drop trigger ygz_tc_sp_update; CREATE TRIGGER ygz_tc_sp_update AFTER UPDATE OF spbh ON "
          "ygz_tc_info "
          "BEGIN INSERT INTO ygz_tc_sp_change VALUES (old.spbh, -1, old.sl, old.zje, old.lr, old.gdtcje, "
          "old.sjtcje, old.lrtcje, old.ztcje); INSERT INTO ygz_tc_sp_change VALUES (new.spbh, 1, new.sl, "
          "new.zje, "
          "new.lr, new.gdtcje, new.sjtcje, new.lrtcje, new.ztcje); END;",
          "drop trigger ygz_tc_sp_update on ygz_tc_info; create trigger ygz_tc_sp_update after update of "
          "spbh on "
          "ygz_tc_info for each row execute function ygz_tc_sp_keep()"},
         "schema: trigger ygz_tc_sp_update differs"},
        {"the saved sales lines' view made to hide the newest line",
         {"drop view saved_xsinfo; create view saved_xsinfo as select * from xsinfo where id < (select "
          "max(id) "
          "from xsinfo)",
          "drop view saved_xsinfo; create view saved_xsinfo as select * from xsinfo where id < (select "
          "max(id) "
          "from xsinfo)"},
         "schema: view saved_xsinfo differs"},
        {"a column's default changed",
         {"", "alter table kcxx alter column kcsl set default 5"},
         "schema: column kcxx.kcsl: INTEGER default 5, the program's INTEGER default 0"},
        {"a kept total's column made to take null",
         {"", "alter table ygz_tc_jsr alter column n drop not null"},
         "schema: column ygz_tc_jsr.n: INTEGER default 0, the program's INTEGER not null default 0"},
        {"a column under a view made to sort otherwise",
         {"", "drop view saved_xsinfo; alter table xsinfo alter column khmc type text collate \"POSIX\""},
         "schema: column xsinfo.khmc: TEXT collate POSIX, the program's TEXT",
         "数据库中缺少本软件要用的表或视图 saved_xsinfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgram tp;
        if (!*(tp.conninfo().isEmpty() ? c.fault.file : c.fault.server))
            continue;
        EXPECT_EQ(CheckShopInvariants(tp.db()), QStringList());
        run(tp.db(), c.fault);
        const QStringList found = CheckShopInvariants(tp.db());
        EXPECT_TRUE(hasLine(found, QString::fromUtf8(c.named))) << found.join(u'\n').toStdString();
        // As the owner checks it: a file of this version is judged as it is, not upgraded first.
        QTemporaryDir work;
        const QStringList owners = CheckShopAt(tp.conninfo().isEmpty() ? tp.dbPath() : tp.conninfo(),
                                               DatabasePassword(), work.path(), [](const QString&) {});
        EXPECT_TRUE(hasLine(owners, QString::fromUtf8(c.named))) << owners.join(u'\n').toStdString();
        try {
            Transaction t(tp.db());
            sellOne(tp.db());
            tp.db().query(u"select * from saved_xsinfo"_s);
            t.commit();
            EXPECT_FALSE(c.saveSays) << "saved";
        } catch (const DbError& e) {
            ASSERT_TRUE(c.saveSays) << e.what();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.saveSays))) << e.what();
            EXPECT_TRUE(e.text().contains(u"请退出并重新启动本软件"_s)) << e.what();
        }
        if (!c.saveSays && std::string_view(c.named).starts_with("schema: trigger ygz_tc_sp_insert")) {
            EXPECT_FALSE(goodsTotals(CheckShopInvariants(tp.db())).isEmpty());
        }

        const std::unique_ptr<TDM> started = start(tp);
        EXPECT_FALSE(started->repaired().isEmpty());
        const QStringList after = CheckShopInvariants(started->db());
        EXPECT_FALSE(hasLine(after, u"schema:"_s)) << after.join(u'\n').toStdString();
        EXPECT_EQ(goodsTotals(after), QStringList());
        // Put right, it stays so: the next start finds nothing to do.
        EXPECT_EQ(start(tp)->repaired(), QStringList());
    }
}

TEST(SchemaCheck, AFigureThatIsNoAmountIsNamedAndTheRestJudged) {
    TempProgram tp;
    Db& db = tp.db();
    db.exec(u"insert into kcxx (spbh, spmc, kcsl) values ('G1', '配件', 0)"_s);
    db.exec(
        u"insert into xsd (xsid, xsrq, khmc, ysje, ys, wsje) values ('XS1', '2026-03-05', '王五', 0, 0, 0)"_s);
    const qint64 id = db.scalar(u"select id from xsd"_s).toLongLong();
    const QStringList stray = db.onServer() ? QStringList{u"'NaN'"_s, u"'Infinity'"_s, u"'-Infinity'"_s}
                                            : QStringList{u"9e999"_s, u"-9e999"_s};
    for (const QString& figure : stray) {
        SCOPED_TRACE(figure.toStdString());
        db.exec(u"update xsd set ysje = %1"_s.arg(figure));
        db.exec(u"update kcxx set kcsl = 5"_s);
        const QStringList found = CheckShopInvariants(db);
        EXPECT_TRUE(hasLine(found, u"xsd %1: ysje "_s.arg(id))) << found.join(u'\n').toStdString();
        EXPECT_TRUE(hasLine(found, u"kcxx G1"_s)) << found.join(u'\n').toStdString();
        EXPECT_FALSE(hasLine(found, u"the rules after these were not judged"_s))
            << found.join(u'\n').toStdString();
        db.exec(u"update kcxx set kcsl = 0"_s);
    }
}

// What the program does not make, on either engine: each object is named by
// the checker, the start refuses the shop naming it (as it refuses one a
// later version extended), and a copy into another database, which would
// drop it, is refused too.
TEST(SchemaCheck, WhatTheProgramDoesNotMakeIsNamedAndRefused) {
    struct Case {
        const char* name;
        Statement add;
        const char* named; // the checker's line starts so
        const char* said;  // the start's refusal holds it
    };
    const Case cases[] = {
        {"a trigger that doubles a sale's line",
         {"create trigger qy_double after insert on xsinfo begin update xsinfo set sl = sl * 2, zje = zje * "
          "2 "
          "where id = new.id; end",
          "create function qy_double() returns trigger language plpgsql as $$ begin new.sl := new.sl * 2; "
          "new.zje := new.zje * 2; return new; end $$; create trigger qy_double before insert on xsinfo for "
          "each "
          "row execute function qy_double()"},
         "schema: trigger qy_double on xsinfo, not made by this program",
         "触发器 qy_double（表 xsinfo 上）"},
        {"an index",
         {"create index qy_extra on xsd (khmc)", "create index qy_extra on xsd (khmc)"},
         "schema: index qy_extra on xsd",
         "索引 qy_extra（表 xsd 上）"},
        {"a view",
         {"create view qy_seen as select 1 as x", "create view qy_seen as select 1 as x"},
         "schema: view qy_seen, not made by this program",
         "视图 qy_seen"},
        {"a function",
         {"", "create function qy_one() returns integer language sql as $$ select 1 $$"},
         "schema: function qy_one(), not made by this program",
         "函数 qy_one()"},
        {"a sequence",
         {"", "create sequence qy_numbers"},
         "schema: sequence qy_numbers, not made by this program",
         "序列 qy_numbers"},
        {"a rule of a table",
         {"pragma writable_schema = 1; update sqlite_master set sql = substr(sql, 1, length(sql) - 1) || ', "
          "CHECK "
          "(dwmc <> ''x''))' where type = 'table' and name = 'jldw'; pragma writable_schema = 0",
          "alter table xsinfo add constraint qy_positive check (sl > 0)"},
         "schema: constraint ",
         "约束 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgram tp;
        if (!*(tp.conninfo().isEmpty() ? c.add.file : c.add.server))
            continue;
        run(tp.db(), c.add);
        // A file whose schema was written past the engine is read afresh.
        const std::unique_ptr<Db> shop = tp.openDb();
        const QStringList found = CheckShopInvariants(*shop);
        EXPECT_TRUE(hasLine(found, QString::fromUtf8(c.named))) << found.join(u'\n').toStdString();
        EXPECT_TRUE(hasLine(found.filter(u"not made by this program"_s), QString::fromUtf8(c.named)))
            << found.join(u'\n').toStdString();
        try {
            start(tp);
            ADD_FAILURE() << "started";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(u"数据库中有本软件不会建立的"_s)) << e.what();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.said))) << e.what();
            EXPECT_TRUE(e.text().contains(u"数据库保持不变"_s)) << e.what();
        }
        QTemporaryDir scratch;
        Db copy(scratch.filePath(u"copy.db"_s), DatabasePassword(), Db::Mode::Create);
        EXPECT_THROW(CopyShop(*shop, copy), NewerShop);
        EXPECT_EQ(TablesHeld(copy), QStringList());
    }
}

// A table that lost its key holds a row of it twice: the checker names the
// rows by the key, and the start refuses the shop in the operator's words,
// naming the table, the key and the rows and saying what to do, before
// anything is written; on a server as on the file.
TEST(SchemaCheck, ARowTwiceWhereAKeyWasDroppedIsNamed) {
    struct Case {
        const char* name;
        Statement drop; // the key dropped, the row planted twice
        const char* named;
        QStringList said;
    };
    const Case cases[] = {
        {"a salesman's kept total twice",
         {"alter table ygz_tc_jsr rename to ygz_tc_jsr_keyed; create table ygz_tc_jsr as select * from "
          "ygz_tc_jsr_keyed; drop table ygz_tc_jsr_keyed; insert into ygz_tc_jsr select * from ygz_tc_jsr",
          "alter table ygz_tc_jsr drop constraint ygz_tc_jsr_pkey; insert into ygz_tc_jsr select * from "
          "ygz_tc_jsr"},
         "ygz_tc_jsr: jsr 张三 on 2 rows",
         {u"数据表 ygz_tc_jsr 的主键（jsr）不见了"_s, u"jsr 为“张三”的有 2 行"_s, u"每个 jsr 只留一行"_s}},
        {"a sale's line twice",
         {"alter table xsinfo rename to xsinfo_keyed; create table xsinfo as select * from xsinfo_keyed; "
          "drop "
          "table xsinfo_keyed; insert into xsinfo select * from xsinfo",
          "alter table xsinfo drop constraint xsinfo_pkey; insert into xsinfo select * from xsinfo"},
         "xsinfo: id ",
         {u"数据表 xsinfo 的主键（id）不见了"_s, u"id 为“"_s, u"”的有 2 行"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgram tp;
        sellOne(tp.db());
        tp.db().exec(u"insert into xsinfo (xsid, spbh, sl, zje) values ('XS1', 'G1', 1, 18)"_s);
        run(tp.db(), c.drop);
        const std::unique_ptr<Db> shop = tp.openDb();
        const QStringList found = CheckShopInvariants(*shop);
        EXPECT_TRUE(hasLine(found, QString::fromUtf8(c.named))) << found.join(u'\n').toStdString();
        try {
            start(tp);
            ADD_FAILURE() << "started";
        } catch (const DbError& e) {
            for (const QString& said : c.said)
                EXPECT_TRUE(e.text().contains(said)) << e.what();
            EXPECT_TRUE(e.text().contains(u"数据库保持不变"_s)) << e.what();
            EXPECT_FALSE(e.text().contains(u"较旧的版本"_s)) << e.what();
            // The engine's own words stay out: only the tables' and columns' names are not Chinese.
            QString words = e.text();
            for (const char* name : {"ygz_tc_jsr", "xsinfo", "jsr", "id"})
                words.remove(QString::fromUtf8(name));
            EXPECT_FALSE(words.contains(QRegularExpression(u"[A-Za-z]{2,}"_s))) << e.what();
        }
        // Nothing was written: the rows stand as they were.
        EXPECT_TRUE(hasLine(CheckShopInvariants(*tp.openDb()), QString::fromUtf8(c.named)));
    }
}

// A finding names a row by its id, on a server as on the file, never by the
// place the server keeps it in.
TEST(SchemaCheck, FindingsNameRowsByTheirIds) {
    TempProgram tp;
    Db& db = tp.db();
    db.exec(
        u"insert into xsd (xsid, xsrq, khmc, ysje, ys, wsje) values ('XS1', '2026-03-05', '王五', 0, 0, 0)"_s);
    db.exec(
        u"insert into xsinfo (xsid, xsrq, khmc, spbh, sl, zje) values ('XS1', '2026-03-04', '王五', 'G1', 1, "
        u"0)"_s);
    const qint64 id = db.scalar(u"select id from xsinfo"_s).toLongLong();
    const QStringList found = CheckShopInvariants(db);
    EXPECT_TRUE(hasLine(found, u"xsinfo %1 (XS1): xsrq"_s.arg(id))) << found.join(u'\n').toStdString();
}

// What a later version adds: a table, a column, or its version.
const Statement Newer[] = {
    {"create table zxyy (id integer primary key, mc text)",
     "create table zxyy (id bigint primary key, mc text)"},
    {"alter table xsd add column zxyy text", "alter table xsd add column zxyy text"},
    {"update schema_version set version = 99", "update schema_version set version = 99"},
};

void expectRefused(const std::function<void()>& action, const char* what) {
    SCOPED_TRACE(what);
    try {
        action();
        ADD_FAILURE() << "not refused";
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(u"较新版本的本软件保存的"_s)) << e.what();
        EXPECT_TRUE(text.contains(u"请改用新版本的程序"_s)) << e.what();
    }
}

TEST(SchemaCheck, AShopALaterVersionExtendedIsRefusedEverywhere) {
    for (const Statement& change : Newer) {
        SCOPED_TRACE(OnTestServer() ? change.server : change.file);
        TempProgram tp;
        QTemporaryDir scratch;
        // A backup made before the change, to restore over the shop after it.
        const QString before =
            RunManualBackup(tp.db(), scratch.path() + u'/', QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        run(tp.db(), change);
        // Saved after the backup: a restore would take it away.
        tp.openDb()->exec(u"insert into kcxx (spbh, spmc) values ('LATER', '后来的')"_s);
        const QString where = tp.conninfo().isEmpty() ? tp.dbPath() : tp.conninfo();

        expectRefused([&] { start(tp); }, "the start");
        expectRefused([&] { CheckShopAt(where, DatabasePassword(), scratch.path(), [](const QString&) {}); },
                      "the check");
        expectRefused([&] { WriteBackupCopy(tp.db(), scratch.filePath(u"backup.db"_s)); }, "the backup");
        EXPECT_FALSE(QFileInfo::exists(scratch.filePath(u"backup.db"_s)));
        expectRefused(
            [&] {
                RestoreShop(tp.db(), before, DatabasePassword(), tp.dir() + u"backup/"_s, QDate(2026, 3, 6));
            },
            "a restore over it");
        EXPECT_EQ(tp.openDb()->count(u"select count(*) from kcxx where spbh = 'LATER'"_s), 1);
        if (tp.conninfo().isEmpty()) {
            // A file of the later version, restored into a shop of this one.
            TempProgram other;
            expectRefused(
                [&] {
                    RestoreShop(other.db(), tp.dbPath(), DatabasePassword(), other.dir() + u"backup/"_s,
                                QDate(2026, 3, 6));
                },
                "its restore");
        } else {
            expectRefused(
                [&] {
                    MoveShopToFile(tp.conninfo(), scratch.filePath(u"moved.db"_s), DatabasePassword(),
                                   scratch.path());
                },
                "the move into a file");
            EXPECT_FALSE(QFileInfo::exists(scratch.filePath(u"moved.db"_s)));
            // A file of the later version, moved to a server.
            const QString file = scratch.filePath(u"later.db"_s);
            CreateDatabase(file, DatabasePassword(), SqlDir());
            {
                Db later(file, DatabasePassword());
                run(later, change);
            }
            const QString server = TestServer::shared().newDatabase();
            expectRefused([&] { MoveShopToServer(file, DatabasePassword(), server, scratch.path()); },
                          "the move to a server");
            {
                Db emptied(ServerAddress{server});
                EXPECT_EQ(TablesHeld(emptied), QStringList());
            }
            TestServer::shared().drop(server);
        }
    }
}

} // namespace
