#include "app/logic/createdb.h"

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
    t.commit();
}

void AddMissingColumns(Db& db) {
    struct Added {
        const char16_t* table;
        const char16_t* column;
    };
    // Columns added to tables that files in use already have, in the order added.
    static const Added added[] = {
        {u"pddinfo", u"ck"},
        {u"temp_xsinfo", u"computer"},
        {u"gdinfo", u"computer"},
    };
    for (const Added& a : added) {
        const QString table = QString::fromUtf16(a.table);
        const QString column = QString::fromUtf16(a.column);
        bool present = false;
        for (const Row& r : db.query(QStringLiteral("pragma table_info(%1)").arg(table)).rows)
            present = present || r.text(u"name").compare(column, Qt::CaseInsensitive) == 0;
        if (!present)
            db.exec(QStringLiteral("alter table %1 add column %2 TEXT").arg(table, column));
    }
}
