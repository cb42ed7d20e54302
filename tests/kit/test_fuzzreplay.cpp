// Every committed fuzz input (tools/fuzz/corpus/<target>) run through the
// same target body as the libFuzzer build, so this build replays what the
// fuzzers found: a loader may refuse a file, never crash on it.
#include "fuzztargets.h"
#include "kit/xlsx/sheetreader.h"
#include "support/logic/support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FuzzTarget {
    const char* folder;
    int (*body)(const uint8_t*, size_t);
};

const FuzzTarget Targets[] = {
    {"reporttemplate", FuzzReportTemplate},
    {"sheetreader", FuzzSheetReader},
};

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
            EXPECT_NO_THROW(
                target.body(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
        }
    }
}

// A damaged .xls is refused with the reason, and a sound one still reads
// whole after the reading moved out of the program's own process.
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
