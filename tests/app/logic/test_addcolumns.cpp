// A database file made before a column was added keeps opening: the data
// module adds the column, its old rows read with nothing in it; and it gets
// every table, index and view a new file has.
#include "app/logic/shopschema.h"
#include "app/logic/upgrade.h"
#include "support/logic/pgserver.h"
#include "kit/db/moneysum.h"
#include "support/logic/support.h"

#include <sqlcipher/sqlite3.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QStringList columnsOf(Db& db, const QString& table) {
    QStringList out;
    for (const Row& r : db.query(u"pragma table_info(%1)"_s.arg(table)).rows)
        out << r.text(u"name");
    return out;
}

TEST(AddMissingColumns, AFileFromBeforeTheTillsKeptTheirOwnGetsTheirComputerColumn) {
    TempProgram program;
    program.db().execScript(uR"(
        drop table temp_xsinfo;
        create table temp_xsinfo (id integer primary key, xsid text, spbh text, ch_id text);
        insert into temp_xsinfo (xsid, spbh, ch_id) values ('XS201810080001', 'P1', 'A');
        drop table gdinfo;
        create table gdinfo (id integer primary key, xsid text, spmcinfo text);
        insert into gdinfo (xsid, spmcinfo) values ('XS201810080001', '品名：P1  串号：A，');
    )"_s);
    for (int opening = 0; opening < 2; ++opening) {
        program.dm().disconnect();
        program.dm().connect();
        Db& db = program.db();
        for (const QString& table : {u"temp_xsinfo"_s, u"gdinfo"_s}) {
            EXPECT_EQ(columnsOf(db, table).filter(u"computer"_s).size(), 1) << table.toStdString();
            EXPECT_EQ(db.count(u"select count(*) from %1 where computer is null"_s.arg(table)), 1);
        }
    }
}

// Every table with its columns, every index and view, by name.
QStringList shapeOf(Db& db) {
    QStringList out;
    for (const Row& r : db.query(u"select type, name from sqlite_master where name not like 'sqlite_%' "
                                 u"order by type, name"_s)
                            .rows) {
        out << r.text(u"type") + u" "_s + r.text(u"name");
        if (r.text(u"type") == u"table"_s)
            out << u"  "_s + columnsOf(db, r.text(u"name")).join(u' ');
    }
    return out;
}

// A file of an earlier version (or restored from an older backup): some
// indexes, a table, a view and a column missing, rows in the tables.
void makeOlder(Db& db) {
    db.execScript(uR"(
        drop index idx_xsinfo_khmc_xsrq;
        drop index idx_sprkinfo_rksl;
        drop index idx_rkinfo_ghs_rkrq;
        drop index idx_ygz_tc_info_yf_jsr_ztcje;
        drop index idx_rkd_rkjsr;
        drop index idx_spch_spbh_ghs;
        drop index idx_temp_xsinfo_ch_id;
        drop index idx_xsinfo_spbh_saved;
        drop index idx_spzhd_djh_lr;
        drop index idx_spzhd_kh_bj_zje;
        drop index idx_spzhd_ghs_bj_zje;
        drop index idx_kcxx_spbh_kcsl_cbj;
        drop index idx_ygz_tc_info_spbh_sl_lr;
        drop index idx_ygz_tc_info_khmc_sl;
        drop index idx_ygz_tc_info_jsr_sums;
        drop index idx_tempygb_djh;
        drop trigger tempygb_xsd_update;
        drop trigger tempygb_spzhd_delete;
        drop table tempygb_stale;
        drop table tempygb_state;
        drop table tempygb_fill;
        drop trigger ygz_tc_jsr_update;
        drop table ygz_tc_jsr;
        drop view ygz_tc_jsr_change;
        drop trigger ygz_tc_kh_update;
        drop table ygz_tc_kh;
        drop view ygz_tc_kh_change;
        drop table djxh;
        drop view saved_xsinfo;
        drop table templssp;
        create table templssp (id integer primary key, spbh text, sl integer default 0);
        insert into templssp (spbh, sl) values ('P1', 2);
        drop table xsd;
        create table xsd (id INTEGER PRIMARY KEY, xsid TEXT, xsrq TEXT, xsjsr TEXT, khmc TEXT, chck TEXT,
                          fkfs TEXT, xslx TEXT, ysje REAL DEFAULT 0, ys REAL DEFAULT 0, wsje REAL DEFAULT 0,
                          czy TEXT, bz TEXT);
        insert into xsd (xsid, ysje) values ('XS201810080001', 999);
    )"_s);
    // Indexes the schema no longer has, which every save would pay for.
    db.execScript(uR"(
        create index idx_kcxx_spbh on kcxx (spbh);
        create index idx_rkinfo_spbh on rkinfo (spbh);
        create index idx_spzhd_djh on spzhd (djh);
        create index idx_thinfo_spbh on thinfo (spbh);
        create index idx_xsinfo_spbh on xsinfo (spbh);
        create index idx_xsthinfo_spbh on xsthinfo (spbh);
        create index idx_ygz_tc_info_spbh on ygz_tc_info (spbh);
        create index idx_ygz_tc_info_spbh_lr on ygz_tc_info (spbh, lr);
        create index idx_ygz_tc_info_khmc on ygz_tc_info (khmc);
        create index idx_ygz_tc_info_jsr on ygz_tc_info (jsr);
    )"_s);
}

TEST(UpgradeDatabase, AnOlderFileGetsEveryTableIndexAndViewOfANewOneOnce) {
    TempProgram fresh;
    const QStringList wanted = shapeOf(fresh.db());
    TempProgram program;
    makeOlder(program.db());
    ASSERT_NE(shapeOf(program.db()), wanted);
    program.dm().disconnect();
    program.dm().connect();
    Db& db = program.db();
    // Columns added to a table come after its own.
    QStringList upgraded = shapeOf(db);
    const qsizetype at = upgraded.indexOf(u"table templssp"_s) + 1;
    EXPECT_EQ(upgraded[at], u"  id spbh sl spmc peijian ys dw cd jhj zje ch_id ghs jsr ckmc djh computer xsjlid"_s);
    upgraded[at] = wanted[wanted.indexOf(u"table templssp"_s) + 1];
    EXPECT_EQ(upgraded, wanted);
    EXPECT_EQ(db.count(u"select count(*) from templssp where spbh='P1' and sl=2 and computer is null"_s), 1);
    EXPECT_EQ(db.count(u"select count(*) from xsd where ysje=999 and jzid is null"_s), 1);
    EXPECT_TRUE(UpgradeStatements(db).isEmpty());
    EXPECT_FALSE(UpgradeDatabase(db));
}

// A shop on a server made by an earlier version, whose indexes sort NULL in
// the server's own order (which the statements no longer read), gets them
// made again at the start, as the program's schema has them.
TEST(UpgradeDatabase, AnOlderServersIndexesThatSortNullOtherwiseAreMadeAgain) {
    if (!OnTestServer())
        GTEST_SKIP() << "the file's indexes sort NULL as its statements do";
    TempProgram program;
    EXPECT_EQ(SchemaDifferences(program.db()).size(), 0);
    program.db().execNative(u"delete from schema_version; drop index idx_xsd_xsid; "
                            u"create index idx_xsd_xsid on xsd (xsid); drop index idx_spzhd_holding_id; "
                            u"create index idx_spzhd_holding_id on spzhd (spbh, ck, ghs, id)"_s);
    QStringList differing;
    for (const SchemaDifference& d : SchemaDifferences(program.db()))
        differing << d.key + u": "_s + d.want;
    EXPECT_EQ(differing, (QStringList{
                             u"index idx_spzhd_holding_id: on spzhd (spbh nulls first, ck nulls first, "
                             u"ghs nulls first, id)"_s,
                             u"index idx_xsd_xsid: on xsd (xsid nulls first)"_s,
                         }));
    program.dm().disconnect();
    program.dm().connect();
    EXPECT_EQ(SchemaDifferences(program.db()).size(), 0);
    EXPECT_TRUE(UpgradeStatements(program.db()).isEmpty());
}

// A file from before the salesmen's, customers' and goods items' totals were
// kept gets them summed from its ledger once, and kept by the triggers from
// then on.
TEST(UpgradeDatabase, AnOlderFileSumsEachSalesmansCustomersAndGoodsLedgerOnce) {
    TempProgram program;
    program.db().execScript(uR"(
        drop trigger ygz_tc_jsr_insert;
        drop trigger ygz_tc_jsr_delete;
        drop trigger ygz_tc_jsr_update;
        drop table ygz_tc_jsr;
        drop view ygz_tc_jsr_change;
        drop trigger ygz_tc_kh_insert;
        drop trigger ygz_tc_kh_delete;
        drop trigger ygz_tc_kh_update;
        drop table ygz_tc_kh;
        drop view ygz_tc_kh_change;
        drop trigger ygz_tc_sp_insert;
        drop trigger ygz_tc_sp_delete;
        drop trigger ygz_tc_sp_update;
        drop table ygz_tc_sp;
        drop view ygz_tc_sp_change;
        insert into ygz_tc_info (jsr, khmc, spbh, sl, zje, lr, gdtcje, ztcje) values
            ('甲', '丙', 'P1', 2, 100.1, 10.05, 1, 1), ('甲', '丁', 'P2', -1, -50.05, -5, 0.5, null),
            ('乙', '丙', 'P1', 1, 33.3333, 1/3.0, 0, 0), (null, null, null, 5, 5, 5, 5, 5);
    )"_s);
    program.dm().disconnect();
    program.dm().connect();
    Db& db = program.db();
    const auto totals = [&](const QString& table = u"ygz_tc_jsr"_s, const QString& key = u"jsr"_s) {
        QStringList out;
        for (const Row& r :
             db.query(u"select %2 as k, n, sl, zje_w/10000.0+zje_r as zje, lr_w/10000.0+lr_r as lr, "
                      u"gdtcje_w/10000.0+gdtcje_r as gdtcje, ztcje_w/10000.0+ztcje_r as ztcje "
                      u"from %1 order by %2"_s.arg(table, key))
                 .rows)
            out << u"%1 %2 %3 %4 %5 %6 %7"_s.arg(r.text(u"k"), r.text(u"n"), r.text(u"sl"))
                       .arg(r.value(u"zje").toDouble(), 0, 'f', 6)
                       .arg(r.value(u"lr").toDouble(), 0, 'f', 6)
                       .arg(r.value(u"gdtcje").toDouble(), 0, 'f', 6)
                       .arg(r.value(u"ztcje").toDouble(), 0, 'f', 6);
        return out;
    };
    EXPECT_EQ(totals(), (QStringList{u"乙 1 1 33.333300 0.333333 0.000000 0.000000"_s,
                                     u"甲 2 1 50.050000 5.050000 1.500000 1.000000"_s}));
    EXPECT_EQ(totals(u"ygz_tc_sp"_s, u"spbh"_s), (QStringList{u"P1 2 3 133.433300 10.383333 1.000000 1.000000"_s,
                                                            u"P2 1 -1 -50.050000 -5.000000 0.500000 0.000000"_s}));
    const auto customers = [&] {
        QStringList out;
        for (const Row& r :
             db.query(u"select khmc, n, sl, zje_w/10000.0+zje_r as zje, lr_w/10000.0+lr_r as lr "
                      u"from ygz_tc_kh order by khmc"_s)
                 .rows)
            out << u"%1 %2 %3 %4 %5"_s.arg(r.text(u"khmc"), r.text(u"n"), r.text(u"sl"))
                       .arg(r.value(u"zje").toDouble(), 0, 'f', 6)
                       .arg(r.value(u"lr").toDouble(), 0, 'f', 6);
        return out;
    };
    EXPECT_EQ(customers(),
              (QStringList{u"丁 1 -1 -50.050000 -5.000000"_s, u"丙 2 3 133.433300 10.383333"_s}));
    db.exec(u"delete from ygz_tc_info where jsr='乙'"_s);
    db.exec(u"insert into ygz_tc_info (jsr, khmc, spbh, sl, zje) values ('甲', '丁', 'P2', 1, 0.05)"_s);
    EXPECT_EQ(totals(), QStringList{u"甲 3 2 50.100000 5.050000 1.500000 1.000000"_s});
    EXPECT_EQ(totals(u"ygz_tc_sp"_s, u"spbh"_s), (QStringList{u"P1 1 2 100.100000 10.050000 1.000000 1.000000"_s,
                                                            u"P2 2 0 -50.000000 -5.000000 0.500000 0.000000"_s}));
    EXPECT_EQ(customers(), (QStringList{u"丁 2 0 -50.000000 -5.000000"_s, u"丙 1 2 100.100000 10.050000"_s}));
}

// The totals an upgrade sums at once from the ledger are those the triggers
// keep adding its rows one by one, to the last bit: past 64 bits, off the
// four places, signs, null figures and keys, whole and fractional quantities.
TEST(UpgradeDatabase, TheTotalsSummedAtOnceAreThoseTheTriggersKeep) {
    TempProgram program;
    const QString top = Currency::fromRaw(Currency::MaxStoredRaw).toString();
    QString dropped;
    for (const QString& t : {u"jsr"_s, u"kh"_s, u"sp"_s})
        dropped += u"drop trigger ygz_tc_%1_insert; drop trigger ygz_tc_%1_delete; drop trigger ygz_tc_%1_update; "
                   u"drop table ygz_tc_%1; drop view ygz_tc_%1_change;\n"_s.arg(t);
    program.db().execScript(dropped + uR"(
        with recursive n(i) as (select 1 union all select i+1 from n where i<1700)
            insert into ygz_tc_info (jsr, khmc, spbh, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje)
            select '甲', '丙', 'P' || (i % 3), 1, )"_s + top + uR"(, -)"_s + top + uR"(, i/7.0, 0.00005*i, -i, null
            from n;
        insert into ygz_tc_info (jsr, khmc, spbh, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje) values
            ('乙', '丁', 'P1', 2.5, 33.3333, 1/3.0, 0.1, 0.2, 0.3, 12345678901.2345),
            ('乙', null, 'P2', -3, -0.0001, 0, null, null, null, 0.1 + 0.2),
            (null, '丁', null, 1, 7, 7, 7, 7, 7, 7),
            ('丙', '丙', 'P3', null, null, null, null, null, null, null);
    )"_s);
    program.dm().disconnect();
    program.dm().connect();
    Db& db = program.db();
    // Each row, every figure to its last bit.
    const auto kept = [&] {
        QStringList out;
        for (const QString& t : {u"ygz_tc_jsr"_s, u"ygz_tc_kh"_s, u"ygz_tc_sp"_s})
            for (const Row& r : db.query(u"select * from %1 order by 1"_s.arg(t)).rows) {
                QStringList row{t};
                for (const QVariant& v : r.values())
                    row << (v.isNull()                               ? u"null"_s
                            : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                     : v.toString());
                out << row.join(u' ');
            }
        return out;
    };
    const QStringList summed = kept();
    ASSERT_EQ(summed.size(), 3 + 2 + 4);
    db.execScript(uR"(
        create temp table ledger as select * from ygz_tc_info;
        delete from ygz_tc_info;
        delete from ygz_tc_jsr; delete from ygz_tc_kh; delete from ygz_tc_sp;
        insert into ygz_tc_info select * from ledger;
        drop table ledger;
    )"_s);
    EXPECT_EQ(kept().join(u'\n').toStdString(), summed.join(u'\n').toStdString());
}

// An earlier version kept a salesman's totals in one whole number, which the
// engine turned into an inexact REAL once it passed 64 bits, and kept so.
// The upgrade sums each salesman's ledger again, exactly, once, and the new
// triggers keep it exact past 64 bits and back.
TEST(UpgradeDatabase, SalesmansTotalsAnEarlierVersionKeptAreSummedAgainExactly) {
    TempProgram program;
    const Currency top = Currency::fromRaw(Currency::MaxStoredRaw);
    Db& old = program.db();
    old.execScript(uR"(
        drop view ygz_tc_jsr_change;
        drop trigger ygz_tc_jsr_insert;
        drop trigger ygz_tc_jsr_delete;
        drop trigger ygz_tc_jsr_update;
        drop table ygz_tc_jsr;
        create table ygz_tc_jsr (jsr text primary key, n integer not null default 0, sl integer not null default 0,
            zje_w integer not null default 0, zje_r real not null default 0, lr_w integer not null default 0,
            lr_r real not null default 0, gdtcje_w integer not null default 0, gdtcje_r real not null default 0,
            sjtcje_w integer not null default 0, sjtcje_r real not null default 0,
            lrtcje_w integer not null default 0, lrtcje_r real not null default 0,
            ztcje_w integer not null default 0, ztcje_r real not null default 0);
        create view ygz_tc_jsr_change as
            select jsr, 0 as k, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje from ygz_tc_info where 0;
        create trigger ygz_tc_jsr_take instead of insert on ygz_tc_jsr_change begin select 1; end;
        with recursive n(i) as (select 1 union all select i+1 from n where i<1676)
            insert into ygz_tc_info (jsr, sl, zje) select '甲', 1, 549755813887.9999 from n;
        insert into ygz_tc_jsr (jsr, n, sl, zje_w) values ('甲', 1676, 1676, 9213987129962798.0*1000);
    )"_s);
    program.dm().disconnect();
    program.dm().connect();
    Db& db = program.db();
    const auto kept = [&] {
        const Row r = *db.first(u"select zje_w, zje_h, typeof(zje_w) as t from ygz_tc_jsr where jsr='甲'"_s);
        EXPECT_EQ(r.text(u"t"), u"integer"_s);
        return __int128{r.integer(u"zje_h")} * KeptCarry + r.integer(u"zje_w");
    };
    EXPECT_EQ(kept(), __int128{top.raw()} * 1676);
    db.exec(u"insert into ygz_tc_info (jsr, sl, zje) values ('甲', 1, ?), ('甲', 1, ?)"_s,
            {bindable(top), bindable(top)});
    EXPECT_EQ(kept(), __int128{top.raw()} * 1678);
    db.exec(u"delete from ygz_tc_info where id=(select max(id) from ygz_tc_info)"_s);
    EXPECT_EQ(kept(), __int128{top.raw()} * 1677);
    EXPECT_TRUE(UpgradeStatements(db).isEmpty());
}

// Each table of kept running sums is written by its trigger in the one
// scheme that keeps them exact (KeptSumAddSql): a trigger written otherwise
// would lose ten-thousandths past 64 bits.
TEST(UpgradeDatabase, KeptSumsAreWrittenByTheOneScheme) {
    const struct {
        QString trigger;
        QStringList figures;
    } kept[] = {{u"ygz_tc_jsr_add"_s, {u"zje"_s, u"lr"_s, u"gdtcje"_s, u"sjtcje"_s, u"lrtcje"_s, u"ztcje"_s}},
                {u"ygz_tc_kh_add"_s, {u"zje"_s, u"lr"_s}},
                {u"ygz_tc_sp_add"_s, {u"zje"_s, u"lr"_s, u"gdtcje"_s, u"sjtcje"_s, u"lrtcje"_s, u"ztcje"_s}}};
    for (const auto& k : kept) {
        SCOPED_TRACE(k.trigger.toStdString());
        QStringList sets;
        for (const QString& f : k.figures)
            sets << KeptSumAddSql(f, u"new.k"_s, u"coalesce(new.%1,0)"_s.arg(f));
        const QString sql =
            SchemaDatabase().scalar(u"select sql from sqlite_master where type='trigger' and name=?"_s, {k.trigger})
                .toString();
        EXPECT_TRUE(sql.contains(sets.join(u",\n      "_s))) << sql.toStdString();
    }
}

// The save order of an earlier version handed the newest place out again
// once its bill was removed; a count line may remember that place. The
// upgrade keeps every place and goes on past the highest one remembered,
// never handing one out twice: it takes the next itself, for its mark.
TEST(UpgradeDatabase, TheSaveOrderOfAnOlderFileNeverHandsAPlaceOutTwice) {
    TempProgram program;
    program.db().execScript(uR"(
        drop table djxh;
        create table djxh (id INTEGER PRIMARY KEY, bj TEXT, djh TEXT);
        insert into djxh (id, bj, djh) values (1, 'rk', 'RK1'), (2, 'xs', 'XS1'), (4, 'db', 'DB1');
        insert into pddinfo (pddh, pddh_bak, spbh, pdxh) values ('PD1', 'PD1PC-A', 'G1', 5);
    )"_s);
    program.dm().disconnect();
    program.dm().connect();
    Db& db = program.db();
    EXPECT_TRUE(db.scalar(u"select sql from sqlite_master where name='djxh'"_s)
                    .toString()
                    .contains(u"AUTOINCREMENT"_s, Qt::CaseInsensitive));
    EXPECT_EQ(db.scalar(u"select group_concat(r, ' ') from (select id || bj || djh as r from djxh order by id)"_s)
                  .toString(),
              u"1rkRK1 2xsXS1 4dbDB1"_s);
    EXPECT_EQ(db.count(u"select count(*) from sqlite_master where type='index' and name='idx_djxh_djh' "
                       u"and tbl_name='djxh'"_s),
              1);
    QList<qint64> handedOut;
    for (int i = 0; i < 2; ++i) {
        db.exec(u"insert into djxh (bj, djh) values ('pd', 'PD2')"_s);
        handedOut << db.lastInsertId();
        db.exec(u"delete from djxh where djh='PD2'"_s);
    }
    EXPECT_EQ(db.scalar(u"select group_concat(scxh || bj, ' ') from djsc"_s).toString(), u"6sj"_s);
    EXPECT_EQ(handedOut, (QList<qint64>{7, 8}));
    EXPECT_TRUE(UpgradeStatements(db).isEmpty());
}

// Two computers start on an older file at once: the second waits for the
// first's upgrade, saying so, and then finds nothing left to do; one that
// waits past its limit says the file is being upgraded and to open again.
TEST(UpgradeDatabase, ASecondComputerWaitsForTheFirstsUpgrade) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    TempProgram program;
    makeOlder(program.db());
    program.dm().disconnect();
    Db first(program.dbPath(), DatabasePassword());
    Db second(program.dbPath(), DatabasePassword());
    sqlite3_busy_timeout(second.handle(), 50);
    first.exec(u"BEGIN IMMEDIATE"_s);
    for (const UpgradeStep& step : UpgradeSteps(first))
        step.run(first, {});

    QStringList notices;
    const UpgradeNotice notice = [&](const QString& text) { notices << text; };
    try {
        UpgradeDatabase(second, notice, 300);
        ADD_FAILURE() << "upgraded while another computer was upgrading";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.busy());
        EXPECT_EQ(e.text(), BusyTexts::Start);
    }

    notices.clear();
    std::thread done([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        first.exec(u"COMMIT"_s);
    });
    const bool wrote = UpgradeDatabase(second, notice, 20000);
    done.join();
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(UpgradeSteps(second).isEmpty());
    ASSERT_GE(notices.size(), 3);
    EXPECT_EQ(notices.front(), UpgradingText);
    EXPECT_TRUE(notices.contains(WaitingForUpgradeText));
    EXPECT_EQ(notices.back(), QString());
}

// An upgrade that runs out of disk leaves the file as it was and says that
// it was upgrading, that nothing changed, and to free space and start again;
// once there is room it goes through.
TEST(UpgradeDatabase, AFullDiskLeavesTheFileAsItWasAndSaysWhatToDo) {
    if (OnTestServer())
        GTEST_SKIP() << "fills the file's own page limit";
    TempProgram program;
    makeOlder(program.db());
    program.dm().disconnect();
    Db db(program.dbPath(), DatabasePassword());
    const QStringList before = shapeOf(db);
    db.exec(u"pragma max_page_count = "_s + QString::number(db.count(u"pragma page_count"_s)));
    try {
        UpgradeDatabase(db);
        ADD_FAILURE() << "upgraded on a full disk";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), u"无法升级数据库文件（写入数据失败：磁盘空间不足）。这个数据库文件是较旧的版本保存的，"
                            u"要先升级，新版本的程序才能使用它；升级没有完成，数据库文件没有任何改动。"
                            u"请腾出磁盘空间后重新启动本软件。"_s);
    }
    EXPECT_EQ(shapeOf(db), before);
    db.exec(u"pragma max_page_count = 1073741823"_s);
    EXPECT_TRUE(UpgradeDatabase(db));
    EXPECT_TRUE(UpgradeStatements(db).isEmpty());
}

// Each step of the upgrade says what it does and how long the upgrade has
// run, and goes on counting the time while one statement of it runs long
// (here a clock that moves on half a second each time it is read): the
// notice moves on within every second, where it once stood still a second.
TEST(UpgradeDatabase, TheNoticeShowsTheStepAndTheSeconds) {
    TempProgram program;
    {
        Transaction t(program.db());
        for (int i = 0; i < 10000; ++i)
            program.db().exec(u"insert into spzhd (bj, djh, spbh, ck, ghs, kh, zje) values ('xs', ?, 'G1', '总仓', "
                              u"'甲', '王五', 1)"_s,
                              {u"XS%1"_s.arg(i)});
        t.commit();
    }
    makeOlder(program.db());
    program.dm().disconnect();
    const std::unique_ptr<Db> opened = program.openDb();
    Db& db = *opened;
    QStringList notices;
    QList<qint64> told; // the clock at each notice
    qint64 now = 0;
    ASSERT_TRUE(UpgradeDatabase(
        db,
        [&](const QString& text) {
            notices << text;
            told << now;
        },
        1000, [&] { return now += 500; }));
    qint64 stillest = 0;
    for (qsizetype i = 2; i + 1 < told.size(); ++i)
        stillest = std::max(stillest, told[i] - told[i - 1]);
    EXPECT_LT(stillest, 1000);

    ASSERT_GE(notices.size(), 3);
    EXPECT_EQ(notices.front(), UpgradingText);
    EXPECT_EQ(notices.back(), QString());
    static const QRegularExpression shape(u"^(.*)\\n\\n第 (\\d+) 步（共 (\\d+) 步）：(.+)……\\n已用 (\\d+)\\.\\d 秒。$"_s);
    int lastStep = 0, lastSeconds = -1, steps = 0;
    QMap<int, QSet<int>> secondsOfStep;
    QStringList what;
    for (const QString& text : notices.mid(1, notices.size() - 2)) {
        const auto m = shape.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_EQ(m.captured(1), UpgradingText);
        const int step = m.captured(2).toInt(), seconds = m.captured(5).toInt();
        EXPECT_GE(step, lastStep);
        EXPECT_GE(seconds, lastSeconds);
        steps = m.captured(3).toInt();
        if (step != lastStep)
            what << m.captured(4);
        secondsOfStep[step] << seconds;
        lastStep = step;
        lastSeconds = seconds;
    }
    EXPECT_EQ(lastStep, steps);
    EXPECT_EQ(what.size(), steps);
    EXPECT_TRUE(what.contains(u"按保存的先后为旧版本保存的单据排序"_s)) << what.join(u' ').toStdString();
    // An index over the ledger's rows took more than a second to make; a
    // server makes one over these few rows before it is first asked.
    if (OnTestServer())
        return;
    bool counted = false;
    for (int i = 0; i < what.size(); ++i)
        counted = counted || (what[i].startsWith(u"建立查询用的索引"_s) && secondsOfStep[i + 1].size() > 1);
    EXPECT_TRUE(counted) << what.join(u' ').toStdString();
}

// The notice goes on counting the seconds while the engine spends long in
// one statement without once coming back to the program: here a trigger of
// the file, fired by the refill of the salesmen's totals, waits in a
// function until the notice moves on (and gives up after half a minute).
TEST(UpgradeDatabase, TheNoticeMovesOnWhileOneStatementHoldsTheEngine) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    TempProgram program;
    program.db().execScript(uR"(
        insert into ygz_tc_info (jsr, khmc, sl, zje) values ('甲', '丙', 1, 10);
        drop trigger ygz_tc_jsr_add;
        create trigger held_fill after insert on ygz_tc_jsr begin select held(); end;
    )"_s);
    program.dm().disconnect();
    Db db(program.dbPath(), DatabasePassword());
    struct Held {
        std::atomic<int> notices = 0;
        bool movedOn = false;
    } held;
    sqlite3_create_function_v2(
        db.handle(), "held", 0, SQLITE_UTF8, &held,
        [](sqlite3_context* context, int, sqlite3_value**) {
            auto* h = static_cast<Held*>(sqlite3_user_data(context));
            const int before = h->notices;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (h->notices == before && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            h->movedOn = h->notices != before;
            sqlite3_result_null(context);
        },
        nullptr, nullptr, nullptr);
    ASSERT_TRUE(UpgradeDatabase(db, [&](const QString&) { ++held.notices; }));
    EXPECT_TRUE(held.movedOn);
    EXPECT_EQ(db.count(u"select n from ygz_tc_jsr where jsr='甲'"_s), 1);
}

} // namespace
