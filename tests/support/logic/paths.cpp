#include "support/logic/support.h"

// The only file that knows where the checkout and the build are: the build
// gives these paths to it alone, so that every other file compiles the same
// from any folder and the compiler cache serves every checkout.
QString SourceDir() {
    return QStringLiteral(QY_SOURCE_DIR);
}

QString BuiltProgramDir() {
    return QStringLiteral(QY_BIN_DIR);
}

QString SqlDir() {
    return QStringLiteral(QY_SOURCE_DIR "/db");
}
