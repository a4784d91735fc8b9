// SPDX-License-Identifier: MIT
// Runs a test body at several thread counts of the row-band pool, so that the
// byte-identity tests compare the bands' results with the literal references
// whatever the cut.
#pragma once

#include <functional>

namespace zeltest {

// body() at 1, 2, 3 and the default thread count, each time with every
// bitmap of two rows or more cut into bands (small test bitmaps included);
// the count is named in the failure messages. Restores the default after.
void ForEachThreadCount(const std::function<void()>& body);

}  // namespace zeltest
