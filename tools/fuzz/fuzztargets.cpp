/*
 * Turns raw bytes into what each loader takes: template text is parsed from memory, a workbook
 * goes through a temporary file. Both functions swallow a loader's refusal and return 0, so other
 * exceptions pass to the caller.
 */
#include "fuzztargets.h"

#include "kit/report/report.h"
#include "kit/xlsx/sheetreader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

int FuzzReportTemplate(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ReportTemplate t;
    try {
        t = ReportTemplate::parse(text, u"fuzz.rmf"_s);
    } catch (const ReportError&) {
        return 0;
    }
    // The ReportError that was a fair refusal above is a failure here, so it leaves as a
    // logic_error.
    try {
        ReportTemplate::parse(t.toText());
    } catch (const ReportError& e) {
        throw std::logic_error("a loaded template did not load again once written: " + std::string(e.what()));
    }
    // Laid out as the preview does, without rows: the title, headers and
    // summary alone may stretch over pages.
    try {
        Report(t).prepare();
    } catch (const ReportError&) {
    }
    return 0;
}

int FuzzSheetReader(const uint8_t* data, size_t size) {
    // The readers take a path (minizip opens the file itself).
    static const QString path =
        QDir::temp().filePath(u"qy-fuzz-sheet-%1.bin"_s.arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        throw std::logic_error("cannot write the fuzz input to " + path.toStdString());
    // Closing flushes QFile's buffer before the reader opens the path by name.
    f.close();
    // Only runtime_error and its subclasses count as refusals; std::bad_alloc, for one, passes
    // through.
    try {
        ReadFirstSheet(path);
    } catch (const std::runtime_error&) {
    }
    QFile::remove(path);
    return 0;
}
