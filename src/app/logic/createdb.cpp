#include "app/logic/createdb.h"

#include "app/logic/savedlines.h"
#include "kit/db/db.h"
#include "kit/db/dialect.h"

#include <QFile>

#include <stdexcept>

namespace {
QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}
} // namespace

void CreateDatabase(const QString& path, const QString& password, const QString& sqlDir) {
    QFile::remove(path);
    Db db(path, password, Db::Mode::Create);
    Transaction t(db);
    db.execScript(readAll(sqlDir + QStringLiteral("/schema.sql")));
    db.execScript(readAll(sqlDir + QStringLiteral("/seed.sql")));
    CreateSavedLineViews(db);
    t.commit();
}

void CreateServerShop(Db& db, bool seed) {
    const QString schema = readAll(QStringLiteral(":/db/schema.sql"));
    const QString server = readAll(QStringLiteral(":/db/server.sql"));
    Transaction t(db);
    db.execNative(ServerSchemaStatements(schema, server).join(QStringLiteral(";\n")));
    db.execNative(server);
    db.execNative(ServerKeyKeepers(schema).join(QStringLiteral(";\n")));
    CreateSavedLineViews(db);
    if (seed)
        db.execScript(readAll(QStringLiteral(":/db/seed.sql")));
    t.commit();
}
