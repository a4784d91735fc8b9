// SPDX-License-Identifier: MIT
// Work split over row bands: the one mechanism by which operations use more
// than one core. Families never create threads of their own; they call
// ParallelRows and keep every allocation on the calling thread, before the
// bands start.
#pragma once

#include <cstdint>
#include <functional>

namespace zel {

// Number of threads an operation may use: ZEL_THREADS when set (read once),
// else the cores the process may use, at most 32; always at least 1.
int ThreadCount();

// The cores this process may use, as the operating system tells (the affinity
// mask and CPU quota on Linux, the processor groups and affinity on Windows),
// at least 1. Implemented behind platform/ for each system.
int UsableCores();

// Sets the thread count for the calls that follow (n >= 1), or returns to the
// default of ThreadCount (n <= 0). For tests and the Linux-only setter; calls
// already running keep the count they started with.
void SetThreadCount(int n);

// Calls band(first, last) for disjoint bands [first, last) that together cover
// [0, rows), possibly on several threads at once, and returns when all have
// run. Work below minRowsPerBand rows a band, or with one thread, runs on the
// calling thread as a single band band(0, rows). The band function must not
// allocate through the base library and must give the same bytes whatever the
// cut.
void ParallelRows(int64_t rows, int64_t minRowsPerBand,
                  const std::function<void(int64_t first, int64_t last)>& band);

// The smallest band worth handing to another thread for work of about one
// table look-up per byte, and the rows such a band holds. bench_lookup's Split
// benchmark (grey rows of 4096 bytes, in place, every size cut into bands)
// measures it. Measured on a 15-core host whose cores other processes kept
// busy (load 27): 256 KiB took 135 us on one thread and 200 us on two, 4 MiB
// 2.1 ms on one and 1.8 ms on four, so there the split paid only from about
// 4 MiB. On an idle host a pool thread wakes in microseconds, a small share of
// a 256 KiB band (some tens of microseconds on one core); 256 KiB is the
// default, with small images on the calling thread either way. Work that
// costs more per byte passes a smaller band size.
constexpr int64_t kMinBandBytes = 256 * 1024;
inline int64_t MinRowsPerBand(int64_t rowBytes, int64_t bandBytes = kMinBandBytes) {
    return rowBytes <= 0 ? bandBytes : (bandBytes + rowBytes - 1) / rowBytes;
}

// For bands that need scratch memory of their own: BandCount(rows,
// minRowsPerBand) is the number of bands ParallelRows would cut (1 ..
// ThreadCount()); allocate that many slices before the bands start, then
// ParallelBands(rows, bands, band) calls band(k, first, last) for k = 0 ..
// bands - 1, band k covering rows [rows * k / bands, rows * (k + 1) / bands).
int BandCount(int64_t rows, int64_t minRowsPerBand);
void ParallelBands(int64_t rows, int bands,
                   const std::function<void(int band, int64_t first, int64_t last)>& band);

// The count ZEL_THREADS asks for: a decimal integer 1 .. 256, optionally
// between spaces; 0 for anything else (which leaves the default in force).
int ThreadCountFromText(const char* text);

// Test seam: while on, ParallelRows ignores minRowsPerBand and cuts any work of
// two rows or more into min(ThreadCount(), rows) bands, so that small test
// bitmaps run through the same cuts as large ones.
void SetSplitAllWork(bool on);

}  // namespace zel
