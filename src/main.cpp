#include "app/startup.h"
#include "everywindow.h"
#include "kit/ui/qtwords.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/waitnotice.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // A write past the file-size limit then fails with its reason, which the
    // saves report, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    LoadQtChinese();
    KeepWindowsOnScreen();
    ShowLastingWaits();
    RegisterEveryWindow();
    return RunProgram(app);
}
