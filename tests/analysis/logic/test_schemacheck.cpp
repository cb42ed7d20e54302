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
        if (!c.saveSays && c.named == std::string_view("schema: trigger ygz_tc_sp_insert disabled")) {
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
