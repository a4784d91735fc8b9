// SPDX-License-Identifier: MIT
#include "heap.h"

#include <cstdlib>
#include <limits>

#include "zelbase_test.h"

namespace zel {

void* HeapAllocate(size_t bytes) {
    if (!zelTestAllocationAllowed()) return nullptr;
    return std::malloc(bytes);
}

// Null is fine here: a HeapBuffer whose allocation failed still calls this.
void HeapRelease(void* block) { std::free(block); }

bool CheckedSize(size_t a, size_t b, size_t* out) {
    // Tested by division because a * b could wrap; b == 0 must skip it. On false, *out stays
    // unwritten.
    if (b != 0 && a > std::numeric_limits<size_t>::max() / b) return false;
    *out = a * b;
    return true;
}

bool CheckedSizeAdd(size_t a, size_t b, size_t* out) {
    // max - b cannot wrap, as a + b could.
    if (a > std::numeric_limits<size_t>::max() - b) return false;
    *out = a + b;
    return true;
}

}  // namespace zel
