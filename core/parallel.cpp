// Serial form of the row-band split; the thread pool replaces it.
#include "core/parallel.h"

#include <atomic>

namespace zel {

namespace {
std::atomic<int> g_threads{0};  // 0: the default
}  // namespace

int ThreadCount() {
    const int n = g_threads.load(std::memory_order_relaxed);
    return n > 0 ? n : 1;
}

void SetThreadCount(int n) { g_threads.store(n < 0 ? 0 : n, std::memory_order_relaxed); }

void ParallelRows(int64_t rows, int64_t /*minRowsPerBand*/,
                  const std::function<void(int64_t, int64_t)>& band) {
    if (rows > 0) band(0, rows);
}

}  // namespace zel
