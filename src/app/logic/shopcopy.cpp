#include "app/logic/shopcopy.h"

#include "app/logic/createdb.h"
#include "app/logic/datamaint.h"
#include "app/logic/shopschema.h"
#include "app/logic/upgrade.h"
#include "kit/db/pragmascope.h"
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
            ShopTable table{t.text(u"name"), {}, {}};
            QStringList key;
            for (const Row& c : schema.query(u"pragma table_info(\"%1\")"_s.arg(table.name)).rows) {
                table.columns << c.text(u"name");
                if (c.integer(u"pk") > 0)
                    key << c.text(u"name");
            }
            table.key = key.join(u',');
            out << table;
        }
        // Last: on a file, rows put into an AUTOINCREMENT table move it on.
        out << ShopTable{u"sqlite_sequence"_s, {u"name"_s, u"seq"_s}, {}};
        return out;
    }();
    return tables;
}

namespace {

// Every row of the shop's tables from one state of `from` into `to`, but
// those of `kept`; returns how many went into each table.
QHash<QString, qint64> copyRows(Db& from, Db& to, const CopyProgress& progress, const QString& kept = {}) {
    QHash<QString, qint64> copied;
    std::optional<Snapshot> state;
    try {
        state.emplace(from);
    } catch (const DbError& e) {
        throw CopySourceFailed(e);
    }
    for (const ShopTable& t : ShopTables()) {
        if (t.name == kept)
            continue;
        if (t.name == u"sqlite_sequence"_s)
            to.exec(u"delete from sqlite_sequence"_s);
        copied.insert(t.name, CopyRows(from, to, t.name, t.columns, t.key, [&](qint64 rows) {
                          if (progress)
                              progress(t.name, rows);
                      }));
    }
    return copied;
}

// A server plans its statements by what it knows of the tables' rows.
void countRows(Db& db) {
    if (db.onServer())
        db.execNative(u"analyze"_s);
}

// While a new file takes a whole shop: its journal kept in memory (the
// pages past the file's start, all of them here, are never journalled, so
// it stays small, and a roll-back still undoes the copy), no wait for the
// disk at each write (the caller forces the whole file onto the disk before
// it counts on it), and a cache that holds a good part of a table while
// its indexes are built from it. Put back as they were.
class NewFileTakesAShop {
public:
    explicit NewFileTakesAShop(Db& db)
        : db_(db), journal_(db.scalar(u"pragma journal_mode"_s).toString()), synchronous_(db, u"synchronous"_s, 0),
          cache_(db, u"cache_size"_s, -262144) {
        db_.scalar(u"pragma journal_mode=memory"_s);
    }
    ~NewFileTakesAShop() {
        try {
            db_.scalar(u"pragma journal_mode="_s + journal_);
        } catch (...) {
        }
    }
    NewFileTakesAShop(const NewFileTakesAShop&) = delete;
    NewFileTakesAShop& operator=(const NewFileTakesAShop&) = delete;

private:
    Db& db_;
    const QString journal_;
    const PragmaScope synchronous_, cache_;
};

} // namespace

QHash<QString, qint64> CopyShop(Db& from, Db& to, const CopyProgress& progress) {
    // Only the tables and columns of this version are copied, and the
    // program's own triggers, views and functions made anew: what else the
    // shop holds would be dropped on the way.
    RefuseNewerShop(from);
    RefuseForeignObjects(from);
    std::optional<NewFileTakesAShop> quick;
    if (!to.onServer())
        quick.emplace(to);
    Transaction t(to);
    to.nameSave(u"转移数据"_s);
    // The copy is the source row for row: no save's mark of its own.
    to.leaveUnmarked();
    // The indexes are made once the rows are in: each from its whole table,
    // sorted once, instead of kept up row by row.
    if (to.onServer())
        to.execNative(u"set local maintenance_work_mem = '256MB'"_s);
    CreateShopTables(to, false);
    const QHash<QString, qint64> copied = copyRows(from, to, progress);
    if (progress)
        progress(CopyIndexesStep, -1);
    CreateShopIndexes(to);
    CreateShopTriggers(to);
    countRows(to);
    t.commit();
    return copied;
}

void ReplaceShopRows(Db& from, Db& to, const CopyProgress& progress) {
    ShopTriggersOff off(to);
    // The saves' marks stay: a save of this shop whose commit is in doubt on
    // some computer is still found, and no place among them is given twice.
    for (const ShopTable& t : ShopTables())
        if (t.name != SaveMarksTable)
            to.exec(u"delete from "_s + t.name);
    copyRows(from, to, progress, SaveMarksTable);
    off.putBack();
    countRows(to);
}

void KeepSaveMarks(Db& from, Db& to) {
    for (const ShopTable& t : ShopTables())
        if (t.name == SaveMarksTable) {
            Transaction tx(to);
            to.leaveUnmarked();
            to.exec(u"delete from "_s + t.name);
            CopyRows(from, to, t.name, t.columns, t.key);
            tx.commit();
        }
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

QStringList TablesUnreadable(Db& db) {
    QStringList out;
    if (!db.onServer())
        return out;
    for (const Row& r :
         db.query(u"select relname as name from pg_class where relnamespace = "
                  u"current_schema()::regnamespace and relkind in ('r', 'v', 'm', 'p', 'f') and not "
                  u"has_table_privilege(oid, 'SELECT') order by 1"_s)
             .rows)
        out << r.text(u"name");
    return out;
}

QString ShopSchemaUnusable(Db& db) {
    if (!db.onServer())
        return {};
    // The server leaves a schema the role may not use out of its search
    // path: the shop's tables are then nowhere to be seen, and the database
    // would pass for one without a shop.
    return db
        .scalar(u"select n.nspname::text from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                u"where c.relname = 'operator' and c.relkind = 'r' and current_schema() is distinct from "
                u"n.nspname and not has_schema_privilege(n.oid, 'USAGE') and not exists (select 1 from "
                u"pg_class o where o.relname = 'operator' and o.relnamespace = "
                u"current_schema()::regnamespace) order by 1 limit 1"_s)
        .toString();
}

void RequireReadable(Db& db, const QString& undone) {
    if (const QString schema = ShopSchemaUnusable(db); !schema.isEmpty())
        throw BackupError(
            u"%1上，登录所用的角色无权使用店里的数据所在的模式 %2（没有 USAGE 权限），读不出店里的数据"
            u"（请让数据库管理员授予它这个权限：GRANT USAGE ON SCHEMA %2）。%3"_s.arg(db.place(), schema,
                                                                                      undone));
    const QStringList tables = TablesUnreadable(db);
    if (!tables.isEmpty())
        throw BackupError(u"%1上，登录所用的角色无权读取表 %2 等，读不出店里的数据。%3"_s.arg(
            db.place(), tables.first(), undone));
}

namespace {

const QString MovedNowhere = u"转移没有完成，数据库服务器上的数据库保持不变（已写入的都已撤销）。"_s;

} // namespace

std::unique_ptr<Db> ConnectToServer(const QString& conninfo) {
    try {
        return std::make_unique<Db>(ServerAddress{conninfo});
    } catch (const DbError& e) {
        throw BackupError(e.text());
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
    if (progress)
        progress(CopyCheckSourceStep, -1);
    StagedShopFile staged(file, password, workParent, StagedShopFile::ForMove);
    try {
        CopyShop(staged.db(), *server, progress);
    } catch (const RowRefused& e) {
        throw BackupError(e.text() + u"请先用本软件改正或删除这一行，再转移一次。\r\r"_s + MovedNowhere);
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
                    const QString& workParent, const CopyProgress& progress) {
    if (QFileInfo::exists(file))
        throw BackupError(u"文件〖%1〗已经存在，不能覆盖它。请给出一个新的文件名，或先把这个文件移到别处。"_s.arg(file));
    const std::unique_ptr<Db> server = ConnectToServer(conninfo);
    try {
        RequireReadable(*server,
                        u"转移没有进行，没有留下文件。请让数据库管理员授予该角色读取本数据库所有表的权限"
                        u"（SELECT），或在连接串中换一个有这些权限的角色，再转移一次。"_s);
        if (!TablesHeld(*server).contains(u"operator"_s))
            throw BackupError(
                u"%1不是本系统的数据库：其中没有操作员表 operator。请检查连接串中的数据库名。"_s.arg(
                    server->place()));
    } catch (const DbError& e) {
        throw BackupError(e.text());
    }
    WriteNewShopFile(*server, file, password, workParent, progress);
}
