#include "app/logic/shopschema.h"

#include "app/logic/savedlines.h"
#include "app/logic/upgrade.h"
#include "kit/db/cells.h"
#include "kit/db/dialect.h"

#include <QCryptographicHash>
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
    for (QStringView kind : {u"primary key", u"table", u"column", u"index", u"view", u"trigger", u"function",
                             u"sequence", u"constraint", u"rule"})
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

// The program's schema for one engine: each object and what makes it.
struct ProgramSchema {
    SchemaCatalogue catalogue;
    QHash<QString, SchemaRepair> make;
};
const ProgramSchema& programSchema(bool server);

// The clauses of a file's CREATE TABLE that add rules of their own (CHECK,
// UNIQUE, REFERENCES, COLLATE), as written: the program's tables have none,
// and each changes what a save may write or how rows compare.
QStringList tableRules(const QString& sql) {
    // Texts and quoted names blanked, so that a word inside them is no clause.
    QString plain = sql;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar open = plain[i];
        if (open != u'\'' && open != u'"' && open != u'`' && open != u'[')
            continue;
        const QChar close = open == u'[' ? u']' : open;
        qsizetype j = i + 1;
        for (; j < plain.size() && plain[j] != close; ++j)
            plain[j] = u' ';
        i = j;
    }
    static const QRegularExpression word(u"\\b(check|unique|references|collate)\\b"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = word.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Up to the comma or the closing parenthesis that ends it.
        qsizetype end = m.capturedEnd();
        for (int depth = 0; end < plain.size(); ++end) {
            if (plain[end] == u'(')
                ++depth;
            else if (plain[end] == u')' && depth-- == 0)
                break;
            else if (plain[end] == u',' && depth == 0)
                break;
        }
        out << sql.mid(m.capturedStart(), end - m.capturedStart()).simplified();
    }
    return out;
}

// A file's view by its whole text, as the file keeps it: its opening
// words in capitals, whatever they were written in.
QString viewShape(const QString& sql) {
    static const QRegularExpression opening(u"^\\s*create\\s+view\\s+"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return QString(sql).replace(opening, u"CREATE VIEW "_s).simplified();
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
            for (const QString& rule : tableRules(o.sql))
                out.insert(u"constraint %1: %2"_s.arg(o.name, rule), QString());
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
            // The file reads a view as its text says: the whole text is what it is.
            out.insert(u"view "_s + o.name, viewShape(o.sql));
        } else if (o.type == u"trigger"_s) {
            // The file runs a trigger as its text says: the whole text is its work.
            out.insert(u"trigger "_s + o.name, u"on %1: %2"_s.arg(o.table, o.sql.simplified()));
        }
    }
    return out;
}

// A trigger, view or function of a shop on a server as the server gives it
// back: its key, its whole definition in the server's own words, the mark
// the program left on it (its comment), what a comment on it names, and for
// a trigger whether it fires.
struct ServerDefinition {
    QString key, definition, mark, target;
    bool fires = true;
    QString table; // a trigger's
};

QList<ServerDefinition> serverDefinitions(Db& db) {
    QList<ServerDefinition> out;
    EachRow(
        db,
        u"select g.tgname::text, c.relname::text, g.tgtype::int, g.tgenabled::text, p.proname::text, "
        u"pg_get_triggerdef(g.oid), coalesce(obj_description(g.oid, 'pg_trigger'), ''), format('trigger %I "
        u"on %I.%I', g.tgname, n.nspname, c.relname) from pg_trigger g join pg_class c on c.oid = g.tgrelid "
        u"join pg_namespace n on n.oid = c.relnamespace join pg_proc p on p.oid = g.tgfoid where "
        u"c.relnamespace = current_schema()::regnamespace and not g.tgisinternal order by 1"_s,
        [&](const Cells& c) {
            // 'O' and 'A' fire as a shop's connections run; 'D' is
            // turned off, 'R' fires only for a replica.
            out.append({u"trigger "_s + c.text(0), c.text(5), c.text(6), c.text(7),
                        c.text(3) == u"O"_s || c.text(3) == u"A"_s, c.text(1)});
        });
    EachRow(
        db,
        u"select c.relname::text, pg_get_viewdef(c.oid) || coalesce(' with ' || "
        u"array_to_string(c.reloptions, "
        u"','), ''), coalesce(obj_description(c.oid, 'pg_class'), ''), format('%s %I.%I', case c.relkind "
        u"when 'm' then 'materialized view' else 'view' end, n.nspname, c.relname) from pg_class c join "
        u"pg_namespace n on n.oid = c.relnamespace where c.relnamespace = current_schema()::regnamespace and "
        u"c.relkind in ('v', 'm') order by 1"_s,
        [&](const Cells& c) {
            out.append({u"view "_s + c.text(0), c.text(1), c.text(2), c.text(3), true, {}});
        });
    // What an extension brings is the extension's, not the shop's.
    EachRow(
        db,
        u"select p.proname::text, pg_get_function_identity_arguments(p.oid), case when p.prokind = 'a' then "
        u"(select format('aggregate sfunc %s stype %s initcond %s finalfunc %s', a.aggtransfn::regproc, "
        u"format_type(a.aggtranstype, null), a.agginitval, a.aggfinalfn::regproc) from pg_aggregate a where "
        u"a.aggfnoid = p.oid) else pg_get_functiondef(p.oid) end, coalesce(obj_description(p.oid, "
        u"'pg_proc'), ''), format('%s %I.%I(%s)', case p.prokind when 'a' then 'aggregate' when 'p' then "
        u"'procedure' else 'function' end, n.nspname, p.proname, pg_get_function_identity_arguments(p.oid)) "
        u"from pg_proc p join pg_namespace n on n.oid = p.pronamespace where p.pronamespace = "
        u"current_schema()::regnamespace and not exists (select 1 from pg_depend d where d.classid = "
        u"'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e') order by 1, 2"_s,
        [&](const Cells& c) {
            out.append(
                {u"function %1(%2)"_s.arg(c.text(0), c.text(1)), c.text(2), c.text(3), c.text(4), true, {}});
        });
    return out;
}

// The mark the program leaves on what it makes on a server: what it made it
// with, and what the server made of it, each by its digest.
QString definitionMark(const QString& made, const QString& definition) {
    const auto digest = [](const QString& text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
    };
    return u"qy %1 %2"_s.arg(digest(made), digest(definition));
}

// A trigger's, view's or function's shape on a server: the program's own
// where the mark it left on it still holds for its definition, made by this
// version's statement; its definition otherwise, which is never the
// program's shape. Whatever made it otherwise since (another definition put
// in its place, or one made anew by someone else) is so told.
QString madeShape(const QString& key, const QString& definition, const QString& mark) {
    const ProgramSchema& p = programSchema(true);
    const auto made = p.make.constFind(key);
    if (made != p.make.cend() && mark == definitionMark(made->sql, definition))
        return p.catalogue.value(key);
    return u"made as: "_s + definition.simplified();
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
        u"not i.indisprimary and not exists (select 1 from pg_constraint k where k.conindid = i.indexrelid) "
        u"order by 1"_s,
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
    for (const ServerDefinition& d : serverDefinitions(db)) {
        QString shape = madeShape(d.key, d.definition, d.mark);
        // A trigger says which table it is on, whoever made it.
        if (isKind(d.key, u"trigger") && !shape.startsWith(u"on "_s))
            shape = u"on %1: %2"_s.arg(d.table, shape);
        if (isKind(d.key, u"trigger") && !d.fires)
            shape += u" (disabled)"_s;
        out.insert(d.key, shape);
    }
    // What the program never makes on a server: a sequence, a rule of a
    // table other than its key, a rewrite rule.
    EachRow(db,
            u"select relname::text from pg_class where relnamespace = current_schema()::regnamespace and "
            u"relkind = 'S' order by 1"_s,
            [&](const Cells& c) { out.insert(u"sequence "_s + c.text(0), QString()); });
    EachRow(db,
            u"select k.conname::text, c.relname::text, pg_get_constraintdef(k.oid) from pg_constraint k join "
            u"pg_class c on c.oid = k.conrelid where k.connamespace = current_schema()::regnamespace and "
            u"k.contype <> 'p' order by 1, 2"_s,
            [&](const Cells& c) {
                out.insert(u"constraint "_s + c.text(0), u"on %1: %2"_s.arg(c.text(1), c.text(2)));
            });
    EachRow(
        db,
        u"select r.rulename::text, c.relname::text from pg_rewrite r join pg_class c on c.oid = r.ev_class "
        u"where c.relnamespace = current_schema()::regnamespace and r.rulename <> '_RETURN' order by 1, 2"_s,
        [&](const Cells& c) { out.insert(u"rule "_s + c.text(0), u"on %1"_s.arg(c.text(1))); });
    return out;
}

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
        p.catalogue.insert(u"view "_s + v.view(), viewShape(SavedLineViewSql(v)));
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
// Tables an earlier version made that this one no longer does (the
// checkouts' sequence): a file of that version keeps them, and on a server
// what numbers their rows.
const QStringList EarlierTables{u"jzxh"_s};

QStringList unknownObjects(const SchemaCatalogue& have, const SchemaCatalogue& want) {
    const QStringList& earlier = EarlierTables;
    QStringList out;
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if ((isKind(it.key(), u"table") || isKind(it.key(), u"column")) && !want.contains(it.key()) &&
            want.contains(u"table "_s + tableOf(it.key())) == isKind(it.key(), u"column") &&
            !earlier.contains(tableOf(it.key())))
            out << it.key();
    return out;
}

// Everything else of the shop that the program does not make: a trigger, an
// index, a view, a function, a sequence, a rule or constraint of a table.
// Each acts on what is saved or read (a trigger that doubles a line, a
// view in place of none, a rule that rewrites a statement), so none is left
// alone; those an earlier version made, which its upgrade drops, are not.
QStringList foreignObjects(const SchemaCatalogue& have, const SchemaCatalogue& want) {
    QStringList out;
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (!isKind(it.key(), u"table") && !isKind(it.key(), u"column") &&
            !isKind(it.key(), u"primary key") && !want.contains(it.key()) &&
            !MadeByAnEarlierVersion(it.key()) &&
            !(it->startsWith(u"on "_s) && EarlierTables.contains(onTable(*it))))
            out << it.key();
    return out;
}

// The columns of a key as its shape gives them ("(a, b)").
QStringList keyColumns(const QString& shape) {
    return shape.mid(1, shape.size() - 2).split(u", "_s, Qt::SkipEmptyParts);
}

// The keys of `table` that stand on more than one row, the first few, in
// the key's order: each key's values and how many rows hold it.
struct RowsTwice {
    QStringList values;
    qint64 rows = 0;
};
QList<RowsTwice> rowsTwice(Db& db, const QString& table, const QStringList& columns) {
    QList<RowsTwice> out;
    QStringList quoted;
    for (const QString& c : columns)
        quoted << u'"' + c + u'"';
    EachRow(db,
            u"select %1, count(*) from \"%2\" group by %1 having count(*) > 1 order by %1 limit 5"_s.arg(
                quoted.join(u", "_s), table),
            [&](const Cells& c) {
                RowsTwice r;
                for (int i = 0; i < int(columns.size()); ++i)
                    r.values << (c.isNull(i) ? u"null"_s : c.text(i));
                r.rows = c.integer(int(columns.size()));
                out << r;
            });
    return out;
}

// "jsr 为“张三”的有 2 行、……": which rows stand twice, in the operator's words.
QString rowsTwiceWords(const QStringList& columns, const QList<RowsTwice>& twice) {
    QStringList out;
    for (const RowsTwice& r : twice) {
        QStringList key;
        for (qsizetype i = 0; i < columns.size(); ++i)
            key << u"%1 为“%2”"_s.arg(columns[i], r.values.value(i));
        out << u"%1的有 %2 行"_s.arg(key.join(u"、"_s)).arg(r.rows);
    }
    return out.join(u"；"_s);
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
        else if (isKind(d.key, u"trigger") || isKind(d.key, u"function") || isKind(d.key, u"view"))
            out << u"schema: %1 differs from the program's"_s.arg(d.key);
        else
            out << u"schema: %1: %2, the program's %3"_s.arg(d.key, d.have.isEmpty() ? u"-"_s : d.have,
                                                             d.want.isEmpty() ? u"-"_s : d.want);
        // Without its key a table may hold a row twice: those rows are named.
        if (d.missing && isKind(d.key, u"primary key"))
            for (const RowsTwice& r : rowsTwice(db, d.table, keyColumns(d.want)))
                out << u"%1: %2 %3 on %4 rows"_s
                           .arg(d.table, keyColumns(d.want).join(u','), r.values.join(u','))
                           .arg(r.rows);
    }
    for (const QString& key : unknownObjects(have, ProgramSchemaCatalogue(db.onServer())))
        out << u"schema: %1, unknown to this version"_s.arg(key);
    for (const QString& key : foreignObjects(have, ProgramSchemaCatalogue(db.onServer())))
        out << u"schema: %1%2, not made by this program"_s.arg(
            key,
            have.value(key).startsWith(u"on "_s) ? u" "_s + have.value(key).section(u':', 0, 0) : QString());
    if (const int version = SchemaVersionOf(db); version != ShopSchemaVersion)
        out << u"schema: version %1, the program's %2"_s.arg(version).arg(ShopSchemaVersion);
    return out;
}

namespace {

// A column's shape in its parts: "TYPE[ collate C][ not null][ default D]".
struct ColumnShape {
    QString type, collation, defaultValue;
    bool notNull = false, hasDefault = false;
};

ColumnShape columnShape(QString shape) {
    ColumnShape c;
    if (const qsizetype at = shape.indexOf(u" default "_s); at >= 0) {
        c.hasDefault = true;
        c.defaultValue = shape.mid(at + 9);
        shape.truncate(at);
    }
    if (shape.endsWith(u" not null"_s)) {
        c.notNull = true;
        shape.chop(9);
    }
    if (const qsizetype at = shape.indexOf(u" collate "_s); at >= 0) {
        c.collation = shape.mid(at + 9);
        shape.truncate(at);
    }
    c.type = shape;
    return c;
}

// A server's column whose type is the program's, kept otherwise: put back
// in place (its default, whether it takes null, how its texts compare).
bool columnRepairable(const SchemaDifference& d, bool server) {
    return server && isKind(d.key, u"column") && !d.missing &&
           columnShape(d.have).type == columnShape(d.want).type;
}

} // namespace

bool Repairable(const SchemaDifference& d, bool server) {
    // A file's table takes no key but as it is made.
    if (d.missing)
        return !isKind(d.key, u"primary key") || server;
    if (d.disabled || isKind(d.key, u"trigger") || isKind(d.key, u"function") || isKind(d.key, u"index") ||
        isKind(d.key, u"view") || columnRepairable(d, server))
        return true;
    // A table kept without the sequence of its numbers is made again with it.
    return isKind(d.key, u"table") && d.want == u"autoincrement"_s;
}

QList<SchemaRepair> SchemaRepairs(Db& db, const QList<SchemaDifference>& differences) {
    const bool server = db.onServer();
    const ProgramSchema& p = programSchema(server);
    // Views dropped where a column under them changes, then the columns;
    // functions, then views, then the triggers that call them or sit on
    // them, then keys and indexes.
    enum Part { Unviewed, Columns, Functions, Views, Triggers, Keys, Indexes, Parts };
    QList<SchemaRepair> out[Parts];
    // What is made again, once each.
    QSet<QString> made;
    const auto remake = [&](Part part, const QString& key) {
        if (!made.contains(key))
            out[part] << p.make.value(key);
        made << key;
    };
    // A view made again loses the triggers on it (the kept totals' own):
    // they are made again with it.
    const auto remakeView = [&](const QString& view) {
        out[Unviewed] << SchemaRepair{u"drop view if exists %1"_s.arg(view), server};
        remake(Views, u"view "_s + view);
        for (auto it = p.catalogue.cbegin(); it != p.catalogue.cend(); ++it)
            if (isKind(it.key(), u"trigger") && onTable(*it) == view)
                remake(Triggers, it.key());
    };
    bool collations = false;
    for (const SchemaDifference& d : differences) {
        if (!columnRepairable(d, server))
            continue;
        const QString table = tableOf(d.key), column = nameOf(d.key).section(u'.', 1);
        const ColumnShape have = columnShape(d.have), want = columnShape(d.want);
        const QString alter = u"alter table \"%1\" alter column \"%2\" "_s.arg(table, column);
        // The file compares texts by their bytes.
        if (have.collation != want.collation) {
            collations = true;
            out[Columns] << SchemaRepair{alter + u"type text collate \"C\""_s, true};
        }
        if (have.notNull != want.notNull)
            out[Columns] << SchemaRepair{alter + (want.notNull ? u"set not null"_s : u"drop not null"_s),
                                         true};
        if (have.hasDefault != want.hasDefault || have.defaultValue != want.defaultValue)
            out[Columns] << SchemaRepair{
                alter + (want.hasDefault ? u"set default "_s + want.defaultValue : u"drop default"_s), true};
    }
    // A column's type is not changed under a view that reads it: every view
    // of the program is made again around it.
    if (collations)
        for (auto it = p.catalogue.cbegin(); it != p.catalogue.cend(); ++it)
            if (isKind(it.key(), u"view"))
                remakeView(nameOf(it.key()));
    for (const SchemaDifference& d : differences) {
        const SchemaRepair make = p.make.value(d.key);
        const QString name = nameOf(d.key);
        if (isKind(d.key, u"function")) {
            out[Functions] << make;
        } else if (isKind(d.key, u"table") && d.missing && make.native) {
            out[Functions] << make; // the server's own tables (sqlite_sequence)
        } else if (isKind(d.key, u"view")) {
            if (d.missing)
                remake(Views, d.key);
            else
                remakeView(name);
        } else if (isKind(d.key, u"trigger")) {
            if (made.contains(d.key))
                continue;
            if (d.disabled) {
                out[Triggers] << SchemaRepair{u"alter table %1 enable trigger %2"_s.arg(d.table, name), true};
                continue;
            }
            if (!d.missing)
                out[Triggers] << (server
                                      ? SchemaRepair{u"drop trigger if exists %1 on %2"_s.arg(name, d.table),
                                                     true}
                                      : SchemaRepair{u"drop trigger if exists %1"_s.arg(name), false});
            remake(Triggers, d.key);
        } else if (isKind(d.key, u"primary key") && d.missing && server) {
            out[Keys] << SchemaRepair{u"alter table %1 add primary key %2"_s.arg(name, d.want), true};
        } else if (isKind(d.key, u"index") && !d.missing) {
            out[Indexes] << SchemaRepair{u"drop index if exists %1"_s.arg(name), false} << make;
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
    if (isKind(d.key, u"column") && !d.missing && !d.disabled)
        return u"栏目 %1 的默认值、能否为空或文字的排序规则（与本软件的不同）"_s.arg(nameOf(d.key));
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

namespace {

// An object in the operator's words: "触发器 x2（表 xsinfo 上）".
QString objectWords(const QString& key, const QString& shape) {
    static const QList<std::pair<QStringView, QString>> kinds = {
        {u"index", u"索引"_s},    {u"view", u"视图"_s},     {u"trigger", u"触发器"_s},
        {u"function", u"函数"_s}, {u"sequence", u"序列"_s}, {u"constraint", u"约束"_s},
        {u"rule", u"规则"_s}};
    QString what = key;
    for (const auto& [kind, word] : kinds)
        if (isKind(key, kind)) {
            what = word + u' ' + nameOf(key);
            break;
        }
    if (isKind(key, u"constraint") && !shape.startsWith(u"on "_s))
        return u"表 %1 上的约束 %2"_s.arg(nameOf(key).section(u':', 0, 0),
                                          nameOf(key).section(u':', 1).trimmed());
    if (shape.startsWith(u"on "_s))
        what += u"（表 %1 上）"_s.arg(onTable(shape));
    return what;
}

} // namespace

QStringList ForeignObjects(Db& db) {
    return foreignObjects(ReadSchemaCatalogue(db), ProgramSchemaCatalogue(db.onServer()));
}

void RefuseForeignObjects(Db& db) {
    const SchemaCatalogue have = ReadSchemaCatalogue(db);
    const QStringList foreign = foreignObjects(have, ProgramSchemaCatalogue(db.onServer()));
    if (foreign.isEmpty())
        return;
    QStringList named;
    for (const QString& key : foreign.mid(0, 3))
        named << objectWords(key, have.value(key));
    const QString more = foreign.size() > 3 ? u"等 %1 个"_s.arg(foreign.size()) : QString();
    throw NewerShop(
        u"数据库中有本软件不会建立的%1%"
        u"2。它们会改变本软件保存或读出的数据（例如让一张单据的数量或金额变成别的），"
        u"所以没有使用这个数据库，数据库保持不变。请让数据库管理员删除它们；如果它们是较新版本的本软件"
        u"建立的，请改用新版本的程序。"_s.arg(named.join(u"、"_s), more));
}

void RefuseUnrepairableRows(Db& db) {
    const bool server = db.onServer();
    for (const SchemaDifference& d : SchemaDifferences(db)) {
        if (d.missing && isKind(d.key, u"primary key") && db.hasTable(d.table)) {
            const QStringList columns = keyColumns(d.want);
            const QList<RowsTwice> twice = rowsTwice(db, d.table, columns);
            if (twice.isEmpty())
                continue;
            throw SchemaRepairRefused(
                u"数据表 %1 的主键（%2）不见了，表中有重复的行：%3。有重复的行就补不回主键，而没有主键，"
                u"本软件会把重复的行当作两张单据或两份汇总来算，所以没有使用这个数据库，数据库保持不变。"
                u"请让数据库管理员删除多出的行（每个 %2 只留一行），或恢复最近的备份，然后重新启动本软件。"_s
                    .arg(d.table, columns.join(u"、"_s), rowsTwiceWords(columns, twice)));
        }
        if (!columnRepairable(d, server) || !columnShape(d.want).notNull || columnShape(d.have).notNull)
            continue;
        const QString table = tableOf(d.key), column = nameOf(d.key).section(u'.', 1);
        const QStringList key = keyColumns(ProgramSchemaCatalogue(server).value(u"primary key "_s + table));
        const QString named = key.isEmpty() ? u"count(*)"_s : u"\"%1\""_s.arg(key.first());
        const qint64 empty =
            db.count(u"select count(*) from \"%1\" where \"%2\" is null"_s.arg(table, column));
        if (empty == 0)
            continue;
        QStringList rows;
        if (!key.isEmpty())
            EachRow(
                db,
                u"select %1 from \"%2\" where \"%3\" is null order by 1 limit 5"_s.arg(named, table, column),
                [&](const Cells& c) { rows << u"“%1”"_s.arg(c.text(0)); });
        throw SchemaRepairRefused(
            u"数据表 %1 的栏目 %2 本应不能为空，却有 %3 "
            u"行是空值%4。有空值就补不回这条规定，所以没有使用这个数据库，"
            u"数据库保持不变。请让数据库管理员填上这些空值或删除这些行，或恢复最近的备份，然后重新启动本软件。"_s
                .arg(table, column)
                .arg(empty)
                .arg(rows.isEmpty() ? QString()
                                    : u"（%1 为 %2 的行）"_s.arg(key.first(), rows.join(u"、"_s))));
    }
}

void RecordServerDefinitions(Db& db) {
    if (!db.onServer())
        return;
    const ProgramSchema& p = programSchema(true);
    QStringList marks;
    for (const ServerDefinition& d : serverDefinitions(db))
        if (const auto made = p.make.constFind(d.key); made != p.make.cend())
            marks << u"comment on %1 is '%2'"_s.arg(d.target, definitionMark(made->sql, d.definition));
    if (!marks.isEmpty())
        db.execNative(marks.join(u";\n"_s));
}
