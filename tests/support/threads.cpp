// SPDX-License-Identifier: MIT
#include "support/threads.h"

#include <gtest/gtest.h>

#include "common/parallel.h"
#include "zelbase.h"
#include "zelbase_test.h"

namespace zeltest {

// Gives both libraries the same thread count and split setting, and runs a test body under several
// counts.
void SetThreads(int n, bool splitAll) {
    zel::SetThreadCount(n);
    zel::SetSplitAllWork(splitAll);
    zelSetBaseThreadCount(n);
    zelTestSplitAllWork(splitAll ? 1 : 0);
}

void ForEachThreadCount(const std::function<void()>& body) {
    ThreadsGuard guard;
    // Needed before the list is built, so that zel::ThreadCount() reports the default and not an
    // earlier setting.
    SetThreads(0, false);
    const int counts[] = {1, 2, 3, zel::ThreadCount()};
    for (int n : counts) {
        SCOPED_TRACE(testing::Message() << n << " threads");
        SetThreads(n, true);
        body();
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace zeltest
