// SPDX-License-Identifier: MIT
// The allocation-failure seam: every allocation of the base library, and the
// extension library's own heap use, asks zelTestAllocationAllowed first; and
// the file-step seam of the base library's saves.
#include <atomic>

#include "common/file_save.h"
#include "zelbase_test.h"

namespace {
std::atomic<int64_t> g_count{0};   // counted allocations since the last zelTestFailAllocation
std::atomic<int64_t> g_failAt{0};  // which of them fails (0: none)
}  // namespace

extern "C" ZELBASE_API void zelTestFailAllocation(int64_t n) {
    g_failAt.store(n < 0 ? 0 : n);
    g_count.store(0);
}

extern "C" ZELBASE_API int64_t zelTestAllocationCount(void) { return g_count.load(); }

// Only the n-th allocation fails; later ones succeed again, so a test can walk
// n = 1, 2, ... until an operation succeeds and see every failure path once.
extern "C" ZELBASE_API int32_t zelTestAllocationAllowed(void) {
    const int64_t index = g_count.fetch_add(1) + 1;
    const int64_t failAt = g_failAt.load();
    return (failAt != 0 && index == failAt) ? 0 : 1;
}

// The file-step seam: the steps of the base library's own saves.
extern "C" ZELBASE_API void zelTestFailFileStep(int64_t n) { zel::files::FailFileStep(n); }

extern "C" ZELBASE_API int64_t zelTestFileStepCount(void) { return zel::files::FileStepCount(); }
