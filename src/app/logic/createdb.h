#pragma once
// Builds a shop's database from db/schema.sql and db/seed.sql: the shipped
// file at build time, a fresh one for every test, and the same tables on a
// database server (with db/server.sql, the server's own part).
#include <QString>

class Db;

// Throws DbError or std::runtime_error; an existing file is replaced.
void CreateDatabase(const QString& path, const QString& password, const QString& sqlDir);

// Makes the shop's tables, indexes, views and triggers in the empty database
// `db` is connected to on a server, in one transaction; with `seed`, also
// the rows a new shop starts with. The scripts are the program's own.
// Throws DbError.
void CreateServerShop(Db& db, bool seed);
