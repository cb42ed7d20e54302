#include "app/startup.h"
#include "masterdata/register.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterMasterdataWindows();
    return RunProgram(app);
}
