// libFuzzer target: the report-template loader (tools/fuzz/fuzztargets.h).
// Needs clang's fuzzer runtime: apt-get install -y libclang-rt-14-dev
//   CC=clang CXX=clang++ cmake -S . -B /tmp/build-fuzz -G Ninja -DQY_FUZZ=ON -DQY_BENCH=OFF
//   cmake --build /tmp/build-fuzz --target fuzz_reporttemplate
//   mkdir -p /tmp/corpus-rmf && /tmp/build-fuzz/tools/fuzz_reporttemplate /tmp/corpus-rmf \
//       tools/fuzz/corpus/reporttemplate report -max_total_time=600 -timeout=10 -rss_limit_mb=2048
// New inputs go to the first folder; merge the interesting ones back with -merge=1.
#include "fuzztargets.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Laying a template out measures text with the fonts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzReportTemplate(data, size);
}
