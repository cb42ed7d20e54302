#include "app/logic/createdb.h"

#include "app/logic/savedlines.h"
#include "kit/db/db.h"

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
