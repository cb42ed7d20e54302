// Every committed fuzz input (tools/fuzz/corpus/<target>) run through the
// same target body as the libFuzzer build, so this build replays what the
// fuzzers found: a loader may refuse a file, never crash on it.
#include "fuzztargets.h"
#include "kit/xlsx/sheetreader.h"
#include "support/logic/support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every input stays within the time and the memory a crafted file may take.
struct FuzzTarget {
    const char* folder;
    int (*body)(const uint8_t*, size_t);
    qint64 maxMs;
    long maxMb; // above what the test held before
};

const FuzzTarget Targets[] = {
    {"reporttemplate", FuzzReportTemplate, 20000, 1024},
    {"sheetreader", FuzzSheetReader, 60000, 2048},
};

// The memory the process holds now, and the most it has held, in MB.
long residentMb() {
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}
long peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QString corpusDir(const char* folder) {
    return SourceDir() + u"/tools/fuzz/corpus/"_s + QLatin1String(folder);
}

TEST(FuzzReplay, EveryCorpusFileLoadsOrIsRefused) {
    for (const FuzzTarget& target : Targets) {
        const QDir dir(corpusDir(target.folder));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(files.isEmpty()) << target.folder;
        for (const QString& name : files) {
            SCOPED_TRACE(u"%1/%2"_s.arg(QLatin1String(target.folder), name).toStdString());
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray data = f.readAll();
            const long before = residentMb(), peakBefore = peakMb();
            QElapsedTimer took;
            took.start();
            EXPECT_NO_THROW(
                target.body(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
            EXPECT_LE(took.elapsed(), target.maxMs);
            // A new peak is this input's.
            const long peak = peakMb();
            EXPECT_LE(peak > peakBefore ? peak - before : 0, target.maxMb);
        }
    }
}

// A damaged .xls is refused with the reason, and a sound one reads whole.
TEST(FuzzReplay, DamagedXlsIsRefusedSoundOneReads) {
    const QString sheets = corpusDir("sheetreader");
    EXPECT_THROW(ReadFirstSheet(sheets + u"/crash_xls_long_string.xls"_s), std::runtime_error);
    const QList<QStringList> rows = ReadFirstSheet(sheets + u"/goods_sample.xls"_s);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].value(0), u"商品编号"_s);
    EXPECT_EQ(rows[1].value(7), u"25"_s);
    EXPECT_EQ(rows[2].value(7), u"80.5"_s);
    EXPECT_EQ(rows[4].value(1), u"钢化膜"_s);
}

} // namespace
