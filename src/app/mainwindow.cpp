#include "app/mainwindow.h"

#include "app/logic/dm.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf16(ProductTitle));
}
