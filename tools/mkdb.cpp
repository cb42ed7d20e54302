// Build step: writes the shipped database from the schema and seed files.
//   mkdb <folder of schema.sql and seed.sql> <output file>
#include "app/logic/createdb.h"
#include "app/logic/dm.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdb <sql folder> <database file>\n");
        return 2;
    }
    try {
        CreateDatabase(QString::fromLocal8Bit(argv[2]), DatabasePassword(), QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
