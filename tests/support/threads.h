// SPDX-License-Identifier: MIT
// Runs a test body at several thread counts of the row-band pools (the
// extension library's and the base library's), so that the byte-identity
// tests compare the bands' results with the literal references whatever the
// cut.
#pragma once

#include <functional>

namespace zeltest {

// Sets the thread count of both libraries' pools (n <= 0: the default) and
// whether every bitmap of two rows or more is cut into bands.
void SetThreads(int n, bool splitAll);

// Restores the default thread count, without the forced split, when it goes
// out of scope: also when an assertion ends the test early.
struct ThreadsGuard {
    ThreadsGuard() = default;
    ThreadsGuard(int n, bool splitAll) { SetThreads(n, splitAll); }
    ~ThreadsGuard() { SetThreads(0, false); }
    ThreadsGuard(const ThreadsGuard&) = delete;
    ThreadsGuard& operator=(const ThreadsGuard&) = delete;
};

// body() at 1, 2, 3 and the default thread count, each time with every
// bitmap of two rows or more cut into bands (small test bitmaps included);
// the count is named in the failure messages. Restores the default after.
void ForEachThreadCount(const std::function<void()>& body);

}  // namespace zeltest
