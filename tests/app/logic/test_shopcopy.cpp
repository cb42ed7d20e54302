// A shop moved between the two engines: through the other engine and back
// it is the same shop row for row, the totals the triggers keep and the
// numbers handed out included, value for value, and it goes on as the shop
// would; a backup of either engine restores into the other; a move that
// fails leaves nothing behind; qyshopdb refuses what it must, in the shop's
// words. Each test works with the engine the run is on and the other one.
#include "app/logic/createdb.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/saveorder.h"
#include "app/logic/settings.h"
#include "app/logic/shopcopy.h"
#include "app/logic/upgrade.h"
#include "kit/db/cells.h"
#include "support/logic/filesizelimit.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {

// A cell as text that tells its kind: 1 and 1.0 differ, as do two doubles
// one bit apart.
QString cellText(const Cells& row, int i) {
    const CellValue v = row.raw(i);
    switch (v.type) {
    case Cells::Integer:
        return u"i"_s + QString::number(qint64(v.bits));
    case Cells::Float: {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::bit_cast<double>(v.bits));
        return u"f"_s + QString::fromLatin1(buf, r.ptr - buf);
    }
    case Cells::Text:
        return u"t"_s + QString::fromUtf8(v.bytes, v.size);
    case Cells::Blob:
        return u"b"_s + QString::fromLatin1(QByteArray(v.bytes, v.size).toHex());
    default:
        return u"null"_s;
    }
}

// Every row of every table of the shop, as text, each table's in one order.
QStringList rowsOf(Db& db, const QStringList& leaveOut = {}) {
    QStringList out;
    for (const ShopTable& t : ShopTables()) {
        if (leaveOut.contains(t.name))
            continue;
        QStringList rows;
        EachRow(db, u"select %1 from %2"_s.arg(t.columns.join(u','), t.name), [&](const Cells& row) {
            QString text = t.name;
            for (int i = 0; i < row.count(); ++i)
                text += u" | "_s + cellText(row, i);
            rows << text;
        });
        rows.sort();
        out << rows;
    }
    return out;
}

// Databases of either engine made for one test and gone after it.
class Scratch {
public:
    ~Scratch() {
        dbs_.clear();
        for (const QString& c : servers_) {
            try {
                TestServer::shared().drop(c);
            } catch (...) {
            }
        }
    }
    // An empty database; on a server when `server`.
    Db& empty(bool server) {
        if (server) {
            servers_ << TestServer::shared().newDatabase();
            dbs_.push_back(std::make_unique<Db>(ServerAddress{servers_.last()}));
        } else {
            dbs_.push_back(std::make_unique<Db>(file(), DatabasePassword(), Db::Mode::Create));
        }
        return *dbs_.back();
    }
    // A new shop as the program makes it; on a server when `server`.
    Db& shop(bool server) {
        if (server) {
            servers_ << TestServer::shared().newShop();
            dbs_.push_back(std::make_unique<Db>(ServerAddress{servers_.last()}));
        } else {
            const QString path = file();
            CreateDatabase(path, DatabasePassword(), SqlDir());
            dbs_.push_back(std::make_unique<Db>(path, DatabasePassword()));
        }
        return *dbs_.back();
    }
    // The connection string of the last database made on the server.
    const QString& lastServer() const { return servers_.last(); }
    QString file() { return dir_.filePath(u"db%1.db"_s.arg(++files_)); }
    QString dir() const { return dir_.path() + u'/'; }

private:
    QTemporaryDir dir_;
    int files_ = 0;
    QStringList servers_;
    std::vector<std::unique_ptr<Db>> dbs_;
};

class ShopCopy : public ::testing::Test {
protected:
    TempProgram tp;
    Scratch scratch;
    Db& db() { return tp.db(); }
    // The engine the shop of the run is not on.
    bool other() const { return !OnTestServer(); }

    // A shop whose rows hold what a copy may get wrong: texts with the
    // characters that part values and rows, Chinese and beyond, empty and
    // null; doubles that are not four places, one bit past a round one,
    // negative zero, tiny and huge; whole numbers past a double's reach;
    // commission rows whose kept totals carry parts beyond ten-thousandths;
    // bills the profit table has to build again; and a save-order number
    // handed out past the newest row kept.
    void fillTrickyShop(Db& shop) {
        Transaction t(shop);
        const QVariantList texts = {u"制表\t符"_s, u"换\n行\r回车"_s, u"反斜\\杠 \\N \\."_s,
                                    u"引号 ' \" 😀 𠀀"_s, u""_s, QVariant()};
        const QVariantList reals = {
            0.1 + 0.2, 1.0 / 3, -0.0, 5e-324, 922337203685477.5, 123456789012.3456, std::nextafter(0.3, 1.0)};
        for (int i = 0; i < 7; ++i)
            shop.exec(u"insert into kcxx (spbh, spmc, bz, kcsl, jj, sj, cbj, bxsj) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                      {u"G%1"_s.arg(i), texts[i % texts.size()], texts[(i + 3) % texts.size()],
                       qint64(9007199254740993) * (i % 2 ? -1 : 1), reals[i], reals[(i + 1) % reals.size()],
                       i == 3 ? QVariant() : reals[(i + 2) % reals.size()], i});
        for (int i = 0; i < 5; ++i)
            shop.exec(u"insert into ygz_tc_info (yf, rq, jsr, khmc, spbh, sl, dj, zje, lr, gdtcje, sjtcje, lrtcje, "
                      u"ztcje) values ('2026-03', '2026-03-0%1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(i + 1),
                      {i % 2 ? u"李四"_s : u"张三"_s, u"客户\t%1"_s.arg(i % 3), u"G%1"_s.arg(i % 2), i + 1,
                       0.1 * (i + 1), 0.1 + 0.2 * i, 1.0 / (i + 3), 0.00005 * i, 0.30000000000000004,
                       -0.1 * i, 12.34567});
        shop.exec(u"insert into xsd (xsid, xsrq, khmc, ysje) values ('XS2026030501', '2026-03-05', '王五', 0.3)"_s);
        for (int i = 0; i < 3; ++i)
            shop.exec(u"insert into djxh (bj, djh) values ('xs', ?)"_s, {u"XS%1"_s.arg(i)});
        shop.exec(u"delete from djxh where id = (select max(id) from djxh)"_s);
        t.commit();
    }

    // What a shop does next, done alike on each: the triggers act, and the
    // numbers it hands out follow those it had.
    static void goOn(Db& shop) {
        Transaction t(shop);
        shop.exec(u"insert into ygz_tc_info (yf, jsr, khmc, spbh, sl, zje, lr) values ('2026-04', '张三', '王五', "
                  u"'G1', 2, 0.7, 0.1)"_s);
        shop.exec(u"delete from ygz_tc_info where id = (select min(id) from ygz_tc_info)"_s);
        shop.exec(u"insert into djxh (bj, djh) values ('rk', 'RK1')"_s);
        shop.exec(u"insert into kcxx (spbh, spmc) values ('NEXT', '下一个')"_s);
        shop.exec(u"update xsd set ysje = 0.4"_s);
        t.commit();
    }
};

TEST_F(ShopCopy, ThroughTheOtherEngineAndBackTheShopIsTheSameRowForRow) {
    fillTrickyShop(db());
    const QStringList before = rowsOf(db());
    ASSERT_GT(before.filter(u"ygz_tc_kh |"_s).size(), 1);
    ASSERT_EQ(before.filter(u"sqlite_sequence | tdjxh | i3"_s).size(), 1);

    Db& there = scratch.empty(other());
    CopyShop(db(), there);
    EXPECT_EQ(rowsOf(there), before);
    Db& back = scratch.empty(OnTestServer());
    CopyShop(there, back);
    EXPECT_EQ(rowsOf(back), before);

    for (Db* shop : {&db(), &there, &back}) {
        EXPECT_EQ(UpgradeStatements(*shop), QStringList());
        goOn(*shop);
    }
    // Each save's mark is its own.
    const QStringList after = rowsOf(db(), {SaveMarksTable});
    EXPECT_NE(after, before);
    EXPECT_EQ(rowsOf(there, {SaveMarksTable}), after);
    EXPECT_EQ(rowsOf(back, {SaveMarksTable}), after);
}

// The restore notes its place in the save order (djxh, djsc and the
// sequence) and keeps the saves' marks of the shop it replaces: all else is
// the backup's shop.
TEST_F(ShopCopy, ABackupOfEitherEngineRestoresIntoTheOther) {
    fillTrickyShop(db());
    const QStringList marks = {u"djxh"_s, u"djsc"_s, u"sqlite_sequence"_s, SaveMarksTable};
    QDir().mkpath(scratch.dir() + u"backup/"_s);
    const QString backup = RunManualBackup(db(), scratch.dir(), QDateTime(QDate(2026, 3, 5), QTime(18, 0)));

    Db& elsewhere = scratch.shop(other());
    RestoreShop(elsewhere, backup, DatabasePassword(), scratch.dir() + u"backup/"_s, QDate(2026, 3, 5));
    EXPECT_EQ(rowsOf(elsewhere, marks), rowsOf(db(), marks));
    EXPECT_EQ(elsewhere.count(u"select count(*) from djsc where bj = ?"_s, {RestoreMark.toString()}), 1);

    goOn(elsewhere);
    const QString back = RunManualBackup(elsewhere, scratch.dir(), QDateTime(QDate(2026, 3, 6), QTime(18, 0)));
    RestoreShop(db(), back, DatabasePassword(), tp.dir() + u"backup/"_s, QDate(2026, 3, 6));
    EXPECT_EQ(rowsOf(db(), marks), rowsOf(elsewhere, marks));
    EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), u"2026-03-06 18:00:00"_s);
}

// A file of this version is moved as it is: read, never written, and no
// copy of it made anywhere; the server's shop is the file's row for row.
TEST_F(ShopCopy, AMoveReadsAFileOfThisVersionInPlace) {
    if (!OnTestServer())
        GTEST_SKIP() << "moves a file into the server; once is enough";
    const QString file = scratch.file();
    CreateDatabase(file, DatabasePassword(), SqlDir());
    {
        Db shop(file, DatabasePassword());
        shop.exec(u"insert into kcxx (spbh, spmc, kcsl, jj) values ('G1', '手机', 3, 0.1)"_s);
    }
    auto bytes = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray before = bytes();
    const QString work = scratch.dir() + u"work/"_s;
    QDir().mkpath(work);
    Db& server = scratch.empty(true);
    QStringList heldWhileCopying;
    MoveShopToServer(file, DatabasePassword(), scratch.lastServer(), work, [&](const QString& table, qint64) {
        if (table == u"kcxx"_s)
            heldWhileCopying = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    });
    EXPECT_EQ(heldWhileCopying, QStringList());
    EXPECT_EQ(bytes(), before);
    Db moved(file, DatabasePassword());
    EXPECT_EQ(rowsOf(server), rowsOf(moved));
}

TEST_F(ShopCopy, AMoveThatFailsLeavesAnEmptyDatabaseOrNoFile) {
    // A value the file took that a server's column cannot keep.
    const QString file = scratch.file();
    CreateDatabase(file, DatabasePassword(), SqlDir());
    {
        Db shop(file, DatabasePassword());
        fillTrickyShop(shop);
        shop.exec(u"insert into kcxx (spbh, spmc, kcsl) values ('BAD', '数量写成了字', '五')"_s);
    }
    Db& server = scratch.empty(true);
    try {
        MoveShopToServer(file, DatabasePassword(), scratch.lastServer(), scratch.dir());
        ADD_FAILURE() << "moved";
    } catch (const BackupError& e) {
        for (const QString& said : {u"表 kcxx 的第 8 行"_s, u"栏目 kcsl 的值“五”"_s, u"只能存放整数"_s,
                                    u"数据库服务器上的数据库保持不变"_s})
            EXPECT_TRUE(e.text().contains(said)) << e.what();
    }
    EXPECT_EQ(TablesHeld(server), QStringList());
    EXPECT_EQ(QDir(scratch.dir()).entryList({u"qyshopdb-*"_s}, QDir::Dirs), QStringList());

    // A file that does not fit where it goes.
    Db& shop = scratch.shop(true);
    fillTrickyShop(shop);
    const QString folder = scratch.dir() + u"moved/"_s;
    QDir().mkpath(folder);
    try {
        FileSizeLimit limit(64 * 1024);
        MoveShopToFile(scratch.lastServer(), folder + u"shop.db"_s, DatabasePassword(), scratch.dir());
        ADD_FAILURE() << "moved";
    } catch (const BackupError& e) {
        EXPECT_TRUE(e.text().startsWith(u"无法写入文件〖%1"_s.arg(folder))) << e.what();
        EXPECT_TRUE(e.text().contains(u"转移没有完成，没有留下文件。"_s)) << e.what();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    MoveShopToFile(scratch.lastServer(), folder + u"shop.db"_s, DatabasePassword(), scratch.dir());
    Db moved(folder + u"shop.db"_s, DatabasePassword());
    EXPECT_EQ(rowsOf(moved).join(u'\n').toStdString(), rowsOf(shop).join(u'\n').toStdString());
}

// A server keeps what the file cannot: a NaN (the file would keep a null),
// and where someone took a rule off the server's table, an empty cell or a
// key twice. The move into a file names the table, the row and the column,
// says to mend the row on the server, and leaves no file.
TEST_F(ShopCopy, AMoveIntoAFileRefusesARowTheFileCannotKeepNamingIt) {
    if (!OnTestServer())
        GTEST_SKIP() << "moves a server's shop into a file; once is enough";
    struct Case {
        const char* name;
        QString spoil; // in the server's own words
        QStringList said;
    };
    const Case cases[] = {
        {"a NaN",
         u"update kcxx set jj = 'NaN' where spbh = 'G2'"_s,
         {u"表 kcxx 的第 "_s, u"栏目 jj 的值不是一个数（NaN），数据文件中存不下它。"_s}},
        {"an empty cell a file's column may not hold",
         u"alter table ygz_tc_jsr alter column n drop not null; insert into ygz_tc_jsr (jsr, n) values ('空', null)"_s,
         {u"表 ygz_tc_jsr 的第 "_s, u"行（jsr 为 “空”）中，栏目 n 是空值，而数据文件中这个栏目不能为空。"_s}},
        {"a key twice",
         u"alter table xsd drop constraint xsd_pkey; insert into xsd (id, xsid) select id, 'XS-2' from xsd"_s,
         {u"表 xsd 的第 2 行"_s, u"与前面的一行相同，而数据文件中不能有两行相同的 id。"_s}},
    };
    const QString folder = scratch.dir() + u"moved/"_s;
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db& shop = scratch.shop(true);
        fillTrickyShop(shop);
        shop.execNative(c.spoil);
        try {
            MoveShopToFile(scratch.lastServer(), folder + u"shop.db"_s, DatabasePassword(), scratch.dir());
            ADD_FAILURE() << "moved";
        } catch (const BackupError& e) {
            for (const QString& said :
                 c.said + QStringList{u"转移没有完成，没有留下文件。请先在数据库服务器上改正这一行"_s})
                EXPECT_TRUE(e.text().contains(said)) << e.what();
            EXPECT_FALSE(e.text().contains(u"磁盘空间"_s)) << e.what();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// A figure that is no amount (an infinity, or one past what the program
// computes) is carried by neither move, as a NaN is not: the move names the
// table, the row and the column, and leaves the target as it was.
TEST_F(ShopCopy, MovesCarryOnlySoundFigures) {
    if (!OnTestServer())
        GTEST_SKIP() << "moves between a file and the server; once is enough";
    struct Case {
        const char* name;
        const char* table;
        const char* column;
        const char* fileFigure;   // as the file keeps it
        const char* serverFigure; // in the server's own words
    };
    const Case cases[] = {
        {"an infinity", "kcxx", "jj", "9e999", "'Infinity'"},
        {"a negative infinity", "rkinfo", "jhj", "-9e999", "'-Infinity'"},
        {"a figure far past the range", "khysyf", "wsje", "1e300", "1e300"},
        {"one just past it", "kcxx", "sj", "922337203685477.6", "922337203685477.6"},
    };
    const QString folder = scratch.dir() + u"moved/"_s;
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        const QString plant = u"insert into %1 (id, %2) values (77, %3)"_s;
        const auto expectNamed = [&](const BackupError& e) {
            for (const QString& said : {u"表 %1 的第 "_s.arg(table), u"（id 为 “77”）"_s,
                                        u"栏目 %1 的值“"_s.arg(column), u"不是本软件能处理的数"_s})
                EXPECT_TRUE(e.text().contains(said)) << e.what();
        };

        // From a server into a file.
        Db& shop = scratch.shop(true);
        shop.execNative(plant.arg(table, column, QString::fromUtf8(c.serverFigure)));
        try {
            MoveShopToFile(scratch.lastServer(), folder + u"shop.db"_s, DatabasePassword(), scratch.dir());
            ADD_FAILURE() << "moved into a file";
        } catch (const BackupError& e) {
            expectNamed(e);
            EXPECT_TRUE(e.text().contains(u"转移没有完成，没有留下文件。"_s)) << e.what();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

        // From a file onto a server.
        const QString file = scratch.file();
        CreateDatabase(file, DatabasePassword(), SqlDir());
        {
            Db source(file, DatabasePassword());
            source.exec(plant.arg(table, column, QString::fromUtf8(c.fileFigure)));
        }
        Db& server = scratch.empty(true);
        try {
            MoveShopToServer(file, DatabasePassword(), scratch.lastServer(), scratch.dir());
            ADD_FAILURE() << "moved onto a server";
        } catch (const BackupError& e) {
            expectNamed(e);
            EXPECT_TRUE(e.text().contains(u"数据库服务器上的数据库保持不变"_s)) << e.what();
        }
        EXPECT_EQ(TablesHeld(server), QStringList());
    }
}

// qyshopdb as the shop owner runs it: what it refuses, in the shop's words
// and with what to do, leaves everything as it was, and no password is told.
TEST_F(ShopCopy, QyshopdbRefusesWhatWouldOverwriteAndSaysWhatToDo) {
    const QString file = scratch.file();
    CreateDatabase(file, DatabasePassword(), SqlDir());
    Db& held = scratch.shop(true);
    held.exec(u"insert into kcxx (spbh, spmc) values ('HELD', '已有的商品')"_s);
    const QString heldUrl = scratch.lastServer();
    scratch.empty(true);
    const QString emptyUrl = scratch.lastServer();
    // A role that may sign in but read none of the shop's tables.
    const QString reader = u"qy_noread_%1"_s.arg(QCoreApplication::applicationPid());
    held.execNative(u"drop role if exists %1; create role %1 login"_s.arg(reader));
    const QString readerUrl = heldUrl + u" user="_s + reader;
    // A shop whose schema the role may not use: the role sees no table of it.
    Db& hidden = scratch.shop(true);
    const QString hiddenUrl = scratch.lastServer();
    const QString outsider = u"qy_nousage_%1"_s.arg(QCoreApplication::applicationPid());
    hidden.execNative(
        u"drop role if exists %1; create role %1 login; revoke usage on schema public from public"_s.arg(
            outsider));
    // A password the server asks for, given wrong.
    const QString wrongPassword = heldUrl + u" user=%1 password=PwSecret-42"_s.arg(TestServer::PasswordRole);
    // Addresses given where a move takes its file, or mistyped: each holds a password.
    const QString uri = u"postgresql://u:PwSecret-42@localhost:5/x"_s;
    const QString existing = scratch.file();
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not to be overwritten");
    }
    struct Case {
        const char* name;
        QStringList args;
        QString password; // QY_DB_PASSWORD; empty: the program's own
        int status;
        QString said;
        QString url = {}; // QY_DATABASE_URL
    };
    const Case cases[] = {
        {"no command", {}, {}, 2, u"用法："_s},
        {"an unknown command", {u"to-usb"_s, file}, {}, 2, u"用法："_s},
        {"into a database holding tables", {u"to-server"_s, file, heldUrl}, {}, 1, u"已经有数据表（"_s},
        {"over a file",
         {u"to-file"_s, heldUrl, existing},
         {},
         1,
         u"已经存在，不能覆盖它。请给出一个新的文件名"_s},
        {"with another password", {u"to-server"_s, file, emptyUrl}, u"PwSecret-42"_s, 1, u"数据库密码不同"_s},
        {"a server that is not there",
         {u"check"_s, u"host=/nonexistent port=5 dbname=x password=PwSecret-42"_s},
         {},
         2,
         u"请确认数据库服务器已经启动、连接串中的地址和端口正确，然后再运行一次这个命令。"_s},
        {"a check by a role that may not read the shop",
         {u"check"_s, readerUrl},
         {},
         2,
         u"登录所用的角色无权读取表 "_s},
        {"a move by a role that may not read the shop",
         {u"to-file"_s, readerUrl, scratch.dir() + u"new.db"_s},
         {},
         1,
         u"登录所用的角色无权读取表 "_s},
        {"the address from QY_DATABASE_URL",
         {u"check"_s},
         {},
         2,
         u"请确认数据库服务器已经启动"_s,
         u"host=/nonexistent port=5 dbname=x password=PwSecret-42"_s},
        {"no address anywhere", {u"to-file"_s, scratch.file()}, {}, 2, u"没有给出数据库服务器的连接串"_s},
        {"a move into a server given its address first",
         {u"to-server"_s, uri, file},
         {},
         2,
         u"命令 to-server 的参数次序不对"_s},
        {"a move into a file given its address last",
         {u"to-file"_s, scratch.dir() + u"new.db"_s, uri},
         {},
         2,
         u"命令 to-file 的参数次序不对"_s},
        {"a scheme misspelt",
         {u"check"_s, u"postgresq://u:PwSecret-42@localhost:5/x"_s},
         {},
         2,
         u"数据库服务器的连接串写得不对，无法连接。"_s},
        {"a slash short",
         {u"to-server"_s, file, u"postgresql:/u:PwSecret-42@localhost:5/x"_s},
         {},
         1,
         u"数据库服务器的连接串写得不对，无法连接。"_s},
        {"a password that is not the role's",
         {u"check"_s, wrongPassword},
         {},
         2,
         u"用户名或密码不对。请检查连接串中的用户名"_s},
        {"a role that may not use the shop's schema",
         {u"check"_s, hiddenUrl + u" user="_s + outsider},
         {},
         2,
         u"登录所用的角色无权使用店里的数据所在的模式 public（没有 USAGE 权限）"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!c.password.isEmpty())
            env.insert(u"QY_DB_PASSWORD"_s, c.password);
        env.remove(u"QY_DATABASE_URL"_s);
        if (!c.url.isEmpty())
            env.insert(u"QY_DATABASE_URL"_s, c.url);
        p.setProcessEnvironment(env);
        p.start(BuiltProgramDir() + u"/qyshopdb"_s, c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), c.status) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"PwSecret"_s)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"permission denied"_s) || said.contains(u"发现"_s)) << said.toStdString();
        // A command run once is run again; the program's words are not its.
        for (const QString& programs :
             {u"重新启动软件"_s, u"自动重新连接"_s, u"连接串 连接串"_s, u"请检查 "_s, u"没有操作员表"_s})
            EXPECT_FALSE(said.contains(programs)) << said.toStdString();
    }
    hidden.execNative(u"drop role %1"_s.arg(outsider));
    EXPECT_FALSE(QFile::exists(scratch.dir() + u"new.db"_s));
    held.execNative(u"drop role %1"_s.arg(reader));
    EXPECT_EQ(held.count(u"select count(*) from kcxx where spbh = 'HELD'"_s), 1);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not to be overwritten");
}

// A connection of the test's own, beside the program's data layer, that
// runs statements as they are: a transaction it begins stays open.
class RawServerConnection {
public:
    explicit RawServerConnection(const QString& conninfo) : c_(PQconnectdb(conninfo.toUtf8().constData())) {}
    ~RawServerConnection() { PQfinish(c_); }
    RawServerConnection(const RawServerConnection&) = delete;
    RawServerConnection& operator=(const RawServerConnection&) = delete;
    // Whether it ran.
    bool run(const QString& sql) {
        PGresult* r = PQexec(c_, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }

private:
    PGconn* c_;
};

// A move stopped half way, by a signal it can hear or by one it cannot:
// what it held (the shop file's staged copy in the temporary folder, the
// unfinished file beside the target) is gone at once, or at the next run of
// qyshopdb, whatever its command; the server keeps nothing of it.
TEST_F(ShopCopy, AStoppedMoveLeavesNothingTheNextRunDoesNotRemove) {
    if (!OnTestServer())
        GTEST_SKIP() << "moves between a file and the server; once is enough";
    const QString file = scratch.file();
    CreateDatabase(file, DatabasePassword(), SqlDir());
    {
        Db shop(file, DatabasePassword());
        fillTrickyShop(shop);
        // One index short, as an older version's file: the move brings it up
        // to date in a copy of its own, which a stop must not strand.
        shop.exec(u"drop index "_s +
                  shop.scalar(u"select name from sqlite_master where type='index' and sql is not null limit 1"_s)
                      .toString());
    }
    Db& source = scratch.shop(true);
    fillTrickyShop(source);
    const QString sourceUrl = scratch.lastServer();
    const QString first = ShopTables().first().name;

    struct Case {
        const char* name;
        bool toServer;
        int signal;
    };
    const Case cases[] = {{"into a server, killed", true, SIGKILL},
                          {"into a server, told to stop", true, SIGTERM},
                          {"into a file, killed", false, SIGKILL},
                          {"into a file, told to stop", false, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString temp = scratch.dir() + u"tmp-%1-%2/"_s.arg(c.toServer).arg(c.signal);
        const QString target = scratch.dir() + u"moved-%1-%2/"_s.arg(c.toServer).arg(c.signal);
        QDir().mkpath(temp);
        QDir().mkpath(target);
        // The move waits for a lock held here: an empty database whose first
        // table another connection is making, or the first table of the
        // server's shop locked against reading.
        Db& into = c.toServer ? scratch.empty(true) : source;
        const QString intoUrl = c.toServer ? scratch.lastServer() : sourceUrl;
        auto blocker = std::make_unique<RawServerConnection>(intoUrl);
        ASSERT_TRUE(blocker->run(c.toServer ? u"begin; create table %1 (x int)"_s.arg(first)
                                            : u"begin; lock table %1 in access exclusive mode"_s.arg(first)));
        QProcess move;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, temp);
        move.setProcessEnvironment(env);
        move.start(BuiltProgramDir() + u"/qyshopdb"_s,
                   c.toServer ? QStringList{u"to-server"_s, file, intoUrl}
                              : QStringList{u"to-file"_s, intoUrl, target + u"shop.db"_s});
        ASSERT_TRUE(move.waitForStarted());
        const QDeadlineTimer patience(120000);
        while (into.count(u"select count(*) from pg_stat_activity where datname = current_database() and "
                          u"wait_event_type = 'Lock'"_s) == 0 &&
               move.state() == QProcess::Running && !patience.hasExpired())
            QThread::msleep(20);
        ASSERT_EQ(move.state(), QProcess::Running) << move.readAllStandardError().toStdString();
        const QStringList held = QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
                                 QDir(target).entryList(QDir::Files | QDir::Hidden);
        EXPECT_FALSE(held.isEmpty());
        ::kill(pid_t(move.processId()), c.signal);
        ASSERT_TRUE(move.waitForFinished(60000));
        blocker.reset();
        if (c.signal == SIGKILL) {
            QProcess next;
            next.setProcessEnvironment(env);
            next.start(BuiltProgramDir() + u"/qyshopdb"_s, {});
            ASSERT_TRUE(next.waitForFinished(60000));
        }
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << held.join(u' ').toStdString();
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        if (c.toServer) {
            const QDeadlineTimer rolledBack(60000);
            while (TablesHeld(into) != QStringList() && !rolledBack.hasExpired())
                QThread::msleep(20);
            EXPECT_EQ(TablesHeld(into), QStringList());
        }
    }
}

// An address given on qyshopdb's command line is blanked from it at once:
// while the command runs, what every user of the computer may read of it
// holds no password.
TEST_F(ShopCopy, QyshopdbBlanksAnAddressFromItsCommandLine) {
    if (OnTestServer())
        GTEST_SKIP() << "the command line is the same on either engine";
    // A server that takes the connection and never answers keeps the
    // command waiting.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(u".s.PGSQL.5432"_s));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), qsizetype(sizeof a.sun_path));
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    QProcess p;
    p.start(BuiltProgramDir() + u"/qyshopdb"_s,
            {u"check"_s, u"host=%1 port=5432 dbname=x user=u password=PwSecret-42"_s.arg(folder.path())});
    pollfd fd{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&fd, 1, 60000), 1) << "qyshopdb never connected";
    const int link = ::accept(listener, nullptr, nullptr);
    QFile cmdline(u"/proc/%1/cmdline"_s.arg(p.processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray shown = cmdline.readAll();
    EXPECT_TRUE(shown.contains("check")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("PwSecret")) << shown.toStdString();
    p.kill();
    p.waitForFinished();
    ::close(link);
    ::close(listener);
}

// What may be an address, wherever it stands among qyshopdb's arguments and
// however it is mistyped, is blanked from the command line before the
// command says anything: its error output is a pipe kept full here, so the
// command waits at its first word, and what its command line shows then is
// read.
TEST_F(ShopCopy, QyshopdbBlanksWhatMayBeAnAddressWhereverItStands) {
    if (OnTestServer())
        GTEST_SKIP() << "the command line is the same on either engine";
    const QString file = scratch.file();
    CreateDatabase(file, DatabasePassword(), SqlDir());
    const QStringList cases[] = {
        {u"to-server"_s, u"postgresql://u:PwSecret-42@localhost:5/x"_s, file},
        {u"to-file"_s, scratch.dir() + u"new.db"_s, u"postgresql://u:PwSecret-42@localhost:5/x"_s},
        {u"check"_s, u"postgresq://u:PwSecret-42@localhost:5/x"_s},
        {u"check"_s, u"postgresql:/u:PwSecret-42@localhost:5/x"_s},
        {u"check"_s, u"u:PwSecret-42@localhost"_s},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
        QByteArray filler(4096, 'x');
        while (::write(pipeEnds[1], filler.constData(), size_t(filler.size())) > 0) {
        }
        ASSERT_EQ(::fcntl(pipeEnds[1], F_SETFL, 0), 0);
        QProcess p;
        const int errorEnd = pipeEnds[1];
        p.setChildProcessModifier([errorEnd] { ::dup2(errorEnd, STDERR_FILENO); });
        p.start(BuiltProgramDir() + u"/qyshopdb"_s, args);
        ASSERT_TRUE(p.waitForStarted());
        ::close(pipeEnds[1]);
        // Until it waits to write its first word.
        const auto waiting = [&] {
            QFile wchan(u"/proc/%1/wchan"_s.arg(p.processId()));
            return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("pipe_write");
        };
        const QDeadlineTimer patience(60000);
        while (!waiting() && p.state() == QProcess::Running && !patience.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(waiting()) << "qyshopdb said nothing";
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(p.processId()));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        const QByteArray shown = cmdline.readAll();
        EXPECT_TRUE(shown.contains(args.first().toUtf8())) << shown.toStdString();
        EXPECT_FALSE(shown.contains("PwSecret")) << shown.toStdString();
        QByteArray said;
        for (ssize_t n; (n = ::read(pipeEnds[0], filler.data(), size_t(filler.size()))) > 0;)
            said.append(filler.constData(), n);
        ::close(pipeEnds[0]);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_FALSE(said.contains("PwSecret")) << said.right(2000).toStdString();
    }
}

// The checker through qyshopdb: quiet on a sound shop, each finding on a line
// of its own and exit status 1 on a faulty one.
TEST_F(ShopCopy, QyshopdbCheckListsWhatTheCheckerFinds) {
    if (OnTestServer())
        GTEST_SKIP() << "checks a file; the server's own check is the checker's";
    auto check = [&](const QString& file) {
        QProcess p;
        p.start(BuiltProgramDir() + u"/qyshopdb"_s, {u"check"_s, file});
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    };
    db().exec(u"insert into kcxx (spbh, spmc, kcsl) values ('G1', '手机', 0)"_s);
    EXPECT_EQ(check(tp.dbPath()), std::pair(0, QString()));
    db().exec(u"update kcxx set kcsl = 5"_s);
    const auto [status, findings] = check(tp.dbPath());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(findings.contains(u"G1"_s)) << findings.toStdString();
}

} // namespace
