// SPDX-License-Identifier: MIT
#include "support/threads.h"

#include <gtest/gtest.h>

#include "core/parallel.h"

namespace zeltest {

void ForEachThreadCount(const std::function<void()>& body) {
    zel::SetThreadCount(0);
    const int counts[] = {1, 2, 3, zel::ThreadCount()};
    struct Restore {
        ~Restore() {
            zel::SetThreadCount(0);
            zel::SetSplitAllWork(false);
        }
    } restore;
    zel::SetSplitAllWork(true);
    for (int n : counts) {
        SCOPED_TRACE(testing::Message() << n << " threads");
        zel::SetThreadCount(n);
        body();
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace zeltest
