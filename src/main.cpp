#include "app/startup.h"
#include "everywindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterEveryWindow();
    return RunProgram(app);
}
