#include "app/logic/shopcopy.h"

#include "app/logic/createdb.h"
#include "app/logic/datamaint.h"
#include "app/logic/shopschema.h"
#include "app/logic/upgrade.h"
#include "kit/db/rowcopy.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

const QList<ShopTable>& ShopTables() {
    static const QList<ShopTable> tables = [] {
        Db& schema = SchemaDatabase();
        QList<ShopTable> out;
        for (const Row& t : schema.query(u"select name from sqlite_master where type='table' and name not like "
                                         u"'sqlite_%' order by rowid"_s)
                                .rows) {
            ShopTable table{t.text(u"name"), {}};
            for (const Row& c : schema.query(u"pragma table_info(\"%1\")"_s.arg(table.name)).rows)
                table.columns << c.text(u"name");
            out << table;
        }
        // Last: on a file, rows put into an AUTOINCREMENT table move it on.
        out << ShopTable{u"sqlite_sequence"_s, {u"name"_s, u"seq"_s}};
        return out;
    }();
    return tables;
}

namespace {

// Every row of the shop's tables from one state of `from` into `to`.
void copyRows(Db& from, Db& to, const CopyProgress& progress) {
    std::optional<Snapshot> state;
    try {
        state.emplace(from);
    } catch (const DbError& e) {
        throw CopySourceFailed(e);
    }
    for (const ShopTable& t : ShopTables()) {
        if (t.name == u"sqlite_sequence"_s)
            to.exec(u"delete from sqlite_sequence"_s);
        CopyRows(from, to, t.name, t.columns, [&](qint64 rows) {
            if (progress)
                progress(t.name, rows);
        });
    }
}

// A server plans its statements by what it knows of the tables' rows.
void countRows(Db& db) {
    if (db.onServer())
        db.execNative(u"analyze"_s);
}

} // namespace

void CopyShop(Db& from, Db& to, const CopyProgress& progress) {
    // Only the tables and columns of this version are copied.
    RefuseNewerShop(from);
    Transaction t(to);
    CreateShopTables(to);
    copyRows(from, to, progress);
    CreateShopTriggers(to);
    countRows(to);
    t.commit();
}

void ReplaceShopRows(Db& from, Db& to, const CopyProgress& progress) {
    ShopTriggersOff off(to);
    for (const ShopTable& t : ShopTables())
        to.exec(u"delete from "_s + t.name);
    copyRows(from, to, progress);
    off.putBack();
    countRows(to);
}

ShopTriggersOff::ShopTriggersOff(Db& db) : db_(db) {
    if (db_.onServer()) {
        // Kept off on their tables: taking them off and on again leaves the
        // server's own functions as they are. Only the shop's own: one that
        // someone else put there acts as on the file, where it stays too.
        QStringList off;
        for (const Row& r : db_.query(u"select c.relname as tbl, g.tgname as name from pg_trigger g join pg_class c "
                                      u"on c.oid = g.tgrelid where c.relnamespace = current_schema()::regnamespace "
                                      u"and c.relkind = 'r' and not g.tgisinternal order by 1, 2"_s)
                                .rows) {
            if (!ServerShopTriggerNames().contains(r.text(u"name").toLower()))
                continue;
            const QString table = r.text(u"tbl"), name = r.text(u"name");
            off << u"alter table \"%1\" disable trigger \"%2\""_s.arg(table, name);
            back_ << u"alter table \"%1\" enable trigger \"%2\""_s.arg(table, name);
        }
        if (!off.isEmpty())
            db_.execNative(off.join(u";\n"_s));
        return;
    }
    // Made again from the schema: what the file kept of them is the same.
    for (const Row& trigger :
         SchemaDatabase().query(u"select name, sql from sqlite_master where type='trigger' order by rowid"_s).rows) {
        db_.exec(u"drop trigger if exists "_s + trigger.text(u"name"));
        back_ << trigger.text(u"sql");
    }
}

void ShopTriggersOff::putBack() {
    if (db_.onServer()) {
        if (!back_.isEmpty())
            db_.execNative(back_.join(u";\n"_s));
    } else {
        for (const QString& sql : back_)
            db_.exec(sql);
    }
    back_.clear();
}

QStringList TablesHeld(Db& db) {
    QStringList out;
    const QString sql = db.onServer()
                            ? u"select relname as name from pg_class where relnamespace = "
                              u"current_schema()::regnamespace and relkind in ('r', 'v', 'm', 'p', 'f') order by 1"_s
                            : u"select name from sqlite_master where type in ('table', 'view') and name not like "
                              u"'sqlite_%' order by 1"_s;
    for (const Row& r : db.query(sql).rows)
        out << r.text(u"name");
    return out;
}

namespace {

const QString MovedNowhere = u"转移没有完成，数据库服务器上的数据库保持不变（已写入的都已撤销）。"_s;

} // namespace

std::unique_ptr<Db> ConnectToServer(const QString& conninfo) {
    try {
        return std::make_unique<Db>(ServerAddress{conninfo});
    } catch (const DbError& e) {
        // Said for the program, which takes its address from QY_DATABASE_URL
        // and starts again; here it is the command's, which is run again.
        QString text = e.text();
        text.replace(u"QY_DATABASE_URL 中"_s, u"连接串中"_s)
            .replace(u"QY_DATABASE_URL"_s, u"连接串"_s)
            .replace(u"，然后重新启动软件"_s, u"，然后再运行一次"_s)
            .replace(u"后重新启动软件"_s, u"后再运行一次"_s);
        throw BackupError(text);
    }
}

void MoveShopToServer(const QString& file, const QString& password, const QString& conninfo,
                      const QString& workParent, const CopyProgress& progress) {
    if (!QFileInfo(file).isFile())
        throw BackupError(u"文件〖%1〗不存在！请检查文件名。"_s.arg(file));
    const std::unique_ptr<Db> server = ConnectToServer(conninfo);
    try {
        const QStringList held = TablesHeld(*server);
        if (!held.isEmpty())
            throw BackupError(
                u"%1上已经有数据表（%2 等），不能把店里的数据转移进去：转移只放进一个空的数据库，以免把已有的数据弄乱。"
                u"请在服务器上新建一个空的数据库（例如 createdb qyshop）后转移到那里；"
                u"如果这个数据库确实不再需要，请让数据库管理员先清空它。"_s.arg(server->place(), held.first()));
    } catch (const DbError& e) {
        throw BackupError(e.text());
    }
    StagedShopFile staged(file, password, workParent, StagedShopFile::ForMove);
    try {
        CopyShop(staged.db(), *server, progress);
    } catch (const CommitInDoubt& e) {
        // The move may be in: it is not told as undone.
        throw BackupError(e.text() + u"\r\r转移可能已经完成。请等服务器恢复应答后用 qyshopdb check 检查服务器上的数据库："_s
                          u"已有店里的数据就不要再转移。"_s);
    } catch (const DbError& e) {
        qWarning("moving %s to the server: %s (%s)", qPrintable(file), qPrintable(e.text()), qPrintable(e.sql()));
        throw BackupError(e.text() + u"\r\r"_s + MovedNowhere);
    }
}

void MoveShopToFile(const QString& conninfo, const QString& file, const QString& password,
                    const CopyProgress& progress) {
    if (QFileInfo::exists(file))
        throw BackupError(u"文件〖%1〗已经存在，不能覆盖它。请给出一个新的文件名，或先把这个文件移到别处。"_s.arg(file));
    const std::unique_ptr<Db> server = ConnectToServer(conninfo);
    try {
        if (!TablesHeld(*server).contains(u"operator"_s))
            throw BackupError(u"%1不是本系统的数据库：其中没有操作员表 operator。请检查连接串中的数据库名。"_s.arg(
                server->place()));
    } catch (const DbError& e) {
        throw BackupError(e.text());
    }
    WriteNewShopFile(*server, file, password, progress);
}
