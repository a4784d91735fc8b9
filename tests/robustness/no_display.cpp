// SPDX-License-Identifier: MIT
// The robustness tests check the process's own clipboard and the capture's
// refusals: they run without an X display whatever the environment holds
// (with one, the clipboard would be the desktop's and captures would succeed).
#if !defined(_WIN32)
#include <cstdlib>

namespace {
const int kNoDisplay = (unsetenv("DISPLAY"), 0);
}  // namespace
#endif
