#pragma once
// The schema a shop's database holds, against the one this program makes:
// every table and column, primary key, index, view and trigger, and on a
// server each function the program's statements and triggers call and
// whether each trigger is enabled. Both are read in the same words from the
// engine's own catalogue, so that what differs is named (the checker), what
// is missing or turned off is made again at the start (the upgrade), and a
// shop that a newer version of the program extended is refused before this
// one drops what it does not know.
#include "kit/db/db.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The version of the schema this program makes, kept in the shop's table
// schema_version. A shop of an earlier version keeps none (0); one of a
// later version keeps a higher one. From version 2 a serial's one form is
// worked until it stands and drops whatever shows nothing: the older
// writings a shop of version 1 listed are listed again. Version 3 keeps
// every save's mark (bcjl).
inline constexpr int ShopSchemaVersion = 3;
// The first version whose listed older writings of serials stand.
inline constexpr int SerialFormsVersion = 2;
// The shop's version; 0 when it keeps none.
int SchemaVersionOf(Db& db);

// A schema's objects by "kind name" ("table xsd", "column xsd.ysje",
// "primary key xsd", "index idx_xsd_jzid", "view saved_xsinfo",
// "trigger ygz_tc_jsr_insert", "function money_tt(x double precision)",
// and of what the program never makes "sequence s", "rule r",
// "constraint c"), each with what must agree (empty where being there is
// all): a column's type, null rule and default; a key's and an index's
// columns; a file's trigger and view by their whole text; on a server a
// trigger, view or function by the mark the program left on it (see
// RecordServerDefinitions), and whether a trigger is enabled.
using SchemaCatalogue = QMap<QString, QString>;
SchemaCatalogue ReadSchemaCatalogue(Db& db);
// The program's own, for a shop on a server (`server`) or in a file.
const SchemaCatalogue& ProgramSchemaCatalogue(bool server);

// An object of the program's that the shop lacks, or holds otherwise.
struct SchemaDifference {
    QString key;        // as in SchemaCatalogue
    QString table;      // the table it belongs to; empty for a view or a function
    QString have, want; // shapes; `have` empty and `missing` for one it lacks
    bool missing = false;
    // Only turned off (a server's trigger): enabling it puts it right.
    bool disabled = false;
};
QList<SchemaDifference> SchemaDifferences(Db& db);
// The same, of the shop's catalogue as read.
QList<SchemaDifference> SchemaDifferences(const SchemaCatalogue& have, bool server);

// The checker's lines: each difference, each object of the shop this
// version does not know, and a version other than this one's.
QStringList SchemaFindings(Db& db);

// A statement that puts a difference right, run within the upgrade: in the
// file's dialect, or (`native`) in the server's own words.
struct SchemaRepair {
    QString sql;
    bool native = false;
};
// What puts each difference right, in order (functions, views, triggers,
// keys, indexes); none for one that cannot be put right in place (a
// column's type). A table, a column or an index missing is the upgrade's
// own (it adds what an earlier version lacked), so none here.
QList<SchemaRepair> SchemaRepairs(Db& db, const QList<SchemaDifference>& differences);
// Whether the difference is put right by SchemaRepairs or the upgrade.
bool Repairable(const SchemaDifference& d, bool server);
// The difference in the operator's words ("索引 idx_xsd_jzid（表 xsd）").
QString DifferenceWords(const SchemaDifference& d);

// What the start puts right of a shop of this version, in the operator's
// words, one line each, and last what it works out again because of it;
// none for a sound shop, or one of an earlier version (its upgrade adds
// what that version lacked, which is no fault). Reads only.
QStringList RepairsDue(Db& db);

// What this version does not know of the shop, in the operator's words
// (a table, a column, a later version); empty for a shop it may use.
QString NewerShopReason(Db& db);

// A shop that a later version of the program extended: this one would drop
// what it does not know, so it neither opens, checks, moves, backs up nor
// restores it.
class NewerShop : public DbError {
public:
    using DbError::DbError;
};
// Throws NewerShop, in words that say so and what to do, for such a shop.
void RefuseNewerShop(Db& db);

// What the shop holds that the program does not make (a trigger, an index,
// a view, a function, a sequence, a constraint or rule of a table; what an
// earlier version made and its upgrade drops aside), by key.
QStringList ForeignObjects(Db& db);
// Throws NewerShop naming them, for a shop that holds any: each acts on
// what is saved or read, and a copy into the other engine would drop it.
void RefuseForeignObjects(Db& db);

// A repair the start cannot make as the rows stand: a key that a table
// lost and holds a row of twice since, a column to take no null that holds
// one. Said naming the rows and what to do.
class SchemaRepairRefused : public DbError {
public:
    explicit SchemaRepairRefused(const QString& text) : DbError(text) {}
};
// Throws SchemaRepairRefused for such a shop.
void RefuseUnrepairableRows(Db& db);

// On a server, marks each trigger, view and function of the program as it
// stands (its comment holds the digests of the program's statement and of
// the server's own definition of it), so that one made otherwise since,
// or anew by someone else, is told from the program's. Run whenever the
// program has made them. Nothing on a file, which keeps their text.
void RecordServerDefinitions(Db& db);
