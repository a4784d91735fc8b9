// SPDX-License-Identifier: MIT
#include "support/simd.h"

#include <gtest/gtest.h>

namespace zeltest {

// Lists the levels by counting down from the processor's widest to 0, and runs a test body under
// each of them in turn.
std::vector<zel::Simd> SimdLevels() {
    std::vector<zel::Simd> levels;
    for (int l = static_cast<int>(zel::CpuSimd()); l >= 0; --l) levels.push_back(static_cast<zel::Simd>(l));
    return levels;
}

void ForEachSimdLevel(const std::function<void(const std::string& name)>& body) {
    for (zel::Simd level : SimdLevels()) {
        SimdGuard guard(level);
        const std::string name = std::string(" ") + zel::SimdName(level);
        SCOPED_TRACE(name);
        body(name);
        // Leaving here destroys the guard as well, which lifts the limit.
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace zeltest
