// libFuzzer target: the goods import's workbook reader, .xlsx and .xls
// (tools/fuzz/fuzztargets.h).
// Needs clang's fuzzer runtime: apt-get install -y libclang-rt-14-dev
//   CC=clang CXX=clang++ cmake -S . -B /tmp/build-fuzz -G Ninja -DQY_FUZZ=ON -DQY_BENCH=OFF
//   cmake --build /tmp/build-fuzz --target fuzz_sheetreader
//   mkdir -p /tmp/corpus-sheet && /tmp/build-fuzz/tools/fuzz_sheetreader /tmp/corpus-sheet \
//       tools/fuzz/corpus/sheetreader -max_total_time=600 -timeout=10 -rss_limit_mb=1024
// New inputs go to the first folder; merge the interesting ones back with -merge=1.
// The crafted shapes of tools/mk_crafted_sheets.py (cells in the last column,
// a part unpacking to a gigabyte, millions of shared texts, an endless number
// format, looping sector chains) are in the corpus; the kit's tests read every
// corpus file in a child held to a time and a memory limit.
#include "fuzztargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzSheetReader(data, size);
}
