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

}  // namespace zel
