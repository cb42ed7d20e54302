/*
 * Builds a shop's database by splitting one schema script into statements and running them by
 * kind: tables first, then indexes, with triggers last. For a server the statements are derived
 * from that same script together with server.sql, and each make function picks its branch by
 * asking the connection. CreateDatabase reads its scripts from a given folder and seeds at once,
 * while the other functions use the scripts built into the program. A copy calls CreateShopTables,
 * puts its rows in, calls CreateShopIndexes if it left the indexes out, and ends with
 * CreateShopTriggers.
 */
#include "app/logic/createdb.h"

#include "app/logic/savedlines.h"
#include "app/logic/shopschema.h"
#include "kit/db/db.h"
#include "kit/db/dialect.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// The program's own scripts.
QString ownScript(const char16_t* name) {
    return readAll(u":/db/"_s + QString::fromUtf16(name));
}

// The server's script's triggers: each `create trigger` statement, which
// holds no semicolon of its own.
const QRegularExpression& serverTrigger() {
    // Multiline mode lets ^ match at each line start, and [^;]* runs across lines up to the first
    // semicolon. makeTables cuts these matches out and makeTriggers runs them, so a semicolon
    // inside a trigger would leave its tail among the statements run with the tables.
    static const QRegularExpression trigger(u"^create\\s+trigger\\b[^;]*;"_s,
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    return trigger;
}

// The parts of the schema, in the order a copy makes them.
enum class Part { Tables, Indexes, Triggers };

// Whatever is neither a trigger nor an index counts as Tables, so a new kind of statement in the
// schema runs in the first step.
Part partOf(const QString& statement) {
    const QString kind = SchemaObjectOf(statement).kind;
    return kind == u"trigger"_s ? Part::Triggers : kind == u"index"_s ? Part::Indexes : Part::Tables;
}

// The statements of the file's schema script (or of the server's, made
// from it) that make `parts`.
QString statementsOf(const QStringList& statements, std::initializer_list<Part> parts) {
    QStringList out;
    for (const QString& statement : statements)
        if (std::find(parts.begin(), parts.end(), partOf(statement)) != parts.end())
            out << statement;
    return out.join(u";\n"_s);
}

void makeTables(Db& db, const QString& schema, const QString& server, bool indexes) {
    const std::initializer_list<Part> tables = {Part::Tables}, withIndexes = {Part::Tables, Part::Indexes};
    if (db.onServer()) {
        db.execNative(statementsOf(ServerSchemaStatements(schema, server), indexes ? withIndexes : tables));
        // The rest of the server's script runs once the tables exist. The removal works on a copy
        // because remove() changes the string it is called on.
        db.execNative(QString(server).remove(serverTrigger()));
    } else {
        db.execScript(statementsOf(SplitStatements(schema), indexes ? withIndexes : tables));
    }
    CreateSavedLineViews(db);
}

void makeIndexes(Db& db, const QString& schema, const QString& server) {
    if (db.onServer())
        db.execNative(statementsOf(ServerSchemaStatements(schema, server), {Part::Indexes}));
    else
        db.execScript(statementsOf(SplitStatements(schema), {Part::Indexes}));
}

void makeTriggers(Db& db, const QString& schema, const QString& server) {
    if (db.onServer()) {
        QStringList triggers;
        for (auto it = serverTrigger().globalMatch(server); it.hasNext();)
            triggers << it.next().captured(0);
        // Each match keeps its closing semicolon, so a line feed is enough between them; the key
        // keepers below are joined with semicolons instead.
        db.execNative(triggers.join(u'\n'));
        db.execNative(ServerKeyKeepers(schema).join(u";\n"_s));
    } else {
        db.execScript(statementsOf(SplitStatements(schema), {Part::Triggers}));
    }
}

// A new shop is of this version; a copy takes its source's row.
void noteVersion(Db& db) {
    db.exec(u"insert into schema_version (version) values (?)"_s, {ShopSchemaVersion});
}

} // namespace

void CreateDatabase(const QString& path, const QString& password, const QString& sqlDir) {
    // The old file goes before any script is read, so a failure further on does not bring it back.
    QFile::remove(path);
    Db db(path, password, Db::Mode::Create);
    Transaction t(db);
    const QString schema = readAll(sqlDir + u"/schema.sql"_s);
    // The third argument is used only for a server, so an empty one serves here.
    makeTables(db, schema, {}, true);
    makeTriggers(db, schema, {});
    // The triggers already exist at this point, so they act on the seed rows, unlike the rows of a
    // copy.
    db.execScript(readAll(sqlDir + u"/seed.sql"_s));
    noteVersion(db);
    t.commit();
}

void CreateServerShop(Db& db, bool seed) {
    Transaction t(db);
    CreateShopTables(db);
    CreateShopTriggers(db);
    // The version row goes with the seed: without it the rows, version included, are left to come
    // from elsewhere, and a second version row would be added beside the copied one.
    if (seed) {
        db.execScript(ownScript(u"seed.sql"));
        noteVersion(db);
    }
    t.commit();
}

void CreateShopTables(Db& db, bool indexes) {
    makeTables(db, ownScript(u"schema.sql"), db.onServer() ? ownScript(u"server.sql") : QString(), indexes);
}

void CreateShopIndexes(Db& db) {
    makeIndexes(db, ownScript(u"schema.sql"), db.onServer() ? ownScript(u"server.sql") : QString());
}

void CreateShopTriggers(Db& db) {
    makeTriggers(db, ownScript(u"schema.sql"), db.onServer() ? ownScript(u"server.sql") : QString());
    // The last of the shop's making: all it made is the program's.
    RecordServerDefinitions(db);
}

const QSet<QString>& ServerShopTriggerNames() {
    // Built at the first call and kept, so the scripts are read and parsed once.
    static const QSet<QString> names = [] {
        static const QRegularExpression made(u"^create\\s+trigger\\s+(\\w+)"_s,
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::MultilineOption);
        const QString schema = ownScript(u"schema.sql");
        QSet<QString> out;
        for (const QString& script : {ownScript(u"server.sql"), ServerKeyKeepers(schema).join(u";\n"_s)})
            for (auto it = made.globalMatch(script); it.hasNext();)
                out.insert(it.next().captured(1).toLower());
        // The schema's own triggers count too, though makeTriggers does not run these statements
        // on a server. Names are lowered here as above, so lookups must use lower case.
        for (const QString& statement : SplitStatements(schema))
            if (const SchemaObject o = SchemaObjectOf(statement); o.kind == u"trigger"_s)
                out.insert(o.name.toLower());
        return out;
    }();
    return names;
}
