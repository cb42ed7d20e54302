#include "app/appsetup.h"
#include "app/startup.h"
#include "everywindow.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // A write past the file-size limit then fails with its reason, which the
    // saves report, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    SetUpApplication(app);
    RegisterEveryWindow();
    return RunProgram(app);
}
