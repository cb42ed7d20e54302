#pragma once
// Where the stress tools' shop is: the encrypted file in their folder, or a
// database on a PostgreSQL server, which every process of a run opens. A
// server is named by --server CONNINFO (an empty database: the tool makes
// the shop there), or is the tests' own, taken as the logic tests take it
// (QY_TEST_SERVER names a running one; QY_TEST_ENGINE=server starts one for
// the run), a new database of its own each run.
#include "analysis/logic/invariants.h"
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "kit/db/db.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QDate>
#include <QString>

#include <memory>
#include <random>
#include <stdexcept>

struct ToolShop {
    QString path;     // the file; empty on a server
    QString conninfo; // the database on a server; empty for a file
    bool fromTestServer = false;

    bool onServer() const { return !conninfo.isEmpty(); }
    std::unique_ptr<Db> open() const {
        return onServer() ? std::make_unique<Db>(ServerAddress{conninfo})
                          : std::make_unique<Db>(path, DatabasePassword());
    }
};

// The engine a run asks for: --server, else the tests' own server when the
// environment names it, else a file in `dir`. Nothing is made yet.
inline ToolShop ChooseToolShop(const QString& dir, const QString& server) {
    ToolShop shop;
    if (!server.isEmpty())
        shop.conninfo = server;
    else if (OnTestServer())
        shop.fromTestServer = true;
    else
        shop.path = dir + QStringLiteral("/qymobile.db");
    return shop;
}

// Makes the shop the tools start from: the seed rows, the driver's shop and
// a month of its business.
inline void BuildToolShop(ToolShop& shop) {
    if (shop.fromTestServer) {
        shop.conninfo = TestServer::shared().newDatabase();
    } else if (!shop.onServer()) {
        QFile::remove(shop.path);
        CreateDatabase(shop.path, DatabasePassword(), SqlDir());
    }
    std::unique_ptr<Db> db = shop.open();
    if (db->onServer()) {
        // The checks count every number the run handed out: a shop already
        // there would be counted as the run's.
        if (db->count(QStringLiteral("select count(*) from pg_class where relnamespace = "
                                     "current_schema()::regnamespace and relkind = 'r'")) > 0)
            throw std::runtime_error("the database on the server is not empty: give an empty one");
        CreateServerShop(*db, true);
    }
    CurrentOperator = shop::Admin;
    shop::ShopDriver driver(*db, QStringLiteral("SEED"));
    driver.seedShop();
    std::mt19937 rng(7);
    driver.runMonths(rng, QDate(2018, 12, 1), 1);
}

// The database's own check, "ok" when sound: the file's integrity_check, or
// on a server every table's rows and every index checked by amcheck (which
// the role must be allowed to install).
inline QString IntegrityOf(Db& db) {
    if (!db.onServer())
        return db.scalar(QStringLiteral("pragma integrity_check")).toString();
    try {
        db.execNative(QStringLiteral("create extension if not exists amcheck"));
    } catch (const DbError& e) {
        return QStringLiteral("not checked: amcheck is not there (") + e.text() + u')';
    }
    QStringList faults;
    for (const Row& r : db.query(QStringLiteral("select c.relname as t, v.msg as msg from pg_class c cross join "
                                                "lateral verify_heapam(c.oid) v where c.relnamespace = "
                                                "current_schema()::regnamespace and c.relkind = 'r'"))
                            .rows)
        faults << r.text(u"t") + QStringLiteral(": ") + r.text(u"msg");
    // An index whose entries do not match its table's rows raises.
    try {
        db.query(QStringLiteral("select bt_index_check(c.oid, true) from pg_index i join pg_class c on c.oid = "
                                "i.indexrelid join pg_am a on a.oid = c.relam where a.amname = 'btree' and "
                                "c.relnamespace = current_schema()::regnamespace"));
    } catch (const DbError& e) {
        faults << e.text();
    }
    return faults.isEmpty() ? QStringLiteral("ok") : faults.join(u"; ");
}
