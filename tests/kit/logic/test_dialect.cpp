// The file's SQL in the server's words: each form the translation knows,
// as text, with no server at hand. Whether the server then reads it as the
// file does is for the logic tests run on the server.
#include "kit/db/dialect.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs of white space as one blank: what a translation drops leaves its
// blanks behind, which the server ignores.
std::string squeezed(const QString& text) {
    // A function-local static is built on the first call and reused, so the pattern is compiled
    // once for the whole run. Line breaks count as white space too: the newline that ends the SQL
    // comment in one case becomes a blank on both sides.
    static const QRegularExpression blanks(u"\\s+"_s);
    // The copy is needed because replace() changes the string it is called on. Only the length of
    // a run is forgiven, not its presence: "from u )" and "from u)" still differ, so an expected
    // text must keep a blank wherever a dropped word leaves one. Runs inside quoted SQL texts are
    // shortened as well, so a difference there goes unseen.
    return QString(text).replace(blanks, u" "_s).trimmed().toStdString();
}

// ToServerSql is called here without any knowledge of the schema. An ORDER BY term therefore gets
// its nulls clause even where the column could never be NULL, as ctid does in the rowid case; the
// test with ColumnNulls further down covers the terms that are spared.
TEST(DialectTest, StatementsAreWrittenInTheServersWords) {
    // Several cases pin down how far a rewrite reaches. The collate and escape words go after the
    // whole joined pattern and before "and b=1". A bare 1 turns into true after where, and, or,
    // on, because the server takes no integer as a condition, while the 1 of "select 1" and "limit
    // 1" stays a number. Only the subquery in FROM that lacks an alias is given qy_sub1; the one
    // already called x keeps its name.
    const struct {
        const char* name;
        const char16_t* file;
        const char16_t* server;
        // Counts the distinct parameters, not the places they are used: ":b, @c, :b" has three
        // places but gives 2, since both :b share $1. It is also the highest $ number in the text,
        // and so the number of values to bind.
        int params;
        bool reads;
    } cases[] = {
        {"positional parameters", u"select a from t where b=? and c=?", u"select a from t where b=$1 and c=$2", 2,
         true},
        {"numbered parameters", u"update t set a=?2 where b=?1 or c=?2", u"update t set a=$2 where b=$1 or c=$2", 2,
         false},
        {"named parameters, one number each", u"select :b, @c, :b from t", u"select $1, $2, $1 from t", 2, true},
        {"no parameter inside texts, names or comments",
         u"select '?', \"a?\", 'it''s :x' -- ?\nfrom t where a=?", u"select '?', \"a?\", 'it''s :x' -- ?\nfrom t where a=$1",
         1, true},
        {"a cast of the server's own is no parameter", u"select a::text from t", u"select a::text from t", 0, true},
        {"LIKE ignores ASCII case and escapes nothing", u"select a from t where a like ?",
         u"select a from t where a ilike $1 collate \"C\" escape ''", 1, true},
        {"LIKE of texts joined", u"select a from t where a like '%' || ? || '%' and b=1",
         u"select a from t where a ilike '%' || $1 || '%' collate \"C\" escape '' and b=1", 1, true},
        {"NOT LIKE", u"select a from t where a not like 'x%'",
         u"select a from t where a not ilike 'x%' collate \"C\" escape ''", 0, true},
        {"LIKE with its own escape", u"select a from t where a like ? escape '\\'",
         u"select a from t where a ilike $1 collate \"C\" escape '\\'", 1, true},
        {"GLOB of a literal", u"select a from t where a glob '13[0-9]*.?'",
         u"select a from t where a ~ '^13[0-9].*\\..$'", 0, true},
        {"GLOB of a quote", u"select a from t where a glob '*''s'", u"select a from t where a ~ '^.*''s$'", 0, true},
        {"ifnull, instr, round", u"select ifnull(a,0), instr(b,'x'), round(c, 2) from t",
         u"select coalesce(a,0), strpos(b,'x'), sqlite_round(c, 2) from t", 0, true},
        {"max and min of several values, not of a column",
         u"select max(a, b), min(a,b,c), max(a), min(round(a, 2)) from t",
         u"select greatest(a, b), least(a,b,c), max(a), min(sqlite_round(a, 2)) from t", 0, true},
        {"casts", u"select cast(a + b as integer), cast(a as int), cast(a as real), cast(a as text) from t",
         u"select sqlite_int(a + b), sqlite_int(a), cast(a as double precision), cast(a as text) from t", 0, true},
        {"==", u"select a from t where a == 1", u"select a from t where a = 1", 0, true},
        {"unary plus dropped, addition kept", u"select a + 1 from t where +a = ? and (+b) > 0",
         u"select a + 1 from t where a = $1 and (b) > 0", 1, true},
        {"0 and 1 as conditions", u"select 1 from t where 0 or (1) and b=1 limit 1",
         u"select 1 from t where false or (true) and b=1 limit 1", 0, true},
        {"a condition of 1 alone", u"delete from t where 1", u"delete from t where true", 0, false},
        {"planner hints", u"select a from t not indexed where b in (select b from u indexed by u_b)",
         u"select a from t where b in (select b from u )", 0, true},
        {"rowid", u"select rowid, a from t order by rowid", u"select ctid, a from t order by ctid nulls first", 0, true},
        {"a subquery in FROM named", u"select n from (select count(*) as n from t) join (select 1) as x on 1",
         u"select n from (select count(*) as n from t) as qy_sub1 join (select 1) as x on true", 0, true},
        {"CROSS JOIN with ON", u"select a from t cross join u on u.b=t.b",
         u"select a from t join u on u.b=t.b", 0, true},
        {"CROSS JOIN alone", u"select a from t cross join u", u"select a from t cross join u", 0, true},
        {"negative limit", u"select a from t limit -1 offset ?", u"select a from t limit all offset $1", 1, true},
        {"IS compares values, null or not", u"select a from t where a is ? and b is not ? and c is null and d is not null",
         u"select a from t where a is not distinct from $1 and b is distinct from $2 and c is null and d is not null",
         2, true},
        {"COLLATE BINARY", u"select a from t order by a collate binary", u"select a from t order by a collate \"C\" nulls first",
         0, true},
        {"INSERT OR IGNORE", u"insert or ignore into t (a) values (?);",
         u"insert into t (a) values ($1) on conflict do nothing", 1, false},
        {"group_concat", u"select group_concat(a), group_concat(b, ';') from t",
         u"select string_agg((a)::text, ','), string_agg((b)::text, ';') from t", 0, true},
        {"money_sum", u"select money_sum(a), money_sum(a, b) from t",
         u"select money_result(sum(money_tt(a)), sum(money_rest(a))), "
         u"money_result(sum(money_tt(a)::numeric*(b)), sum(money_rest(a)*(b))) from t",
         0, true},
        {"money_sum of money_sum",
         u"select money_sum(s) from (select money_sum(a) as s from t)",
         u"select money_result(sum(money_tt(s)), sum(money_rest(s))) from (select money_result(sum(money_tt(a)), "
         u"sum(money_rest(a))) as s from t) as qy_sub1",
         0, true},
        {"WITH reads", u"with x as (select 1) select * from x", u"with x as (select 1) select * from x", 0, true},
        {"pragma settings are nothing", u"pragma foreign_keys=on", u"select null as pragma where false", 0, true},
    };
    for (const auto& c : cases) {
        // The expectations below do not stop the loop, so a failure needs the case's name beside
        // it to be told from the others.
        SCOPED_TRACE(c.name);
        const ServerStatement s = ToServerSql(QStringView(c.file));
        // The statement's text comes as UTF-8 bytes and the expected one as UTF-16, so both are
        // brought to QString first. The comparison minds case: words the translation leaves alone
        // must keep the case they were written in.
        EXPECT_EQ(squeezed(QString::fromUtf8(s.text)), squeezed(QString::fromUtf16(c.server)));
        EXPECT_EQ(s.params, c.params);
        EXPECT_EQ(s.reads, c.reads);
        // Holds for INSERT OR IGNORE too: its conflict is settled inside the text by "on conflict
        // do nothing", so nothing is left for the connection to do.
        EXPECT_TRUE(s.replaceTable.isEmpty());
    }
}

// INSERT OR REPLACE leaves its conflict to the connection, which reads the
// table's key from the catalogue; the translation names the table and the
// columns the row gives.
TEST(DialectTest, InsertOrReplaceNamesItsTableAndColumns) {
    const ServerStatement s = ToServerSql(u"insert or replace into Setting (name, value) values (?, ?)");
    // The text is a bare insert without a conflict clause. Sent as it stands, it would fail on a
    // row whose key is already there, so a caller must look at replaceTable before running it.
    EXPECT_EQ(squeezed(QString::fromUtf8(s.text)), "insert into Setting (name, value) values ($1, $2)");
    // Lower case here, though the text keeps "Setting": the server folds unquoted names to lower
    // case, and that is the form its catalogue knows the table by.
    EXPECT_EQ(s.replaceTable, u"setting"_s);
    // The parentheses around the list are needed: the preprocessor would otherwise take the comma
    // between the braces as one between macro arguments.
    EXPECT_EQ(s.replaceColumns, (QStringList{u"name"_s, u"value"_s}));
    EXPECT_EQ(s.params, 2);
}

// The catalogue stands in for table_info, with the file's names of types.
TEST(DialectTest, TableInfoReadsTheCatalogue) {
    const ServerStatement s = ToServerSql(u"pragma table_info('XSD')");
    const QString text = QString::fromUtf8(s.text);
    EXPECT_TRUE(s.reads);
    // The name is folded to lower case inside a quoted text, where the server would not fold it by
    // itself. Only fragments are checked, so the rest of the catalogue query may change freely.
    EXPECT_TRUE(text.contains(u"to_regclass('xsd')"_s)) << text.toStdString();
    // The server calls this type double precision; code that compares a column's type with the
    // file's word needs the old name back.
    EXPECT_TRUE(text.contains(u"'REAL'"_s)) << text.toStdString();
    // A quote in the name cannot end the text it is put in.
    EXPECT_FALSE(QString::fromUtf8(ToServerSql(u"pragma table_info('a'';drop table t;--')").text)
                     .contains(u"';drop"_s));
}

// Types change to what holds the same values: integers become bigint, as the file's integers have
// up to 64 bits, and texts take the "C" collation, which compares bytes as the file does by
// default. The length in varchar(20) goes, since the file never enforced it. AUTOINCREMENT goes as
// well, its numbering being the work of the trigger from ServerKeyKeeper.
TEST(DialectTest, SchemaStatementsTakeTheServersTypes) {
    const struct {
        const char* name;
        const char16_t* file;
        const char16_t* server;
    } cases[] = {
        {"a table's columns",
         u"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, m REAL DEFAULT 0, n INT, "
         u"b BLOB, v varchar(20), c CHAR(2) UNIQUE, w double)",
         u"CREATE TABLE t (id bigint PRIMARY KEY , name text collate \"C\" NOT NULL, m double precision DEFAULT 0, "
         u"n bigint, b bytea, v text collate \"C\", c text collate \"C\" UNIQUE, w double precision)"},
        {"a column's name that is a type's", u"create table u (text TEXT, real REAL)",
         u"create table u (text text collate \"C\", real double precision)"},
        {"a column added", u"ALTER TABLE xsd ADD COLUMN jzid TEXT", u"ALTER TABLE xsd ADD COLUMN jzid text collate \"C\""},
        {"an index", u"CREATE INDEX i ON t (a, b)", u"CREATE INDEX i ON t (a nulls first, b nulls first)"},
        {"a partial index", u"CREATE INDEX i ON xsd (jzid) WHERE jzid IS NOT NULL and ifnull(a,0)=1",
         u"CREATE INDEX i ON xsd (jzid nulls first) WHERE jzid IS NOT NULL and coalesce(a,0)=1"},
        {"a view", u"create view v as select ifnull(a, 0) as a from t where b like 'x%'",
         u"create view v as select coalesce(a, 0) as a from t where b ilike 'x%' collate \"C\" escape ''"},
        {"a trigger is the server's own", u"create trigger x after insert on t begin select 1; end", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No ColumnNulls is given, so the index cases expect "nulls first" on each column. The
        // comparison minds case, which is why CREATE TABLE stays in capitals while the types put
        // in are lower case.
        EXPECT_EQ(squeezed(ToServerSchema(QStringView(c.file))), squeezed(QString::fromUtf16(c.server)));
    }
}

// The file sorts NULL below every value, the server above it: an ORDER BY
// term is told the file's placing, but where the schema says it can never
// be NULL, so that the key's own index still serves the order. The
// server's indexes are made to match.
TEST(DialectTest, OrderByPlacesNullAsTheFileDoesWhereItMayMeetOne) {
    // The script shows the ways a column can be known never to be NULL: an integer primary key,
    // NOT NULL in the table, a primary key clause after the columns, and NOT NULL on a column
    // added later. The key of u is written ID and looked up as u.id, so names must match whatever
    // their case.
    ColumnNulls nulls = ColumnNulls::ofScript(
        u"create table t (id integer primary key, a text, n integer not null);"
        u"create table u (ID INTEGER PRIMARY KEY, t_id INTEGER, b REAL);"
        u"create table k (code text, name text, primary key (code));"
        u"alter table u add column c integer not null default 0;");
    // A view's columns have no declaration of their own. Each is judged by the table columns of
    // the same name: id is a key in both t and u and needs no clause, while a may be NULL in t and
    // gets one.
    nulls.addView(u"v"_s, u"id"_s);
    nulls.addView(u"v"_s, u"a"_s);
    // A clause is left out only where NULL is ruled out; any doubt adds it. In "order by 2, 1" the
    // 2 stands for id and stays bare, the 1 for a and gets the clause. In the outer join t.id
    // stays bare but u.id does not, since a row of t without a match has NULL there. After "t_id
    // as id" the name id means t_id, which may be NULL.
    const struct {
        const char* name;
        const char16_t* file;
        const char16_t* server;
    } cases[] = {
        {"a column that may be NULL, up and down", u"select a from t order by a, a asc, a desc",
         u"select a from t order by a nulls first, a asc nulls first, a desc nulls last"},
        {"a key and NOT NULL columns, of the script's every form", u"select * from t order by id desc, n",
         u"select * from t order by id desc, n"},
        {"a key of several columns, a column added NOT NULL", u"select * from u, k order by u.id, c, code, name",
         u"select * from u, k order by u.id, c, code, name nulls first"},
        {"named by an alias, and alone where one table has it",
         u"select x.a from t x join u y on y.t_id = x.id order by x.id, y.id desc, n, b",
         u"select x.a from t x join u y on y.t_id = x.id order by x.id, y.id desc, n, b nulls first"},
        {"a key on the empty side of an outer join",
         u"select t.id from t left outer join u on u.t_id = t.id order by t.id, u.id",
         u"select t.id from t left outer join u on u.t_id = t.id order by t.id, u.id nulls first"},
        {"a result's name before a column's", u"select t_id as id, ifnull(b, 0) n from u order by id, n",
         u"select t_id as id, coalesce(b, 0) n from u order by id nulls first, n nulls first"},
        {"a result by its place", u"select a, id from t order by 2, 1",
         u"select a, id from t order by 2, 1 nulls first"},
        {"an expression and COLLATE", u"select a from t order by length(a), a collate binary desc",
         u"select a from t order by length(a) nulls first, a collate \"C\" desc nulls last"},
        {"a compound select", u"select id from t union all select id from u order by id",
         u"select id from t union all select id from u order by id nulls first"},
        {"a subquery read from", u"select id from (select id from t) order by id",
         u"select id from (select id from t) as qy_sub1 order by id nulls first"},
        {"a subquery's own ORDER BY and LIMIT",
         u"select (select b from u where u.t_id = t.id order by u.b desc limit 1) from t order by id limit ?",
         u"select (select b from u where u.t_id = t.id order by u.b desc nulls last limit 1) from t order by id "
         u"limit $1"},
        {"a view's column, by the tables' columns of its name", u"select * from v order by id, a",
         u"select * from v order by id, a nulls first"},
        {"an index's columns", u"create index i on t (a, id, n desc, a desc)",
         u"create index i on t (a nulls first, id, n desc, a desc nulls last)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringView file(c.file);
        // The lower-case "create" picks the schema translation, and the test minds case: a new
        // case starting with CREATE would go to ToServerSql instead. Both calls get the same
        // nulls, so an index and the ORDER BY it serves are judged alike.
        const QString server = file.startsWith(u"create") ? ToServerSchema(file, &nulls)
                                                          : QString::fromUtf8(ToServerSql(file, &nulls).text);
        EXPECT_EQ(squeezed(server), squeezed(QString::fromUtf16(c.server)));
    }
}

// Names come back in lower case and without their quotes, so "Kcxx" and kcxx are one object. Words
// between the kind and the name, such as unique, temp or if not exists, must be stepped over. A
// table is its own table; an index or trigger takes the one after "on".
TEST(DialectTest, SchemaObjectsAreNamedWithTheirTables) {
    const struct {
        const char16_t* statement;
        const char* kind;
        const char* name;
        const char* table;
    } cases[] = {
        {u"CREATE TABLE IF NOT EXISTS \"Kcxx\" (a)", "table", "kcxx", "kcxx"},
        {u"create unique index if not exists i_a on T (a)", "index", "i_a", "t"},
        {u"drop index if exists i_a", "index", "i_a", ""},
        {u"create temp trigger tr after delete on rkd begin select 1; end", "trigger", "tr", "rkd"},
        {u"alter table xsd add column k text", "table", "xsd", "xsd"},
        {u"create view v as select 1", "view", "v", ""},
        {u"select * from t", "", "", ""},
        {u"insert into t values (1)", "", "", ""},
    };
    for (const auto& c : cases) {
        // These cases have no name, so the statement itself marks a failure.
        SCOPED_TRACE(QString::fromUtf16(c.statement).toStdString());
        const SchemaObject o = SchemaObjectOf(QStringView(c.statement));
        EXPECT_EQ(o.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(o.name, QString::fromLatin1(c.name));
        EXPECT_EQ(o.table, QString::fromLatin1(c.table));
    }
}

// A row's number as the file gives it: one past the largest, or past every
// number the table had for AUTOINCREMENT; none for a table without one.
TEST(DialectTest, KeyKeepersGiveNumbersAsTheFileDoes) {
    const QStringList plain = ServerKeyKeeper(u"create table t (id integer primary key, a text)");
    // Stops the test here, since the lines below index into the list. The function comes first and
    // the trigger second, and they must be run in that order: the server refuses a trigger whose
    // function does not exist yet.
    ASSERT_EQ(plain.size(), 2);
    // An empty table has no maximum, so coalesce makes the first number 0 + 1 = 1; with 7 as the
    // largest the next is 8. If row 7 is then deleted, 7 is given out again, which is what sets
    // this apart from AUTOINCREMENT.
    EXPECT_TRUE(plain[0].contains(u"select coalesce(max(id), 0) + 1 into new.id from t"_s)) << plain[0].toStdString();
    // It has to fire before the insert, as new.id can only be set while the row is not yet
    // written. Function and trigger may share the name qy_id_t because the server keeps the two
    // kinds of name apart.
    EXPECT_EQ(plain[1], u"create trigger qy_id_t before insert on t for each row execute function qy_id_t()"_s);
    // One trigger and no function: qy_autoincrement() carries no table's name, so it is shared and
    // must already exist when this trigger is created.
    EXPECT_EQ(ServerKeyKeeper(u"create table djxh (id INTEGER PRIMARY KEY AUTOINCREMENT, bj text)"),
              QStringList{
                  u"create trigger qy_seq_djxh before insert on djxh for each row execute function qy_autoincrement()"_s});
    // A text key is given by the caller and is no row number, so there is nothing to keep.
    EXPECT_TRUE(ServerKeyKeeper(u"create table s (name text primary key, n integer)").isEmpty());
    EXPECT_TRUE(ServerKeyKeeper(u"create index i on t (id)").isEmpty());
}

// A script split at the semicolons that end its statements: not those in
// texts, comments or a trigger's body; comments alone are no statement.
TEST(DialectTest, ScriptsSplitWhereStatementsEnd) {
    const QStringList parts = SplitStatements(
        u"create table t (a text default ';'); -- a comment; still\n"
        u"create trigger tr after insert on t begin insert into u values (1); delete from v; end;\n"
        u"/* only; a comment */;\n insert into t values ('x;y')"_s);
    // Five semicolons here end no statement of their own: one in each quoted text, one in each
    // comment and those within the trigger's body. Counting them as ends would give more than
    // three parts, and the indexing below relies on the count.
    ASSERT_EQ(parts.size(), 3) << parts.join(u" | "_s).toStdString();
    EXPECT_EQ(parts[0], u"create table t (a text default ';')"_s);
    // The semicolons of the body stay and the one after "end" goes. Only the end is compared, so
    // the test leaves open whether the line comment before the trigger is kept with it.
    EXPECT_TRUE(parts[1].endsWith(u"delete from v; end"_s)) << parts[1].toStdString();
    // The block comment and its semicolon leave no part behind, and the newline before the insert
    // is gone.
    EXPECT_EQ(parts[2], u"insert into t values ('x;y')"_s);
}

// The file's triggers as a function each and the trigger calling it: a
// condition around the body, raise as an exception or the row left alone,
// any other select performed, the statements in the server's words, and the
// row given back as its timing needs.
TEST(DialectTest, TriggersBecomeFunctionsOfTheirOwn) {
    // The closing return follows the timing. Before an insert or update the function must give
    // back new, and before a delete old, since a null there makes the server skip the row;
    // raise(ignore) uses just that. After the row is written the value is ignored, so null will
    // do.
    const struct {
        const char* name;
        const char16_t* file;
        // Fragments that must each appear somewhere in the result; their order and whatever stands
        // between them are not checked. The message of a refusal is passed as an argument to '%',
        // so a percent sign within it would not be read as a placeholder.
        QStringList has;
    } cases[] = {
        {"a refusal", u"create trigger fail before insert on khysyf begin select raise(abort, 'disk full'); end",
         {u"create or replace function qy_t_fail() returns trigger"_s, u"raise exception '%', 'disk full';"_s,
          u"return new;"_s, u"create trigger fail before insert on khysyf for each row execute function qy_t_fail()"_s}},
        {"a refusal on a condition, before a delete",
         u"CREATE TRIGGER keep BEFORE DELETE ON t WHEN old.n > 0 BEGIN SELECT RAISE(ABORT, 'it''s kept'); END",
         {u"if  old.n > 0  then"_s, u"raise exception '%', 'it''s kept';"_s, u"end if;"_s, u"return old;"_s,
          u"create trigger keep before delete on t"_s}},
        {"a row left alone", u"create trigger skip before update of a, b on t begin select raise(ignore); end",
         {u"return null;"_s, u"before update of a,b on t"_s}},
        {"statements in the server's words, after the row",
         u"CREATE TRIGGER tempygb_xsd_insert AFTER INSERT ON xsd BEGIN\n"
         u"  INSERT OR IGNORE INTO tempygb_stale SELECT new.xsid WHERE new.xsid IS NOT NULL;\n"
         u"  DELETE FROM tempygb_state WHERE ifnull(new.xsid, '') = '';\nEND",
         {u"INSERT INTO tempygb_stale SELECT new.xsid WHERE new.xsid IS NOT NULL on conflict do nothing;"_s,
          u"DELETE FROM tempygb_state WHERE coalesce(new.xsid, '') = '';"_s, u"return null;"_s,
          u"after insert on xsd"_s}},
        {"a select performed", u"create trigger t1 after delete on t begin select count(*) from u; end",
         {u"perform count(*) from u;"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString native = ServerTrigger(QStringView(c.file));
        // Fragment and result are both squeezed, as dropping words such as WHEN can leave double
        // blanks, and compared without regard to case, since the translation mixes its own
        // lower-case words with the trigger's capitals.
        for (const QString& part : c.has)
            EXPECT_TRUE(QString::fromStdString(squeezed(native)).contains(QString::fromStdString(squeezed(part)), Qt::CaseInsensitive))
                << part.toStdString() << "\nin\n"
                << native.toStdString();
    }
}

} // namespace
