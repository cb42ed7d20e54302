#pragma once
// The program's SQL is written once, in the file engine's dialect; a
// connection to a server runs it in the server's. What the two say
// differently is put right here, at the seam, so that no statement of a
// window or of the logic knows which engine runs it:
//   ?                      numbered parameters $1, $2, ...
//   a LIKE b               a ILIKE b COLLATE "C" ESCAPE '' (ASCII case
//                          ignored, whatever the database's locale; no
//                          escape character, as the file compares)
//   a GLOB 'pattern'       a ~ '^regex$'
//   ifnull(                coalesce(
//   instr(a, b)            strpos(a, b)
//   max(a, b), min(a, b)   greatest(a, b), least(a, b)
//   round(                 sqlite_round( (half away from zero, as the file)
//   cast(x as integer)     sqlite_int(x) (cut toward zero, as the file)
//   cast(x as real)        cast(x as double precision)
//   INSERT OR IGNORE       INSERT ... ON CONFLICT DO NOTHING
//   NOT INDEXED, INDEXED BY name   (the file's planner hints) left out
//   rowid                  ctid
//   ==                     =
//   ORDER BY a [ASC]       ORDER BY a NULLS FIRST, and DESC with NULLS LAST:
//                          the file's NULL is less than any value, the
//                          server's greater. Left out where `a` can never be
//                          NULL, so that the key's own index still gives the
//                          order (the server's indexes are made to match).
// Functions and tables the file has of its own (money_sum, money_of,
// group_concat, sqlite_sequence, ...) the server's schema has under the same
// names (db/server.sql).
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// Which columns of the shop's tables and views can never hold NULL (a key,
// NOT NULL), as the server's catalogue or the schema's script says: where an
// ORDER BY or an index may leave out the file's placing of NULL.
class ColumnNulls {
public:
    void addTable(const QString& table, const QString& column, bool neverNull);
    // A view tells nothing of its columns: one is taken to be never NULL
    // where every table's column of its name is so.
    void addView(const QString& view, const QString& column);
    // Whether the table or view has the column.
    bool has(const QString& relation, const QString& column) const;
    bool neverNull(const QString& relation, const QString& column) const;
    // Every table and column a script's CREATE TABLE and ALTER TABLE ... ADD
    // COLUMN statements make.
    static ColumnNulls ofScript(QStringView script);

private:
    QHash<QString, QHash<QString, bool>> tables_;
    QHash<QString, QSet<QString>> views_;
    // Each column name: whether every table's column of that name is never NULL.
    mutable QHash<QString, bool> byName_;
};

struct ServerStatement {
    // UTF-8, ready for the server.
    QByteArray text;
    // The number of parameters ($1 .. $params).
    int params = 0;
    // A select (or a pragma read): reads only.
    bool reads = false;
    // INSERT OR REPLACE INTO replaceTable (replaceColumns): the text ends
    // before its ON CONFLICT clause, which needs the table's key.
    QString replaceTable;
    QStringList replaceColumns;
};

// One statement of the file's dialect in the server's. Without `nulls`
// every ORDER BY term places NULL as the file does.
ServerStatement ToServerSql(QStringView sql, const ColumnNulls* nulls = nullptr);

// The statements of a script, split at the semicolons that end them (not
// those inside texts, comments or a trigger's body).
QStringList SplitStatements(QStringView script);

// A schema statement of the file's dialect (CREATE TABLE, CREATE INDEX,
// CREATE VIEW, ALTER TABLE ... ADD COLUMN) in the server's: INTEGER is a
// bigint, REAL a double precision, TEXT compares its bytes (COLLATE "C") as
// the file does, an INTEGER PRIMARY KEY takes the next number itself, an
// index sorts NULL as the statements ask for it (NULLS FIRST, but where the
// column is never NULL by `nulls`; all of them without). Empty for a
// statement the server keeps its own way (a trigger).
QString ToServerSchema(QStringView statement, const ColumnNulls* nulls = nullptr);
// Whether column `column` of an index on `table` is to sort NULL first,
// going `descending` or up: what ToServerSchema makes of it, as the server
// keeps it in its catalogue (NULLS FIRST or not).
bool IndexNullsFirst(const ColumnNulls& nulls, const QString& table, const QString& column, bool descending);

// The name a statement creates or drops, in lower case, and its kind
// ("table", "index", "view", "trigger"); empty when it is none of those.
struct SchemaObject {
    QString kind, name, table;
};
SchemaObject SchemaObjectOf(QStringView statement);

// The statements, in the server's own words, that give the rows of the
// table `createTable` makes (the file's CREATE TABLE) their numbers as the
// file gives them: an INTEGER PRIMARY KEY left out takes one past the
// largest there is; an AUTOINCREMENT one past every number the table ever
// had (kept in sqlite_sequence). None for a table without such a key.
QStringList ServerKeyKeeper(QStringView createTable);

// Every statement, in the server's own words, that makes on a server the
// tables, indexes and views the file's schema script makes; the triggers and
// the views `serverOwn` (the server's own script) makes itself are left to it.
QStringList ServerSchemaStatements(QStringView fileSchema, QStringView serverOwn);
// The ServerKeyKeeper of every table of the file's schema script, once the
// server's own script has run.
QStringList ServerKeyKeepers(QStringView fileSchema);

// A trigger of the file's dialect (CREATE TRIGGER ... BEGIN ... END) as the
// server's: a function of its own, qy_t_<name>, and the trigger calling it
// for each row. Its statements are put in the server's words;
// `select raise(abort, 'text')` raises that text, `select raise(ignore)`
// leaves the row alone, any other select is performed.
QString ServerTrigger(QStringView createTrigger);
