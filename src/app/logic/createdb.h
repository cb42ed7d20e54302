#pragma once
// Builds a database file from db/schema.sql and db/seed.sql: the shipped
// file at build time, and a fresh one for every test.
#include <QString>

// Throws DbError or std::runtime_error; an existing file is replaced.
void CreateDatabase(const QString& path, const QString& password, const QString& sqlDir);
