// Starts and stops the tests' own PostgreSQL server for a ctest run:
//   pgtestserver start FOLDER    initdb, start, make the template shop
//   pgtestserver stop FOLDER     stop, remove the folder
// The server started is also stopped and its folder removed once the
// process that ran `start` (ctest) has ended, should ctest be interrupted
// or killed before it runs `stop`.
#include "support/logic/pgserver.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: pgtestserver start|stop FOLDER\n");
        return 2;
    }
    try {
        if (args[1] == QLatin1String("start"))
            TestServer::start(args[2], getppid());
        else
            TestServer::stop(args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pgtestserver %s: %s\n", qPrintable(args[1]), e.what());
        return 1;
    }
    return 0;
}
