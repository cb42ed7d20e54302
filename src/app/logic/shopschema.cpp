#include "app/logic/shopschema.h"

#include "app/logic/savedlines.h"
#include "app/logic/upgrade.h"
#include "kit/db/cells.h"
#include "kit/db/dialect.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QString script(const QString& name) {
    QFile f(u":/db/"_s + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the program holds no db/" + name.toStdString());
    return QString::fromUtf8(f.readAll());
}

bool isKind(const QString& key, QStringView kind) {
    return key.startsWith(kind) && key.size() > kind.size() && key[kind.size()] == u' ';
}

// The name in a key, past its kind ("primary key xsd" -> "xsd").
QString nameOf(const QString& key) {
    for (QStringView kind : {u"primary key", u"table", u"column", u"index", u"view", u"trigger", u"function"})
        if (isKind(key, kind))
            return key.mid(kind.size() + 1);
    return key;
}

// A trigger's work in both engines' words: "on t: after insert calls f".
QString triggerShape(const QString& table, const QString& timing, const QString& event,
                     const QString& function) {
    return u"on %1: %2 %3 calls %4"_s.arg(table, timing, event, function);
}

// A column of an index as the server keeps it in order: DESC, and where
// NULL sorts when that is not the server's default for the direction. The
// statements place NULL as the file does, and an index serves an ORDER BY
// only where the two agree, so the placing is part of the index's shape.
QString serverIndexColumn(const QString& column, bool descending, bool nullsFirst) {
    QString out = column;
    if (descending)
        out += u" desc"_s;
    if (nullsFirst != descending)
        out += nullsFirst ? u" nulls first"_s : u" nulls last"_s;
    return out;
}

SchemaCatalogue readFile(Db& db) {
    SchemaCatalogue out;
    struct Object {
        QString type, name, table, sql;
    };
    QList<Object> objects;
    EachRow(
        db,
        u"select type, name, tbl_name, sql from sqlite_master where name not like 'sqlite\\_%' escape '\\' "
        u"order by name"_s,
        [&](const Cells& c) {
            objects.append({c.text(0), c.text(1).toLower(), c.text(2).toLower(), c.text(3)});
        });
    for (const Object& o : objects) {
        if (o.type == u"table"_s) {
            out.insert(u"table "_s + o.name, o.sql.contains(u"autoincrement"_s, Qt::CaseInsensitive)
                                                 ? u"autoincrement"_s
                                                 : QString());
            QMap<qint64, QString> key;
            EachRow(db, u"pragma table_info(\"%1\")"_s.arg(o.name), [&](const Cells& c) {
                const QString column = c.text(1).toLower();
                QString shape = c.text(2).toUpper();
                if (c.integer(3) != 0)
                    shape += u" not null"_s;
                if (!c.isNull(4))
                    shape += u" default "_s + c.text(4);
                out.insert(u"column %1.%2"_s.arg(o.name, column), shape);
                if (c.integer(5) > 0)
                    key.insert(c.integer(5), column);
            });
            if (!key.isEmpty())
                out.insert(u"primary key "_s + o.name, u'(' + key.values().join(u", "_s) + u')');
        } else if (o.type == u"index"_s && !o.sql.isEmpty()) {
            QStringList columns;
            EachRow(db, u"pragma index_info(\"%1\")"_s.arg(o.name), [&](const Cells& c) {
                columns << (c.isNull(2) ? u"<expression>"_s : c.text(2).toLower());
            });
            const QString sql = o.sql.simplified().toLower();
            out.insert(u"index "_s + o.name,
                       u"on %1 (%2)%3%4"_s.arg(o.table, columns.join(u", "_s),
                                               sql.startsWith(u"create unique"_s) ? u" unique"_s : QString(),
                                               sql.contains(u" where "_s) ? u" partial"_s : QString()));
        } else if (o.type == u"view"_s) {
            out.insert(u"view "_s + o.name, QString());
        } else if (o.type == u"trigger"_s) {
            // The file runs a trigger as its text says: the whole text is its work.
            out.insert(u"trigger "_s + o.name, u"on %1: %2"_s.arg(o.table, o.sql.simplified()));
        }
    }
    return out;
}

SchemaCatalogue readServer(Db& db) {
    SchemaCatalogue out;
    QHash<QString, QSet<QString>> keys;
    EachRow(
        db,
        u"select c.relname::text, (select string_agg(a.attname::text, ', ' order by k.n) from "
        u"unnest(i.indkey) with ordinality k(attnum, n) join pg_attribute a on a.attrelid = c.oid and "
        u"a.attnum = k.attnum) from pg_index i join pg_class c on c.oid = i.indrelid where i.indisprimary "
        u"and c.relnamespace = current_schema()::regnamespace order by 1"_s,
        [&](const Cells& c) {
            out.insert(u"primary key "_s + c.text(0), u'(' + c.text(1) + u')');
            for (const QString& column : c.text(1).split(u", "_s))
                keys[c.text(0)].insert(column);
        });
    EachRow(
        db,
        u"select c.relname::text, a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull::int, "
        u"pg_get_expr(d.adbin, d.adrelid), coalesce(l.collname::text, '') from pg_class c join pg_attribute "
        u"a "
        u"on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped left join pg_attrdef d on "
        u"d.adrelid = c.oid and d.adnum = a.attnum left join pg_collation l on l.oid = a.attcollation where "
        u"c.relnamespace = current_schema()::regnamespace and c.relkind in ('r', 'p') order by 1, a.attnum"_s,
        [&](const Cells& c) {
            const QString table = c.text(0), column = c.text(1), type = c.text(2);
            out.insert(u"table "_s + table, QString());
            static const QHash<QString, QString> fileTypes = {{u"bigint"_s, u"INTEGER"_s},
                                                              {u"double precision"_s, u"REAL"_s},
                                                              {u"text"_s, u"TEXT"_s},
                                                              {u"bytea"_s, u"BLOB"_s}};
            QString shape = fileTypes.value(type, type.toUpper());
            // The file compares texts by their bytes; a server's text
            // sorted otherwise lists the rows in another order.
            if (type == u"text"_s && c.text(5) != u"C"_s)
                shape += u" collate "_s + (c.text(5).isEmpty() ? u"none"_s : c.text(5));
            // A key's columns take no null on either engine, said or not.
            if (c.integer(3) != 0 && !keys.value(table).contains(column))
                shape += u" not null"_s;
            if (!c.isNull(4))
                shape += u" default "_s + c.text(4);
            out.insert(u"column %1.%2"_s.arg(table, column), shape);
        });
    EachRow(
        db,
        u"select x.relname::text, t.relname::text, i.indisunique::int, (i.indpred is not null)::int, "
        u"(i.indisvalid and i.indisready)::int, (select string_agg(coalesce(a.attname::text, "
        u"'<expression>'), "
        u"',' order by k.n) from unnest(i.indkey) with ordinality k(attnum, n) left join pg_attribute a on "
        u"a.attrelid = t.oid and a.attnum = k.attnum), i.indoption::text from pg_index i join pg_class x on "
        u"x.oid = i.indexrelid "
        u"join pg_class t on t.oid = i.indrelid where t.relnamespace = current_schema()::regnamespace and "
        u"not "
        u"i.indisprimary order by 1"_s,
        [&](const Cells& c) {
            QStringList columns = c.text(5).split(u',');
            // One option for each column of the key: 1 descending, 2 NULL first.
            const QStringList options = c.text(6).split(u' ', Qt::SkipEmptyParts);
            for (qsizetype k = 0; k < columns.size() && k < options.size(); ++k)
                columns[k] = serverIndexColumn(columns[k], options[k].toInt() & 1, options[k].toInt() & 2);
            out.insert(u"index "_s + c.text(0),
                       u"on %1 (%2)%3%4%5"_s.arg(c.text(1), columns.join(u", "_s),
                                                 c.integer(2) ? u" unique"_s : QString(),
                                                 c.integer(3) ? u" partial"_s : QString(),
                                                 c.integer(4) ? QString() : u" invalid"_s));
        });
    EachRow(db,
            u"select relname::text from pg_class where relnamespace = current_schema()::regnamespace and "
            u"relkind in ('v', 'm') order by 1"_s,
            [&](const Cells& c) { out.insert(u"view "_s + c.text(0), QString()); });
    EachRow(db,
            u"select g.tgname::text, c.relname::text, g.tgtype::int, g.tgenabled::text, p.proname::text from "
            u"pg_trigger g join pg_class c on c.oid = g.tgrelid join pg_proc p on p.oid = g.tgfoid where "
            u"c.relnamespace = current_schema()::regnamespace and not g.tgisinternal order by 1"_s,
            [&](const Cells& c) {
                // tgtype: 1 each row, 2 before, 64 instead of; 4 insert, 8 delete, 16 update.
                const qint64 type = c.integer(2);
                QStringList events;
                for (const auto& [bit, event] :
                     {std::pair{4, u"insert"_s}, {8, u"delete"_s}, {16, u"update"_s}, {32, u"truncate"_s}})
                    if (type & bit)
                        events << event;
                QString shape = triggerShape(c.text(1),
                                             type & 64  ? u"instead of"_s
                                             : type & 2 ? u"before"_s
                                                        : u"after"_s,
                                             events.join(u" or "_s), c.text(4));
                if (!(type & 1))
                    shape += u" for each statement"_s;
                // 'O' and 'A' fire as a shop's connections run; 'D' is
                // turned off, 'R' fires only for a replica.
                if (c.text(3) != u"O"_s && c.text(3) != u"A"_s)
                    shape += u" (disabled)"_s;
                out.insert(u"trigger "_s + c.text(0), shape);
            });
    EachRow(
        db,
        u"select p.proname::text, pg_get_function_identity_arguments(p.oid), p.prokind::text, p.prosrc from "
        u"pg_proc p where p.pronamespace = current_schema()::regnamespace order by 1, 2"_s,
        [&](const Cells& c) {
            out.insert(u"function %1(%2)"_s.arg(c.text(0), c.text(1)),
                       c.text(2) == u"a"_s ? u"aggregate"_s : c.text(3).simplified());
        });
    return out;
}

// The program's schema for one engine: each object and what makes it.
struct ProgramSchema {
    SchemaCatalogue catalogue;
    QHash<QString, SchemaRepair> make;
};

ProgramSchema fileSchema() {
    ProgramSchema p;
    Db& made = SchemaDatabase();
    p.catalogue = readFile(made);
    for (const Row& r : made.query(u"select type, name, sql from sqlite_master where sql is not null and "
                                   u"type in ('index', 'view', 'trigger')"_s)
                            .rows)
        p.make.insert(r.text(u"type") + u' ' + r.text(u"name").toLower(), {r.text(u"sql"), false});
    // The saved lines' views are made by the program, not by the script.
    for (const SavedLineView& v : SavedLineViews) {
        p.catalogue.insert(u"view "_s + v.view(), QString());
        p.make.insert(u"view "_s + v.view(), {SavedLineViewSql(v), false});
    }
    return p;
}

// The server's own part (db/server.sql) and the keepers of the rows' ids
// made from the file's tables, as a shop on a server is made
// (CreateShopTables, CreateShopTriggers).
void addServerScript(ProgramSchema& p, const QString& text) {
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression function(
        u"create\\s+(?:or\\s+replace\\s+)?function\\s+(\\w+)\\s*\\(([^)]*)\\).*?\\bas\\s+\\$(\\w*)\\$(.*?)\\$\\3\\$"_s,
        options);
    for (auto it = function.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString key = u"function %1(%2)"_s.arg(m.captured(1).toLower(), m.captured(2).simplified());
        p.catalogue.insert(key, m.captured(4).simplified());
        QString sql = m.captured(0);
        sql.replace(QRegularExpression(u"^create\\s+function"_s, QRegularExpression::CaseInsensitiveOption),
                    u"create or replace function"_s);
        p.make.insert(key, {sql, true});
    }
    static const QRegularExpression aggregate(
        u"create\\s+aggregate\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*\\([^;]*\\)"_s, options);
    for (auto it = aggregate.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString key = u"function %1(%2)"_s.arg(m.captured(1).toLower(), m.captured(2).simplified());
        p.catalogue.insert(key, u"aggregate"_s);
        p.make.insert(key, {m.captured(0), true});
    }
    static const QRegularExpression view(u"create\\s+view\\s+(\\w+)\\s+as\\b[^;]*"_s, options);
    for (auto it = view.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        p.catalogue.insert(u"view "_s + m.captured(1).toLower(), QString());
        p.make.insert(u"view "_s + m.captured(1).toLower(), {m.captured(0), true});
    }
    static const QRegularExpression trigger(
        u"create\\s+trigger\\s+(\\w+)\\s+(before|after|instead\\s+of)\\s+(insert|update|delete)\\b[^;]*?"
        u"\\bon\\s+"
        u"(\\w+)\\s+for\\s+each\\s+row\\s+execute\\s+function\\s+(\\w+)\\s*\\(\\s*\\)"_s,
        options);
    for (auto it = trigger.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString key = u"trigger "_s + m.captured(1).toLower();
        p.catalogue.insert(key, triggerShape(m.captured(4).toLower(), m.captured(2).toLower().simplified(),
                                             m.captured(3).toLower(), m.captured(5).toLower()));
        p.make.insert(key, {m.captured(0), true});
    }
    static const QRegularExpression table(u"create\\s+table\\s+(\\w+)\\s*\\([^;]*\\)"_s, options);
    for (auto it = table.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        p.catalogue.insert(u"table "_s + m.captured(1).toLower(), QString());
        p.make.insert(u"table "_s + m.captured(1).toLower(), {m.captured(0), true});
    }
}

// The table a trigger or an index is on, from its shape ("on t ...").
QString onTable(const QString& shape) {
    return shape.section(u' ', 1, 1).remove(u':');
}

ProgramSchema serverSchema() {
    const ProgramSchema file = fileSchema();
    ProgramSchema p;
    for (auto it = file.catalogue.cbegin(); it != file.catalogue.cend(); ++it) {
        // The server keeps its own triggers, and numbers rows its own way.
        if (isKind(it.key(), u"trigger"))
            continue;
        p.catalogue.insert(it.key(), isKind(it.key(), u"table") ? QString() : it.value());
        if (file.make.contains(it.key()))
            p.make.insert(it.key(), file.make.value(it.key()));
    }
    // Each index sorts NULL as the schema's statements make it on a server.
    const ColumnNulls nulls = ColumnNulls::ofScript(script(u"schema.sql"_s));
    Db& made = SchemaDatabase();
    for (auto it = p.catalogue.begin(); it != p.catalogue.end(); ++it) {
        if (!isKind(it.key(), u"index"))
            continue;
        const QString table = onTable(*it);
        QStringList columns;
        EachRow(made, u"pragma index_xinfo(\"%1\")"_s.arg(nameOf(it.key())), [&](const Cells& c) {
            if (c.integer(5) == 0)
                return; // the row's own id, not a column of the key
            const QString column = c.isNull(2) ? QString() : c.text(2).toLower();
            const bool descending = c.integer(3) != 0;
            columns << serverIndexColumn(column.isEmpty() ? u"<expression>"_s : column, descending,
                                         IndexNullsFirst(nulls, table, column, descending));
        });
        const qsizetype open = it->indexOf(u'('), close = it->indexOf(u')', open);
        *it = it->left(open + 1) + columns.join(u", "_s) + it->mid(close);
    }
    addServerScript(p, script(u"server.sql"_s));
    addServerScript(p, ServerKeyKeepers(script(u"schema.sql"_s)).join(u";\n"_s));
    // sqlite_sequence as server.sql makes it.
    p.catalogue.insert(u"column sqlite_sequence.name"_s, u"TEXT"_s);
    p.catalogue.insert(u"column sqlite_sequence.seq"_s, u"INTEGER"_s);
    p.catalogue.insert(u"primary key sqlite_sequence"_s, u"(name)"_s);
    return p;
}

const ProgramSchema& programSchema(bool server) {
    // The catalogue of the program's own schema database is per thread, as
    // that database is; what is read of it stays the same.
    thread_local const ProgramSchema file = fileSchema();
    thread_local const ProgramSchema onServer = serverSchema();
    return server ? onServer : file;
}

QString tableOf(const QString& key) {
    const QString name = nameOf(key);
    return isKind(key, u"column") ? name.section(u'.', 0, 0) : name;
}

// The table an object of the program's schema belongs to.
QString ownerTable(const QString& key, const QString& want) {
    if (isKind(key, u"index") || isKind(key, u"trigger"))
        return onTable(want);
    if (isKind(key, u"table") || isKind(key, u"column") || isKind(key, u"primary key"))
        return tableOf(key);
    return {};
}

} // namespace

int SchemaVersionOf(Db& db) {
    if (!db.hasTable(u"schema_version"_s))
        return 0;
    return db.scalar(u"select max(version) from schema_version"_s).toInt();
}

SchemaCatalogue ReadSchemaCatalogue(Db& db) {
    return db.onServer() ? readServer(db) : readFile(db);
}

const SchemaCatalogue& ProgramSchemaCatalogue(bool server) {
    return programSchema(server).catalogue;
}

QList<SchemaDifference> SchemaDifferences(Db& db) {
    return SchemaDifferences(ReadSchemaCatalogue(db), db.onServer());
}

QList<SchemaDifference> SchemaDifferences(const SchemaCatalogue& have, bool server) {
    const SchemaCatalogue& want = ProgramSchemaCatalogue(server);
    QList<SchemaDifference> out;
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const auto h = have.constFind(it.key());
        const QString owner = ownerTable(it.key(), it.value());
        if (h == have.cend()) {
            out.append({it.key(), owner, {}, it.value(), true, false});
            continue;
        }
        if (*h == it.value())
            continue;
        // A key's column keeps no null where its key is gone: the key is the difference.
        const QString table = tableOf(it.key());
        if (isKind(it.key(), u"column") && *h == it.value() + u" not null"_s &&
            !have.contains(u"primary key "_s + table) &&
            want.value(u"primary key "_s + table).contains(nameOf(it.key()).section(u'.', 1)))
            continue;
        out.append({it.key(), owner, *h, it.value(), false, *h == it.value() + u" (disabled)"_s});
    }
    return out;
}

namespace {

// Objects of the shop this version does not know: its tables and their
// columns (what it adds elsewhere, an index or a trigger of its own, the
// program leaves alone).
QStringList unknownObjects(const SchemaCatalogue& have, const SchemaCatalogue& want) {
    // Tables an earlier version made that this one no longer does (the
    // checkouts' sequence): a file of that version keeps them.
    static const QStringList earlier{u"jzxh"_s};
    QStringList out;
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if ((isKind(it.key(), u"table") || isKind(it.key(), u"column")) && !want.contains(it.key()) &&
            want.contains(u"table "_s + tableOf(it.key())) == isKind(it.key(), u"column") &&
            !earlier.contains(tableOf(it.key())))
            out << it.key();
    return out;
}

} // namespace

QStringList SchemaFindings(Db& db) {
    QStringList out;
    const SchemaCatalogue have = ReadSchemaCatalogue(db);
    const QList<SchemaDifference> differences = SchemaDifferences(have, db.onServer());
    QSet<QString> tablesMissing;
    for (const SchemaDifference& d : differences)
        if (d.missing && isKind(d.key, u"table"))
            tablesMissing << nameOf(d.key);
    for (const SchemaDifference& d : differences) {
        // Without its table nothing on it is there: the table is the finding.
        if (!isKind(d.key, u"table") && tablesMissing.contains(d.table))
            continue;
        if (d.missing)
            out << u"schema: %1 missing"_s.arg(d.key);
        else if (d.disabled)
            out << u"schema: %1 disabled"_s.arg(d.key);
        else if (isKind(d.key, u"trigger") || isKind(d.key, u"function"))
            out << u"schema: %1 differs from the program's"_s.arg(d.key);
        else
            out << u"schema: %1: %2, the program's %3"_s.arg(d.key, d.have.isEmpty() ? u"-"_s : d.have,
                                                             d.want.isEmpty() ? u"-"_s : d.want);
    }
    for (const QString& key : unknownObjects(have, ProgramSchemaCatalogue(db.onServer())))
        out << u"schema: %1, unknown to this version"_s.arg(key);
    if (const int version = SchemaVersionOf(db); version != ShopSchemaVersion)
        out << u"schema: version %1, the program's %2"_s.arg(version).arg(ShopSchemaVersion);
    return out;
}

bool Repairable(const SchemaDifference& d, bool server) {
    // A file's table takes no key but as it is made.
    if (d.missing)
        return !isKind(d.key, u"primary key") || server;
    if (d.disabled || isKind(d.key, u"trigger") || isKind(d.key, u"function") || isKind(d.key, u"index"))
        return true;
    // A table kept without the sequence of its numbers is made again with it.
    return isKind(d.key, u"table") && d.want == u"autoincrement"_s;
}

QList<SchemaRepair> SchemaRepairs(Db& db, const QList<SchemaDifference>& differences) {
    const bool server = db.onServer();
    const ProgramSchema& p = programSchema(server);
    // Functions first, then views, then the triggers that call them or sit
    // on them, then keys and indexes.
    QList<SchemaRepair> out[5];
    for (const SchemaDifference& d : differences) {
        const SchemaRepair make = p.make.value(d.key);
        const QString name = nameOf(d.key);
        if (isKind(d.key, u"function")) {
            out[0] << make;
        } else if (isKind(d.key, u"table") && d.missing && make.native) {
            out[0] << make; // the server's own tables (sqlite_sequence)
        } else if (isKind(d.key, u"view") && d.missing) {
            out[1] << make;
        } else if (isKind(d.key, u"trigger")) {
            if (d.disabled) {
                out[2] << SchemaRepair{u"alter table %1 enable trigger %2"_s.arg(onTable(d.have), name),
                                       true};
                continue;
            }
            if (!d.missing)
                out[2] << (server
                               ? SchemaRepair{u"drop trigger if exists %1 on %2"_s.arg(name, onTable(d.have)),
                                              true}
                               : SchemaRepair{u"drop trigger if exists %1"_s.arg(name), false});
            out[2] << make;
        } else if (isKind(d.key, u"primary key") && d.missing && server) {
            out[3] << SchemaRepair{u"alter table %1 add primary key %2"_s.arg(name, d.want), true};
        } else if (isKind(d.key, u"index") && !d.missing) {
            out[4] << SchemaRepair{u"drop index if exists %1"_s.arg(name), false} << make;
        }
    }
    QList<SchemaRepair> all;
    for (const QList<SchemaRepair>& part : out)
        for (const SchemaRepair& r : part)
            if (!r.sql.isEmpty())
                all << r;
    return all;
}

QString DifferenceWords(const SchemaDifference& d) {
    static const QList<std::pair<QStringView, QString>> kinds = {
        {u"primary key", u"主键"_s}, {u"table", u"数据表"_s}, {u"column", u"栏目"_s},
        {u"index", u"索引"_s},       {u"view", u"视图"_s},    {u"trigger", u"触发器"_s},
        {u"function", u"函数"_s}};
    QString what = d.key;
    for (const auto& [kind, word] : kinds)
        if (isKind(d.key, kind)) {
            what = word + u' ' + nameOf(d.key);
            break;
        }
    if (d.missing)
        return what + u"（缺少）"_s;
    if (d.disabled)
        return what + u"（被停用了）"_s;
    return what + u"（与本软件的不同）"_s;
}

QStringList RepairsDue(Db& db) {
    if (SchemaVersionOf(db) < ShopSchemaVersion)
        return {};
    QStringList out;
    bool totals = false, profits = false;
    for (const SchemaDifference& d : SchemaDifferences(db)) {
        if (!Repairable(d, db.onServer()))
            continue;
        out << DifferenceWords(d);
        const QString name = nameOf(d.key);
        totals = totals || name.startsWith(u"ygz_tc_"_s) || name.startsWith(u"qy_kept_tt"_s);
        profits = profits || name.startsWith(u"tempygb_"_s) || name.startsWith(u"qy_stale"_s) ||
                  name.startsWith(u"qy_unbuilt"_s);
    }
    if (totals)
        out << u"业务员、客户和商品的销售汇总按提成明细重新计算"_s;
    if (profits)
        out << u"单据的毛利在下次查询时重新计算"_s;
    return out;
}

QString NewerShopReason(Db& db) {
    const QStringList unknown =
        unknownObjects(ReadSchemaCatalogue(db), ProgramSchemaCatalogue(db.onServer()));
    for (const QString& key : unknown)
        if (isKind(key, u"table"))
            return u"其中有本版本不认识的数据表 %1"_s.arg(nameOf(key));
    for (const QString& key : unknown) {
        const QString name = nameOf(key);
        return u"数据表 %1 中有本版本不认识的栏目 %2"_s.arg(name.section(u'.', 0, 0), name.section(u'.', 1));
    }
    if (const int version = SchemaVersionOf(db); version > ShopSchemaVersion)
        return u"它的数据库版本是 %1，本版本的程序只认识到版本 %2"_s.arg(version).arg(ShopSchemaVersion);
    return {};
}

void RefuseNewerShop(Db& db) {
    const QString reason = NewerShopReason(db);
    if (reason.isEmpty())
        return;
    throw NewerShop(u"这个数据库是较新版本的本软件保存的（%"
                    u"1）。本版本的程序比这个数据库旧，使用它会丢掉新版本添加的内容，"
                    u"所以没有使用它，数据库保持不变。请改用新版本的程序。"_s.arg(reason));
}
