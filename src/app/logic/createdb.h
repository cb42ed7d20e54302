#pragma once
// Builds a shop's database from db/schema.sql and db/seed.sql: the shipped
// file at build time, a fresh one for every test, and the same tables on a
// database server (with db/server.sql, the server's own part).
#include <QSet>
#include <QString>

class Db;

// Throws DbError or std::runtime_error; an existing file is replaced.
void CreateDatabase(const QString& path, const QString& password, const QString& sqlDir);

// Makes the shop's tables, indexes, views and triggers in the empty database
// `db` is connected to on a server, in one transaction; with `seed`, also
// the rows a new shop starts with. The scripts are the program's own.
// Throws DbError.
void CreateServerShop(Db& db, bool seed);

// The parts of making a shop in an empty database of either engine, for a
// copy that puts the rows in between, so that they go in as they are:
// first the tables, indexes and views (and a server's own functions), then
// what acts on rows as they come (the triggers that keep totals, and on a
// server the keepers of the ids). Without `indexes`, the tables come
// without them and CreateShopIndexes makes them once the rows are in: an
// index built whole from its table is much quicker than one kept up row by
// row. From the program's own scripts; within the caller's transaction.
// Throws DbError.
void CreateShopTables(Db& db, bool indexes = true);
void CreateShopIndexes(Db& db);
void CreateShopTriggers(Db& db);

// The names (lower case) of the triggers a shop on a server has of the
// program: those CreateShopTriggers makes and those of the file's schema an
// upgrade makes. A trigger someone else put on its tables is none of them.
const QSet<QString>& ServerShopTriggerNames();
