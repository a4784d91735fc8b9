// SPDX-License-Identifier: MIT
// A 256-entry byte table looked up for a run of bytes with vector shuffles,
// where the vector level has them (common/simd.h): the lookup engines' path
// for one table over every byte (grey pixels, or three-byte pixels whose
// three tables are the same).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

// d[j] = table[s[j]] for j < n (s and d may be the same, or must not overlap)
// and true; false, with nothing written, when no vector form is active (the
// baseline level), so that the caller runs its own loop.
bool LookupBytes(const uint8_t* s, uint8_t* d, size_t n, const uint8_t table[256]);

}  // namespace zel
