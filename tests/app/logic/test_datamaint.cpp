// Backup and restore of the database, on the file or on a server: a restore
// never loses the copy it restores from nor an earlier safety copy, takes
// only whole files of this program, works in place beside other
// connections, and leaves a whole database whenever it is stopped; a backup
// carries its own settings and finds damage on the day it happens.
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/exitbackup.h"
#include "app/logic/settings.h"
#include "app/logic/upgrade.h"
#include "support/logic/filesizelimit.h"
#include "support/logic/loggedwarnings.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A message box holds the operator's words: besides the file names (and
// the names of tables and columns), no English text of the engine or its
// checks.
bool plainChinese(QString text, const QStringList& names) {
    for (const QString& n : names)
        text.remove(n);
    static const QRegularExpression english(u"[A-Za-z]+[ :]+[A-Za-z]+"_s);
    return !text.contains(english);
}

// Runs `work` in a child process that the file-size signal kills once it
// writes past `bytes`; returns the child's wait status.
int killedPastFileSize(qint64 bytes, const std::function<void()>& work) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            work();
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class DataMaint : public ::testing::Test {
protected:
    DataMaint() { QDir().mkpath(backupDir()); }
    TempProgram tp;
    Db& db() { return tp.db(); }
    QString backupDir() const { return tp.dir() + u"backup/"_s; }
    void addGoods(int from, int to) {
        Transaction t(db());
        for (int i = from; i <= to; ++i)
            db().exec(u"insert into kcxx (spbh, spmc, lbmc) values (?, ?, '手机')"_s,
                      {u"G%1"_s.arg(i), u"商品%1"_s.arg(i)});
        t.commit();
    }
    qint64 goods() { return db().count(u"select count(*) from kcxx"_s); }
    QString restore(const QString& source, int waitMs = 10000) {
        return RestoreShop(db(), source, DatabasePassword(), backupDir(), Today, waitMs);
    }
    // The shop as it stands: the file's bytes, or every row on a server.
    QByteArray shopState() {
        if (!OnTestServer())
            return bytesOf(tp.dbPath());
        QStringList tables;
        for (const ShopTable& t : ShopTables())
            tables << t.name;
        QString rows;
        for (const QString& t : tables)
            for (const Row& r : db().query(u"select * from %1 order by 1"_s.arg(t)).rows) {
                rows += t;
                for (const QVariant& v : r.values())
                    rows += u'|' + (v.isNull() ? u"<null>"_s : v.toString());
                rows += u'\n';
            }
        return rows.toUtf8();
    }
    bool integral() {
        return OnTestServer() || db().scalar(u"pragma integrity_check"_s).toString() == u"ok"_s;
    }
    static inline const QDate Today{2026, 3, 5};
};

TEST_F(DataMaint, TheSafetyCopyOfAMistakenRestoreGetsTheDataBack) {
    addGoods(1, 6);
    const QString older = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(7, 10);

    const QString safety = restore(older); // the mistake
    EXPECT_EQ(safety, backupDir() + u"Mo_0305_bak.db"_s);
    EXPECT_EQ(goods(), 6);

    const QByteArray safetyBytes = bytesOf(safety);
    const QString second = restore(safety);
    EXPECT_EQ(second, backupDir() + u"Mo_0305_bak_2.db"_s); // a name of its own
    EXPECT_EQ(bytesOf(safety), safetyBytes);                // the source is only read
    EXPECT_EQ(goods(), 10);
    Db mistaken(second, DatabasePassword());
    EXPECT_EQ(mistaken.count(u"select count(*) from kcxx"_s), 6);
    EXPECT_EQ(QDir(tp.dir()).entryList({u"qymobile.db.*"_s}, QDir::Files), QStringList());
}

// 100 bytes changed in one 4 KiB block, for every block of a good backup.
TEST_F(DataMaint, EveryOneBlockDamageOfABackupIsRefusedWithTheDatabaseUntouched) {
    addGoods(1, 200);
    const QString good = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(201, 202);
    const QByteArray original = bytesOf(good);
    const QByteArray database = shopState();
    const QString damaged = tp.dir() + u"Mo_damaged.db"_s;
    const qsizetype blocks = (original.size() + 4095) / 4096;
    ASSERT_GT(blocks, 20);
    int accepted = 0;
    for (qsizetype b = 0; b < blocks; ++b) {
        QByteArray bytes = original;
        const qsizetype from = std::min(b * 4096 + 1500, bytes.size() - 100);
        for (qsizetype i = from; i < from + 100; ++i)
            bytes[i] = char(bytes[i] ^ 0x5a);
        writeBytes(damaged, bytes);
        try {
            restore(damaged);
            ++accepted;
            ADD_FAILURE() << "block " << b << " restored";
            if (!OnTestServer())
                writeBytes(tp.dbPath(), database);
        } catch (const BackupError& e) {
            EXPECT_TRUE(plainChinese(e.text(), {damaged})) << e.what();
        }
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(shopState(), database);
    EXPECT_EQ(goods(), 202);
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files), QStringList()); // refused before the safety copy
}

// Restores in child processes killed with SIGKILL at random moments: the
// database file is the old one or the restored one, whole, every time. Four
// program folders take their kills side by side to keep the test short.
TEST_F(DataMaint, AKillDuringARestoreLeavesTheOldDatabaseOrTheRestoredOneWhole) {
    if (OnTestServer())
        GTEST_SKIP() << "about the file's copy in place; on a server a restore is one transaction";
    addGoods(1, 50);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(51, 60);
    tp.dm().disconnect();
    const QByteArray old = bytesOf(tp.dbPath());

    struct Lane {
        QTemporaryDir dir;
        QString db() const { return dir.filePath(u"qymobile.db"_s); }
        QString backup() const { return dir.filePath(u"backup/"_s); }
        pid_t child = 0;
        qint64 killAt = 0;
    };
    std::array<Lane, 4> lanes;
    auto startAll = [&] {
        for (Lane& lane : lanes) {
            writeBytes(lane.db(), old);
            QDir(lane.backup()).removeRecursively();
            QDir().mkpath(lane.backup());
            lane.child = fork();
            if (lane.child == 0) {
                int code = 0;
                try {
                    RestoreDatabase(source, lane.db(), DatabasePassword(), lane.backup(), Today);
                } catch (...) {
                    code = 1;
                }
                _exit(code);
            }
        }
    };
    // How long the four restores take side by side, to spread the kills over.
    QElapsedTimer timer;
    timer.start();
    startAll();
    for (Lane& lane : lanes) {
        int status = 0;
        waitpid(lane.child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const qint64 span = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000); // microseconds

    int oldSeen = 0, newSeen = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        for (Lane& lane : lanes)
            lane.killAt = QRandomGenerator::global()->bounded(span * 11 / 10);
        timer.restart();
        startAll();
        std::array<Lane*, 4> order = {&lanes[0], &lanes[1], &lanes[2], &lanes[3]};
        std::sort(order.begin(), order.end(), [](Lane* a, Lane* b) { return a->killAt < b->killAt; });
        for (Lane* lane : order) {
            const qint64 wait = lane->killAt - timer.nsecsElapsed() / 1000;
            if (wait > 0)
                usleep(useconds_t(wait));
            kill(lane->child, SIGKILL);
        }
        for (Lane& lane : lanes) {
            int status = 0;
            waitpid(lane.child, &status, 0);
            Db after(lane.db(), DatabasePassword());
            ASSERT_EQ(after.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
            const qint64 n = after.count(u"select count(*) from kcxx"_s);
            ASSERT_TRUE(n == 60 || n == 50) << n;
            (n == 60 ? oldSeen : newSeen)++;
        }
    }
    // Both ends were reached, so the kills fell all over the restore.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    tp.dm().connect();
}

// Another computer keeps its connection through a restore: it reads the
// restored rows at once and saves again without a restart.
TEST_F(DataMaint, AnotherComputerReadsTheRestoredDataAndSavesOnItsOwnConnection) {
    addGoods(1, 3);
    const QString older = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    const std::unique_ptr<Db> other = db().another();
    other->exec(u"insert into kcxx (spbh, spmc) values ('LATE', '后来的商品')"_s);
    ASSERT_EQ(other->count(u"select count(*) from kcxx"_s), 4);

    const QString safety = restore(older);
    EXPECT_EQ(other->count(u"select count(*) from kcxx"_s), 3);
    other->exec(u"insert into kcxx (spbh, spmc) values ('AFTER', '恢复后的商品')"_s);
    EXPECT_EQ(goods(), 4);
    Db safe(safety, DatabasePassword());
    EXPECT_EQ(safe.count(u"select count(*) from kcxx where spbh='LATE'"_s), 1);
}

// A copy taken while another computer is in the middle of a save holds the
// state before it, whole, and the save then commits.
TEST_F(DataMaint, ACopyDuringAnotherComputersSaveHoldsTheStateBeforeIt) {
    addGoods(1, 2);
    const std::unique_ptr<Db> other = db().another();
    Transaction save(*other);
    other->exec(u"insert into kcxx (spbh, spmc) values ('OPEN', '未提交的商品')"_s);
    const QString file = tp.dir() + u"Mo_copy.db"_s;
    WriteBackupCopy(db(), file);
    save.commit();
    Db copy(file, DatabasePassword());
    EXPECT_EQ(copy.count(u"select count(*) from kcxx"_s), 2);
    EXPECT_EQ(goods(), 3);
}

// A copy left with the journal of a write that never ended: the restore
// takes the state before that write and leaves both files byte for byte.
TEST_F(DataMaint, ASourceWithAJournalIsRestoredAsCommittedAndLeftAsItWas) {
    if (OnTestServer())
        GTEST_SKIP() << "makes its source from the live file's own journal";
    addGoods(1, 5);
    const QString source = tp.dir() + u"Mo_hot.db"_s;
    {
        Db writer(tp.dbPath(), DatabasePassword());
        writer.exec(u"pragma cache_size=8"_s);
        writer.exec(u"begin immediate"_s);
        for (int i = 0; i < 2000; ++i) // more than the cache holds: pages reach the file
            writer.exec(u"insert into kcxx (spbh, spmc) values (?, '写了一半的商品')"_s, {u"H%1"_s.arg(i)});
        ASSERT_TRUE(QFile::exists(tp.dbPath() + u"-journal"_s));
        ASSERT_TRUE(QFile::copy(tp.dbPath(), source));
        ASSERT_TRUE(QFile::copy(tp.dbPath() + u"-journal"_s, source + u"-journal"_s));
        writer.exec(u"rollback"_s);
    }
    const QByteArray file = bytesOf(source), journal = bytesOf(source + u"-journal"_s);
    ASSERT_FALSE(journal.isEmpty());
    addGoods(6, 9);

    restore(source);
    EXPECT_EQ(goods(), 5);
    EXPECT_TRUE(integral());
    EXPECT_EQ(bytesOf(source), file);
    EXPECT_EQ(bytesOf(source + u"-journal"_s), journal);
}

// Files that open but are not whole files of this program are refused
// before the database is touched, in plain words.
TEST_F(DataMaint, ASourceWithoutEveryTableAndColumnIsRefusedBeforeAnythingIsWritten) {
    addGoods(1, 4);
    const QString good = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    struct Case {
        const char* name;
        QString change;   // made on a copy of a good backup
        QString expected; // in the refusal
    };
    const Case cases[] = {
        {"other columns",
         u"alter table pddinfo rename to pddinfo_old; create table pddinfo (id integer primary key)"_s,
         u"数据表 pddinfo 中没有本软件需要的字段"_s},
        {"a table missing", u"drop table khysyf"_s, u"没有本软件的数据表 khysyf"_s},
    };
    const QByteArray database = shopState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = tp.dir() + u"Mo_%1.db"_s.arg(QString::fromLatin1(c.name).replace(u' ', u'_'));
        ASSERT_TRUE(QFile::copy(good, source));
        {
            Db changed(source, DatabasePassword());
            changed.execScript(c.change);
        }
        try {
            restore(source);
            ADD_FAILURE() << "restored";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.text().contains(c.expected)) << e.what();
            EXPECT_TRUE(plainChinese(e.text(), {source})) << e.what();
        }
        EXPECT_EQ(shopState(), database);
    }
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files), QStringList());
}

// A file that holds what no backup of this program holds: a trigger (it
// would run at every later save), settings that are not one row within the
// numbering rules, no operator to sign in. An index or a view of its own
// holds no data: it is left out and the rest restored.
TEST_F(DataMaint, ACraftedSourceIsRefusedOrRestoredWithoutWhatTheProgramDoesNotMake) {
    addGoods(1, 4);
    const QString good = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(5, 6);
    struct Case {
        const char* name;
        QString change;   // made on a copy of a good backup
        QString expected; // in the refusal; none: restored
    };
    const Case cases[] = {
        {"trigger", u"create trigger qy_evil after insert on xsd begin delete from kcxx; end"_s,
         u"触发器 qy_evil"_s},
        {"no settings", u"delete from baseset"_s, u"设置表 baseset 有 0 行"_s},
        {"two settings", u"insert into baseset (gs_name) select gs_name from baseset"_s,
         u"设置表 baseset 有 2 行"_s},
        {"long numbers", u"update baseset set spbh_len = 11"_s, u"商品编号的自动编号位数是“11”"_s},
        {"text numbers", u"update baseset set yggh_len = 'x'"_s, u"员工工号的自动编号位数是“x”"_s},
        {"long prefix", u"update baseset set yggh_first = '12345678901'"_s, u"员工工号的编号前缀"_s},
        {"no operator", u"delete from operator"_s, u"没有一个操作员"_s},
        {"index and view",
         u"create unique index qy_evil on kcxx (spmc); create view qy_seen as select 1"_s, {}},
        // The drafts among a bill's saved lines, and a salesman's totals kept by nothing.
        {"views", u"drop view saved_xsinfo; create view saved_xsinfo as select * from xsinfo; "
                  u"drop view ygz_tc_jsr_change; create view ygz_tc_jsr_change as select 1 as jsr"_s, {}},
    };
    auto viewsAndTriggers = [](Db& d) {
        QStringList out;
        for (const Row& r : d.query(u"select name, sql from sqlite_master where type in ('view', 'trigger') "
                                    u"order by name"_s)
                                .rows)
            out << r.text(u"name") + u": "_s + r.text(u"sql").simplified();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray database = shopState();
        const QString source = tp.dir() + u"Mo_%1.db"_s.arg(QString::fromLatin1(c.name).replace(u' ', u'_'));
        ASSERT_TRUE(QFile::copy(good, source));
        {
            Db changed(source, DatabasePassword());
            changed.execScript(c.change);
        }
        const QByteArray sourceBytes = bytesOf(source);
        if (c.expected.isEmpty()) {
            restore(source);
            EXPECT_EQ(goods(), 4);
            if (!OnTestServer()) {
                const QString own =
                    u"select count(*) from sqlite_master where name like 'qy\\_%' escape '\\'"_s;
                EXPECT_EQ(db().count(own), 0);
            }
            // A name again: the unique index is not there.
            addGoods(1, 1);
            if (!OnTestServer()) {
                TempProgram fresh(TempProgram::Engine::File);
                EXPECT_EQ(viewsAndTriggers(db()), viewsAndTriggers(fresh.db()));
            }
        } else {
            try {
                restore(source);
                ADD_FAILURE() << "restored";
            } catch (const BackupError& e) {
                EXPECT_TRUE(e.text().contains(c.expected)) << e.what();
                EXPECT_TRUE(e.text().contains(u"请另选一个本软件备份的数据文件"_s)) << e.what();
                EXPECT_TRUE(e.text().contains(u"现在的数据文件保持不变"_s)) << e.what();
                EXPECT_TRUE(plainChinese(e.text(), {source, u"baseset"_s, u"qy_evil"_s})) << e.what();
            }
            EXPECT_EQ(shopState(), database);
        }
        EXPECT_EQ(bytesOf(source), sourceBytes);
    }
}

// The file in use, chosen as the file to restore (its name holds "mo"):
// read byte by byte while other computers save, it would be half a save.
TEST_F(DataMaint, TheFileInUseIsNotRestoredOverItself) {
    if (OnTestServer())
        GTEST_SKIP() << "the shop on a server is no file";
    addGoods(1, 4);
    const QByteArray database = shopState();
    try {
        restore(tp.dbPath());
        ADD_FAILURE() << "restored";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.text().contains(u"就是现在正在使用的数据文件"_s)) << e.what();
        EXPECT_TRUE(e.text().contains(u"请选择备份文件夹中的备份数据文件"_s)) << e.what();
    }
    EXPECT_EQ(shopState(), database);
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// A backup made by an earlier version lacks what later ones added: it is
// still a whole file of this program, and once restored the live file has
// every table, column, index and view a new one has.
TEST_F(DataMaint, ABackupOfAnEarlierVersionIsRestoredAndUpgraded) {
    addGoods(1, 4);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    {
        Db older(source, DatabasePassword());
        older.execScript(
            u"drop table djxh; drop table xsthjl; drop index idx_spzhd_holding; "
            u"drop table tempygb_stale; drop table tempygb_state; drop table xsd; "
            u"create table xsd (id INTEGER PRIMARY KEY, xsid TEXT, xsrq TEXT, xsjsr TEXT, khmc TEXT, "
            u"chck TEXT, fkfs TEXT, xslx TEXT, ysje REAL DEFAULT 0, ys REAL DEFAULT 0, "
            u"wsje REAL DEFAULT 0, czy TEXT, bz TEXT);"_s);
        ASSERT_FALSE(UpgradeStatements(older).isEmpty());
    }
    restore(source);
    EXPECT_EQ(goods(), 4);
    EXPECT_EQ(UpgradeStatements(db()), QStringList());
}

TEST_F(DataMaint, TheNextStartRemovesWhatAStoppedRestoreLeft) {
    if (OnTestServer())
        GTEST_SKIP() << "about the files an earlier version's restore left beside the database file";
    const QString old = backupDir() + u"Mo_0301_bak.db.tmp"_s, young = backupDir() + u"Mo_0305_bak.db.tmp"_s;
    for (const QString& f : {tp.dbPath() + u".restore"_s, tp.dbPath() + u".previous"_s, old, young})
        writeBytes(f, "left");
    QFile stale(old);
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        stale.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    stale.close();

    RemoveRestoreLeftovers(tp.dbPath(), backupDir());
    EXPECT_EQ(QDir(tp.dir()).entryList({u"qymobile.db*"_s}, QDir::Files), QStringList{u"qymobile.db"_s});
    // A younger one may be the safety copy of a restore running on another computer.
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files), QStringList{u"Mo_0305_bak.db.tmp"_s});
}

TEST_F(DataMaint, ABackupCarriesItsOwnFolderAndTime) {
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 30, 15));
    const QString file = RunManualBackup(db(), folder, now);
    Db copy(file, DatabasePassword());
    EXPECT_EQ(ReadBaseSetText(copy, u"backpath"), folder);
    EXPECT_EQ(ReadBaseSetText(copy, u"LastBackDate"), u"2026-03-05 09:30:15"_s);
}

TEST_F(DataMaint, ABackupOfADamagedDatabaseSaysSoAndKeepsTheDaysCopy) {
    if (OnTestServer())
        GTEST_SKIP() << "damages the database file's bytes; a server checks its own pages";
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    addGoods(1, 400);
    const QDateTime morning(QDate(2026, 3, 5), QTime(9, 0));
    const QString file = RunManualBackup(db(), folder, morning);
    const QByteArray daysCopy = bytesOf(file);

    // A page of goods near the end of the working file goes bad.
    tp.dm().disconnect();
    QByteArray bytes = bytesOf(tp.dbPath());
    for (qsizetype i = bytes.size() - 3000; i < bytes.size() - 2900; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    writeBytes(tp.dbPath(), bytes);
    tp.dm().connect();

    try {
        RunManualBackup(db(), folder, morning.addSecs(3600));
        ADD_FAILURE() << "backed up";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.text().contains(u"已损坏"_s)) << e.what();
    }
    EXPECT_EQ(bytesOf(file), daysCopy);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Mo_20260305.db"_s});
    EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), u"2026-03-05 09:00:00"_s);
}

// A folder the copy cannot be written into, or a disk without room for it,
// says why in the shop's words and what to do; the day's earlier copy and
// the recorded time stay, and nothing is left behind.
TEST_F(DataMaint, ABackupThatCannotBeWrittenSaysWhyAndWhatToDo) {
    addGoods(1, 400);
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    const QDateTime morning(QDate(2026, 3, 5), QTime(9, 0));
    const QString daysFile = RunManualBackup(db(), folder, morning);
    const QByteArray daysCopy = bytesOf(daysFile);
    addGoods(401, 3000);
    QFile file(tp.dir() + u"afile"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString advice =
        u"\r\r本次备份没有完成，原有的备份文件保持不变。请腾出磁盘空间，或换一个能写入的文件夹存放备份后再备份一次。"_s;
    std::unique_ptr<FileSizeLimit> limit;
    const struct {
        const char* name;
        QString folder;
        std::function<void()> before;
        QString cause;
    } cases[] = {
        {"a file in the path", tp.dir() + u"afile/"_s, [] {}, u"路径中有一项不是文件夹。"_s},
        // A server's rows are written into the file one by one, which tells
        // the file's own reason; the file's pages are copied as they are.
        {"no room for the copy", folder,
         [&] { limit = std::make_unique<FileSizeLimit>(QFileInfo(daysFile).size() + 4096); },
         OnTestServer() ? u"文件超出了系统允许的大小。"_s : u"读写文件时出错（磁盘已满、文件过大或磁盘损坏）。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        try {
            RunManualBackup(db(), c.folder, morning.addSecs(3600));
            ADD_FAILURE() << "the backup was not refused";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.text().startsWith(u"无法写入备份文件〖%1"_s.arg(c.folder))) << e.what();
            EXPECT_TRUE(e.text().endsWith(u"："_s + c.cause + advice)) << e.what();
        }
        limit.reset();
        EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), u"2026-03-05 09:00:00"_s);
    }
    EXPECT_EQ(QFileInfo(tp.dir() + u"afile"_s).size(), 0);
    EXPECT_EQ(bytesOf(daysFile), daysCopy);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Mo_20260305.db"_s});
}

// The working copy of a restore lives in the backup folder, where the start
// looks: a restore killed while it checks its source leaves its folder
// there, and the next start removes it, with the backups killed half way
// and their journals; what a running restore or backup holds stays.
TEST_F(DataMaint, TheStartRemovesWhatKilledRestoresAndBackupsLeft) {
    addGoods(1, 200);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    // Killed while copying the source to check.
    const int status = killedPastFileSize(QFileInfo(source).size() / 2, [&] { restore(source); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const QStringList left = QDir(backupDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QDir(backupDir() + left[0]).exists(u"source.db"_s));
    // A running restore's folder: held, as its restore holds it.
    ASSERT_TRUE(QDir(backupDir()).mkdir(u"restore-Runnin"_s));
    const int held = ::open(QFile::encodeName(backupDir() + u"restore-Runnin"_s).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const QStringList killed = {u"Mo_20260301.db.tmp"_s, u"Mo_20260301.db.tmp-journal"_s, u"Qy20260302.db.tmp-journal"_s,
                                u"Mo_0301_bak.db.tmp-journal"_s};
    for (const QString& name : killed + QStringList{u"Mo_20260305.db.tmp-journal"_s}) {
        writeBytes(backupDir() + name, "left");
        if (!killed.contains(name))
            continue;
        QFile f(backupDir() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    RemoveRestoreLeftovers(tp.dbPath(), backupDir());
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"restore-Runnin"_s});
    // A young copy may be a backup running on another computer.
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files), QStringList{u"Mo_20260305.db.tmp-journal"_s});
    ::close(held);
    RemoveRestoreLeftovers(tp.dbPath(), backupDir());
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// A restore whose working folder cannot take the copy of the source says
// so, naming the folder and the cause, and does not blame the source.
TEST_F(DataMaint, ARestoreWithoutRoomToWorkNamesItsFolderNotTheSource) {
    addGoods(1, 200);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(201, 210);
    try {
        FileSizeLimit limit(QFileInfo(source).size() / 2);
        restore(source);
        ADD_FAILURE() << "restored";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(backupDir() + u"restore-"_s))) << e.what();
        EXPECT_TRUE(e.text().contains(u"文件超出了系统允许的大小"_s)) << e.what();
        EXPECT_TRUE(e.text().contains(u"现在的数据文件保持不变"_s)) << e.what();
        EXPECT_FALSE(e.text().contains(u"不是本软件完好的数据文件"_s)) << e.what();
        EXPECT_TRUE(plainChinese(e.text(), {source, backupDir()})) << e.what();
    }
    EXPECT_EQ(goods(), 210);
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_NO_THROW(restore(source));
    EXPECT_EQ(goods(), 200);
}

// A restore whose safety copy does not fit on the disk says so, naming the
// backup folder, not the unfinished copy it has already removed.
TEST_F(DataMaint, ARestoreWithoutRoomForItsSafetyCopyNamesTheBackupFolder) {
    addGoods(1, 3);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(4, 3000);
    // As big as the safety copy will be.
    QDir().mkpath(tp.dir() + u"now/"_s);
    const QString now = RunManualBackup(db(), tp.dir() + u"now/"_s, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    LoggedWarnings log;
    try {
        FileSizeLimit limit((QFileInfo(source).size() + QFileInfo(now).size()) / 2);
        restore(source);
        ADD_FAILURE() << "restored";
    } catch (const BackupError& e) {
        // The shop now: the file, or a server's data.
        EXPECT_TRUE(e.text().startsWith(u"无法在备份文件夹〖%1〗中为现在的数据"_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(backupDir())))))
            << e.what();
        EXPECT_TRUE(e.text().contains(u"做安全备份："_s)) << e.what();
        EXPECT_FALSE(e.text().contains(u".db.tmp"_s)) << e.what();
        EXPECT_TRUE(e.text().contains(OnTestServer() ? u"文件超出了系统允许的大小"_s : u"磁盘已满"_s)) << e.what();
        EXPECT_TRUE(e.text().endsWith(u"保持不变。请腾出磁盘空间后再恢复一次。"_s)) << e.what();
        EXPECT_TRUE(plainChinese(e.text(), {backupDir()})) << e.what();
    }
    EXPECT_TRUE(log.texts.filter(u"QFile"_s).isEmpty()) << log.texts.join(u'\n').toStdString();
    EXPECT_EQ(goods(), 3000);
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A backup of an earlier version grows in the working folder while it is
// upgraded: without room there the restore names that folder and the
// remedy, as when its safety copy does not fit.
TEST_F(DataMaint, ARestoreWithoutRoomToUpgradeItsSourceNamesTheFolderAndTheRemedy) {
    addGoods(1, 3000);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    {
        Db older(source, DatabasePassword());
        older.execScript(u"drop index idx_kcxx_lbmc; drop index idx_kcxx_spbh_kcsl_cbj; vacuum;"_s);
        ASSERT_FALSE(UpgradeStatements(older).isEmpty());
    }
    addGoods(3001, 3005);
    LoggedWarnings log;
    try {
        FileSizeLimit limit(QFileInfo(source).size() + 4096);
        restore(source);
        ADD_FAILURE() << "restored";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.text().startsWith(u"无法在临时文件夹〖%1"_s.arg(
            QDir::toNativeSeparators(backupDir() + u"restore-"_s))))
            << e.what();
        EXPECT_TRUE(e.text().contains(u"〗中升级要恢复的备份数据文件：文件超出了系统允许的大小。"_s)) << e.what();
        EXPECT_TRUE(e.text().endsWith(u"现在的数据文件保持不变。请腾出磁盘空间后再恢复一次。"_s)) << e.what();
        EXPECT_TRUE(plainChinese(e.text(), {backupDir()})) << e.what();
    }
    EXPECT_TRUE(log.texts.filter(u"QFile"_s).isEmpty()) << log.texts.join(u'\n').toStdString();
    EXPECT_EQ(goods(), 3005);
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_NO_THROW(restore(source));
    EXPECT_EQ(goods(), 3000);
}

// A role that may read the shop but not write its settings makes a whole
// backup: the words are a warning that names it, and say why its time is
// not recorded.
TEST_F(DataMaint, ABackupWhoseTimeTheRoleMayNotRecordIsNamed) {
    if (!OnTestServer())
        GTEST_SKIP() << "a role's rights are a server's";
    addGoods(1, 3);
    const QString reader = u"qy_backup_%1"_s.arg(QCoreApplication::applicationPid());
    db().execNative(
        u"drop role if exists %1; create role %1 login; grant select on all tables in schema public "
        u"to %1"_s.arg(reader));
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "exit backup" : "manual backup");
        const QString made =
            exit ? ExitBackupFileName(folder, now.date()) : ManualBackupFileName(folder, now.date());
        {
            Db byReader(ServerAddress{tp.conninfo() + u" user="_s + reader});
            try {
                exit ? RunExitBackup(byReader, folder, now) : RunManualBackup(byReader, folder, now);
                ADD_FAILURE() << "its time recorded";
            } catch (const BackupTimeNotRecorded& e) {
                EXPECT_TRUE(e.text().startsWith(
                    u"数据已备份为〖%1〗，备份是完整的，但备份时间没有记下："_s.arg(made)))
                    << e.what();
                EXPECT_TRUE(e.text().contains(u"没有这个权限"_s)) << e.what();
            }
        }
        Db backup(made, DatabasePassword());
        EXPECT_EQ(backup.count(u"select count(*) from kcxx"_s), 3);
    }
    EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), QString());
    db().execNative(u"drop owned by %1; drop role %1"_s.arg(reader));
}

// Another computer holding the file past the wait: each piece of work says
// what it did not do (or that the backup is made but its time not
// recorded) and whether that computer reads or saves, and leaves the shop
// and the recorded time as they were.
TEST_F(DataMaint, WorkHeldOffByAnotherComputerSaysWhetherItReadsOrSaves) {
    addGoods(1, 3);
    const QString source = RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
    addGoods(4, 5);
    const QString folder = tp.dir() + u"copies/"_s;
    const QString oldTime = u"2026-03-01 18:00:00"_s;
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
    const QString manual = ManualBackupFileName(folder, now.date());
    const QString exit = ExitBackupFileName(folder, now.date());
    // What the other computer does: reads (a list), saves, or commits
    // (holds the file at its end). A server's readings hold nothing off, and
    // its commits are a save's.
    enum Hold { Reads, Saves, Commits };
    struct Case {
        const char* name;
        Hold hold;
        std::function<void()> run;
        QString text;
        QStringList made; // in the backup folder
    };
    const Case cases[] = {
        {"backup beside a reader",
         Reads,
         [&] { RunManualBackup(db(), folder, now, 300); },
         BackupTimeNotRecordedText(manual, true),
         {u"Mo_20260305.db"_s}},
        {"backup beside a save",
         Saves,
         [&] { RunManualBackup(db(), folder, now, 300); },
         BackupTimeNotRecordedText(manual, false),
         {u"Mo_20260305.db"_s}},
        {"backup beside a commit",
         Commits,
         [&] { RunManualBackup(db(), folder, now, 300); },
         BackupBusyText,
         {}},
        {"exit backup beside a reader",
         Reads,
         [&] { RunExitBackup(db(), folder, now, 300); },
         BackupTimeNotRecordedText(exit, true),
         {u"Qy20260305.db"_s}},
        {"exit backup beside a save",
         Saves,
         [&] { RunExitBackup(db(), folder, now, 300); },
         BackupTimeNotRecordedText(exit, false),
         {u"Qy20260305.db"_s}},
        {"restore beside a reader",
         Reads,
         [&] { restore(source, 300); },
         RestoreReadBusyText,
         {}},
        {"restore beside a save",
         Saves,
         [&] { restore(source, 300); },
         RestoreBusyText,
         {}},
        {"initialisation beside a reader",
         Reads,
         [&] { ClearAllData(db(), {}, 300); },
         ClearAllReadBusyText,
         {}},
        {"initialisation beside a save", Saves, [&] { ClearAllData(db(), {}, 300); }, ClearAllBusyText, {}},
    };
    for (const Case& c : cases) {
        if (OnTestServer() && c.hold != Saves)
            continue;
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        WriteBaseSet(db(), u"LastBackDate", oldTime);
        const std::unique_ptr<Db> other = db().another();
        {
            std::optional<Transaction> save;
            if (c.hold == Saves)
                save.emplace(*other);
            else
                other->exec(c.hold == Reads ? u"begin"_s : u"begin exclusive"_s);
            other->count(u"select count(*) from kcxx"_s);
            try {
                c.run();
                ADD_FAILURE() << "done";
            } catch (const std::exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), c.text);
            }
            if (!save)
                other->exec(u"rollback"_s);
        }
        EXPECT_EQ(goods(), 5);
        EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), oldTime);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.made);
        EXPECT_EQ(QDir(backupDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

// Restores started together, two while another computer holds the write
// lock for a moment, or three at once: each keeps a safety copy of its own,
// and those copies with the file left are the shop as it stood before each
// restore: the shop before them all and every source but the one restored
// last.
TEST_F(DataMaint, RestoresAtOnceEachKeepASafetyCopyOfTheShopBeforeIt) {
    QStringList sources; // with 1, 2 and 3 goods
    for (int n = 1; n <= 3; ++n) {
        addGoods(n, n);
        sources << RunManualBackup(db(), tp.dir(), QDateTime(QDate(2026, 3, n), QTime(18, 0)));
    }
    struct Case {
        const char* name;
        int restores;
        int holdMs; // how long the other computer saves
    };
    const Case cases[] = {{"two beside a save", 2, 800}, {"three at once", 3, 0}};
    int code = 100;
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(round);
            QDir(backupDir()).removeRecursively();
            QDir().mkpath(backupDir());
            addGoods(code, code + 5);
            code += 10;
            qint64 before = goods();
            std::unique_ptr<Db> saver;
            std::optional<Transaction> save;
            if (c.holdMs > 0) {
                saver = db().another();
                save.emplace(*saver);
                saver->exec(u"insert into kcxx (spbh, spmc) values (?, '保存中的商品')"_s,
                            {u"S%1"_s.arg(code)});
                ++before;
            }
            // Each on a computer of its own.
            std::vector<std::unique_ptr<Db>> computers;
            for (int i = 0; i < c.restores; ++i)
                computers.push_back(db().another());
            std::vector<QString> errors(size_t(c.restores));
            std::vector<std::thread> restores;
            for (int i = 0; i < c.restores; ++i)
                restores.emplace_back([&, i] {
                    try {
                        RestoreShop(*computers[size_t(i)], sources[i], DatabasePassword(), backupDir(), Today);
                    } catch (const std::exception& e) {
                        errors[size_t(i)] = QString::fromUtf8(e.what());
                    }
                });
            if (saver) {
                QThread::msleep(c.holdMs);
                save->commit();
                save.reset();
                saver.reset();
            }
            for (std::thread& t : restores)
                t.join();
            for (const QString& e : errors)
                EXPECT_EQ(e, QString());
            const qint64 last = goods();
            QList<qint64> expected = {before};
            for (int i = 1; i <= c.restores; ++i)
                if (i != last)
                    expected << i;
            QList<qint64> kept;
            const QStringList copies = QDir(backupDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            for (const QString& copy : copies) {
                Db safety(backupDir() + copy, DatabasePassword());
                kept << safety.count(u"select count(*) from kcxx"_s);
            }
            std::sort(expected.begin(), expected.end());
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(kept, expected) << copies.join(u' ').toStdString();
            EXPECT_TRUE(integral());
        }
    }
}

// Compaction keeps every row, also with statements left prepared, and says
// what it did in the shop's words; the file is written anew without the
// pages deleted rows had.
TEST_F(DataMaint, CompactionKeepsEveryRowAndSaysWhatItDid) {
    addGoods(1, 3000);
    db().exec(u"delete from kcxx where id > 100"_s);
    const QString rows = TablesSnapshot(db(), {"kcxx", "baseset"});
    const qint64 size = QFileInfo(tp.dbPath()).size();
    db().query(u"select * from kcxx"_s);
    const QString said = CompactDatabase(db());
    EXPECT_TRUE(said.contains(u"成功"_s)) << said.toStdString();
    EXPECT_TRUE(plainChinese(said, {})) << said.toStdString();
    EXPECT_EQ(TablesSnapshot(db(), {"kcxx", "baseset"}), rows);
    if (!OnTestServer()) {
        EXPECT_LT(QFileInfo(tp.dbPath()).size(), size);
    }
}

// A shop of some tens of megabytes with a quarter of its rows deleted, so
// that compaction has pages to give back; returns what its rows read.
QString fillForCompaction(Db& db) {
    {
        Transaction t(db);
        const QString remark(600, u'备');
        for (int i = 1; i <= 24000; ++i)
            db.exec(u"insert into kcxx (spbh, spmc, lbmc, bz) values (?, ?, '手机', ?)"_s,
                    {u"G%1"_s.arg(i), u"商品%1"_s.arg(i), remark + QString::number(i)});
        t.commit();
    }
    db.exec(u"delete from kcxx where id % 4 = 0"_s);
    return db.scalar(u"select count(*) || '/' || sum(id) || '/' || sum(length(bz)) from kcxx"_s).toString();
}

// Compaction goes through an enciphered copy on the disk, never the whole
// file in memory: in a process whose address space could not hold the
// file it succeeds, and the file then opens with the password, passes its
// check and holds the same rows.
TEST_F(DataMaint, CompactionOfAFileLargerThanTheMemoryLeft) {
    if (OnTestServer())
        GTEST_SKIP() << "a server compacts its tables itself";
    const QString rows = fillForCompaction(db());
    const qint64 size = QFileInfo(tp.dbPath()).size();
    ASSERT_GT(size, 40 << 20);
    tp.dm().disconnect();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int code = 0;
        try {
            Db live(tp.dbPath(), DatabasePassword());
            live.count(u"select count(*) from kcxx"_s);
            // What the process has mapped now, and room for a third of the file.
            QFile statm(u"/proc/self/statm"_s);
            statm.open(QIODevice::ReadOnly);
            const rlim_t mapped =
                rlim_t(statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE));
            const rlimit cap{mapped + rlim_t(size / 3), mapped + rlim_t(size / 3)};
            setrlimit(RLIMIT_AS, &cap);
            CompactDatabase(live);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "compaction: %s\n", e.what());
            code = 1;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Db after(tp.dbPath(), DatabasePassword());
    EXPECT_EQ(after.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(
        after.scalar(u"select count(*) || '/' || sum(id) || '/' || sum(length(bz)) from kcxx"_s).toString(),
        rows);
    EXPECT_LT(QFileInfo(tp.dbPath()).size(), size * 9 / 10);
    EXPECT_FALSE(bytesOf(tp.dbPath()).startsWith("SQLite format 3"));
    EXPECT_TRUE(
        QDir(tp.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).filter(u"compact"_s).isEmpty());
    tp.dm().connect();
}

// A compaction killed while it writes its copy leaves the file as it was
// and the copy in a folder of its own beside it, which the next start
// removes; a folder a running compaction holds stays.
TEST_F(DataMaint, TheStartRemovesWhatAKilledCompactionLeft) {
    if (OnTestServer())
        GTEST_SKIP() << "about the file and the copy beside it";
    addGoods(1, 3000);
    const QByteArray before = bytesOf(tp.dbPath());
    // Killed half way through the copy.
    const int status = killedPastFileSize(before.size() / 2, [&] {
        Db live(tp.dbPath(), DatabasePassword());
        CompactDatabase(live);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(bytesOf(tp.dbPath()), before);
    const QStringList left = QDir(tp.dir()).entryList({u"compact-*"_s}, QDir::Dirs);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QDir(tp.dir() + left[0]).exists(u"qymobile.db"_s));
    ASSERT_TRUE(QDir(tp.dir()).mkdir(u"compact-Runnin"_s));
    const int held =
        ::open(QFile::encodeName(tp.dir() + u"compact-Runnin"_s).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    RemoveRestoreLeftovers(tp.dbPath(), backupDir());
    EXPECT_EQ(QDir(tp.dir()).entryList({u"compact-*"_s}, QDir::Dirs), QStringList{u"compact-Runnin"_s});
    ::close(held);
    EXPECT_EQ(goods(), 3000);
}

// A compaction that cannot finish leaves the file as it was, byte for
// byte, and nothing beside it, and says what happened and what to do:
// when the copy cannot be written (the disk full, as the file-size limit
// makes it) and when another computer holds the database.
TEST_F(DataMaint, ACompactionThatCannotFinishLeavesTheFileAsItWas) {
    if (OnTestServer())
        GTEST_SKIP() << "about the file and the copy beside it";
    addGoods(1, 3000);
    db().exec(u"delete from kcxx where id > 100"_s);
    const QByteArray before = bytesOf(tp.dbPath());
    const QStringList files = QDir(tp.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const std::unique_ptr<Db> other = db().another();
    std::unique_ptr<FileSizeLimit> limit;
    const struct {
        const char* name;
        std::function<void()> before, after;
        QString said;
    } cases[] = {
        {"the disk is full", [&] { limit = std::make_unique<FileSizeLimit>(before.size() / 8); },
         [&] { limit.reset(); }, u"请腾出磁盘空间"_s},
        {"another computer saves", [&] { other->exec(u"begin immediate"_s); },
         [&] { other->exec(u"rollback"_s); }, u"另一台电脑正在保存数据"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        try {
            CompactDatabase(db(), 300);
            ADD_FAILURE() << "the compaction was not refused";
        } catch (const BackupError& e) {
            EXPECT_TRUE(e.text().contains(c.said)) << e.what();
            EXPECT_TRUE(e.text().contains(u"数据文件保持不变"_s)) << e.what();
            EXPECT_TRUE(plainChinese(e.text(), {QDir::toNativeSeparators(tp.dbPath())})) << e.what();
        }
        c.after();
        EXPECT_EQ(bytesOf(tp.dbPath()), before);
        EXPECT_EQ(QDir(tp.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
    }
    EXPECT_EQ(goods(), 100);
}

// Backups killed at random moments: the recorded time stays the old one,
// or it names a backup that is in place, whole and made at that time.
TEST_F(DataMaint, ABackupKilledMidwayLeavesTheOldTimeOrAWholeBackupOfItsTime) {
    addGoods(1, 1500);
    const QString folder = tp.dir() + u"copies/"_s;
    QDir().mkpath(folder);
    const QString oldTime = u"2026-03-01 18:00:00"_s, newTime = u"2026-03-05 09:30:00"_s;
    const QDateTime now = QDateTime::fromString(newTime, u"yyyy-MM-dd HH:mm:ss"_s);
    const QString target = ManualBackupFileName(folder, now.date());
    const std::unique_ptr<Db> shop = db().another();
    tp.dm().disconnect();
    auto reset = [&] {
        QFile::remove(target);
        WriteBaseSet(*shop, u"LastBackDate", oldTime);
    };
    auto start = [&] {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            int code = 0;
            try {
                const std::unique_ptr<Db> live = shop->another();
                RunManualBackup(*live, folder, now);
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        return child;
    };
    auto recorded = [&] { return ReadBaseSetText(*shop, u"LastBackDate"); };
    // Left to finish, it records its time; how long it takes spreads the kills.
    reset();
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    waitpid(start(), &status, 0);
    const qint64 span = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000); // microseconds
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(recorded(), newTime);

    int oldSeen = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        reset();
        const auto killAt = useconds_t(QRandomGenerator::global()->bounded(span * 11 / 10));
        const pid_t child = start();
        usleep(killAt);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        const QString time = recorded();
        if (time == oldTime) {
            ++oldSeen;
            continue;
        }
        ASSERT_EQ(time, newTime);
        ASSERT_TRUE(QFileInfo::exists(target));
        Db copy(target, DatabasePassword());
        EXPECT_EQ(copy.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
        EXPECT_EQ(copy.count(u"select count(*) from kcxx"_s), 1500);
        EXPECT_EQ(ReadBaseSetText(copy, u"LastBackDate"), newTime);
    }
    EXPECT_GT(oldSeen, 0);
    tp.dm().connect();
}

} // namespace
