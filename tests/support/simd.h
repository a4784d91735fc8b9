// SPDX-License-Identifier: MIT
// Runs a test body on every vector level this processor has (common/simd.h),
// so that every variant of every kernel is compared with the literal
// references.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/simd.h"

namespace zeltest {

// Limits the kernels to `level` while it lives, and lifts the limit when it
// goes out of scope: also when an assertion ends the test early.
struct SimdGuard {
    explicit SimdGuard(zel::Simd level) { zel::SetSimdLimit(level); }
    ~SimdGuard() { zel::SetSimdLimit(zel::Simd::kAvx512); }
    SimdGuard(const SimdGuard&) = delete;
    SimdGuard& operator=(const SimdGuard&) = delete;
};

// The levels this processor has, the widest first (always ending with the
// baseline).
std::vector<zel::Simd> SimdLevels();

// body(name) once for every level of SimdLevels(), with the kernels limited to
// it; name is " baseline", " avx2" or " avx512" for failure messages. Stops
// at a fatal failure; the limit is lifted after.
void ForEachSimdLevel(const std::function<void(const std::string& name)>& body);

}  // namespace zeltest
