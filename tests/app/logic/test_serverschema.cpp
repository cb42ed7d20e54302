// The shop on a server has the file's schema: the same tables with the same
// columns, types, defaults and keys, the same indexes, views and triggers,
// read from each engine's own catalogue; and its triggers keep the ledger's
// totals to the last bit as the file's do, driven by the same rows.
#include "app/logic/createdb.h"
#include "kit/db/cells.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <bit>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// One engine's catalogue, in words both can give: "table t: column c TYPE
// [not null] [default d] [key]", "index i on t (a, b) [unique] [partial]",
// "view v", "trigger n on t: before|after|instead of insert|update|delete".
QStringList fileCatalogue(Db& db) {
    // Both catalogue functions reduce an engine's own tables to lines of plain text, so two
    // schemas agree when the lines agree. Names are lowered here because PostgreSQL folds unquoted
    // names to lower case.
    QStringList out;
    for (const Row& t : db.query(u"select name from sqlite_master where type='table' and name not like 'sqlite_%' "
                                  u"order by name"_s)
                            .rows) {
        const QString table = t.text(u"name").toLower();
        for (const Row& c : db.query(u"pragma table_info(%1)"_s.arg(table)).rows) {
            QString line = u"table %1: column %2 %3"_s.arg(table, c.text(u"name").toLower(), c.text(u"type").toUpper());
            if (c.integer(u"notnull"))
                line += u" not null"_s;
            // A default is compared as the text of its expression, so both engines have to spell
            // it alike.
            if (!c.isNull(u"dflt_value"))
                line += u" default "_s + c.text(u"dflt_value");
            if (c.integer(u"pk"))
                line += u" key"_s;
            out << line;
        }
    }
    // SQLite keeps a null sql for the indexes it makes itself for key and unique constraints, so
    // only those created by a statement are listed.
    for (const Row& i : db.query(u"select name, tbl_name, sql from sqlite_master where type='index' and sql is not null "
                                  u"order by name"_s)
                            .rows) {
        QStringList columns;
        for (const Row& c : db.query(u"pragma index_info(%1)"_s.arg(i.text(u"name"))).rows)
            columns << c.text(u"name").toLower();
        const QString sql = i.text(u"sql").toLower();
        out << u"index %1 on %2 (%3)%4%5"_s.arg(i.text(u"name").toLower(), i.text(u"tbl_name").toLower(),
                                               columns.join(u", "_s),
                                               sql.startsWith(u"create unique"_s) ? u" unique"_s : QString(),
                                               sql.contains(u" where "_s) ? u" partial"_s : QString());
    }
    for (const Row& v : db.query(u"select name from sqlite_master where type='view' order by name"_s).rows)
        out << u"view "_s + v.text(u"name").toLower();
    // The lazy stretch before "on" steps over a column list such as "update of a, b" and cannot
    // pass the first semicolon, so it stays out of the trigger's body.
    static const QRegularExpression head(
        u"create\\s+trigger\\s+(\\w+)\\s+(before|after|instead\\s+of)\\s+(insert|update|delete)\\b[^;]*?\\bon\\s+(\\w+)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const Row& t : db.query(u"select sql from sqlite_master where type='trigger' order by name"_s).rows) {
        // A trigger the pattern does not match leaves the captures empty. Its line then has no
        // names and turns up as a difference instead of vanishing.
        const auto m = head.match(t.text(u"sql"));
        // simplified() makes one space of whatever stands between "instead" and "of", to give the
        // server's wording.
        out << u"trigger %1 on %2: %3 %4"_s.arg(m.captured(1).toLower(), m.captured(4).toLower(),
                                               m.captured(2).toLower().simplified(), m.captured(3).toLower());
    }
    out.sort();
    return out;
}

QStringList serverCatalogue(Db& db) {
    QStringList out;
    // System and dropped columns are passed over. The left joins keep columns without a default
    // and tables without a primary key, and coalesce turns the latter's null into false.
    // sqlite_sequence is left out as the file's query leaves out every sqlite_ name.
    for (const Row& c :
         db.query(u"select c.relname as tbl, a.attname as col, format_type(a.atttypid, a.atttypmod) as type, "
                  u"a.attnotnull as notnull, pg_get_expr(d.adbin, d.adrelid) as dflt, "
                  u"coalesce(a.attnum = any(i.indkey), false) as pk "
                  u"from pg_class c join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
                  u"left join pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum "
                  u"left join pg_index i on i.indrelid = c.oid and i.indisprimary "
                  u"where c.relnamespace = current_schema()::regnamespace and c.relkind = 'r' "
                  u"and c.relname <> 'sqlite_sequence' order by c.relname, a.attnum"_s)
             .rows) {
        // A type outside this map goes in under its own name: a column made as integer instead of
        // bigint gives "integer", not "INTEGER", and is reported as a difference.
        static const std::map<QString, QString> types = {
            {u"bigint"_s, u"INTEGER"_s}, {u"double precision"_s, u"REAL"_s}, {u"text"_s, u"TEXT"_s}, {u"bytea"_s, u"BLOB"_s}};
        const auto type = types.find(c.text(u"type"));
        QString line = u"table %1: column %2 %3"_s.arg(c.text(u"tbl"), c.text(u"col"),
                                                       type == types.end() ? c.text(u"type") : type->second);
        // PostgreSQL marks every primary key column not null by itself, while SQLite reports only
        // what was declared, so the mark is dropped for keys here.
        if (c.boolean(u"notnull") && !c.boolean(u"pk"))
            line += u" not null"_s;
        if (!c.isNull(u"dflt"))
            line += u" default "_s + c.text(u"dflt");
        if (c.boolean(u"pk"))
            line += u" key"_s;
        out << line;
    }
    // indkey holds column numbers in key order. Numbering them with ordinality lets string_agg
    // keep that order, so an index on (b, a) does not pass for one on (a, b).
    for (const Row& i :
         db.query(u"select x.relname as name, t.relname as tbl, i.indisunique as uniq, i.indpred is not null as part, "
                  u"(select string_agg(a.attname, ', ' order by k.n) from unnest(i.indkey) with ordinality k(attnum, n) "
                  u"join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum) as cols "
                  u"from pg_index i join pg_class x on x.oid = i.indexrelid join pg_class t on t.oid = i.indrelid "
                  u"where t.relnamespace = current_schema()::regnamespace and not i.indisprimary "
                  u"and t.relname <> 'sqlite_sequence'"_s)
             .rows)
        out << u"index %1 on %2 (%3)%4%5"_s.arg(i.text(u"name"), i.text(u"tbl"), i.text(u"cols"),
                                               i.boolean(u"uniq") ? u" unique"_s : QString(),
                                               i.boolean(u"part") ? u" partial"_s : QString());
    // sqlite_master is left out because SQLite does not list its own catalogue as a view.
    for (const Row& v : db.query(u"select relname from pg_class where relnamespace = current_schema()::regnamespace "
                                 u"and relkind = 'v' and relname <> 'sqlite_master'"_s)
                            .rows)
        out << u"view "_s + v.text(u"relname");
    // Internal triggers are those PostgreSQL makes for constraints such as foreign keys. Names
    // starting with qy_ are passed over too, so a file trigger so named would be reported as
    // missing on the server.
    for (const Row& t :
         db.query(u"select g.tgname as name, c.relname as tbl, g.tgtype as type from pg_trigger g "
                  u"join pg_class c on c.oid = g.tgrelid where c.relnamespace = current_schema()::regnamespace "
                  u"and not g.tgisinternal and left(g.tgname, 3) <> 'qy_'"_s)
             .rows) {
        // tgtype: 2 before, 64 instead of; 4 insert, 8 delete, 16 update.
        const qint64 type = t.integer(u"type");
        // With neither timing bit set the trigger is an after one. For example 7 is row level 1 +
        // before 2 + insert 4, giving "before insert", and 17 gives "after update".
        const QString timing = type & 64 ? u"instead of"_s : type & 2 ? u"before"_s : u"after"_s;
        const QString event = type & 4 ? u"insert"_s : type & 8 ? u"delete"_s : u"update"_s;
        out << u"trigger %1 on %2: %3 %4"_s.arg(t.text(u"name"), t.text(u"tbl"), timing, event);
    }
    out.sort();
    return out;
}

// A new file shop and a new server shop, side by side.
struct BothShops {
    BothShops() {
        CreateDatabase(dir.path() + u"/shop.db"_s, DatabasePassword(), SqlDir());
        file = std::make_unique<Db>(dir.path() + u"/shop.db"_s, DatabasePassword());
        conninfo = TestServer::shared().newShop();
        server = std::make_unique<Db>(ServerAddress{conninfo});
    }
    // The connection is closed before its shop is dropped. A failing drop is swallowed, since an
    // exception leaving a destructor would end the whole test program.
    ~BothShops() {
        server.reset();
        try {
            TestServer::shared().drop(conninfo);
        } catch (...) {
        }
    }
    // Declared first and so destroyed last: the file's connection is closed before the directory
    // under it is removed.
    QTemporaryDir dir;
    QString conninfo;
    std::unique_ptr<Db> file, server;
};

TEST(ServerSchema, IsTheFilesTableByTableColumnByColumn) {
    if (!OnTestServer())
        GTEST_SKIP() << "compares the file's catalogue with the server's: run with the test server";
    BothShops shops;
    const QStringList file = fileCatalogue(*shops.file);
    const QStringList server = serverCatalogue(*shops.server);
    QStringList onlyFile, onlyServer;
    for (const QString& line : file)
        if (!server.contains(line))
            onlyFile << line;
    for (const QString& line : server)
        if (!file.contains(line))
            onlyServer << line;
    EXPECT_TRUE(onlyFile.isEmpty()) << "only on the file:\n" << onlyFile.join(u'\n').toStdString();
    EXPECT_TRUE(onlyServer.isEmpty()) << "only on the server:\n" << onlyServer.join(u'\n').toStdString();
    // Two empty catalogues would agree as well, so this makes sure the file's was really read.
    EXPECT_GT(file.size(), 500);
}

// Every cell of the rows as the engine keeps it: a REAL by its bits.
QStringList exactRows(Db& db, const QString& sql) {
    QStringList out;
    db.forEachRow(sql, {}, [&](const Cells& c) {
        QStringList cells;
        for (int i = 0; i < c.count(); ++i) {
            switch (c.type(i)) {
            case Cells::Null:
                cells << u"null"_s;
                break;
            case Cells::Integer:
                cells << QString::number(c.integer(i));
                break;
            case Cells::Float:
                // Printing decimals could hide a difference in the last bit. 12.5 becomes
                // r4029000000000000, and the r also keeps a real 1.0 apart from an integer 1.
                cells << u"r"_s + QString::number(std::bit_cast<quint64>(c.real(i)), 16);
                break;
            default:
                cells << c.text(i);
                break;
            }
        }
        out << cells.join(u'|');
    });
    return out;
}

TEST(ServerSchema, TriggersKeepTheLedgersTotalsAsTheFilesDo) {
    if (!OnTestServer())
        GTEST_SKIP() << "drives the same rows through the file and the test server";
    BothShops shops;
    // Figures of every kind a ledger row may hold: plain, off the four
    // places, at and past what a REAL keeps to four places, negative, null.
    const QVariantList figures = {12.5,       0.0001,    -3.3333,   1.0 / 3,      549755813887.9999,
                                  -549755813887.9999, 549755813888.5, 922337203685.4775, 0.00005, QVariant()};
    const QStringList salesmen = {u"甲"_s, u"乙"_s, u"丙"_s};
    // Each engine gets the same statements in the same order, with n starting again from 0,
    // because the order in which reals are added can change the last bit of a sum.
    for (Db* db : {shops.file.get(), shops.server.get()}) {
        Transaction tx(*db);
        int n = 0;
        for (const QVariant& zje : figures)
            for (const QString& jsr : salesmen) {
                ++n;
                db->exec(u"insert into ygz_tc_info (id, jsr, khmc, spbh, sl, zje, lr, gdtcje, sjtcje, lrtcje, ztcje, "
                         u"dh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                         {n, jsr, u"客户"_s + QString::number(n % 4), u"G"_s + QString::number(n % 5), n % 7 - 2, zje,
                          zje.isNull() ? QVariant() : QVariant(zje.toDouble() / 7), zje, zje, 0.0001, zje,
                          u"XS%1"_s.arg(n % 6)});
            }
        // Moved to another salesman, customer and goods item, changed, and taken out.
        db->exec(u"update ygz_tc_info set jsr='乙', khmc='客户9', spbh='G9', zje=zje*3 where id % 4 = 1"_s);
        // Here only the quantity changes and the row's owners stay. Ids 9 and 21 were also moved
        // by the statement before.
        db->exec(u"update ygz_tc_info set sl=sl+5 where id % 3 = 0"_s);
        // Id 17 was moved first, so its figures have to come out of 客户9 and G9, not out of the
        // customer and goods item it was inserted with.
        db->exec(u"delete from ygz_tc_info where id % 5 = 2"_s);
        // XS1 is also the dh of ledger rows 1, 7, 13, 19 and 25, the second row has no number at
        // all, and the later XS7 matches no ledger row.
        db->exec(u"insert into xsd (xsid, khmc) values ('XS1', '客户1'), (null, '客户2')"_s);
        db->exec(u"update xsd set xsid='XS7' where xsid='XS1'"_s);
        db->exec(u"delete from xsd where xsid is null"_s);
        tx.commit();
    }
    // The lists are compared place by place, so each query that can return several rows sorts
    // them.
    for (const QString& sql : {u"select * from ygz_tc_jsr order by jsr"_s, u"select * from ygz_tc_kh order by khmc"_s,
                               u"select * from ygz_tc_sp order by spbh"_s, u"select * from tempygb_stale order by djh"_s,
                               u"select count(*) from tempygb_state"_s}) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList file = exactRows(*shops.file, sql);
        // Two empty results would be equal without proving anything. The count always returns one
        // row, so for it only the number is compared.
        EXPECT_FALSE(file.isEmpty());
        EXPECT_EQ(exactRows(*shops.server, sql), file);
    }
}

} // namespace
