#pragma once
// The fuzz targets' bodies: plain functions, so the libFuzzer executables of
// the clang build (QY_FUZZ) and the kit's replay test under g++ run the same
// code on the same inputs. Each feeds the bytes to a loader that reads files
// the operator hands to the program; a refusal (the loader's own error) is a
// good outcome, anything else that escapes is a fault.
#include <cstddef>
#include <cstdint>

// A report template (.rmf). A template that loads must also survive being
// written out and read back, as the designer does with it, and be laid out
// within the report's limits. Needs a QGuiApplication (fonts).
int FuzzReportTemplate(const uint8_t* data, size_t size);

// The goods import's workbook reader (.xlsx or .xls, by content).
int FuzzSheetReader(const uint8_t* data, size_t size);
