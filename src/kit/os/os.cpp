/*
 * Thin wrappers over Qt and POSIX; the only state is a folder override that setProgramDir writes
 * and ProgramDir reads.
 */
#include "kit/os/os.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPrinterInfo>
#include <QSysInfo>
#include <QUrl>

#include <unistd.h>

namespace {
QString& overrideDir() {
    static QString d;
    return d;
}
} // namespace

QString ProgramDir() {
    QString d = overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir();
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

void setProgramDir(const QString& dir) {
    // An empty dir brings back the executable's own folder.
    overrideDir() = dir;
}

QString LocalComputerName() {
    // Zeroed and one byte longer than the size passed, so even a cut name stays terminated.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) == 0 && buf[0])
        return QString::fromLocal8Bit(buf);
    return QSysInfo::machineHostName();
}

bool OpenWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList PrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString Setting(const char* name, const QString& fallback) {
    // A variable set to nothing still counts as set and gives an empty string, not the fallback.
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : fallback;
}
