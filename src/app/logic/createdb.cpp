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

void AddMissingColumns(Db& db) {
    struct Added {
        const char16_t* table;
        const char16_t* column;
        const char16_t* type;
    };
    // Columns added to tables that files in use already have, in the order added.
    static const Added added[] = {
        {u"pddinfo", u"ck", u"TEXT"},      {u"temp_xsinfo", u"computer", u"TEXT"},
        {u"gdinfo", u"computer", u"TEXT"}, {u"dbinfo", u"dcck", u"TEXT"},
        {u"spzhd", u"qcbj", u"REAL"},      {u"spzhd", u"qkcsl", u"INTEGER"},
        {u"spzhd", u"qrq", u"TEXT"},       {u"ygz_tc_info", u"gdtc", u"REAL"},
        {u"ygz_tc_info", u"sjtc", u"REAL"}, {u"ygz_tc_info", u"lrtc", u"REAL"},
    };
    for (const Added& a : added) {
        const QString table = QString::fromUtf16(a.table);
        const QString column = QString::fromUtf16(a.column);
        bool present = false;
        for (const Row& r : db.query(QStringLiteral("pragma table_info(%1)").arg(table)).rows)
            present = present || r.text(u"name").compare(column, Qt::CaseInsensitive) == 0;
        if (!present)
            db.exec(QStringLiteral("alter table %1 add column %2 %3").arg(table, column, QString::fromUtf16(a.type)));
    }
    // Tables added since, as the schema makes them.
    db.execScript(QStringLiteral(
        "create table if not exists djxh (id INTEGER PRIMARY KEY, bj TEXT, djh TEXT);"
        "create index if not exists idx_djxh_djh on djxh (djh, bj);"
        "create table if not exists xsthjl (id INTEGER PRIMARY KEY, tsid TEXT, thmxid INTEGER, xsjlid INTEGER,"
        " ghs TEXT, sl INTEGER DEFAULT 0, zje REAL DEFAULT 0);"
        "create index if not exists idx_xsthjl_tsid on xsthjl (tsid);"
        "create index if not exists idx_xsthjl_xsjlid on xsthjl (xsjlid);"
        // The goods indexes of the line tables gained the columns of the saved-line views.
        "create index if not exists idx_rkinfo_spbh_saved on rkinfo (spbh, rkid, sl, zje, rkrq, rkid_bak);"
        "create index if not exists idx_thinfo_spbh_saved on thinfo (spbh, thid, sl, zje, thrq, thid_bak);"
        "create index if not exists idx_xsinfo_spbh_saved on xsinfo (spbh, xsid, sl, zje, xsrq, xsid_bak);"
        "create index if not exists idx_xsthinfo_spbh_saved on xsthinfo (spbh, tsid, sl, zje, tsrq, tsid_bak);"
        "drop index if exists idx_rkinfo_spbh_rkid_sl_zje;"
        "drop index if exists idx_thinfo_spbh_thid_sl_zje;"
        "drop index if exists idx_xsinfo_spbh_xsid_sl_zje;"
        "drop index if exists idx_xsthinfo_spbh_tsid_sl_zje;"
        "create index if not exists idx_spzhd_holding on spzhd (spbh, ck, ghs, kdrq);"));
}
